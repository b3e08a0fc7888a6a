#pragma once
// AStar3D and AStar2D: sparse graphs of points chosen by the caller, searched with A*.
//
// Points are records owned by the graph and reached by 64-bit id through an open-addressing
// map; each point keeps two maps of point pointers: the points it leads to (`neighbors`)
// and the points that lead to it one-way (`unlinked_neighbors`), so that removing a point
// finds every connection touching it without scanning the graph. Every unordered pair of
// connected ids has one Segment, which records the directions present.
//
// Searches never clear per-point state: each search takes a new number, and a point counts
// as open or closed only when its stamp equals that number, so a search costs what it
// visits. The open list is the shared heap of a_star_heap.h.
//
// The step cost and the remaining-cost estimate are the overridable callbacks
// `_compute_cost` and `_estimate_cost` (a_star_cost_callback.h); by default both are the
// straight-line distance. AStar2D keeps its points in an embedded AStar3D (z = 0) and runs
// the same search with its own callbacks, so that a script on an AStar2D sets its costs.
//
// A cost callback runs script code in the middle of a search that holds pointers into the
// graph: while a search runs, operations that add, free or relink points, and nested
// searches, are refused with a report.
//
// Not thread-safe: one graph serves one thread at a time.

#include "core/math/a_star_cost_callback.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/oa_hash_map.h"
#include "core/templates/packed_arrays.h"

class AStar2D;

class AStar3D : public RefCounted {
	VXCLASS(AStar3D, RefCounted);
	friend class AStar2D;

	struct Point {
		int64_t id = 0;
		Vector3 position;
		float weight_scale = 0;
		bool enabled = false;

		OAHashMap<int64_t, Point *> neighbors{ 4u };
		OAHashMap<int64_t, Point *> unlinked_neighbors{ 4u };

		// Search bookkeeping, valid where the stamps equal the graph's search_counter.
		Point *came_from = nullptr;
		float cost_from_start = 0;
		float estimated_total = 0;
		uint64_t opened_in_search = 0;
		uint64_t closed_in_search = 0;
		float closest_cost = 0;
		float closest_estimate = 0;
		uint32_t open_index = 0; // The point's slot in the open list while it is on it.
	};

	struct Segment {
		enum {
			DIRECTION_NONE = 0,
			DIRECTION_FORWARD = 1,
			DIRECTION_BACKWARD = 2,
			DIRECTION_BIDIRECTIONAL = 3,
		};
		int64_t low_id = 0;
		int64_t high_id = 0;
		uint8_t direction = DIRECTION_NONE;

		uint32_t hash() const;
		// By the id pair alone: the direction rides along.
		bool operator==(const Segment &p_other) const { return low_id == p_other.low_id && high_id == p_other.high_id; }

		Segment() {}
		// Forward when p_from is the smaller id, backward otherwise.
		Segment(int64_t p_from, int64_t p_to);
	};

	// Written by get_available_point_id, which scripts see as constant.
	mutable int64_t free_id_hint = 0;
	uint64_t search_counter = 1;
	OAHashMap<int64_t, Point *> points;
	HashSet<Segment> segments;
	Point *closest_point = nullptr;
	// A search is running; the graph must not change under it.
	bool searching = false;

	mutable a_star_internal::AStarCostCallback estimate_cost_callback{ "_estimate_cost" };
	mutable a_star_internal::AStarCostCallback compute_cost_callback{ "_compute_cost" };

	// The A* search from p_begin to p_end with the given cost functions (callables taking
	// two ids); true when p_end was reached. Shared by both classes.
	template <typename Estimate, typename Compute>
	bool _run_search(Point *p_begin, Point *p_end, bool p_allow_partial_path, const Estimate &p_estimate, const Compute &p_compute);

	bool _run_search_own(Point *p_begin, Point *p_end, bool p_allow_partial_path);
	// Frees every point; does not check for a running search.
	void _free_points();

	// The older two-argument forms of the path queries, kept for scripts that call them.
	Vector<Vector3> _get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<int64_t> _get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	static void _bind_compatibility_methods();

protected:
	static void _bind_methods();

public:
	// The overridable costs: the script's, else the extension's, else the distance.
	virtual float _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual float _compute_cost(int64_t p_from_id, int64_t p_to_id) const;

	// An unused id: the hint when free, else the next free id above it.
	int64_t get_available_point_id() const;

	// Adds a point, or moves and reweighs an existing one (keeping its connections).
	void add_point(int64_t p_id, const Vector3 &p_pos, float p_weight_scale = 1.0f);
	Vector3 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector3 &p_pos);
	float get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, float p_weight_scale);
	// Removes a point with every connection from or to it.
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	// The ids this point leads to.
	PackedInt64Array get_point_connections(int64_t p_id);
	PackedInt64Array get_point_ids();

	// A disabled point is never entered by a search (but a search may start from it).
	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	// With p_bidirectional, a connection either way counts.
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const { return points.get_num_elements(); }
	int64_t get_point_capacity() const { return points.get_capacity(); }
	// Grows the point table to p_num_nodes slots, never shrinks it.
	void reserve_space(int64_t p_num_nodes);
	void clear();

	// The nearest (enabled, unless asked) point's id; -1 when none.
	int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
	// The nearest position on a segment whose two points are enabled; (0, 0, 0) when none.
	Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

	// The path as positions or ids, start first; empty when unreachable, unless partial
	// paths are allowed: then the path to the reached point nearest the end.
	Vector<Vector3> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar3D();
	~AStar3D() override;
};

class AStar2D : public RefCounted {
	VXCLASS(AStar2D, RefCounted);

	AStar3D graph;

	mutable a_star_internal::AStarCostCallback estimate_cost_callback{ "_estimate_cost" };
	mutable a_star_internal::AStarCostCallback compute_cost_callback{ "_compute_cost" };

	bool _run_search(AStar3D::Point *p_begin, AStar3D::Point *p_end, bool p_allow_partial_path);

	Vector<Vector2> _get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<int64_t> _get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	static void _bind_compatibility_methods();

protected:
	static void _bind_methods();

public:
	virtual float _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual float _compute_cost(int64_t p_from_id, int64_t p_to_id) const;

	int64_t get_available_point_id() const { return graph.get_available_point_id(); }
	void add_point(int64_t p_id, const Vector2 &p_pos, float p_weight_scale = 1.0f) { graph.add_point(p_id, Vector3(p_pos.x, p_pos.y, 0), p_weight_scale); }
	Vector2 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector2 &p_pos) { graph.set_point_position(p_id, Vector3(p_pos.x, p_pos.y, 0)); }
	float get_point_weight_scale(int64_t p_id) const { return graph.get_point_weight_scale(p_id); }
	void set_point_weight_scale(int64_t p_id, float p_weight_scale) { graph.set_point_weight_scale(p_id, p_weight_scale); }
	void remove_point(int64_t p_id) { graph.remove_point(p_id); }
	bool has_point(int64_t p_id) const { return graph.has_point(p_id); }
	PackedInt64Array get_point_connections(int64_t p_id) { return graph.get_point_connections(p_id); }
	PackedInt64Array get_point_ids() { return graph.get_point_ids(); }
	void set_point_disabled(int64_t p_id, bool p_disabled = true) { graph.set_point_disabled(p_id, p_disabled); }
	bool is_point_disabled(int64_t p_id) const { return graph.is_point_disabled(p_id); }
	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) { graph.connect_points(p_id, p_with_id, p_bidirectional); }
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) { graph.disconnect_points(p_id, p_with_id, p_bidirectional); }
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const { return graph.are_points_connected(p_id, p_with_id, p_bidirectional); }
	int64_t get_point_count() const { return graph.get_point_count(); }
	int64_t get_point_capacity() const { return graph.get_point_capacity(); }
	void reserve_space(int64_t p_num_nodes) { graph.reserve_space(p_num_nodes); }
	void clear() { graph.clear(); }
	int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const { return graph.get_closest_point(Vector3(p_point.x, p_point.y, 0), p_include_disabled); }
	Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

	Vector<Vector2> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
};

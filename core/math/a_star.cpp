// AStar3D's graph: points, connections and segments, capacity, and the nearest-point
// queries. The search, the cost callbacks and AStar2D's own operations are in
// a_star_search.cpp, the script face in a_star_bind.cpp.

#include "core/math/a_star.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/vformat.h"

namespace {

// Starting value for the best squared distance in both nearest queries. It equals a distance of
// 1e10 units, and anything that far or farther is never picked.
constexpr float A_STAR_FAR_AWAY = 1e20f;

} // namespace

// The multiplication makes the two ids count differently. With a plain xor, the pairs (1, 2) and
// (4, 7) would both give 3. Direction is left out because equality ignores it, and equal segments
// must hash alike.
uint32_t AStar3D::Segment::hash() const {
	return mix_int64(uint64_t(low_id) * 0x9e3779b97f4a7c15ull ^ uint64_t(high_id));
}

// Sorting the ids gives a pair one key whichever way it is named: 2 to 5 is stored as (2, 5)
// forward, 5 to 2 as (2, 5) backward.
AStar3D::Segment::Segment(int64_t p_from, int64_t p_to) {
	if (p_from < p_to) {
		low_id = p_from;
		high_id = p_to;
		direction = DIRECTION_FORWARD;
	} else {
		low_id = p_to;
		high_id = p_from;
		direction = DIRECTION_BACKWARD;
	}
}

AStar3D::AStar3D() {}

AStar3D::~AStar3D() {
	_free_points();
}

// The map holds bare pointers, so each point is deleted before the map forgets it. Points refer to
// each other only by pointer, so the order of deletion does not matter.
void AStar3D::_free_points() {
	for (OAHashMap<int64_t, Point *>::Iterator it = points.iter(); it.valid; it = points.next_iter(it)) {
		memdelete(*(it.value));
	}
	segments.clear();
	points.clear();
}

// Nothing is reserved: until a point is added under the returned id, further calls give the same
// one. With the hint at 5 and ids 5 and 6 taken, the result is 7.
int64_t AStar3D::get_available_point_id() const {
	if (!points.has(free_id_hint)) {
		return free_id_hint;
	}
	// Fewer points than ids exist, so a free one always turns up; ids stay non-negative.
	int64_t id = free_id_hint;
	do {
		// Wrapping by hand avoids signed overflow and the negative ids that add_point refuses.
		id = id == INT64_MAX ? 0 : id + 1;
	} while (points.has(id));
	free_id_hint = id;
	return id;
}

void AStar3D::add_point(int64_t p_id, const Vector3 &p_pos, float p_weight_scale) {
	ERR_FAIL_COND_MSG(p_id < 0, vformat("Can't add a point with negative id: %d.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't add a point with weight scale less than 0.0: %f.", p_weight_scale));

	Point *found = nullptr;
	// An existing point is updated in place and keeps its enabled flag. This comes before the
	// search check because it neither allocates nor relinks anything, so it is allowed while a
	// search runs.
	if (points.lookup(p_id, found)) {
		found->position = p_pos;
		found->weight_scale = p_weight_scale;
		return;
	}
	ERR_FAIL_COND_MSG(searching, "Can't add a point while a path search runs on this graph.");
	Point *point = memnew(Point);
	point->id = p_id;
	point->position = p_pos;
	point->weight_scale = p_weight_scale;
	// Needed because a fresh Point starts out disabled.
	point->enabled = true;
	points.insert(p_id, point);
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
	Point *p = nullptr;
	bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_V_MSG(!p_exists, Vector3(), vformat("Can't get point's position. Point with id: %d doesn't exist.", p_id));
	return p->position;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_pos) {
	Point *p = nullptr;
	bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_MSG(!p_exists, vformat("Can't set point's position. Point with id: %d doesn't exist.", p_id));
	p->position = p_pos;
}

float AStar3D::get_point_weight_scale(int64_t p_id) const {
	Point *p = nullptr;
	bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_V_MSG(!p_exists, 0, vformat("Can't get point's weight scale. Point with id: %d doesn't exist.", p_id));
	return p->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, float p_weight_scale) {
	Point *p = nullptr;
	bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_MSG(!p_exists, vformat("Can't set point's weight scale. Point with id: %d doesn't exist.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	p->weight_scale = p_weight_scale;
}

// Every trace of the point must go before its memory does: the segments, the entries in its
// neighbours' maps, and last its own slot in the table.
void AStar3D::remove_point(int64_t p_id) {
	Point *p = nullptr;
	bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_MSG(!p_exists, vformat("Can't remove point. Point with id: %d doesn't exist.", p_id));
	ERR_FAIL_COND_MSG(searching, "Can't remove a point while a path search runs on this graph.");

	// Both maps: the points this one leads to, and those that lead to it one-way.
	OAHashMap<int64_t, Point *> *maps[2] = { &p->neighbors, &p->unlinked_neighbors };
	for (OAHashMap<int64_t, Point *> *map : maps) {
		for (OAHashMap<int64_t, Point *>::Iterator it = map->iter(); it.valid; it = map->next_iter(it)) {
			// One erase is enough for either direction, since segments compare by id pair alone.
			segments.erase(Segment(p_id, *it.key));
			(*it.value)->neighbors.remove(p->id);
			(*it.value)->unlinked_neighbors.remove(p->id);
		}
	}
	// Must follow the loop, which walks maps stored inside the point. Those maps stay unchanged
	// meanwhile, because connect_points refuses to link a point to itself.
	memdelete(p);
	points.remove(p_id);
	// The freed id becomes the first one get_available_point_id offers again.
	free_id_hint = p_id;
}

bool AStar3D::has_point(int64_t p_id) const {
	return points.has(p_id);
}

PackedInt64Array AStar3D::get_point_connections(int64_t p_id) {
	Point *p = nullptr;
	bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_V_MSG(!p_exists, Vector<int64_t>(), vformat("Can't get point's connections. Point with id: %d doesn't exist.", p_id));
	PackedInt64Array ids;
	// Points that lead here one-way are in the other map and are not listed. The order is that of
	// the hash table, not of connecting.
	for (OAHashMap<int64_t, Point *>::Iterator it = p->neighbors.iter(); it.valid; it = p->neighbors.next_iter(it)) {
		ids.push_back((*it.value)->id);
	}
	return ids;
}

PackedInt64Array AStar3D::get_point_ids() {
	PackedInt64Array ids;
	// Sized up front so the loop can write through the raw pointer; it visits each stored point
	// once, which fills the array exactly.
	ids.resize(points.get_num_elements());
	int64_t *write = ids.ptrw();
	int64_t index = 0;
	for (OAHashMap<int64_t, Point *>::Iterator it = points.iter(); it.valid; it = points.next_iter(it)) {
		write[index++] = *it.key;
	}
	return ids;
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
	Point *p = nullptr;
	bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_MSG(!p_exists, vformat("Can't set if point is disabled. Point with id: %d doesn't exist.", p_id));
	// Connections stay in place, so enabling the point again restores it as it was. No search
	// check is needed, as the graph's links do not change.
	p->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
	Point *p = nullptr;
	bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_V_MSG(!p_exists, false, vformat("Can't get if point is disabled. Point with id: %d doesn't exist.", p_id));
	return !p->enabled;
}

// Keeps three records in step: a's outgoing map, b's outgoing or one-way incoming map, and the
// pair's single segment.
void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	ERR_FAIL_COND_MSG(p_id == p_with_id, vformat("Can't connect point with id: %d to itself.", p_id));
	Point *a = nullptr;
	bool from_exists = points.lookup(p_id, a);
	ERR_FAIL_COND_MSG(!from_exists, vformat("Can't connect points. Point with id: %d doesn't exist.", p_id));
	Point *b = nullptr;
	bool to_exists = points.lookup(p_with_id, b);
	ERR_FAIL_COND_MSG(!to_exists, vformat("Can't connect points. Point with id: %d doesn't exist.", p_with_id));
	ERR_FAIL_COND_MSG(searching, "Can't connect points while a path search runs on this graph.");

	a->neighbors.set(b->id, b);
	if (p_bidirectional) {
		b->neighbors.set(a->id, a);
	} else {
		// Lets remove_point on b find a. If b already leads to a, this entry is wrong for a moment
		// and is taken out again below.
		b->unlinked_neighbors.set(a->id, a);
	}

	Segment s(p_id, p_with_id);
	if (p_bidirectional) {
		s.direction = Segment::DIRECTION_BIDIRECTIONAL;
	}
	HashSet<Segment>::Iterator element = segments.find(s);
	if (element != segments.end()) {
		// Merges with what was there. If 2 to 5 is stored as 1 and 5 to 2 is now added as 2, the
		// result is 3, a two-way connection.
		s.direction |= element->direction;
		if (s.direction == Segment::DIRECTION_BIDIRECTIONAL) {
			// Both ways now: neither point is reached one-way any more.
			a->unlinked_neighbors.remove(b->id);
			b->unlinked_neighbors.remove(a->id);
		}
		// The old entry has to go first: it equals the merged one, as direction is not compared,
		// and would stand in its way.
		segments.remove(element);
	}
	segments.insert(s);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	Point *a = nullptr;
	bool a_exists = points.lookup(p_id, a);
	ERR_FAIL_COND_MSG(!a_exists, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_id));
	Point *b = nullptr;
	bool b_exists = points.lookup(p_with_id, b);
	ERR_FAIL_COND_MSG(!b_exists, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_with_id));
	ERR_FAIL_COND_MSG(searching, "Can't disconnect points while a path search runs on this graph.");

	Segment s(p_id, p_with_id);
	// A one-way call takes away only the direction from p_id to p_with_id.
	const uint8_t remove_direction = p_bidirectional ? uint8_t(Segment::DIRECTION_BIDIRECTIONAL) : s.direction;
	HashSet<Segment>::Iterator element = segments.find(s);
	// Points that are not connected are left alone without a report.
	if (element == segments.end()) {
		return;
	}
	const uint8_t stored = element->direction;
	// For a two-way pair 2 and 5, removing 5 to 2 computes 3 & ~2 = 1, so 2 to 5 remains.
	s.direction = stored & ~remove_direction;

	a->neighbors.remove(b->id);
	if (p_bidirectional) {
		b->neighbors.remove(a->id);
		// One-way incoming entries exist only for a one-way segment. Which point holds it depends
		// on the direction, so both maps are cleaned.
		if (stored != Segment::DIRECTION_BIDIRECTIONAL) {
			a->unlinked_neighbors.remove(b->id);
			b->unlinked_neighbors.remove(a->id);
		}
		segments.remove(element);
	} else if (s.direction == Segment::DIRECTION_NONE) {
		// The only direction was a to b, so b was the one holding the incoming entry.
		b->unlinked_neighbors.remove(a->id);
		segments.remove(element);
	} else {
		// b still leads to a, and now one-way.
		a->unlinked_neighbors.set(b->id, b);
		segments.remove(element);
		segments.insert(s);
	}
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	const Segment s(p_id, p_with_id);
	HashSet<Segment>::Iterator element = segments.find(s);
	if (element == segments.end()) {
		return false;
	}
	// With 2 to 5 stored as 1, asking one-way for 5 to 2 tests 1 & 2, which is 0, and fails;
	// asking either way succeeds. Unknown ids simply have no segment and give false.
	return p_bidirectional || (element->direction & s.direction) == s.direction;
}

void AStar3D::reserve_space(int64_t p_num_nodes) {
	ERR_FAIL_COND_MSG(p_num_nodes <= 0, vformat("New capacity must be greater than 0, new was: %d.", p_num_nodes));
	// Beyond this the 32-bit comparison below would see a wrapped number.
	ERR_FAIL_COND_MSG(p_num_nodes > int64_t(OAHashMap<int64_t, Point *>::MAX_CAPACITY), vformat("New capacity must be at most %d, new was: %d.", int64_t(OAHashMap<int64_t, Point *>::MAX_CAPACITY), p_num_nodes));
	ERR_FAIL_COND_MSG((uint32_t)p_num_nodes < points.get_capacity(), vformat("New capacity must be greater than current capacity: %d, new was: %d.", points.get_capacity(), p_num_nodes));
	ERR_FAIL_COND_MSG(searching, "Can't reserve space while a path search runs on this graph.");
	// Only the table of pointers grows; the points are separate heap objects and keep their
	// addresses.
	points.reserve(uint32_t(p_num_nodes));
}

void AStar3D::clear() {
	ERR_FAIL_COND_MSG(searching, "Can't clear the graph while a path search runs on it.");
	// Numbering restarts, so the next id offered is 0.
	free_id_hint = 0;
	_free_points();
}

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
	int64_t closest_id = -1;
	float closest_distance = A_STAR_FAR_AWAY;
	for (OAHashMap<int64_t, Point *>::Iterator it = points.iter(); it.valid; it = points.next_iter(it)) {
		const Point *p = *it.value;
		if (!p_include_disabled && !p->enabled) {
			continue;
		}
		const float d = p_point.distance_squared_to(p->position);
		// On a tie the smaller id wins, so the answer does not depend on hash order: of points 3
		// and 7 at equal distance, 3 is returned whichever comes first.
		if (d < closest_distance || (d == closest_distance && *it.key <= closest_id)) {
			closest_distance = d;
			closest_id = *it.key;
		}
	}
	return closest_id;
}

Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
	float closest_distance = A_STAR_FAR_AWAY;
	Vector3 closest;
	for (const Segment &segment : segments) {
		Point *from = nullptr;
		Point *to = nullptr;
		points.lookup(segment.low_id, from);
		points.lookup(segment.high_id, to);
		// Holds because remove_point erases a point's segments along with it, and _free_points
		// empties both containers.
		DEV_ASSERT(from != nullptr && to != nullptr);
		if (!from->enabled || !to->enabled) {
			continue;
		}
		const Vector3 a = from->position;
		const Vector3 n = to->position - a;
		const float length_squared = n.length_squared();
		Vector3 q = a;
		// Two points at practically the same place would mean dividing by zero or nearly so; the
		// first one's position then stands for the segment.
		if (length_squared >= 1e-20f) {
			// How far along the segment the projection falls, 0 at the low id and 1 at the high
			// one. From (0, 0, 0) to (10, 0, 0), the point (4, 3, 0) gives 40 / 100 = 0.4, hence
			// (4, 0, 0) at squared distance 9. Values outside the range are clamped to an end.
			const float t = (p_point - a).dot(n) / length_squared;
			if (t >= 1.0f) {
				q = to->position;
			} else if (t > 0.0f) {
				q = a + n * t;
			}
		}
		const float d = p_point.distance_squared_to(q);
		// Among equally near segments the first one visited wins, so that choice follows the set's
		// order.
		if (d < closest_distance) {
			closest_distance = d;
			closest = q;
		}
	}
	return closest;
}

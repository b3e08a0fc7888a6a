/*
 * Builds small graphs, runs path queries on them and compares the returned ids through ids_of.
 * make_line_graph supplies the graph with two routes that the search, script and callback tests
 * share; they change weights, disabled points or scripted costs and watch the route switch.
 * Scripted costs come from a CostInstance attached to the graph, which also records its calls.
 * Where misuse is expected an ErrorCapture is held, so its texts and number of reports can be
 * checked. The last test keeps a second copy of each random graph in plain vectors and solves it
 * independently.
 */
#include "core/math/a_star.h"

#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "tests/core/math/a_star_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <string>
#include <vector>

// The point graphs: connections and their directions, the errors with their texts, the
// searches of the examples, scripted costs, the refusal of graph changes from a cost
// callback, the script face, and optimal costs against Dijkstra on random graphs.

namespace {

// Copies into a std::vector, so that a path can be compared with a braced list and printed by
// gtest when it differs.
std::vector<int64_t> ids_of(const Vector<int64_t> &p_ids) {
	return std::vector<int64_t>(p_ids.ptr(), p_ids.ptr() + p_ids.size());
}

// Points 1..4 on a line at x = 0, 1, 2, 3 plus 5 above 2, connected 1-2-3-4 and 2-5-4.
Ref<AStar3D> make_line_graph() {
	// The Ref takes over the new graph and frees it when the last reference goes.
	Ref<AStar3D> graph(memnew(AStar3D));
	graph->add_point(1, Vector3(0, 0, 0));
	graph->add_point(2, Vector3(1, 0, 0));
	graph->add_point(3, Vector3(2, 0, 0));
	graph->add_point(4, Vector3(3, 0, 0));
	// Off the line by 1, so both steps over this point measure about 1.41. The route 1-2-5-4 costs
	// about 3.83 against 3 for 1-2-3-4: close enough for a changed weight to decide between them.
	graph->add_point(5, Vector3(2, 1, 0));
	graph->connect_points(1, 2);
	graph->connect_points(2, 3);
	graph->connect_points(3, 4);
	graph->connect_points(2, 5);
	graph->connect_points(5, 4);
	return graph;
}

} // namespace

TEST(AStar3D, ConnectionsKeepTheirDirections) {
	Ref<AStar3D> graph(memnew(AStar3D));
	graph->add_point(1, Vector3());
	graph->add_point(2, Vector3(1, 0, 0));
	graph->add_point(3, Vector3(2, 0, 0));

	// One-way 1 -> 2: the reverse search finds nothing, either-way queries see it.
	graph->connect_points(1, 2, false);
	EXPECT_EQ(ids_of(graph->get_id_path(1, 2)), (std::vector<int64_t>{ 1, 2 }));
	// Both points exist, so an unreachable target gives an empty path.
	EXPECT_TRUE(graph->get_id_path(2, 1).is_empty());
	EXPECT_TRUE(graph->are_points_connected(1, 2, false));
	EXPECT_FALSE(graph->are_points_connected(2, 1, false));
	// Without the third argument the question is whether the two are connected in either
	// direction.
	EXPECT_TRUE(graph->are_points_connected(2, 1));

	// The other way as well makes it two-way.
	graph->connect_points(2, 1, false);
	EXPECT_TRUE(graph->are_points_connected(2, 1, false));
	// The list holds the points that can be reached from 2, now that 2 -> 1 exists.
	EXPECT_EQ(ids_of(graph->get_point_connections(2)), (std::vector<int64_t>{ 1 }));

	// Removing one direction of a two-way connection leaves the other.
	graph->disconnect_points(1, 2, false);
	EXPECT_FALSE(graph->are_points_connected(1, 2, false));
	EXPECT_TRUE(graph->are_points_connected(2, 1, false));
	// Point 2 still leads to 1, but the list covers outgoing connections only.
	EXPECT_TRUE(graph->get_point_connections(1).is_empty());
	// A pair never connected is silently ignored.
	ErrorCapture capture;
	// Both ids exist here. A missing id is reported instead, as the misuse table below shows.
	graph->disconnect_points(1, 3);
	EXPECT_EQ(capture.count(), 0u);

	// Removing a point that others reach one-way takes those connections with it.
	graph->connect_points(3, 1, false);
	// At this point 2 and 3 both lead to 1 and 1 leads nowhere, so the removal has to find
	// connections that are stored from the other side. An entry left behind would refer to a point
	// that no longer exists.
	graph->remove_point(1);
	EXPECT_TRUE(graph->get_point_connections(2).is_empty());
	EXPECT_TRUE(graph->get_point_connections(3).is_empty());
	// Asking about a removed id answers false.
	EXPECT_FALSE(graph->are_points_connected(2, 1));
	EXPECT_FALSE(graph->are_points_connected(3, 1));
	// The id of the removed point is offered again, although 2 and 3 are still in use.
	EXPECT_EQ(graph->get_available_point_id(), 1);

	// Re-adding an existing id moves it and keeps connections and the disabled state.
	graph->connect_points(2, 3);
	graph->set_point_disabled(3);
	// Position and weight are replaced by the new values; the disabled flag set just before must
	// not be cleared by the second add.
	graph->add_point(3, Vector3(5, 5, 5), 2.0f);
	EXPECT_EQ(graph->get_point_position(3), Vector3(5, 5, 5));
	EXPECT_EQ(graph->get_point_weight_scale(3), 2.0f);
	EXPECT_TRUE(graph->is_point_disabled(3));
	EXPECT_TRUE(graph->are_points_connected(2, 3, false));
}

TEST(AStar3D, IdsCapacityAndClosestQueries) {
	Ref<AStar3D> graph(memnew(AStar3D));
	EXPECT_EQ(graph->get_available_point_id(), 0);
	graph->add_point(0, Vector3());
	EXPECT_EQ(graph->get_available_point_id(), 1);
	// Asking does not reserve the id: until a point is added, the answer stays the same.
	EXPECT_EQ(graph->get_available_point_id(), 1);
	graph->clear();

	// No points: -1 and the origin.
	EXPECT_EQ(graph->get_closest_point(Vector3()), -1);
	// The origin stands for "no segment" here, so a caller cannot tell it from a real segment
	// passing through the origin.
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(1, 1, 1)), Vector3());

	EXPECT_EQ(graph->get_point_capacity(), 64);
	// Ids 0 to 56 make 57 points, which still fit a capacity of 64. The 58th point doubles it to
	// 128, so the table grows before it is full.
	for (int64_t id = 0; id < 57; id++) {
		graph->add_point(id, Vector3(float(id), 0, 0));
	}
	EXPECT_EQ(graph->get_point_capacity(), 64);
	graph->add_point(57, Vector3(57, 0, 0));
	EXPECT_EQ(graph->get_point_capacity(), 128);
	EXPECT_EQ(graph->get_point_count(), 58);
	graph->clear();
	EXPECT_EQ(graph->get_point_count(), 0);

	// Equal distances go to the smaller id; disabled points only when asked.
	graph->add_point(7, Vector3(1, 0, 0));
	// Added after 7 and equally far from the origin, at distance 1; the smaller id wins, whatever
	// the order of adding.
	graph->add_point(3, Vector3(-1, 0, 0));
	EXPECT_EQ(graph->get_closest_point(Vector3()), 3);
	graph->set_point_disabled(3);
	EXPECT_EQ(graph->get_closest_point(Vector3()), 7);
	EXPECT_EQ(graph->get_closest_point(Vector3(), true), 3);

	// Segments: projection, clamping to the ends, a disabled end skips the segment.
	graph->add_point(10, Vector3(0, 10, 0));
	graph->add_point(11, Vector3(4, 10, 0));
	// Connected one way only, which is enough to count as a segment. Points 3 and 7 have no
	// connection and so play no part in the segment queries.
	graph->connect_points(10, 11, false);
	// The point projects onto the segment at x = 1. The next one would project to x = 9, past the
	// end at x = 4, and is clamped to that end.
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(1, 12, 0)), Vector3(1, 10, 0));
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(9, 9, 0)), Vector3(4, 10, 0));
	graph->set_point_disabled(11);
	// The only segment is skipped now, so the result falls back to the origin.
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(1, 12, 0)), Vector3());
	// A segment of two coinciding points yields that point.
	graph->add_point(12, Vector3(2, 2, 2));
	graph->add_point(13, Vector3(2, 2, 2));
	// The segment has length 0 and gives no direction to project onto; the result must still be
	// the point itself, not a NaN.
	graph->connect_points(12, 13);
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(9, 9, 9)), Vector3(2, 2, 2));
}

TEST(AStar3D, ReportsMisuseWithItsTexts) {
	// One misuse: the call, and the two parts of the single report it must cause. Calls that
	// return a value also check the fallback value inside the lambda.
	struct Case {
		std::function<void(AStar3D &)> call;
		const char *condition;
		const char *message;
	};
	// The graph under test holds only point 1, so 9 and 8 are missing ids. Rows with two mistakes
	// fix the order of the checks: add_point(-1, ..., -1.0f) complains about the id and not the
	// weight, and set_point_weight_scale(9, -1.0f) about the missing point.
	const Case cases[] = {
		{ [](AStar3D &g) { g.add_point(-1, Vector3()); }, "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -1." },
		{ [](AStar3D &g) { g.add_point(-1, Vector3(), -1.0f); }, "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -1." },
		{ [](AStar3D &g) { g.add_point(9, Vector3(), -0.5f); }, "Condition \"p_weight_scale < 0.0\" is true.", "Can't add a point with weight scale less than 0.0: -0.500000." },
		{ [](AStar3D &g) { EXPECT_EQ(g.get_point_position(9), Vector3()); }, "Condition \"!p_exists\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { g.set_point_position(9, Vector3()); }, "Condition \"!p_exists\" is true.", "Can't set point's position. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_EQ(g.get_point_weight_scale(9), 0.0f); }, "Condition \"!p_exists\" is true. Returning: 0", "Can't get point's weight scale. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { g.set_point_weight_scale(9, -1.0f); }, "Condition \"!p_exists\" is true.", "Can't set point's weight scale. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { g.set_point_weight_scale(1, -0.5f); }, "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -0.500000." },
		{ [](AStar3D &g) { g.remove_point(9); }, "Condition \"!p_exists\" is true.", "Can't remove point. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { g.connect_points(1, 1); }, "Condition \"p_id == p_with_id\" is true.", "Can't connect point with id: 1 to itself." },
		{ [](AStar3D &g) { g.connect_points(9, 1); }, "Condition \"!from_exists\" is true.", "Can't connect points. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { g.connect_points(1, 8); }, "Condition \"!to_exists\" is true.", "Can't connect points. Point with id: 8 doesn't exist." },
		{ [](AStar3D &g) { g.disconnect_points(9, 1); }, "Condition \"!a_exists\" is true.", "Can't disconnect points. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { g.disconnect_points(1, 8); }, "Condition \"!b_exists\" is true.", "Can't disconnect points. Point with id: 8 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_TRUE(g.get_point_connections(9).is_empty()); }, "Condition \"!p_exists\" is true. Returning: Vector<int64_t>()", "Can't get point's connections. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { g.reserve_space(0); }, "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: 0." },
		{ [](AStar3D &g) { g.reserve_space(32); }, "Condition \"(uint32_t)p_num_nodes < points.get_capacity()\" is true.", "New capacity must be greater than current capacity: 64, new was: 32." },
		// Wrapped to 32 bits this would look like 64 and pass; it is refused before that.
		{ [](AStar3D &g) { g.reserve_space((int64_t(1) << 32) + 64); }, "Condition \"p_num_nodes > int64_t(OAHashMap<int64_t, Point *>::MAX_CAPACITY)\" is true.", "New capacity must be at most 2147483648, new was: 4294967360." },
		{ [](AStar3D &g) { EXPECT_EQ(g._estimate_cost(9, 1), 0.0f); }, "Condition \"!from_exists\" is true. Returning: 0", "Can't estimate cost. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_EQ(g._estimate_cost(1, 8), 0.0f); }, "Condition \"!end_exists\" is true. Returning: 0", "Can't estimate cost. Point with id: 8 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_EQ(g._compute_cost(9, 1), 0.0f); }, "Condition \"!from_exists\" is true. Returning: 0", "Can't compute cost. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_EQ(g._compute_cost(1, 8), 0.0f); }, "Condition \"!to_exists\" is true. Returning: 0", "Can't compute cost. Point with id: 8 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_TRUE(g.get_point_path(9, 1).is_empty()); }, "Condition \"!from_exists\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_TRUE(g.get_point_path(1, 8).is_empty()); }, "Condition \"!to_exists\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 8 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_TRUE(g.get_id_path(9, 1).is_empty()); }, "Condition \"!from_exists\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_TRUE(g.get_id_path(1, 8).is_empty()); }, "Condition \"!to_exists\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 8 doesn't exist." },
		{ [](AStar3D &g) { g.set_point_disabled(9); }, "Condition \"!p_exists\" is true.", "Can't set if point is disabled. Point with id: 9 doesn't exist." },
		{ [](AStar3D &g) { EXPECT_FALSE(g.is_point_disabled(9)); }, "Condition \"!p_exists\" is true. Returning: false", "Can't get if point is disabled. Point with id: 9 doesn't exist." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		// A new graph for each row, filled before the capture starts, so the one report counted
		// below can only come from the call itself.
		Ref<AStar3D> graph(memnew(AStar3D));
		graph->add_point(1, Vector3());
		ErrorCapture capture;
		c.call(*graph.ptr());
		// Exactly one report: an operation that went on after its first failed check could add a
		// second. ASSERT also keeps last() from being asked when there is none.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.condition);
		EXPECT_EQ(capture.last().message, c.message);
		// Nothing changed.
		EXPECT_EQ(graph->get_point_count(), 1);
		EXPECT_EQ(graph->get_point_capacity(), 64);
		// The weight a point gets when none is given. It would show a refused -0.5 that was stored
		// all the same.
		EXPECT_EQ(graph->get_point_weight_scale(1), 1.0f);
	}
	// AStar2D reports its forwarded operations under the same texts.
	Ref<AStar2D> flat(memnew(AStar2D));
	ErrorCapture capture;
	flat->add_point(-3, Vector2());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Can't add a point with negative id: -3.");
	// Point 1 has to exist, so that the check of the first id passes and the missing 4 is the one
	// reported.
	flat->add_point(1, Vector2());
	EXPECT_EQ(flat->_estimate_cost(1, 4), 0.0f);
	// The condition names to_exists here, where the AStar3D row for the same mistake has
	// end_exists.
	EXPECT_EQ(capture.last().error, "Condition \"!to_exists\" is true. Returning: 0");
}

TEST(AStar3D, SearchesFindTheCheapestPath) {
	Ref<AStar3D> graph = make_line_graph();
	// Straight along the line: 1, 2, 3, 4 costs 3; the detour over 5 costs more.
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4)), (std::vector<int64_t>{ 1, 2, 3, 4 }));
	// Holds the positions of the ids in the same order, so index 3 is point 4.
	const Vector<Vector3> positions = graph->get_point_path(1, 4);
	ASSERT_EQ(positions.size(), 4);
	EXPECT_EQ(positions[3], Vector3(3, 0, 0));

	// A heavy point is avoided; a weight of 0 makes entering free.
	graph->set_point_weight_scale(3, 4.0f);
	// The weight multiplies the cost of stepping onto a point: over 3 the route now costs 1 + 4 +
	// 1 = 6, against about 3.83 over 5. With the weight 0 set next it drops to 1 + 0 + 1 = 2 and
	// wins again.
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4)), (std::vector<int64_t>{ 1, 2, 5, 4 }));
	graph->set_point_weight_scale(3, 0.0f);
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4)), (std::vector<int64_t>{ 1, 2, 3, 4 }));

	// A disabled point is never entered.
	graph->set_point_disabled(3);
	// Point 3 still has weight 0, so by cost alone it would be chosen.
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4)), (std::vector<int64_t>{ 1, 2, 5, 4 }));

	// A path to itself is the point, even disabled.
	EXPECT_EQ(ids_of(graph->get_id_path(3, 3)), (std::vector<int64_t>{ 3 }));

	// A disabled end: empty; with partial paths, to the reached point nearest the end.
	graph->set_point_disabled(3, false);
	graph->set_point_disabled(4);
	// Without partial paths an end that cannot be entered gives no path, although its neighbours
	// are reachable.
	EXPECT_TRUE(graph->get_id_path(1, 4).is_empty());
	// The search reaches 1, 2, 3 and 5. Point 3 lies 1 away from the end and point 5 about 1.41,
	// so the path stops at 3.
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4, true)), (std::vector<int64_t>{ 1, 2, 3 }));
	// Nothing reachable at all: the start alone.
	graph->set_point_disabled(2);
	// Point 2 is the only neighbour of 1, so disabling it cuts off the rest of the graph.
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4, true)), (std::vector<int64_t>{ 1 }));
}

TEST(AStar3D, ScriptedCostsDecideThePath) {
	Ref<AStar3D> graph = make_line_graph();
	// The graph owns the instance; the raw pointer is good for as long as `graph` lives.
	a_star_test::CostInstance *script = a_star_test::attach_cost_script(graph.ptr());

	// Without the callbacks defined, the distances stay in force.
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4)), (std::vector<int64_t>{ 1, 2, 3, 4 }));
	// The instance counts calls it cannot answer too, which shows that the script was asked before
	// the distance was used.
	EXPECT_GT(script->calls["_compute_cost"], 0);

	// Stepping onto 3 costs 10: the detour wins. A constant cost times the weight entered.
	script->methods["_compute_cost"] = [](const Variant &, const Variant &p_to, bool &) { return int64_t(p_to) == 3 ? 10.0 : 1.0; };
	// Over 3 the steps cost 1 + 10 + 1 = 12, over 5 they cost 1 + 1 + 1 = 3.
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4)), (std::vector<int64_t>{ 1, 2, 5, 4 }));
	// A direct call goes through the script as well: the distance between 1 and 3 would be 2.
	EXPECT_FLOAT_EQ(graph->_compute_cost(1, 3), 10.0f);

	// The callback order: two estimates for the start, then per neighbour one cost.
	script->methods["_estimate_cost"] = [](const Variant &, const Variant &, bool &) { return 0.0; };
	// Cleared so that the entries checked below come from the next search alone.
	script->log.clear();
	graph->get_id_path(1, 2);
	// Asserted before indexing, since a shorter log would be read past its end.
	ASSERT_GE(script->log.size(), 3u);
	EXPECT_EQ(script->log[0], "_estimate_cost");
	EXPECT_EQ(script->log[1], "_estimate_cost");
	EXPECT_EQ(script->log[2], "_compute_cost");

	// A failing script call falls back to the built-in distance for that call.
	script->methods["_compute_cost"] = [](const Variant &, const Variant &, bool &r_fail) {
		// The flag makes callp() report a call error, so the empty result must not be taken as a
		// cost of 0. The distance from 1 to 4 along the line is 3.
		r_fail = true;
		return Variant();
	};
	EXPECT_FLOAT_EQ(graph->_compute_cost(1, 4), 3.0f);

	// No callback runs for a path to itself, nor towards a disabled end.
	script->log.clear();
	// Both searches are settled before a cost is needed: the first has start and end in one point,
	// the second an end that may not be entered and no partial path allowed.
	graph->get_id_path(2, 2);
	graph->set_point_disabled(4);
	graph->get_id_path(1, 4);
	EXPECT_TRUE(script->log.empty());
}

TEST(AStar3D, CostCallbacksCannotChangeTheGraphMidSearch) {
	Ref<AStar3D> graph = make_line_graph();
	a_star_test::CostInstance *script = a_star_test::attach_cost_script(graph.ptr());
	// A raw pointer for the lambda. The graph owns the script instance and that owns the lambda,
	// so a captured Ref would keep the graph alive through itself.
	AStar3D *g = graph.ptr();
	int refused_paths = 0;
	// refused_paths is captured by reference, so the body may only run while this test's frame
	// exists; it is removed again before the end.
	script->methods["_compute_cost"] = [g, &refused_paths](const Variant &, const Variant &p_to, bool &) {
		// Each would free or move what the search holds, or restart its bookkeeping.
		g->remove_point(int64_t(p_to));
		// The refused operations must leave the graph as it is even when repeated for every cost
		// the search asks for.
		g->clear();
		g->connect_points(1, 3);
		g->disconnect_points(1, 2);
		g->add_point(40, Vector3());
		g->reserve_space(1024);
		refused_paths += g->get_id_path(1, 4).is_empty() ? 1 : 0;
		return 1.0;
	};
	ErrorCapture capture;
	// With each step costing 1 both routes cost 3. The estimate is still the distance, 1 from
	// point 3 and about 1.41 from point 5, so the search follows 3 first and reaches the end from
	// there.
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4)), (std::vector<int64_t>{ 1, 2, 3, 4 }));
	EXPECT_GT(refused_paths, 0);
	// Each callback tries seven operations, the nested search being the last, and each attempt is
	// reported once. That is why report 0 belongs to remove_point() and report 6 to get_id_path().
	EXPECT_EQ(capture.count(), size_t(refused_paths) * 7);
	EXPECT_EQ(capture.reports()[0].message, "Can't remove a point while a path search runs on this graph.");
	EXPECT_EQ(capture.reports()[6].message, "Can't start a path search while another one runs on this graph.");
	EXPECT_EQ(graph->get_point_count(), 5);
	EXPECT_FALSE(graph->has_point(40));
	// After the search the graph is open to changes again.
	script->methods.clear();
	// Succeeds only if the finished search has lifted its lock on changes.
	graph->remove_point(5);
	EXPECT_EQ(graph->get_point_count(), 4);
}

TEST(AStar2D, ForwardsTheGraphAndSearchesWithItsOwnCosts) {
	Ref<AStar2D> graph(memnew(AStar2D));
	EXPECT_EQ(graph->get_point_capacity(), 64);
	graph->add_point(1, Vector2(1.5f, 2.0f));
	EXPECT_EQ(graph->get_point_position(1), Vector2(1.5f, 2.0f));
	graph->add_point(2, Vector2(3, 2));
	graph->add_point(3, Vector2(3, 6));
	graph->add_point(4, Vector2(5, 2));
	graph->connect_points(1, 2);
	graph->connect_points(2, 4);
	graph->connect_points(1, 3);
	graph->connect_points(3, 4);
	// The nearest segment is 1-2, which runs along y = 2 from x = 1.5 to 3; (2, 0) projects
	// straight onto it.
	EXPECT_EQ(graph->get_closest_position_in_segment(Vector2(2, 0)), Vector2(2, 2));

	// Over 2 the route costs 1.5 + 2 = 3.5; over 3 it is about 4.27 + 4.47 = 8.74.
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4)), (std::vector<int64_t>{ 1, 2, 4 }));
	const Vector<Vector2> positions = graph->get_point_path(1, 4);
	ASSERT_EQ(positions.size(), 3);
	EXPECT_EQ(positions[1], Vector2(3, 2));

	// Towards a disabled end with partial paths: a Vector2 path to the nearest point.
	graph->set_point_disabled(4);
	const Vector<Vector2> partial = graph->get_point_path(1, 4, true);
	// Point 2 is 2 away from the disabled end, point 1 is 3.5 and point 3 about 4.47, so the path
	// ends at 2.
	ASSERT_EQ(partial.size(), 2);
	EXPECT_EQ(partial[1], Vector2(3, 2));
	graph->set_point_disabled(4, false);

	// The script on the AStar2D sets its costs.
	a_star_test::CostInstance *script = a_star_test::attach_cost_script(graph.ptr());
	// The cost depends on the point being left: going on from 2 costs 100, which makes 101 in
	// total against 2 over point 3.
	script->methods["_compute_cost"] = [](const Variant &p_from, const Variant &, bool &) { return int64_t(p_from) == 2 ? 100.0 : 1.0; };
	EXPECT_EQ(ids_of(graph->get_id_path(1, 4)), (std::vector<int64_t>{ 1, 3, 4 }));
}

TEST(AStar2D, ScriptFaceListsTheMethodsInOrder) {
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	// `names` and `constant` run in parallel: entry i of one belongs to entry i of the other, so a
	// new method needs an entry in both at the same place, and the count below has to follow.
	const char *const names[] = { "get_available_point_id", "add_point", "get_point_position", "set_point_position", "get_point_weight_scale", "set_point_weight_scale", "remove_point", "has_point", "get_point_connections", "get_point_ids", "set_point_disabled", "is_point_disabled", "connect_points", "disconnect_points", "are_points_connected", "get_point_count", "get_point_capacity", "reserve_space", "clear", "get_closest_point", "get_closest_position_in_segment", "get_point_path", "get_id_path" };
	const bool constant[] = { true, false, true, false, true, false, false, true, false, false, false, true, false, false, true, true, true, false, false, true, true, false, false };
	for (const char *cls : { "AStar3D", "AStar2D" }) {
		SCOPED_TRACE(cls);
		List<MethodInfo> methods;
		ClassDB::get_method_list(cls, &methods, true);
		// Fatal, because the loop indexes both arrays with the position in the list.
		ASSERT_EQ(methods.size(), 23);
		int index = 0;
		for (const MethodInfo &m : methods) {
			EXPECT_EQ(text(m.name), names[index]);
			EXPECT_EQ((m.flags & METHOD_FLAG_CONST) != 0, constant[index]) << names[index];
			index++;
		}
		// The cost functions can be called from C++, as the tests above do, but are not listed as
		// methods under that name.
		EXPECT_FALSE(ClassDB::has_method(cls, "_compute_cost"));
		MethodBind *path = ClassDB::get_method(cls, "get_id_path");
		ASSERT_NE(path, nullptr);
		// The start, the end and the flag for partial paths.
		EXPECT_EQ(path->get_argument_count(), 3);
		EXPECT_EQ(path->get_return_info().type, Variant::PACKED_INT64_ARRAY);
	}
	MethodBind *add = ClassDB::get_method("AStar2D", "add_point");
	ASSERT_NE(add, nullptr);
	// Arguments are numbered from 0, so 1 is the position, the one type that differs between the
	// two classes here.
	EXPECT_EQ(add->get_argument_info(1).type, Variant::VECTOR2);
	EXPECT_EQ(ClassDB::get_method("AStar3D", "get_point_path")->get_return_info().type, Variant::PACKED_VECTOR3_ARRAY);

	// The two-argument compatibility form runs the full query without partial paths.
	struct SameSignature : public Object {
		// Exists for its signature: binding it gives the hash of a method with two ids in and an
		// id array out. The body is not run.
		Vector<int64_t> two(int64_t, int64_t) { return Vector<int64_t>(); }
	};
	MethodBind *probe = create_method_bind(&SameSignature::two);
	// Read before the bind is deleted. The lookup below finds the method of another class by it,
	// so the hash reflects the signature and not the class or the method name.
	const uint32_t hash = probe->get_hash();
	memdelete(probe);
	bool exists = false;
	bool deprecated = false;
	MethodBind *compat = ClassDB::get_method_with_compatibility("AStar2D", "get_id_path", hash, &exists, &deprecated);
	ASSERT_NE(compat, nullptr);
	// A match on the current three-argument form would leave this flag false.
	EXPECT_TRUE(deprecated);
	Ref<AStar2D> graph(Object::cast_to<AStar2D>(ClassDB::instantiate("AStar2D")));
	graph->add_point(1, Vector2());
	graph->add_point(2, Vector2(1, 0));
	graph->connect_points(1, 2);
	const Variant from(1);
	const Variant to(2);
	const Variant *args[] = { &from, &to };
	Callable::CallError error;
	// Two arguments are enough for this bind, while the current method has three.
	const Variant result = compat->call(graph.ptr(), args, 2, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ids_of(PackedInt64Array(result)), (std::vector<int64_t>{ 1, 2 }));
}

// Random graphs: the cost of the path found equals Dijkstra's shortest distance.
TEST(AStar3D, PathCostsMatchDijkstraOnRandomGraphs) {
	// The fixed seed makes a failing round repeatable. Each round continues the same sequence, so
	// adding, removing or reordering a draw changes the graphs that follow.
	RandomPCG random(20261217);
	for (int round = 0; round < 40; round++) {
		SCOPED_TRACE(round);
		// Between 10 and 49 points.
		const int count = 10 + int(random.rand() % 40);
		Ref<AStar3D> graph(memnew(AStar3D));
		std::vector<Vector3> positions(count);
		std::vector<float> weights(count);
		// The second copy of the graph: out[a] lists the points that can be entered from a. Ids
		// run from 0 to count - 1 and serve as indices into the three vectors.
		std::vector<std::vector<int>> out(count);
		for (int i = 0; i < count; i++) {
			positions[i] = Vector3(random.randf() * 100, random.randf() * 100, random.randf() * 100);
			// At least 1, so that the distance estimate never overestimates.
			weights[i] = 1.0f + random.randf() * 2.0f;
			graph->add_point(i, positions[i], weights[i]);
		}
		for (int e = 0; e < count * 2; e++) {
			const int a = int(random.rand() % uint32_t(count));
			const int b = int(random.rand() % uint32_t(count));
			// Connecting a point to itself is an error that would be reported, so such a draw is
			// dropped and a graph can have fewer than count * 2 connections.
			if (a == b) {
				continue;
			}
			const bool both = random.rand() % 2 == 0;
			// The same pair may be drawn again. The copy only adds directions, so a later one-way
			// connection must leave an existing reverse direction in the graph. Repeated entries
			// in `out` do not change the shortest distance.
			graph->connect_points(a, b, both);
			out[a].push_back(b);
			if (both) {
				out[b].push_back(a);
			}
		}
		for (int i = 0; i < count; i++) {
			// About one point in eight is disabled, which may include the start or the end.
			if (random.rand() % 8 == 0) {
				graph->set_point_disabled(i);
			}
		}

		const int from = int(random.rand() % uint32_t(count));
		const int to = int(random.rand() % uint32_t(count));
		// 1e300 marks a point not reached yet. Real totals stay far below it: one step is at most
		// about 173 long, with a weight of no more than 3.
		std::vector<double> distance(count, 1e300);
		using Entry = std::pair<double, int>;
		// std::priority_queue puts the largest entry on top by default; std::greater turns that
		// round, so the nearest point comes out first. The distance is first in the pair and so
		// decides the order.
		std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
		distance[from] = 0;
		queue.push({ 0.0, from });
		while (!queue.empty()) {
			const Entry top = queue.top();
			queue.pop();
			// An entry cannot be lowered inside the queue, so an improved point is pushed again
			// and its older entries stay. One that is larger than the recorded distance is
			// outdated and skipped.
			if (top.first > distance[top.second]) {
				continue;
			}
			for (int n : out[top.second]) {
				// Only the point being entered is checked. A disabled start is therefore still
				// left, and the graph's search has to agree with that.
				if (graph->is_point_disabled(n)) {
					continue;
				}
				// The cost rule of the graph: the length of the step times the weight of the point
				// entered. The weight of the start does not count.
				const double d = top.first + double(positions[top.second].distance_to(positions[n])) * weights[n];
				if (d < distance[n]) {
					distance[n] = d;
					queue.push({ d, n });
				}
			}
		}

		const std::vector<int64_t> path = ids_of(graph->get_id_path(from, to));
		// Both solvers would agree on a cost of 0, so only the single id is checked, and this
		// holds for a disabled point too.
		if (from == to) {
			EXPECT_EQ(path.size(), 1u);
			continue;
		}
		// Covers an end without a connection as well as a disabled one, which the loop above does
		// not enter.
		if (distance[to] >= 1e300) {
			EXPECT_TRUE(path.empty());
			continue;
		}
		ASSERT_FALSE(path.empty());
		EXPECT_EQ(path.front(), from);
		EXPECT_EQ(path.back(), to);
		double cost = 0;
		for (size_t i = 1; i < path.size(); i++) {
			// Asked for this direction only, so a path that used a one-way connection backwards
			// would fail.
			EXPECT_TRUE(graph->are_points_connected(path[i - 1], path[i], false));
			cost += double(positions[path[i - 1]].distance_to(positions[path[i]])) * weights[path[i]];
		}
		// Costs are compared instead of ids, since two different paths may be equally cheap. The
		// allowance grows with the distance to cover rounding: for a distance of 200 it is 0.0201.
		EXPECT_NEAR(cost, distance[to], distance[to] * 1e-4 + 1e-4);
	}
}

/*
 * Runs box, ray and convex queries on a bounding volume tree and on a plain list of the same
 * boxes, then compares the sorted results. Each leaf's user data encodes its index in the list, so
 * a hit can be turned back into that index. The random test changes tree and list together at each
 * insert, move and removal, while the smaller tests pin down visiting order, early stop, tiny
 * moves, misuse reports and deep trees. Operations and query checks draw from one seeded
 * generator, so an added or dropped draw changes what follows it.
 */
#include "core/math/dynamic_bvh.h"

#include "core/math/random_pcg.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The tree under test beside a plain list of the same boxes, queried by brute force with
// the leaf tests written out again here.
struct BVHFixture {
	DynamicBVH tree;
	std::vector<AABB> boxes;
	std::vector<DynamicBVH::LeafId> ids;
	// A removed box keeps its slot and only loses its live flag, so the indices of the other boxes
	// never shift.
	std::vector<bool> live;

	// Adding one keeps the data of index 0 from being a null pointer; index_of takes the one off
	// again.
	void *data_of(size_t p_i) { return reinterpret_cast<void *>(p_i + 1); }
	static size_t index_of(void *p_data) { return reinterpret_cast<size_t>(p_data) - 1; }

	void insert(const AABB &p_box) {
		// The index is the list size before the push, so this line must come first: the third box
		// gets index 2 and then lands in slot 2.
		ids.push_back(tree.insert(p_box, data_of(boxes.size())));
		boxes.push_back(p_box);
		live.push_back(true);
	}
};

struct Collect {
	std::vector<size_t> found;
	bool operator()(void *p_data) {
		found.push_back(BVHFixture::index_of(p_data));
		return false;
	}
};

// The tree reports hits in its own order, while the brute-force lists grow by ascending index.
std::vector<size_t> sorted(std::vector<size_t> p_v) {
	std::sort(p_v.begin(), p_v.end());
	return p_v;
}

// The comparisons are inclusive, so boxes that only share a face count as a hit: x ranges 0 to 1
// and 1 to 2 meet.
bool brute_box(const AABB &p_leaf, const AABB &p_query) {
	const Vector3 a0 = p_leaf.position, a1 = p_leaf.position + p_leaf.size;
	const Vector3 b0 = p_query.position, b1 = p_query.position + p_query.size;
	return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

// Clips the line against the leaf's three slabs and keeps the stretch that lies in all of them.
// dir has length one, so t is a distance and lambda_max is the segment's length. The last test is
// strict: a leaf that ends at the start point or begins at the end point is no hit.
bool brute_ray(const AABB &p_leaf, const Vector3 &p_from, const Vector3 &p_to) {
	Vector3 dir = p_to - p_from;
	dir = dir.length_squared() == 0 ? Vector3() : dir.normalized();
	const real_t lambda_max = dir.dot(p_to - p_from);
	const Vector3 lo = p_leaf.position, hi = p_leaf.position + p_leaf.size;
	real_t tmin = -INFINITY, tmax = INFINITY;
	for (int k = 0; k < 3; k++) {
		// A zero component gets a huge factor instead of a division by zero. From x = 1, a slab
		// from 0 to 2 gives -1e20 and 1e20, which limits nothing; from x = 5 both bounds are
		// negative, so tmax > 0 fails.
		const real_t inv = dir[k] == 0 ? real_t(1e20) : 1 / dir[k];
		// A negative direction enters through the high face, so the corners swap to keep t0 the
		// entry and t1 the exit.
		real_t t0 = ((inv < 0 ? hi : lo)[k] - p_from[k]) * inv;
		real_t t1 = ((inv < 0 ? lo : hi)[k] - p_from[k]) * inv;
		if (tmin > t1 || t0 > tmax) {
			return false;
		}
		tmin = std::max(tmin, t0);
		tmax = std::min(tmax, t1);
	}
	return tmin < lambda_max && tmax > 0;
}

// A leaf is dropped at the first test that separates it from the volume. p_points must not be
// empty, since its first entry starts the bounding box.
bool brute_convex(const AABB &p_leaf, const std::vector<Plane> &p_planes, const std::vector<Vector3> &p_points) {
	AABB hull(p_points[0], Vector3());
	for (const Vector3 &p : p_points) {
		hull.expand_to(p);
	}
	if (!brute_box(p_leaf, hull)) {
		return false;
	}
	const Vector3 half = p_leaf.size * 0.5f;
	const Vector3 centre = p_leaf.position + half;
	for (const Plane &plane : p_planes) {
		// The leaf corner furthest against the normal; if even this one is beyond the plane, the
		// whole leaf is. With normal (1, 0, 0), d = 3 and a leaf from x = 4 to 6, the corner has x
		// = 4 and the leaf is rejected.
		const Vector3 corner(centre.x + (plane.normal.x > 0 ? -half.x : half.x), centre.y + (plane.normal.y > 0 ? -half.y : half.y), centre.z + (plane.normal.z > 0 ? -half.z : half.z));
		if (plane.normal.dot(corner) > plane.d) {
			return false;
		}
	}
	for (int k = 0; k < 3; k++) {
		bool over = true, under = true;
		for (const Vector3 &p : p_points) {
			over = over && p[k] > centre[k] + half[k];
			under = under && p[k] < centre[k] - half[k];
		}
		if (over || under) {
			return false;
		}
	}
	return true;
}

AABB random_box(RandomPCG &p_rng, real_t p_extent) {
	const Vector3 pos(p_rng.random(-p_extent, p_extent), p_rng.random(-p_extent, p_extent), p_rng.random(-p_extent, p_extent));
	return AABB(pos, Vector3(p_rng.random(0.0f, 4.0f), p_rng.random(0.0f, 4.0f), p_rng.random(0.0f, 4.0f)));
}

// A failed ASSERT returns from this function only, so the calling test carries on after it.
void expect_queries_match(BVHFixture &p_f, RandomPCG &p_rng) {
	for (int q = 0; q < 8; q++) {
		const AABB query = random_box(p_rng, 30);
		Collect got;
		p_f.tree.query_box(query, got);
		std::vector<size_t> want;
		for (size_t i = 0; i < p_f.boxes.size(); i++) {
			if (p_f.live[i] && brute_box(p_f.boxes[i], query)) {
				want.push_back(i);
			}
		}
		ASSERT_EQ(sorted(got.found), want) << "box query";

		const Vector3 from(p_rng.random(-40.0f, 40.0f), p_rng.random(-40.0f, 40.0f), p_rng.random(-40.0f, 40.0f));
		Vector3 to(p_rng.random(-40.0f, 40.0f), p_rng.random(-40.0f, 40.0f), p_rng.random(-40.0f, 40.0f));
		if (q == 0) {
			to = Vector3(from.x, to.y, from.z); // Axis-parallel: zero direction components.
		}
		Collect ray;
		p_f.tree.query_ray(from, to, ray);
		want.clear();
		for (size_t i = 0; i < p_f.boxes.size(); i++) {
			if (p_f.live[i] && brute_ray(p_f.boxes[i], from, to)) {
				want.push_back(i);
			}
		}
		ASSERT_EQ(sorted(ray.found), want) << "ray query";

		// A convex volume: a box (six planes) tilted by one extra diagonal plane.
		const AABB vol = random_box(p_rng, 25).grow(5);
		const Vector3 lo = vol.position, hi = vol.position + vol.size;
		// Inside means normal.dot(point) <= d, so a low face turns both signs: x >= lo.x becomes
		// -x <= -lo.x. The diagonal plane passes through the centre and cuts away the half towards
		// hi.
		std::vector<Plane> planes = { Plane(Vector3(1, 0, 0), hi.x), Plane(Vector3(-1, 0, 0), -lo.x), Plane(Vector3(0, 1, 0), hi.y),
			Plane(Vector3(0, -1, 0), -lo.y), Plane(Vector3(0, 0, 1), hi.z), Plane(Vector3(0, 0, -1), -lo.z),
			Plane(Vector3(1, 1, 1).normalized(), Vector3(1, 1, 1).normalized().dot(vol.get_center())) };
		std::vector<Vector3> points;
		for (int c = 0; c < 8; c++) {
			// The bits of c pick the corner: c = 5 gives (hi.x, lo.y, hi.z). The diagonal cut is
			// not applied to these points.
			points.push_back(Vector3(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z));
		}
		Collect convex;
		p_f.tree.query_convex(planes.data(), int32_t(planes.size()), points.data(), int32_t(points.size()), convex);
		want.clear();
		for (size_t i = 0; i < p_f.boxes.size(); i++) {
			if (p_f.live[i] && brute_convex(p_f.boxes[i], planes, points)) {
				want.push_back(i);
			}
		}
		ASSERT_EQ(sorted(convex.found), want) << "convex query";
	}
}

// Random inserts, moves, removals and optimisation passes; the structure is checked after
// every step and the three queries are compared with brute force throughout.
TEST(DynamicBVH, RandomOperationsMatchBruteForce) {
	RandomPCG rng(2024);
	BVHFixture f;
	for (int step = 0; step < 1500; step++) {
		const uint32_t op = rng.rand() % 10;
		// Of ten values, four insert, three move, two remove and one optimises. Inserting until
		// four boxes exist also keeps the modulo below from dividing by zero.
		if (op < 4 || f.boxes.size() < 4) {
			f.insert(random_box(rng, 30));
		} else if (op < 7) {
			const size_t i = rng.rand() % f.boxes.size();
			// The pick counts removed slots too; on one of those the step changes nothing, because
			// its id no longer belongs to a leaf.
			if (f.live[i]) {
				const AABB box = random_box(rng, 30);
				EXPECT_TRUE(f.tree.update(f.ids[i], box));
				f.boxes[i] = box;
			}
		} else if (op < 9) {
			const size_t i = rng.rand() % f.boxes.size();
			if (f.live[i]) {
				f.tree.remove(f.ids[i]);
				f.live[i] = false;
			}
		} else {
			f.tree.optimize_passes(int32_t(rng.rand() % 4));
		}
		ASSERT_TRUE(f.tree._validate()) << "step " << step;
		if (step % 50 == 0) {
			expect_queries_match(f, rng);
		}
	}
	f.tree.optimize_passes(-1);
	ASSERT_TRUE(f.tree._validate());
	expect_queries_match(f, rng);
}

TEST(DynamicBVH, InsertUpdateRemoveAndClear) {
	DynamicBVH tree;
	EXPECT_TRUE(tree._validate());
	const AABB a(Vector3(0, 0, 0), Vector3(1, 1, 1));
	const DynamicBVH::LeafId first = tree.insert(a, reinterpret_cast<void *>(1));
	const DynamicBVH::LeafId second = tree.insert(AABB(Vector3(5, 0, 0), Vector3(1, 1, 1)), reinterpret_cast<void *>(2));
	EXPECT_TRUE(tree._validate());
	EXPECT_EQ(tree.get_leaf_count(), 2);
	// The old leaf became the first child, and queries visit the second child first, so a
	// query that stops at its first leaf sees the newer one.
	void *seen = nullptr;
	auto first_seen = [&seen](void *p_data) {
		seen = p_data;
		return true;
	};
	tree.query_box(AABB(Vector3(-10, -10, -10), Vector3(30, 30, 30)), first_seen);
	EXPECT_EQ(seen, reinterpret_cast<void *>(2));

	// Unchanged or approximately unchanged boxes are not moves.
	EXPECT_FALSE(tree.update(first, a));
	EXPECT_FALSE(tree.update(first, AABB(Vector3(0.000001f, 0, 0), Vector3(1, 1, 1))));
	EXPECT_TRUE(tree.update(first, AABB(Vector3(0.01f, 0, 0), Vector3(1, 1, 1))));
	EXPECT_TRUE(tree._validate());

	// A result that returns true stops the query at once.
	int calls = 0;
	auto stop_first = [&calls](void *) {
		calls++;
		return true;
	};
	tree.query_box(AABB(Vector3(-10, -10, -10), Vector3(30, 30, 30)), stop_first);
	EXPECT_EQ(calls, 1);

	tree.remove(first);
	tree.remove(second);
	EXPECT_TRUE(tree.is_empty());
	EXPECT_TRUE(tree._validate());
	tree.insert(a, nullptr);
	EXPECT_EQ(tree.get_leaf_count(), 1);
	tree.clear();
	EXPECT_TRUE(tree.is_empty());
	EXPECT_EQ(tree.get_leaf_count(), 0);
	tree.optimize_passes(-1);
	tree.optimize_passes(5);
	EXPECT_TRUE(tree._validate());
}

TEST(DynamicBVH, MisuseIsReported) {
	DynamicBVH tree;
	ErrorCapture capture;
	EXPECT_FALSE(tree.update(DynamicBVH::LeafId(), AABB()));
	EXPECT_EQ(capture.last().error, "Condition \"!p_id.is_valid()\" is true. Returning: false");
	tree.remove(DynamicBVH::LeafId());
	EXPECT_EQ(capture.last().error, "Condition \"!p_id.is_valid()\" is true.");
	// An empty tree accepts a new index without a report; with a leaf inside, the 9 is refused and
	// the 7 stays. The final count of 4 is therefore update, remove, set_index(9) and the orphan
	// node.
	tree.set_index(7);
	EXPECT_EQ(tree.get_index(), 7u);
	tree.insert(AABB(), nullptr);
	tree.set_index(9);
	EXPECT_EQ(capture.last().error, "Condition \"bvh_root != nullptr\" is true.");
	EXPECT_EQ(tree.get_index(), 7u);
	DynamicBVH::Node orphan;
	EXPECT_EQ(orphan.get_index_in_parent(), 0);
	EXPECT_EQ(capture.last().error, "Parameter \"parent\" is null.");
	EXPECT_EQ(capture.count(), 4u);
}

// Boxes inserted in order along a line make a list-like tree (each new leaf pairs with the
// previous one): the query stacks must move to the heap (past 126 entries) without losing
// any entry.
TEST(DynamicBVH, DeepTreesQueryCompletely) {
	RandomPCG rng(8);
	BVHFixture f;
	for (int i = 0; i < 600; i++) {
		f.insert(AABB(Vector3(real_t(i) * 0.1f - 30, 0, 0), Vector3(0.05f, 1, 1)));
	}
	ASSERT_TRUE(f.tree._validate());
	Collect all;
	f.tree.query_box(AABB(Vector3(-40, -1, -1), Vector3(80, 2, 2)), all);
	EXPECT_EQ(all.found.size(), 600u);
	expect_queries_match(f, rng);

	// A zero-length ray reports the boxes that hold its point strictly inside.
	BVHFixture g;
	g.insert(AABB(Vector3(0, 0, 0), Vector3(2, 2, 2)));
	g.insert(AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))); // Touches the point only on its border.
	Collect point;
	// The sums of brute_ray agree: the first box gives x bounds of -1e20 and 1e20, while the
	// second starts at x = 1, so its entry is 0 and 0 < 0 fails.
	g.tree.query_ray(Vector3(1, 1.5f, 1.5f), Vector3(1, 1.5f, 1.5f), point);
	EXPECT_EQ(point.found, std::vector<size_t>{ 0 });
}

} // namespace

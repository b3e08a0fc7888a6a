// DynamicBVH against a brute-force scan of the same boxes: box queries (culling), ray
// queries (picking) and moving every leaf (a physics step), for a few scene sizes. The scan
// runs the same per-box tests as the tree's leaves, over a plain array.

#include "core/math/dynamic_bvh.h"
#include "core/math/random_pcg.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Queries in one pass over the set. The query benchmarks multiply their iterations by it, so items
// per second counts single queries, and 64 must stay the length of the three query vectors.
constexpr int QUERIES = 64;

// The generator has a fixed seed, so two scenes of the same count hold the same boxes, queries and
// rays. That is what lets a tree run be compared with the scan run of its size.
struct BVHBenchScene {
	std::vector<AABB> boxes;
	std::vector<AABB> queries;
	std::vector<Vector3> ray_from;
	std::vector<Vector3> ray_to;

	explicit BVHBenchScene(int p_count) {
		RandomPCG rng(41);
		// A world that grows with the count, so density (and hits per query) stays similar.
		const real_t extent = 10.0f * Math::pow(real_t(p_count), 1.0f / 3.0f);
		// For 1000 boxes extent is about 100, a cube 200 on a side with 8000 cubic units per box;
		// 8000 boxes give extent 200 and again 8000 units each.
		for (int i = 0; i < p_count; i++) {
			const Vector3 p(rng.random(-extent, extent), rng.random(-extent, extent), rng.random(-extent, extent));
			boxes.push_back(AABB(p, Vector3(rng.random(0.5f, 3.0f), rng.random(0.5f, 3.0f), rng.random(0.5f, 3.0f))));
		}
		for (int i = 0; i < QUERIES; i++) {
			const Vector3 p(rng.random(-extent, extent), rng.random(-extent, extent), rng.random(-extent, extent));
			queries.push_back(AABB(p, Vector3(8, 8, 8)));
			// Both ends are drawn across the whole world, so rays lengthen with extent while the
			// query boxes keep their side of 8.
			ray_from.push_back(Vector3(rng.random(-extent, extent), rng.random(-extent, extent), rng.random(-extent, extent)));
			ray_to.push_back(Vector3(rng.random(-extent, extent), rng.random(-extent, extent), rng.random(-extent, extent)));
		}
	}
};

// Counts callbacks and ignores the leaf's pointer. The answer is the same false for each leaf, and
// hits is not reset between iterations.
struct CountHits {
	int64_t hits = 0;
	bool operator()(void *) {
		hits++;
		return false;
	}
};

// Two boxes overlap when their ranges meet on all three axes. The comparisons include equality, so
// a box ending at x = 2 hits one starting at x = 2. Sizes must not be negative.
bool scan_box(const AABB &p_a, const AABB &p_b) {
	const Vector3 a1 = p_a.position + p_a.size, b1 = p_b.position + p_b.size;
	return p_a.position.x <= b1.x && a1.x >= p_b.position.x && p_a.position.y <= b1.y && a1.y >= p_b.position.y && p_a.position.z <= b1.z && a1.z >= p_b.position.z;
}

// Slab test: narrows the range of distances at which the ray is inside the box, one axis at a
// time. p_inv holds the reciprocals of the direction's components, and p_lambda_max is the
// segment's length in the same units.
bool scan_ray(const AABB &p_box, const Vector3 &p_from, const Vector3 &p_inv, real_t p_lambda_max) {
	const Vector3 lo = p_box.position, hi = p_box.position + p_box.size;
	real_t tmin = -INFINITY, tmax = INFINITY;
	for (int k = 0; k < 3; k++) {
		// The sign of p_inv picks the near face, so t0 is the entry and t1 the exit. For a slab
		// from 2 to 4, a start at 0 with inverse 1 gives 2 and 4; a start at 6 with inverse -1
		// gives 2 and 4 as well.
		const real_t t0 = ((p_inv[k] < 0 ? hi : lo)[k] - p_from[k]) * p_inv[k];
		const real_t t1 = ((p_inv[k] < 0 ? lo : hi)[k] - p_from[k]) * p_inv[k];
		// This axis is left before another is entered, or the reverse, so the ranges share no
		// distance.
		if (tmin > t1 || t0 > tmax) {
			return false;
		}
		tmin = MAX(tmin, t0);
		tmax = MIN(tmax, t1);
	}
	// Only here do the segment's ends count: the box must be entered before the end and left after
	// the start. A start inside the box has a negative tmin and still hits.
	return tmin < p_lambda_max && tmax > 0;
}

void fill_tree(DynamicBVH &r_tree, const BVHBenchScene &p_scene) {
	for (size_t i = 0; i < p_scene.boxes.size(); i++) {
		// Adding 1 keeps the pointer of the first box from being null. It is a plain number in a
		// pointer's clothes and must not be dereferenced.
		r_tree.insert(p_scene.boxes[i], reinterpret_cast<void *>(i + 1));
	}
	// Done before timing starts, so the queries measure the tree after this step, not as the
	// inserts left it.
	r_tree.optimize_passes(-1);
}

void BM_DynamicBVH_QueryBox(benchmark::State &state) {
	const BVHBenchScene scene(int(state.range(0)));
	DynamicBVH tree;
	fill_tree(tree, scene);
	CountHits count;
	for (auto _ : state) {
		for (const AABB &q : scene.queries) {
			tree.query_box(q, count);
		}
	}
	// Uses the total, so the compiler cannot drop the counting as dead work.
	benchmark::DoNotOptimize(count.hits);
	state.SetItemsProcessed(state.iterations() * QUERIES);
}

void BM_BruteForce_QueryBox(benchmark::State &state) {
	const BVHBenchScene scene(int(state.range(0)));
	int64_t hits = 0;
	for (auto _ : state) {
		for (const AABB &q : scene.queries) {
			for (const AABB &b : scene.boxes) {
				// The bool adds 0 or 1 without a branch of its own. With 100000 boxes one
				// iteration makes 6.4 million of these tests.
				hits += scan_box(b, q);
			}
		}
	}
	benchmark::DoNotOptimize(hits);
	state.SetItemsProcessed(state.iterations() * QUERIES);
}

void BM_DynamicBVH_QueryRay(benchmark::State &state) {
	const BVHBenchScene scene(int(state.range(0)));
	DynamicBVH tree;
	fill_tree(tree, scene);
	CountHits count;
	for (auto _ : state) {
		for (int i = 0; i < QUERIES; i++) {
			tree.query_ray(scene.ray_from[i], scene.ray_to[i], count);
		}
	}
	benchmark::DoNotOptimize(count.hits);
	state.SetItemsProcessed(state.iterations() * QUERIES);
}

void BM_BruteForce_QueryRay(benchmark::State &state) {
	const BVHBenchScene scene(int(state.range(0)));
	int64_t hits = 0;
	for (auto _ : state) {
		for (int i = 0; i < QUERIES; i++) {
			const Vector3 dir = (scene.ray_to[i] - scene.ray_from[i]).normalized();
			// A zero component gets a huge finite inverse, since infinity times a zero distance
			// would give NaN when the start lies on a face. For a slab from 1 to 3 and a start at
			// 2 the range becomes -1e20 to 1e20, which limits nothing.
			const Vector3 inv(dir.x == 0 ? 1e20f : 1 / dir.x, dir.y == 0 ? 1e20f : 1 / dir.y, dir.z == 0 ? 1e20f : 1 / dir.z);
			// The direction has unit length, so this is the distance between the ends: 5 for an
			// offset of (3, 4, 0).
			const real_t lambda_max = dir.dot(scene.ray_to[i] - scene.ray_from[i]);
			for (const AABB &b : scene.boxes) {
				hits += scan_ray(b, scene.ray_from[i], inv, lambda_max);
			}
		}
	}
	benchmark::DoNotOptimize(hits);
	state.SetItemsProcessed(state.iterations() * QUERIES);
}

// Every leaf moves a little, then one optimisation pass runs: the per-step cost a physics
// body or a culling scene pays to keep the tree current (a scan pays nothing here).
void BM_DynamicBVH_MoveAll(benchmark::State &state) {
	const BVHBenchScene scene(int(state.range(0)));
	DynamicBVH tree;
	std::vector<DynamicBVH::LeafId> ids;
	for (size_t i = 0; i < scene.boxes.size(); i++) {
		ids.push_back(tree.insert(scene.boxes[i], reinterpret_cast<void *>(i + 1)));
	}
	real_t phase = 0;
	for (auto _ : state) {
		// Climbs by 0.1 per iteration until it has passed 1, then returns to 0.
		phase = phase > 1 ? 0 : phase + 0.1f;
		for (size_t i = 0; i < ids.size(); i++) {
			// The offset applies to the original box, not to the last position, so leaves stay
			// near their start however many iterations run.
			AABB b = scene.boxes[i];
			b.position.y += phase;
			tree.update(ids[i], b);
		}
		tree.optimize_passes(1);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(ids.size()));
}

} // namespace

BENCHMARK(BM_DynamicBVH_QueryBox)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BruteForce_QueryBox)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DynamicBVH_QueryRay)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BruteForce_QueryRay)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DynamicBVH_MoveAll)->Arg(1000)->Arg(10000);

// HashMap against std::unordered_map and absl::flat_hash_map (when found): insert, find
// (hits and misses) and erase of one million distinct 64-bit integer keys in random order.
// Each map uses its own default hash.

#include "core/templates/hash_map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifdef VEXON_BENCH_HAVE_ABSL
#include <absl/container/flat_hash_map.h>
#endif

namespace {

constexpr size_t KEY_COUNT = 1000000;

// Distinct keys in random order, and as many keys that are certainly absent.
struct Keys {
	// The two vectors share no key, which the miss benchmark depends on.
	std::vector<int64_t> present;
	std::vector<int64_t> absent;

	Keys() {
		std::mt19937_64 rng(7);
		std::unordered_set<int64_t> seen;
		while (present.size() < KEY_COUNT) {
			// The shift clears the top bit, so the 64-bit draw converts to a key that is zero or
			// positive.
			const int64_t key = int64_t(rng() >> 1);
			// The second member is false for a repeated draw, which is then skipped, so the loop
			// ends with exactly KEY_COUNT distinct keys.
			if (seen.insert(key).second) {
				present.push_back(key);
			}
		}
		while (absent.size() < KEY_COUNT) {
			const int64_t key = int64_t(rng() >> 1);
			// Checked against the present keys only; a repeat among the absent ones would go
			// unnoticed and still be a miss.
			if (!seen.count(key)) {
				absent.push_back(key);
			}
		}
	}
};

// Built on the first call and then shared, so each map type gets the same keys. The benchmarks
// call it before their timed loops, which keeps the generation out of the figures.
const Keys &keys() {
	static const Keys instance;
	return instance;
}

// One interface over the three maps.
struct VexonMap {
	HashMap<int64_t, int64_t> map;
	void insert(int64_t p_key, int64_t p_value) { map.insert(p_key, p_value); }
	const int64_t *find(int64_t p_key) const { return map.getptr(p_key); }
	void erase(int64_t p_key) { map.erase(p_key); }
};

// Adapts any map with the standard interface. A repeated key has its value overwritten.
template <typename TStdLikeMap>
struct StdLikeMap {
	TStdLikeMap map;
	void insert(int64_t p_key, int64_t p_value) { map.insert_or_assign(p_key, p_value); }
	// Turns the end iterator into null, so find_all needs one test for all maps. The pointer
	// refers to the map's own storage: with flat_hash_map a later insert may move the entry.
	const int64_t *find(int64_t p_key) const {
		auto it = map.find(p_key);
		return it == map.end() ? nullptr : &it->second;
	}
	void erase(int64_t p_key) { map.erase(p_key); }
};

using StdMap = StdLikeMap<std::unordered_map<int64_t, int64_t>>;
#ifdef VEXON_BENCH_HAVE_ABSL
using AbslMap = StdLikeMap<absl::flat_hash_map<int64_t, int64_t>>;
#endif

template <typename TMap>
void fill(TMap &r_map) {
	for (int64_t key : keys().present) {
		r_map.insert(key, key);
	}
}

// Each iteration starts from an empty map with nothing reserved, so growth is part of the figure,
// and so is the map's destruction at the end of the iteration.
template <typename TMap>
void BM_Insert(benchmark::State &state) {
	const std::vector<int64_t> &present = keys().present;
	for (auto _ : state) {
		TMap map;
		for (int64_t key : present) {
			map.insert(key, key);
		}
		benchmark::DoNotOptimize(map.find(present[0]));
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(KEY_COUNT));
}

// Fills a map with the first count present keys, then looks up the first count of p_lookups. The
// count must not exceed KEY_COUNT. With 1000 and the present keys, the same 1000 are stored and
// sought, so each lookup hits.
template <typename TMap>
void find_all(benchmark::State &state, const std::vector<int64_t> &p_lookups) {
	const size_t count = size_t(state.range(0));
	TMap map;
	for (size_t i = 0; i < count; i++) {
		map.insert(keys().present[i], keys().present[i]);
	}
	// Look the keys up in an order unrelated to the insertion order.
	std::vector<int64_t> order(p_lookups.begin(), p_lookups.begin() + count);
	// The fixed seed gives each map type the same lookup order.
	std::shuffle(order.begin(), order.end(), std::mt19937_64(11));
	for (auto _ : state) {
		int64_t found = 0;
		for (int64_t key : order) {
			const int64_t *value = map.find(key);
			// Adds 1 per hit, so a pass ends at count for present keys and at 0 for absent ones.
			found += value != nullptr;
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(order.size()));
}

template <typename TMap>
void BM_FindHit(benchmark::State &state) {
	find_all<TMap>(state, keys().present);
}

template <typename TMap>
void BM_FindMiss(benchmark::State &state) {
	find_all<TMap>(state, keys().absent);
}

template <typename TMap>
void BM_Erase(benchmark::State &state) {
	// A copy, because the shared keys are const and the shuffle works in place.
	std::vector<int64_t> order = keys().present;
	std::shuffle(order.begin(), order.end(), std::mt19937_64(13));
	for (auto _ : state) {
		state.PauseTiming();
		// On the heap so that its destruction can be placed in a paused stretch; a local map would
		// be destroyed at the end of the loop body with the clock running.
		TMap *map = new TMap;
		fill(*map);
		state.ResumeTiming();
		for (int64_t key : order) {
			map->erase(key);
		}
		state.PauseTiming();
		delete map;
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(KEY_COUNT));
}

} // namespace

BENCHMARK_TEMPLATE(BM_Insert, VexonMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Insert, StdMap)->Unit(benchmark::kMillisecond);
// One iteration is a pass over all the looked-up keys, so the time shown is for 1000 or one
// million lookups, while items per second is per key.
BENCHMARK_TEMPLATE(BM_FindHit, VexonMap)->Arg(1000)->Arg(KEY_COUNT)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FindHit, StdMap)->Arg(1000)->Arg(KEY_COUNT)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FindMiss, VexonMap)->Arg(1000)->Arg(KEY_COUNT)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FindMiss, StdMap)->Arg(1000)->Arg(KEY_COUNT)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Erase, VexonMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Erase, StdMap)->Unit(benchmark::kMillisecond);
#ifdef VEXON_BENCH_HAVE_ABSL
BENCHMARK_TEMPLATE(BM_Insert, AbslMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FindHit, AbslMap)->Arg(1000)->Arg(KEY_COUNT)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FindMiss, AbslMap)->Arg(1000)->Arg(KEY_COUNT)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Erase, AbslMap)->Unit(benchmark::kMillisecond);
#endif

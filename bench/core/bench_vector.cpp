// Vector against std::vector: appending one element at a time (Vector reallocates only when
// the byte size crosses a power of two, and its copy-on-write check costs a load per append),
// and copying (Vector shares its buffer for one atomic increment and pays for the copy on
// the first write). LocalVector is measured beside them as the engine's unshared array.

#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_Vector_PushBack(benchmark::State &state) {
	const int64_t count = state.range(0);
	for (auto _ : state) {
		Vector<int32_t> v;
		for (int64_t i = 0; i < count; i++) {
			v.push_back(int32_t(i));
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Vector_PushBack)->RangeMultiplier(16)->Range(16, 1 << 20);

static void BM_StdVector_PushBack(benchmark::State &state) {
	const int64_t count = state.range(0);
	for (auto _ : state) {
		std::vector<int32_t> v;
		for (int64_t i = 0; i < count; i++) {
			v.push_back(int32_t(i));
		}
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdVector_PushBack)->RangeMultiplier(16)->Range(16, 1 << 20);

static void BM_LocalVector_PushBack(benchmark::State &state) {
	const int64_t count = state.range(0);
	for (auto _ : state) {
		LocalVector<int32_t> v;
		for (int64_t i = 0; i < count; i++) {
			v.push_back(int32_t(i));
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LocalVector_PushBack)->RangeMultiplier(16)->Range(16, 1 << 20);

static void BM_Vector_Copy(benchmark::State &state) {
	Vector<int32_t> source;
	source.resize(state.range(0));
	for (auto _ : state) {
		Vector<int32_t> copy = source;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
BENCHMARK(BM_Vector_Copy)->RangeMultiplier(16)->Range(16, 1 << 20);

static void BM_StdVector_Copy(benchmark::State &state) {
	std::vector<int32_t> source(size_t(state.range(0)));
	for (auto _ : state) {
		std::vector<int32_t> copy = source;
		benchmark::DoNotOptimize(copy.data());
	}
}
BENCHMARK(BM_StdVector_Copy)->RangeMultiplier(16)->Range(16, 1 << 20);

// A copy followed by one write: the deferred copy is paid here.
static void BM_Vector_CopyThenWrite(benchmark::State &state) {
	Vector<int32_t> source;
	source.resize(state.range(0));
	for (auto _ : state) {
		Vector<int32_t> copy = source;
		copy.write[0] = 1;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
BENCHMARK(BM_Vector_CopyThenWrite)->RangeMultiplier(16)->Range(16, 1 << 20);

static void BM_StdVector_CopyThenWrite(benchmark::State &state) {
	std::vector<int32_t> source(size_t(state.range(0)));
	for (auto _ : state) {
		std::vector<int32_t> copy = source;
		copy[0] = 1;
		benchmark::DoNotOptimize(copy.data());
	}
}
BENCHMARK(BM_StdVector_CopyThenWrite)->RangeMultiplier(16)->Range(16, 1 << 20);

// Vector against std::vector: appending one element at a time (Vector reallocates only when
// the byte size crosses a power of two, and checks that its buffer is private on every
// append), and copying (Vector shares its buffer for one atomic increment and pays for the
// copy on the first write). LocalVector is measured beside them as the engine's unshared
// array.

#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

typedef std::vector<int32_t> StdVector;

template <typename V>
const void *data_of(const V &p_vector) {
	return p_vector.ptr();
}
template <>
const void *data_of(const StdVector &p_vector) {
	return p_vector.data();
}

template <typename V>
void make_sized(V &r_vector, int64_t p_size) {
	r_vector.resize(p_size);
}

template <typename V>
void write_first(V &r_vector) {
	r_vector[0] = 1;
}
template <>
void write_first(Vector<int32_t> &r_vector) {
	r_vector.write[0] = 1;
}

template <typename V>
void BM_PushBack(benchmark::State &state) {
	const int64_t count = state.range(0);
	for (auto _ : state) {
		V v;
		for (int64_t i = 0; i < count; i++) {
			v.push_back(int32_t(i));
		}
		benchmark::DoNotOptimize(data_of(v));
	}
	state.SetItemsProcessed(state.iterations() * count);
}

// A copy, and with p_write one write after it: Vector's deferred copy is paid there.
template <typename V, bool p_write>
void BM_Copy(benchmark::State &state) {
	V source;
	make_sized(source, state.range(0));
	for (auto _ : state) {
		V copy = source;
		if (p_write) {
			write_first(copy);
		}
		benchmark::DoNotOptimize(data_of(copy));
	}
}

} // namespace

BENCHMARK_TEMPLATE(BM_PushBack, Vector<int32_t>)->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK_TEMPLATE(BM_PushBack, StdVector)->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK_TEMPLATE(BM_PushBack, LocalVector<int32_t>)->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK_TEMPLATE(BM_Copy, Vector<int32_t>, false)->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK_TEMPLATE(BM_Copy, StdVector, false)->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK_TEMPLATE(BM_Copy, Vector<int32_t>, true)->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK_TEMPLATE(BM_Copy, StdVector, true)->RangeMultiplier(16)->Range(16, 1 << 20);

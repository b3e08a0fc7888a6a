// Array::sort against std::sort of the same values: 1e6 random integers and 1e5 random
// 12-character strings. The Array sorts Variants through the operator table (one OP_LESS
// evaluation per comparison) with the engine's introsort; std::sort compares the native
// values directly, so the gap is the price of dynamic typing per comparison.
//
// Each iteration sorts a fresh copy of the unsorted input; the copy is made with timing
// paused.

#include "bench/bench_support.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<int64_t> random_integers(int p_count) {
	std::mt19937_64 rng(12345);
	std::vector<int64_t> values(p_count);
	for (int64_t &v : values) {
		v = int64_t(rng());
	}
	return values;
}

std::vector<String> random_strings(int p_count) {
	std::mt19937_64 rng(6789);
	std::vector<String> values(p_count);
	for (String &s : values) {
		char text[13] = {};
		for (int i = 0; i < 12; i++) {
			text[i] = char('a' + rng() % 26);
		}
		s = String(text);
	}
	return values;
}

template <typename T>
Array array_of(const std::vector<T> &p_values) {
	Array array;
	array.resize(int32_t(p_values.size()));
	for (size_t i = 0; i < p_values.size(); i++) {
		array[int32_t(i)] = p_values[i];
	}
	return array;
}

// Both sorts of one input: the Array through Variant's OP_LESS, the std::vector natively.
template <typename T>
void bench_array_sort(benchmark::State &state, const std::vector<T> &p_values) {
	const Array unsorted = array_of(p_values);
	for (auto _ : state) {
		state.PauseTiming();
		Array array = unsorted.duplicate();
		state.ResumeTiming();
		array.sort();
		benchmark::DoNotOptimize(array);
	}
}

template <typename T>
void bench_std_sort(benchmark::State &state, const std::vector<T> &p_values) {
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<T> values = p_values;
		state.ResumeTiming();
		std::sort(values.begin(), values.end());
		benchmark::DoNotOptimize(values.data());
	}
}

void BM_ArraySortIntegers(benchmark::State &state) {
	bench_ensure_variant_types();
	bench_array_sort(state, random_integers(int(state.range(0))));
}
BENCHMARK(BM_ArraySortIntegers)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_StdSortIntegers(benchmark::State &state) {
	bench_std_sort(state, random_integers(int(state.range(0))));
}
BENCHMARK(BM_StdSortIntegers)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ArraySortStrings(benchmark::State &state) {
	bench_ensure_variant_types();
	bench_array_sort(state, random_strings(int(state.range(0))));
}
BENCHMARK(BM_ArraySortStrings)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StdSortStrings(benchmark::State &state) {
	bench_ensure_variant_types();
	bench_std_sort(state, random_strings(int(state.range(0))));
}
BENCHMARK(BM_StdSortStrings)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

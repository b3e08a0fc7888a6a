// Array and Dictionary against the native containers a C++ programmer would reach for, on the
// work scripts give them most: appending, walking and sorting integers (Array against
// std::vector<int64_t>), and storing and reading integers under String keys (Dictionary
// against absl::flat_hash_map<std::string, int64_t>, when Debian's libabsl-dev is found): one
// large map, many small ones, and a walk over every entry.
//
// The engine's side is measured through the public API only, the way engine and script code
// call it: values go in as Variants made from the native values, keys are Variants holding
// Strings made beforehand (as a script's keys already are), and reads convert back to
// int64_t. Each pair runs in one binary; compare with
// --benchmark_filter=BM_Containers --benchmark_repetitions=7
// --benchmark_enable_random_interleaving=true and take the medians.
//
// The C library's allocator decides much of the 1e6 figures, and not the same way for both
// sides: glibc serves a block above its mmap threshold with fresh pages (a page fault per
// 4 KiB written) and raises that threshold only when such a block is freed, up to 32 MiB. The
// Array's largest block (24 MB of elements in a 32 MiB data area) is always above it, while
// the vector's 8 MB block comes from reused heap pages once an earlier benchmark in the
// process has freed something larger, and from fresh pages when it runs alone. To compare
// the containers rather than the allocator's history, run the pair also with a fixed policy:
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=536870912

#include "bench/bench_support.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#ifdef VEXON_BENCH_HAVE_ABSL
#include <absl/container/flat_hash_map.h>
#endif

namespace {

constexpr int64_t CONTAINERS_ARRAY_COUNT = 1000000;
constexpr int64_t CONTAINERS_KEY_COUNT = 100000;

const std::vector<int64_t> &containers_random_ints() {
	static const std::vector<int64_t> values = []() {
		std::mt19937_64 rng(12345);
		std::vector<int64_t> out(CONTAINERS_ARRAY_COUNT);
		for (int64_t &v : out) {
			v = int64_t(rng());
		}
		return out;
	}();
	return values;
}

// --- Array against std::vector<int64_t> ---

// Appending and walking run at two sizes: 1e5 elements stay in the caches, 1e6 do not (and
// the largest blocks then come from fresh pages of the system each time).
void BM_ContainersArrayPushBack(benchmark::State &state) {
	bench_ensure_variant_types();
	const int64_t count = state.range(0);
	for (auto _ : state) {
		Array array;
		for (int64_t i = 0; i < count; i++) {
			array.push_back(i);
		}
		benchmark::DoNotOptimize(array.id());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ContainersArrayPushBack)->Arg(100000)->Arg(CONTAINERS_ARRAY_COUNT)->Unit(benchmark::kMicrosecond);

void BM_ContainersStdVectorPushBack(benchmark::State &state) {
	const int64_t count = state.range(0);
	for (auto _ : state) {
		std::vector<int64_t> vector;
		for (int64_t i = 0; i < count; i++) {
			vector.push_back(i);
		}
		benchmark::DoNotOptimize(vector.data());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ContainersStdVectorPushBack)->Arg(100000)->Arg(CONTAINERS_ARRAY_COUNT)->Unit(benchmark::kMicrosecond);

void BM_ContainersArrayIterate(benchmark::State &state) {
	bench_ensure_variant_types();
	const int64_t count = state.range(0);
	Array array;
	for (int64_t i = 0; i < count; i++) {
		array.push_back(containers_random_ints()[size_t(i)]);
	}
	const Array &read = array;
	for (auto _ : state) {
		int64_t sum = 0;
		for (const Variant &element : read) {
			sum += int64_t(element);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ContainersArrayIterate)->Arg(100000)->Arg(CONTAINERS_ARRAY_COUNT)->Unit(benchmark::kMicrosecond);

void BM_ContainersStdVectorIterate(benchmark::State &state) {
	const int64_t count = state.range(0);
	const std::vector<int64_t> vector(containers_random_ints().begin(), containers_random_ints().begin() + count);
	for (auto _ : state) {
		int64_t sum = 0;
		for (int64_t element : vector) {
			sum += element;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ContainersStdVectorIterate)->Arg(100000)->Arg(CONTAINERS_ARRAY_COUNT)->Unit(benchmark::kMicrosecond);

void BM_ContainersArraySort(benchmark::State &state) {
	bench_ensure_variant_types();
	Array unsorted;
	for (int64_t value : containers_random_ints()) {
		unsorted.push_back(value);
	}
	for (auto _ : state) {
		state.PauseTiming();
		Array array = unsorted.duplicate();
		state.ResumeTiming();
		array.sort();
		benchmark::DoNotOptimize(array.id());
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_ARRAY_COUNT);
}
BENCHMARK(BM_ContainersArraySort)->Unit(benchmark::kMillisecond);

void BM_ContainersStdVectorSort(benchmark::State &state) {
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<int64_t> vector = containers_random_ints();
		state.ResumeTiming();
		std::sort(vector.begin(), vector.end());
		benchmark::DoNotOptimize(vector.data());
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_ARRAY_COUNT);
}
BENCHMARK(BM_ContainersStdVectorSort)->Unit(benchmark::kMillisecond);

// --- Dictionary against absl::flat_hash_map<std::string, int64_t> ---

// The key texts "key_0" ... in insertion order, and a shuffled order for the reads.
struct ContainersKeys {
	std::vector<std::string> texts;
	std::vector<size_t> read_order;

	ContainersKeys() {
		for (int64_t i = 0; i < CONTAINERS_KEY_COUNT; i++) {
			texts.push_back("key_" + std::to_string(i * 7919 % 1000003));
		}
		for (size_t i = 0; i < texts.size(); i++) {
			read_order.push_back(i);
		}
		std::shuffle(read_order.begin(), read_order.end(), std::mt19937_64(77));
	}
};

const ContainersKeys &containers_keys() {
	static const ContainersKeys keys;
	return keys;
}

// The same keys as Variants holding Strings, made once.
const std::vector<Variant> &containers_variant_keys() {
	static const std::vector<Variant> keys = []() {
		bench_ensure_variant_types();
		std::vector<Variant> out;
		for (const std::string &text : containers_keys().texts) {
			out.push_back(Variant(String(text.c_str())));
		}
		return out;
	}();
	return keys;
}

void BM_ContainersDictionarySet(benchmark::State &state) {
	const std::vector<Variant> &keys = containers_variant_keys();
	for (auto _ : state) {
		Dictionary dictionary;
		for (size_t i = 0; i < keys.size(); i++) {
			dictionary.set(keys[i], int64_t(i));
		}
		benchmark::DoNotOptimize(dictionary.id());
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_KEY_COUNT);
}
BENCHMARK(BM_ContainersDictionarySet)->Unit(benchmark::kMillisecond);

void BM_ContainersDictionaryGet(benchmark::State &state) {
	const std::vector<Variant> &keys = containers_variant_keys();
	const std::vector<size_t> &order = containers_keys().read_order;
	Dictionary dictionary;
	for (size_t i = 0; i < keys.size(); i++) {
		dictionary.set(keys[i], int64_t(i));
	}
	const Variant missing;
	for (auto _ : state) {
		int64_t sum = 0;
		for (size_t index : order) {
			sum += int64_t(dictionary.get(keys[index], missing));
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_KEY_COUNT);
}
BENCHMARK(BM_ContainersDictionaryGet)->Unit(benchmark::kMicrosecond);

// Many small dictionaries, the shape of parsed records and script literals: 1e4 of them with
// the first 6 keys each, made, read once by key and freed.
constexpr int64_t CONTAINERS_SMALL_COUNT = 10000;
constexpr size_t CONTAINERS_SMALL_KEYS = 6;

void BM_ContainersDictionarySmall(benchmark::State &state) {
	const std::vector<Variant> &keys = containers_variant_keys();
	const Variant missing;
	for (auto _ : state) {
		int64_t sum = 0;
		for (int64_t n = 0; n < CONTAINERS_SMALL_COUNT; n++) {
			Dictionary dictionary;
			for (size_t i = 0; i < CONTAINERS_SMALL_KEYS; i++) {
				dictionary.set(keys[i], int64_t(i) + n);
			}
			for (size_t i = 0; i < CONTAINERS_SMALL_KEYS; i++) {
				sum += int64_t(dictionary.get(keys[i], missing));
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_SMALL_COUNT);
}
BENCHMARK(BM_ContainersDictionarySmall)->Unit(benchmark::kMillisecond);

// Every key and value of the 1e5-key dictionary, in order and in place.
void BM_ContainersDictionaryWalk(benchmark::State &state) {
	const std::vector<Variant> &keys = containers_variant_keys();
	Dictionary dictionary;
	for (size_t i = 0; i < keys.size(); i++) {
		dictionary.set(keys[i], int64_t(i));
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const auto &E : dictionary) {
			sum += int64_t(E.value) + int64_t(E.key.get_type());
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_KEY_COUNT);
}
BENCHMARK(BM_ContainersDictionaryWalk)->Unit(benchmark::kMicrosecond);

#ifdef VEXON_BENCH_HAVE_ABSL
void BM_ContainersAbslSet(benchmark::State &state) {
	const std::vector<std::string> &keys = containers_keys().texts;
	for (auto _ : state) {
		absl::flat_hash_map<std::string, int64_t> map;
		for (size_t i = 0; i < keys.size(); i++) {
			map[keys[i]] = int64_t(i);
		}
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_KEY_COUNT);
}
BENCHMARK(BM_ContainersAbslSet)->Unit(benchmark::kMillisecond);

void BM_ContainersAbslGet(benchmark::State &state) {
	const std::vector<std::string> &keys = containers_keys().texts;
	const std::vector<size_t> &order = containers_keys().read_order;
	absl::flat_hash_map<std::string, int64_t> map;
	for (size_t i = 0; i < keys.size(); i++) {
		map[keys[i]] = int64_t(i);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (size_t index : order) {
			const auto found = map.find(keys[index]);
			sum += found == map.end() ? 0 : found->second;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_KEY_COUNT);
}
BENCHMARK(BM_ContainersAbslGet)->Unit(benchmark::kMicrosecond);

void BM_ContainersAbslSmall(benchmark::State &state) {
	const std::vector<std::string> &keys = containers_keys().texts;
	for (auto _ : state) {
		int64_t sum = 0;
		for (int64_t n = 0; n < CONTAINERS_SMALL_COUNT; n++) {
			absl::flat_hash_map<std::string, int64_t> map;
			for (size_t i = 0; i < CONTAINERS_SMALL_KEYS; i++) {
				map[keys[i]] = int64_t(i) + n;
			}
			for (size_t i = 0; i < CONTAINERS_SMALL_KEYS; i++) {
				const auto found = map.find(keys[i]);
				sum += found == map.end() ? 0 : found->second;
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_SMALL_COUNT);
}
BENCHMARK(BM_ContainersAbslSmall)->Unit(benchmark::kMillisecond);

void BM_ContainersAbslWalk(benchmark::State &state) {
	const std::vector<std::string> &keys = containers_keys().texts;
	absl::flat_hash_map<std::string, int64_t> map;
	for (size_t i = 0; i < keys.size(); i++) {
		map[keys[i]] = int64_t(i);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const auto &entry : map) {
			sum += entry.second + int64_t(entry.first.size());
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * CONTAINERS_KEY_COUNT);
}
BENCHMARK(BM_ContainersAbslWalk)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

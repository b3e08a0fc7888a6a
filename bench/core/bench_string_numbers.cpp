// Number text round trips and name interning: what the Variant text writers and readers
// and the object model's name lookups pay per call.

#include "core/string/string_name.h"
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Values of everyday magnitude; beyond 1e15 the fixed-point text holds every integer digit
// (up to 309 of them), which costs the C library a long conversion, so those are apart.
const double sample_values[] = { 0.1, 1.0 / 3.0, 123.456, -2.5e-7, 42.0, 0.5, 65535.25, -9.81 };
constexpr int sample_count = int(sizeof(sample_values) / sizeof(sample_values[0]));
const double huge_values[] = { 6.02214076e23, -1.0e300, 1.0e20, 1.7976931348623157e308 };

// The name table is set up once for the whole run (never from a static initialiser).
void ensure_string_names() {
	static const bool ready = []() {
		StringName::setup();
		return true;
	}();
	(void)ready;
}

// Writes a value as text and reads it back, cycling through p_values.
template <int N>
void round_trip(benchmark::State &state, const double (&p_values)[N], String (*p_write)(double)) {
	int i = 0;
	for (auto _ : state) {
		const String text = p_write(p_values[i]);
		benchmark::DoNotOptimize(text.to_float());
		i = (i + 1) % N;
	}
}

String write_num(double p_value) {
	return String::num(p_value);
}

String write_num_real(double p_value) {
	return String::num_real(p_value);
}

void BM_NumToFloatRoundTrip(benchmark::State &state) {
	round_trip(state, sample_values, write_num);
}
BENCHMARK(BM_NumToFloatRoundTrip);

void BM_NumToFloatRoundTripHuge(benchmark::State &state) {
	round_trip(state, huge_values, write_num);
}
BENCHMARK(BM_NumToFloatRoundTripHuge);

void BM_NumRealToFloatRoundTrip(benchmark::State &state) {
	round_trip(state, sample_values, write_num_real);
}
BENCHMARK(BM_NumRealToFloatRoundTrip);

void BM_ToFloat(benchmark::State &state) {
	String texts[sample_count];
	for (int k = 0; k < sample_count; k++) {
		texts[k] = String::num(sample_values[k]);
	}
	int i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(texts[i].to_float());
		i = (i + 1) % sample_count;
	}
}
BENCHMARK(BM_ToFloat);

void BM_NumInt64(benchmark::State &state) {
	int64_t value = -1234567890123;
	for (auto _ : state) {
		benchmark::DoNotOptimize(String::num_int64(value));
		value += 7919;
	}
}
BENCHMARK(BM_NumInt64);

// Names that already exist: the lookup, the reference and its release.
void BM_StringNameLookup(benchmark::State &state) {
	ensure_string_names();
	static const char *const names[] = { "position", "rotation", "scale", "visible", "modulate", "process_mode",
		"name", "owner", "script", "transform", "global_position", "z_index", "texture", "material", "size", "text" };
	constexpr int name_count = int(sizeof(names) / sizeof(names[0]));
	// Held for the whole run, so every lookup finds its entry.
	static const StringName *held = []() {
		static StringName storage[name_count];
		for (int k = 0; k < name_count; k++) {
			storage[k] = StringName(names[k]);
		}
		return storage;
	}();
	(void)held;
	int i = state.thread_index();
	for (auto _ : state) {
		const StringName name(names[i]);
		benchmark::DoNotOptimize(name.data_unique_pointer());
		i = (i + 1) % name_count;
	}
}
BENCHMARK(BM_StringNameLookup)->Threads(1)->Threads(8)->UseRealTime();

// Names made and dropped: every iteration inserts an entry and removes it again.
void BM_StringNameCreateRelease(benchmark::State &state) {
	ensure_string_names();
	char text[32];
	int i = 0;
	for (auto _ : state) {
		snprintf(text, sizeof(text), "churn_%d_%d", state.thread_index(), i & 1023);
		const StringName name(text);
		benchmark::DoNotOptimize(name.data_unique_pointer());
		i++;
	}
}
BENCHMARK(BM_StringNameCreateRelease)->Threads(1)->Threads(8)->UseRealTime();

// Names compared and hashed: no lock, no text work.
void BM_StringNameCompareAndHash(benchmark::State &state) {
	ensure_string_names();
	const StringName a("compare_me");
	const StringName b(String("compare_me"));
	for (auto _ : state) {
		benchmark::DoNotOptimize(a == b);
		benchmark::DoNotOptimize(a.hash());
	}
}
BENCHMARK(BM_StringNameCompareAndHash)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

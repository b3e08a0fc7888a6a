// Built-in methods of String called through their three paths, against the same operation
// called directly: "abc".length() and s.find("x") on a 43-character text.
//
// - ByName: Variant::callp with an interned name (a hash probe and one text comparison to
//   find the record, the argument count check, the lenient conversion of each argument, a
//   result Variant made and moved in), as the script VM calls a method whose types it does
//   not know;
// - Validated: the entry fetched once, called on Variants of the declared types, writing
//   the result in place, as compiled scripts call it;
// - Pointer: the entry fetched once, called on the raw String and int64 values, as native
//   extensions call it;
// - Direct: the C++ call, kept out of line (a call through an entry cannot be inlined
//   either), writing its result to memory.

#include "bench/bench_support.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

namespace {

const char *const FIND_TEXT = "the quick brown fox jumps over the lazy dog";

[[gnu::noinline]] int64_t direct_length(const String &p_text) {
	return p_text.length();
}

[[gnu::noinline]] int64_t direct_find(const String &p_text, const String &p_what, int64_t p_from) {
	return p_text.find(p_what, p_from);
}

void VariantCall_LengthDirect(benchmark::State &state) {
	const String text = "abc";
	int64_t result = 0;
	for (auto _ : state) {
		result = direct_length(text);
		benchmark::DoNotOptimize(result);
	}
}

void VariantCall_LengthByName(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = "abc";
	const StringName method = "length";
	Variant result;
	Callable::CallError error;
	for (auto _ : state) {
		base.callp(method, nullptr, 0, result, error);
		benchmark::DoNotOptimize(result);
	}
	if (result.operator int64_t() != 3) {
		state.SkipWithError("wrong result");
	}
}

void VariantCall_LengthValidated(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = "abc";
	Variant result = int64_t(0);
	const Variant::ValidatedBuiltInMethod entry = Variant::get_validated_builtin_method(Variant::STRING, "length");
	for (auto _ : state) {
		entry(&base, nullptr, 0, &result);
		benchmark::DoNotOptimize(result);
	}
	if (result.operator int64_t() != 3) {
		state.SkipWithError("wrong result");
	}
}

void VariantCall_LengthPointer(benchmark::State &state) {
	bench_ensure_variant_types();
	String base = "abc";
	int64_t result = 0;
	const Variant::PTRBuiltInMethod entry = Variant::get_ptr_builtin_method(Variant::STRING, "length");
	for (auto _ : state) {
		entry(&base, nullptr, &result, 0);
		benchmark::DoNotOptimize(result);
	}
	if (result != 3) {
		state.SkipWithError("wrong result");
	}
}

void VariantCall_FindDirect(benchmark::State &state) {
	const String text = FIND_TEXT;
	const String what = "x";
	int64_t result = 0;
	for (auto _ : state) {
		result = direct_find(text, what, 0);
		benchmark::DoNotOptimize(result);
	}
}

// The script form `s.find("x")`: one argument, the start taken from the default.
void VariantCall_FindByName(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = FIND_TEXT;
	const Variant what = "x";
	const Variant *args[] = { &what };
	const StringName method = "find";
	Variant result;
	Callable::CallError error;
	for (auto _ : state) {
		base.callp(method, args, 1, result, error);
		benchmark::DoNotOptimize(result);
	}
	if (result.operator int64_t() != 18) {
		state.SkipWithError("wrong result");
	}
}

// The fast entries take every declared argument, the start included.
void VariantCall_FindValidated(benchmark::State &state) {
	bench_ensure_variant_types();
	Variant base = FIND_TEXT;
	const Variant what = "x";
	const Variant from = int64_t(0);
	const Variant *args[] = { &what, &from };
	Variant result = int64_t(0);
	const Variant::ValidatedBuiltInMethod entry = Variant::get_validated_builtin_method(Variant::STRING, "find");
	for (auto _ : state) {
		entry(&base, args, 2, &result);
		benchmark::DoNotOptimize(result);
	}
	if (result.operator int64_t() != 18) {
		state.SkipWithError("wrong result");
	}
}

void VariantCall_FindPointer(benchmark::State &state) {
	bench_ensure_variant_types();
	String base = FIND_TEXT;
	const String what = "x";
	const int64_t from = 0;
	const void *args[] = { &what, &from };
	int64_t result = 0;
	const Variant::PTRBuiltInMethod entry = Variant::get_ptr_builtin_method(Variant::STRING, "find");
	for (auto _ : state) {
		entry(&base, args, &result, 2);
		benchmark::DoNotOptimize(result);
	}
	if (result != 18) {
		state.SkipWithError("wrong result");
	}
}

} // namespace

BENCHMARK(VariantCall_LengthDirect);
BENCHMARK(VariantCall_LengthByName);
BENCHMARK(VariantCall_LengthValidated);
BENCHMARK(VariantCall_LengthPointer);
BENCHMARK(VariantCall_FindDirect);
BENCHMARK(VariantCall_FindByName);
BENCHMARK(VariantCall_FindValidated);
BENCHMARK(VariantCall_FindPointer);

// The script language's utility functions, called the three ways code reaches them: through
// the pointer compiled code keeps (what the interpreter does on every call), through a
// lookup by name before each call (what resolving names once saves), and through a utility
// Callable (a utility passed as a value). `len` of a short text keeps the function itself
// cheap, so the figures show the cost of the way in; `range(1000)` shows the cost of making
// an Array of ints, the most common utility in loops.

#include "bench/bench_support.h"
#include "modules/vxscript/vxscript_utility_callable.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include <benchmark/benchmark.h>

namespace {

void bench_utility_registry() {
	bench_ensure_variant_types();
	static const bool ready = []() {
		VXScriptUtilityFunctions::register_functions();
		return true;
	}();
	(void)ready;
}

void BM_VXScriptUtilityLenStoredPointer(benchmark::State &p_state) {
	bench_utility_registry();
	const VXScriptUtilityFunctions::UtilityFunctionPtr len = VXScriptUtilityFunctions::get_function("len");
	const Variant text = String("health");
	const Variant *args[1] = { &text };
	Variant result;
	for (auto _ : p_state) {
		Callable::CallError error;
		len(&result, args, 1, error);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VXScriptUtilityLenStoredPointer);

void BM_VXScriptUtilityLenLookedUpByName(benchmark::State &p_state) {
	bench_utility_registry();
	const StringName name = "len";
	const Variant text = String("health");
	const Variant *args[1] = { &text };
	Variant result;
	for (auto _ : p_state) {
		Callable::CallError error;
		VXScriptUtilityFunctions::get_function(name)(&result, args, 1, error);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VXScriptUtilityLenLookedUpByName);

void BM_VXScriptUtilityLenThroughCallable(benchmark::State &p_state) {
	bench_utility_registry();
	const Callable len(memnew(VXScriptUtilityCallable("len")));
	const Variant text = String("health");
	const Variant *args[1] = { &text };
	Variant result;
	for (auto _ : p_state) {
		Callable::CallError error;
		len.callp(args, 1, result, error);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VXScriptUtilityLenThroughCallable);

void BM_VXScriptUtilityRange1000(benchmark::State &p_state) {
	bench_utility_registry();
	const VXScriptUtilityFunctions::UtilityFunctionPtr range = VXScriptUtilityFunctions::get_function("range");
	const Variant count = 1000;
	const Variant *args[1] = { &count };
	for (auto _ : p_state) {
		Variant result;
		Callable::CallError error;
		range(&result, args, 1, error);
		benchmark::DoNotOptimize(result);
	}
	p_state.SetItemsProcessed(p_state.iterations() * 1000);
}
BENCHMARK(BM_VXScriptUtilityRange1000);

} // namespace

#pragma once
// What every benchmark program needs before its first measurement. The benchmarks of one
// program run in one process in any order (or filtered to one), so each asks for this and
// the first to ask sets it up.

#include "core/string/string_name.h"
#include "core/variant/variant.h"

// The name table and the Variant types (built-in methods, operators, constructors), set up
// once per process.
inline void bench_ensure_variant_types() {
	static const bool ready = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		if (Variant::get_builtin_method_count(Variant::STRING) == 0) {
			Variant::register_types();
		}
		return true;
	}();
	(void)ready;
}

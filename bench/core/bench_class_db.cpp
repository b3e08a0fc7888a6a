// ClassDB method lookup over a ten-level class chain: a method bound on the most derived
// class (found by the first probe), one bound on the root (found after walking all ten
// records), and a name no class binds (all ten probes miss). Names are interned once, as
// callers hold them; the figure is one read lock plus one hash probe per level walked.

#include "core/object/class_db.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class NullBind : public MethodBind {
protected:
	Variant::Type argument_type_at(int32_t) const override { return Variant::NIL; }
	PropertyInfo argument_type_info_at(int32_t) const override { return PropertyInfo(); }

public:
	Variant call(Object *, const Variant **, int32_t, Callable::CallError &r_error) const override {
		r_error.error = Callable::CallError::CALL_OK;
		return Variant();
	}
	void validated_call(Object *, const Variant **, Variant *) const override {}
	void ptrcall(Object *, const void **, void *) const override {}

	explicit NullBind(const char *p_class) {
		generate_argument_types(0);
		set_instance_class(p_class);
	}
};

constexpr int LEVELS = 10;

// Registers Level0 (root) to Level9 once per run, with "root_method" on Level0 and
// "leaf_method" on Level9. The name table stays up for the whole run.
void ensure_chain() {
	static const bool ready = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		for (int i = 0; i < LEVELS; i++) {
			const std::string name = "Level" + std::to_string(i);
			const std::string parent = i == 0 ? std::string() : "Level" + std::to_string(i - 1);
			ClassDB::_add_class2(StringName(name.c_str()), StringName(parent.c_str()));
		}
		ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, memnew(NullBind("Level0")), false, "root_method", nullptr, 0);
		ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, memnew(NullBind("Level9")), false, "leaf_method", nullptr, 0);
		return true;
	}();
	(void)ready;
}

void lookup(benchmark::State &state, const char *p_method) {
	ensure_chain();
	const StringName class_name("Level9");
	const StringName method(p_method);
	for (auto _ : state) {
		benchmark::DoNotOptimize(ClassDB::get_method(class_name, method));
	}
}

void BM_GetMethodFirstLevel(benchmark::State &state) {
	lookup(state, "leaf_method");
}
BENCHMARK(BM_GetMethodFirstLevel);

void BM_GetMethodTenthLevel(benchmark::State &state) {
	lookup(state, "root_method");
}
BENCHMARK(BM_GetMethodTenthLevel);

void BM_GetMethodMissing(benchmark::State &state) {
	lookup(state, "no_such_method");
}
BENCHMARK(BM_GetMethodMissing);

void BM_HasMethodTenthLevel(benchmark::State &state) {
	ensure_chain();
	const StringName class_name("Level9");
	const StringName method("root_method");
	for (auto _ : state) {
		benchmark::DoNotOptimize(ClassDB::has_method(class_name, method));
	}
}
BENCHMARK(BM_HasMethodTenthLevel);

} // namespace

// ClassDB method lookup over a ten-level class chain: a method bound on the most derived
// class (found by the first probe), one bound on the root (found after walking all ten
// records), and a name no class binds (all ten probes miss). Names are interned once, as
// callers hold them; the figure is one read lock plus one hash probe per level walked.
//
// Then one bound method, int64_t add(int64_t, int64_t), called through its bind's three
// paths (call with Variant arguments and conversions, validated_call reading Variants in
// place, ptrcall with native pointers) and through Object::call_by_name, against the same
// member called directly (kept out of line, as a call through a bind must be).

#include "core/object/method_bind_templates.h"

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

// What every lookup pays before its first probe: the class table's read lock.
void BM_ReadLockPair(benchmark::State &state) {
	RWLock lock;
	for (auto _ : state) {
		lock.read_lock();
		lock.read_unlock();
	}
}
BENCHMARK(BM_ReadLockPair);

void BM_HasMethodTenthLevel(benchmark::State &state) {
	ensure_chain();
	const StringName class_name("Level9");
	const StringName method("root_method");
	for (auto _ : state) {
		benchmark::DoNotOptimize(ClassDB::has_method(class_name, method));
	}
}
BENCHMARK(BM_HasMethodTenthLevel);

class Summer : public Object {
	VXCLASS(Summer, Object);

protected:
	static void _bind_methods() { ClassDB::bind_method("add", &Summer::add); }

public:
	[[gnu::noinline]] int64_t add(int64_t p_a, int64_t p_b) { return p_a + p_b; }
};

// The bind of Summer::add; the class is registered on first use.
MethodBind *summer_add() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	Summer::initialize_class();
	return ClassDB::get_method("Summer", "add");
}

void BM_AddDirect(benchmark::State &state) {
	Summer summer;
	int64_t a = 1;
	for (auto _ : state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(summer.add(a, 2));
	}
}
BENCHMARK(BM_AddDirect);

void BM_AddCall(benchmark::State &state) {
	MethodBind *bind = summer_add();
	Summer summer;
	const Variant a(int64_t(1));
	const Variant b(int64_t(2));
	const Variant *args[] = { &a, &b };
	Callable::CallError error;
	for (auto _ : state) {
		benchmark::DoNotOptimize(bind->call(&summer, args, 2, error));
	}
}
BENCHMARK(BM_AddCall);

void BM_AddValidatedCall(benchmark::State &state) {
	MethodBind *bind = summer_add();
	Summer summer;
	const Variant a(int64_t(1));
	const Variant b(int64_t(2));
	const Variant *args[] = { &a, &b };
	Variant result(int64_t(0));
	for (auto _ : state) {
		bind->validated_call(&summer, args, &result);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_AddValidatedCall);

void BM_AddPtrcall(benchmark::State &state) {
	MethodBind *bind = summer_add();
	Summer summer;
	const int64_t a = 1;
	const int64_t b = 2;
	const void *args[] = { &a, &b };
	int64_t result = 0;
	for (auto _ : state) {
		bind->ptrcall(&summer, args, &result);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_AddPtrcall);

void BM_AddCallByName(benchmark::State &state) {
	summer_add();
	Summer summer;
	const StringName method("add");
	const Variant a(int64_t(1));
	const Variant b(int64_t(2));
	const Variant *args[] = { &a, &b };
	Callable::CallError error;
	for (auto _ : state) {
		benchmark::DoNotOptimize(summer.call_by_name(method, args, 2, error));
	}
}
BENCHMARK(BM_AddCallByName);

} // namespace

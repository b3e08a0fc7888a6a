// ClassDB method lookup over a ten-level class chain: a method bound on the most derived
// class (found by the first probe), one bound on the root (found after walking all ten
// records), and a name no class binds (all ten probes miss). Names are interned once, as
// callers hold them; the figure is one read lock plus one hash probe per level walked.
//
// Then one bound virtual method, int64_t add(int64_t, int64_t), called through its bind's
// three paths (call with Variant arguments and conversions, validated_call reading Variants
// in place, ptrcall with native pointers) and through Object::callp by name, against the
// same member called directly through a pointer (a virtual call kept out of line, as a call
// through a bind must be). The calls by name run on 1 to 8 threads, each on its own object,
// with the class database open (read lock per lookup) and sealed (no lock); compare the
// items per second of 8 threads with 1.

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
	// Virtual, so that the direct peer is the virtual call a bind's member pointer makes.
	[[gnu::noinline]] virtual int64_t add(int64_t p_a, int64_t p_b) { return p_a + p_b; }
};

// The bind of Summer::add; the class is registered on first use (on one thread: a
// function-local static).
MethodBind *summer_add() {
	static MethodBind *bind = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Summer::initialize_class();
		return ClassDB::get_method("Summer", "add");
	}();
	return bind;
}

// The peer of every call below: the same virtual member through a pointer the compiler
// cannot see through.
void BM_AddDirectVirtual(benchmark::State &state) {
	Summer summer;
	Summer *target = &summer;
	int64_t a = 1;
	for (auto _ : state) {
		benchmark::DoNotOptimize(target);
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(target->add(a, 2));
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddDirectVirtual)->ThreadRange(1, 8)->UseRealTime();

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

// Object::callp by name, each thread on an object of its own (objects belong to a thread),
// as a script calls a bound method. Items per second is the figure the threads share.
void add_call_by_name(benchmark::State &state) {
	summer_add();
	Summer *summer = memnew(Summer);
	const StringName method("add");
	const Variant a(int64_t(1));
	const Variant b(int64_t(2));
	const Variant *args[] = { &a, &b };
	Callable::CallError error;
	for (auto _ : state) {
		benchmark::DoNotOptimize(summer->callp(method, args, 2, error));
	}
	if (error.error != Callable::CallError::CALL_OK) {
		state.SkipWithError("the call failed");
	}
	memdelete(summer);
	state.SetItemsProcessed(state.iterations());
}

// While classes may still register: every lookup takes the class table's read lock.
void BM_AddCallByNameOpen(benchmark::State &state) {
	add_call_by_name(state);
}
BENCHMARK(BM_AddCallByNameOpen)->ThreadRange(1, 8)->UseRealTime();

// After start-up has sealed the class database: lookups take no lock.
void seal_for_run(const benchmark::State &) {
	summer_add();
	ClassDB::seal();
}
void unseal_after_run(const benchmark::State &) {
	ClassDB::unseal();
}
void BM_AddCallByNameSealed(benchmark::State &state) {
	add_call_by_name(state);
}
BENCHMARK(BM_AddCallByNameSealed)->ThreadRange(1, 8)->UseRealTime()->Setup(seal_for_run)->Teardown(unseal_after_run);

} // namespace

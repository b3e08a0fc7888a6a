// Property access by name, Object::set and Object::get of a property with a bound setter and
// getter, against the same members called directly through a pointer the compiler cannot see
// through. Both by-name paths look the property up in the class database (sealed, as after
// start-up, and open) and call the bound method with Variant arguments; what they add to the
// direct call is the lookup, the Variant conversions and the bind's dispatch.
//
// Every benchmark counts accesses as items: compare items per second.

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

#include <benchmark/benchmark.h>

namespace {

class PropertyHolder : public Object {
	VXCLASS(PropertyHolder, Object);

	int64_t value = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_value", &PropertyHolder::set_value);
		ClassDB::bind_method("get_value", &PropertyHolder::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	[[gnu::noinline]] virtual void set_value(int64_t p_value) { value = p_value; }
	[[gnu::noinline]] virtual int64_t get_value() const { return value; }
};

void ensure_property_holder() {
	static const bool ready = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		PropertyHolder::initialize_class();
		return true;
	}();
	(void)ready;
}

void BM_PropertyDirectVirtual(benchmark::State &state) {
	ensure_property_holder();
	PropertyHolder holder;
	PropertyHolder *target = &holder;
	int64_t v = 1;
	for (auto _ : state) {
		benchmark::DoNotOptimize(target);
		target->set_value(v);
		benchmark::DoNotOptimize(v = target->get_value() + 1);
	}
	state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PropertyDirectVirtual);

// One set and one get per iteration, so that the figure is per access as above.
void property_by_name(benchmark::State &state) {
	ensure_property_holder();
	PropertyHolder holder;
	const StringName name("value");
	Variant v(int64_t(1));
	for (auto _ : state) {
		holder.set(name, v);
		v = holder.get(name);
		benchmark::DoNotOptimize(v);
	}
	if (int64_t(v) != 1) {
		state.SkipWithError("the property did not round-trip");
	}
	state.SetItemsProcessed(state.iterations() * 2);
}

void BM_PropertyByNameOpen(benchmark::State &state) {
	property_by_name(state);
}
BENCHMARK(BM_PropertyByNameOpen);

void seal_property_run(const benchmark::State &) {
	ensure_property_holder();
	ClassDB::seal();
}
void unseal_property_run(const benchmark::State &) {
	ClassDB::unseal();
}
void BM_PropertyByNameSealed(benchmark::State &state) {
	property_by_name(state);
}
BENCHMARK(BM_PropertyByNameSealed)->Setup(seal_property_run)->Teardown(unseal_property_run);

} // namespace

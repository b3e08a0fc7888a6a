// Lock contention on the two process-wide tables every call by name used to touch: the
// name table (one mutex, taken by every StringName made from text) and the class database
// (a read-write lock while classes may still register, nothing once it is sealed).
//
// Each benchmark runs on 1, 2, 4 and 8 threads doing the same work on shared tables; items
// per second is their sum. A table that scales has 8 threads near 8 times the figure of one
// (on a machine with 8 free cores); one behind a single lock stays near (or below) 1 time.
// Kept as a watch for later changes to either table.

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

#include <benchmark/benchmark.h>

namespace {

class ContendedClass : public Object {
	VXCLASS(ContendedClass, Object);

protected:
	static void _bind_methods() { ClassDB::bind_method("get_value", &ContendedClass::get_value); }

public:
	int64_t get_value() const { return 7; }
};

void ensure_contended_class() {
	static const bool ready = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ContendedClass::initialize_class();
		return true;
	}();
	(void)ready;
}

// Interning an existing name from text: hash, the table lock, a chain walk, a reference
// taken and dropped.
void BM_ContentionStringNameIntern(benchmark::State &state) {
	ensure_contended_class();
	const StringName keep("contended_name"); // The entry stays; each iteration finds it.
	for (auto _ : state) {
		StringName name("contended_name");
		benchmark::DoNotOptimize(name.data_unique_pointer());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContentionStringNameIntern)->ThreadRange(1, 8)->UseRealTime();

// Copying a held name: only the entry's atomic count, shared by every thread.
void BM_ContentionStringNameCopy(benchmark::State &state) {
	ensure_contended_class();
	const StringName held("contended_name");
	for (auto _ : state) {
		StringName name(held);
		benchmark::DoNotOptimize(name.data_unique_pointer());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContentionStringNameCopy)->ThreadRange(1, 8)->UseRealTime();

void class_db_lookups(benchmark::State &state) {
	ensure_contended_class();
	const StringName class_name("ContendedClass");
	const StringName method("get_value");
	for (auto _ : state) {
		benchmark::DoNotOptimize(ClassDB::get_method(class_name, method));
	}
	state.SetItemsProcessed(state.iterations());
}

// Method lookups by class name while classes may still register: the read lock each time.
void BM_ContentionClassDBLookupOpen(benchmark::State &state) {
	class_db_lookups(state);
}
BENCHMARK(BM_ContentionClassDBLookupOpen)->ThreadRange(1, 8)->UseRealTime();

void seal_contention_run(const benchmark::State &) {
	ensure_contended_class();
	ClassDB::seal();
}
void unseal_contention_run(const benchmark::State &) {
	ClassDB::unseal();
}
// The same once the database is sealed.
void BM_ContentionClassDBLookupSealed(benchmark::State &state) {
	class_db_lookups(state);
}
BENCHMARK(BM_ContentionClassDBLookupSealed)->ThreadRange(1, 8)->UseRealTime()->Setup(seal_contention_run)->Teardown(unseal_contention_run);

} // namespace

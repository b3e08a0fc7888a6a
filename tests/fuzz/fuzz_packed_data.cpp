// Fuzz target for the packed data container's readers, whose buffer is the stored
// "__data__" property of a resource file.
//
// The input is the buffer. The target walks everything a script could reach from the
// root: the size, iteration, a keyed read of every key that iteration yields and of a few
// probe keys, into nested views down to a fixed depth (a corrupt buffer may point back at
// itself, and a script that follows such a loop forever is the script's own affair). Beyond
// never crashing, reading outside the buffer or leaking, the reader is held to: a size is -1
// (a value record) or a count whose entries fit in the buffer.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/marshalls.h"
#include "core/io/packed_data_container.h"

#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

constexpr int32_t PDC_FUZZ_MAX_DEPTH = 6;
// Bounds the work of one input: a buffer of many small records that all point at one big
// record would otherwise multiply the reads.
constexpr int32_t PDC_FUZZ_MAX_READS = 4096;

void pdc_fuzz_walk(const Variant &p_value, int32_t p_size_bound, int32_t p_depth, int32_t &r_reads) {
	Object *object = p_value.get_live_object();
	if (p_depth > PDC_FUZZ_MAX_DEPTH || r_reads > PDC_FUZZ_MAX_READS) {
		return;
	}
	if (PackedDataContainer *container = Object::cast_to<PackedDataContainer>(object)) {
		const int32_t size = container->size();
		FUZZ_CHECK(size >= -1 && size <= p_size_bound / 4);
	} else if (PackedDataContainerRef *view = Object::cast_to<PackedDataContainerRef>(object)) {
		const int32_t size = view->size();
		FUZZ_CHECK(size >= -1 && size <= p_size_bound / 4);
	} else {
		return;
	}

	bool valid = false;
	const Variant probes[] = { 0, 1, -1, 2.5, "a", Variant() };
	for (const Variant &probe : probes) {
		r_reads++;
		pdc_fuzz_walk(p_value.get_keyed(probe, valid), p_size_bound, p_depth + 1, r_reads);
	}

	Variant iter;
	if (!p_value.iter_init(iter, valid)) {
		return;
	}
	do {
		r_reads++;
		const Variant item = p_value.iter_get(iter, valid);
		pdc_fuzz_walk(item, p_size_bound, p_depth + 1, r_reads);
		pdc_fuzz_walk(p_value.get_keyed(item, valid), p_size_bound, p_depth + 1, r_reads);
	} while (r_reads <= PDC_FUZZ_MAX_READS && p_value.iter_next(iter, valid));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<PackedDataContainer>();
		ClassDB::register_abstract_class<PackedDataContainerRef>();
		ClassDB::register_class<EncodedObjectAsID>();
		atexit([] {
			ClassDB::cleanup_defaults();
			ClassDB::cleanup();
		});
		started = true;
	}
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_size));
	for (size_t i = 0; i < p_size; i++) {
		bytes.write[int64_t(i)] = p_data[i];
	}

	Ref<PackedDataContainer> container;
	container.instantiate();
	container->set("__data__", bytes);
	int32_t reads = 0;
	pdc_fuzz_walk(Variant(container.ptr()), int32_t(p_size), 0, reads);
	return 0;
}

// Fuzz target for the binary Variant reader, which takes values from files, settings, peers
// and the debugger.
//
// The first byte's bit 0 says whether full objects are allowed; the remaining bytes are the
// encoded value, in a buffer that ends exactly where the input does, so that the address
// sanitizer sees any read past it. Beyond never crashing or leaking, the reader is held to:
// - a failure leaves the result untouched and answers one of the reader's own errors;
// - a success consumes a whole number of words, no more than the input (plus the pad of a
//   byte array cut at the very end);
// - whatever it accepts writes out again and reads back, and after that first trip the
//   value is stable: the writer and the reader agree on every value that outside data can
//   produce.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/marshalls.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/templates/hash_set.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

// Objects that are not reference-counted belong to the receiver of a decode: free every one
// reachable from the value, through containers and object properties.
void free_plain_objects(const Variant &p_value, HashSet<uint64_t> &r_seen, std::vector<Object *> &r_plain) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Object *obj = p_value.get_live_object();
			if (!obj || r_seen.has(uint64_t(obj->get_instance_id()))) {
				return;
			}
			r_seen.insert(uint64_t(obj->get_instance_id()));
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			for (const PropertyInfo &info : properties) {
				free_plain_objects(obj->get(info.name), r_seen, r_plain);
			}
			if (!Object::cast_to<RefCounted>(obj)) {
				r_plain.push_back(obj);
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_value;
			for (int32_t i = 0; i < array.size(); i++) {
				free_plain_objects(array[i], r_seen, r_plain);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_value;
			const Array keys = dict.keys();
			for (int32_t i = 0; i < keys.size(); i++) {
				free_plain_objects(keys[i], r_seen, r_plain);
				if (const Variant *entry = dict.getptr(keys[i])) {
					free_plain_objects(*entry, r_seen, r_plain);
				}
			}
		} break;
		default:
			break;
	}
}

void release_value(Variant &r_value) {
	HashSet<uint64_t> seen;
	std::vector<Object *> plain;
	free_plain_objects(r_value, seen, plain);
	r_value = Variant();
	for (Object *obj : plain) {
		memdelete(obj);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		ClassDB::register_class<EncodedObjectAsID>();
		// The class database is the one thing here that lives for the process; empty it at
		// exit so that the leak check sees only what a decode left behind.
		atexit([] {
			ClassDB::cleanup_defaults();
			ClassDB::cleanup();
		});
		started = true;
	}
	FuzzInput input(p_data, p_size);
	const bool allow_objects = input.take_byte() & 1;
	const int32_t len = int32_t(input.rest_size());
	std::vector<uint8_t> bytes(input.rest(), input.rest() + input.rest_size());
	bytes.shrink_to_fit();

	Variant value = "untouched";
	int32_t used = -1;
	const Error err = decode_variant(value, bytes.data(), len, &used, allow_objects);
	if (err != OK) {
		FUZZ_CHECK(err == ERR_INVALID_DATA || err == ERR_FILE_EOF || err == ERR_OUT_OF_MEMORY || err == ERR_UNAUTHORIZED || err == ERR_UNAVAILABLE);
		FUZZ_CHECK(value.get_type() == Variant::STRING && String(value) == "untouched");
		return 0;
	}
	FUZZ_CHECK(used >= 4 && used % 4 == 0 && used <= len + 3);

	int32_t size = 0;
	FUZZ_CHECK(encode_variant(value, nullptr, size) == OK);
	FUZZ_CHECK(size >= 4 && size % 4 == 0);
	std::vector<uint8_t> encoded(size_t(size), 0);
	int32_t written = 0;
	FUZZ_CHECK(encode_variant(value, encoded.data(), written) == OK && written == size);

	Variant again;
	int32_t again_used = 0;
	FUZZ_CHECK(decode_variant(again, encoded.data(), size, &again_used, allow_objects) == OK && again_used == size);
	// The first write may still shrink the value: a null object is written as a nil, so two
	// dictionary keys (a null object and a nil) become one. From then on nothing changes.
	int32_t again_size = 0;
	FUZZ_CHECK(encode_variant(again, nullptr, again_size) == OK && again_size <= size);
	std::vector<uint8_t> encoded_again(size_t(again_size), 0);
	FUZZ_CHECK(encode_variant(again, encoded_again.data(), written) == OK && written == again_size);
	Variant third;
	FUZZ_CHECK(decode_variant(third, encoded_again.data(), again_size, nullptr, allow_objects) == OK);
	int32_t third_size = 0;
	FUZZ_CHECK(encode_variant(third, nullptr, third_size) == OK && third_size == again_size);

	release_value(third);
	release_value(again);
	release_value(value);
	return 0;
}

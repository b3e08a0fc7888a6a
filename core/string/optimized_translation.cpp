// OptimizedTranslation's lookups over the stored tables, with every stored position checked.

#include "core/string/optimized_translation.h"

#include "core/io/smaz.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"

namespace {

// Answers translation lookups from three packed arrays that arrive as resource properties through
// _set and go back out through _get. get_message hashes the source to a slot, has the slot's
// bucket bounded by optimized_bucket_elements, then picks an element by a second, seeded hash.
// _element_text turns that element into text, copying raw bytes or expanding them.
// get_translated_message_list takes the same path without hashing, visiting each filled slot.
// Bounds are tested at lookup time, not when the arrays are set.
constexpr uint32_t OPTIMIZED_EMPTY_SLOT = 0xFFFFFFFF;
constexpr uint32_t OPTIMIZED_HASH_START = 0x01000193;
constexpr int64_t OPTIMIZED_BUCKET_HEADER = 2;
constexpr int64_t OPTIMIZED_ELEMENT_WORDS = 4;
// No smaz code expands to more than this many bytes.
constexpr int64_t OPTIMIZED_SMAZ_MAX_EXPANSION = 7;

// UTF-8 text up to the first NUL byte within p_length bytes.
String optimized_decode_text(const uint8_t *p_bytes, int64_t p_length) {
	int64_t length = 0;
	// The length test comes first, so the byte at p_length is not read when no NUL is found.
	while (length < p_length && p_bytes[length] != 0) {
		length++;
	}
	return String::utf8(reinterpret_cast<const char *>(p_bytes), length);
}

// The usable span of the bucket that starts at p_position: its first element's word and
// the number of elements that lie wholly inside the table. Zero elements for a position
// outside the table or a count that is not positive.
int64_t optimized_bucket_elements(const PackedInt32Array &p_buckets, uint32_t p_position, int64_t &r_first) {
	const int64_t size = p_buckets.size();
	// Widened to 64 bits because a position near 0xFFFFFFFF plus the header would wrap to a small,
	// seemingly valid index.
	if (int64_t(p_position) + OPTIMIZED_BUCKET_HEADER > size) {
		return 0;
	}
	const int32_t count = p_buckets[p_position];
	r_first = int64_t(p_position) + OPTIMIZED_BUCKET_HEADER;
	if (count <= 0) {
		return 0;
	}
	// With 12 words and a bucket at 0, the elements start at word 2 and (12 - 2) / 4 = 2 fit, so a
	// stored count of 5 is cut to 2.
	const int64_t fitting = (size - r_first) / OPTIMIZED_ELEMENT_WORDS;
	return count < fitting ? count : fitting;
}

} // namespace

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method("generate", &OptimizedTranslation::generate);
}

uint32_t OptimizedTranslation::hash(uint32_t p_seed, const char *p_bytes) {
	uint32_t d = p_seed == 0 ? OPTIMIZED_HASH_START : p_seed;
	for (const char *c = p_bytes; *c != 0; c++) {
		// Sign extension matters for non-ASCII text: byte 0xC3 is xored as 0xFFFFFFC3, flipping
		// the upper 24 bits too. Without it, such sources would miss their stored hashes.
		d = (d * OPTIMIZED_HASH_START) ^ uint32_t(int32_t(int8_t(*c)));
	}
	return d;
}

// Reads up to p_element + 3 unchecked, so callers must pass an element inside the span given by
// optimized_bucket_elements.
bool OptimizedTranslation::_element_text(int64_t p_element, String &r_text) const {
	const uint32_t offset = uint32_t(bucket_table[p_element + 1]);
	const uint32_t stored_size = uint32_t(bucket_table[p_element + 2]);
	const uint32_t expanded_size = uint32_t(bucket_table[p_element + 3]);
	// A negative stored word reads as a huge unsigned value, and the 64-bit sum cannot wrap, so it
	// cannot slip under the array size.
	if (int64_t(offset) + int64_t(stored_size) > strings.size()) {
		return false;
	}
	const uint8_t *bytes = strings.ptr() + offset;
	if (stored_size == expanded_size) {
		r_text = optimized_decode_text(bytes, stored_size);
		return true;
	}
	// A stored size cannot expand beyond this, so a larger claim never sizes the buffer.
	const int64_t capacity = MIN(int64_t(expanded_size), int64_t(stored_size) * OPTIMIZED_SMAZ_MAX_EXPANSION);
	Vector<uint8_t> expanded;
	// A stored size of 10 that claims 1000 expanded bytes gets a buffer of 70.
	expanded.resize(capacity);
	const int64_t length = Smaz::decompress(bytes, stored_size, expanded.ptrw(), capacity);
	if (length < 0) {
		return false;
	}
	// Uses the length actually produced, which may be below the capacity.
	r_text = optimized_decode_text(expanded.ptr(), length);
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &) const {
	const int64_t slots = hash_table.size();
	// Also keeps the modulo below from dividing by zero.
	if (slots == 0) {
		return StringName();
	}
	const CharString source = String(p_src_text).utf8();
	const uint32_t h = hash(0, source.get_data());
	const uint32_t position = uint32_t(hash_table[int64_t(h % uint64_t(slots))]);
	if (position == OPTIMIZED_EMPTY_SLOT) {
		return StringName();
	}
	int64_t element = 0;
	const int64_t count = optimized_bucket_elements(bucket_table, position, element);
	if (count == 0) {
		return StringName();
	}
	// A nonzero count proves that the bucket's header is inside the table, so the seed can be read
	// here.
	const uint32_t h2 = hash(uint32_t(bucket_table[int64_t(position) + 1]), source.get_data());
	for (int64_t i = 0; i < count; i++, element += OPTIMIZED_ELEMENT_WORDS) {
		if (uint32_t(bucket_table[element]) == h2) {
			String text;
			// The first match settles the lookup: if its text cannot be read, later elements are
			// not tried.
			return _element_text(element, text) ? StringName(text) : StringName();
		}
	}
	return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &, int32_t, const StringName &p_context) const {
	// The plural text and the number play no part; the singular source alone selects the result.
	return get_message(p_src_text, p_context);
}

PackedStringArray OptimizedTranslation::get_translated_message_list() const {
	PackedStringArray list;
	// Texts come out in slot order, and a bucket named by two slots is listed twice.
	for (const int32_t slot : hash_table) {
		if (uint32_t(slot) == OPTIMIZED_EMPTY_SLOT) {
			continue;
		}
		int64_t element = 0;
		const int64_t count = optimized_bucket_elements(bucket_table, uint32_t(slot), element);
		for (int64_t i = 0; i < count; i++, element += OPTIMIZED_ELEMENT_WORDS) {
			String text;
			if (_element_text(element, text)) {
				list.push_back(text);
			}
		}
	}
	return list;
}

void OptimizedTranslation::generate(const Ref<Translation> &) {
}

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name == "hash_table") {
		hash_table = p_value;
	} else if (name == "bucket_table") {
		bucket_table = p_value;
	} else if (name == "strings") {
		strings = p_value;
	} else if (name == "load_from") {
		// Reported as set, although generate leaves the tables unchanged.
		generate(Ref<Translation>(Object::cast_to<Translation>(p_value.get_live_object())));
	} else {
		return false;
	}
	return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (name == "hash_table") {
		r_ret = hash_table;
	} else if (name == "bucket_table") {
		r_ret = bucket_table;
	} else if (name == "strings") {
		r_ret = strings;
	} else {
		return false;
	}
	return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table"));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table"));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings"));
	// Editor usage without the storage flag keeps this entry out of saved resources; _get has no
	// value for it either.
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

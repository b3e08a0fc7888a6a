// The packer and the in-place readers of PackedDataContainer and its views. The record
// layout and the rules that keep hostile buffers harmless are described in the header.
//
// Readers classify a record once (_record_at) and only then touch its words: a container
// record counts as usable only when its whole entry table lies inside the buffer, so every
// later read of an entry is in range; offsets found in entries are classified again before
// they are followed. All offset arithmetic is done in 64 bits, so no offset near 2^32 can
// wrap around into the buffer.

#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

namespace {

// Flattens a nested Array or Dictionary into one byte buffer and answers size, key and iteration
// requests straight from those bytes. Packing runs the recursive _pack over a local buffer, which
// pack installs only on success. Reading starts from an offset, 0 for the container itself or the
// stored offset of a view, is classified by _record_at, and ends in _get_at_ofs, which either
// decodes a value or wraps the offset in a new view. Views hold no bytes of their own and call the
// same offset-taking methods, so a change to a reader affects both classes.
constexpr uint32_t PDC_TYPE_ARRAY = 0xFFFFFFFE;
constexpr uint32_t PDC_TYPE_DICTIONARY = 0xFFFFFFFF;
constexpr uint64_t PDC_ARRAY_ENTRY = 4;
constexpr uint64_t PDC_DICTIONARY_ENTRY = 12;
constexpr uint64_t PDC_HEADER = 8;
// Offsets are 32-bit and data_length is signed 32-bit.
constexpr uint64_t PDC_MAX_BUFFER = uint64_t(INT32_MAX);

// Grows the buffer by p_add zeroed bytes and answers where they start.
bool pdc_grow(Vector<uint8_t> &r_buffer, uint64_t p_add, uint32_t &r_pos, Error &r_err) {
	const uint64_t pos = uint64_t(r_buffer.size());
	// The limit is tested before anything is narrowed, so the casts below and the later int32_t
	// data_length cannot lose bits. On failure r_pos is left as it was.
	if (pos + p_add > PDC_MAX_BUFFER) {
		ERR_PRINT("Packed data would exceed 2 GiB; a packed container cannot hold it.");
		r_err = ERR_OUT_OF_MEMORY;
		return false;
	}
	if (r_buffer.resize_zeroed(Vector<uint8_t>::Size(pos + p_add)) != OK) {
		r_err = ERR_OUT_OF_MEMORY;
		return false;
	}
	// Callers get an offset instead of a pointer because a later grow may move the buffer; for the
	// same reason _pack fetches ptrw() again for each write.
	r_pos = uint32_t(pos);
	return true;
}

} // namespace

// The read-past-the-end report, in the words every reader of a record uses.
#define VEXON_PDC_REPORT_OUTSIDE(m_returning) \
	err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: " m_returning, "", false, REPORT_ERROR)
#define VEXON_PDC_REPORT_TRUNCATED(m_ofs) \
	ERR_PRINT(vformat("Packed data record at offset %d lists more entries than the buffer holds; it reads as empty.", int64_t(m_ofs)))

// The bounds test here is a last resort that stops the program, not an error path. Callers must
// have established the range first, normally through _record_at.
uint32_t PackedDataContainer::_word_at(uint64_t p_ofs) const {
	CRASH_COND(p_ofs + 4 > uint64_t(data.size()));
	return decode_uint32(data.ptr() + p_ofs);
}

// Checks go from the first word to the header to the whole table, each one making the next read
// legal. r_count is written only for array and dictionary results. For example, a dictionary at
// offset 0 with count 2 needs 8 + 12 * 2 = 32 bytes; in a buffer of 31 it is RECORD_TRUNCATED.
PackedDataContainer::RecordKind PackedDataContainer::_record_at(uint32_t p_ofs, uint32_t *r_count) const {
	const uint64_t size = uint64_t(data.size());
	if (uint64_t(p_ofs) + 4 > size) {
		return RECORD_OUTSIDE;
	}
	const uint32_t type = _word_at(p_ofs);
	if (type != PDC_TYPE_ARRAY && type != PDC_TYPE_DICTIONARY) {
		return RECORD_VALUE;
	}
	// A container word may be the last four bytes of the buffer, leaving no room for its count.
	if (uint64_t(p_ofs) + PDC_HEADER > size) {
		return RECORD_TRUNCATED;
	}
	const uint32_t count = _word_at(uint64_t(p_ofs) + 4);
	const uint64_t entry = type == PDC_TYPE_ARRAY ? PDC_ARRAY_ENTRY : PDC_DICTIONARY_ENTRY;
	// entry is 64-bit, so even the largest 32-bit count times 12 cannot overflow this sum.
	if (uint64_t(p_ofs) + PDC_HEADER + entry * count > size) {
		return RECORD_TRUNCATED;
	}
	if (r_count) {
		*r_count = count;
	}
	return type == PDC_TYPE_ARRAY ? RECORD_ARRAY : RECORD_DICTIONARY;
}

// r_err is raised here but never cleared, so callers must start it at false. An offset outside the
// buffer is reported and gives an empty Variant without raising it; a truncated record or a failed
// decode does raise it.
Variant PackedDataContainer::_get_at_ofs(uint32_t p_ofs, bool &r_err) const {
	switch (_record_at(p_ofs)) {
		case RECORD_OUTSIDE:
			VEXON_PDC_REPORT_OUTSIDE("Variant()");
			return Variant();
		case RECORD_TRUNCATED:
			VEXON_PDC_REPORT_TRUNCATED(p_ofs);
			r_err = true;
			return Variant();
		case RECORD_ARRAY:
		case RECORD_DICTIONARY: {
			Ref<PackedDataContainerRef> view;
			view.instantiate();
			// The view holds a counted reference, which needs a non-const pointer. Nothing inside
			// the nested record is decoded until the view is asked.
			view->container = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
			view->offset = p_ofs;
			return Variant(view.ptr());
		}
		case RECORD_VALUE:
			break;
	}
	Variant value;
	// The decoder is given only the bytes from the record to the end of the buffer: with 40 bytes
	// and a record at 24 it gets 16. The cast holds because _record_at has shown p_ofs to be below
	// the size.
	const Error err = decode_variant(value, data.ptr() + p_ofs, data_length - int32_t(p_ofs), nullptr, false, 0);
	if (err != OK) {
		r_err = true;
	}
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return value;
}

// A value record answers -1 rather than 0. Both make the position tests in _iter_get_ofs and
// _iter_next_ofs fail for every position.
int32_t PackedDataContainer::_size(uint32_t p_ofs) const {
	uint32_t count = 0;
	switch (_record_at(p_ofs, &count)) {
		case RECORD_OUTSIDE:
			VEXON_PDC_REPORT_OUTSIDE("0");
			return 0;
		case RECORD_TRUNCATED:
			VEXON_PDC_REPORT_TRUNCATED(p_ofs);
			return 0;
		case RECORD_VALUE:
			return -1;
		case RECORD_ARRAY:
		case RECORD_DICTIONARY:
			break;
	}
	// The whole table fits in a buffer of at most INT32_MAX bytes, so the count does too.
	DEV_ASSERT(count <= uint32_t(INT32_MAX));
	return int32_t(count);
}

// An array is indexed directly, while a dictionary is scanned by hash. Value records and keys that
// are not found fall through to the error at the end.
Variant PackedDataContainer::_key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &r_err) const {
	uint32_t count = 0;
	const RecordKind kind = _record_at(p_ofs, &count);
	if (kind == RECORD_OUTSIDE) {
		VEXON_PDC_REPORT_OUTSIDE("Variant()");
		return Variant();
	}
	if (kind == RECORD_TRUNCATED) {
		VEXON_PDC_REPORT_TRUNCATED(p_ofs);
		r_err = true;
		return Variant();
	}

	if (kind == RECORD_ARRAY) {
		if (p_key.get_type() != Variant::INT && p_key.get_type() != Variant::FLOAT) {
			r_err = true;
			return Variant();
		}
		const int32_t index = p_key;
		// Negative indexes do not count from the end: -1 fails just as an index equal to count
		// does.
		if (index < 0 || uint32_t(index) >= count) {
			r_err = true;
			return Variant();
		}
		// Index 2 of an array at offset 0 reads the word at 0 + 8 + 4 * 2 = 16, and that word is
		// the element's offset.
		return _get_at_ofs(_word_at(uint64_t(p_ofs) + PDC_HEADER + PDC_ARRAY_ENTRY * uint32_t(index)), r_err);
	}

	if (kind == RECORD_DICTIONARY) {
		// This must give the same number that _pack stored for an equal key. If Variant hashing
		// changed, keys in buffers stored earlier would no longer be found.
		const uint32_t hash = p_key.hash();
		bool hash_seen = false;
		for (uint32_t i = 0; i < count; i++) {
			const uint64_t entry = uint64_t(p_ofs) + PDC_HEADER + PDC_DICTIONARY_ENTRY * i;
			if (_word_at(entry) != hash) {
				if (hash_seen) {
					break; // Entries of one hash lie together.
				}
				continue;
			}
			// Equal hashes do not prove equal keys, so the stored key is decoded and compared; on
			// a mismatch the scan goes on to the next entry with that hash.
			const Variant key = _get_at_ofs(_word_at(entry + 4), r_err);
			if (r_err) {
				return Variant();
			}
			if (key.hash_compare(p_key)) {
				return _get_at_ofs(_word_at(entry + 8), r_err);
			}
			hash_seen = true;
		}
	}
	r_err = true;
	return Variant();
}

// Arrays yield the element and dictionaries yield the key, in stored hash order rather than
// insertion order. Decode errors end in the local err, so the caller just sees an empty Variant.
Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_ofs) const {
	const int32_t size = _size(p_ofs);
	const int32_t pos = p_iter;
	if (pos < 0 || pos >= size) {
		return Variant();
	}
	bool err = false;
	switch (_record_at(p_ofs)) {
		case RECORD_ARRAY:
			return _get_at_ofs(_word_at(uint64_t(p_ofs) + PDC_HEADER + PDC_ARRAY_ENTRY * uint32_t(pos)), err);
		case RECORD_DICTIONARY:
			// The extra 4 skips the hash to reach the key offset: position 1 of a dictionary at
			// offset 0 reads the word at 8 + 4 + 12 = 24.
			return _get_at_ofs(_word_at(uint64_t(p_ofs) + PDC_HEADER + 4 + PDC_DICTIONARY_ENTRY * uint32_t(pos)), err);
		// The position test above passes only for a positive size, which only array and dictionary
		// records have.
		default:
			ERR_FAIL_V(Variant());
	}
}

// The iteration state is a one-element array holding the position; an array of another length is
// refused.
bool PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_ofs) const {
	if (_size(p_ofs) == 0 || p_iter.size() != 1) {
		return false;
	}
	Array iter = p_iter; // Shares the caller's body, where the new position is read back.
	iter.set(0, int64_t(0));
	return true;
}

bool PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_ofs) const {
	const int32_t size = _size(p_ofs);
	if (p_iter.size() != 1) {
		return false;
	}
	const int32_t pos = p_iter[0];
	if (pos < 0 || pos >= size) {
		return false;
	}
	Array iter = p_iter;
	// The position is stored even on the last step. With three elements the calls store 1, 2 and 3
	// and answer true, true and false.
	iter.set(0, int64_t(pos) + 1);
	return pos + 1 != size;
}

// A container reserves its whole table before its children are packed, so they land behind it and
// their offsets are filled in afterwards. An array of 3 at offset 0 takes 8 + 4 * 3 = 20 bytes,
// and its first newly written child starts at 20.
uint32_t PackedDataContainer::_pack(const Variant &p_data, Vector<uint8_t> &r_buffer, HashMap<String, uint32_t> &r_string_cache, int32_t p_depth, Error &r_err) {
	if (p_depth > ENCODED_VARIANT_MAX_DEPTH) {
		// Also what stops a container that holds itself.
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY",
				"Potential infinite recursion detected. Bailing.", false, REPORT_ERROR);
		r_err = ERR_OUT_OF_MEMORY;
		return 0;
	}
	uint32_t pos = 0;
	switch (p_data.get_type()) {
		case Variant::RID:
		case Variant::OBJECT:
			// Objects and RIDs are stored as a null value, so what they refer to is not kept.
			return _pack(Variant(), r_buffer, r_string_cache, p_depth, r_err);

		case Variant::ARRAY: {
			const Array array = p_data;
			const uint32_t count = uint32_t(array.size());
			if (!pdc_grow(r_buffer, PDC_HEADER + PDC_ARRAY_ENTRY * count, pos, r_err)) {
				return 0;
			}
			encode_uint32(PDC_TYPE_ARRAY, r_buffer.ptrw() + pos);
			encode_uint32(count, r_buffer.ptrw() + pos + 4);
			for (uint32_t i = 0; i < count; i++) {
				const uint32_t element = _pack(array[int32_t(i)], r_buffer, r_string_cache, p_depth + 1, r_err);
				if (r_err != OK) {
					return 0;
				}
				encode_uint32(element, r_buffer.ptrw() + pos + PDC_HEADER + PDC_ARRAY_ENTRY * i);
			}
			return pos;
		}

		case Variant::DICTIONARY: {
			const Dictionary dict = p_data;
			const Array keys = dict.keys();
			const uint32_t count = uint32_t(keys.size());
			if (!pdc_grow(r_buffer, PDC_HEADER + PDC_DICTIONARY_ENTRY * count, pos, r_err)) {
				return 0;
			}
			encode_uint32(PDC_TYPE_DICTIONARY, r_buffer.ptrw() + pos);
			encode_uint32(count, r_buffer.ptrw() + pos + 4);
			Vector<DictKey> sorted;
			sorted.resize(count);
			for (uint32_t i = 0; i < count; i++) {
				sorted.write[i].key = keys[int32_t(i)];
				sorted.write[i].hash = sorted[i].key.hash();
			}
			// Sorting puts equal hashes side by side; the early break in _key_at_ofs would miss
			// keys without it.
			sorted.sort();
			for (uint32_t i = 0; i < count; i++) {
				const uint64_t entry = pos + PDC_HEADER + PDC_DICTIONARY_ENTRY * i;
				encode_uint32(sorted[i].hash, r_buffer.ptrw() + entry);
				const uint32_t key = _pack(sorted[i].key, r_buffer, r_string_cache, p_depth + 1, r_err);
				if (r_err != OK) {
					return 0;
				}
				encode_uint32(key, r_buffer.ptrw() + entry + 4);
				const uint32_t value = _pack(dict[sorted[i].key], r_buffer, r_string_cache, p_depth + 1, r_err);
				if (r_err != OK) {
					return 0;
				}
				encode_uint32(value, r_buffer.ptrw() + entry + 8);
			}
			return pos;
		}

		case Variant::STRING: {
			const String text = p_data;
			if (const uint32_t *shared = r_string_cache.getptr(text)) {
				// Offsets mean something only within one buffer, which is why pack makes a new
				// cache for each call.
				return *shared;
			}
			// The record is not written yet, but nothing is appended before the pdc_grow below, so
			// the current size is where it will start.
			r_string_cache.insert(text, uint32_t(r_buffer.size()));
		} break;

		default:
			// Every other type, the integer vectors, colours and callables included, is one
			// value record: the binary encoding holds them all.
			break;
	}

	int32_t len = 0;
	// With a null buffer the encoder only measures; the second call writes into the space reserved
	// from that length.
	Error err = encode_variant(p_data, nullptr, len, false, 0);
	if (err == OK && pdc_grow(r_buffer, uint64_t(len), pos, r_err)) {
		err = encode_variant(p_data, r_buffer.ptrw() + pos, len, false, 0);
	}
	// When pdc_grow fails it has already set r_err and err is still OK, so that error is kept.
	if (err != OK) {
		r_err = err;
	}
	return pos;
}

// Refusing other types means the root is a container. Its table is the first thing put into an
// empty buffer, so it starts at offset 0 and the result of _pack can be ignored.
Error PackedDataContainer::pack(const Variant &p_data) {
	ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY, ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");
	Vector<uint8_t> buffer;
	HashMap<String, uint32_t> string_cache;
	Error err = OK;
	_pack(p_data, buffer, string_cache, 0, err);
	if (err != OK) {
		return err;
	}
	data = buffer;
	data_length = int32_t(buffer.size());
	return OK;
}

int32_t PackedDataContainer::size() const {
	return _size(0);
}

// Only the size is checked here; the contents are judged record by record when read. A refused
// buffer leaves the old one in place.
void PackedDataContainer::_set_data(const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_MSG(uint64_t(p_data.size()) > PDC_MAX_BUFFER, vformat("Packed data of %d bytes is larger than a packed container can address (2 GiB); it was not set.", int64_t(p_data.size())));
	data = p_data;
	data_length = int32_t(data.size());
}

// Packed keys win over a resource property of the same name, because the property is consulted
// only after the lookup fails.
Variant PackedDataContainer::get_keyed(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant value = _key_at_ofs(0, p_key, err);
	if (err) {
		return Resource::get_keyed(p_key, r_valid);
	}
	if (r_valid) {
		*r_valid = true;
	}
	return value;
}

Variant PackedDataContainer::_iter_init(const Array &p_iter) {
	return _iter_init_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_next(const Array &p_iter) {
	return _iter_next_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_get(const Variant &p_iter) {
	return _iter_get_ofs(p_iter, 0);
}

int32_t PackedDataContainerRef::size() const {
	// A view gets its container from _get_at_ofs; one created any other way has none and reports
	// an error here.
	ERR_FAIL_COND_V(container.is_null(), 0);
	return container->_size(offset);
}

Variant PackedDataContainerRef::get_keyed(const Variant &p_key, bool *r_valid) const {
	// A missing container counts as an ordinary failed lookup here, without a report. Unlike the
	// container's version, there is no fallback to properties.
	bool err = container.is_null();
	const Variant value = err ? Variant() : container->_key_at_ofs(offset, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	return value;
}

Variant PackedDataContainerRef::_iter_init(const Array &p_iter) {
	ERR_FAIL_COND_V(container.is_null(), false);
	return container->_iter_init_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_next(const Array &p_iter) {
	ERR_FAIL_COND_V(container.is_null(), false);
	return container->_iter_next_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_get(const Variant &p_iter) {
	ERR_FAIL_COND_V(container.is_null(), Variant());
	return container->_iter_get_ofs(p_iter, offset);
}

#undef VEXON_PDC_REPORT_OUTSIDE
#undef VEXON_PDC_REPORT_TRUNCATED

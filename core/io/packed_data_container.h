#pragma once
// PackedDataContainer: an Array or Dictionary, with everything nested in it, packed into one
// byte buffer that scripts read in place (size, index or key, iteration) without rebuilding
// the containers. Nested containers are handed out as PackedDataContainerRef views into the
// same buffer.
//
// The buffer is a tree of records, each at a multiple of 4, the root at offset 0; all words
// are little-endian uint32:
//   array       0xFFFFFFFE, n, then n element offsets                  (8 + 4n bytes)
//   dictionary  0xFFFFFFFF, n, then n entries {key hash, key offset,    (8 + 12n bytes)
//               value offset}, sorted by hash as unsigned numbers
//   value       one value in the binary Variant encoding; its header's upper bits are 0,
//               so it never looks like a container word
// Equal strings share one record; every other value has its own. A dictionary lookup scans
// the entries in order and compares keys only where the hash matches.
//
// The buffer is the resource's only stored state (the "__data__" property), so it may come
// from any file: every read checks the record's words, its count and each offset it
// follows against the buffer before touching them, and a record that does not fit reads as
// nothing. Reads never recurse; nested containers are separate views. Packing is bounded
// by the binary encoding's nesting limit, which also stops a container that holds itself.
//
// Threads: no lock. Reads leave the container unchanged; pack and _set_data replace the
// buffer and must not run while another thread reads the same container.

#include "core/io/resource.h"
#include "core/variant/array.h"

class PackedDataContainer : public Resource {
	VXCLASS(PackedDataContainer, Resource);

	friend class PackedDataContainerRef;

public:
	// The packer's working record for one dictionary entry; entries sort by hash.
	struct DictKey {
		uint32_t hash = 0;
		Variant key;
		bool operator<(const DictKey &p_other) const { return hash < p_other.hash; }
	};

private:
	Vector<uint8_t> data;
	int32_t data_length = 0; // Always data.size().

	// What a record at an offset turns out to be once its words are checked.
	enum RecordKind {
		RECORD_OUTSIDE, // Its first word lies past the buffer.
		RECORD_VALUE,
		RECORD_ARRAY,
		RECORD_DICTIONARY,
		RECORD_TRUNCATED, // A container record whose entries run past the buffer.
	};
	RecordKind _record_at(uint32_t p_ofs, uint32_t *r_count = nullptr) const;
	uint32_t _word_at(uint64_t p_ofs) const;

	Variant _get_at_ofs(uint32_t p_ofs, bool &r_err) const;
	int32_t _size(uint32_t p_ofs) const;
	Variant _key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &r_err) const;
	Variant _iter_get_ofs(const Variant &p_iter, uint32_t p_ofs) const;
	bool _iter_init_ofs(const Array &p_iter, uint32_t p_ofs) const;
	bool _iter_next_ofs(const Array &p_iter, uint32_t p_ofs) const;
	// Appends the value's records and answers the offset of its own; on failure sets r_err
	// (left alone otherwise) and the result means nothing.
	uint32_t _pack(const Variant &p_data, Vector<uint8_t> &r_buffer, HashMap<String, uint32_t> &r_string_cache, int32_t p_depth, Error &r_err);

	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

protected:
	static void _bind_methods();

public:
	// Packs an Array or Dictionary into the buffer, replacing it; on failure the buffer is
	// left as it was.
	Error pack(const Variant &p_data);
	// The element or entry count of the root record.
	int32_t size() const;

	void _set_data(const Vector<uint8_t> &p_data);
	Vector<uint8_t> _get_data() const { return data; }

	// A key or index of the root record; when it is not there, the resource's own property
	// of that name.
	Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const override;
};

// A view of one nested container record; it keeps its container alive and reads whatever
// buffer the container holds now at its offset.
class PackedDataContainerRef : public RefCounted {
	VXCLASS(PackedDataContainerRef, RefCounted);

	friend class PackedDataContainer;

	uint32_t offset = 0;
	Ref<PackedDataContainer> container;

	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

protected:
	static void _bind_methods();

public:
	int32_t size() const;
	Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const override;
};

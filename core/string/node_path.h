#pragma once
// NodePath: the address of a node relative to another node (or to the root), optionally
// followed by a property and its sub-properties: "Player/Sprite:modulate:a".
//
// The text is parsed once into interned names, so lookups, comparisons and hashing work on
// name identities and never on characters again. A path is a handle on one shared record
// (names, sub-names, the absolute flag and lazily filled caches) with an atomic count; the
// empty path has no record at all, so is_empty() only tests the pointer.
//
// Threads: the count is atomic and a copy taken while another thread drops the last
// reference comes out empty instead of reviving the record. The caches (joined names,
// hash) are filled without a lock: two threads filling one store the same value.
// prepend_dot() edits the shared record in place and must not race readers.

#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

class NodePath {
	struct SharedData {
		SafeRefCount refcount;
		Vector<StringName> path;	// Node names, from the start of the path.
		Vector<StringName> subpath; // Property sub-names.
		StringName joined_names;	// Cache of the names joined with "/".
		StringName joined_subnames; // Cache of the sub-names joined with ":".
		bool absolute = false;		// Starts at the root.
		bool hash_valid = false;	// hash_value is current.
		uint32_t hash_value = 0;
	};

	SharedData *data = nullptr;

	void _share(const NodePath &p_path);
	void _parse(const String &p_path);
	void update_hash() const;
	// Removes "." names and name/".." pairs from this record's names.
	void collapse_dots();

public:
	// Drops this handle's reference (the last one frees the record) and leaves it empty.
	void release_data();

	bool is_empty() const { return data == nullptr; }
	bool is_absolute() const;
	int32_t get_name_count() const;
	int32_t get_subname_count() const;
	// Shared copies of the name lists.
	Vector<StringName> get_names() const;
	Vector<StringName> get_subnames() const;
	// Reported and empty for an out-of-range index.
	StringName get_name(int32_t p_idx) const;
	StringName get_subname(int32_t p_idx) const;
	// The names joined with "/" (never a leading "/"), and the sub-names joined with ":".
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	// 0 for the empty path; otherwise the XOR of the names' hashes, with 1 for absolute.
	uint32_t hash() const;

	// The same target written as a property path: no names, the names joined as the first
	// sub-name.
	NodePath get_as_property_path() const;
	// The relative path from this absolute path to another absolute path.
	NodePath rel_path_to(const NodePath &p_np) const;
	// Names and sub-names counted together as one sequence; negative bounds count from the end.
	NodePath slice(int32_t p_begin, int32_t p_end = INT32_MAX) const;
	// A copy without "." names and name/".." pairs; this path stays as it is.
	NodePath collapsed() const;
	// Makes the path start with the name "." (in the shared record, seen by every copy).
	void prepend_dot();

	operator String() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const { return !(*this == p_path); }
	NodePath &operator=(const NodePath &p_path);

	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	NodePath(const NodePath &p_path) { _share(p_path); }
	NodePath(const String &p_path) { _parse(p_path); }
	NodePath(const char *p_path) { _parse(String(p_path)); }
	NodePath() {}
	~NodePath() { release_data(); }
};

static_assert(sizeof(NodePath) == sizeof(void *), "NodePath holds exactly one pointer");

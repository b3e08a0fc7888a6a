#pragma once
// StringName: the engine's interned name. Every distinct text lives once in a global table
// and a name is a counted pointer to its entry, so names compare equal exactly when their
// pointers are equal, and copying or hashing one costs no text work. Class, method,
// property, signal and group names are StringNames for that reason.
//
// The table has a fixed 65,536 buckets (the low 16 bits of the djb2 hash, which the entry
// stores), each a doubly linked chain with new entries at the head; it is never resized.
// Names made from a C string and from a String of the same text share one entry, because
// both hashes agree on Latin-1 text.
//
// Threads: the table and its chains are guarded by one re-entrant mutex (lookups included).
// Reference counts are atomic and change without the lock; only the release that brings a
// count to 0 takes it, to unlink and free the entry. A count that has reached 0 never rises
// again, so a lookup that meets a dying entry makes a fresh one beside it instead of
// reviving it. Comparing, hashing and copying a name take no lock.
//
// Lifetime: nothing works before StringName::setup (a construction reports and yields the
// empty name), so no StringName may be built by a static initialiser. After
// StringName::shutdown the values still alive are inert and their destruction does
// nothing; they must be gone before setup runs again. Every setup and shutdown advances
// the table generation, so caches of names (StringNameConstant, the class records' slots)
// can tell that their entries belong to a table that is gone.

#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"

#include <atomic>

class StringNameConstant;

// A C string that outlives every name made from it (a literal): its entry points at it
// instead of copying the text.
struct StaticCString {
	const char *ptr = nullptr;

	static StaticCString create(const char *p_ptr) {
		StaticCString result;
		result.ptr = p_ptr;
		return result;
	}
};

class StringName {
public:
	static constexpr uint32_t TABLE_BITS = 16;
	static constexpr uint32_t TABLE_LEN = 1 << TABLE_BITS;
	static constexpr uint32_t TABLE_MASK = TABLE_LEN - 1;

	// One interned text. Exposed for the table's code and tests; hold names, not entries.
	struct Entry {
		SafeRefCount refcount;
		// How many of the references belong to names made static (never released before
		// shutdown).
		SafeNumeric<uint32_t> static_count;
		// The text when the entry was made from a static C string; null otherwise.
		const char *cname = nullptr;
		// The text otherwise.
		String name;
		uint32_t idx = 0; // Bucket: hash & TABLE_MASK.
		uint32_t hash = 0;
		Entry *prev = nullptr;
		Entry *next = nullptr;
		// Lives inside a StringNameConstant: the table destroys it in place, never frees it.
		bool embedded = false;

		String get_name() const { return cname != nullptr ? String(cname) : name; }
	};

private:
	friend class StringNameConstant;

	Entry *_data = nullptr;

	// Destructor path: releases only while the table exists.
	void _release_if_configured();

	static std::atomic<uint32_t> _table_generation;

public:
	// Clears the table and lets names be made. A second call is reported and ignored.
	static void setup();
	// Frees every entry and stops the table. With p_verbose (the OS's verbose output, passed
	// by the caller until that switch exists) every entry still held by a non-static name is
	// printed as an orphan, followed by their count.
	static void shutdown(bool p_verbose = false);
	// True between setup and shutdown.
	static bool is_configured();
	// Advances at every setup and shutdown (never 0), so a cached name can tell whether it
	// was made in the table that is up now.
	static uint32_t table_generation() { return _table_generation.load(std::memory_order_acquire); }

	// Under the table lock: when p_target is still empty, makes it the static name of the
	// copied text p_text. Concurrent first uses thus agree on one entry; every thread must go
	// through this call before it reads p_target.
	static void set_static_once(StringName &p_target, const char *p_text);
	// The empty name for a null or empty text, else the name of the static C string.
	static StringName create_static(const char *p_static_string, bool p_static = false);
	// The hash of the empty name: that of the empty text, 5381.
	static uint32_t empty_hash();

	// Drops this reference (the last one removes the entry) and leaves the name empty.
	void unref();

	// Inline: callables ask it on every call to tell their kinds apart.
	bool is_empty() const { return _data == nullptr || (_data->cname != nullptr ? _data->cname[0] == 0 : _data->name.is_empty()); }
	// The stored hash of the text.
	uint32_t hash() const { return _data != nullptr ? _data->hash : empty_hash(); }
	// The entry's address: equal exactly for equal names. For containers and tests.
	const void *data_unique_pointer() const { return _data; }

	bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	bool operator!=(const StringName &p_name) const { return _data != p_name._data; }
	// Text comparisons: the empty name equals only the empty text.
	bool operator==(const String &p_name) const;
	bool operator!=(const String &p_name) const { return !(*this == p_name); }
	bool operator==(const char *p_name) const;
	bool operator!=(const char *p_name) const { return !(*this == p_name); }

	// The text: the Latin-1 text of a static C string, or a shared copy of the entry's.
	operator String() const;

	StringName &operator=(const StringName &p_name);
	StringName &operator=(StringName &&p_name);

	StringName(const StringName &p_name);
	StringName(StringName &&p_name) :
		_data(p_name._data) {
		p_name._data = nullptr;
	}
	// Interns a copy of the Latin-1 text; null or empty gives the empty name.
	StringName(const char *p_name, bool p_static = false);
	// Interns without copying the text, which must outlive the entry; an empty text is
	// reported.
	StringName(const StaticCString &p_static_string, bool p_static = false);
	// Interns the text, sharing its buffer; the empty text gives the empty name.
	StringName(const String &p_name, bool p_static = false);
	constexpr StringName() {}
	~StringName() {
		if (_data != nullptr) {
			_release_if_configured();
		}
	}
};

bool operator==(const String &p_name, const StringName &p_string_name);
bool operator!=(const String &p_name, const StringName &p_string_name);
bool operator==(const char *p_name, const StringName &p_string_name);
bool operator!=(const char *p_name, const StringName &p_string_name);

static_assert(sizeof(StringName) == sizeof(void *), "StringName holds exactly one pointer");
static_assert(StringName::TABLE_LEN == 65536, "the name table has a fixed 65,536 buckets");

// A name interned once from a literal ("free", "property_list_changed") and kept for the
// life of the name table, so that a hot path compares with it instead of hashing and
// looking the text up on every call. Declare it as a static (constant-initialised: it
// builds no name before main); the name is made on first use and made again after the
// table restarts. While no table is up it answers the empty name.
//
// A text that is not in the table yet gets its entry inside the constant, so constants
// allocate nothing and the table's allocations stay those of the names in use (a text
// already interned is shared, as any name shares it).
//
// Threads: the first use interns under the table lock; afterwards a use is one atomic
// load. A restart of the table requires that no other thread uses names.
class StringNameConstant {
	friend class StringName;

	const char *text;
	mutable std::atomic<uint32_t> generation{ 0 }; // The table generation `name` belongs to.
	mutable StringName name;
	// Room for the entry when the constant makes it.
	alignas(StringName::Entry) mutable unsigned char entry_storage[sizeof(StringName::Entry)];

	const StringName &_refresh() const;

public:
	constexpr explicit StringNameConstant(const char *p_text) :
		text(p_text), entry_storage{} {}
	~StringNameConstant();
	StringNameConstant(const StringNameConstant &) = delete;
	StringNameConstant &operator=(const StringNameConstant &) = delete;

	const StringName &get() const {
		if (likely(generation.load(std::memory_order_acquire) == StringName::table_generation())) {
			return name;
		}
		return _refresh();
	}
	operator const StringName &() const { return get(); }
	const char *get_text() const { return text; }
};

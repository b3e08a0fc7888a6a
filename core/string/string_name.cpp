// The name table behind StringName. See the header for the design and the locking rules.
//
// Entries are compared as Latin-1 text whichever way they were made: a C-string name and a
// String name of the same text must land on one entry, and the hash already treats C-string
// bytes as Latin-1, so the comparison does too.

#include "core/string/string_name.h"

#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/string/print_string.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

// Read without the lock by every constructor, so atomic; constant-initialised, so it is
// valid (false) even for a name made by a static initialiser before main.
std::atomic<bool> configured(false);

// The table. Zero-initialised storage; setup clears it again.
StringName::Entry *table[StringName::TABLE_LEN];

// The table lock. Built on first use and never destroyed, so that it exists before any
// other static initialiser and still exists for names destroyed after main returns.
Mutex &table_mutex() {
	alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
	static Mutex *mutex = new (storage) Mutex;
	return *mutex;
}

bool latin1_equal(const char *p_a, const char *p_b) {
	return strcmp(p_a, p_b) == 0;
}

bool latin1_equal(const String &p_text, const char *p_cstr) {
	const char32_t *chars = p_text.get_data();
	const String::Size len = p_text.length();
	String::Size i = 0;
	for (; p_cstr[i] != 0; i++) {
		if (i >= len || chars[i] != char32_t(uint8_t(p_cstr[i]))) {
			return false;
		}
	}
	return i == len;
}

bool entry_matches(const StringName::Entry *p_entry, const char *p_text) {
	return p_entry->cname != nullptr ? latin1_equal(p_entry->cname, p_text) : latin1_equal(p_entry->name, p_text);
}

bool entry_matches(const StringName::Entry *p_entry, const String &p_text) {
	return p_entry->cname != nullptr ? latin1_equal(p_text, p_entry->cname) : p_entry->name == p_text;
}

// Under the table lock: the live entry of the text with a new reference taken, or null.
// An entry whose count already reached 0 is being released by another thread: skip it.
template <typename T>
StringName::Entry *find_entry(uint32_t p_hash, const T &p_text, bool p_static) {
	for (StringName::Entry *entry = table[p_hash & StringName::TABLE_MASK]; entry != nullptr; entry = entry->next) {
		if (entry->hash == p_hash && entry_matches(entry, p_text) && entry->refcount.ref()) {
			if (p_static) {
				entry->static_count.increment();
			}
			return entry;
		}
	}
	return nullptr;
}

void release_entry(StringName::Entry *p_entry) {
	if (p_entry->embedded) {
		p_entry->~Entry();
	} else {
		memdelete(p_entry);
	}
}

// Under the table lock: links a new entry, with one reference, at the head of its bucket.
void link_entry(StringName::Entry *p_entry, uint32_t p_hash, bool p_static) {
	p_entry->refcount.init();
	p_entry->static_count.set(p_static ? 1 : 0);
	p_entry->hash = p_hash;
	p_entry->idx = p_hash & StringName::TABLE_MASK;
	p_entry->next = table[p_entry->idx];
	p_entry->prev = nullptr;
	if (p_entry->next != nullptr) {
		p_entry->next->prev = p_entry;
	}
	table[p_entry->idx] = p_entry;
}

// Under the table lock: a new entry with one reference, at the head of its bucket.
StringName::Entry *insert_entry(uint32_t p_hash, bool p_static) {
	StringName::Entry *entry = memnew(StringName::Entry);
	link_entry(entry, p_hash, p_static);
	return entry;
}

// Skips 0, which a cache uses for "never made".
void advance_generation(std::atomic<uint32_t> &r_generation) {
	uint32_t next = r_generation.load(std::memory_order_relaxed) + 1;
	if (next == 0) {
		next = 1;
	}
	r_generation.store(next, std::memory_order_release);
}

} // namespace

std::atomic<uint32_t> StringName::_table_generation{ 0 };

void StringName::setup() {
	ERR_FAIL_COND(configured);
	MutexLock lock(table_mutex());
	for (uint32_t i = 0; i < TABLE_LEN; i++) {
		table[i] = nullptr;
	}
	advance_generation(_table_generation);
	configured = true;
}

void StringName::shutdown(bool p_verbose) {
	// Printed after the table lock is released: printing takes the engine-wide lock, which
	// class registration holds while it makes names.
	Vector<String> orphans;
	int64_t lost = 0;
	{
		MutexLock lock(table_mutex());
		for (uint32_t i = 0; i < TABLE_LEN; i++) {
			while (table[i] != nullptr) {
				Entry *entry = table[i];
				const uint32_t static_count = entry->static_count.get();
				const uint32_t total = entry->refcount.get();
				if (static_count != total) {
					lost++;
					if (p_verbose) {
						orphans.push_back("Orphan StringName: " + entry->get_name() + " (static: " + String::num_int64(static_count) +
								", total: " + String::num_int64(total) + ")");
					}
				}
				table[i] = entry->next;
				release_entry(entry);
			}
		}
		advance_generation(_table_generation);
		configured = false;
	}
	for (const String &line : orphans) {
		print_line(line);
	}
	if (lost > 0 && p_verbose) {
		print_line("StringName: " + String::num_int64(lost) + " unclaimed string names at exit.");
	}
}

bool StringName::is_configured() {
	return configured;
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);
	if (_data != nullptr && _data->refcount.unref()) {
		// The reports wait until the table lock is released: reporting takes the engine-wide
		// lock, which class registration holds while it makes names.
		bool static_released = false;
		String static_name;
		bool table_damaged = false;
		{
			MutexLock lock(table_mutex());
			if (_data->static_count.get() > 0) {
				static_released = true;
				static_name = _data->get_name();
			}
			if (_data->prev != nullptr) {
				_data->prev->next = _data->next;
			} else {
				table_damaged = table[_data->idx] != _data;
				table[_data->idx] = _data->next;
			}
			if (_data->next != nullptr) {
				_data->next->prev = _data->prev;
			}
			release_entry(_data);
		}
		if (static_released) {
			ERR_PRINT("BUG: Unreferenced static string to 0: " + static_name);
		}
		if (table_damaged) {
			ERR_PRINT("BUG!");
		}
	}
	_data = nullptr;
}

void StringName::_release_if_configured() {
	if (configured) {
		unref();
	}
}

uint32_t StringName::empty_hash() {
	static const uint32_t empty = String::hash("");
	return empty;
}

bool StringName::operator==(const String &p_name) const {
	if (_data == nullptr) {
		return p_name.is_empty();
	}
	return _data->cname != nullptr ? p_name == _data->cname : _data->name == p_name;
}

bool StringName::operator==(const char *p_name) const {
	if (_data == nullptr) {
		return p_name == nullptr || p_name[0] == 0;
	}
	if (p_name == nullptr) {
		return false;
	}
	return _data->cname != nullptr ? strcmp(_data->cname, p_name) == 0 : _data->name == p_name;
}

bool operator==(const String &p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const String &p_name, const StringName &p_string_name) {
	return !(p_string_name == p_name);
}

bool operator==(const char *p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const char *p_name, const StringName &p_string_name) {
	return !(p_string_name == p_name);
}

StringName::operator String() const {
	return _data != nullptr ? _data->get_name() : String();
}

StringName &StringName::operator=(const StringName &p_name) {
	if (this == &p_name) {
		return *this;
	}
	unref();
	// After shutdown the other name's entry is gone: never touch it.
	if (configured && p_name._data != nullptr && p_name._data->refcount.ref()) {
		_data = p_name._data;
	}
	return *this;
}

StringName &StringName::operator=(StringName &&p_name) {
	if (this == &p_name) {
		return *this;
	}
	unref();
	_data = p_name._data;
	p_name._data = nullptr;
	return *this;
}

StringName::StringName(const StringName &p_name) {
	ERR_FAIL_COND(!configured);
	if (p_name._data != nullptr && p_name._data->refcount.ref()) {
		_data = p_name._data;
	}
}

StringName::StringName(const char *p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name == nullptr || p_name[0] == 0) {
		return;
	}
	const uint32_t hash = String::hash(p_name);
	MutexLock lock(table_mutex());
	_data = find_entry(hash, p_name, p_static);
	if (_data == nullptr) {
		_data = insert_entry(hash, p_static);
		_data->name = String(p_name);
	}
}

StringName::StringName(const StaticCString &p_static_string, bool p_static) {
	ERR_FAIL_COND(!configured);
	ERR_FAIL_COND(!p_static_string.ptr || !p_static_string.ptr[0]);
	const uint32_t hash = String::hash(p_static_string.ptr);
	MutexLock lock(table_mutex());
	_data = find_entry(hash, p_static_string.ptr, p_static);
	if (_data == nullptr) {
		_data = insert_entry(hash, p_static);
		_data->cname = p_static_string.ptr;
	}
}

StringName::StringName(const String &p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name.is_empty()) {
		return;
	}
	const uint32_t hash = p_name.hash();
	MutexLock lock(table_mutex());
	_data = find_entry(hash, p_name, p_static);
	if (_data == nullptr) {
		_data = insert_entry(hash, p_static);
		_data->name = p_name;
	}
}

StringName StringName::create_static(const char *p_static_string, bool p_static) {
	if (p_static_string == nullptr || p_static_string[0] == 0) {
		return StringName();
	}
	return StringName(StaticCString::create(p_static_string), p_static);
}

void StringName::set_static_once(StringName &p_target, const char *p_text) {
	MutexLock lock(table_mutex());
	if (p_target._data == nullptr) {
		p_target = StringName(p_text, true);
	}
}

const StringName &StringNameConstant::_refresh() const {
	static const StringName empty;
	MutexLock lock(table_mutex());
	const uint32_t current = StringName::table_generation();
	if (generation.load(std::memory_order_relaxed) == current) {
		return name; // Another thread made it while this one waited for the lock.
	}
	// The old entry went with its table: forgotten, never released.
	name._data = nullptr;
	if (!configured || text == nullptr || text[0] == 0) {
		return empty;
	}
	const uint32_t hash = String::hash(text);
	StringName::Entry *entry = find_entry(hash, text, true);
	if (entry == nullptr) {
		entry = new (entry_storage) StringName::Entry;
		entry->cname = text;
		entry->embedded = true;
		link_entry(entry, hash, true);
	}
	name._data = entry;
	generation.store(current, std::memory_order_release);
	return name;
}

StringNameConstant::~StringNameConstant() {
	// A constant lives as long as the process. Its entry goes with the table (or with the
	// process): releasing it here would report a static name brought to 0, and an entry
	// inside the constant stays linked in a table that is still up.
	name._data = nullptr;
}

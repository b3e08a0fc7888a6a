#pragma once
// ResourceUID: the table from 64-bit resource ids to resource paths, which lets a resource
// file be named wherever it lies ("uid://" followed by the id in base 34).
//
// One instance is the engine singleton; a second one reports and stays unused. The table is
// filled from the project's id cache file (written by the editor, carried by the pack) and
// changed at run time by loaders, importers and scripts. Paths are kept as NUL-terminated
// UTF-8, the form in which the cache file holds them, and decoded when asked for.
//
// New ids are drawn from the crypto layer's random generator, seeded from the operating
// system's secure source: a colliding id would silently point two resources at one path, so
// they must not be predictable from a seed.
//
// The cache reader trusts nothing in the file: it checks every entry against the bytes the
// file still holds before reading or allocating, so that a damaged count or length ends the
// load with ERR_FILE_CORRUPT instead of looping or allocating gigabytes under the lock.
//
// Threads: loader threads and the main thread share the table. Every operation that reads
// or changes it holds the one recursive lock `mutex` for its whole length; create_id draws
// its random bytes under it too. The conversions between ids and texts touch nothing shared.

#include "core/crypto/crypto_core.h"
#include "core/object/object.h"
#include "core/os/error_list.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

class FileAccess;
template <typename T>
class Ref;

class ResourceUID : public Object {
	VXCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

private:
	struct Cache {
		CharString cs; // The path in UTF-8; empty for an empty path.
	};

	static ResourceUID *singleton;

	// Only the singleton draws ids: a second instance gets no generator.
	CryptoCore::RandomGenerator *crypto = nullptr;
	Mutex mutex;
	HashMap<ID, Cache> unique_ids;

protected:
	static void _bind_methods();

public:
	// "uid://" and the id in base 34; "uid://<invalid>" for a negative id.
	String id_to_text(ID p_id) const;
	// INVALID_ID for a text that is not an id text; never reports.
	ID text_to_id(const String &p_text) const;

	// A random id that is not registered; it is not registered by this call.
	ID create_id();
	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);

	// Reads the project's id cache file into the table, emptying the table first when
	// p_reset is set (at start-up) and merging otherwise (for an additional pack).
	Error load_from_cache(bool p_reset);
	// The reader behind load_from_cache, for a file the caller has opened.
	Error load_from_file(const Ref<FileAccess> &p_file, bool p_reset);

	// A "uid://" text becomes its registered path; any other text is returned unchanged.
	static String ensure_path(const String &p_uid_or_path);
	static String uid_to_path(const String &p_uid);
	// The id text of the resource at p_path, or the path itself when it has no id.
	static String path_to_uid(const String &p_path);
	// Where the project keeps the id cache file.
	static String get_cache_file();

	static ResourceUID *get_singleton() { return singleton; }

	ResourceUID();
	~ResourceUID() override;
};

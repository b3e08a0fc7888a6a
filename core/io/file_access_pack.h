#pragma once
// PackedData: the directory of every file that the mounted data packs provide.
//
// Files are keyed by the MD5 digest of their simplified path without "res://", split into
// two 64-bit halves, so a lookup costs one digest and one hash probe and the table never
// stores the path texts. Each entry names the PackSource that mounted it; opening a pack
// file asks that source for an accessor over the entry's bytes.
//
// Only the lookups the file layer needs live here so far, with a way to mount a source and
// add its files; reading pack files themselves is the work of the sources.
//
// Threads: the directory is filled during start-up (while packs are mounted) and only read
// afterwards, without a lock.

#include "core/io/file_access.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class PackSource;

class PackedData {
public:
	// The 16-byte digest of a pack path as two little-endian halves.
	struct PathMD5 {
		uint64_t a = 0;
		uint64_t b = 0;

		bool operator==(const PathMD5 &p_other) const { return a == p_other.a && b == p_other.b; }
		static uint32_t hash(const PathMD5 &p_key);
	};

	// Where one file of a pack lives.
	struct PackedFile {
		String pack; // Path of the pack file.
		uint64_t offset = 0;
		uint64_t size = 0;
		uint8_t md5[16] = {};
		PackSource *src = nullptr; // Not owned: the directory owns every mounted source.
		bool encrypted = false;
	};

private:
	static PackedData *singleton;

	HashMap<PathMD5, PackedFile, PathMD5> files;
	// Every folder that holds a pack file, simplified, without "res://" and trailing slash.
	HashSet<String> directories;
	Vector<PackSource *> sources; // Owned.
	bool disabled = false;

	// The path relative to the pack root: simplified, one leading "res://" removed.
	static String _pack_relative(const String &p_path);

public:
	// Null until the project settings make the directory at start-up.
	static PackedData *get_singleton() { return singleton; }

	// While set, every FileAccess operation ignores the packs.
	bool is_disabled() const { return disabled; }
	void set_disabled(bool p_disabled) { disabled = p_disabled; }

	// Takes ownership of a mounted source.
	void add_pack_source(PackSource *p_source);
	// Lists one file of a pack; a later pack replaces an earlier entry only when asked to.
	void add_path(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted);

	static PathMD5 path_key(const String &p_path);
	bool has_path(const String &p_path);
	// An accessor over the pack file's bytes, or null when no pack lists it or its source
	// refuses.
	Ref<FileAccess> try_open_path(const String &p_path);
	bool has_directory(const String &p_path);

	PackedData();
	~PackedData();
	PackedData(const PackedData &) = delete;
	PackedData &operator=(const PackedData &) = delete;
};

// A mounted pack: opens the files it listed in the directory.
class PackSource {
public:
	// p_path is the path as the caller of FileAccess::open passed it.
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) = 0;
	virtual ~PackSource() {}
};

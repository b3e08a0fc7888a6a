#pragma once
// PackedData: the registry of every file that the mounted data packs provide, and the
// accessors that read those files and list their folders.
//
// Files are keyed by the MD5 digest of their simplified path without "res://", split into
// two 64-bit halves, so a lookup costs one digest and one hash probe and the table never
// stores the path texts. Each entry names the PackSource that mounted it; opening a pack
// file asks that source for an accessor over the entry's bytes. A tree of folder nodes,
// built only when a path is first registered, serves listings; nodes live as long as the
// registry, so DirAccessPack can hold plain pointers into it.
//
// Mounting offers a container to each source in registration order. Later packs replace
// earlier files only when asked to; removal entries unregister a path.
//
// Threads: packs are mounted on the main thread during start-up; lookups run on any thread
// without a lock, so the registry must not change while they run.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class PackSource;

// The data pack format, shared by the reader and the writer.
constexpr uint32_t PACK_HEADER_MAGIC = 0x43505856; // "VXPC" read as a little-endian word.
constexpr uint32_t PACK_FORMAT_VERSION = 2;
constexpr uint32_t PACK_ENGINE_MAJOR = 4; // The newest engine whose packs we read.
constexpr uint32_t PACK_ENGINE_MINOR = 4;
constexpr uint32_t PACK_ENGINE_PATCH = 0;
constexpr uint32_t PACK_DIR_ENCRYPTED = 1 << 0; // Header flags.
constexpr uint32_t PACK_REL_FILEBASE = 1 << 1;
constexpr uint32_t PACK_FILE_ENCRYPTED = 1 << 0; // Entry flags.
constexpr uint32_t PACK_FILE_REMOVAL = 1 << 1;
constexpr uint32_t PACK_RESERVED_WORDS = 16;
constexpr uint64_t PACK_HEADER_SIZE = 100; // Up to and including the file count.
// The digest, length and IV in front of an encrypted entry's ciphertext.
constexpr uint64_t PACK_ENCRYPTED_HEADER_SIZE = 40;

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
		String pack;		 // Path of the container, as given to add_pack.
		uint64_t offset = 0; // Absolute; for an encrypted entry, the start of its block.
		uint64_t size = 0;	 // Plain size.
		uint8_t md5[16] = {};
		PackSource *src = nullptr; // Not owned: the registry owns every source.
		bool encrypted = false;
	};

	// One folder of the mounted paths. Never removed before the registry goes.
	struct PackedDir {
		PackedDir *parent = nullptr;
		String name;
		HashMap<String, PackedDir *> subdirs; // Iterates in insertion order.
		HashSet<String> files;				  // Names of the files directly inside.
	};

private:
	static PackedData *singleton;

	HashMap<PathMD5, PackedFile, PathMD5> files;
	Vector<PackSource *> sources; // Owned, in registration order.
	PackedDir *root = nullptr;
	bool disabled = false;

	// The folder node of a normalized path's folder part, made when p_create is set; null
	// when a component is missing and p_create is clear.
	PackedDir *_walk_dirs(const String &p_normalized, bool p_create);
	void _free_packed_dirs(PackedDir *p_dir);

public:
	// The path relative to the pack root: simplified, one leading "res://" removed.
	static String normalize_path(const String &p_path);
	static PathMD5 path_key(const String &p_path);

	// Null until start-up makes the registry.
	static PackedData *get_singleton() { return singleton; }

	// While set, FileAccess and pack mounting ignore the registry.
	bool is_disabled() const { return disabled; }
	void set_disabled(bool p_disabled) { disabled = p_disabled; }

	// Takes ownership of a source; a null one is ignored.
	void add_pack_source(PackSource *p_source);
	// Offers the container to each source in turn; ERR_FILE_UNRECOGNIZED when none mounts it.
	Error add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset);
	// The project's mounting entry point: mounts a pack and, once one is mounted, makes
	// DirAccessPack the accessor of "res://" folders. False when the registry is disabled,
	// for "res://" itself, or when no source mounts the pack. The project settings call it
	// at start-up (the main pack, offset 0) and when a script loads a further pack.
	bool load_resource_pack(const String &p_path, bool p_replace_files, uint64_t p_offset);

	// Registers one file; an existing registration is replaced only with p_replace_files.
	// p_md5 may be null (16 zero bytes).
	void add_path(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted);
	// Unregisters one file; its folders stay.
	void remove_path(const String &p_path);

	bool has_path(const String &p_path);
	// An accessor over the pack file's bytes, or null when no pack lists it or its source
	// refuses.
	Ref<FileAccess> try_open_path(const String &p_path);
	// Whether a folder of the mounted paths is at p_path ("res://" once anything is mounted).
	bool has_directory(const String &p_path);
	const PackedDir *get_root() const { return root; }

	PackedData();
	~PackedData();
	PackedData(const PackedData &) = delete;
	PackedData &operator=(const PackedData &) = delete;
};

// A kind of container that can be mounted, and the opener of the files it registered.
class PackSource {
public:
	// Mounts the container at p_path when this source recognizes it; false otherwise.
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) = 0;
	// p_path is the path as the caller of FileAccess::open passed it.
	virtual Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) = 0;
	virtual ~PackSource() {}
};

// The data pack ("VXPC") reader. See pack_source_pck.cpp for the format checks.
class PackedSourcePCK : public PackSource {
public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;
};

// Mounts the project's plain folder as "res://", so that further packs can be laid over a
// project that is not itself packed.
class PackedSourceDirectory : public PackSource {
	void add_directory(const String &p_path, bool p_replace_files);

public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;
};

// One pack entry as a read-only file of its own: positions start at the entry's first byte
// and reads never run past its end. Encrypted entries are decrypted whole when opened.
class FileAccessPack : public FileAccess {
	VXCLASS(FileAccessPack, FileAccess);

	PackedData::PackedFile pf;
	mutable uint64_t pos = 0;
	mutable bool eof = false; // A read or seek went past the entry's end.
	uint64_t off = 0;		  // Where the entry's first byte lies in f.
	Ref<FileAccess> f;		  // The container, or the decrypting accessor over it.

protected:
	uint64_t _get_modified_time(const String &) override { return 0; }
	BitField<UnixPermissionFlags> _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, BitField<UnixPermissionFlags>) override { return FAILED; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	Error open_internal(const String &p_path, int32_t p_mode_flags) override;

public:
	bool is_open() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return pf.size; }
	bool eof_reached() const override { return eof; }

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	void set_big_endian(bool p_big_endian) override;

	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override;
	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override { f.unref(); }
	bool file_exists(const String &) override { return false; }

	FileAccessPack(const String &p_path, const PackedData::PackedFile &p_file);
	FileAccessPack() {}
};

// The folders of the mounted paths, read-only. Starts at the tree's root. Holds a pointer
// into the registry's tree, so it must not outlive the registry (which lives until shutdown).
class DirAccessPack : public DirAccess {
	VXCLASS(DirAccessPack, DirAccess);

	const PackedData::PackedDir *current = nullptr;
	Vector<String> list_dirs;
	Vector<String> list_files;
	int32_t list_dir_pos = 0;
	int32_t list_file_pos = 0;
	bool cdir = false; // The name the listing returned last is a folder.

	const PackedData::PackedDir *_find_dir(const String &p_dir) const;

public:
	Error list_dir_begin() override;
	String get_next_entry() override;
	bool current_is_dir() const override { return cdir; }
	bool current_entry_is_hidden() const override { return false; }
	void list_dir_end() override;

	int32_t count_drives() override { return 0; }
	String get_drive_at(int32_t) override { return String(); }

	Error change_dir(String p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;
	Error make_dir(String) override { return ERR_UNAVAILABLE; }

	bool file_exists(String p_file) override;
	bool dir_exists(String p_dir) override;
	uint64_t get_space_left() override { return 0; }

	Error rename(String, String) override { return ERR_UNAVAILABLE; }
	Error remove(String) override { return ERR_UNAVAILABLE; }

	bool is_link(String) override { return false; }
	String read_link(String p_file) override { return p_file; }
	Error create_link(String, String) override { return FAILED; }

	String get_filesystem_type() const override { return "PCK"; }

	DirAccessPack();
};

#pragma once
// Zip archives as data packs: ZipArchive is a pack source that mounts archives named
// "*.zip" or "*.pcz" and registers every member under "res://" followed by its stored name;
// FileAccessZip reads one member as a read-only file.
//
// minizip does the archive format. Each mounted archive keeps one handle open for as long
// as the source lives; each FileAccessZip opens a handle of its own on its member, so
// several members can be read at once on different threads. All archive bytes go through
// FileAccess (zip_io.h), so archives inside packs and in memory work like files on disk.
//
// Threads: `files` and `packages` change only while mounting, on the main thread; lookups
// and member reads run on any thread without a lock, as for the rest of the pack registry.

#include "core/io/file_access_pack.h"

#include <minizip/unzip.h>

class ZipArchive : public PackSource {
public:
	// One mounted archive.
	struct Package {
		String filename;		 // The archive's path as mounted.
		unzFile zfile = nullptr; // Open from mounting until the source is destroyed.
	};

	// Where one member lives.
	struct File {
		int32_t package = -1; // Index into `packages`.
		unz64_file_pos file_pos = {};
	};

private:
	static ZipArchive *instance;

	Vector<Package> packages;
	// Keyed by "res://" followed by the member's name as stored, not normalized.
	HashMap<String, File> files;

public:
	// Made on the first request. The pack registry that it is added to owns it.
	static ZipArchive *get_singleton();

	bool file_exists(const String &p_name) const { return files.has(p_name); }

	// A handle of its own on the member at p_file with the member open for reading, or null
	// (reported). Give it back with close_handle.
	unzFile get_file_handle(const String &p_file) const;
	void close_handle(unzFile p_file) const;

	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFile *p_file) override;

	ZipArchive();
	~ZipArchive() override;
	ZipArchive(const ZipArchive &) = delete;
	ZipArchive &operator=(const ZipArchive &) = delete;
};

// One archive member as a read-only file. Seeking backwards in a compressed member restarts
// its decompression, so seeks are cheap forwards and cost a re-read backwards.
class FileAccessZip : public FileAccess {
	VXCLASS(FileAccessZip, FileAccess);

	unzFile zfile = nullptr; // Positioned on the member, which is open; null while closed.
	unz_file_info64 file_info = {};
	mutable bool at_eof = false;

	void _close();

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
	bool is_open() const override { return zfile != nullptr; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override;
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override;
	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override { _close(); }
	bool file_exists(const String &) override { return false; }

	FileAccessZip(const String &p_path, const PackedData::PackedFile &p_file);
	FileAccessZip() {}
	~FileAccessZip() override { _close(); }
};

#pragma once
// FileAccessMemory: a file over a byte block the caller owns, so that readers written
// against FileAccess parse data already in memory. Writes overwrite bytes inside the block;
// the block never grows, and no read or write touches a byte outside it, whatever the
// position says after a seek.
//
// Files can also be opened by path from a process-wide registry of named blocks; nothing
// in the engine registers any yet, so by default every path is absent.
//
// Threads: one thread per accessor; several accessors may read one block at once. The
// registry is filled before use and only read afterwards.

#include "core/io/file_access.h"
#include "core/templates/hash_map.h"

class FileAccessMemory : public FileAccess {
	VXCLASS(FileAccessMemory, FileAccess);

	uint8_t *data = nullptr; // Not owned; null while closed.
	uint64_t length = 0;
	mutable uint64_t pos = 0; // Moved by the logically const readers.
	// Set by a read that came up short, as on every other accessor: the text readers stop
	// on it, and a position merely at the end must not cost them the last byte they read.
	mutable bool eof = false;

	// Named blocks for opening by path; null until the first registration.
	static HashMap<String, Vector<uint8_t>> *files;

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
	// Registers (or replaces) a named block that open_internal can then find by path.
	static void register_file(const String &p_name, const Vector<uint8_t> &p_data);
	// Drops every registered block.
	static void cleanup();

	// Works on the caller's block from its start; the caller keeps it alive meanwhile.
	Error open_custom(const uint8_t *p_data, uint64_t p_len);

	bool is_open() const override { return data != nullptr; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override { return eof; }

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override;

	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	// The block stays attached: memory files are open for as long as they live.
	void close() override {}
	bool file_exists(const String &p_name) override;

	FileAccessMemory() {}
};

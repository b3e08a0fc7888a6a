#pragma once
// FileAccessWindowsPipe: a pipe as a FileAccess. It serves the pipes to a child's standard
// streams that OS::execute_with_pipe hands back (adopted with open_existing) and the local
// named pipes that scripts open as "pipe://name".
//
// A pipe has no position and no end: seeking does nothing, the length is the number of
// bytes waiting, and a read answers what arrived. A pipe made non-blocking answers a read
// at once, with 0 bytes when nothing is waiting. "pipe://" paths first try to connect to an
// existing pipe of that name and otherwise create it, as its server, without waiting for a
// client.
//
// Threads: an accessor is used by one thread at a time.

#include "core/io/file_access.h"

class FileAccessWindowsPipe : public FileAccess {
	VXCLASS(FileAccessWindowsPipe, FileAccess);

	// The ends read from and written to (void * to keep <windows.h> out of this header);
	// one handle serves both for a named pipe.
	void *fd[2] = { nullptr, nullptr };
	mutable Error last_error = OK;
	String path;	 // The system name of a named pipe.
	String path_src; // As given to open_internal; empty for adopted handles.

	void _close();

protected:
	uint64_t _get_modified_time(const String &) override { return 0; }
	BitField<UnixPermissionFlags> _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, BitField<UnixPermissionFlags>) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }

	Error open_internal(const String &p_path, int32_t p_mode_flags) override;

public:
	// Adopts two pipe handles (HANDLE; the write end may be null), owning them from now on.
	Error open_existing(void *p_read, void *p_write, bool p_blocking);

	bool is_open() const override { return fd[0] != nullptr || fd[1] != nullptr; }
	String get_path() const override { return path_src; }
	String get_path_absolute() const override { return path_src; }
	// The system name of the pipe that open_internal opened or created.
	String get_pipe_name() const { return path; }

	void seek(uint64_t) override {}
	void seek_end(int64_t = 0) override {}
	uint64_t get_position() const override { return 0; }
	// The bytes waiting to be read.
	uint64_t get_length() const override;
	bool eof_reached() const override { return false; }

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override { return last_error; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override {}

	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override { _close(); }
	bool file_exists(const String &) override { return false; }

	FileAccessWindowsPipe() {}
	~FileAccessWindowsPipe() override;
};

#pragma once
// FileAccessWindows: the engine's disk files on Windows.
//
// A C run-time stream opened on the long-path ("\\?\") UTF-16 form of the path, so that
// paths past the classic 260 characters work. C streams need a flush or a seek between a
// write and a read on one stream; the accessor remembers its previous operation and puts
// them in for update modes. Reserved device names ("con", "nul", "com1", ...) are refused
// before anything is opened.
//
// Safe save: while it is on, a file opened only for writing is written to a fresh temporary
// file beside the target, and close() puts the temporary in place of the target in one
// replacement, retrying for about a second when another program holds the target. A save
// whose bytes did not all reach the temporary, or whose replacement never succeeds, leaves
// the target as it was, reports, calls the close-failure hook and leaves ERR_FILE_CANT_WRITE
// in get_error().
//
// Threads: an accessor is used by one thread at a time. The safe-save switch and the hook
// are atomic: settings may change them while other threads open and close files.

#include "core/io/file_access.h"

#include <atomic>
#include <cstdio>

class FileAccessWindows : public FileAccess {
	VXCLASS(FileAccessWindows, FileAccess);

public:
	// Told the target's path when a safe save could not replace it.
	typedef void (*CloseFailNotify)(const String &p_target);

private:
	FILE *f = nullptr;
	int32_t flags = 0;
	// 0 none, 1 read, 2 write: what the stream did last, for the update-mode switches.
	mutable int32_t prev_op = 0;
	mutable Error last_error = OK;
	String path;	  // Native path in use: the temporary file during a safe save.
	String path_src;  // As given to open_internal.
	String save_path; // Native path of the real target during a safe save; else empty.

	static std::atomic<bool> safe_save_enabled;
	static std::atomic<CloseFailNotify> close_fail_notify;

	void _close();
	void check_errors() const;
	// Puts the finished temporary in place of the target, or keeps the target and reports.
	void _finish_safe_save(bool p_written);

protected:
	uint64_t _get_modified_time(const String &p_file) override;
	BitField<UnixPermissionFlags> _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, BitField<UnixPermissionFlags>) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	// The absolute, simplified, "\\?\"-prefixed native path of an engine path.
	String fix_path(const String &p_path) const override;
	Error open_internal(const String &p_path, int32_t p_mode_flags) override;

public:
	static void initialize();
	static void finalize();
	// True when the path's file part names a reserved device.
	static bool is_path_invalid(const String &p_path);
	static void set_safe_save(bool p_enabled) { safe_save_enabled = p_enabled; }
	static bool is_safe_save_enabled() { return safe_save_enabled.load(); }
	static void set_close_fail_notify(CloseFailNotify p_notify) { close_fail_notify = p_notify; }

	bool is_open() const override { return f != nullptr; }
	String get_path() const override { return path_src; }
	// The native path in engine form (during a safe save, the temporary file's).
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override { return last_error; }
	Error resize(int64_t p_length) override;
	void flush() override;

	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;
	bool file_exists(const String &p_name) override;

	FileAccessWindows() {}
	~FileAccessWindows() override;
};

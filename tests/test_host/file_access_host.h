#pragma once
// The test executables' file accessors, written on the C++ standard library only, so that
// every test of the file layer runs natively and under Wine alike.
//
// FileAccessTestHost is a C stdio stream with 64-bit positions. Attributes come from
// std::filesystem as far as it can answer: the modification time, the permission bits (on
// Windows only the read-only state stands behind them), and the read-only state derived from
// the owner's write bit. The hidden attribute has no portable form: it reads false and
// cannot be set.

#include "core/io/file_access.h"

#include <cstdio>

class FileAccessTestHost : public FileAccess {
	VXCLASS(FileAccessTestHost, FileAccess);

	FILE *f = nullptr;
	String path;		  // As the caller gave it.
	String path_absolute; // After fix_path.
	mutable bool eof = false;
	mutable Error last_error = OK;
	// C streams need a seek between a read and a write in either order.
	enum class LastOp {
		NONE,
		READ,
		WRITE,
	};
	mutable LastOp last_op = LastOp::NONE;
	void _switch_to(LastOp p_op) const;

protected:
	uint64_t _get_modified_time(const String &p_file) override;
	BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;
	Error open_internal(const String &p_path, int32_t p_mode_flags) override;

public:
	bool is_open() const override { return f != nullptr; }
	String get_path() const override { return path; }
	String get_path_absolute() const override { return path_absolute; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override { return eof; }

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override { return last_error; }
	Error resize(int64_t p_length) override;
	void flush() override;

	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override;
	bool file_exists(const String &p_name) override;

	~FileAccessTestHost() override;
};

// Registers the accessors for every access type; test_main calls it after the OS layer is up.
void register_test_host_file_access();

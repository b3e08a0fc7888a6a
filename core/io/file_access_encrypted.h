#pragma once
// FileAccessEncrypted: a file laid over another, open accessor (the base) that holds an
// encrypted block: optional magic "VXEC", the MD5 of the plain data, the u64 plain length N,
// a 16-byte IV, then the plain data padded with zeros to a multiple of 16 and encrypted with
// AES-256 in CFB-128 mode.
//
// The whole content lives in memory: reading decrypts and checks the block completely when
// it is opened, so a wrong key or a damaged block never yields a byte; writing collects
// everything and encrypts it into the base when the accessor closes. That keeps the cipher
// stream simple (one pass, one IV) at the price of memory equal to the plain size, which
// suits its users: pack directories and entries, configuration files and scripts.
//
// The stored length is never trusted: it must fit in what the base still holds before any
// memory is taken for it. The key is wiped when the accessor closes.
//
// Threads: one thread at a time per accessor.

#include "core/io/file_access.h"

class FileAccessEncrypted : public FileAccess {
	VXCLASS(FileAccessEncrypted, FileAccess);

public:
	enum Mode : int32_t {
		MODE_READ = 0,
		MODE_WRITE_AES256 = 1,
		MODE_MAX = 2,
	};

	static constexpr uint32_t MAGIC = 0x43455856; // "VXEC" read as a little-endian word.
	// The digest, the length and the IV that precede the ciphertext.
	static constexpr uint64_t HEADER_SIZE = 16 + 8 + 16;

private:
	Vector<uint8_t> iv;
	Vector<uint8_t> key;
	bool writing = false;
	Ref<FileAccess> file; // The base; set only while open.
	uint64_t base = 0;	  // Where the ciphertext starts in the base (read mode).
	uint64_t length = 0;  // The plain length N (read mode).
	Vector<uint8_t> data; // The whole plain content.
	mutable uint64_t pos = 0;
	mutable bool eofed = false;
	bool use_magic = true;

	Error _read_block(const Ref<FileAccess> &p_base);
	void _close();
	void _forget_key();

protected:
	uint64_t _get_modified_time(const String &) override { return 0; }
	BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;
	// Opened only through open_and_parse.
	Error open_internal(const String &, int32_t) override { return OK; }

public:
	// Reads and checks the block at the base's position (MODE_READ), or prepares to write
	// one there at close. An empty p_iv makes a fresh random IV for writing.
	Error open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	// The key is the 32 lowercase hexadecimal characters of the password's MD5.
	Error open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode);

	bool is_open() const override { return file.is_valid(); }
	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return uint64_t(data.size()); }
	bool eof_reached() const override { return eofed; }

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override { return eofed ? ERR_FILE_EOF : OK; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override;
	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override { _close(); }
	bool file_exists(const String &p_name) override;

	FileAccessEncrypted() {}
	~FileAccessEncrypted() override;
};

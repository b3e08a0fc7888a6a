#pragma once
// FileAccess: the one way the engine reads and writes files.
//
// A concrete accessor (the platform's disk files and pipes, a file inside a mounted pack, a
// memory buffer, a zip member, the compressed and encrypted wrappers) supplies a handful of
// primitives: open, seek, position, length, raw byte reads and writes, and its error state.
// This base class builds every typed encoding the engine's formats use on top of them:
// fixed-width integers and floats in either byte order, half floats, text lines, tokens, CSV
// records, length-prefixed strings, whole-file text and single binary-encoded values. Each
// typed value costs exactly one primitive call and no allocation, so formats that read
// field by field stay cheap whatever the accessor.
//
// Short reads are not errors at this level: the missing bytes read as zero and the caller
// asks eof_reached() or get_error(). Writers answer false when the primitive refused bytes.
//
// Accessors are made per path family through a factory table that the platform layer fills
// at start-up (make_default); FileAccess::open looks in the mounted packs first for reads and
// goes to the platform otherwise. "res://" and "user://" paths are translated to real folders
// by fix_path just before the platform touches the operating system.
//
// Threads: an accessor carries no lock and is used by one thread at a time; its reference
// count is atomic, so references may be copied and released anywhere. The static services
// may be called from any thread: they only read the factory table (written during start-up)
// and work on accessors of their own. The script-facing opening functions leave their result
// in a per-thread last-open error.

#include "core/object/bit_field.h"
#include "core/object/ref_counted.h"
#include "core/os/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class Variant;

class FileAccess : public RefCounted {
	VXCLASS(FileAccess, RefCounted);

public:
	// The path family an accessor serves; shared with DirAccess, which knows the first three.
	enum AccessType : int32_t {
		ACCESS_RESOURCES = 0,  // "res://" and "uid://"
		ACCESS_USERDATA = 1,   // "user://"
		ACCESS_FILESYSTEM = 2, // operating-system paths
		ACCESS_PIPE = 3,	   // "pipe://", files only
		ACCESS_MAX = 4,
	};

	// Open modes; bit 2 is the write bit, which also decides whether the packs are consulted.
	enum ModeFlags : int32_t {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
	};

	// The block compression of the compressed-file wrapper, as scripts name it.
	enum CompressionMode : int32_t {
		COMPRESSION_FASTLZ = 0,
		COMPRESSION_DEFLATE = 1,
		COMPRESSION_ZSTD = 2,
		COMPRESSION_GZIP = 3,
		COMPRESSION_BROTLI = 4,
	};

	enum UnixPermissionFlags : int64_t {
		UNIX_EXECUTE_OTHER = 0x001,
		UNIX_WRITE_OTHER = 0x002,
		UNIX_READ_OTHER = 0x004,
		UNIX_EXECUTE_GROUP = 0x008,
		UNIX_WRITE_GROUP = 0x010,
		UNIX_READ_GROUP = 0x020,
		UNIX_EXECUTE_OWNER = 0x040,
		UNIX_WRITE_OWNER = 0x080,
		UNIX_READ_OWNER = 0x100,
		UNIX_RESTRICTED_DELETE = 0x200,
		UNIX_SET_GROUP_ID = 0x400,
		UNIX_SET_USER_ID = 0x800,
	};

	typedef Ref<FileAccess> (*CreateFunc)();

	// Multi-byte values are read and written big-endian while set. Callers set it per file.
	bool big_endian = false;
	// get_real reads 64-bit floats while set (for files that store doubles).
	bool real_is_double = false;

private:
	AccessType _access_type = ACCESS_FILESYSTEM;
	bool _is_temp_file = false;
	bool _temp_keep_after_use = false;
	String _temp_path; // Absolute path of the temporary file this accessor owns.

	// One factory per access type; filled by the platform layer before the first open.
	static CreateFunc create_func[ACCESS_MAX];

	template <typename T>
	static Ref<FileAccess> _create_builtin() {
		return memnew(T);
	}

protected:
	static void _bind_methods();
	// The older script signatures: the writers without their result, and open_encrypted
	// without an IV. Scripts compiled against them still find them.
	static void _bind_compatibility_methods();
	void _store_8_bind_compat(uint8_t p_dest);
	void _store_16_bind_compat(uint16_t p_dest);
	void _store_32_bind_compat(uint32_t p_dest);
	void _store_64_bind_compat(uint64_t p_dest);
	void _store_half_bind_compat(float p_dest);
	void _store_float_bind_compat(float p_dest);
	void _store_double_bind_compat(double p_dest);
	void _store_real_bind_compat(float p_real);
	void _store_buffer_bind_compat(const Vector<uint8_t> &p_buffer);
	void _store_line_bind_compat(const String &p_line);
	void _store_csv_line_bind_compat(const Vector<String> &p_values, const String &p_delim);
	void _store_string_bind_compat(const String &p_string);
	void _store_var_bind_compat(const Variant &p_var, bool p_full_objects);
	void _store_pascal_string_bind_compat(const String &p_string);
	static Ref<FileAccess> _open_encrypted_bind_compat(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key);

	AccessType get_access_type() const { return _access_type; }

	// Attribute primitives, asked of an unopened accessor by the static queries below.
	virtual uint64_t _get_modified_time(const String &p_file) = 0;
	virtual BitField<UnixPermissionFlags> _get_unix_permissions(const String &p_file) = 0;
	virtual Error _set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) = 0;
	virtual bool _get_hidden_attribute(const String &p_file) = 0;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) = 0;
	virtual bool _get_read_only_attribute(const String &p_file) = 0;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) = 0;

	// Translates "res://", "uid://" and "user://" paths for this accessor's family into
	// operating-system paths; backslashes become slashes.
	virtual String fix_path(const String &p_path) const;
	virtual Error open_internal(const String &p_path, int32_t p_mode_flags) = 0;
	virtual void _set_access_type(AccessType p_access) { _access_type = p_access; }

public:
	virtual bool is_open() const = 0;
	virtual String get_path() const { return String(); }
	virtual String get_path_absolute() const { return String(); }

	virtual void seek(uint64_t p_position) = 0;
	// Moves to p_position bytes from the end (p_position is usually 0 or negative).
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	// True once a read has tried to go past the end.
	virtual bool eof_reached() const = 0;

	virtual uint8_t get_8() const;
	virtual uint16_t get_16() const;
	virtual uint32_t get_32() const;
	virtual uint64_t get_64() const;
	virtual float get_half() const;
	virtual float get_float() const;
	virtual double get_double() const;
	virtual float get_real() const;

	// The raw read primitive: reads up to p_length bytes and answers how many arrived.
	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	// Up to p_length bytes; shorter at the end of the file, empty on a negative length.
	Vector<uint8_t> get_buffer(int64_t p_length) const;

	// One line without its ending (LF or a 0 byte); carriage returns are dropped.
	virtual String get_line() const;
	// The next run of bytes above the space character.
	virtual String get_token() const;
	// One CSV record, quoted fields spanning lines included.
	virtual Vector<String> get_csv_line(const String &p_delim = ",") const;
	// The rest of the file from the current position, which must be 0 for it to succeed.
	virtual String get_as_utf8_string(bool p_skip_cr = false) const;
	// The whole file as text, wherever the accessor stands; the position is kept.
	String get_as_text(bool p_skip_cr = false) const;

	virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian() const { return big_endian; }

	virtual Error get_error() const = 0;
	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;

	virtual bool store_8(uint8_t p_dest);
	virtual bool store_16(uint16_t p_dest);
	virtual bool store_32(uint32_t p_dest);
	virtual bool store_64(uint64_t p_dest);
	virtual bool store_half(float p_dest);
	virtual bool store_float(float p_dest);
	virtual bool store_double(double p_dest);
	// Always 32 bits, whatever real_is_double says.
	virtual bool store_real(float p_real);

	// UTF-8 without terminator or byte-order mark.
	virtual bool store_string(const String &p_string);
	// The text and one line feed.
	virtual bool store_line(const String &p_line);
	virtual bool store_csv_line(const Vector<String> &p_values, const String &p_delim = ",");
	// A 32-bit byte count, then the UTF-8 bytes.
	virtual bool store_pascal_string(const String &p_string);
	virtual String get_pascal_string();

	// The raw write primitive: true only when every byte was accepted.
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;
	bool store_buffer(const Vector<uint8_t> &p_buffer);

	// One value in the binary Variant encoding behind a 32-bit length.
	Variant get_var(bool p_allow_objects = false) const;
	bool store_var(const Variant &p_var, bool p_full_objects = false);

	virtual void close() = 0;
	// Asked of an unopened accessor; opens nothing.
	virtual bool file_exists(const String &p_name) = 0;
	virtual Error reopen(const String &p_path, int32_t p_mode_flags);

	// Factories and opening.
	static Ref<FileAccess> create(AccessType p_access);
	static Ref<FileAccess> create_for_path(const String &p_path);
	static CreateFunc get_create_func(AccessType p_access);
	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	static Ref<FileAccess> open(const String &p_path, int32_t p_mode_flags, Error *r_error = nullptr);
	// A block-compressed file (magic "VCPF", 4,096-byte blocks); the mode matters when writing.
	static Ref<FileAccess> open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ, Error *r_error = nullptr);
	static bool exists(const String &p_name);

	static uint64_t get_modified_time(const String &p_file);
	static BitField<UnixPermissionFlags> get_unix_permissions(const String &p_file);
	static Error set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions);
	static bool get_hidden_attribute(const String &p_file);
	static Error set_hidden_attribute(const String &p_file, bool p_hidden);
	static bool get_read_only_attribute(const String &p_file);
	static Error set_read_only_attribute(const String &p_file, bool p_ro);

	// A new file in the operating system's temporary folder, deleted with its last reference
	// unless p_keep is set.
	static Ref<FileAccess> create_temp(int32_t p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false, Error *r_error = nullptr);

	static Vector<uint8_t> get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);
	// Lowercase hexadecimal digests of a file's bytes; empty when it cannot be opened.
	static String get_md5(const String &p_file);
	static String get_sha256(const String &p_file);

	// The script forms: they report nothing and leave their result in the calling thread's
	// last-open error.
	static Ref<FileAccess> _open(const String &p_path, ModeFlags p_mode_flags);
	static Ref<FileAccess> _open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	static Ref<FileAccess> _open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass);
	static Ref<FileAccess> _open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ);
	static Ref<FileAccess> _create_temp(int32_t p_mode_flags, const String &p_prefix = "", const String &p_extension = "", bool p_keep = false);
	static Vector<uint8_t> _get_file_as_bytes(const String &p_path);
	static String _get_file_as_string(const String &p_path);
	// The calling thread's last script-level opening result.
	static Error get_open_error();

	FileAccess() {}
	virtual ~FileAccess();
};

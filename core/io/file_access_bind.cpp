// FileAccess's script face: the static opening and query functions, the instance reads and
// writes, the big_endian property and the three enumerations. Every bind goes through the
// generic binders, so a script call on a virtual runs the accessor's own override.

#include "core/io/file_access.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/variant.h"

VARIANT_ENUM_CAST(FileAccess::ModeFlags)
VARIANT_ENUM_CAST(FileAccess::CompressionMode)
VARIANT_BITFIELD_CAST(FileAccess::UnixPermissionFlags)

void FileAccess::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_static_method(cls, "open", &FileAccess::_open);
	ClassDB::bind_static_method(cls, "open_encrypted", &FileAccess::_open_encrypted, Vector<uint8_t>());
	ClassDB::bind_static_method(cls, "open_encrypted_with_pass", &FileAccess::_open_encrypted_with_pass);
	ClassDB::bind_static_method(cls, "open_compressed", &FileAccess::_open_compressed, COMPRESSION_FASTLZ);
	ClassDB::bind_static_method(cls, "get_open_error", &FileAccess::get_open_error);
	ClassDB::bind_static_method(cls, "create_temp", &FileAccess::_create_temp, String(), String(), false);
	ClassDB::bind_static_method(cls, "get_file_as_bytes", &FileAccess::_get_file_as_bytes);
	ClassDB::bind_static_method(cls, "get_file_as_string", &FileAccess::_get_file_as_string);
	ClassDB::bind_static_method(cls, "get_md5", &FileAccess::get_md5);
	ClassDB::bind_static_method(cls, "get_sha256", &FileAccess::get_sha256);
	ClassDB::bind_static_method(cls, "file_exists", &FileAccess::exists);
	ClassDB::bind_static_method(cls, "get_modified_time", &FileAccess::get_modified_time);
	ClassDB::bind_static_method(cls, "get_unix_permissions", &FileAccess::get_unix_permissions);
	ClassDB::bind_static_method(cls, "set_unix_permissions", &FileAccess::set_unix_permissions);
	ClassDB::bind_static_method(cls, "get_hidden_attribute", &FileAccess::get_hidden_attribute);
	ClassDB::bind_static_method(cls, "set_hidden_attribute", &FileAccess::set_hidden_attribute);
	ClassDB::bind_static_method(cls, "set_read_only_attribute", &FileAccess::set_read_only_attribute);
	ClassDB::bind_static_method(cls, "get_read_only_attribute", &FileAccess::get_read_only_attribute);

	ClassDB::bind_method("resize", &FileAccess::resize);
	ClassDB::bind_method("flush", &FileAccess::flush);
	ClassDB::bind_method("get_path", &FileAccess::get_path);
	ClassDB::bind_method("get_path_absolute", &FileAccess::get_path_absolute);
	ClassDB::bind_method("is_open", &FileAccess::is_open);
	ClassDB::bind_method("seek", &FileAccess::seek);
	ClassDB::bind_method("seek_end", &FileAccess::seek_end, int64_t(0));
	ClassDB::bind_method("get_position", &FileAccess::get_position);
	ClassDB::bind_method("get_length", &FileAccess::get_length);
	ClassDB::bind_method("eof_reached", &FileAccess::eof_reached);
	ClassDB::bind_method("get_8", &FileAccess::get_8);
	ClassDB::bind_method("get_16", &FileAccess::get_16);
	ClassDB::bind_method("get_32", &FileAccess::get_32);
	ClassDB::bind_method("get_64", &FileAccess::get_64);
	ClassDB::bind_method("get_half", &FileAccess::get_half);
	ClassDB::bind_method("get_float", &FileAccess::get_float);
	ClassDB::bind_method("get_double", &FileAccess::get_double);
	ClassDB::bind_method("get_real", &FileAccess::get_real);
	ClassDB::bind_method("get_buffer", static_cast<Vector<uint8_t> (FileAccess::*)(int64_t) const>(&FileAccess::get_buffer));
	ClassDB::bind_method("get_line", &FileAccess::get_line);
	ClassDB::bind_method("get_csv_line", &FileAccess::get_csv_line, String(","));
	ClassDB::bind_method("get_as_text", &FileAccess::get_as_text, false);
	ClassDB::bind_method("is_big_endian", &FileAccess::is_big_endian);
	ClassDB::bind_method("set_big_endian", &FileAccess::set_big_endian);
	ClassDB::bind_method("get_error", &FileAccess::get_error);
	ClassDB::bind_method("get_var", &FileAccess::get_var, false);
	ClassDB::bind_method("get_pascal_string", &FileAccess::get_pascal_string);
	ClassDB::bind_method("close", &FileAccess::close);

	ClassDB::bind_method("store_8", &FileAccess::store_8);
	ClassDB::bind_method("store_16", &FileAccess::store_16);
	ClassDB::bind_method("store_32", &FileAccess::store_32);
	ClassDB::bind_method("store_64", &FileAccess::store_64);
	ClassDB::bind_method("store_half", &FileAccess::store_half);
	ClassDB::bind_method("store_float", &FileAccess::store_float);
	ClassDB::bind_method("store_double", &FileAccess::store_double);
	ClassDB::bind_method("store_real", &FileAccess::store_real);
	ClassDB::bind_method("store_buffer", static_cast<bool (FileAccess::*)(const Vector<uint8_t> &)>(&FileAccess::store_buffer));
	ClassDB::bind_method("store_line", &FileAccess::store_line);
	ClassDB::bind_method("store_csv_line", &FileAccess::store_csv_line, String(","));
	ClassDB::bind_method("store_string", &FileAccess::store_string);
	ClassDB::bind_method("store_var", &FileAccess::store_var, false);
	ClassDB::bind_method("store_pascal_string", &FileAccess::store_pascal_string);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

	const StringName mode_flags = BindType<ModeFlags>::get_info().class_name;
	ClassDB::bind_integer_constant(cls, mode_flags, "READ", READ);
	ClassDB::bind_integer_constant(cls, mode_flags, "WRITE", WRITE);
	ClassDB::bind_integer_constant(cls, mode_flags, "READ_WRITE", READ_WRITE);
	ClassDB::bind_integer_constant(cls, mode_flags, "WRITE_READ", WRITE_READ);

	const StringName compression = BindType<CompressionMode>::get_info().class_name;
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_FASTLZ", COMPRESSION_FASTLZ);
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_DEFLATE", COMPRESSION_DEFLATE);
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_ZSTD", COMPRESSION_ZSTD);
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_GZIP", COMPRESSION_GZIP);
	ClassDB::bind_integer_constant(cls, compression, "COMPRESSION_BROTLI", COMPRESSION_BROTLI);

	const StringName permissions = BindType<BitField<UnixPermissionFlags>>::get_info().class_name;
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_READ_OWNER", UNIX_READ_OWNER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_WRITE_OWNER", UNIX_WRITE_OWNER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_EXECUTE_OWNER", UNIX_EXECUTE_OWNER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_READ_GROUP", UNIX_READ_GROUP, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_WRITE_GROUP", UNIX_WRITE_GROUP, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_EXECUTE_GROUP", UNIX_EXECUTE_GROUP, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_READ_OTHER", UNIX_READ_OTHER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_WRITE_OTHER", UNIX_WRITE_OTHER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_EXECUTE_OTHER", UNIX_EXECUTE_OTHER, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_SET_USER_ID", UNIX_SET_USER_ID, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_SET_GROUP_ID", UNIX_SET_GROUP_ID, true);
	ClassDB::bind_integer_constant(cls, permissions, "UNIX_RESTRICTED_DELETE", UNIX_RESTRICTED_DELETE, true);
}

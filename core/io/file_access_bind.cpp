// FileAccess's script face: the static opening and query functions, the instance reads and
// writes, the big_endian property and the three enumerations. Every bind goes through the
// generic binders, so a script call on a virtual runs the accessor's own override.

#include "core/io/file_access.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/variant.h"

// Publishes FileAccess to scripts through ClassDB. _bind_methods registers the static functions,
// the instance reads and writes, the big_endian property and the enum constants, then ends by
// calling _bind_compatibility_methods. That second pass files older signatures under names the
// first has already bound; they go through small forwarders that return nothing or take fewer
// arguments and call the current method. A method whose signature changes therefore keeps its name
// here and gains a forwarder with the old parameters and return type.
VARIANT_ENUM_CAST(FileAccess::ModeFlags)
VARIANT_ENUM_CAST(FileAccess::CompressionMode)
VARIANT_BITFIELD_CAST(FileAccess::UnixPermissionFlags)

namespace {

// Files an older signature of a method among its compatibility binds.
template <typename... D>
void bind_file_compat(MethodBind *p_bind, const char *p_name, D... p_defaults) {
	// The spare Variant at the end keeps both arrays at least one element long, because C++ has no
	// zero-length arrays and most binds below give no defaults. For store_8 the size is 1; for
	// store_csv_line, with one default, it is 2.
	const Variant defaults[sizeof...(D) + 1] = { bind_default_value(p_defaults)..., Variant() };
	// These point into the local defaults array, so they are good only until this function
	// returns.
	const Variant *pointers[sizeof...(D) + 1] = {};
	for (size_t i = 0; i < sizeof...(D); i++) {
		pointers[i] = &defaults[i];
	}
	// The count leaves the spare out: 0 for store_8, 1 for store_var.
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, p_bind, true, p_name, pointers, int32_t(sizeof...(D)));
}

} // namespace

// The store forwarders keep the older void return: whatever the current method returns is dropped,
// and a script using this signature has to ask get_error about a failed write.
void FileAccess::_store_8_bind_compat(uint8_t p_dest) {
	store_8(p_dest);
}
void FileAccess::_store_16_bind_compat(uint16_t p_dest) {
	store_16(p_dest);
}
void FileAccess::_store_32_bind_compat(uint32_t p_dest) {
	store_32(p_dest);
}
void FileAccess::_store_64_bind_compat(uint64_t p_dest) {
	store_64(p_dest);
}
void FileAccess::_store_half_bind_compat(float p_dest) {
	store_half(p_dest);
}
void FileAccess::_store_float_bind_compat(float p_dest) {
	store_float(p_dest);
}
void FileAccess::_store_double_bind_compat(double p_dest) {
	store_double(p_dest);
}
void FileAccess::_store_real_bind_compat(float p_real) {
	store_real(p_real);
}
// The current Vector overload returns a bool, as the cast in _bind_methods shows; this signature
// discards it.
void FileAccess::_store_buffer_bind_compat(const Vector<uint8_t> &p_buffer) {
	store_buffer(p_buffer);
}
void FileAccess::_store_line_bind_compat(const String &p_line) {
	store_line(p_line);
}
// p_delim has no default here. The comma for calls that omit it is supplied with the bind in
// _bind_compatibility_methods.
void FileAccess::_store_csv_line_bind_compat(const Vector<String> &p_values, const String &p_delim) {
	store_csv_line(p_values, p_delim);
}
void FileAccess::_store_string_bind_compat(const String &p_string) {
	store_string(p_string);
}
void FileAccess::_store_var_bind_compat(const Variant &p_var, bool p_full_objects) {
	store_var(p_var, p_full_objects);
}
void FileAccess::_store_pascal_string_bind_compat(const String &p_string) {
	store_pascal_string(p_string);
}
// Takes three arguments where the current function takes four. The empty vector passed for the
// last is the value _bind_methods gives as its default, so a three-argument call means the same
// through either signature.
Ref<FileAccess> FileAccess::_open_encrypted_bind_compat(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key) {
	return _open_encrypted(p_path, p_mode_flags, p_key, Vector<uint8_t>());
}

// Each name must match one bound in _bind_methods, since it stands for an older form of that
// method. Defaults are passed per bind, so those an older signature had are stated again here.
void FileAccess::_bind_compatibility_methods() {
	// The one static function in the list. Its bind is built by hand from MethodBindStatic with
	// the class name, while the others come from create_method_bind on a member function pointer.
	bind_file_compat(memnew((MethodBindStatic<Ref<FileAccess>, const String &, ModeFlags, const Vector<uint8_t> &>)(get_class_static(), &FileAccess::_open_encrypted_bind_compat)), "open_encrypted");
	bind_file_compat(create_method_bind(&FileAccess::_store_8_bind_compat), "store_8");
	bind_file_compat(create_method_bind(&FileAccess::_store_16_bind_compat), "store_16");
	bind_file_compat(create_method_bind(&FileAccess::_store_32_bind_compat), "store_32");
	bind_file_compat(create_method_bind(&FileAccess::_store_64_bind_compat), "store_64");
	bind_file_compat(create_method_bind(&FileAccess::_store_half_bind_compat), "store_half");
	bind_file_compat(create_method_bind(&FileAccess::_store_float_bind_compat), "store_float");
	bind_file_compat(create_method_bind(&FileAccess::_store_double_bind_compat), "store_double");
	bind_file_compat(create_method_bind(&FileAccess::_store_real_bind_compat), "store_real");
	bind_file_compat(create_method_bind(&FileAccess::_store_buffer_bind_compat), "store_buffer");
	bind_file_compat(create_method_bind(&FileAccess::_store_line_bind_compat), "store_line");
	bind_file_compat(create_method_bind(&FileAccess::_store_csv_line_bind_compat), "store_csv_line", String(","));
	bind_file_compat(create_method_bind(&FileAccess::_store_string_bind_compat), "store_string");
	bind_file_compat(create_method_bind(&FileAccess::_store_var_bind_compat), "store_var", false);
	bind_file_compat(create_method_bind(&FileAccess::_store_pascal_string_bind_compat), "store_pascal_string");
}

void FileAccess::_bind_methods() {
	const StringName cls = get_class_static();
	// Scripts get the underscored wrappers for opening. The C++ open hands its error back through
	// a pointer, which a script cannot pass, so the error is published as a separate static call,
	// get_open_error.
	ClassDB::bind_static_method(cls, "open", &FileAccess::_open);
	ClassDB::bind_static_method(cls, "open_encrypted", &FileAccess::_open_encrypted, Vector<uint8_t>());
	ClassDB::bind_static_method(cls, "open_encrypted_with_pass", &FileAccess::_open_encrypted_with_pass);
	ClassDB::bind_static_method(cls, "open_compressed", &FileAccess::_open_compressed, COMPRESSION_FASTLZ);
	ClassDB::bind_static_method(cls, "get_open_error", &FileAccess::get_open_error);
	// Defaults fill parameters from the right: these three cover the last three, so a call may
	// stop before them.
	ClassDB::bind_static_method(cls, "create_temp", &FileAccess::_create_temp, String(), String(), false);
	ClassDB::bind_static_method(cls, "get_file_as_bytes", &FileAccess::_get_file_as_bytes);
	ClassDB::bind_static_method(cls, "get_file_as_string", &FileAccess::_get_file_as_string);
	ClassDB::bind_static_method(cls, "get_md5", &FileAccess::get_md5);
	ClassDB::bind_static_method(cls, "get_sha256", &FileAccess::get_sha256);
	// The script name file_exists goes to the static exists. The member function file_exists,
	// which accessors such as FileAccessCompressed override, needs an instance and is not bound.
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
	// get_buffer is overloaded, so its bare address would be ambiguous; the cast picks the form
	// that returns a Vector, since a script has no raw pointer to fill.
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

	// The property refers to its setter and getter by name, so these strings must stay equal to
	// the names bound above.
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

	// Taken from the binder's own type information, so the constants are grouped under the enum
	// name that the binder uses for ModeFlags.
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

	// These constants are registered with a final true, and their type name comes from BitField
	// rather than the bare enum, because the values can be combined: owner read and write together
	// are UNIX_READ_OWNER | UNIX_WRITE_OWNER. A constant added to this group needs the same flag.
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

	_bind_compatibility_methods();
}

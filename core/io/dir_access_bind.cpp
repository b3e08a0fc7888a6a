// DirAccess's script face: the opening and listing functions, the static path forms and
// the accessor's operations, bound by name, and the two filter properties. Kept apart so
// that only this file instantiates the binding templates. Member functions bind through
// their virtual slots, so a script reaches the concrete accessor's implementation.

#include "core/io/dir_access.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"

// Maps script names to DirAccess functions in two forms: static ones, registered under the class
// name and callable without an accessor, and methods that act on an accessor's own current folder
// and listing cursor. Values after a function pointer are script-side defaults. They repeat the
// header's, because a C++ function pointer carries no default arguments, so both places must
// change together.
void DirAccess::_bind_methods() {
	// The underscored form is bound because open reports its error through a pointer parameter. A
	// script that gets null back asks get_open_error, from the same thread.
	ClassDB::bind_static_method("DirAccess", "open", &DirAccess::_open);
	ClassDB::bind_static_method("DirAccess", "get_open_error", &DirAccess::get_open_error);
	ClassDB::bind_static_method("DirAccess", "create_temp", &DirAccess::_create_temp, String(), false);

	// get_next_entry is not bound, so scripts walk a folder only through the filtered get_next.
	ClassDB::bind_method("list_dir_begin", &DirAccess::list_dir_begin);
	ClassDB::bind_method("get_next", &DirAccess::get_next);
	ClassDB::bind_method("current_is_dir", &DirAccess::current_is_dir);
	ClassDB::bind_method("list_dir_end", &DirAccess::list_dir_end);
	// get_files and get_directories run a whole listing on this accessor, so calling either inside
	// a get_next loop ends the loop's own listing.
	ClassDB::bind_method("get_files", &DirAccess::get_files);
	ClassDB::bind_static_method("DirAccess", "get_files_at", &DirAccess::get_files_at);
	ClassDB::bind_method("get_directories", &DirAccess::get_directories);
	ClassDB::bind_static_method("DirAccess", "get_directories_at", &DirAccess::get_directories_at);
	ClassDB::bind_static_method("DirAccess", "get_drive_count", &DirAccess::get_drive_count);
	ClassDB::bind_static_method("DirAccess", "get_drive_name", &DirAccess::get_drive_name);
	ClassDB::bind_method("get_current_drive", &DirAccess::get_current_drive);
	ClassDB::bind_method("change_dir", &DirAccess::change_dir);
	ClassDB::bind_method("get_current_dir", &DirAccess::get_current_dir, true);
	ClassDB::bind_method("make_dir", &DirAccess::make_dir);
	ClassDB::bind_static_method("DirAccess", "make_dir_absolute", &DirAccess::make_dir_absolute);
	ClassDB::bind_method("make_dir_recursive", &DirAccess::make_dir_recursive);
	ClassDB::bind_static_method("DirAccess", "make_dir_recursive_absolute", &DirAccess::make_dir_recursive_absolute);
	ClassDB::bind_method("file_exists", &DirAccess::file_exists);
	ClassDB::bind_method("dir_exists", &DirAccess::dir_exists);
	ClassDB::bind_static_method("DirAccess", "dir_exists_absolute", &DirAccess::dir_exists_absolute);
	ClassDB::bind_method("get_space_left", &DirAccess::get_space_left);
	// The default of -1 skips the permission step that otherwise follows a successful copy.
	ClassDB::bind_method("copy", &DirAccess::copy, -1);
	ClassDB::bind_static_method("DirAccess", "copy_absolute", &DirAccess::copy_absolute, -1);
	ClassDB::bind_method("rename", &DirAccess::rename);
	ClassDB::bind_static_method("DirAccess", "rename_absolute", &DirAccess::rename_absolute);
	// The recursive removal has no script name, so a script must empty a folder before removing
	// it.
	ClassDB::bind_method("remove", &DirAccess::remove);
	ClassDB::bind_static_method("DirAccess", "remove_absolute", &DirAccess::remove_absolute);
	ClassDB::bind_method("is_link", &DirAccess::is_link);
	ClassDB::bind_method("read_link", &DirAccess::read_link);
	ClassDB::bind_method("create_link", &DirAccess::create_link);
	ClassDB::bind_method("is_bundle", &DirAccess::is_bundle);
	ClassDB::bind_method("set_include_navigational", &DirAccess::set_include_navigational);
	ClassDB::bind_method("get_include_navigational", &DirAccess::get_include_navigational);
	ClassDB::bind_method("set_include_hidden", &DirAccess::set_include_hidden);
	ClassDB::bind_method("get_include_hidden", &DirAccess::get_include_hidden);
	ClassDB::bind_method("is_case_sensitive", &DirAccess::is_case_sensitive);

	// The accessors are given by script name, so these strings must match the bindings above. Both
	// filters also shape get_files and get_directories, which read through get_next.
	ClassDB::add_property("DirAccess", PropertyInfo(Variant::BOOL, "include_navigational"), "set_include_navigational", "get_include_navigational");
	ClassDB::add_property("DirAccess", PropertyInfo(Variant::BOOL, "include_hidden"), "set_include_hidden", "get_include_hidden");
}

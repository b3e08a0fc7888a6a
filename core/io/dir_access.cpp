// DirAccess's own behaviour on top of the concrete accessors: the factory table, creating
// and opening accessors, the prefix translation, the filtered listing, drives, recursive
// folder creation and removal, sorted listings, and the clean-up of temporary folders.
// Copying, the static path forms and the script face live in their own files.

#include "core/io/dir_access.h"

#include "core/os/os.h"
#include "core/variant/vformat.h"

DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = {};

// --- Factories and opening ---

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	CreateFunc factory = create_func[p_access];
	if (!factory) {
		return Ref<DirAccess>();
	}
	Ref<DirAccess> da = factory();
	if (da.is_null()) {
		return da;
	}
	da->_access_type = p_access;
	// The result is ignored: an accessor whose root cannot be entered still answers for
	// absolute paths, and its own calls report what goes wrong.
	if (p_access == ACCESS_RESOURCES) {
		da->change_dir("res://");
	} else if (p_access == ACCESS_USERDATA) {
		da->change_dir("user://");
	}
	return da;
}

Ref<DirAccess> DirAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	}
	if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

DirAccess::CreateFunc DirAccess::get_create_func(AccessType p_access) {
	return create_func[p_access];
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), nullptr, vformat("Cannot create DirAccess for path '%s'.", p_path));
	const Error err = da->change_dir(p_path);
	if (r_error) {
		*r_error = err;
	}
	return err == OK ? da : Ref<DirAccess>();
}

bool DirAccess::exists(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() && da->change_dir(p_dir) == OK;
}

// --- Paths ---

String DirAccess::get_root_prefix() const {
	switch (_access_type) {
		case ACCESS_RESOURCES:
			return "res://";
		case ACCESS_USERDATA:
			return "user://";
		default:
			return String();
	}
}

String DirAccess::get_root_folder() const {
	switch (_access_type) {
		case ACCESS_RESOURCES: {
			const OS::ProjectSettingsAccess &settings = OS::get_project_settings_access();
			return settings.get_resource_path ? settings.get_resource_path() : String();
		}
		case ACCESS_USERDATA: {
			const OS *os = OS::get_singleton();
			return os ? os->get_user_data_dir() : String();
		}
		default:
			return String();
	}
}

String DirAccess::fix_path(const String &p_path) const {
	switch (_access_type) {
		case ACCESS_RESOURCES: {
			// Without project settings there is no resource folder to translate into.
			if (!OS::get_project_settings_access().get_resource_path || !p_path.begins_with("res://")) {
				return p_path;
			}
			const String root = get_root_folder();
			// "res:/" gives way to the root, so the path's remaining slash separates the two.
			return root.is_empty() ? p_path.substr(6) : root + p_path.substr(5);
		}
		case ACCESS_USERDATA: {
			if (!p_path.begins_with("user://")) {
				return p_path;
			}
			const String root = get_root_folder();
			return root.is_empty() ? p_path.substr(7) : root + p_path.substr(6);
		}
		default:
			return p_path;
	}
}

// --- Listing and drives ---

String DirAccess::get_next() {
	String name = get_next_entry();
	while (!name.is_empty() && ((!include_navigational && (name == "." || name == "..")) || (!include_hidden && current_entry_is_hidden()))) {
		name = get_next_entry();
	}
	return name;
}

int32_t DirAccess::get_current_drive() {
	const String path = get_current_dir().to_lower();
	for (int32_t i = 0; i < count_drives(); i++) {
		if (path.begins_with(get_drive_at(i).to_lower())) {
			return i;
		}
	}
	return 0;
}

bool DirAccess::drives_are_aliases() {
	return false;
}

PackedStringArray DirAccess::list_contents(bool p_directories) {
	PackedStringArray names;
	list_dir_begin();
	for (String name = get_next(); !name.is_empty(); name = get_next()) {
		if (current_is_dir() == p_directories) {
			names.push_back(name);
		}
	}
	list_dir_end();
	names.sort();
	return names;
}

PackedStringArray DirAccess::get_files() {
	return list_contents(false);
}

PackedStringArray DirAccess::get_directories() {
	return list_contents(true);
}

// --- Nested folders ---

Error DirAccess::make_dir_recursive(const String &p_dir) {
	if (p_dir.is_empty()) {
		return OK;
	}
	String full_dir = p_dir.replace("\\", "/");
	if (full_dir.is_relative_path()) {
		full_dir = get_current_dir().path_join(full_dir);
	}

	String base;
	if (full_dir.begins_with("res://")) {
		base = "res://";
	} else if (full_dir.begins_with("user://")) {
		base = "user://";
	} else if (full_dir.begins_with("//")) {
		// A network share: the server and share names are never created.
		String::Size pos = full_dir.find("/", 2);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		pos = full_dir.find("/", pos + 1);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		base = full_dir.substr(0, pos + 1);
	} else if (full_dir.begins_with("/")) {
		base = "/";
	} else if (full_dir.find(":/") != -1) {
		base = full_dir.substr(0, full_dir.find(":/") + 2);
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}

	const PackedStringArray parts = full_dir.replace_first(base, "").simplify_path().split("/", true);
	String current = base;
	for (const String &part : parts) {
		current = current.path_join(part);
		const Error err = make_dir(current);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, vformat("Could not create directory: '%s'.", current));
		}
	}
	return OK;
}

// --- Recursive removal ---

Error DirAccess::remove_contents_recursive() {
	PackedStringArray dirs;
	PackedStringArray files;
	list_dir_begin();
	for (String name = get_next_entry(); !name.is_empty(); name = get_next_entry()) {
		if (name == "." || name == "..") {
			continue;
		}
		// A link to a folder is removed as a link: what it points at belongs to someone else.
		if (current_is_dir() && !is_link(name)) {
			dirs.push_back(name);
		} else {
			files.push_back(name);
		}
	}
	list_dir_end();

	for (const String &dir : dirs) {
		Error err = change_dir(dir);
		if (err != OK) {
			return err;
		}
		err = remove_contents_recursive();
		if (err != OK) {
			change_dir("..");
			return err;
		}
		err = change_dir("..");
		if (err != OK) {
			return err;
		}
		err = remove(get_current_dir().path_join(dir));
		if (err != OK) {
			return err;
		}
	}
	for (const String &file : files) {
		const Error err = remove(get_current_dir().path_join(file));
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

DirAccess::~DirAccess() {
	if (!_is_temp_dir || _temp_keep_after_use || !exists(_temp_path)) {
		return;
	}
	// Any failure leaves the folder as it is: a destructor has no one to tell.
	Error err = OK;
	Ref<DirAccess> contents = open(_temp_path, &err);
	if (err != OK || contents.is_null() || contents->remove_contents_recursive() != OK) {
		return;
	}
	contents.unref();
	remove_absolute(_temp_path);
}

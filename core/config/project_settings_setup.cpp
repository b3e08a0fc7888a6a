// Finding the project at start-up and mounting packs into "res://".
//
// The search goes from the most explicit source to the least: a pack named on the command
// line, a pack inside or beside the executable, the resource folder the OS layer already
// knows, and finally the working folder (and, when asked, its parents). The first source
// that provides a project file wins, and only the override files that belong to that
// source are read, so a stray "override.cfg" elsewhere never changes a shipped game.

#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/os/error_macros.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

namespace {

const char *const PROJECT_TEXT_NAME = "project.vexon";
const char *const PROJECT_BINARY_NAME = "project.binary";
const char *const OVERRIDE_NAME = "override.cfg";

// The folder "res://" stands for, as the OS layer reports it, with "/" separators and no
// trailing "/".
String setup_os_resource_folder() {
	const OS *os = OS::get_singleton();
	if (os == nullptr) {
		return String();
	}
	String folder = os->get_resource_dir().replace("\\", "/");
	if (folder.ends_with("/")) {
		folder = folder.substr(0, folder.length() - 1);
	}
	return folder;
}

// Copies a setting into a compressor's plain value; a setting that is missing (nil) leaves
// the compressor's built-in default rather than zeroing it.
template <typename T>
void setup_copy_setting(T &r_target, const Variant &p_value) {
	if (p_value.get_type() != Variant::NIL) {
		r_target = T(p_value);
	}
}

} // namespace

bool ProjectSettings::_mount_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack) {
	PackedData *packs = PackedData::get_singleton();
	if (packs == nullptr || packs->is_disabled() || p_pack == "res://") {
		return false;
	}
	if (!p_main_pack && !packs_mounted && !setup_os_resource_folder().is_empty()) {
		// A project run from a folder gets that folder as the first pack, so that the files
		// of later packs are laid over it rather than hiding it.
		packs->add_pack_source(memnew(PackedSourceDirectory));
		packs->add_pack("res://", false, 0);
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		packs_mounted = true;
	}
	if (packs->add_pack(p_pack, p_replace_files, uint64_t(MAX(p_offset, 0))) != OK) {
		return false;
	}
	if (settings_loaded) {
		// Packs mounted by scripts may declare classes and identifiers the project lacked.
		reload_global_class_list();
		ResourceUID *uids = ResourceUID::get_singleton();
		if (uids != nullptr) {
			uids->load_from_cache(false);
		}
	}
	if (!packs_mounted) {
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		packs_mounted = true;
	}
	return true;
}

bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset) {
	return _mount_pack(p_pack, p_replace_files, p_offset, false);
}

Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const bool overrides = !p_ignore_override;
	const String res_text = String("res://") + PROJECT_TEXT_NAME;
	const String res_binary = String("res://") + PROJECT_BINARY_NAME;
	const String res_override = String("res://") + OVERRIDE_NAME;

	const String os_folder = setup_os_resource_folder();
	if (!os_folder.is_empty()) {
		resource_folder = os_folder;
	}

	if (!p_main_pack.is_empty()) {
		ERR_FAIL_COND_V_MSG(!_mount_pack(p_main_pack, false, 0, true), ERR_CANT_OPEN, vformat("Cannot open resource pack '%s'.", p_main_pack));
		const Error err = _load_settings_text_or_binary(res_text, res_binary);
		if (err == OK && overrides) {
			_load_settings_text(p_main_pack.get_base_dir().path_join(OVERRIDE_NAME));
		}
		return err;
	}

	const OS *os = OS::get_singleton();
	const String exec_path = os != nullptr ? os->get_executable_path().replace("\\", "/") : String();
	if (!exec_path.is_empty()) {
		const String exec_dir = exec_path.get_base_dir();
		const String exec_file = exec_path.get_file();
		const String exec_base = exec_file.get_basename();
		const String candidates[] = {
			exec_path,
			exec_dir.path_join(exec_base + ".pck"),
			exec_dir.path_join(exec_file + ".pck"),
			exec_base + ".pck",
			exec_file + ".pck",
		};
		bool found = false;
		for (const String &candidate : candidates) {
			if (_mount_pack(candidate, false, 0, true)) {
				found = true;
				break;
			}
		}
		if (found) {
			const Error err = _load_settings_text_or_binary(res_text, res_binary);
			if (err == OK && overrides) {
				_load_settings_text(res_override);
				_load_settings_text(exec_dir.path_join(OVERRIDE_NAME));
			}
			return err;
		}
	}

	if (!os_folder.is_empty()) {
		const Error err = _load_settings_text_or_binary(res_text, res_binary);
		if (err == OK && overrides) {
			_load_settings_text(res_override);
		}
		return err;
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(dir.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	dir->change_dir(p_path);
	String current = dir->get_current_dir();
	Error err = ERR_FILE_NOT_FOUND;
	while (true) {
		// Set before loading: relative paths in the project file resolve against it.
		resource_folder = current.replace("\\", "/");
		err = _load_settings_text_or_binary(current.path_join(PROJECT_TEXT_NAME), current.path_join(PROJECT_BINARY_NAME));
		if (err == OK) {
			if (overrides) {
				_load_settings_text(current.path_join(OVERRIDE_NAME));
			}
			if (resource_folder.ends_with("/")) {
				resource_folder = resource_folder.substr(0, resource_folder.length() - 1);
			}
			return OK;
		}
		if (!p_upwards) {
			break;
		}
		dir->change_dir("..");
		const String parent = dir->get_current_dir();
		// A parent is always shorter; an accessor that stays (or grows "..") at the root ends
		// the climb as well.
		if (parent == current || parent.length() >= current.length()) {
			break;
		}
		current = parent;
	}
	return err;
}

Error ProjectSettings::setup_project(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const Error err = _setup(p_path, p_main_pack, p_upwards, p_ignore_override);
	if (err == OK && !p_ignore_override) {
		const String custom_override = get_setting_with_override("application/config/project_settings_override");
		if (!custom_override.is_empty()) {
			_load_settings_text(custom_override);
		}
	}

	// What follows holds also when no project loaded: start-up decides what the error means.
	const bool hidden = get_setting_with_override("application/config/use_hidden_project_data_directory");
	data_folder_name = hidden ? ".vexon" : "vexon";

	setup_copy_setting(Compression::zstd_long_distance_matching, get_setting_with_override("compression/formats/zstd/long_distance_matching"));
	setup_copy_setting(Compression::zstd_level, get_setting_with_override("compression/formats/zstd/compression_level"));
	setup_copy_setting(Compression::zstd_window_log_size, get_setting_with_override("compression/formats/zstd/window_log_size"));
	setup_copy_setting(Compression::zlib_level, get_setting_with_override("compression/formats/zlib/compression_level"));
	setup_copy_setting(Compression::gzip_level, get_setting_with_override("compression/formats/gzip/compression_level"));

	read_scene_groups_cache();

	settings_loaded = err == OK;
	return err;
}

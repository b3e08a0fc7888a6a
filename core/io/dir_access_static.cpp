// DirAccess's path-taking forms: each makes an accessor of its own for one call and lets it
// go before returning, plus temporary folders and the script forms of opening, which leave
// their result in a per-thread error so that threads never see each other's results.

#include "core/io/dir_access.h"

#include "core/os/os.h"
#include "core/os/time.h"
#include "core/variant/vformat.h"

namespace {

thread_local Error last_dir_open_error = OK;

const char *const TEMP_DIR_ERROR = "Error while creating temporary directory";

// "res://" and "user://" paths as operating-system paths, so that one file-system accessor
// can work across both.
String dir_static_globalize(const String &p_path) {
	const OS::ProjectSettingsAccess &settings = OS::get_project_settings_access();
	return settings.globalize_path ? settings.globalize_path(p_path) : p_path;
}

// The local date and time as 14 digits, then the microseconds since start-up.
String dir_static_temp_time_text() {
	const Time *time = Time::get_singleton();
	if (time) {
		const String datetime = time->get_datetime_string_from_system().replace("-", "").replace("T", "").replace(":", "");
		return datetime + String::num_uint64(time->get_ticks_usec());
	}
	// Before the core registration makes Time: the same text straight from the OS layer.
	const OS *os = OS::get_singleton();
	if (!os) {
		return String();
	}
	const OS::DateTime dt = os->get_datetime(false);
	return vformat("%04d%02d%02d%02d%02d%02d", dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second) +
			String::num_uint64(os->get_ticks_usec());
}

} // namespace

// The static forms need a registered accessor; the platform layer registers all three at
// start-up, so a missing one is reported rather than assumed.
#define VEXON_DIR_STATIC_ACCESSOR(m_da, m_make, m_retval)                                             \
	Ref<DirAccess> m_da = m_make;                                                                     \
	ERR_FAIL_COND_V_MSG(m_da.is_null(), m_retval, "No folder accessor is registered for this path."); \
	((void)0)

PackedStringArray DirAccess::get_files_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_files();
}

PackedStringArray DirAccess::get_directories_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_directories();
}

Error DirAccess::make_dir_absolute(const String &p_dir) {
	VEXON_DIR_STATIC_ACCESSOR(da, create_for_path(p_dir), ERR_UNAVAILABLE);
	return da->make_dir(p_dir);
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
	VEXON_DIR_STATIC_ACCESSOR(da, create_for_path(p_dir), ERR_UNAVAILABLE);
	return da->make_dir_recursive(p_dir);
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	VEXON_DIR_STATIC_ACCESSOR(da, create_for_path(p_dir), false);
	return da->dir_exists(p_dir);
}

Error DirAccess::remove_absolute(const String &p_path) {
	VEXON_DIR_STATIC_ACCESSOR(da, create_for_path(p_path), ERR_UNAVAILABLE);
	return da->remove(p_path);
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int32_t p_chmod_flags) {
	VEXON_DIR_STATIC_ACCESSOR(da, create(ACCESS_FILESYSTEM), ERR_UNAVAILABLE);
	return da->copy(dir_static_globalize(p_from), dir_static_globalize(p_to), p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	VEXON_DIR_STATIC_ACCESSOR(da, create(ACCESS_FILESYSTEM), ERR_UNAVAILABLE);
	return da->rename(dir_static_globalize(p_from), dir_static_globalize(p_to));
}

int32_t DirAccess::get_drive_count() {
	VEXON_DIR_STATIC_ACCESSOR(da, create(ACCESS_FILESYSTEM), 0);
	return da->count_drives();
}

String DirAccess::get_drive_name(int32_t p_idx) {
	VEXON_DIR_STATIC_ACCESSOR(da, create(ACCESS_FILESYSTEM), String());
	return da->get_drive_at(p_idx);
}

#undef VEXON_DIR_STATIC_ACCESSOR

// --- Temporary folders ---

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep, Error *r_error) {
	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: \"%s\" is not a valid prefix.", TEMP_DIR_ERROR, p_prefix));
	}

	const OS *os = OS::get_singleton();
	const String temp_dir = os ? os->get_temp_dir() : String();
	Error err = ERR_CANT_OPEN;
	Ref<DirAccess> da = temp_dir.is_empty() ? Ref<DirAccess>() : open(temp_dir, &err);
	if (da.is_null()) {
		if (r_error) {
			*r_error = err == OK ? ERR_CANT_OPEN : err;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: the system's temporary folder \"%s\" cannot be opened.", TEMP_DIR_ERROR, temp_dir));
	}

	String name;
	for (uint64_t counter = 0;; counter++) {
		String suffix = dir_static_temp_time_text();
		if (counter > 0) {
			suffix += String::num_uint64(counter);
		}
		name = p_prefix.is_empty() ? suffix : p_prefix + "-" + suffix;
		if (!name.is_valid_filename()) {
			if (r_error) {
				*r_error = ERR_FILE_BAD_PATH;
			}
			return Ref<DirAccess>();
		}
		if (!da->dir_exists(name)) {
			break;
		}
	}

	err = da->make_dir(name);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: \"%s\" couldn't create directory \"%s\".", TEMP_DIR_ERROR, temp_dir, name));
	}
	err = da->change_dir(name);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<DirAccess>();
	}

	da->_is_temp_dir = true;
	da->_temp_keep_after_use = p_keep;
	da->_temp_path = da->get_current_dir();
	if (r_error) {
		*r_error = OK;
	}
	return da;
}

// --- Script forms ---

Ref<DirAccess> DirAccess::_open(const String &p_path) {
	Error err = OK;
	Ref<DirAccess> da = open(p_path, &err);
	if (da.is_null() && err == OK) {
		// No accessor for the path: open leaves the error alone, but scripts must not read OK.
		err = ERR_UNAVAILABLE;
	}
	last_dir_open_error = err;
	return err == OK ? da : Ref<DirAccess>();
}

Ref<DirAccess> DirAccess::_create_temp(const String &p_prefix, bool p_keep) {
	return create_temp(p_prefix, p_keep, &last_dir_open_error);
}

Error DirAccess::get_open_error() {
	return last_dir_open_error;
}

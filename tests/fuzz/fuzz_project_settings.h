#pragma once
// What the two project file targets share: the input becomes the project file of the
// working folder, served from memory, and the project search of a fresh settings store
// finds and reads it exactly as start-up would.
//
// Files are memory blocks (FileAccessMemory for operating-system paths) so that fuzzing
// never touches the disk; the folder search still needs a directory accessor, which the
// test host's portable one supplies.

#include "tests/fuzz/fuzz_support.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_memory.h"
#include "tests/test_host/dir_access_host.h"

// Loads p_data as the working folder's p_file_name ("project.binary" or "project.vexon")
// and answers the search's result.
inline Error fuzz_project_load(const char *p_file_name, const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static String folder;
	if (folder.is_empty()) {
		register_test_host_dir_access();
		FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_FILESYSTEM);
		folder = DirAccess::create(DirAccess::ACCESS_FILESYSTEM)->get_current_dir();
	}
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_size));
	if (p_size > 0) {
		memcpy(bytes.ptrw(), p_data, p_size);
	}
	FileAccessMemory::register_file(folder.path_join(p_file_name), bytes);

	ProjectSettings settings;
	const Error err = settings.setup_project(folder, "", false, true);
	FUZZ_CHECK(settings.is_settings_loaded() == (err == OK));
	// What was read is listed like any other setting.
	List<PropertyInfo> properties;
	settings.get_property_list(&properties);
	FileAccessMemory::cleanup();
	return err;
}

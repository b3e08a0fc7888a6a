#pragma once
// Scratch folders and files for the tests of the folder and file layer. Fixtures are made
// and checked with std::filesystem, not with the code under test, so that a fault in
// DirAccess cannot hide itself; every folder is removed again when its guard goes.

#include "core/os/os.h"
#include "core/string/ustring.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

inline std::filesystem::path test_fs_path(const String &p_path) {
	return std::filesystem::u8path(p_path.utf8().get_data());
}

inline String test_string_path(const std::filesystem::path &p_path) {
	return String::utf8(p_path.generic_u8string().c_str());
}

inline void write_test_file(const String &p_path, const std::string &p_bytes) {
	std::ofstream out(test_fs_path(p_path), std::ios::binary | std::ios::trunc);
	out.write(p_bytes.data(), std::streamsize(p_bytes.size()));
}

inline std::string read_test_file(const String &p_path) {
	std::ifstream in(test_fs_path(p_path), std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool test_path_exists(const String &p_path) {
	std::error_code error;
	return std::filesystem::exists(std::filesystem::symlink_status(test_fs_path(p_path), error));
}

inline void make_test_dir(const String &p_path) {
	std::error_code error;
	std::filesystem::create_directories(test_fs_path(p_path), error);
}

// A name that no other test, run or process of the same tests is using.
inline String unique_test_name(const char *p_stem) {
	static std::atomic<uint32_t> counter(0);
	static const uint32_t run = std::random_device()();
	return String(p_stem) + "_" + String::num_uint64(run) + "_" + String::num_uint64(counter++);
}

// A fresh, empty folder below the test OS's temporary folder; path() is absolute.
class ScratchFolder {
	String folder;

public:
	ScratchFolder() :
		folder(OS::get_singleton()->get_temp_dir().path_join(unique_test_name("vexon_dir_test"))) {
		make_test_dir(folder);
	}
	~ScratchFolder() {
		std::error_code error;
		std::filesystem::remove_all(test_fs_path(folder), error);
	}
	ScratchFolder(const ScratchFolder &) = delete;
	ScratchFolder &operator=(const ScratchFolder &) = delete;

	const String &path() const { return folder; }
	String at(const String &p_relative) const { return folder.path_join(p_relative); }
};

// A fresh folder below "user://": prefixed() names it for the engine, real() for the test.
class UserScratchFolder {
	String name = unique_test_name("dir_test");

public:
	UserScratchFolder() { make_test_dir(real()); }
	~UserScratchFolder() {
		std::error_code error;
		std::filesystem::remove_all(test_fs_path(real()), error);
	}
	UserScratchFolder(const UserScratchFolder &) = delete;
	UserScratchFolder &operator=(const UserScratchFolder &) = delete;

	String prefixed(const String &p_relative = String()) const {
		return p_relative.is_empty() ? "user://" + name : ("user://" + name).path_join(p_relative);
	}
	String real(const String &p_relative = String()) const {
		const String folder = OS::get_singleton()->get_user_data_dir().path_join(name);
		return p_relative.is_empty() ? folder : folder.path_join(p_relative);
	}
};

// Project settings that name p_folder as the resource folder, and globalize "res://" and
// "user://" paths into it and the user-data folder, for the guard's lifetime.
class ResourceFolderGuard {
	static String &folder() {
		static String value;
		return value;
	}
	static String resource_path() { return folder(); }
	static String globalize(const String &p_path) {
		if (p_path.begins_with("res://")) {
			return folder().path_join(p_path.substr(6));
		}
		if (p_path.begins_with("user://")) {
			return OS::get_singleton()->get_user_data_dir().path_join(p_path.substr(7));
		}
		return p_path;
	}

public:
	explicit ResourceFolderGuard(const String &p_folder) {
		folder() = p_folder;
		OS::ProjectSettingsAccess access;
		access.get_resource_path = &resource_path;
		access.globalize_path = &globalize;
		OS::set_project_settings_access(access);
	}
	~ResourceFolderGuard() {
		OS::set_project_settings_access(OS::ProjectSettingsAccess());
		folder() = String();
	}
	ResourceFolderGuard(const ResourceFolderGuard &) = delete;
	ResourceFolderGuard &operator=(const ResourceFolderGuard &) = delete;
};

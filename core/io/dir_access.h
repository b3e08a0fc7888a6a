#pragma once
// DirAccess: the one way the engine lists, creates, copies and removes folders and files.
//
// Like FileAccess, the class is abstract and its accessors come from a factory table, one
// entry per path family ("res://", "user://", operating-system paths), filled at start-up by
// the platform layer and, for "res://", replaced once when the first data pack is mounted.
// A concrete accessor supplies the primitives (listing, entering and making one folder,
// removing, renaming, links, drives); this base class builds on them the filtered listing,
// sorted file and folder lists, recursive folder creation and removal, file copying in
// bounded memory, temporary folders that remove themselves, and the static forms that work
// on a path instead of an accessor.
//
// Threads: no locks. An accessor holds a current folder and a listing cursor and is used by
// one thread at a time; separate accessors are independent. The script forms of opening
// leave their result in a per-thread last-open error.

#include "core/io/file_access.h"
#include "core/templates/packed_arrays.h"

class DirAccess : public RefCounted {
	VXCLASS(DirAccess, RefCounted);

public:
	// The three path families a folder accessor serves (FileAccess's fourth, pipes, has no
	// folders).
	enum AccessType : int32_t {
		ACCESS_RESOURCES = FileAccess::ACCESS_RESOURCES,
		ACCESS_USERDATA = FileAccess::ACCESS_USERDATA,
		ACCESS_FILESYSTEM = FileAccess::ACCESS_FILESYSTEM,
		ACCESS_MAX = 3,
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	AccessType _access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false; // get_next also returns "." and "..".
	bool include_hidden = false;	   // get_next also returns hidden entries.
	bool _is_temp_dir = false;		   // Made by create_temp; owns its folder.
	bool _temp_keep_after_use = false;
	String _temp_path; // Absolute path of the owned temporary folder, with its drive.

	static CreateFunc create_func[ACCESS_MAX];

	template <typename T>
	static Ref<DirAccess> _create_builtin() {
		return memnew(T);
	}

	// Names of the folders (p_directories) or of the other entries of the current folder,
	// sorted by code point, through the filters of get_next.
	PackedStringArray list_contents(bool p_directories);
	// The file a path names for copy: prefixes translated, made absolute and simplified, so
	// that two spellings of one file compare equal.
	String _resolve_copy_path(const String &p_path) const;

protected:
	static void _bind_methods();

	// "res://", "user://" or empty, by access type.
	virtual String get_root_prefix() const;
	// The real folder behind the prefix: the project's resource folder, the user-data folder,
	// or empty.
	String get_root_folder() const;
	AccessType get_access_type() const { return _access_type; }
	// Translates a "res://" or "user://" path into an operating-system path.
	virtual String fix_path(const String &p_path) const;

public:
	// Listing protocol: list_dir_begin, get_next until it answers the empty String (asking
	// current_is_dir and current_entry_is_hidden about each entry), list_dir_end.
	virtual Error list_dir_begin() = 0;
	// The next unfiltered entry name; empty at the end.
	virtual String get_next_entry() = 0;
	// The next entry that the two filters let through; empty at the end.
	String get_next();
	virtual bool current_is_dir() const = 0;
	virtual bool current_entry_is_hidden() const = 0;
	virtual void list_dir_end() = 0;

	virtual int32_t count_drives() = 0;
	virtual String get_drive_at(int32_t p_drive) = 0;
	virtual int32_t get_current_drive();
	virtual bool drives_are_aliases();

	// Enters a folder given relative, absolute or with the accessor's prefix.
	virtual Error change_dir(String p_dir) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(String p_dir) = 0;
	// Makes every missing folder of the path; folders that exist are fine.
	virtual Error make_dir_recursive(const String &p_dir);
	// Removes everything inside the current folder, leaving the folder itself.
	Error remove_contents_recursive();

	virtual bool file_exists(String p_file) = 0;
	virtual bool dir_exists(String p_dir) = 0;
	virtual bool is_dir_readable(String) { return true; }
	virtual bool is_dir_writable(String) { return true; }
	virtual uint64_t get_space_left() = 0;

	// Copies one file in bounded memory; p_chmod_flags -1 leaves the permissions alone.
	virtual Error copy(const String &p_from, const String &p_to, int32_t p_chmod_flags = -1);
	virtual Error rename(String p_from, String p_to) = 0;
	// Removes one file or one empty folder.
	virtual Error remove(String p_name) = 0;

	virtual bool is_link(String p_file) = 0;
	virtual String read_link(String p_file) = 0;
	virtual Error create_link(String p_source, String p_target) = 0;

	virtual String get_filesystem_type() const = 0;
	virtual bool is_case_sensitive(const String &) const { return true; }
	virtual bool is_bundle(const String &) const { return false; }

	PackedStringArray get_files();
	PackedStringArray get_directories();

	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	// Factories and opening.
	static Ref<DirAccess> create(AccessType p_access);
	static Ref<DirAccess> create_for_path(const String &p_path);
	static CreateFunc get_create_func(AccessType p_access);
	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	// An accessor standing in p_path, or null (with the change_dir error in r_error).
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	// Whether a folder can be entered at the path.
	static bool exists(const String &p_dir);
	// A new, uniquely named folder in the operating system's temporary folder, removed with
	// its contents when the last reference goes, unless p_keep is set.
	static Ref<DirAccess> create_temp(const String &p_prefix = "", bool p_keep = false, Error *r_error = nullptr);

	// Static forms on paths; each makes and releases an accessor of its own.
	static PackedStringArray get_files_at(const String &p_path);
	static PackedStringArray get_directories_at(const String &p_path);
	static Error make_dir_absolute(const String &p_dir);
	static Error make_dir_recursive_absolute(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error remove_absolute(const String &p_path);
	// Both paths are globalized, so "res://" to "user://" works through one accessor.
	static Error copy_absolute(const String &p_from, const String &p_to, int32_t p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);
	static int32_t get_drive_count();
	static String get_drive_name(int32_t p_idx);

	// The script forms: they leave their result in the calling thread's last-open error.
	static Ref<DirAccess> _open(const String &p_path);
	static Ref<DirAccess> _create_temp(const String &p_prefix = "", bool p_keep = false);
	static Error get_open_error();

	DirAccess() {}
	virtual ~DirAccess();
};

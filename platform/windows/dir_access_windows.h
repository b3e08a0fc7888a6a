#pragma once
// DirAccessWindows: the engine's folder accessor on Windows.
//
// The accessor keeps its own current folder (in the form the system reports it) apart from
// the process's: every path is resolved against it by fix_path into an absolute,
// "\\?\"-prefixed native path, so that long paths work and two accessors never disturb each
// other. change_dir lets the system interpret ".." and links by switching the process
// folder for a moment under the engine-wide lock, and puts it back before returning.
//
// A listing is one system find handle: next_entry returns the entry already read and reads
// the next one ahead, so the handle closes itself after the last entry. Entries come in the
// system's order, "." and ".." included; the base class filters them for scripts.
//
// Replacing a file by rename() is one system replacement, never a delete followed by a
// move, so the engine's atomic saves (which rename a finished temporary over the target)
// never leave a moment without the target.
//
// Threads: an accessor is used by one thread at a time.

#include "core/io/dir_access.h"

class DirAccessWindows : public DirAccess {
	VXCLASS(DirAccessWindows, DirAccess);

	struct FindState; // The system's find handle and record, kept out of this header.
	FindState *find = nullptr;

	char drives[26] = {};
	int32_t drive_count = 0;
	String current_dir; // Native form, as the system reported it after the last change.
	bool entry_is_dir = false;
	bool entry_is_hidden = false;

public:
	// The absolute native path of an engine path, resolved against the current folder.
	String fix_path(const String &p_path) const override;

	Error list_dir_begin() override;
	String get_next_entry() override;
	bool current_is_dir() const override { return entry_is_dir; }
	bool current_entry_is_hidden() const override { return entry_is_hidden; }
	void list_dir_end() override;

	int32_t count_drives() override { return drive_count; }
	String get_drive_at(int32_t p_drive) override;

	Error change_dir(String p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;
	Error make_dir(String p_dir) override;

	bool file_exists(String p_file) override;
	bool dir_exists(String p_dir) override;
	uint64_t get_space_left() override;

	Error rename(String p_from, String p_to) override;
	Error remove(String p_name) override;

	bool is_link(String p_file) override;
	String read_link(String p_file) override;
	Error create_link(String p_source, String p_target) override;

	String get_filesystem_type() const override;
	bool is_case_sensitive(const String &p_path) const override;

	DirAccessWindows();
	~DirAccessWindows() override;
};

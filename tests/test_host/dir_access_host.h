#pragma once
// The test executables' folder accessor, written on std::filesystem only, so that every
// test of the file layer runs natively and under Wine alike.
//
// One class serves all three access types. It keeps its current folder as an absolute
// operating-system path and translates on the way in and out: "res://" and "user://" paths
// through the base's fix_path, and the current folder back into the accessor's prefix. A
// "res://" or "user://" accessor refuses every path that would leave its root folder. A
// listing is read whole at list_dir_begin (with "." and "..", which the base's filters are
// there to hide) and then walked; names that begin with a dot count as hidden, as they do
// on the systems the tests run on natively.

#include "core/io/dir_access.h"

#include <vector>

class DirAccessTestHost : public DirAccess {
	VXCLASS(DirAccessTestHost, DirAccess);

	struct Entry {
		String name;
		bool is_dir = false;
		bool is_hidden = false;
	};

	String current_dir; // Absolute, without a trailing slash (except a root); empty until first used.
	std::vector<Entry> listing;
	int64_t listing_next = -1; // Index of the next entry; -1 when no listing is open.

	// The real folder behind "res://" or "user://"; empty for operating-system paths.
	String _root() const;
	String _current() const;
	// The absolute operating-system path that p_path names for this accessor, simplified;
	// false when it leaves the accessor's root.
	bool _resolve(const String &p_path, String &r_path) const;
	const Entry *_current_entry() const;

public:
	Error list_dir_begin() override;
	String get_next_entry() override;
	bool current_is_dir() const override;
	bool current_entry_is_hidden() const override;
	void list_dir_end() override;

	int32_t count_drives() override;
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

	String get_filesystem_type() const override { return String(); }
};

// Registers the accessors for every access type; test_main calls it after the OS layer is up.
void register_test_host_dir_access();

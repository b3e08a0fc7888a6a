/*
 * Runs DirAccess on real scratch folders and checks the effects partly through the accessor itself
 * and partly with std::filesystem, so that a wrong answer can't confirm itself. The helpers list a
 * folder in a fixed order, build expected name lists and expose the protected path translation.
 * The default accessor of each access type and the project settings hooks are process-wide, so a
 * test that replaces them has to put them back before the next one runs. The last open error is
 * kept per thread and is tested with a second thread. The final test pins the method list that
 * scripts see.
 */
#include "core/io/dir_access.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/vformat.h"

#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/test_host/dir_access_host.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The host accessor with the base's path translation in reach.
class FixPathProbe : public DirAccessTestHost {
	VXCLASS(FixPathProbe, DirAccessTestHost);

public:
	String fix(const String &p_path) const { return fix_path(p_path); }
};

// Makes the probe class the default just long enough to create one accessor of it. The cast is
// valid only because of that order; restoring the default afterwards doesn't affect the object
// already made. The restore also puts back the host class for this access type alone.
String probe_fix_path(DirAccess::AccessType p_type, const String &p_path) {
	DirAccess::make_default<FixPathProbe>(p_type);
	Ref<DirAccess> da = DirAccess::create(p_type);
	DirAccess::make_default<DirAccessTestHost>(p_type);
	return static_cast<FixPathProbe *>(da.ptr())->fix(p_path);
}

// The settings hook is a plain function pointer, so the two resource folders are given by
// functions without state.
String resource_path_c_game() {
	return "C:/game";
}

String resource_path_empty() {
	return String();
}

// An empty name marks the end of the listing. The names are sorted because the file system may
// return them in any order, so expected lists must be written in sorted order. The accessor can be
// listed again afterwards.
PackedStringArray listed_names(const Ref<DirAccess> &p_da) {
	PackedStringArray names;
	p_da->list_dir_begin();
	for (String name = p_da->get_next(); !name.is_empty(); name = p_da->get_next()) {
		names.push_back(name);
	}
	p_da->list_dir_end();
	names.sort();
	return names;
}

// Keeps the given order and doesn't sort, so the caller has to write the names by code point: "."
// before capitals, capitals before small letters.
PackedStringArray names_of(std::initializer_list<const char *> p_names) {
	PackedStringArray names;
	for (const char *name : p_names) {
		names.push_back(name);
	}
	return names;
}

} // namespace

TEST(DirAccess, CreateForPathChoosesTheAccessorByPrefixAndStartsAtItsRoot) {
	struct Case {
		const char *path;
		const char *starts_at; // nullptr: the process's working folder, without a prefix.
	};
	const Case cases[] = {
		{ "res://x", "res://" },
		{ "user://x", "user://" },
		{ "C:/x", nullptr },
		{ "x", nullptr },
		{ "", nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		Ref<DirAccess> da = DirAccess::create_for_path(c.path);
		ASSERT_TRUE(da.is_valid());
		const String current = da->get_current_dir();
		if (c.starts_at) {
			EXPECT_EQ(current, c.starts_at);
		} else {
			// The working folder differs from run to run, so only its form is checked: absolute
			// and without a prefix.
			EXPECT_TRUE(current.is_absolute_path()) << current.utf8().get_data();
			EXPECT_FALSE(current.begins_with("res://") || current.begins_with("user://"));
		}
	}
}

TEST(DirAccess, FixPathTranslatesOnlyItsOwnPrefix) {
	const String user_dir = OS::get_singleton()->get_user_data_dir();
	// The prefix gives way to the data folder plus one slash.
	EXPECT_EQ(probe_fix_path(DirAccess::ACCESS_USERDATA, "user://a/b"), user_dir + "/a/b");
	// A prefix of another family passes through unchanged, as does any prefix on the file-system
	// accessor.
	EXPECT_EQ(probe_fix_path(DirAccess::ACCESS_USERDATA, "res://a/b"), "res://a/b");
	EXPECT_EQ(probe_fix_path(DirAccess::ACCESS_FILESYSTEM, "user://a/b"), "user://a/b");
	// No project settings: no resource folder to translate into.
	EXPECT_EQ(probe_fix_path(DirAccess::ACCESS_RESOURCES, "res://a/b"), "res://a/b");

	// From here a resource folder is known. The hook is global and stays in place until the reset
	// at the end of the test.
	OS::ProjectSettingsAccess access;
	access.get_resource_path = &resource_path_c_game;
	OS::set_project_settings_access(access);
	EXPECT_EQ(probe_fix_path(DirAccess::ACCESS_RESOURCES, "res://a/b"), "C:/game/a/b");
	EXPECT_EQ(probe_fix_path(DirAccess::ACCESS_RESOURCES, "user://a/b"), "user://a/b");
	EXPECT_EQ(probe_fix_path(DirAccess::ACCESS_FILESYSTEM, "res://a/b"), "res://a/b");
	access.get_resource_path = &resource_path_empty;
	OS::set_project_settings_access(access);
	// With an empty resource folder the prefix is simply dropped, which leaves a relative path and
	// not "/a/b".
	EXPECT_EQ(probe_fix_path(DirAccess::ACCESS_RESOURCES, "res://a/b"), "a/b");
	// Back to no project settings, the state that the earlier check of the untranslated resource
	// path relies on.
	OS::set_project_settings_access(OS::ProjectSettingsAccess());
}

TEST(DirAccess, OpenEntersTheFolderOrFailsQuietlyWithTheChangeDirError) {
	ScratchFolder scratch;
	make_test_dir(scratch.at("sub"));

	// Starts as a failure so that OK proves open wrote to it; the failing call below starts from
	// OK for the same reason.
	Error err = FAILED;
	Ref<DirAccess> da = DirAccess::open(scratch.at("sub"), &err);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(da->get_current_dir(), scratch.at("sub"));
	EXPECT_TRUE(DirAccess::exists(scratch.at("sub")));

	ErrorCapture capture;
	err = OK;
	EXPECT_TRUE(DirAccess::open(scratch.at("missing"), &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_FALSE(DirAccess::exists(scratch.at("missing")));
	// A plain file at the path doesn't count as an existing folder.
	write_test_file(scratch.at("file"), "x");
	EXPECT_FALSE(DirAccess::exists(scratch.at("file")));
	// Neither the failed open nor the exists checks may report an error; the caller learns of it
	// from the return value alone.
	EXPECT_EQ(capture.count(), 0u);
}

TEST(DirAccess, ResourceAccessorStaysInsideItsRootAndAnswersWithItsPrefix) {
	ScratchFolder scratch;
	// Declared after the scratch folder, so it is destroyed first and the resource root is
	// released while the folder object still exists.
	ResourceFolderGuard project(scratch.path());
	make_test_dir(scratch.at("a/b"));

	Ref<DirAccess> da = DirAccess::open("res://a");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_current_dir(), "res://a");
	EXPECT_EQ(da->change_dir("b"), OK);
	EXPECT_EQ(da->get_current_dir(), "res://a/b");
	// The current folder is two levels below the root, so three steps up would leave it. An
	// absolute path to the root's parent is refused too, and neither attempt moves the accessor.
	EXPECT_EQ(da->change_dir("../../.."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->change_dir(scratch.path().get_base_dir()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->get_current_dir(), "res://a/b");
	EXPECT_EQ(da->change_dir("res://"), OK);
	EXPECT_EQ(da->get_current_dir(), "res://");
}

TEST(DirAccess, GetNextHidesNavigationalAndHiddenEntriesUntilAsked) {
	ScratchFolder scratch;
	write_test_file(scratch.at(".hidden"), "");
	write_test_file(scratch.at("shown"), "");
	make_test_dir(scratch.at("sub"));
	Ref<DirAccess> da = DirAccess::open(scratch.path());
	ASSERT_TRUE(da.is_valid());

	struct Case {
		bool navigational;
		bool hidden;
		PackedStringArray names;
	};
	// The dot entries follow the navigational flag alone: asking for hidden entries doesn't bring
	// them in, and leaving hidden ones out doesn't remove them.
	const Case cases[] = {
		{ false, false, names_of({ "shown", "sub" }) },
		{ true, false, names_of({ ".", "..", "shown", "sub" }) },
		{ false, true, names_of({ ".hidden", "shown", "sub" }) },
		{ true, true, names_of({ ".", "..", ".hidden", "shown", "sub" }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.navigational << c.hidden);
		// The same accessor is used for every case, so flags changed between listings must take
		// effect at the next one.
		da->set_include_navigational(c.navigational);
		da->set_include_hidden(c.hidden);
		EXPECT_EQ(listed_names(da), c.names);
	}

	// A folder of nothing but filtered entries ends at the first call.
	ScratchFolder only_hidden;
	write_test_file(only_hidden.at(".a"), "");
	Ref<DirAccess> quiet = DirAccess::open(only_hidden.path());
	ASSERT_TRUE(quiet.is_valid());
	// Filtered entries are skipped inside get_next. The empty name therefore means the end of the
	// folder, never a skipped entry.
	quiet->list_dir_begin();
	EXPECT_EQ(quiet->get_next(), "");
	quiet->list_dir_end();
}

TEST(DirAccess, FileAndFolderListsAreSortedByCodePoint) {
	ScratchFolder scratch;
	for (const char *name : { "a1", "B", "a", ".h" }) {
		write_test_file(scratch.at(name), "");
	}
	for (const char *name : { "z", "D", ".hd" }) {
		make_test_dir(scratch.at(name));
	}
	Ref<DirAccess> da = DirAccess::open(scratch.path());
	ASSERT_TRUE(da.is_valid());
	// By code point "B" (66) comes before "a" (97), and "a" before "a1" as the shorter of the two.
	// Sorting without regard to case would give a, a1, B.
	EXPECT_EQ(da->get_files(), names_of({ "B", "a", "a1" }));
	EXPECT_EQ(da->get_directories(), names_of({ "D", "z" }));
	da->set_include_hidden(true);
	EXPECT_EQ(da->get_files(), names_of({ ".h", "B", "a", "a1" }));
	EXPECT_EQ(da->get_directories(), names_of({ ".hd", "D", "z" }));
	// The static forms don't use this accessor, so the hidden flag just set on it has no effect
	// and ".h" stays out.
	EXPECT_EQ(DirAccess::get_files_at(scratch.path()), names_of({ "B", "a", "a1" }));
	EXPECT_EQ(DirAccess::get_directories_at(scratch.path()), names_of({ "D", "z" }));

	ErrorCapture capture;
	// Unlike open, the static list reports a missing folder as an error and returns an empty list.
	EXPECT_TRUE(DirAccess::get_files_at(scratch.at("missing")).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"da.is_null()\" is true. Returning: PackedStringArray()");
	EXPECT_EQ(capture.last().message, ("Couldn't open directory at path \"" + scratch.at("missing") + "\".").utf8().get_data());
}

TEST(DirAccess, CurrentDriveIsTheOneTheCurrentFolderBeginsWith) {
	// Fixes the drives and the current folder, so the search for the current drive can be tested
	// on a machine with other drives or none.
	class TwoDrives : public DirAccessTestHost {
	public:
		String current;
		int32_t count_drives() override { return 2; }
		String get_drive_at(int32_t p_drive) override { return p_drive == 0 ? "A:" : "B:"; }
		String get_current_dir(bool) const override { return current; }
	};
	struct Case {
		const char *current;
		int32_t drive;
	};
	// Letter case is ignored, so "b:/x" gives drive 1. "/home" and "C:/y" begin with neither drive
	// and fall back to 0.
	const Case cases[] = { { "B:/x", 1 }, { "b:/x", 1 }, { "A:/", 0 }, { "/home", 0 }, { "C:/y", 0 } };
	Ref<TwoDrives> da = memnew(TwoDrives);
	for (const Case &c : cases) {
		da->current = c.current;
		EXPECT_EQ(da->get_current_drive(), c.drive) << c.current;
	}

	// The host's own answer names a drive its current folder lies on, if it has drives.
	Ref<DirAccess> fs = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(fs.is_valid());
	EXPECT_EQ(DirAccess::get_drive_count(), fs->count_drives());
	if (fs->count_drives() > 0) {
		// Both sides are lowered because drive names match without regard to case. A host without
		// drives skips this check.
		const String drive = DirAccess::get_drive_name(fs->get_current_drive()).to_lower();
		EXPECT_TRUE(fs->get_current_dir().to_lower().begins_with(drive)) << drive.utf8().get_data();
	}
}

TEST(DirAccess, MakeDirRecursiveCreatesEveryMissingFolder) {
	UserScratchFolder user;
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->make_dir_recursive(user.prefixed("b/c")), OK);
	EXPECT_TRUE(std::filesystem::is_directory(test_fs_path(user.real("b/c"))));
	// Repeating the call on a finished path succeeds, while make_dir_absolute answers
	// ERR_ALREADY_EXISTS for the same situation.
	EXPECT_EQ(da->make_dir_recursive(user.prefixed("b/c")), OK);

	ScratchFolder scratch;
	Ref<DirAccess> fs = DirAccess::open(scratch.path());
	ASSERT_TRUE(fs.is_valid());
	EXPECT_EQ(fs->make_dir_recursive("x/y"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(test_fs_path(scratch.at("x/y"))));
	// The path is simplified before any folder is made, so "a" must never appear on disk.
	EXPECT_EQ(fs->make_dir_recursive("a/../b"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(test_fs_path(scratch.at("b"))));
	EXPECT_FALSE(test_path_exists(scratch.at("a")));
	// An empty path leaves nothing to create and counts as success.
	EXPECT_EQ(fs->make_dir_recursive(String()), OK);
	// The backslash is taken as a separator, so this makes "q" inside "p" and not one folder with
	// a backslash in its name.
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(scratch.at("p\\q")), OK);
	EXPECT_TRUE(std::filesystem::is_directory(test_fs_path(scratch.at("p/q"))));
}

TEST(DirAccess, MakeDirRecursiveReportsWhatItCannotCreate) {
	ScratchFolder scratch;
	write_test_file(scratch.at("file"), "x");
	Ref<DirAccess> da = DirAccess::open(scratch.path());
	ASSERT_TRUE(da.is_valid());

	ErrorCapture capture;
	// "file" is a regular file and can't hold a folder. The single report names the full path of
	// the folder that failed, although the argument was relative.
	EXPECT_EQ(da->make_dir_recursive("file/sub"), ERR_CANT_CREATE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: err");
	EXPECT_EQ(capture.last().message, ("Could not create directory: '" + scratch.at("file/sub") + "'.").utf8().get_data());

	capture.clear();
	// Nothing follows the server name, so the path is refused as invalid, not as a folder that
	// couldn't be created.
	EXPECT_EQ(da->make_dir_recursive("//server"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"pos < 0\" is true. Returning: ERR_INVALID_PARAMETER");
}

TEST(DirAccess, RemoveContentsRecursiveEmptiesTheFolderButNotWhatLinksPointAt) {
	ScratchFolder scratch;
	// Hidden entries lie at two depths. If the removal passed over them, their folders would not
	// be empty and could not be removed.
	make_test_dir(scratch.at("victim/sub/deeper"));
	write_test_file(scratch.at("victim/.hidden"), "h");
	write_test_file(scratch.at("victim/sub/file"), "f");
	write_test_file(scratch.at("victim/sub/deeper/.x"), "x");
	make_test_dir(scratch.at("outside"));
	write_test_file(scratch.at("outside/kept"), "k");

	Ref<DirAccess> da = DirAccess::open(scratch.at("victim"));
	ASSERT_TRUE(da.is_valid());
	const Error link = da->create_link(scratch.at("outside"), scratch.at("victim/link"));
	// Where links are unavailable the test goes on without one and then checks only the removal.
	ASSERT_TRUE(link == OK || link == ERR_UNAVAILABLE);

	EXPECT_EQ(da->remove_contents_recursive(), OK);
	// The folder itself stays and is still the accessor's current one; only its content goes.
	EXPECT_EQ(da->get_current_dir(), scratch.at("victim"));
	EXPECT_TRUE(std::filesystem::is_empty(test_fs_path(scratch.at("victim"))));
	// Following the link instead of removing it would have deleted this file.
	EXPECT_EQ(read_test_file(scratch.at("outside/kept")), "k");
}

TEST(DirAccess, TemporaryFolderIsNamedByTheClockAndGoesWithItsLastReference) {
	const String temp = OS::get_singleton()->get_temp_dir();
	String path;
	{
		Error err = FAILED;
		Ref<DirAccess> da = DirAccess::create_temp("", false, &err);
		ASSERT_TRUE(da.is_valid());
		EXPECT_EQ(err, OK);
		path = da->get_current_dir();
		EXPECT_EQ(path.get_base_dir(), temp);
		const String name = path.get_file();
		// The name changes with every run, so only its shape is checked: digits alone, more than
		// 14 of them.
		EXPECT_GT(name.length(), 14);
		EXPECT_TRUE(name.is_valid_int()) << name.utf8().get_data();

		// Nested folders and a hidden file are left behind on purpose, so that dropping the
		// reference has to clear a folder that isn't empty.
		make_test_dir(path.path_join("sub/deeper"));
		write_test_file(path.path_join("sub/deeper/.f"), "x");
		write_test_file(path.path_join("top"), "y");
	}
	// The block has ended and the only reference with it, which is what removes the folder.
	EXPECT_FALSE(test_path_exists(path));

	{
		// The second argument keeps the folder after the last reference is gone.
		Ref<DirAccess> da = DirAccess::create_temp("build", true);
		ASSERT_TRUE(da.is_valid());
		path = da->get_current_dir();
		EXPECT_TRUE(path.get_file().begins_with("build-"));
		// "build-" is six characters long, so the rest from index 6 must be the number.
		EXPECT_TRUE(path.get_file().substr(6).is_valid_int());
	}
	EXPECT_TRUE(std::filesystem::is_directory(test_fs_path(path)));
	std::error_code error;
	// Nothing else removes a kept folder. The error_code form doesn't throw if the removal fails.
	std::filesystem::remove_all(test_fs_path(path), error);
}

TEST(DirAccess, TemporaryFolderRefusesPrefixesThatAreNotFileNames) {
	// Separators, spaces at either end and characters that file names can't hold everywhere are
	// all refused, each with one report.
	for (const char *prefix : { "a/b", " lead", "trail ", "a:b", "a\\b", "a\"b", "100%" }) {
		SCOPED_TRACE(prefix);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(DirAccess::create_temp(prefix, false, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		ASSERT_EQ(capture.count(), 1u);
		// The prefix goes in as an argument, so the percent sign of "100%" is not read as part of
		// the format.
		EXPECT_EQ(capture.last().message, (vformat("Error while creating temporary directory: \"%s\" is not a valid prefix.", prefix)).utf8().get_data());
	}
}

TEST(DirAccess, StaticFormsWorkOnPathsOfEveryFamily) {
	UserScratchFolder user;
	EXPECT_EQ(DirAccess::make_dir_absolute(user.prefixed("made")), OK);
	// Making one folder is strict: an existing one is an error.
	EXPECT_EQ(DirAccess::make_dir_absolute(user.prefixed("made")), ERR_ALREADY_EXISTS);
	EXPECT_TRUE(DirAccess::dir_exists_absolute(user.prefixed("made")));
	EXPECT_TRUE(std::filesystem::is_directory(test_fs_path(user.real("made"))));

	ScratchFolder scratch;
	ResourceFolderGuard project(scratch.path());
	write_test_file(scratch.at("from"), "data");
	// Renaming across families goes through one file-system accessor, globalized.
	EXPECT_EQ(DirAccess::rename_absolute("res://from", user.prefixed("made/to")), OK);
	EXPECT_EQ(read_test_file(user.real("made/to")), "data");
	// The source is gone, so this was a move and not a copy.
	EXPECT_FALSE(test_path_exists(scratch.at("from")));

	// Folders are removed only when empty, so the file has to go before the folder that holds it.
	EXPECT_EQ(DirAccess::remove_absolute(user.prefixed("made")), FAILED); // Not empty.
	EXPECT_EQ(DirAccess::remove_absolute(user.prefixed("made/to")), OK);
	EXPECT_EQ(DirAccess::remove_absolute(user.prefixed("made")), OK);
	EXPECT_FALSE(DirAccess::dir_exists_absolute(user.prefixed("made")));
}

TEST(DirAccess, ScriptOpenLeavesItsResultToTheCallingThread) {
	ScratchFolder scratch;
	EXPECT_TRUE(DirAccess::_open(scratch.at("missing")).is_null());
	EXPECT_EQ(DirAccess::get_open_error(), ERR_INVALID_PARAMETER);

	// Starts as a failure, so the OK read below must come from the new thread's own untouched
	// value.
	Error other_thread = FAILED;
	std::thread opener([&]() {
		other_thread = DirAccess::get_open_error(); // Untouched by this test's thread.
		// This success belongs to the opener thread and must not replace the failure kept for the
		// test's thread.
		DirAccess::_open(scratch.path());
	});
	// other_thread may be read only after the join, which orders the two threads' access to it.
	opener.join();
	EXPECT_EQ(other_thread, OK);
	EXPECT_EQ(DirAccess::get_open_error(), ERR_INVALID_PARAMETER);

	EXPECT_TRUE(DirAccess::_open(scratch.path()).is_valid());
	EXPECT_EQ(DirAccess::get_open_error(), OK);
	ErrorCapture capture;
	// Creating a temporary folder stores its result in the same per-thread place as open, so a
	// failure here replaces the OK from the line above.
	EXPECT_TRUE(DirAccess::_create_temp("a/b").is_null());
	EXPECT_EQ(DirAccess::get_open_error(), ERR_FILE_BAD_PATH);
}

TEST(DirAccess, ScriptsSeeTheMethodsInOrderAndReachTheConcreteAccessor) {
	ScratchFolder scratch;
	write_test_file(scratch.at("only"), "");
	Ref<DirAccess> da = DirAccess::open(scratch.path()); // Registers the class's binds.
	ASSERT_TRUE(da.is_valid());

	const char *const order[] = { "open", "get_open_error", "create_temp", "list_dir_begin", "get_next", "current_is_dir",
		"list_dir_end", "get_files", "get_files_at", "get_directories", "get_directories_at", "get_drive_count",
		"get_drive_name", "get_current_drive", "change_dir", "get_current_dir", "make_dir", "make_dir_absolute",
		"make_dir_recursive", "make_dir_recursive_absolute", "file_exists", "dir_exists", "dir_exists_absolute",
		"get_space_left", "copy", "copy_absolute", "rename", "rename_absolute", "remove", "remove_absolute", "is_link",
		"read_link", "create_link", "is_bundle", "set_include_navigational", "get_include_navigational",
		"set_include_hidden", "get_include_hidden", "is_case_sensitive" };
	const char *const statics[] = { "open", "get_open_error", "create_temp", "get_files_at", "get_directories_at",
		"get_drive_count", "get_drive_name", "make_dir_absolute", "make_dir_recursive_absolute", "dir_exists_absolute",
		"copy_absolute", "rename_absolute", "remove_absolute" };
	List<MethodInfo> methods;
	ClassDB::get_method_list("DirAccess", &methods, true);
	// Stops the test on a different count, because the loop below would otherwise index past the
	// end of the order table.
	ASSERT_EQ(methods.size(), int64_t(std::size(order)));
	int64_t index = 0;
	for (const MethodInfo &method : methods) {
		EXPECT_EQ(String(method.name), order[index++]);
	}
	for (const char *name : statics) {
		// Looked up by script name, and checked for null before use so a missing bind ends the
		// test instead of crashing it.
		const MethodBind *bind = ClassDB::get_method("DirAccess", name);
		ASSERT_NE(bind, nullptr) << name;
		EXPECT_TRUE(bind->is_static()) << name;
	}
	// Scripts may leave out both arguments of create_temp and the last one of copy.
	EXPECT_EQ(ClassDB::get_method("DirAccess", "create_temp")->get_default_argument_count(), 2);
	EXPECT_EQ(ClassDB::get_method("DirAccess", "copy")->get_default_argument_count(), 1);
	EXPECT_TRUE(ClassDB::get_method("DirAccess", "get_current_dir")->is_const());
	EXPECT_EQ(ClassDB::get_property_setter("DirAccess", "include_hidden"), StringName("set_include_hidden"));
	EXPECT_EQ(ClassDB::get_property_setter("DirAccess", "include_navigational"), StringName("set_include_navigational"));

	Callable::CallError error;
	// The call starts from a DirAccess reference, yet the answers come from the concrete accessor
	// opened on the scratch folder.
	EXPECT_EQ(PackedStringArray(da->callp("get_files", nullptr, 0, error)), names_of({ "only" }));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(String(da->callp("get_current_dir", nullptr, 0, error)), scratch.path());
}

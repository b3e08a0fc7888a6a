/*
 * Runs a file accessor and a folder accessor through one set of typed tests and compares their
 * results with the state of the disk. The shared fixture puts the accessors under test behind the
 * static FileAccess and DirAccess entry points, so a test body names no concrete accessor class.
 * Those factories are global to the process, so the fixture must be alive while a test opens files
 * and must hand them back before other tests run. Each test works in its own scratch folder, and
 * the file and folder suites can be instantiated separately.
 */
#pragma once
// The behaviour that every disk file and folder accessor owes the engine, as one table of
// typed tests. A test executable instantiates it with its accessors:
//
//   struct MyDiskAccessors { using File = FileAccessX; using Dir = DirAccessX; };
//   INSTANTIATE_TYPED_TEST_SUITE_P(X, DiskFileBehaviour, testing::Types<MyDiskAccessors>);
//   INSTANTIATE_TYPED_TEST_SUITE_P(X, DiskDirBehaviour, testing::Types<MyDiskAccessors>);
//
// The host tests run it on the portable test accessors, the Windows tests on the Windows
// layer's, so the two cannot drift apart. For its lifetime a fixture makes its accessors
// the factories of every path family and the test executable's own ones again afterwards;
// all calls go through the public FileAccess and DirAccess interfaces. Fixtures are made and
// checked with std::filesystem, so a fault of the accessor under test cannot hide itself.
//
// Include it in exactly one source of an executable.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/test_host/dir_access_host.h"
#include "tests/test_host/file_access_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace disk_access_behaviour {

// The scratch folder is a member, so it exists before the constructor body swaps the factories and
// is removed after the destructor body has put them back. It works through std::filesystem, so
// neither step depends on the accessors under test.
template <typename Accessors>
class DiskAccessFixture : public testing::Test {
protected:
	ScratchFolder scratch;

	// Counts through the access types by number. The file loop stops before ACCESS_PIPE, so pipes
	// keep the factory they had, while the folder loop covers each type below ACCESS_MAX.
	DiskAccessFixture() {
		for (int32_t i = 0; i < FileAccess::ACCESS_PIPE; i++) {
			FileAccess::make_default<typename Accessors::File>(FileAccess::AccessType(i));
		}
		for (int32_t i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::make_default<typename Accessors::Dir>(DirAccess::AccessType(i));
		}
	}
	// Registers the test host's accessors again instead of restoring saved factories, so whatever
	// was registered before the fixture is replaced by the host's own.
	~DiskAccessFixture() override {
		register_test_host_file_access();
		register_test_host_dir_access();
	}

	// Reads from the start whatever the current position, and leaves the position after the last
	// byte read. The string is sized from get_length() and then cut to the count actually read, so
	// a short read shows up as a shorter text and not as trailing zeros. The file must be open in
	// a mode that can read.
	static std::string read_all(const Ref<FileAccess> &p_file) {
		std::string text(size_t(p_file->get_length()), '\0');
		p_file->seek(0);
		const uint64_t read = p_file->get_buffer(reinterpret_cast<uint8_t *>(&text[0]), text.size());
		text.resize(size_t(read));
		return text;
	}
	// The length comes from strlen, so the closing zero is not written and a text with an embedded
	// zero would be cut there.
	static bool store_text(const Ref<FileAccess> &p_file, const char *p_text) {
		return p_file->store_buffer(reinterpret_cast<const uint8_t *>(p_text), strlen(p_text));
	}
	// Collects what get_next_entry() yields, navigation entries included, until an empty name
	// marks the end. The names are sorted because a file system promises no listing order. The
	// begin check is an EXPECT, since gtest's ASSERT macros need a function that returns void.
	static std::vector<String> raw_listing(const Ref<DirAccess> &p_dir) {
		std::vector<String> names;
		EXPECT_EQ(p_dir->list_dir_begin(), OK);
		for (String name = p_dir->get_next_entry(); !name.is_empty(); name = p_dir->get_next_entry()) {
			names.push_back(name);
		}
		p_dir->list_dir_end();
		std::sort(names.begin(), names.end(), [](const String &p_a, const String &p_b) { return p_a < p_b; });
		return names;
	}
};

// The base class depends on the template parameter, so test bodies have to reach its members
// through this->.
template <typename Accessors>
class DiskFileBehaviour : public DiskAccessFixture<Accessors> {};
template <typename Accessors>
class DiskDirBehaviour : public DiskAccessFixture<Accessors> {};

TYPED_TEST_SUITE_P(DiskFileBehaviour);

TYPED_TEST_P(DiskFileBehaviour, WritesThenReadsWithPositionsSeeksAndEnd) {
	const String path = this->scratch.at("data.bin");
	{
		// The inner block drops the writer's reference before the file is read by other means;
		// bytes still held in a buffer would otherwise be missing from the comparison.
		Ref<FileAccess> out = FileAccess::open(path, FileAccess::WRITE);
		ASSERT_TRUE(out.is_valid());
		EXPECT_TRUE(this->store_text(out, "hello world"));
		EXPECT_EQ(out->get_position(), 11u);
		EXPECT_EQ(out->get_error(), OK);
	}
	EXPECT_EQ(read_test_file(path), "hello world");

	Ref<FileAccess> in = FileAccess::open(path, FileAccess::READ);
	ASSERT_TRUE(in.is_valid());
	EXPECT_EQ(in->get_path(), path);
	EXPECT_TRUE(in->get_path_absolute().ends_with("/data.bin"));
	EXPECT_EQ(in->get_length(), 11u);
	uint8_t bytes[16] = {};
	EXPECT_EQ(in->get_buffer(bytes, 5), 5u);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 5), "hello");
	EXPECT_EQ(in->get_position(), 5u);
	// Five bytes before the end of 11 is position 6, the "w" of "world".
	in->seek_end(-5);
	EXPECT_EQ(in->get_position(), 6u);
	EXPECT_EQ(in->get_buffer(bytes, 16), 5u); // Short at the end of the file.
	EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 5), "world");
	EXPECT_TRUE(in->eof_reached());
	EXPECT_EQ(in->get_error(), ERR_FILE_EOF);
	// Seeking back and reading successfully has to clear the end-of-file error left by the short
	// read.
	in->seek(0);
	EXPECT_EQ(in->get_8(), uint8_t('h'));
	EXPECT_EQ(in->get_error(), OK);
	in->close();
	EXPECT_FALSE(in->is_open());
}

// Each row must give a null reference as well as its own error code, so callers can tell a missing
// path from a folder opened as a file and from a mode that is not accepted.
TYPED_TEST_P(DiskFileBehaviour, OpeningFailsWithTheReasonAndNoAccessor) {
	make_test_dir(this->scratch.at("folder"));
	struct Case {
		const char *name;
		int32_t mode;
		Error error;
	};
	const Case cases[] = {
		{ "missing.txt", FileAccess::READ, ERR_FILE_NOT_FOUND },
		{ "no_such_folder/new.txt", FileAccess::WRITE, ERR_FILE_NOT_FOUND },
		{ "folder", FileAccess::READ, ERR_FILE_CANT_OPEN },
		{ "folder", FileAccess::WRITE, ERR_FILE_CANT_OPEN },
		{ "mode.txt", 4, ERR_INVALID_PARAMETER },
	};
	for (const Case &c : cases) {
		// Starts as OK so that an open which fails without reporting a reason does not match the
		// row.
		Error error = OK;
		const Ref<FileAccess> file = FileAccess::open(this->scratch.at(c.name), c.mode, &error);
		EXPECT_TRUE(file.is_null()) << c.name;
		EXPECT_EQ(error, c.error) << c.name << " mode " << c.mode;
	}
	// The unaccepted mode has to be refused before anything is created on disk.
	EXPECT_FALSE(test_path_exists(this->scratch.at("mode.txt")));
}

TYPED_TEST_P(DiskFileBehaviour, UpdateModesSwitchBetweenReadingAndWriting) {
	const String path = this->scratch.at("update.txt");
	write_test_file(path, "123456");
	{
		Ref<FileAccess> file = FileAccess::open(path, FileAccess::READ_WRITE);
		ASSERT_TRUE(file.is_valid());
		uint8_t bytes[2] = {};
		// The read moves the position to 2, "ab" then replaces "34" and moves it to 4, and the
		// next read gets "56". C stdio needs a seek or flush between a read and a write on one
		// stream, so an accessor built on it must do that itself at each switch.
		EXPECT_EQ(file->get_buffer(bytes, 2), 2u);
		EXPECT_TRUE(this->store_text(file, "ab")); // Writes at 2, after the read.
		EXPECT_EQ(file->get_buffer(bytes, 2), 2u); // Reads on after the write.
		EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 2), "56");
	}
	EXPECT_EQ(read_test_file(path), "12ab56");

	// WRITE_READ empties the file first, then reads back what it wrote.
	Ref<FileAccess> file = FileAccess::open(path, FileAccess::WRITE_READ);
	ASSERT_TRUE(file.is_valid());
	EXPECT_EQ(file->get_length(), 0u);
	EXPECT_TRUE(this->store_text(file, "abcdef"));
	// Writing inside the file overwrites without cutting the rest: "XY" replaces "de" at 3 and 4,
	// and the "f" stays.
	file->seek(3);
	EXPECT_TRUE(this->store_text(file, "XY"));
	EXPECT_EQ(this->read_all(file), "abcXYf");
}

TYPED_TEST_P(DiskFileBehaviour, ResizeShortensAndExtendsWithZeros) {
	const String path = this->scratch.at("resize.bin");
	Ref<FileAccess> file = FileAccess::open(path, FileAccess::WRITE_READ);
	ASSERT_TRUE(file.is_valid());
	EXPECT_TRUE(this->store_text(file, "abcdef"));
	EXPECT_EQ(file->resize(3), OK);
	EXPECT_EQ(file->get_length(), 3u);
	EXPECT_EQ(file->resize(5), OK);
	// The length of 5 is given explicitly because a string built from the bare literal would end
	// at the first zero. The old "de" must not reappear after shrinking to 3 and growing to 5.
	EXPECT_EQ(this->read_all(file), std::string("abc\0\0", 5));
}

TYPED_TEST_P(DiskFileBehaviour, PathQueriesAndAttributes) {
	const String path = this->scratch.at("query.txt");
	write_test_file(path, "x");
	make_test_dir(this->scratch.at("folder"));
	EXPECT_TRUE(FileAccess::exists(path));
	EXPECT_FALSE(FileAccess::exists(this->scratch.at("folder")));
	EXPECT_FALSE(FileAccess::exists(this->scratch.at("missing.txt")));

	const double modified = double(FileAccess::get_modified_time(path));
	// A day of tolerance absorbs clock and time stamp differences, yet still catches a time in the
	// wrong unit or counted from another epoch.
	EXPECT_LT(std::fabs(modified - OS::get_singleton()->get_unix_time()), 86400.0);
	// Zero is the answer for a file that does not exist.
	EXPECT_EQ(FileAccess::get_modified_time(this->scratch.at("missing.txt")), 0u);

	EXPECT_FALSE(FileAccess::get_read_only_attribute(path));
	ASSERT_EQ(FileAccess::set_read_only_attribute(path, true), OK);
	EXPECT_TRUE(FileAccess::get_read_only_attribute(path));
	// The attribute must be cleared before the test ends, because a read-only file would refuse
	// the open below and can keep the scratch folder from being deleted on Windows.
	ASSERT_EQ(FileAccess::set_read_only_attribute(path, false), OK);
	EXPECT_FALSE(FileAccess::get_read_only_attribute(path));
	Ref<FileAccess> file = FileAccess::open(path, FileAccess::WRITE);
	EXPECT_TRUE(file.is_valid()); // Writable again.
}

TYPED_TEST_P(DiskFileBehaviour, UserPathsAndLongPathsReachTheirFiles) {
	UserScratchFolder user;
	{
		Ref<FileAccess> file = FileAccess::open(user.prefixed("settings.cfg"), FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		EXPECT_TRUE(this->store_text(file, "user data"));
	}
	EXPECT_EQ(read_test_file(user.real("settings.cfg")), "user data");

	// Past the classic 260-character limit of Windows paths.
	String deep = this->scratch.path();
	// Each pass adds a separator and 60 characters, so a start of 50 grows to 111, 172, 233, 294
	// and 355. Single names stay short, which leaves the total length as the thing under test.
	while (deep.length() < 300) {
		deep = deep.path_join(String("d").repeat(60));
	}
	// Made through DirAccess, so the folder layer has to cope with the long path as well as the
	// file layer.
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(deep), OK);
	const String path = deep.path_join("deep.txt");
	{
		Ref<FileAccess> file = FileAccess::open(path, FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		EXPECT_TRUE(this->store_text(file, "far down"));
	}
	EXPECT_TRUE(FileAccess::exists(path));
	EXPECT_EQ(FileAccess::get_file_as_string(path), "far down");
}

// A new TYPED_TEST_P must also be named in its suite's list, as gtest instantiates the tests
// registered here.
REGISTER_TYPED_TEST_SUITE_P(DiskFileBehaviour, WritesThenReadsWithPositionsSeeksAndEnd,
		OpeningFailsWithTheReasonAndNoAccessor, UpdateModesSwitchBetweenReadingAndWriting,
		ResizeShortensAndExtendsWithZeros, PathQueriesAndAttributes, UserPathsAndLongPathsReachTheirFiles);

TYPED_TEST_SUITE_P(DiskDirBehaviour);

TYPED_TEST_P(DiskDirBehaviour, ListsEveryEntryWithItsKindAndTheBaseFiltersNavigation) {
	write_test_file(this->scratch.at("b.txt"), "b");
	make_test_dir(this->scratch.at("a_folder"));
	Ref<DirAccess> dir = DirAccess::open(this->scratch.path());
	ASSERT_TRUE(dir.is_valid());
	const std::vector<String> raw = this->raw_listing(dir);
	const std::vector<String> expected = { ".", "..", "a_folder", "b.txt" };
	EXPECT_EQ(raw, expected);

	// Starts a second listing on the same accessor, after raw_listing() has ended the first.
	// get_next() leaves out the "." and ".." that the raw listing returned.
	ASSERT_EQ(dir->list_dir_begin(), OK);
	std::vector<String> filtered;
	for (String name = dir->get_next(); !name.is_empty(); name = dir->get_next()) {
		filtered.push_back(name);
		// The kind belongs to the entry returned last, so it has to be asked before the next
		// get_next().
		EXPECT_EQ(dir->current_is_dir(), name == "a_folder") << name.utf8().get_data();
	}
	EXPECT_EQ(filtered.size(), 2u);
	EXPECT_TRUE(dir->get_next().is_empty()); // Still empty after the end.
	dir->list_dir_end();
	dir->list_dir_end(); // Harmless twice.

	const PackedStringArray files = dir->get_files();
	ASSERT_EQ(files.size(), 1);
	EXPECT_EQ(files[0], "b.txt");
}

TYPED_TEST_P(DiskDirBehaviour, MakesFoldersAndAnswersExistence) {
	Ref<DirAccess> dir = DirAccess::open(this->scratch.path());
	ASSERT_TRUE(dir.is_valid());
	EXPECT_EQ(dir->make_dir("made"), OK);
	// An existing folder is reported as such and not as success, so callers that accept one must
	// check for this code.
	EXPECT_EQ(dir->make_dir("made"), ERR_ALREADY_EXISTS);
	EXPECT_EQ(dir->make_dir_recursive("x/y/z"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(test_fs_path(this->scratch.at("x/y/z"))));
	write_test_file(this->scratch.at("made/file.txt"), "f");
	EXPECT_TRUE(dir->dir_exists("made"));
	EXPECT_TRUE(dir->dir_exists(this->scratch.at("x/y")));
	EXPECT_FALSE(dir->dir_exists("made/file.txt"));
	EXPECT_TRUE(dir->file_exists("made/file.txt"));
	EXPECT_FALSE(dir->file_exists("made"));
	EXPECT_FALSE(dir->file_exists("missing"));
	EXPECT_GT(dir->get_space_left(), 0u);
}

TYPED_TEST_P(DiskDirBehaviour, ChangesFolderRelativelyAndKeepsItOnFailure) {
	make_test_dir(this->scratch.at("sub/inner"));
	Ref<DirAccess> dir = DirAccess::open(this->scratch.path());
	ASSERT_TRUE(dir.is_valid());
	const String start = dir->get_current_dir();
	// Compares the last folder name alone, leaving open how the accessor spells the path before
	// it. The later checks build on the reported start for the same reason.
	EXPECT_TRUE(start.ends_with(this->scratch.path().get_file())) << start.utf8().get_data();
	EXPECT_EQ(dir->change_dir("sub/inner"), OK);
	EXPECT_EQ(dir->get_current_dir(), start + "/sub/inner");
	EXPECT_EQ(dir->change_dir("../.."), OK);
	EXPECT_EQ(dir->get_current_dir(), start);
	// Any error will do here; what counts is that the current folder is unchanged afterwards.
	EXPECT_NE(dir->change_dir("missing"), OK);
	EXPECT_EQ(dir->get_current_dir(), start);
	EXPECT_EQ(dir->change_dir(this->scratch.at("sub")), OK);
	EXPECT_EQ(dir->get_current_dir(), start + "/sub");
	// Relative paths follow the accessor's folder, not the process's.
	EXPECT_TRUE(dir->dir_exists("inner"));
}

TYPED_TEST_P(DiskDirBehaviour, ResourceAccessorStaysInsideItsFolder) {
	make_test_dir(this->scratch.at("sub"));
	ResourceFolderGuard project(this->scratch.path());
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ASSERT_TRUE(dir.is_valid());
	EXPECT_EQ(dir->get_current_dir(), "res://");
	EXPECT_EQ(dir->change_dir("sub"), OK);
	EXPECT_EQ(dir->get_current_dir(), "res://sub");
	EXPECT_EQ(dir->change_dir(".."), OK);
	EXPECT_EQ(dir->get_current_dir(), "res://");
	EXPECT_EQ(dir->change_dir(".."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(dir->get_current_dir(), "res://");
	// A sibling whose name begins with the project folder's is outside it too.
	make_test_dir(this->scratch.path() + "2");
	// With a project folder "p", the sibling "p2" passes a plain prefix comparison, so the
	// accessor has to compare whole folder names. The next line tries the same folder by its
	// absolute path.
	EXPECT_EQ(dir->change_dir("../" + this->scratch.path().get_file() + "2"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(dir->change_dir(this->scratch.path() + "2"), ERR_INVALID_PARAMETER);
	std::error_code error;
	// The sibling lies beside the scratch folder, so the fixture's own cleanup does not reach it.
	// The checks before this are EXPECTs, which let the test go on to the removal when one fails.
	std::filesystem::remove_all(test_fs_path(this->scratch.path() + "2"), error);
	EXPECT_EQ(dir->get_current_dir(), "res://");
}

TYPED_TEST_P(DiskDirBehaviour, RenamesMovesReplacesAndRemoves) {
	write_test_file(this->scratch.at("a.txt"), "A");
	write_test_file(this->scratch.at("b.txt"), "B");
	make_test_dir(this->scratch.at("folder"));
	Ref<DirAccess> dir = DirAccess::open(this->scratch.path());
	ASSERT_TRUE(dir.is_valid());

	// Both names are relative to the accessor's folder, and the target's folder must already
	// exist.
	EXPECT_EQ(dir->rename("a.txt", "folder/moved.txt"), OK);
	EXPECT_FALSE(test_path_exists(this->scratch.at("a.txt")));
	EXPECT_EQ(read_test_file(this->scratch.at("folder/moved.txt")), "A");
	// Onto an existing file: the file is replaced.
	EXPECT_EQ(dir->rename("folder/moved.txt", "b.txt"), OK);
	EXPECT_EQ(read_test_file(this->scratch.at("b.txt")), "A");
	EXPECT_EQ(dir->rename("folder", "renamed"), OK);
	EXPECT_TRUE(dir->dir_exists("renamed"));
	EXPECT_EQ(dir->rename("missing", "other"), FAILED);

	write_test_file(this->scratch.at("renamed/inside.txt"), "i");
	// Removing a folder is not recursive: it fails while the file is inside and succeeds once that
	// file is gone.
	EXPECT_EQ(dir->remove("renamed"), FAILED); // Not empty.
	EXPECT_EQ(dir->remove("renamed/inside.txt"), OK);
	EXPECT_EQ(dir->remove("renamed"), OK);
	EXPECT_EQ(dir->remove("b.txt"), OK);
	EXPECT_EQ(dir->remove("missing"), FAILED);
	EXPECT_EQ(this->raw_listing(dir).size(), 2u); // Only "." and "..".
}

REGISTER_TYPED_TEST_SUITE_P(DiskDirBehaviour, ListsEveryEntryWithItsKindAndTheBaseFiltersNavigation,
		MakesFoldersAndAnswersExistence, ChangesFolderRelativelyAndKeepsItOnFailure,
		ResourceAccessorStaysInsideItsFolder, RenamesMovesReplacesAndRemoves);

} // namespace disk_access_behaviour

// Tests of what is particular to the Windows folder accessor: native path forms, drives,
// reserved names, the process folder left alone, folder forms without the drive, link and
// case-sensitivity queries on missing paths, and links as far as the system makes them.
// (The behaviour every disk accessor shares is in test_file_access_windows_behaviour.cpp.)

#include "platform/windows/dir_access_windows.h"

#include "platform/windows/windows_io_internal.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/platform/windows/windows_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

Ref<DirAccessWindows> windows_dir_at(const String &p_path) {
	Ref<DirAccessWindows> dir;
	dir.instantiate();
	EXPECT_EQ(dir->change_dir(p_path), OK);
	return dir;
}

TEST(DirAccessWindows, ResolvesPathsToPrefixedNativeForms) {
	ScratchFolder scratch;
	Ref<DirAccessWindows> dir = windows_dir_at(scratch.path());
	const String native_scratch = "\\\\?\\" + scratch.path().replace("/", "\\");
	struct Case {
		const char *path;
		String native;
	};
	const Case cases[] = {
		{ "D:", "\\\\?\\D:\\" },
		{ "//server/share/x", "\\\\server\\share\\x" },
		{ "sub/../file.txt", native_scratch + "\\file.txt" },
		{ "\\\\?\\C:\\a\\b", "\\\\?\\C:\\a\\b" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(dir->fix_path(c.path).to_lower(), c.native.to_lower()) << c.path;
	}
}

TEST(DirAccessWindows, DrivesOutOfRangeAreEmpty) {
	Ref<DirAccessWindows> dir;
	dir.instantiate();
	ASSERT_GT(dir->count_drives(), 0);
	EXPECT_TRUE(dir->get_drive_at(0).ends_with(":"));
	EXPECT_EQ(dir->get_drive_at(0).length(), 2);
	EXPECT_TRUE(dir->get_drive_at(-1).is_empty());
	EXPECT_TRUE(dir->get_drive_at(dir->count_drives()).is_empty());
}

TEST(DirAccessWindows, ChangingFolderLeavesTheProcessFolderAlone) {
	ScratchFolder scratch;
	make_test_dir(scratch.at("sub"));
	const String before = windows_io_internal::process_current_dir();
	Ref<DirAccessWindows> dir = windows_dir_at(scratch.path());
	EXPECT_EQ(dir->change_dir("sub"), OK);
	EXPECT_EQ(windows_io_internal::process_current_dir(), before);
	// Without the drive, as a path from the drive's root.
	const String without_drive = dir->get_current_dir(false);
	EXPECT_TRUE(without_drive.begins_with("/")) << without_drive.utf8().get_data();
	EXPECT_EQ(without_drive.find_char(':'), -1);
	EXPECT_TRUE(dir->get_current_dir(true).ends_with(without_drive));
}

// The names of a folder as the system lists them.
std::vector<String> listed_names(const Ref<DirAccessWindows> &p_dir) {
	std::vector<String> names;
	EXPECT_EQ(p_dir->list_dir_begin(), OK);
	for (String name = p_dir->get_next_entry(); !name.is_empty(); name = p_dir->get_next_entry()) {
		if (name != "." && name != "..") {
			names.push_back(name);
		}
	}
	std::sort(names.begin(), names.end(), [](const String &p_a, const String &p_b) { return p_a < p_b; });
	return names;
}

TEST(DirAccessWindows, RenamesThatChangeOnlyTheLetterCaseTakeEffect) {
	ScratchFolder scratch;
	write_test_file(scratch.at("readme.txt"), "r");
	make_test_dir(scratch.at("docs"));
	Ref<DirAccessWindows> dir = windows_dir_at(scratch.path());
	EXPECT_EQ(dir->rename("readme.txt", "README.TXT"), OK);
	EXPECT_EQ(dir->rename("docs", "Docs"), OK);
	const std::vector<String> names = listed_names(dir); // In code-point order.
	ASSERT_EQ(names.size(), 2u);						 // No temporary left behind.
	EXPECT_EQ(read_test_file(scratch.at("README.TXT")), "r");
	// A folder is one move, which Windows performs and Wine answers without changing the
	// name (its file system underneath is case-sensitive and sees the same folder).
	const std::vector<String> expected = running_under_wine() ? std::vector<String>{ "README.TXT", "docs" } : std::vector<String>{ "Docs", "README.TXT" };
	EXPECT_EQ(names, expected) << text(names[0]) << ", " << text(names[1]);
}

TEST(DirAccessWindows, ReservedNamesAreNoFolders) {
	ScratchFolder scratch;
	Ref<DirAccessWindows> dir = windows_dir_at(scratch.path());
	EXPECT_EQ(dir->make_dir("CON"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(dir->make_dir("sub/lpt1.dir"), ERR_INVALID_PARAMETER);
}

TEST(DirAccessWindows, QueriesOnMissingPathsAnswerPlainly) {
	ScratchFolder scratch;
	Ref<DirAccessWindows> dir = windows_dir_at(scratch.path());
	EXPECT_EQ(dir->read_link("missing").to_lower(), dir->fix_path("missing").to_lower());
	EXPECT_FALSE(dir->is_case_sensitive("missing"));
	EXPECT_FALSE(dir->is_link("missing"));
	EXPECT_FALSE(dir->is_case_sensitive(scratch.path())); // Windows folders are not, by default.
	EXPECT_FALSE(dir->get_filesystem_type().is_empty());
}

TEST(DirAccessWindows, LinksAreReportedAsTheSystemMadeThem) {
	ScratchFolder scratch;
	write_test_file(scratch.at("source.txt"), "s");
	Ref<DirAccessWindows> dir = windows_dir_at(scratch.path());
	EXPECT_FALSE(dir->is_link("source.txt"));
	const Error made = dir->create_link("source.txt", "link.txt");
	if (made != OK) {
		EXPECT_EQ(made, FAILED);
		GTEST_SKIP() << "the system made no symbolic link here (unprivileged account or no support)";
	}
	const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t *>(dir->fix_path("link.txt").utf16().get_data()));
	if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
		// Wine answers success without making a reparse point: nothing here to check.
		GTEST_SKIP() << "the link call reported success but made no link";
	}
	EXPECT_TRUE(dir->is_link("link.txt"));
	EXPECT_TRUE(dir->read_link("link.txt").to_lower().ends_with("/source.txt"));
}

} // namespace

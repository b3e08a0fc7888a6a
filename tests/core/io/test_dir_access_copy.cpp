#include "core/io/dir_access.h"

#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

std::string copy_test_bytes(size_t p_size) {
	std::string bytes(p_size, '\0');
	for (size_t i = 0; i < p_size; i++) {
		// The first term alone repeats every 256 bytes, making all 64 KiB blocks equal. The second
		// shifts each block: byte 0 is 0, byte 65536 is 1.
		bytes[i] = char((i * 131 + i / 65536) & 0xff); // Blocks differ, so a repeated block shows.
	}
	return bytes;
}

} // namespace

TEST(DirAccessCopy, CopiesFilesOfEverySizeAroundTheBufferWhole) {
	ScratchFolder scratch;
	Ref<DirAccess> da = DirAccess::open(scratch.path());
	ASSERT_TRUE(da.is_valid());
	// 200000 bytes make three full 65536-byte blocks and a rest of 3392.
	for (size_t size : { size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(200000) }) {
		SCOPED_TRACE(size);
		const std::string bytes = copy_test_bytes(size);
		write_test_file(scratch.at("from"), bytes);
		// These 39 bytes outlast the 0- and 1-byte sources, so a destination that is not emptied
		// first keeps a visible tail.
		write_test_file(scratch.at("to"), "old and longer than some of the sources");
		EXPECT_EQ(da->copy(scratch.at("from"), scratch.at("to")), OK);
		EXPECT_EQ(read_test_file(scratch.at("to")), bytes);
	}
	// Permission flags: set where the platform has them, ignored where it has none.
	EXPECT_EQ(da->copy(scratch.at("from"), scratch.at("flagged"), 0644), OK);
	// "from" still holds the loop's last and largest content.
	EXPECT_EQ(read_test_file(scratch.at("flagged")), copy_test_bytes(200000));
}

TEST(DirAccessCopy, RefusesAFileOntoItselfUnderAnySpelling) {
	ScratchFolder scratch;
	ResourceFolderGuard project(scratch.path());
	make_test_dir(scratch.at("a/sub"));
	const String file = scratch.at("a/f");
	write_test_file(file, "precious");
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(da.is_valid());

	std::vector<std::pair<String, String>> spellings = {
		{ file, file },
		{ scratch.at("a/./f"), file },
		{ scratch.at("a/sub/../f"), file },
		{ file, scratch.at("a//f") },
		{ "res://a/f", file },
		{ "res://a/sub/../f", "res://a/f" },
	};
	std::error_code error;
	// Gives an empty path when no relative form exists, as between two Windows drives; that
	// spelling is then left out.
	const std::filesystem::path relative = std::filesystem::relative(test_fs_path(file), error);
	if (!error && !relative.empty() && relative.is_relative()) {
		spellings.push_back({ test_string_path(relative), file }); // Against the working folder.
	}
	for (const std::pair<String, String> &spelling : spellings) {
		SCOPED_TRACE(spelling.first.utf8().get_data());
		ErrorCapture capture;
		EXPECT_EQ(da->copy(spelling.first, spelling.second), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_from == p_to\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(capture.last().message, "Source and destination path are equal.");
		// Opening the destination for writing would already have emptied the source, so the
		// refusal must come before that.
		EXPECT_EQ(read_test_file(file), "precious");
	}
}

TEST(DirAccessCopy, ReportsTheFileThatCannotBeOpened) {
	ScratchFolder scratch;
	write_test_file(scratch.at("from"), "data");
	Ref<DirAccess> da = DirAccess::open(scratch.path());
	ASSERT_TRUE(da.is_valid());
	const String paths[][2] = {
		{ scratch.at("missing"), scratch.at("to") },
		{ scratch.at("from"), scratch.at("no/such/folder/to") },
	};
	for (int which = 0; which < 2; which++) {
		ErrorCapture capture;
		EXPECT_NE(da->copy(paths[which][0], paths[which][1]), OK);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: err");
		// The index picks both row and side: row 0 fails on its source, row 1 on its destination.
		EXPECT_EQ(capture.last().message, ("Failed to open '" + paths[which][which] + "'.").utf8().get_data());
	}
	EXPECT_FALSE(test_path_exists(scratch.at("to")));
}

TEST(DirAccessCopy, CopyAbsoluteGoesFromResourcesToUserData) {
	ScratchFolder scratch;
	UserScratchFolder user;
	ResourceFolderGuard project(scratch.path());
	write_test_file(scratch.at("level.dat"), "level");
	EXPECT_EQ(DirAccess::copy_absolute("res://level.dat", user.prefixed("level.dat")), OK);
	EXPECT_EQ(read_test_file(user.real("level.dat")), "level");
	EXPECT_EQ(read_test_file(scratch.at("level.dat")), "level");
}

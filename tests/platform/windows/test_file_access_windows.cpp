// Tests of what is particular to the Windows file accessor: reserved device names, bare
// drives, relative and long-path forms, the error state of C streams, the hidden attribute
// and safe save, including a replacement that never succeeds. (The behaviour every disk
// accessor shares is in test_file_access_windows_behaviour.cpp.)

#include "platform/windows/file_access_windows.h"

#include "core/io/dir_access.h"
#include "core/io/file_access_atomic_save.h"
#include "platform/windows/windows_io_internal.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/platform/windows/windows_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

namespace {

// Refusal goes by the name before the extension and ignores case: "aux.cfg", "COM1.txt" and plain
// "nul" or "con" are all turned away, for reading and for writing alike. User paths come in two
// forms here, prefixed for the accessor and real for the helpers that go straight to disk.
TEST(FileAccessWindows, RefusesReservedDeviceNamesBeforeTouchingTheFile) {
	WithWindowsAccessors accessors;
	UserScratchFolder user;
	Error error = OK;
	EXPECT_TRUE(FileAccess::open(user.prefixed("aux.cfg"), FileAccess::READ, &error).is_null());
	EXPECT_EQ(error, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(FileAccess::open(user.prefixed("COM1.txt"), FileAccess::WRITE, &error).is_null());
	EXPECT_EQ(error, ERR_INVALID_PARAMETER);
	EXPECT_FALSE(FileAccess::exists(user.prefixed("aux.cfg")));
	// A refused name has no time to report, so the answer is zero rather than an error code.
	EXPECT_EQ(FileAccess::get_modified_time(user.prefixed("nul")), 0u);

	// A refused name leaves an open file open.
	write_test_file(user.real("open.txt"), "kept");
	Ref<FileAccess> file = FileAccess::open(user.prefixed("open.txt"), FileAccess::READ);
	ASSERT_TRUE(file.is_valid());
	// The name has to be checked before the current stream is closed. Were the order reversed, the
	// reopen would still fail but the reader would have lost its file, and the full read of "kept"
	// below would not work.
	EXPECT_EQ(file->reopen(user.prefixed("con"), FileAccess::READ), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(file->is_open());
	EXPECT_EQ(file->get_as_utf8_string(), "kept");
}

TEST(FileAccessWindows, BareDrivesAreNoFiles) {
	WithWindowsAccessors accessors;
	// The three spellings cover a drive without a separator and with either slash. The path is
	// streamed into each check because a failure inside the loop would not otherwise say which one
	// broke.
	for (const char *path : { "C:", "C:\\", "C:/" }) {
		Error error = OK;
		EXPECT_TRUE(FileAccess::open(path, FileAccess::READ, &error).is_null()) << path;
		EXPECT_EQ(error, ERR_FILE_CANT_OPEN) << path;
	}
}

TEST(FileAccessWindows, RelativePathsOpenFromTheWorkingFolderAndKeepTheirGivenForm) {
	WithWindowsAccessors accessors;
	ScratchFolder scratch;
	// The working folder belongs to the whole process, so it is saved here and put back below.
	// Later tests would otherwise resolve relative paths against this scratch folder, and Windows
	// will not remove a folder that is a process's current one.
	const String previous = windows_io_internal::process_current_dir();
	// The UTF-16 text is kept in a named variable so that the pointer passed to the call stays
	// valid. The cast holds because wchar_t is 16 bits wide on Windows.
	const Char16String folder = scratch.path().utf16();
	ASSERT_TRUE(SetCurrentDirectoryW(reinterpret_cast<const wchar_t *>(folder.get_data())));
	{
		Ref<FileAccess> file = FileAccess::open("a/../b.txt", FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		file->store_string("relative");
		EXPECT_EQ(file->get_path(), "a/../b.txt");
		// The absolute form is resolved: "a/../b.txt" becomes b.txt directly in the scratch
		// folder, although no folder "a" was made. Both sides are lowered because Windows paths
		// may differ in case and still name one file.
		EXPECT_EQ(file->get_path_absolute().to_lower(), scratch.at("b.txt").to_lower());
	}
	const Char16String back = previous.utf16();
	SetCurrentDirectoryW(reinterpret_cast<const wchar_t *>(back.get_data()));
	EXPECT_EQ(read_test_file(scratch.at("b.txt")), "relative");
}

TEST(FileAccessWindows, EndOfFileStaysTheErrorUntilTheNextRead) {
	WithWindowsAccessors accessors;
	ScratchFolder scratch;
	write_test_file(scratch.at("short.bin"), "ab");
	Ref<FileAccess> file = FileAccess::open(scratch.at("short.bin"), FileAccess::READ);
	ASSERT_TRUE(file.is_valid());
	uint8_t bytes[4] = {};
	// Four bytes are asked of a two-byte file: the two that exist are delivered, and the shortfall
	// shows up as the end-of-file error.
	EXPECT_EQ(file->get_buffer(bytes, 4), 2u);
	EXPECT_EQ(file->get_error(), ERR_FILE_EOF);
	file->seek(0);
	EXPECT_EQ(file->get_error(), ERR_FILE_EOF); // A seek that worked says nothing new.
	// One byte is available after the seek, so this read is complete and replaces the old error
	// with OK.
	EXPECT_EQ(file->get_buffer(bytes, 1), 1u);
	EXPECT_EQ(file->get_error(), OK);
	// Opened for reading only. Wine's run time answers EINVAL where Windows answers EACCES
	// (its file system refuses to truncate a read-only descriptor with that code).
	EXPECT_EQ(file->resize(1), running_under_wine() ? ERR_INVALID_PARAMETER : ERR_FILE_CANT_OPEN);
	EXPECT_EQ(file->get_length(), 2u);
}

TEST(FileAccessWindows, HiddenAttributeAndFolderTimes) {
	WithWindowsAccessors accessors;
	ScratchFolder scratch;
	const String path = scratch.at("hidden.txt");
	write_test_file(path, "h");
	EXPECT_FALSE(FileAccess::get_hidden_attribute(path));
	EXPECT_EQ(FileAccess::set_hidden_attribute(path, true), OK);
	EXPECT_TRUE(FileAccess::get_hidden_attribute(path));
	EXPECT_EQ(FileAccess::set_hidden_attribute(path, false), OK);
	EXPECT_FALSE(FileAccess::get_hidden_attribute(path));
	// Folders have a modified time too, so the query must not be limited to files.
	EXPECT_GT(FileAccess::get_modified_time(scratch.path()), 0u);

	ErrorCapture capture;
	EXPECT_EQ(FileAccess::set_hidden_attribute(scratch.at("missing"), true), FAILED);
	EXPECT_EQ(capture.last().message, "Failed to get attributes for: " + std::string(scratch.at("missing").utf8().get_data()));
}

TEST(FileAccessWindows, ClosedFileReportsMisuse) {
	// The object is made directly, not through FileAccess::open, so it has no stream behind it and
	// the accessor setup of the other tests is not needed.
	Ref<FileAccessWindows> file;
	file.instantiate();
	ErrorCapture capture;
	uint8_t byte = 0;
	// The largest 64-bit value marks misuse, which keeps it apart from 0, a valid count for a read
	// that found nothing.
	EXPECT_EQ(file->get_buffer(&byte, 1), uint64_t(-1));
	EXPECT_EQ(capture.last().error, "Parameter \"f\" is null.");
	EXPECT_FALSE(file->store_buffer(&byte, 1));
	EXPECT_EQ(file->get_position(), 0u);
	EXPECT_EQ(capture.last().message, "File must be opened before use.");
	// Three calls on the closed file, the read, the write and the position query, add up to three
	// reports.
	EXPECT_EQ(capture.count(), 3u);
}

// The files of a folder, by name.
std::vector<String> folder_files(const String &p_folder) {
	std::vector<String> names;
	for (const auto &entry : std::filesystem::directory_iterator(test_fs_path(p_folder))) {
		names.push_back(test_string_path(entry.path().filename()));
	}
	// Directory iteration has no promised order, and callers index into the result, so the names
	// are sorted.
	std::sort(names.begin(), names.end(), [](const String &p_a, const String &p_b) { return p_a < p_b; });
	return names;
}

// With safe save on, WRITE fills a temporary file beside the target, and close() moves it into
// place. Until then readers of the target see the old contents.
TEST(FileAccessWindows, SafeSaveReplacesTheTargetOnlyWhenTheFileCloses) {
	WithWindowsAccessors accessors;
	WithSafeSave safe_save;
	ScratchFolder scratch;
	const String target = scratch.at("x.cfg");
	write_test_file(target, "old");
	Ref<FileAccess> file = FileAccess::open(target, FileAccess::WRITE);
	ASSERT_TRUE(file.is_valid());
	EXPECT_TRUE(file->store_string("new contents"));
	EXPECT_EQ(read_test_file(target), "old");
	const std::vector<String> during = folder_files(scratch.path());
	// This must stop the test on failure, since the next line indexes the second entry. "x.cfg"
	// sorts before any longer name that starts with it, so the temporary is at index 1.
	ASSERT_EQ(during.size(), 2u);
	EXPECT_TRUE(during[1].begins_with("x.cfg") && during[1].ends_with(".tmp")) << during[1].utf8().get_data();
	EXPECT_TRUE(file->get_path_absolute().ends_with(".tmp"));
	EXPECT_EQ(file->get_path(), target);
	file->close();
	EXPECT_EQ(file->get_error(), OK);
	EXPECT_EQ(read_test_file(target), "new contents");
	EXPECT_EQ(folder_files(scratch.path()), std::vector<String>{ "x.cfg" });

	// A new file is made the same way; other modes write the target directly.
	file = FileAccess::open(scratch.at("fresh.cfg"), FileAccess::WRITE);
	ASSERT_TRUE(file.is_valid());
	file->store_string("fresh");
	file->close();
	EXPECT_EQ(read_test_file(scratch.at("fresh.cfg")), "fresh");
	file = FileAccess::open(target, FileAccess::WRITE_READ);
	ASSERT_TRUE(file.is_valid());
	file->store_string("direct");
	EXPECT_FALSE(file->get_path_absolute().ends_with(".tmp"));
	file->close();
	EXPECT_EQ(read_test_file(target), "direct");
	// The two files are x.cfg and fresh.cfg; a leftover temporary would make it three.
	EXPECT_EQ(folder_files(scratch.path()).size(), 2u);
}

// The callback is a plain function that carries no context, so it hands its argument to the test
// through this global, which the test empties first.
String notified_target;
void record_close_failure(const String &p_target) {
	notified_target = p_target;
}

TEST(FileAccessWindows, SafeSaveThatCannotReplaceKeepsTheOldFileAndSaysSo) {
	WithWindowsAccessors accessors;
	WithSafeSave safe_save;
	FileAccessWindows::set_close_fail_notify(&record_close_failure);
	notified_target = String();
	ScratchFolder scratch;
	const String target = scratch.at("held.cfg");
	write_test_file(target, "old");
	Ref<FileAccess> file = FileAccess::open(target, FileAccess::WRITE);
	ASSERT_TRUE(file.is_valid());
	file->store_string("new");
	// Taken while the file is still open, when the absolute path names the temporary; the last
	// check needs it after the close.
	const String temp = file->get_path_absolute();
	{
		HeldFile holder(target); // Another program holds the target for the whole retry time.
		ASSERT_NE(holder.handle, INVALID_HANDLE_VALUE);
		ErrorCapture capture;
		file->close();
		// Failed attempts during the retries are not reported one by one: the whole close yields a
		// single error.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"rename_error\" is true.");
		EXPECT_NE(capture.last().message.find("Safe save failed."), std::string::npos);
	}
	EXPECT_EQ(file->get_error(), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(read_test_file(target), "old");
	EXPECT_TRUE(notified_target.to_lower().ends_with("\\held.cfg")) << notified_target.utf8().get_data();
	EXPECT_EQ(read_test_file(temp), "new"); // The new contents are not lost.
}

TEST(FileAccessWindows, AtomicSaveReplacesInOneStepOrLeavesTheTarget) {
	WithWindowsAccessors accessors;
	ScratchFolder scratch;
	const String target = scratch.at("atomic.json");
	write_test_file(target, "old");
	const uint8_t data[] = { 'n', 'e', 'w' };
	EXPECT_EQ(file_access_atomic_save::save(target, data, sizeof(data)), OK);
	EXPECT_EQ(read_test_file(target), "new");

	HeldFile holder(target);
	// Starting from NONE shows that the REPLACE seen below was set by the call. It means the new
	// data had been written and only the final swap failed.
	file_access_atomic_save::Step step = file_access_atomic_save::Step::NONE;
	const uint8_t other[] = { 'x' };
	EXPECT_NE(file_access_atomic_save::save(target, other, sizeof(other), &step), OK);
	EXPECT_EQ(step, file_access_atomic_save::Step::REPLACE);
	// The target is let go before it is read back, so the holder cannot get in the way of the
	// check.
	holder.release();
	EXPECT_EQ(read_test_file(target), "new");
	// The engine's temporary is gone. (Wine's replacement call may leave a backup file of
	// its own making beside it, so the folder is not checked as a whole.)
	EXPECT_FALSE(test_path_exists(target + ".tmp"));
}

} // namespace

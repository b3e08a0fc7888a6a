/*
 * Checks the Windows OS object against the real system: the process environment, the folders taken
 * from it and from the shell, native paths, error texts and the recycle bin. Tests that depend on
 * a variable first fix it through ScopedEnvironment, which goes straight to Win32, then read it
 * through `os`, so both views of the same environment are compared. The environment belongs to the
 * whole process, so each change has to be undone when its scope ends. Where a call must be
 * refused, an ErrorCapture made beforehand counts the reports.
 */
#include "tests/platform/windows/os_windows_fixture.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

namespace {

// Sets (or with a null value removes) a variable for a test's scope, as Windows itself
// holds it, and puts back what was there.
class ScopedEnvironment {
	std::wstring name;
	bool had = false;
	std::wstring saved;

public:
	ScopedEnvironment(const wchar_t *p_name, const wchar_t *p_value) :
		name(p_name) {
		// 32767 units is the longest value Windows allows, terminator included, so one call
		// without a size query is enough.
		wchar_t buffer[32767];
		const DWORD length = GetEnvironmentVariableW(p_name, buffer, 32767);
		// A length of 0 can mean an empty variable as well as a missing one; only the "not found"
		// error counts as missing.
		had = length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
		saved.assign(buffer, length);
		SetEnvironmentVariableW(p_name, p_value);
	}
	// A null value deletes the variable, so one that did not exist before is removed again rather
	// than left empty.
	~ScopedEnvironment() { SetEnvironmentVariableW(name.c_str(), had ? saved.c_str() : nullptr); }
	ScopedEnvironment(const ScopedEnvironment &) = delete;
	ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
};

} // namespace

TEST_F(OSWindowsTest, ReadsAndWritesTheProcessEnvironment) {
	ScopedEnvironment scope(L"VEXON_TEST_VARIABLE", nullptr);
	EXPECT_FALSE(os.has_environment("VEXON_TEST_VARIABLE"));
	EXPECT_EQ(os.get_environment("VEXON_TEST_VARIABLE"), "");

	// Ten UTF-8 bytes that become six UTF-16 units: one each for the two accented letters, the "t"
	// and the space, and a surrogate pair for the emoji.
	const String value = String::utf8("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
	os.set_environment("VEXON_TEST_VARIABLE", value);
	EXPECT_TRUE(os.has_environment("VEXON_TEST_VARIABLE"));
	EXPECT_EQ(os.get_environment("VEXON_TEST_VARIABLE"), value);
	wchar_t seen[64];
	EXPECT_EQ(GetEnvironmentVariableW(L"VEXON_TEST_VARIABLE", seen, 64), 6u); // UTF-16 units.

	os.unset_environment("VEXON_TEST_VARIABLE");
	EXPECT_FALSE(os.has_environment("VEXON_TEST_VARIABLE"));
}

TEST_F(OSWindowsTest, KeepsEnvironmentDefinitionsWithinTheWindowsLimit) {
	ScopedEnvironment scope(L"VEXON_ABCD", nullptr);
	ErrorCapture capture;
	// The limit covers name, "=", value and terminator together: 10 + 1 + 32755 + 1 = 32767 just
	// fits.
	os.set_environment("VEXON_ABCD", String("v").repeat(32755));
	EXPECT_EQ(os.get_environment("VEXON_ABCD").length(), 32755);
	// One character more gives 32768 and is refused. The earlier value has to survive, which is
	// why the two use different letters.
	os.set_environment("VEXON_ABCD", String("w").repeat(32756));
	EXPECT_TRUE(os.get_environment("VEXON_ABCD").begins_with("v"));
	// "=" separates name from value, so it cannot be part of a name; nothing may be stored under
	// the part before it.
	os.set_environment("VEXON=ABCD", "x");
	EXPECT_FALSE(os.has_environment("VEXON"));
	os.unset_environment("");
	// One report each for the long value, the name with "=" and the empty name.
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(OSWindowsTest, FindsTheBaseFoldersInTheEnvironment) {
	{
		ScopedEnvironment app_data(L"APPDATA", L"C:\\Users\\tester\\AppData\\Roaming");
		EXPECT_EQ(os.get_config_dir(), "C:/Users/tester/AppData/Roaming");
		EXPECT_EQ(os.get_data_dir(), "C:/Users/tester/AppData/Roaming");
		EXPECT_EQ(os.get_user_data_dir("Vexon/app_userdata/Demo"), "C:/Users/tester/AppData/Roaming/Vexon/app_userdata/Demo");
	}
	{
		// Without APPDATA both folders fall back to the current one.
		ScopedEnvironment app_data(L"APPDATA", nullptr);
		EXPECT_EQ(os.get_config_dir(), ".");
		EXPECT_EQ(os.get_data_dir(), ".");
	}
	EXPECT_EQ(os.get_engine_dir_name(), "Vexon");

	const String temp = os.get_temp_dir();
	EXPECT_FALSE(temp.is_empty());
	EXPECT_FALSE(temp.ends_with("/"));
	EXPECT_FALSE(temp.contains_char('\\'));
	EXPECT_TRUE(DirAccess::dir_exists_absolute(temp)) << temp.utf8().get_data();
	const String cache = os.get_cache_dir();
	EXPECT_FALSE(cache.is_empty());
	EXPECT_FALSE(cache.contains_char('\\'));
}

TEST_F(OSWindowsTest, FindsTheUsersStandardFolders) {
	EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_DCIM), os.get_system_dir(OS::SYSTEM_DIR_PICTURES));
	EXPECT_EQ(os.get_system_dir(OS::SYSTEM_DIR_RINGTONES), os.get_system_dir(OS::SYSTEM_DIR_MUSIC));
	for (OS::SystemDir dir : { OS::SYSTEM_DIR_DESKTOP, OS::SYSTEM_DIR_DOCUMENTS, OS::SYSTEM_DIR_DOWNLOADS, OS::SYSTEM_DIR_MOVIES,
				 OS::SYSTEM_DIR_MUSIC, OS::SYSTEM_DIR_PICTURES }) {
		const String folder = os.get_system_dir(dir);
		EXPECT_FALSE(folder.is_empty()) << int(dir);
		EXPECT_FALSE(folder.contains_char('\\')) << folder.utf8().get_data();
	}
	EXPECT_NE(os.get_system_dir(OS::SYSTEM_DIR_DOCUMENTS), os.get_system_dir(OS::SYSTEM_DIR_DESKTOP));

	ErrorCapture capture;
	// A value outside the known folders gives an empty text and one error.
	EXPECT_EQ(os.get_system_dir(OS::SystemDir(8)), "");
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(OSWindowsTest, KnowsItsOwnExecutable) {
	const String path = os.get_executable_path();
	EXPECT_TRUE(path.ends_with("/test_platform_windows.exe")) << path.utf8().get_data();
	EXPECT_FALSE(path.contains_char('\\'));
	EXPECT_TRUE(FileAccess::exists(path));
	// The test executable carries no data pack.
	EXPECT_EQ(os.get_embedded_pack_offset(), 0u);
}

TEST_F(OSWindowsTest, MakesNativeLongPaths) {
	wchar_t cwd[MAX_PATH];
	GetCurrentDirectoryW(MAX_PATH, cwd);
	const String current = String::utf16(reinterpret_cast<const char16_t *>(cwd));
	// The current folder ends in a backslash only at a drive's root; trimming it avoids a doubled
	// separator in the expected path.
	EXPECT_EQ(os_windows_internal::native_long_path("sub/x.dll"), current.trim_suffix("\\") + "\\sub\\x.dll");
	// "." is dropped and "b/.." cancels out, leaving C:\a\c.txt.
	EXPECT_EQ(os_windows_internal::native_long_path("C:/a/./b/../c.txt"), "C:\\a\\c.txt");
}

TEST_F(OSWindowsTest, WritesSystemErrorsOnOneLine) {
	const String text = os_windows_internal::system_error_text(ERROR_FILE_NOT_FOUND);
	EXPECT_TRUE(text.begins_with("Error 2: ")) << text.utf8().get_data();
	// "Error 2: " has nine characters, so a greater length proves that the system's message
	// follows.
	EXPECT_GT(text.length(), 9);
	EXPECT_FALSE(text.contains_char('\r'));
	EXPECT_FALSE(text.contains_char('\n'));
	// A code without a system message: the number alone.
	EXPECT_EQ(os_windows_internal::system_error_text(0x2000ABCD), "Error 536914893: ");
}

TEST_F(OSWindowsTest, MovesFilesToTheRecycleBin) {
	Ref<DirAccess> folder = DirAccess::create_temp("vexon_trash");
	// Wine's recycle bin is the trash of the user running it, outside the test's reach, so
	// there only the failure is checked.
	if (!running_under_wine()) {
		const String path = folder->get_current_dir().path_join("to_trash.txt").replace("/", "\\");
		FileAccess::open(path, FileAccess::WRITE)->store_string("bin me");
		ASSERT_TRUE(FileAccess::exists(path));
		EXPECT_EQ(os.move_to_trash(path), OK);
		EXPECT_FALSE(FileAccess::exists(path));
	}

	ErrorCapture capture;
	EXPECT_EQ(os.move_to_trash(""), FAILED);
	ASSERT_EQ(capture.count(), 1u);
	// Only the start is compared, so the test does not depend on the error number after it.
	EXPECT_TRUE(String::utf8(capture.last().error.c_str()).begins_with("SHFileOperation error: "));
}

TEST_F(OSWindowsTest, RefusesPathsThatWouldEndTheFileManagersArgument) {
	// Checked before the shell is asked, so this never starts Explorer.
	ErrorCapture capture;
	// The quote in the middle would close the quoted path, and the rest would be read as further
	// arguments.
	EXPECT_EQ(os.shell_show_in_file_manager("C:/a\" /root,C:/b", false), ERR_INVALID_PARAMETER);
	// Here the path already has quotes around it; the one left inside is still refused.
	EXPECT_EQ(os.shell_show_in_file_manager("\"C:/a\"b\"", true), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);
}

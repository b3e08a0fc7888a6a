// Tests of the text rules of Windows paths: reserved device names, the long-path form and
// local pipe names.

#include "platform/windows/neutral/windows_path_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsPathRules, ReservedNamesAreDevicesWhateverTheFolderCaseOrExtension) {
	const char *reserved[] = { "COM1.txt", "Nul", "dir/aux.tar.gz", "C:\\x\\con", "lpt9", "com0", "PRN." };
	for (const char *path : reserved) {
		EXPECT_TRUE(WindowsPathRules::is_reserved_name(path)) << path;
	}
	const char *ordinary[] = { "console", "com10", "auxiliary.cfg", "con/file.txt", "comx", "", "my.nul" };
	for (const char *path : ordinary) {
		EXPECT_FALSE(WindowsPathRules::is_reserved_name(path)) << path;
	}
}

struct NativeCase {
	const char *path;
	const char *current_dir;
	bool always_prefix;
	const char *native;
};

TEST(WindowsPathRules, NativeFormIsAbsoluteSimplifiedAndPrefixed) {
	const NativeCase cases[] = {
		{ "a/../b.txt", "C:\\work", true, "\\\\?\\C:\\work\\b.txt" },
		// The system may report its folder already prefixed.
		{ "b.txt", "\\\\?\\C:\\work", true, "\\\\?\\C:\\work\\b.txt" },
		{ "C:/x/./y/", "C:\\work", true, "\\\\?\\C:\\x\\y" },
		{ "D:/", "C:\\work", true, "\\\\?\\D:\\" },
		{ "//server/share/f", "C:\\work", true, "\\\\server\\share\\f" },
		{ "\\\\?\\C:\\already", "C:\\work", true, "\\\\?\\C:\\already" },
		// Short paths get the prefix only when asked to.
		{ "C:/x/y", "C:\\work", false, "C:\\x\\y" },
	};
	for (const NativeCase &c : cases) {
		EXPECT_EQ(WindowsPathRules::to_native(c.path, c.current_dir, c.always_prefix), String(c.native)) << c.path;
	}
}

TEST(WindowsPathRules, LongPathsGetThePrefixFromTheClassicLimitOn) {
	const String folder = "C:/" + String("d").repeat(251); // "C:\" and 251: 254 characters.
	EXPECT_EQ(WindowsPathRules::to_native(folder + "/abcd", "C:\\", false).length(), 259 + 4);
	EXPECT_FALSE(WindowsPathRules::to_native(folder + "/abc", "C:\\", false).begins_with("\\\\?\\"));
}

TEST(WindowsPathRules, EngineFormDropsThePrefixAndTurnsSeparators) {
	EXPECT_EQ(WindowsPathRules::to_engine_form("\\\\?\\C:\\a\\b"), "C:/a/b");
	EXPECT_EQ(WindowsPathRules::to_engine_form("\\\\server\\share"), "//server/share");
}

TEST(WindowsPathRules, PipeNamesStayInsideThePipeNamespace) {
	EXPECT_EQ(WindowsPathRules::pipe_name("pipe://a/b"), "\\\\.\\pipe\\LOCAL\\a_b");
	// A name that would climb out to a device or file path stays one pipe name.
	EXPECT_EQ(WindowsPathRules::pipe_name("pipe://..\\..\\C:\\x"), "\\\\.\\pipe\\LOCAL\\.._.._C:_x");
}

} // namespace

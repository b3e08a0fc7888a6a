#include "platform/windows/neutral/windows_path_rules.h"
#include "platform/windows/neutral/windows_paths.h"

#include <gtest/gtest.h>

namespace {
// The long-path form the OS layer asks for: a prefix only where the classic limit needs it.
String native_long_path_from(const String &p_path, const String &p_current_dir) {
	return WindowsPathRules::to_native(p_path, p_current_dir, false);
}
} // namespace

TEST(WindowsPaths, MakesRelativePathsAbsoluteOnTheWorkingDirectory) {
	EXPECT_EQ(native_long_path_from("plugins/x.dll", "C:\\Games\\Demo"), "C:\\Games\\Demo\\plugins\\x.dll");
	// The working directory's own long-path prefix is not kept for a short result.
	EXPECT_EQ(native_long_path_from("a/../b.txt", "\\\\?\\C:\\Games"), "C:\\Games\\b.txt");
	EXPECT_EQ(native_long_path_from("C:/Games/./x.dll", "D:\\ignored"), "C:\\Games\\x.dll");
}

TEST(WindowsPaths, PrefixesPathsFromTheClassicLimitOn) {
	const String folder = "C:/" + String("d").repeat(240) + "/";
	const String at_258 = folder + String("f").repeat(258 - folder.length());
	const String at_259 = folder + String("f").repeat(259 - folder.length());
	ASSERT_EQ(at_258.length(), 258);
	EXPECT_EQ(native_long_path_from(at_258, ""), at_258.replace("/", "\\"));
	EXPECT_EQ(native_long_path_from(at_259, ""), "\\\\?\\" + at_259.replace("/", "\\"));

	// A relative path becomes long through the working directory.
	EXPECT_TRUE(native_long_path_from(String("f").repeat(250), "\\\\?\\C:\\Games").begins_with("\\\\?\\C:\\Games\\f"));

	// Network shares and prefixed paths are left without a further prefix.
	const String share = "//server/" + String("s").repeat(260);
	EXPECT_EQ(native_long_path_from(share, ""), share.replace("/", "\\"));
	const String prefixed = "\\\\?\\C:\\" + String("p").repeat(260);
	EXPECT_EQ(native_long_path_from(prefixed, ""), prefixed);
}

TEST(WindowsPaths, TurnsNativeFoldersIntoEngineForm) {
	EXPECT_EQ(os_windows_internal::engine_folder_from_native("C:\\Users\\a\\AppData\\Local\\Temp\\"), "C:/Users/a/AppData/Local/Temp");
	EXPECT_EQ(os_windows_internal::engine_folder_from_native("C:\\Temp"), "C:/Temp");
}

TEST(WindowsPaths, RecognisesTheConsoleWrapper) {
	const String engine = "c:/games/demo/demo.exe";
	for (const char *wrapper : { "c:/games/demo/demo.console.exe", "c:/games/demo/demo_console.exe",
				 "c:/games/demo/demo console.exe", "c:/games/demo/democonsole.exe" }) {
		EXPECT_TRUE(os_windows_internal::is_console_wrapper_image(wrapper, engine)) << wrapper;
	}
	EXPECT_FALSE(os_windows_internal::is_console_wrapper_image("c:/games/other/demo.console.exe", engine));
	EXPECT_FALSE(os_windows_internal::is_console_wrapper_image("c:/games/demo/other.console.exe", engine));
	EXPECT_FALSE(os_windows_internal::is_console_wrapper_image(engine, engine));
}

// The banner, the option column and lines of the help, and the help's driver lists.

#include "main/main_help.h"
#include "main/version_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Checks help and banner text down to the escape codes and spaces. The functions under test return
// engine strings, so each result passes through this conversion to UTF-8 before it is compared or
// searched as a std::string. Single columns and option lines are compared whole, while the full
// help and the banner are checked by fragments.
std::string help_utf8(const String &p_text) {
	return p_text.utf8().get_data();
}
} // namespace

TEST(HelpText, ColumnsArePaddedBeforeTheyAreColoured) {
	const std::string column = help_utf8(format_option_column("--quit-after <int>"));
	// The 18 visible characters get 14 spaces to reach 32. The colour codes take no part in that
	// count, otherwise coloured columns would come out too narrow on a terminal.
	EXPECT_EQ(column, "--quit-after \033[95m<int>\033[0m              ");
	EXPECT_EQ(help_utf8(format_option_column("--render-thread [x]")), "--render-thread \033[96m[x]\033[0m             ");
	// A column of 32 characters or more is neither padded nor cut.
	const char *long_option = "--remote-fs-password-and-more-text";
	EXPECT_EQ(help_utf8(format_option_column(long_option)), long_option);
}

TEST(HelpText, OptionLinesCarryTheMarkerOrContinue) {
	EXPECT_EQ(help_utf8(option_line_text("--quit", "Quit.\n", int(OptionAvailability::ALL_BUILDS))),
			"  \033[92m--quit                            \033[1;92mR\033[0m  Quit.\n");
	// An empty option name marks a continued description: 32 blanks hold the column, the marker is
	// blank and the text turns grey.
	EXPECT_EQ(help_utf8(option_line_text("", "More.\n", int(OptionAvailability::ALL_BUILDS))),
			"  \033[92m" + std::string(32, ' ') + "   \033[0m  \033[90mMore.\n");
	EXPECT_EQ(help_utf8(option_line_text("-x", "X.\n", int(OptionAvailability::UNMARKED))),
			"  \033[92m-x" + std::string(30, ' ') + "   \033[0m  X.\n");
	// The number 9 yields no marker, not even the blank that UNMARKED leaves, so this line is one
	// space shorter.
	EXPECT_EQ(help_utf8(option_line_text("-x", "X.\n", 9)), "  \033[92m-x" + std::string(30, ' ') + "  \033[0m  X.\n");
}

TEST(HelpText, ListsUsageSectionsAndDrivers) {
	const std::string help = help_utf8(help_text("vexon.exe"));
	EXPECT_NE(help.find("\n\033[1;93mUsage:\033[0m\n  vexon.exe \033[96m[options] [path to scene or \"project.vexon\" file]\033[0m\n"), std::string::npos);
	for (const char *section : { "General options", "Run options", "Display options", "Debug options", "Standalone tools" }) {
		EXPECT_NE(help.find(std::string("\n\033[1;93m") + section + ":\033[0m\n"), std::string::npos) << section;
	}
	// The display list names every registered server with its rendering drivers.
	EXPECT_NE(help.find("Display driver (and rendering driver) [\"headless\" ("), std::string::npos);
	EXPECT_NE(help.find("Audio driver [\"Dummy\"].\n"), std::string::npos);
	EXPECT_EQ(help.back(), '\n');
}

TEST(HelpText, BannerNamesTheEngineAndVersion) {
	const std::string plain = help_utf8(banner_text(false));
	// With a start position of 0, rfind can match only at the front, so this is a prefix test.
	EXPECT_EQ(plain.rfind(std::string("Vexon Engine v") + full_version_text() + " (", 0), 0u);
	EXPECT_NE(plain.find(" UTC) - https://"), std::string::npos);
	EXPECT_EQ(help_utf8(banner_text(true)).rfind("\033[38;5;39mVexon Engine\033[0m v", 0), 0u);
}

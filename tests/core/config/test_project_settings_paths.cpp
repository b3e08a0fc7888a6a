#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/core/io/dir_access_test_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ps_path_text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

} // namespace

TEST(ProjectSettingsPaths, LocalizePathMapsTheResourceFolderAndLeavesTheRest) {
	WithProjectSettings settings;
	ScratchFolder scratch;
	const String proj = scratch.at("proj");
	make_test_dir(proj + "/sprites");
	// The sibling must exist as well, so that only the check of where the folder name ends can
	// keep it outside.
	make_test_dir(scratch.at("proj_data"));
	write_test_file(proj + "/sprites/a.png", "x");

	// Running from a pack: only simplified.
	EXPECT_EQ(ps_path_text(settings->localize_path(proj + "/sprites/../sprites/a.png")), ps_path_text(proj + "/sprites/a.png"));

	ProjectSettingsTestAccess::set_resource_folder(settings.get(), proj);
	struct Case {
		String path;
		const char *expected;
	};
	const Case cases[] = {
		{ proj + "/sprites/a.png", "res://sprites/a.png" },
		{ proj + "/sprites", "res://sprites/" },
		{ proj, "res://" },
		{ proj + "/new/deeper/b.png", "res://new/deeper/b.png" }, // Folders not made yet.
		{ "bare.png", "res://bare.png" },
		{ "res://a/../b.png", "res://b.png" },
		{ "user://save.dat", "user://save.dat" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(ps_path_text(c.path));
		EXPECT_EQ(ps_path_text(settings->localize_path(c.path)), c.expected);
	}
	// A sibling whose name starts with the project folder's is not inside it.
	EXPECT_EQ(ps_path_text(settings->localize_path(scratch.at("proj_data/x.png"))), ps_path_text(scratch.at("proj_data/x.png")));
	EXPECT_EQ(ps_path_text(settings->localize_path(scratch.at("proj_data"))), ps_path_text(scratch.at("proj_data")));
	// A prefix with a character other than a letter or digit is no scheme, so its "//" is
	// simplified like any other.
	EXPECT_EQ(ps_path_text(settings->localize_path("a_b://x")), "a_b:/x");
	EXPECT_EQ(ps_path_text(settings->localize_path("ab9://x")), "ab9://x");
}

TEST(ProjectSettingsPaths, GlobalizePathReplacesEveryProjectAndUserPrefix) {
	WithProjectSettings settings;
	// With no resource folder the prefix is simply removed.
	EXPECT_EQ(ps_path_text(settings->globalize_path("res://icon.png")), "icon.png");

	ProjectSettingsTestAccess::set_resource_folder(settings.get(), "C:/proj");
	const String user_dir = OS::get_singleton()->get_user_data_dir();
	struct Case {
		const char *path;
		String expected;
	};
	const Case cases[] = {
		{ "res://icon.png", "C:/proj/icon.png" },
		{ "res://a/res://b", "C:/proj/a/C:/proj/b" },
		{ "user://save.dat", user_dir.is_empty() ? String("save.dat") : user_dir + "/save.dat" },
		{ "C:/elsewhere/x.png", "C:/elsewhere/x.png" },
		{ "relative/x.png", "relative/x.png" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(ps_path_text(settings->globalize_path(c.path)), ps_path_text(c.expected));
	}
}

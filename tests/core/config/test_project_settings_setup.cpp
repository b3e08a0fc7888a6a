// The search for the project at start-up: which source wins, which override files each
// source reads, and packs mounted afterwards. Packs are written by the engine's own packer
// and project files by the saver, in scratch folders.

#include "core/config/project_settings.h"

#include "core/io/file_access_pack.h"
#include "core/object/script_language.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/core/io/pack_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace project_settings_test_helpers;
using pack_test_helpers::PackFolder;
using pack_test_helpers::PackRegistry;

namespace {

// A scratch folder with a fake executable "run.exe" and helpers to lay project sources
// around it. Every project written here names itself in "test/source".
class SetupFixture : public ::testing::Test {
protected:
	PackFolder folder;
	SettingsSlot settings;
	// Only a path. SetUp makes the folder around it but no file there, so the search finds no pack
	// inside the executable unless a test puts one there.
	String exe;

	void SetUp() override {
		settings.fresh();
		exe = folder.at("bin/run.exe");
		make_test_dir(folder.at("bin"));
		make_test_dir(folder.at("work"));
	}

	// A project file holding "test/source" = p_source (and the extra values).
	String project_file(const String &p_name, const String &p_source, HashMap<String, Variant> p_values = HashMap<String, Variant>()) {
		// The map came in by value, so adding the source does not change the caller's copy.
		p_values["test/source"] = p_source;
		// Each call gets a folder of its own, because the file name must stay exactly p_name: its
		// ending chooses between the text and the binary form.
		const String path = folder.at("files").path_join(unique_test_name("p")).path_join(p_name);
		make_test_dir(path.get_base_dir());
		write_project(*settings, path, p_values);
		return path;
	}

	// A pack at p_path whose "res://project.binary" names p_source.
	void project_pack(const String &p_path, const String &p_source, const std::vector<pack_test_helpers::PackItem> &p_more = {}) {
		std::vector<pack_test_helpers::PackItem> items = p_more;
		// The binary project is produced by the saver and read back as bytes, so the pack holds
		// what a real export of the settings would write.
		const std::string binary = read_test_file(project_file("project.binary", p_source));
		items.push_back({ "res://project.binary", binary });
		const String name = unique_test_name("pack") + ".pck";
		// Packed under a unique name first and moved afterwards, which lets the target have any
		// name, even that of the executable.
		const String built = folder.pack(name, items);
		make_test_dir(p_path.get_base_dir());
		std::filesystem::rename(test_fs_path(built), test_fs_path(p_path));
	}

	String source() { return settings->get_setting_with_override("test/source"); }
	bool has(const char *p_name) { return settings->has_setting(p_name); }
};

} // namespace

TEST_F(SetupFixture, TheMainPackWinsAndReadsOnlyTheOverrideBesideIt) {
	PackRegistry packs;
	WithExecutablePath exe_path(exe);
	const String main_pack = folder.at("main/game.pck");
	// The override inside the pack and the one on disk set different keys, so the test can tell
	// which of them was read.
	project_pack(main_pack, "main", { { "res://override.cfg", "[test]\ninside_override=true\n" } });
	// A second valid pack that would be found next, so the source "main" proves that the given
	// pack comes first.
	project_pack(folder.at("bin/run.pck"), "beside the executable");
	write_test_file(folder.at("main/override.cfg"), "[test]\nbeside_override=true\n");

	ASSERT_EQ(settings->setup_project(folder.at("work"), main_pack), OK);
	EXPECT_EQ(source(), "main");
	EXPECT_TRUE(has("test/beside_override"));
	EXPECT_FALSE(has("test/inside_override"));
	EXPECT_TRUE(settings->is_settings_loaded());
	// A project that runs from a pack has no folder on disk, and its resource folder stays empty.
	EXPECT_EQ(settings->get_resource_folder(), "");
}

TEST_F(SetupFixture, AMainPackThatDoesNotMountStopsTheSearch) {
	PackRegistry packs;
	WithExecutablePath exe_path(exe);
	// Without this pack the test would prove little: it would load if the search went on after the
	// failed mount, and "test/source" would then exist.
	project_pack(folder.at("bin/run.pck"), "beside the executable");
	const String missing = folder.at("nowhere.pck");
	ErrorCapture errors;
	EXPECT_EQ(settings->setup_project(folder.at("work"), missing), ERR_CANT_OPEN);
	EXPECT_TRUE(has_report(errors, "Cannot open resource pack '" + missing + "'."));
	EXPECT_FALSE(settings->is_settings_loaded());
	EXPECT_FALSE(has("test/source"));
}

TEST_F(SetupFixture, ThePackOfTheExecutableIsFoundInTheOrderOfItsNames) {
	struct Case {
		const char *name;
		std::vector<const char *> packs; // Relative to the scratch folder.
		// Each pack carries its own relative path as the source, so the value read back tells
		// directly which pack was mounted.
		const char *expected;
	};
	// Each row places the expected winner together with packs that come later in the order, where
	// there are any. Read from top to bottom, the rows give the whole order: the executable
	// itself, then run.pck and run.exe.pck beside it, then the same two names in the working
	// folder.
	const Case cases[] = {
		{ "the executable carries a pack", { "bin/run.exe", "bin/run.pck", "work/run.pck" }, "bin/run.exe" },
		{ "base name before full name", { "bin/run.pck", "bin/run.exe.pck" }, "bin/run.pck" },
		{ "full name beside the executable", { "bin/run.exe.pck", "work/run.pck" }, "bin/run.exe.pck" },
		{ "working folder, base name", { "work/run.pck", "work/run.exe.pck" }, "work/run.pck" },
		{ "working folder, full name", { "work/run.exe.pck" }, "work/run.exe.pck" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A new folder for each row, since the packs of an earlier row would otherwise be found
		// before those of a later one.
		PackFolder scratch;
		make_test_dir(scratch.at("work"));
		settings.fresh();
		for (const char *pack : c.packs) {
			project_pack(scratch.at(pack), pack);
		}
		// Made only after the packs are written, so it covers just the mounting done by the
		// search.
		PackRegistry packs;
		WithExecutablePath exe_path(scratch.at("bin/run.exe"));
		// Declared after scratch and therefore destroyed before it, so the process leaves the
		// folder before scratch itself goes away.
		WithWorkingFolder cwd(scratch.at("work"));
		ASSERT_EQ(settings->setup_project(".", ""), OK);
		EXPECT_EQ(source(), c.expected);
		EXPECT_EQ(settings->get_resource_folder(), "");
	}
}

TEST_F(SetupFixture, AnExecutablePackReadsBothOverridesInOrder) {
	PackRegistry packs;
	WithExecutablePath exe_path(exe);
	// Both override files set "test/order", so its final value tells which is applied last, while
	// "test/inside" proves that the one in the pack was read at all.
	project_pack(folder.at("bin/run.pck"), "pack", { { "res://override.cfg", "[test]\norder=\"inside\"\ninside=true\n" } });
	write_test_file(folder.at("bin/override.cfg"), "[test]\norder=\"beside\"\n");
	ASSERT_EQ(settings->setup_project(folder.at("work"), ""), OK);
	EXPECT_TRUE(has("test/inside"));
	EXPECT_EQ(String(settings->get_setting_with_override("test/order")), "beside");
}

TEST_F(SetupFixture, TheFolderSearchNormalisesTheFolderAndPrefersTheBinaryFile) {
	WithExecutablePath exe_path(exe);
	const String project = folder.at("work/game");
	make_test_dir(project);
	// Both forms are put in the same folder with different sources, so the value read shows which
	// one is preferred.
	std::filesystem::copy_file(test_fs_path(project_file("project.vexon", "text")), test_fs_path(project.path_join("project.vexon")));
	std::filesystem::copy_file(test_fs_path(project_file("project.binary", "binary")), test_fs_path(project.path_join("project.binary")));
	write_test_file(project.path_join("override.cfg"), "[test]\nfolder_override=true\n");

	// The folder is given with backslashes and one more at the end, yet the resource folder must
	// come back with forward slashes and no closing one.
	ASSERT_EQ(settings->setup_project(project.replace("/", "\\") + "\\", ""), OK);
	EXPECT_EQ(source(), "binary");
	EXPECT_TRUE(has("test/folder_override"));
	EXPECT_EQ(settings->get_resource_folder(), project);
}

TEST_F(SetupFixture, TheUpwardSearchClimbsToTheProjectAndOtherwiseToTheRoot) {
	WithExecutablePath exe_path(exe);
	// The project lies in work, two steps above this folder, so the climb has to pass through
	// work/a, which has none.
	const String deep = folder.at("work/a/b");
	make_test_dir(deep);
	std::filesystem::copy_file(test_fs_path(project_file("project.vexon", "two levels up")), test_fs_path(folder.at("work/project.vexon")));

	// Without the upward flag only the given folder is tried, and it stays the resource folder
	// although the search failed.
	EXPECT_EQ(settings->setup_project(deep, ""), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(settings->get_resource_folder(), deep);

	settings.fresh();
	ASSERT_EQ(settings->setup_project(deep, "", true), OK);
	EXPECT_EQ(source(), "two levels up");
	EXPECT_EQ(settings->get_resource_folder(), folder.at("work"));

	settings.fresh();
	const String lonely = folder.at("lonely/x");
	make_test_dir(lonely);
	// The climb passes through the parents of the scratch folder as well, so this holds only while
	// none of them contains a project.
	EXPECT_EQ(settings->setup_project(lonely, "", true), ERR_FILE_NOT_FOUND);
	const String root = settings->get_resource_folder();
	// The root is "/" on Unix-like systems and a drive such as "C:/" on Windows, which is three
	// characters long.
	EXPECT_TRUE(root == "/" || (root.length() <= 3 && root.ends_with(":/"))) << ps_std(root);
}

TEST_F(SetupFixture, IgnoringOverridesSkipsBothKindsOfOverrideFile) {
	WithExecutablePath exe_path(exe);
	const String project = folder.at("work");
	HashMap<String, Variant> values;
	// This setting names a second override file, which may lie outside the project folder.
	values["application/config/project_settings_override"] = folder.at("custom.cfg");
	std::filesystem::copy_file(test_fs_path(project_file("project.vexon", "folder", values)), test_fs_path(project.path_join("project.vexon")));
	write_test_file(project.path_join("override.cfg"), "[test]\nfolder_override=true\n");
	// Sets folder_override to false against the true of override.cfg, so the order of the two
	// files can be seen.
	write_test_file(folder.at("custom.cfg"), "[test]\ncustom_override=true\nfolder_override=false\n");

	ASSERT_EQ(settings->setup_project(project, ""), OK);
	EXPECT_EQ(bool(settings->get_setting_with_override("test/folder_override")), false); // The named file comes last.
	EXPECT_TRUE(has("test/custom_override"));

	settings.fresh();
	// The last argument turns overrides off, and neither the file beside the project nor the one
	// named by the setting may leave a trace.
	ASSERT_EQ(settings->setup_project(project, "", false, true), OK);
	EXPECT_EQ(source(), "folder");
	EXPECT_FALSE(has("test/folder_override"));
	EXPECT_FALSE(has("test/custom_override"));
}

TEST_F(SetupFixture, APackMountedLaterLaysOverTheFolderAndRereadsTheClassCache) {
	PackRegistry packs;
	WithExecutablePath exe_path(exe);
	const String project = folder.at("work");
	std::filesystem::copy_file(test_fs_path(project_file("project.vexon", "folder")), test_fs_path(project.path_join("project.vexon")));
	write_test_file(project.path_join("kept.txt"), "from the folder");
	ASSERT_EQ(settings->setup_project(project, ""), OK);

	// The resource root itself is not accepted as a pack, and the call returns false.
	EXPECT_FALSE(settings->load_resource_pack("res://"));
	// Written by hand in the form of a saved cache: one record with the six keys, where &"..." is
	// a StringName and "..." a plain string.
	const std::string cache = "list=[{\n\"base\": &\"Node\",\n\"class\": &\"Mounted\",\n\"is_abstract\": false,\n\"is_tool\": false,\n\"language\": &\"Test\",\n\"path\": \"res://mounted.vx\"\n}]\n";
	// The same cache is stored under the visible and the hidden data folder, so the test does not
	// depend on which of them the project uses.
	const String pack = folder.pack("extra.pck", { { "res://vexon/global_script_class_cache.cfg", cache }, { "res://.vexon/global_script_class_cache.cfg", cache } });
	ASSERT_TRUE(settings->load_resource_pack(pack));
	// A file that the pack does not hold is still read from the project folder, so the pack adds
	// to the folder and does not replace it.
	EXPECT_EQ(pack_test_helpers::read_through_engine("res://kept.txt"), "from the folder");
	// Nothing asks for a reload here, so finding the class proves that mounting the pack read the
	// cache again.
	EXPECT_TRUE(ScriptServer::is_global_class("Mounted"));
	EXPECT_EQ(settings->get_global_class_list().size(), 1);
	ScriptServer::finalize_languages();
}

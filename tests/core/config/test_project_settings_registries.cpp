// The registries that settings feed (autoloads, global groups, hidden prefixes) and the
// caches read from the project data folder (global classes, scene groups).

#include "core/config/project_settings.h"

#include "core/io/config_file.h"
#include "core/object/script_language.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace project_settings_test_helpers;

namespace {

// Keeps the order of the autoload list, so a test can check the order of registration as well as
// the names.
std::vector<std::string> registry_autoload_names(const ProjectSettings &p_settings) {
	std::vector<std::string> names;
	for (const auto &entry : p_settings.get_autoload_list()) {
		names.push_back(ps_std(entry.key));
	}
	return names;
}

Array registry_array(std::initializer_list<Variant> p_items) {
	Array array;
	for (const Variant &item : p_items) {
		array.push_back(item);
	}
	return array;
}

// A class cache record with all six keys.
Dictionary registry_class(const char *p_class, const char *p_base, const char *p_path) {
	Dictionary record;
	// The names are stored as StringName but the path as a plain string, the same types as in the
	// cache text that the mounted pack test writes by hand.
	record["class"] = StringName(p_class);
	record["base"] = StringName(p_base);
	record["language"] = StringName("Test");
	record["path"] = p_path;
	record["is_abstract"] = false;
	record["is_tool"] = false;
	return record;
}

} // namespace

TEST(ProjectSettingsRegistries, AutoloadSettingsRegisterInOrderAndEraseQuietly) {
	SettingsSlot settings;
	settings.fresh();
	ErrorCapture errors;
	settings->set("autoload/Foo", "*res://a/../foo.vx");
	settings->set("autoload/Bar", "res://bar.tscn");
	// Setting Foo again replaces its path and clears the singleton flag, because the new value has
	// no star, but Foo keeps its place ahead of Bar.
	settings->set("autoload/Foo", "res://foo2.vx");
	EXPECT_EQ(registry_autoload_names(*settings), (std::vector<std::string>{ "Foo", "Bar" }));
	const ProjectSettings::AutoloadInfo foo = settings->get_autoload("Foo");
	EXPECT_EQ(foo.path, "res://foo2.vx");
	EXPECT_FALSE(foo.singleton);

	settings->set("autoload/Single", "*res://a/../single.vx");
	EXPECT_TRUE(settings->get_autoload("Single").singleton);
	EXPECT_EQ(settings->get_autoload("Single").path, "res://single.vx");

	// A null value erases the setting and takes the autoload out of the list. Doing so for a name
	// that was never registered is quiet, unlike a direct call of remove_autoload.
	settings->set("autoload/Foo", Variant());
	settings->set("autoload/Never", Variant());
	EXPECT_FALSE(settings->has_autoload("Foo"));
	EXPECT_EQ(errors.count(), 0u);

	// Asking for a missing autoload reports an error and returns an empty record, so callers still
	// get usable fields. It has to come after the check for zero reports.
	const ProjectSettings::AutoloadInfo missing = settings->get_autoload("Foo");
	EXPECT_TRUE(has_report(errors, "Trying to get non-existent autoload."));
	EXPECT_EQ(missing.name, StringName());
	EXPECT_EQ(missing.path, "");
	EXPECT_FALSE(missing.singleton);
}

TEST(ProjectSettingsRegistries, GroupsPrefixesAndNamelessEntriesAreChecked) {
	SettingsSlot settings;
	settings.fresh();
	ErrorCapture errors;
	settings->set("global_group/enemies", "Things that bite");
	// This has to stop the test on failure, because the next line dereferences the pointer.
	ASSERT_NE(settings->get_global_groups_list().getptr("enemies"), nullptr);
	EXPECT_EQ(*settings->get_global_groups_list().getptr("enemies"), "Things that bite");
	settings->set("global_group/enemies", Variant());
	EXPECT_FALSE(settings->get_global_groups_list().has("enemies"));
	// As with autoloads, clearing a group that was never there raises no report.
	settings->set("global_group/never", Variant());
	EXPECT_EQ(errors.count(), 0u);

	struct Case {
		const char *what;
		// The calls are kept as functions, so each one runs inside the loop, after the reports of
		// the case before it are cleared.
		std::function<void()> call;
		const char *message;
	};
	// The last case adds "input/" only once here and is still refused, which shows that a fresh
	// store already has that prefix.
	const Case cases[] = {
		{ "group without a name", [&] { settings->set("global_group/", "x"); }, "Trying to add global group with no name." },
		{ "autoload without a name", [&] { settings->set("autoload/", "res://x.vx"); }, "Trying to add autoload with no name." },
		{ "removing a missing autoload", [&] { settings->remove_autoload("Ghost"); }, "Trying to remove non-existent autoload." },
		{ "removing a missing group", [&] { settings->remove_global_group("ghosts"); }, "Trying to remove non-existent global group." },
		{ "a hidden prefix twice", [&] { settings->add_hidden_prefix("input/"); }, "Hidden prefix 'input/' already exists." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		errors.clear();
		c.call();
		EXPECT_TRUE(has_report(errors, c.message));
	}
	// The refused entries must leave nothing behind in either registry, not even one under an
	// empty name.
	EXPECT_TRUE(settings->get_global_groups_list().is_empty());
	EXPECT_FALSE(settings->has_autoload(""));
}

TEST(ProjectSettingsRegistries, TheCachesAreReadFromTheProjectDataFolder) {
	ScratchFolder folder;
	WithExecutablePath exe_path(folder.at("no/run.exe"));
	SettingsSlot settings;
	settings.fresh();
	HashMap<String, Variant> values;
	// Makes the project data folder the visible "vexon", which is where the cache files below are
	// placed.
	values["application/config/use_hidden_project_data_directory"] = false;
	write_project(*settings, folder.at("project.vexon"), values);
	make_test_dir(folder.at("vexon"));
	Ref<ConfigFile> scene_groups;
	scene_groups.instantiate();
	// The groups are read into a set, so the three names x, y, x come back as two.
	scene_groups->set_value("res://a.tscn", "groups", registry_array({ StringName("x"), StringName("y"), StringName("x") }));
	// A scene without groups still gets an entry with an empty set, which is why two scenes are
	// counted below.
	scene_groups->set_value("res://b.tscn", "groups", Array());
	ASSERT_EQ(scene_groups->save(folder.at("vexon/scene_groups_cache.cfg")), OK);

	ErrorCapture errors;
	// The store was used to write the project, so a new one is needed to show what loading alone
	// brings in.
	settings.fresh();
	ASSERT_EQ(settings->setup_project(folder.path(), ""), OK);
	const HashMap<StringName, HashSet<StringName>> &groups = settings->get_scene_groups_cache();
	ASSERT_EQ(groups.size(), 2u);
	ASSERT_NE(groups.getptr("res://a.tscn"), nullptr);
	EXPECT_EQ(groups.getptr("res://a.tscn")->size(), 2u);
	EXPECT_TRUE(groups.getptr("res://a.tscn")->has("y"));
	ASSERT_NE(groups.getptr("res://b.tscn"), nullptr);
	EXPECT_TRUE(groups.getptr("res://b.tscn")->is_empty());

	// No class cache: one report, then the empty list quietly until the next reload.
	EXPECT_EQ(settings->get_global_class_list().size(), 0);
	EXPECT_EQ(settings->get_global_class_list().size(), 0);
	EXPECT_EQ(errors.count(), 1u);
	EXPECT_TRUE(has_report(errors, "Could not load global script cache."));

	Dictionary full = registry_class("Full", "Node", "res://full.vx");
	full["icon"] = ""; // Keys beyond the six are ignored.
	Dictionary no_tool = registry_class("NoTool", "Node", "res://no_tool.vx");
	// Leaves five of the six keys. Such a record still counts in the class list but is not
	// registered as a global class.
	no_tool.erase("is_tool");
	Ref<ConfigFile> classes;
	classes.instantiate();
	// The incomplete record sits in the middle, so finding "Last" afterwards proves that it does
	// not stop the records behind it.
	classes->set_value("", "list", registry_array({ full, no_tool, registry_class("Last", "Full", "res://last.vx") }));
	ASSERT_EQ(classes->save(folder.at("vexon/global_script_class_cache.cfg")), OK);
	EXPECT_EQ(settings->get_global_class_list().size(), 0); // Read once until reloaded.
	// The empty result of the first read is kept until this call, even though the cache file has
	// been on disk since the save above.
	settings->reload_global_class_list();
	EXPECT_EQ(settings->get_global_class_list().size(), 3);
	EXPECT_TRUE(ScriptServer::is_global_class("Full"));
	EXPECT_FALSE(ScriptServer::is_global_class("NoTool"));
	EXPECT_TRUE(ScriptServer::is_global_class("Last"));
	EXPECT_EQ(ScriptServer::get_global_class_path("Last"), "res://last.vx");
	// ScriptServer is reached through static calls and is not part of the store, so this comes
	// after the last check that asks it about classes.
	ScriptServer::finalize_languages();
}

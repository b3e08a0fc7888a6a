/*
 * Exercises ProjectSettings as a store of named values that also have an order, flags, a
 * description and a revert value: first the built-in definitions, then the store operations, and
 * last the calls that scripts make through callp. Each test builds its own WithProjectSettings,
 * because the store is a singleton that plugs into the OS layer while it lives. Settings are
 * written with set or global_def and read back as the plain value, as the value resolved through
 * feature tags, or as an entry of the property list. Error captures sit in small scopes, so that
 * their counts start at zero.
 */
#include "tests/core/config/project_settings_test_helpers.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives an owned UTF-8 copy that compares with string literals and prints readably in failure
// messages.
std::string ps_text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// The property-list entry of one setting; fails the test when it is missing.
PropertyInfo ps_listed(const ProjectSettings *p_settings, const String &p_name) {
	List<PropertyInfo> list;
	p_settings->get_property_list(&list);
	for (const PropertyInfo &info : list) {
		if (info.name == p_name) {
			return info;
		}
	}
	// Non-fatal, so the caller goes on with a default PropertyInfo and its own checks may fail as
	// well.
	ADD_FAILURE() << "not listed: " << ps_text(p_name);
	return PropertyInfo();
}

// Keeps the order of the property list, so the result shows both which settings are listed and how
// they sort. A prefix that matches nothing gives an empty vector.
std::vector<std::string> ps_listed_names(const ProjectSettings *p_settings, const char *p_prefix) {
	List<PropertyInfo> list;
	p_settings->get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &info : list) {
		if (info.name.begins_with(p_prefix)) {
			names.push_back(ps_text(info.name));
		}
	}
	return names;
}

constexpr uint32_t PS_BASIC = PROPERTY_USAGE_EDITOR_BASIC_SETTING;

} // namespace

// Order numbers are handed out as the settings are defined, so a definition inserted in the middle
// shifts the later ones, and the numbers in this table have to move with it.
TEST(ProjectSettingsDefaults, DefineTheCoreSettingsInOrderWithTheirDefaultsAndDescriptions) {
	WithProjectSettings settings;
	EXPECT_EQ(ProjectSettings::get_singleton(), settings.get());

	struct Row {
		const char *name;
		int32_t order;
		Variant value;
	};
	const Row rows[] = {
		{ "application/config/name", 0, String() },
		{ "application/config/name_localized", 1, Dictionary() },
		{ "application/run/main_loop_type", 14, "SceneTree" },
		{ "display/window/size/viewport_width", 17, 1152 },
		{ "display/window/size/initial_position", 21, Vector2i() },
		{ "audio/general/default_playback_type.web", 37, 1 },
		{ "audio/general/ios/mix_with_others", 42, false },
		// No built-in input action exists yet, so the next definition follows at once.
		{ "display/window/subwindows/embed_subwindows", 43, true },
		{ "display/window/stretch/scale", 50, 1.0 },
		{ "compression/formats/zstd/compression_level", 55, 3 },
		{ "compression/formats/zlib/compression_level", 57, -1 },
		{ "rendering/rendering_device/d3d12/agility_sdk_version", 82, 613 },
		{ "internationalization/locale/translation_add_builtin_strings_to_pot", 93, false },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(settings->get_order(row.name), row.order);
		const Variant value = settings->get(row.name);
		// Checked apart from the value, so that a failure tells a wrong type from a wrong value.
		EXPECT_EQ(value.get_type(), row.value.get_type());
		EXPECT_EQ(value, row.value);
		EXPECT_EQ(settings->property_get_revert(row.name), row.value) << "the default is the revert value";
	}

	struct Listed {
		const char *name;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
	};
	// Usage is built from flags. An ordinary setting has DEFAULT, with a further bit when it is
	// basic or needs a restart, while an internal one has STORAGE and INTERNAL in place of
	// DEFAULT.
	const Listed listed[] = {
		{ "display/window/size/mode", Variant::INT, PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen", PROPERTY_USAGE_DEFAULT | PS_BASIC },
		{ "application/config/features", Variant::PACKED_STRING_ARRAY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL },
		{ "application/config/tags", Variant::STRING, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL },
		{ "audio/general/2d_panning_strength", Variant::FLOAT, PROPERTY_HINT_RANGE, "0,2,0.01", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED },
		{ "rendering/rendering_device/d3d12/max_misc_descriptors_per_frame", Variant::INT, PROPERTY_HINT_RANGE, "32,4096", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED },
		{ "application/run/main_scene", Variant::STRING, PROPERTY_HINT_FILE, "*.tscn,*.scn,*.res", PROPERTY_USAGE_DEFAULT | PS_BASIC },
		{ "application/run/print_header", Variant::BOOL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
	};
	for (const Listed &row : listed) {
		SCOPED_TRACE(row.name);
		const PropertyInfo info = ps_listed(settings.get(), row.name);
		EXPECT_EQ(info.type, row.type);
		EXPECT_EQ(info.hint, row.hint);
		EXPECT_EQ(ps_text(info.hint_string), row.hint_string);
		EXPECT_EQ(info.usage, row.usage);
	}

	// Described before its owner defines it: not a setting yet, listed with the enum once it is.
	EXPECT_FALSE(settings->has_setting("display/window/vsync/vsync_mode"));
	// The call passes only a name and a value, so the enum text checked below can come only from
	// the earlier description.
	settings->global_def("display/window/vsync/vsync_mode", 1);
	EXPECT_EQ(ps_text(ps_listed(settings.get(), "display/window/vsync/vsync_mode").hint_string), "Disabled,Enabled,Adaptive,Mailbox");
}

// An override is stored under the base name, a dot and one or more tags, as in x.ps_tag_a.
// Resolving x gives the first override written that has a tag present, and otherwise the base
// value.
TEST(ProjectSettingsStore, FeatureOverridesResolveInWriteOrderAndOnlyForPresentTags) {
	struct Case {
		const char *what;
		std::vector<std::pair<const char *, int>> writes;
		const char *features;
		Variant expected; // Nil: not found.
	};
	// In the third row both tags are present and ps_tag_b is named first, yet the result is 2,
	// because x.ps_tag_a was written before x.ps_tag_b. The order of the tags plays no part.
	const Case cases[] = {
		{ "no tag present", { { "x", 1 }, { "x.ps_tag_a", 2 } }, "", 1 },
		{ "tag present", { { "x", 1 }, { "x.ps_tag_a", 2 } }, "ps_tag_a", 2 },
		{ "first written wins", { { "x", 1 }, { "x.ps_tag_a", 2 }, { "x.ps_tag_b", 3 } }, "ps_tag_b,ps_tag_a", 2 },
		{ "override without base", { { "x.ps_tag_a", 2 } }, "ps_tag_a", 2 },
		{ "several tags, second present", { { "x", 1 }, { "x.ps_tag_a.ps_tag_b", 4 } }, "ps_tag_b", 4 },
		{ "tag blanks are stripped", { { "x", 1 }, { "x. ps_tag_a ", 5 } }, "ps_tag_a", 5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A new store for each case, so that no override or custom tag carries over from the one
		// before.
		WithProjectSettings settings;
		for (const auto &write : c.writes) {
			settings->set(write.first, write.second);
		}
		// The tags come after the writes, which shows that an override is recorded whether or not
		// its tag is present and that tags are tested on reading.
		settings->set("_custom_features", c.features);
		EXPECT_EQ(settings->get_setting_with_override("x"), c.expected);
		// The case without a base has no x to compare.
		if (settings->has_setting("x")) {
			EXPECT_EQ(settings->get("x"), Variant(1)) << "the stored value ignores overrides";
		}
	}

	WithProjectSettings settings;
	settings->set("x.ps_tag_a", 2);
	{
		ErrorCapture errors;
		EXPECT_EQ(settings->get_setting_with_override("x"), Variant()) << "tag absent, no base";
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Property not found: 'x'.");
		// An unresolved name is reported as a warning and yields Nil.
		EXPECT_EQ(errors.last().type, REPORT_WARNING);
	}
	settings->set("x", 1);
	settings->set("_custom_features", "ps_tag_a");
	settings->set("x.ps_tag_a", Variant()); // Erased: its pair stays but no longer applies.
	EXPECT_EQ(settings->get_setting_with_override("x"), Variant(1));
	// The OS layer sees the store's tags and settings through its slot.
	EXPECT_TRUE(OS::get_singleton()->has_feature("ps_tag_a"));
	EXPECT_EQ(ps_text(OS::get_project_settings_access().get_setting_text("x")), "1");
}

// A write to this name feeds a set of tags and creates no setting. The list is split at its
// commas, so "a,b" as a whole is not a tag. Writing Nil, which erases an ordinary setting, leaves
// the tags in place.
TEST(ProjectSettingsStore, CustomFeaturesAreTagsNotSettings) {
	WithProjectSettings settings;
	settings->set("_custom_features", "a,b,,c");
	settings->set("_custom_features", Variant());
	for (const char *tag : { "a", "b", "", "c" }) {
		EXPECT_TRUE(settings->has_custom_feature(tag)) << tag;
	}
	EXPECT_FALSE(settings->has_custom_feature("a,b"));
	EXPECT_FALSE(settings->has_setting("_custom_features"));
	EXPECT_TRUE(ps_listed_names(settings.get(), "_custom").empty());
}

TEST(ProjectSettingsStore, ListsBuiltInSettingsFirstThenByCreationWithUsageFromFlags) {
	WithProjectSettings settings;
	// zz/custom is created before aa/custom, so sorting by creation and sorting by name give
	// different results.
	settings->set("zz/custom", 1);
	settings->set("aa/custom", 2);
	settings->set("aa/custom.ps_tag_a", 3);
	settings->set("input/ps_action", 4);
	// The two true arguments turn on restart-if-changed and basic, in that order, and both bits
	// appear in the usage checked below.
	settings->global_def_with_info(PropertyInfo(Variant::INT, "zz/described", PROPERTY_HINT_RANGE, "0,9,1"), 0, true, false, true);
	settings->set_custom_property_info(PropertyInfo(Variant::INT, "aa/custom", PROPERTY_HINT_RANGE, "1,2,1"));
	settings->set_as_internal("input/ps_action", true);

	// Custom settings follow the built-in ones in creation order; equal orders go by name.
	EXPECT_EQ(ps_listed_names(settings.get(), "zz/"), (std::vector<std::string>{ "zz/described", "zz/custom" }));
	// With both at 500 the name decides, so aa/custom comes first although it was created second.
	// Both still follow zz/described, whose order was given by its definition.
	settings->set_order("aa/custom", 500);
	settings->set_order("zz/custom", 500);
	List<PropertyInfo> list;
	settings->get_property_list(&list);
	std::vector<std::string> order;
	for (const PropertyInfo &info : list) {
		// The list holds all the built-in settings as well, so four names are picked out to
		// compare their relative places.
		if (info.name == "aa/custom" || info.name == "zz/custom" || info.name == "zz/described" || info.name == "application/config/name") {
			order.push_back(ps_text(info.name));
		}
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "application/config/name", "zz/described", "aa/custom", "zz/custom" }));

	const PropertyInfo described = ps_listed(settings.get(), "zz/described");
	EXPECT_EQ(described.usage, PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED | PS_BASIC);
	EXPECT_EQ(ps_text(described.hint_string), "0,9,1");
	// An override is described as its base is, but keeps its own usage.
	const PropertyInfo override_info = ps_listed(settings.get(), "aa/custom.ps_tag_a");
	EXPECT_EQ(ps_text(override_info.hint_string), "1,2,1");
	EXPECT_EQ(override_info.usage, PROPERTY_USAGE_DEFAULT);
	// Hidden prefix: stored only, plus the bits of its own flags.
	EXPECT_EQ(ps_listed(settings.get(), "input/ps_action").usage, PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL);
}

// Covers what a definition does to a setting that already exists: the value stays, while the
// revert value, the flags and, for a custom order, the place in the list are set by the
// definition.
TEST(ProjectSettingsStore, GlobalDefKeepsLoadedValuesAndTakesTheNextBuiltInOrder) {
	WithProjectSettings settings;
	settings->set("loaded/value", 5); // As the project file would, before the owner defines it.
	// A plain set places a new setting among the custom ones, at FIRST_CUSTOM_ORDER or above; the
	// definition then moves it below that limit.
	EXPECT_GE(settings->get_order("loaded/value"), ProjectSettings::FIRST_CUSTOM_ORDER);
	// Returns the loaded 5, not the default 3, which becomes the revert value only.
	EXPECT_EQ(settings->global_def("loaded/value", 3, true), Variant(5));
	EXPECT_EQ(settings->property_get_revert("loaded/value"), Variant(3));
	const int32_t first_order = settings->get_order("loaded/value");
	EXPECT_LT(first_order, ProjectSettings::FIRST_CUSTOM_ORDER);
	EXPECT_TRUE(ps_listed(settings.get(), "loaded/value").usage & PROPERTY_USAGE_RESTART_IF_CHANGED);

	// A second definition keeps the first's order but replaces its flags and revert value.
	settings->global_def("loaded/value", 4);
	EXPECT_EQ(settings->get_order("loaded/value"), first_order);
	EXPECT_FALSE(ps_listed(settings.get(), "loaded/value").usage & PROPERTY_USAGE_RESTART_IF_CHANGED);
	EXPECT_EQ(settings->property_get_revert("loaded/value"), Variant(4));

	// An order set by hand is kept by the definition.
	settings->set("hand/ordered", 1);
	settings->set_order("hand/ordered", 10);
	settings->global_def("hand/ordered", 1);
	EXPECT_EQ(settings->get_order("hand/ordered"), 10);

	// The revert value is a copy: changing the default afterwards does not reach it.
	Array default_list;
	default_list.push_back(1);
	settings->global_def("copy/list", default_list);
	// Arrays share their contents when assigned, so a revert value that was not duplicated would
	// show this element and have size 2.
	default_list.push_back(2);
	EXPECT_EQ(Array(settings->property_get_revert("copy/list")).size(), 1);
}

TEST(ProjectSettingsStore, OperationsOnAMissingSettingReportAndChangeNothing) {
	WithProjectSettings settings;
	{
		ErrorCapture errors;
		// Writing Nil erases, so this definition leaves no setting behind and each later step of
		// it finds nothing. That gives one warning for the lookup and six reports for the
		// metadata, seven in all.
		EXPECT_EQ(settings->global_def("missing/nil", Variant()), Variant());
		EXPECT_FALSE(settings->has_setting("missing/nil"));
		const std::vector<CapturedReport> reports = errors.reports();
		ASSERT_EQ(reports.size(), 7u) << "the warning, then one report per metadata step";
		EXPECT_EQ(reports[0].error, "Property not found: 'missing/nil'.");
		for (size_t i = 1; i < reports.size(); i++) {
			EXPECT_EQ(reports[i].message, "Request for nonexistent project setting: 'missing/nil'.");
		}
	}
	{
		ErrorCapture errors;
		// -1 cannot be mistaken for a real place, since built-in orders start at 0. This call and
		// the two after it add one report each.
		EXPECT_EQ(settings->get_order("missing/x"), -1);
		settings->clear("missing/x");
		settings->set_custom_property_info(PropertyInfo(Variant::INT, "missing/x"));
		ASSERT_EQ(errors.count(), 3u);
		EXPECT_NE(errors.reports()[0].error.find("!props.has(p_name)"), std::string::npos);
		EXPECT_NE(errors.last().error.find("!props.has(prop_name)"), std::string::npos);
	}
	EXPECT_FALSE(settings->property_can_revert("missing/x"));
	EXPECT_TRUE(settings->property_can_revert("application/config/name"));

	settings->set("present", 1);
	// Has to follow the write: describing a name that has no setting is refused, as with missing/x
	// above.
	settings->set_custom_property_info(PropertyInfo(Variant::INT, "present", PROPERTY_HINT_RANGE, "0,1"));
	settings->clear("present");
	EXPECT_FALSE(settings->has_setting("present"));
	settings->set("present", 2); // The description outlived the setting.
	EXPECT_EQ(ps_text(ps_listed(settings.get(), "present").hint_string), "0,1");
}

namespace {

// Kept outside the test because a plain function used as a callback has no object to hold state.
// The test resets it before counting.
int ps_changed_count = 0;
void ps_count_change() {
	ps_changed_count++;
}

} // namespace

// A change is not announced at once but waits for the next flush, which sends a single
// settings_changed however many writes came before it.
TEST(ProjectSettingsStore, WritesBetweenTwoFlushesAnnounceOneChange) {
	WithProjectSettings settings;
	// The Callable takes over the object made by memnew and frees it with its last reference, so
	// there is no matching delete.
	settings->connect("settings_changed", Callable(memnew((CallableCustomStaticMethodPointer<void>)(&ps_count_change))));
	settings.flush_changes(); // The constructor's own definitions.
	// Reset after the flush, so that the announcement left waiting by the constructor is not
	// counted.
	ps_changed_count = 0;

	for (int i = 0; i < 10; i++) {
		settings->set("changed/value", i);
	}
	// Erasing a name that was never set is harmless here: the total after the flush is still one.
	settings->set("changed/never_there", Variant());
	settings.flush_changes();
	EXPECT_EQ(ps_changed_count, 1);

	settings->set("changed/value", Variant()); // An erase announces too.
	settings.flush_changes();
	EXPECT_EQ(ps_changed_count, 2);

	settings->clear("application/config/name"); // clear does not.
	settings.flush_changes();
	EXPECT_EQ(ps_changed_count, 2);
}

// The argument is the version the settings were written with. Version 4 leaves an action as it is,
// while version 3 turns a bare array of events into a dictionary holding that array and a deadzone
// of 0.5.
TEST(ProjectSettingsStore, OldInputActionsAreWrappedOnlyBeforeVersionFour) {
	WithProjectSettings settings;
	Array events;
	events.push_back(7);
	settings->set("input/old", events);
	// Has the same value outside the input/ prefix, which shows that the conversion selects by
	// name and not by type.
	settings->set("other/old", events);

	settings->convert_input_actions(4);
	EXPECT_EQ(settings->get("input/old").get_type(), Variant::ARRAY);

	settings->convert_input_actions(3);
	const Dictionary action = settings->get("input/old");
	EXPECT_EQ(action["deadzone"], Variant(0.5));
	EXPECT_EQ(action["events"], Variant(events));
	// The order of the keys is checked too: deadzone stands before events.
	EXPECT_EQ(action.keys()[0], Variant("deadzone"));
	EXPECT_EQ(settings->get("other/old").get_type(), Variant::ARRAY);
}

TEST(ProjectSettingsStore, IsTheOnlyInstanceAndPlugsIntoTheOSLayerWhileItLives) {
	{
		WithProjectSettings settings;
		EXPECT_NE(OS::get_project_settings_access().get_resource_path, nullptr);
		EXPECT_TRUE(OS::get_project_settings_access().has_setting("application/config/name"));
		EXPECT_TRUE(OS::get_project_settings_access().get_setting_bool("application/run/print_header"));
	}
	// Leaving the scope destroyed the store. It must clear its slot in the OS layer as well as the
	// singleton, or the OS layer would go on calling into a store that no longer exists.
	EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
	EXPECT_EQ(OS::get_project_settings_access().get_resource_path, nullptr);
}

TEST(ProjectSettingsStore, TheMainMessageQueueTakesItsSizeFromTheSettings) {
	WithProjectSettings settings;
	// The queue takes its size when it is constructed, so the setting has to be written first.
	settings->set("memory/limits/message_queue/max_size_mb", 2);
	{
		ErrorCapture errors; // A main queue may already exist: this one is then refused as main.
		MessageQueue queue;
		// 2 megabytes at 256 pages each make 512 pages, so one page is 4096 bytes.
		EXPECT_EQ(queue.get_max_pages(), 2u * 256u);
	}
	EXPECT_TRUE(ps_listed(settings.get(), "memory/limits/message_queue/max_size_mb").usage & PROPERTY_USAGE_RESTART_IF_CHANGED);
}

TEST(ProjectSettingsScriptApi, GetSetAndAddPropertyInfoBehaveAsScriptsSeeThem) {
	WithProjectSettings settings;
	Callable::CallError error;
	// Calls a bound method by name, as a script does. The pointers refer to elements of p_args,
	// which lives until the call returns. All calls share error, so it describes the latest one
	// only.
	auto call = [&](const char *p_method, std::vector<Variant> p_args) {
		std::vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		return settings->callp(p_method, pointers.data(), int(pointers.size()), error);
	};

	EXPECT_EQ(call("get_setting", { "missing" }), Variant());
	// The second argument is what a missing setting yields in place of Nil.
	EXPECT_EQ(call("get_setting", { "missing", 5 }), Variant(5));
	call("set_setting", { "x", 1 });
	call("set_setting", { "x.ps_tag_api", 2 });
	call("set_setting", { "_custom_features", "ps_tag_api" });
	EXPECT_EQ(call("get_setting", { "x" }), Variant(1));
	EXPECT_EQ(call("get_setting_with_override", { StringName("x") }), Variant(2));
	call("set_setting", { "x", Variant() });
	// The override x.ps_tag_api is still stored, but it does not make x itself exist.
	EXPECT_EQ(call("has_setting", { "x" }), Variant(false));

	settings->set("described", 1);
	// A description passed by a script and a fragment of the condition expected to refuse it.
	struct InfoCase {
		const char *what;
		Dictionary info;
		const char *error; // Empty: stored.
	};
	auto info_of = [](std::vector<std::pair<const char *, Variant>> p_pairs) {
		Dictionary info;
		for (const auto &pair : p_pairs) {
			info[pair.first] = pair.second;
		}
		return info;
	};
	// The first two rows lack a required key, the third names a setting that is not in the store,
	// and the fourth has a type number outside the valid range. Each fragment is enough to tell
	// which check refused the call.
	const InfoCase cases[] = {
		{ "no name", info_of({ { "type", 2 } }), "!p_info.has(\"name\")" },
		{ "no type", info_of({ { "name", "described" } }), "!p_info.has(\"type\")" },
		{ "unknown setting", info_of({ { "name", "nope" }, { "type", 2 } }), "!props.has(pinfo.name)" },
		{ "type out of range", info_of({ { "name", "described" }, { "type", 39 } }), "pinfo.type" },
	};
	for (const InfoCase &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture errors;
		call("add_property_info", { c.info });
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_NE(errors.last().error.find(c.error), std::string::npos) << errors.last().error;
		// A refused description must leave the setting as it was, still without a hint.
		EXPECT_EQ(ps_listed(settings.get(), "described").hint, PROPERTY_HINT_NONE);
	}
	// Type 2 and hint 1 are the raw values of Variant::INT and PROPERTY_HINT_RANGE, since scripts
	// pass plain integers. The usage of 0 is ignored.
	call("add_property_info", { info_of({ { "name", "described" }, { "type", 2 }, { "hint", 1 }, { "hint_string", "0,5" }, { "usage", 0 } }) });
	const PropertyInfo info = ps_listed(settings.get(), "described");
	EXPECT_EQ(info.type, Variant::INT);
	EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(ps_text(info.hint_string), "0,5");
	EXPECT_EQ(info.usage, PROPERTY_USAGE_DEFAULT) << "usage comes from the setting's flags";

	// Trailing defaults of load_resource_pack let scripts pass the pack alone.
	EXPECT_EQ(call("load_resource_pack", { "res://" }), Variant(false));
	// The false above is the method's own answer. CALL_OK shows that the call was accepted with
	// one argument, the others being filled in from their defaults.
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

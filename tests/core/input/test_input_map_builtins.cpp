// The built-in "ui_" actions: the table, its platform variants, the project settings they
// define, and the two ways they reach the action table.

#include "core/input/input_map.h"

#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows the built-in actions from the raw table, through the table resolved for the platform's
// features, to the action table. The two ways in differ: load_default takes the 63 resolved names
// and key events only, while the project settings pass on all 78 names, dotted variants and joypad
// events included. Settings pick the built-ins up only if a map exists when they are created, so
// the order of construction matters. This helper turns events into display texts, so one
// comparison covers both content and order.
std::vector<std::string> input_event_texts(const List<Ref<InputEvent>> &p_events) {
	std::vector<std::string> texts;
	for (const Ref<InputEvent> &event : p_events) {
		texts.push_back(text(event->as_text()));
	}
	return texts;
}

} // namespace

TEST(InputMapBuiltins, TheTableHoldsEveryEntryInOrder) {
	WithInputMap map;
	const HashMap<String, List<Ref<InputEvent>>> &builtins = map->get_builtins();
	EXPECT_EQ(builtins.size(), 78u);
	// Compares addresses: a second call must return the same table, not a rebuilt copy.
	EXPECT_EQ(&map->get_builtins(), &builtins);
	EXPECT_EQ(text(builtins.begin()->key), "ui_accept");
	// An entry may exist without events. The second of these gets one from its variant once Apple
	// features are on, as the next test shows.
	EXPECT_TRUE(builtins.get("ui_text_backspace_all_to_left").is_empty());
	EXPECT_TRUE(builtins.get("ui_text_delete_all_to_right").is_empty());
	EXPECT_EQ(input_event_texts(builtins.get("ui_accept")), (std::vector<std::string>{ "Enter", "Kp Enter", "Space" }));
	EXPECT_EQ(input_event_texts(builtins.get("ui_left")),
			(std::vector<std::string>{ "Left", "Joypad Button 13 (D-pad Left)", "Joypad Motion on Axis 0 (Left Stick X-Axis, Joystick 0 X-Axis) with Value -1.00" }));
	EXPECT_EQ(input_event_texts(builtins.get("ui_redo")), (std::vector<std::string>{ "Ctrl+Shift+Z", "Ctrl+Y" }));
	// The raw table keeps a variant under its full dotted name, whether or not its feature is
	// present.
	EXPECT_EQ(input_event_texts(builtins.get("ui_text_select_word_under_caret.macos")), (std::vector<std::string>{ "Ctrl+Windows+G" }));
	EXPECT_EQ(input_event_texts(builtins.get("ui_swap_input_direction")), (std::vector<std::string>{ "Ctrl+QuoteLeft" }));

	// The stored event keeps the "command or control" flag, so the modifier can follow the
	// platform.
	const Ref<InputEventKey> cut = builtins.get("ui_cut").front()->get();
	EXPECT_TRUE(cut->is_command_or_control_autoremap());
	EXPECT_EQ(cut->get_device(), 0);
	EXPECT_FALSE(cut->is_pressed());
	const Ref<InputEventJoypadMotion> axis = builtins.get("ui_down").back()->get();
	EXPECT_TRUE(axis->is_pressed());
}

TEST(InputMapBuiltins, VariantsReplaceTheirBaseOnlyWithTheirFeature) {
	{
		// The inner scope ends this map before the next is made, because a second live map would
		// be refused as singleton.
		WithInputMap map;
		const HashMap<String, List<Ref<InputEvent>>> &resolved = map->get_builtins_with_overrides();
		// 15 fewer than the raw table's 78, and no remaining key has a dot: a variant does not
		// appear beside its base.
		EXPECT_EQ(resolved.size(), 63u);
		for (const auto &entry : resolved) {
			EXPECT_EQ(entry.key.find("."), -1) << text(entry.key);
		}
		EXPECT_EQ(input_event_texts(resolved.get("ui_text_backspace_word")), (std::vector<std::string>{ "Ctrl+Backspace" }));
	}
	// Set up before the map, so that the features are present when the table is resolved.
	WithAppleFeatures apple;
	WithInputMap map;
	const HashMap<String, List<Ref<InputEvent>>> &resolved = map->get_builtins_with_overrides();
	// The count does not change, because a variant takes over its base's name instead of adding
	// one.
	EXPECT_EQ(resolved.size(), 63u);
	EXPECT_EQ(input_event_texts(resolved.get("ui_text_caret_line_start")), (std::vector<std::string>{ "Ctrl+A", "Windows+Left", "Home" }));
	EXPECT_EQ(input_event_texts(resolved.get("ui_text_delete_all_to_right")), (std::vector<std::string>{ "Windows+Delete" }));
}

TEST(InputMapBuiltins, LoadDefaultTakesKeyEventsOnly) {
	WithInputMap map;
	map->load_default();
	EXPECT_EQ(map->get_actions().size(), 63);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_left"), 0.2f);
	// The table lists a key, a joypad button and a stick motion for "ui_left"; only the key is
	// loaded.
	EXPECT_EQ(map->action_get_events("ui_left").size(), 1);
	EXPECT_EQ(map->action_get_events("ui_select").size(), 1);
	EXPECT_TRUE(map->event_is_action(input_key(Key::ENTER, true), "ui_accept"));
}

TEST(InputMapBuiltins, ProjectSettingsDefineTheBuiltinsWhileAMapExists) {
	{
		// No map exists yet, so these settings define no input entries.
		WithProjectSettings settings;
		EXPECT_FALSE(settings->has_setting("input/ui_accept"));
		EXPECT_TRUE(settings->get_input_presets().is_empty());
	}
	WithInputMap map;
	WithProjectSettings settings;
	EXPECT_EQ(settings->get_input_presets().size(), 78);
	const Dictionary accept = settings->get("input/ui_accept");
	EXPECT_EQ(double(accept["deadzone"]), 0.5);
	const Array events = accept["events"];
	ASSERT_EQ(events.size(), 3);
	// The very objects of the map's table.
	EXPECT_EQ(events[0].get_live_object(), map->get_builtins().get("ui_accept").front()->get().ptr());

	map->load_from_project_settings();
	// The settings are not resolved by feature, so "ui_text_delete_word" and its ".macos" variant
	// become two separate actions.
	EXPECT_EQ(map->get_actions().size(), 78);
	EXPECT_EQ(input_event_texts(*map->get_action_event_list("ui_text_delete_word.macos")), (std::vector<std::string>{ "Alt+Delete" }));
	EXPECT_EQ(input_event_texts(*map->get_action_event_list("ui_text_delete_word")), (std::vector<std::string>{ "Ctrl+Delete" }));
	// This path takes 0.5 from the setting's dictionary, whereas load_default gave "ui_left" 0.2.
	EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_accept"), 0.5f);

	// The built-in joypad binding answers joypad 0 only.
	EXPECT_TRUE(map->event_is_action(input_joy_button(JoyButton::DPAD_LEFT, true, 0), "ui_left"));
	EXPECT_FALSE(map->event_is_action(input_joy_button(JoyButton::DPAD_LEFT, true, 1), "ui_left"));
	flush_settings_changes();
}

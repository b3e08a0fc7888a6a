// What all events share: the press flags, the device and window, the action queries and
// the base answers of the virtual operations; and the modifier flags with the
// command-or-control autoremap.

#include "core/input/input_event.h"

#include "core/input/shortcut.h"
#include "core/object/property_info.h"
#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The names of the properties a saved event holds, in order.
std::vector<std::string> input_stored_properties(Object *p_object) {
	List<PropertyInfo> properties;
	// The list is asked of the object and not of its class, so it can change with the object's
	// state, as it does when the autoremap is on.
	p_object->get_property_list(&properties);
	std::vector<std::string> names;
	for (const PropertyInfo &property : properties) {
		// Leaves out "script" and the "resource_" entries as well as unsaved properties, so the
		// expected lists hold nothing but event data.
		if ((property.usage & PROPERTY_USAGE_STORAGE) != 0 && property.name != "script" && !property.name.begins_with("resource_")) {
			names.push_back(text(property.name));
		}
	}
	return names;
}

} // namespace

TEST(InputEvent, PressedAndCanceledCombine) {
	Ref<InputEventMouseButton> button = input_make<InputEventMouseButton>();
	EXPECT_TRUE(button->is_released());
	EXPECT_FALSE(button->is_pressed());
	button->set_pressed(true);
	button->set_canceled(true);
	// A canceled press is neither pressed nor released. Code that waits for is_released() to end a
	// press has to look at is_canceled() too.
	EXPECT_FALSE(button->is_pressed());
	EXPECT_FALSE(button->is_released());
	EXPECT_TRUE(button->is_canceled());
}

TEST(InputEvent, DeviceAndWindowSettersAlwaysAnnounceAChange) {
	Ref<InputEventKey> key = input_make<InputEventKey>();
	InputChangeCounter *counter = memnew(InputChangeCounter);
	counter->watch(key.ptr());
	// The device is 0 from the start, so this write changes nothing and is still announced. Three
	// setter calls give three announcements, with no comparison against the old value.
	key->set_device(0);
	key->set_window_id(0);
	key->set_window_id(7);
	EXPECT_EQ(counter->calls, 3);
	EXPECT_EQ(key->get_window_id(), 7);
	// The counter was made with memnew and no Ref holds it, so it has to be freed by hand.
	memdelete(counter);
}

TEST(InputEvent, ClassesWithoutPositionsTransformToThemselves) {
	// Turned and shifted, so that a position, if one of these classes had it, would come out
	// different.
	const Transform2D moved(0.5f, Vector2(10, 20));
	Ref<InputEvent> events[] = { input_make<InputEventJoypadButton>(), input_make<InputEventJoypadMotion>(), input_make<InputEventAction>(),
		input_make<InputEventShortcut>(), input_make<InputEventMIDI>(), input_make<InputEventKey>() };
	for (const Ref<InputEvent> &event : events) {
		// Comparing two Refs compares the objects they point to: the event itself comes back, not
		// an equal copy.
		EXPECT_EQ(event->xformed_by(moved, Vector2(1, 1)), event) << text(event->get_class());
	}
}

TEST(InputEvent, BaseAnswersOfClassesThatDoNotOverride) {
	Ref<InputEventScreenTouch> touch = input_make<InputEventScreenTouch>();
	Ref<InputEventScreenTouch> other = input_make<InputEventScreenTouch>();
	// A marker outside the range of strengths. It must survive the failed match below, which shows
	// that the output is left alone; the other two outputs are passed as null.
	float strength = -1.0f;
	EXPECT_FALSE(touch->is_match(other, false));
	EXPECT_FALSE(touch->match_action_event(other, false, 0.5f, nullptr, &strength, nullptr));
	EXPECT_EQ(strength, -1.0f);
	EXPECT_FALSE(touch->is_action_type());
	EXPECT_FALSE(touch->accumulate(other));
	EXPECT_FALSE(touch->is_echo());
}

TEST(InputEvent, ActionQueriesAskTheInputMap) {
	WithInputMap map;
	map->add_action("jump");
	// The binding is stored unpressed and still answers for a pressed key: it says which key,
	// while the pressed state comes from the event that is asked.
	map->action_add_event("jump", input_key(Key::SPACE, false));

	Ref<InputEventKey> press = input_key(Key::SPACE, true);
	EXPECT_TRUE(press->is_action("jump"));
	EXPECT_TRUE(press->is_action_pressed("jump"));
	EXPECT_FALSE(press->is_action_released("jump"));
	EXPECT_EQ(press->get_action_strength("jump"), 1.0f);
	EXPECT_EQ(press->get_action_raw_strength("jump"), 1.0f);

	// An echo is a press only when echoes are allowed; a release never looks at echo.
	press->set_echo(true);
	EXPECT_FALSE(press->is_action_pressed("jump"));
	EXPECT_TRUE(press->is_action_pressed("jump", true));
	Ref<InputEventKey> release = input_key(Key::SPACE, false);
	release->set_echo(true);
	EXPECT_TRUE(release->is_action_released("jump"));

	Ref<InputEventKey> other = input_key(Key::A, true);
	// An action that exists but doesn't match gives strength 0 quietly. The unknown action further
	// down gives the same 0, but with an error.
	EXPECT_EQ(other->get_action_strength("jump"), 0.0f);
	EXPECT_EQ(other->get_action_raw_strength("jump"), 0.0f);

	ErrorCapture capture;
	EXPECT_EQ(press->get_action_strength("fly"), 0.0f);
	EXPECT_FALSE(press->is_action_pressed("fly"));
	// One error for each of the two queries; the answers are the same as for an event that doesn't
	// match.
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "The InputMap action \"fly\" doesn't exist.");
}

TEST(InputEvent, EmulatedEventsMatchOnlyBindingsOfEveryDevice) {
	WithInputMap map;
	map->add_action("all");
	map->add_action("first");
	// Bound for ALL_DEVICES, in contrast to the binding for device 0 below. The emulation device
	// is a different number from 0, so just this first binding can accept the emulated press.
	Ref<InputEventJoypadButton> any_device = input_joy_button(JoyButton::A, false, InputMap::ALL_DEVICES);
	map->action_add_event("all", any_device);
	map->action_add_event("first", input_joy_button(JoyButton::A, false, 0));

	Ref<InputEventJoypadButton> emulated = input_joy_button(JoyButton::A, true, InputEvent::DEVICE_ID_EMULATION);
	EXPECT_TRUE(emulated->is_action("all"));
	EXPECT_FALSE(emulated->is_action("first"));
}

TEST(InputEventWithModifiers, MaskAndTextFollowTheFlags) {
	Ref<InputEventKey> key = input_make<InputEventKey>();
	EXPECT_EQ(int64_t(key->get_modifiers_mask()), 0);
	// The qualified call skips the key's own override and gives the modifier part alone, which is
	// empty without flags.
	EXPECT_EQ(text(key->InputEventWithModifiers::as_text()), "");
	EXPECT_FALSE(key->is_command_or_control_pressed());

	// Set in a different order from the expected text, which shows that the text follows a fixed
	// order and not the order of the calls.
	key->set_meta_pressed(true);
	key->set_alt_pressed(true);
	key->set_shift_pressed(true);
	key->set_ctrl_pressed(true);
	EXPECT_EQ(text(key->InputEventWithModifiers::as_text()), "Ctrl+Shift+Alt+Windows");
	// The four flags take one bit each and fill bits 25 to 28: 0x1E is binary 11110, moved up by
	// 24 bits.
	EXPECT_EQ(int64_t(key->get_modifiers_mask()), 0x1E000000);
}

TEST(InputEventWithModifiers, AutoremapOwnsCtrlAndMeta) {
	Ref<InputEventKey> key = input_make<InputEventKey>();
	// Set before the autoremap to show that enabling it overwrites both flags: Meta is dropped and
	// Ctrl is turned on.
	key->set_meta_pressed(true);
	key->set_command_or_control_autoremap(true);
	EXPECT_TRUE(key->is_ctrl_pressed());
	EXPECT_FALSE(key->is_meta_pressed());
	EXPECT_EQ(int64_t(key->get_modifiers_mask()), int64_t(KeyModifierMask::CTRL));
	EXPECT_TRUE(key->is_command_or_control_pressed());

	InputChangeCounter *counter = memnew(InputChangeCounter);
	counter->watch(key.ptr());
	{
		ErrorCapture capture;
		// While the autoremap is on, the direct setters refuse with an error, even when the value
		// asked for is the one that is refused further down for Meta.
		key->set_ctrl_pressed(false);
		EXPECT_EQ(capture.last().error, "Condition \"command_or_control_autoremap\" is true.");
		EXPECT_EQ(capture.last().message, "Command or Control autoremapping is enabled, cannot set Control directly!");
		key->set_meta_pressed(true);
		EXPECT_EQ(capture.last().message, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	}
	EXPECT_TRUE(key->is_ctrl_pressed());
	EXPECT_FALSE(key->is_meta_pressed());
	// A refused write announces no change.
	EXPECT_EQ(counter->calls, 0);

	// Disabling clears both, also when already disabled.
	key->set_command_or_control_autoremap(false);
	EXPECT_FALSE(key->is_ctrl_pressed());
	key->set_ctrl_pressed(true);
	key->set_command_or_control_autoremap(false);
	EXPECT_FALSE(key->is_ctrl_pressed());
	// The two disabling calls and the one accepted set_ctrl_pressed() make 3. The second disabling
	// call counts although the autoremap was already off.
	EXPECT_EQ(counter->calls, 3);
	memdelete(counter);
}

TEST(InputEventWithModifiers, AutoremapMeansMetaOnAppleLikeSystems) {
	// In place before the autoremap is turned on, and lasting to the end of the test. The result
	// mirrors the test above: Meta on, Ctrl off.
	WithAppleFeatures apple;
	Ref<InputEventKey> key = input_make<InputEventKey>();
	key->set_command_or_control_autoremap(true);
	EXPECT_TRUE(key->is_meta_pressed());
	EXPECT_FALSE(key->is_ctrl_pressed());
	EXPECT_EQ(int64_t(key->get_modifiers_mask()), int64_t(KeyModifierMask::META));
	EXPECT_TRUE(key->is_command_or_control_pressed());
}

TEST(InputEventWithModifiers, StoredDataNeverHoldsTheAutoremapWithCtrlOrMeta) {
	Ref<InputEventKey> key = input_make<InputEventKey>();
	const std::vector<std::string> plain = input_stored_properties(key.ptr());
	// With the autoremap off, its own property is missing and the two plain flags are stored.
	const std::vector<std::string> expected_plain = { "device", "window_id", "alt_pressed", "shift_pressed", "ctrl_pressed", "meta_pressed",
		"pressed", "keycode", "physical_keycode", "key_label", "unicode", "location", "echo" };
	EXPECT_EQ(plain, expected_plain);

	key->set_command_or_control_autoremap(true);
	const std::vector<std::string> remapped = input_stored_properties(key.ptr());
	// With it on, "command_or_control_autoremap" takes the place of "ctrl_pressed" and
	// "meta_pressed". Storing them together would make a load write Ctrl and Meta through setters
	// that refuse them.
	const std::vector<std::string> expected_remapped = { "device", "window_id", "command_or_control_autoremap", "alt_pressed", "shift_pressed",
		"pressed", "keycode", "physical_keycode", "key_label", "unicode", "location", "echo" };
	EXPECT_EQ(remapped, expected_remapped);
}

TEST(InputEventWithModifiers, CopyingFlagsLeavesTheAutoremapBehind) {
	Ref<InputEventKey> source = input_make<InputEventKey>();
	source->set_command_or_control_autoremap(true);
	source->set_shift_pressed(true);
	Ref<InputEventKey> copy = input_make<InputEventKey>();
	// The copy receives the flags as they stand on this system, so Ctrl arrives as a plain flag
	// and can be changed directly afterwards.
	copy->set_modifiers_from_event(source.ptr());
	EXPECT_TRUE(copy->is_ctrl_pressed());
	EXPECT_TRUE(copy->is_shift_pressed());
	EXPECT_FALSE(copy->is_command_or_control_autoremap());
}

TEST(InputEventWithModifiers, CopiesThroughStoredPropertiesKeepTheAutoremapQuietly) {
	ClassDB::register_class<InputEventKey>();
	// CMD_OR_CTRL in the combined value turns the autoremap on instead of setting Ctrl as a fixed
	// flag; the checks on the copy below depend on that.
	Ref<InputEventKey> key = InputEventKey::create_reference(Key::S | KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT);
	ErrorCapture capture;
	const Ref<InputEventKey> copy = key->duplicate();
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(capture.count(), 0u); // Ctrl and Meta were not written past the autoremap.
	EXPECT_TRUE(copy->is_command_or_control_autoremap());
	EXPECT_TRUE(copy->is_ctrl_pressed());
	EXPECT_TRUE(copy->is_shift_pressed());
	// The modifier bits of the combined value went into the flags, so the key code is the bare S.
	EXPECT_EQ(copy->get_keycode(), Key::S);
	EXPECT_TRUE(copy->is_match(key));
}

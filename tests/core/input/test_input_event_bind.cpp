// The script faces of the input classes: properties through the object model, defaults of
// bound arguments, the enum typing scripts see, and the input map's methods.

#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/object/property_info.h"
#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// Uses the input classes the way a script does, through set(), get() and callv(), and compares the
// outcome with the C++ getters or with ClassDB's method and property descriptions. This helper
// packs the arguments for callv(); leaving some out is how the tests reach the bound defaults. The
// event tests work on single events, while the last test fills an input map through its bound
// methods and queries it again.
Array input_args(std::initializer_list<Variant> p_values) {
	Array args;
	for (const Variant &value : p_values) {
		args.push_back(value);
	}
	return args;
}

} // namespace

TEST(InputEventBind, PropertiesReachTheSetters) {
	Ref<InputEventKey> key = input_make<InputEventKey>();
	key->set("keycode", int64_t(Key::F5));
	key->set("unicode", 0x263A);
	// The number is the position in the property's hint list "Unspecified,Left,Right", counted
	// from 0, so 2 is the right side.
	key->set("location", 2);
	key->set("ctrl_pressed", true);
	EXPECT_EQ(key->get_keycode(), Key::F5);
	EXPECT_EQ(int64_t(key->get("unicode")), 0x263A);
	EXPECT_EQ(key->get_location(), KeyLocation::RIGHT);
	EXPECT_EQ(int64_t(key->get("device")), 0);
	EXPECT_EQ(text(String(key->callv("as_text", Array()))), "Ctrl+F5");
	EXPECT_EQ(int64_t(key->callv("get_modifiers_mask", Array())), int64_t(KeyModifierMask::CTRL));

	Ref<InputEventAction> action = input_make<InputEventAction>();
	action->set("action", StringName("jump"));
	// Comes back as 1 because the property goes through the clamping setter.
	action->set("strength", 3.0);
	EXPECT_EQ(text(action->get_action()), "jump");
	EXPECT_EQ(double(action->get("strength")), 1.0);
}

TEST(InputEventBind, BoundDefaultsAreThoseScriptsSee) {
	Ref<InputEventKey> stored = input_key(Key::S, false, KeyModifierMask::CTRL);
	Ref<InputEventKey> wider = input_key(Key::S, true, KeyModifierMask::CTRL | KeyModifierMask::SHIFT);
	// is_match is exact unless told otherwise.
	EXPECT_FALSE(bool(stored->callv("is_match", input_args({ Variant(wider.ptr()) }))));
	// With exact matching off, the extra Shift of the pressed key is tolerated: the stored Ctrl is
	// still among its modifiers.
	EXPECT_TRUE(bool(stored->callv("is_match", input_args({ Variant(wider.ptr()), false }))));

	Ref<InputEventMouseMotion> motion = input_make<InputEventMouseMotion>();
	motion->set_position(Vector2(1, 2));
	// The second argument, a local offset, is left out and its default adds nothing: (1, 2) moved
	// by (10, 0) is (11, 2).
	const Variant moved = motion->callv("xformed_by", input_args({ Transform2D(0.0f, Vector2(10, 0)) }));
	const InputEventMouseMotion *moved_motion = Object::cast_to<InputEventMouseMotion>(moved.get_live_object());
	ASSERT_NE(moved_motion, nullptr);
	EXPECT_EQ(moved_motion->get_position(), Vector2(11, 2));

	EXPECT_EQ(ClassDB::get_integer_constant("InputEvent", "DEVICE_ID_EMULATION"), -1);
}

TEST(InputEventBind, EnumArgumentsAndResultsNameTheirEnums) {
	// The lookups below go by class name, so the classes have to be in ClassDB first.
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventMouseButton>();
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("InputEventWithModifiers", "get_modifiers_mask", &info));
	EXPECT_EQ(text(info.return_val.class_name), "KeyModifierMask");
	// A mask can hold several flags at once, so it is described as a bitfield, while the single
	// key code below is an enum.
	EXPECT_NE(info.return_val.usage & PROPERTY_USAGE_CLASS_IS_BITFIELD, 0u);
	// The same info is reused for each lookup. Asserting success keeps the checks from reading
	// what the previous lookup left in it.
	ASSERT_TRUE(ClassDB::get_method_info("InputEventKey", "get_keycode", &info));
	EXPECT_EQ(text(info.return_val.class_name), "Key");
	EXPECT_NE(info.return_val.usage & PROPERTY_USAGE_CLASS_IS_ENUM, 0u);
	ASSERT_TRUE(ClassDB::get_method_info("InputEventMouseButton", "set_button_index", &info));
	EXPECT_EQ(text(info.arguments.front()->get().class_name), "MouseButton");

	PropertyInfo location;
	ASSERT_TRUE(ClassDB::get_property_info("InputEventKey", "location", &location));
	EXPECT_EQ(location.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(text(location.hint_string), "Unspecified,Left,Right");
}

TEST(InputMapBind, ScriptsEditAndQueryTheTable) {
	WithInputMap map;
	map->callv("add_action", input_args({ StringName("jump") }));
	// add_action was called with the name alone, so the deadzone has to come from the bound
	// default.
	EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), InputMap::DEFAULT_DEADZONE);
	map->callv("action_add_event", input_args({ StringName("jump"), Variant(input_key(Key::SPACE, false).ptr()) }));

	const Array actions = map->callv("get_actions", Array());
	ASSERT_EQ(actions.size(), 1);
	EXPECT_EQ(actions[0].get_type(), Variant::STRING_NAME);
	const Array events = map->callv("action_get_events", input_args({ StringName("jump") }));
	// The array carries its element class, so a script sees events and not untyped values.
	EXPECT_EQ(text(events.get_typed_class_name()), "InputEvent");
	EXPECT_EQ(events.size(), 1);
	// The binding was stored released and the query passes a new, pressed event: the key decides,
	// not the object or its state.
	EXPECT_TRUE(bool(map->callv("event_is_action", input_args({ Variant(input_key(Key::SPACE, true).ptr()), StringName("jump") }))));
}

#pragma once
// Fixtures shared by the input tests: an input map for one test, a guard that makes the
// platform look Apple-like (the command key is then Meta), a counter of "changed"
// emissions, and small event builders.

#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/os/os.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

// An input map that is the singleton for the guard's lifetime.
class WithInputMap {
	InputMap *map;

public:
	WithInputMap() :
		map(memnew(InputMap)) {}
	~WithInputMap() { memdelete(map); }
	WithInputMap(const WithInputMap &) = delete;
	WithInputMap &operator=(const WithInputMap &) = delete;

	InputMap *operator->() const { return map; }
	InputMap *get() const { return map; }
};

// While alive, the OS reports the "macos" feature tag.
class WithAppleFeatures {
	static bool has_apple_feature(const String &p_feature) { return p_feature == "macos"; }

public:
	WithAppleFeatures() { OS::get_singleton()->set_has_server_feature_callback(&has_apple_feature); }
	~WithAppleFeatures() { OS::get_singleton()->set_has_server_feature_callback(nullptr); }
	WithAppleFeatures(const WithAppleFeatures &) = delete;
	WithAppleFeatures &operator=(const WithAppleFeatures &) = delete;
};

// Counts the "changed" emissions of the resources it is connected to.
class InputChangeCounter : public Object {
	VXCLASS(InputChangeCounter, Object);

protected:
	static void _bind_methods() { ClassDB::bind_method("on_changed", &InputChangeCounter::on_changed); }

public:
	int32_t calls = 0;
	void on_changed() { calls++; }
	void watch(Resource *p_resource) { p_resource->connect_changed(Callable(this, "on_changed")); }
};

template <typename T>
Ref<T> input_make() {
	Ref<T> event;
	event.instantiate();
	return event;
}

inline Ref<InputEventKey> input_key(Key p_keycode, bool p_pressed, KeyModifierMask p_mods = KeyModifierMask(0)) {
	Ref<InputEventKey> key = input_make<InputEventKey>();
	key->set_keycode(p_keycode);
	key->set_pressed(p_pressed);
	const uint32_t mods = uint32_t(p_mods);
	key->set_shift_pressed((mods & uint32_t(KeyModifierMask::SHIFT)) != 0);
	key->set_alt_pressed((mods & uint32_t(KeyModifierMask::ALT)) != 0);
	key->set_ctrl_pressed((mods & uint32_t(KeyModifierMask::CTRL)) != 0);
	key->set_meta_pressed((mods & uint32_t(KeyModifierMask::META)) != 0);
	return key;
}

inline Ref<InputEventJoypadButton> input_joy_button(JoyButton p_button, bool p_pressed, int32_t p_device = 0) {
	Ref<InputEventJoypadButton> button = input_make<InputEventJoypadButton>();
	button->set_button_index(p_button);
	button->set_pressed(p_pressed);
	button->set_device(p_device);
	return button;
}

inline Ref<InputEventJoypadMotion> input_joy_motion(JoyAxis p_axis, float p_value, int32_t p_device = 0) {
	Ref<InputEventJoypadMotion> motion = input_make<InputEventJoypadMotion>();
	motion->set_axis(p_axis);
	motion->set_axis_value(p_value);
	motion->set_device(p_device);
	return motion;
}

// What a match_action_event call answered and wrote; -2 marks an output left unwritten.
struct InputMatch {
	bool matched = false;
	int pressed = -2;
	float strength = -2.0f;
	float raw_strength = -2.0f;
};

inline InputMatch input_match(const Ref<InputEvent> &p_stored, const Ref<InputEvent> &p_incoming, bool p_exact = false, float p_deadzone = 0.2f) {
	InputMatch result;
	bool pressed = false;
	result.matched = p_stored->match_action_event(p_incoming, p_exact, p_deadzone, &pressed, &result.strength, &result.raw_strength);
	if (result.matched) {
		result.pressed = pressed ? 1 : 0;
	}
	return result;
}

#pragma once
// The input events: one resource class per kind of input (keys, mouse buttons and motion,
// gestures, touches, joypad buttons and axes, actions, shortcuts, MIDI messages), all
// under InputEvent. Events are resources so that they can be stored as sub-resources (the
// bindings of the input map's actions in the project settings, the events of a Shortcut).
//
// Matching is asked of the stored event, with the incoming event as the argument: the
// input map calls match_action_event on each event bound to an action, Shortcut calls
// is_match on each of its events. The stored event's class decides what identifies it, so
// an event of another class (or none) is always a mismatch, and outputs are written only
// on a match.
//
// Events carry no lock: they are values handed from the producer to the input singleton,
// which serialises parsing under its own lock. Their reference count is atomic.
//
// The classes are declared together because every caller of the input layer deals with
// several of them; their code lives in one file per kind (input_event_*.cpp) and their
// script faces in input_event_bind.cpp.

#include "core/input/input_enums.h"
#include "core/io/resource.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/object/bit_field.h"
#include "core/os/keyboard.h"

class Shortcut;

class InputEvent : public Resource {
	VXCLASS(InputEvent, Resource);

	int32_t device = 0;

protected:
	// The raw press flags; the classes that have a press state offer setters for them.
	bool canceled = false;
	bool pressed = false;

	static void _bind_methods();

public:
	// The device of events the engine makes by emulation (mouse from touch and back). It
	// equals the input map's all-devices number, so such events match only bindings of
	// every device.
	static constexpr int32_t DEVICE_ID_EMULATION = -1;

	void set_device(int32_t p_device);
	int32_t get_device() const { return device; }

	bool is_pressed() const { return pressed && !canceled; }
	bool is_released() const { return !pressed && !canceled; }
	bool is_canceled() const { return canceled; }

	// The action queries ask the input map anew each time; an action the map does not hold
	// is reported there and answers false (or 0.0).
	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

	// A repeated press of a held key.
	virtual bool is_echo() const { return false; }
	// The text shown to users (translated); every creatable class gives its own.
	virtual String as_text() const { return String(); }
	// The event in another 2D space: a new event for classes with screen positions, this
	// very event otherwise. Callers must not assume a copy.
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
	// Asked of an event bound to an action: does p_event trigger it? Only on a match are the
	// outputs written (each only when given): pressed, the strength after the dead zone and
	// the raw strength before it.
	virtual bool match_action_event(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
			bool *r_pressed, float *r_strength, float *r_raw_strength) const;
	// Whether p_event is the same input as this one; exact adds the class's stricter test.
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const;
	// Whether events of this class can trigger actions.
	virtual bool is_action_type() const { return false; }
	// Absorbs the next buffered event (true: the caller drops it); false changes nothing.
	virtual bool accumulate(const Ref<InputEvent> &p_event);
};

// An event that a window received.
class InputEventFromWindow : public InputEvent {
	VXCLASS(InputEventFromWindow, InputEvent);

	int64_t window_id = 0;

protected:
	static void _bind_methods();

public:
	void set_window_id(int64_t p_id);
	int64_t get_window_id() const { return window_id; }
};

// An event during which modifier keys can be held. With the command-or-control autoremap
// the event means the platform's command key (Meta on Apple-like systems, Ctrl elsewhere),
// and Ctrl and Meta cannot be set directly; stored data then holds only the autoremap.
class InputEventWithModifiers : public InputEventFromWindow {
	VXCLASS(InputEventWithModifiers, InputEventFromWindow);

	bool command_or_control_autoremap = false;
	bool shift_pressed = false;
	bool alt_pressed = false;
	bool meta_pressed = false;
	bool ctrl_pressed = false;

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

public:
	void set_command_or_control_autoremap(bool p_enabled);
	bool is_command_or_control_autoremap() const { return command_or_control_autoremap; }
	// Meta on Apple-like systems, Ctrl elsewhere, whatever the autoremap.
	bool is_command_or_control_pressed() const;

	void set_shift_pressed(bool p_pressed);
	bool is_shift_pressed() const { return shift_pressed; }
	void set_alt_pressed(bool p_pressed);
	bool is_alt_pressed() const { return alt_pressed; }
	void set_ctrl_pressed(bool p_pressed);
	bool is_ctrl_pressed() const { return ctrl_pressed; }
	void set_meta_pressed(bool p_pressed);
	bool is_meta_pressed() const { return meta_pressed; }

	// The flags as KeyModifierMask bits; never CMD_OR_CTRL, the autoremap adds the key it
	// stands for.
	BitField<KeyModifierMask> get_modifiers_mask() const;
	// Copies the four flags through their setters (not the autoremap).
	void set_modifiers_from_event(const InputEventWithModifiers *p_event);

	// The held modifiers' names joined by "+" (Ctrl, Shift, Alt, Meta), or the empty text.
	String as_text() const override;
};

class InputEventKey : public InputEventWithModifiers {
	VXCLASS(InputEventKey, InputEventWithModifiers);

	// The key as the layout gives it, at its physical position, and as labelled; matching
	// uses the first of the three that is set.
	Key keycode = Key::NONE;
	Key physical_keycode = Key::NONE;
	Key key_label = Key::NONE;
	char32_t unicode = 0; // The typed character; 0 for none.
	KeyLocation location = KeyLocation::UNSPECIFIED;
	bool echo = false;

	// The name of a key value, or "(Unset)" for none.
	static String _key_text(Key p_key);
	// The modifier text and p_key_text joined by "+".
	String _with_modifiers(const String &p_key_text) const;
	// The key test shared by matching and is_match.
	bool _matches_key(const InputEventKey *p_event) const;

protected:
	static void _bind_methods();

public:
	void set_pressed(bool p_pressed);

	void set_keycode(Key p_keycode);
	Key get_keycode() const { return keycode; }
	void set_physical_keycode(Key p_keycode);
	Key get_physical_keycode() const { return physical_keycode; }
	void set_key_label(Key p_key_label);
	Key get_key_label() const { return key_label; }
	void set_unicode(char32_t p_unicode);
	char32_t get_unicode() const { return unicode; }
	void set_location(KeyLocation p_location);
	KeyLocation get_location() const { return location; }
	void set_echo(bool p_echo);

	Key get_keycode_with_modifiers() const;
	Key get_physical_keycode_with_modifiers() const;
	Key get_key_label_with_modifiers() const;

	bool is_echo() const override { return echo; }
	String as_text() const override;
	bool match_action_event(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
			bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String to_string() override;

	virtual String as_text_physical_keycode() const;
	virtual String as_text_keycode() const;
	virtual String as_text_key_label() const;
	// "left", "right", or the empty text.
	virtual String as_text_location() const;

	// A released key event of a key value with modifier bits (the built-in bindings).
	static Ref<InputEventKey> create_reference(Key p_keycode_with_modifier_masks, bool p_physical = false);
};

class InputEventMouse : public InputEventWithModifiers {
	VXCLASS(InputEventMouse, InputEventWithModifiers);

	BitField<MouseButtonMask> button_mask;
	Vector2 position;
	Vector2 global_position; // Kept as created: xformed_by does not map it.

protected:
	static void _bind_methods();
	// The fields every transformed copy shares.
	void _copy_mouse_fields_to(InputEventMouse *r_event, const Transform2D &p_xform, const Vector2 &p_local_ofs) const;

public:
	void set_button_mask(BitField<MouseButtonMask> p_mask);
	BitField<MouseButtonMask> get_button_mask() const { return button_mask; }
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	Vector2 get_position() const { return position; }
	void set_global_position(const Vector2 &p_pos) { global_position = p_pos; }
	Vector2 get_global_position() const { return global_position; }
};

class InputEventMouseButton : public InputEventMouse {
	VXCLASS(InputEventMouseButton, InputEventMouse);

	float factor = 1.0f; // Wheel steps the event stands for.
	MouseButton button_index = MouseButton::NONE;
	bool double_click = false;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor) { factor = p_factor; }
	float get_factor() const { return factor; }
	void set_button_index(MouseButton p_index);
	MouseButton get_button_index() const { return button_index; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	void set_double_click(bool p_double_click) { double_click = p_double_click; }
	bool is_double_click() const { return double_click; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	bool match_action_event(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
			bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	String to_string() override;
};

class InputEventMouseMotion : public InputEventMouse {
	VXCLASS(InputEventMouseMotion, InputEventMouse);

	Vector2 tilt;
	float pressure = 0.0f;
	Vector2 relative;
	Vector2 screen_relative; // As first reported: never transformed.
	Vector2 velocity;
	Vector2 screen_velocity; // As first reported: never transformed.
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_tilt(const Vector2 &p_tilt) { tilt = p_tilt; }
	Vector2 get_tilt() const { return tilt; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pen_inverted(bool p_inverted) { pen_inverted = p_inverted; }
	bool get_pen_inverted() const { return pen_inverted; }
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String to_string() override;
	bool accumulate(const Ref<InputEvent> &p_event) override;
};

class InputEventGesture : public InputEventWithModifiers {
	VXCLASS(InputEventGesture, InputEventWithModifiers);

	Vector2 position;

protected:
	static void _bind_methods();
	// Device, window, modifiers, the mapped position and the metadata of a transformed copy.
	void _copy_gesture_fields_to(InputEventGesture *r_event, const Transform2D &p_xform, const Vector2 &p_local_ofs) const;

public:
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	Vector2 get_position() const { return position; }
};

class InputEventMagnifyGesture : public InputEventGesture {
	VXCLASS(InputEventMagnifyGesture, InputEventGesture);

	float factor = 1.0f;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor) { factor = p_factor; }
	float get_factor() const { return factor; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String to_string() override;
};

class InputEventPanGesture : public InputEventGesture {
	VXCLASS(InputEventPanGesture, InputEventGesture);

	Vector2 delta; // Not transformed: a scroll amount, not a place.

protected:
	static void _bind_methods();

public:
	void set_delta(const Vector2 &p_delta) { delta = p_delta; }
	Vector2 get_delta() const { return delta; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String to_string() override;
};

class InputEventScreenTouch : public InputEventFromWindow {
	VXCLASS(InputEventScreenTouch, InputEventFromWindow);

	int32_t index = 0; // Which finger.
	Vector2 position;
	bool double_tap = false;

protected:
	static void _bind_methods();

public:
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	Vector2 get_position() const { return position; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	void set_double_tap(bool p_double_tap) { double_tap = p_double_tap; }
	bool is_double_tap() const { return double_tap; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String to_string() override;
};

class InputEventScreenDrag : public InputEventFromWindow {
	VXCLASS(InputEventScreenDrag, InputEventFromWindow);

	int32_t index = 0; // Which finger.
	Vector2 position;
	Vector2 relative;
	Vector2 screen_relative; // As first reported: never transformed.
	Vector2 velocity;
	Vector2 screen_velocity; // As first reported: never transformed.
	Vector2 tilt;
	float pressure = 0.0f;
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_tilt(const Vector2 &p_tilt) { tilt = p_tilt; }
	Vector2 get_tilt() const { return tilt; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pen_inverted(bool p_inverted) { pen_inverted = p_inverted; }
	bool get_pen_inverted() const { return pen_inverted; }
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	Vector2 get_position() const { return position; }
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String to_string() override;
	bool accumulate(const Ref<InputEvent> &p_event) override;
};

class InputEventJoypadButton : public InputEvent {
	VXCLASS(InputEventJoypadButton, InputEvent);

	JoyButton button_index = JoyButton::A;
	float pressure = 0.0f; // Analogue pressure; 0 when none is reported.

protected:
	static void _bind_methods();

public:
	void set_button_index(JoyButton p_index);
	JoyButton get_button_index() const { return button_index; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }

	bool match_action_event(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
			bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	String to_string() override;

	static Ref<InputEventJoypadButton> create_reference(JoyButton p_btn_index);
};

// An axis position; it reads as pressed from half travel on, in either direction.
class InputEventJoypadMotion : public InputEvent {
	VXCLASS(InputEventJoypadMotion, InputEvent);

	JoyAxis axis = JoyAxis::LEFT_X;
	float axis_value = 0.0f;

protected:
	static void _bind_methods();

public:
	void set_axis(JoyAxis p_axis);
	JoyAxis get_axis() const { return axis; }
	void set_axis_value(float p_value);
	float get_axis_value() const { return axis_value; }

	bool match_action_event(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
			bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	String to_string() override;

	static Ref<InputEventJoypadMotion> create_reference(JoyAxis p_axis, float p_value);
};

// Names an action directly: the input map answers queries about it from its own fields.
class InputEventAction : public InputEvent {
	VXCLASS(InputEventAction, InputEvent);

	StringName action;
	float strength = 1.0f; // Kept within 0..1.
	// The action's event slot this stands for; -1 is the slot after its last bound event.
	int32_t event_index = -1;

protected:
	static void _bind_methods();

public:
	void set_action(const StringName &p_action) { action = p_action; }
	StringName get_action() const { return action; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_strength(float p_strength);
	float get_strength() const { return strength; }
	void set_event_index(int32_t p_index) { event_index = p_index; }
	int32_t get_event_index() const { return event_index; }

	virtual bool is_action_named(const StringName &p_action) const { return action == p_action; }

	bool match_action_event(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
			bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	String to_string() override;
};

// Triggers a Shortcut directly; always reads as a press.
class InputEventShortcut : public InputEvent {
	VXCLASS(InputEventShortcut, InputEvent);

	Ref<Shortcut> shortcut;

protected:
	static void _bind_methods();

public:
	void set_shortcut(const Ref<Shortcut> &p_shortcut);
	Ref<Shortcut> get_shortcut();

	String as_text() const override;
	String to_string() override;

	InputEventShortcut();
	~InputEventShortcut() override;
};

// One MIDI message; the driver decides which fields its kind uses.
class InputEventMIDI : public InputEvent {
	VXCLASS(InputEventMIDI, InputEvent);

	int32_t channel = 0;
	MIDIMessage message = MIDIMessage::NONE;
	int32_t pitch = 0; // A note number, or a pitch bend's 14-bit value.
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;

protected:
	static void _bind_methods();

public:
	void set_channel(int32_t p_channel) { channel = p_channel; }
	int32_t get_channel() const { return channel; }
	void set_message(MIDIMessage p_message) { message = p_message; }
	MIDIMessage get_message() const { return message; }
	void set_pitch(int32_t p_pitch) { pitch = p_pitch; }
	int32_t get_pitch() const { return pitch; }
	void set_velocity(int32_t p_velocity) { velocity = p_velocity; }
	int32_t get_velocity() const { return velocity; }
	void set_instrument(int32_t p_instrument) { instrument = p_instrument; }
	int32_t get_instrument() const { return instrument; }
	void set_pressure(int32_t p_pressure) { pressure = p_pressure; }
	int32_t get_pressure() const { return pressure; }
	void set_controller_number(int32_t p_number) { controller_number = p_number; }
	int32_t get_controller_number() const { return controller_number; }
	void set_controller_value(int32_t p_value) { controller_value = p_value; }
	int32_t get_controller_value() const { return controller_value; }

	String as_text() const override;
	String to_string() override;
};

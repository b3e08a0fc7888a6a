#pragma once
// Input: the process-wide record of what the user holds down. Every input event passes
// through parse_input_event on its way to the windows; applying it updates the pressed
// sets, the mouse position and velocity, the joypad axes and the state of every action
// the event belongs to, then hands it to the dispatch callback the display server
// installed. Queries (is_action_pressed, get_vector, ...) read only what applying built.
//
// By default events are queued and merged (accumulate) until the display server flushes
// them at the end of its message pass, so a flood of pointer motion reaches the scene tree
// as one event per frame. Agile mode queues without merging; immediate mode applies each
// event on the caller's thread.
//
// The file split: input.cpp holds the event path and the action states, input_emulation.cpp
// the pointer side (velocity, mouse/touch emulation, cursor hooks, sensors),
// input_joypad.cpp the joypads and the controller mapping database, input_bind.cpp the
// script face.
//
// Threads: `mutex` (recursive) guards the pressed sets, the mouse button mask, the joypad
// axis map, the buffered events, the sensors, the joypad records, the mapping database
// while it is parsed into and the vibration requests. It is released around each call of the
// dispatch callback so that receivers may call back in. The action states, the flags and
// the velocity tracks are the applying thread's (the main thread's): the action queries,
// action_press and action_release take no lock, like the callers that use them.

#include "core/input/input_enums.h"
#include "core/input/input_event.h"
#include "core/math/vector3.h"
#include "core/object/bit_field.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

class Input : public Object {
	VXCLASS(Input, Object);

public:
	enum MouseMode {
		MOUSE_MODE_VISIBLE,
		MOUSE_MODE_HIDDEN,
		MOUSE_MODE_CAPTURED,
		MOUSE_MODE_CONFINED,
		MOUSE_MODE_CONFINED_HIDDEN,
		MOUSE_MODE_MAX,
	};

	enum CursorShape {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX,
	};

	// Device of the motion event sent after the default cursor shape changes.
	static constexpr int32_t DEVICE_ID_SYNTHETIC = -2;
	// Event slots an action keeps per device: its listed events, then the action-event slot.
	static constexpr int32_t MAX_EVENT = 32;

	// --- Display-server hooks: null until a display server fills them ---
	using EventDispatchFunc = void (*)(const Ref<InputEvent> &p_event);
	static void (*set_mouse_mode_func)(MouseMode);
	static MouseMode (*get_mouse_mode_func)();
	static void (*warp_mouse_func)(const Vector2 &p_position);
	static CursorShape (*get_current_cursor_shape_func)();
	static void (*set_custom_mouse_cursor_func)(const Ref<Resource> &, CursorShape, const Vector2 &);

	// --- Controller mapping database ---
	enum JoyBindingKind : int32_t {
		KIND_BUTTON,
		KIND_AXIS,
		KIND_HAT,
		KIND_NONE,
	};
	enum JoyAxisPart : int32_t {
		PART_NEGATIVE_HALF = -1,
		PART_FULL = 0,
		PART_POSITIVE_HALF = 1,
	};
	enum HatBit : int32_t {
		HAT_BIT_UP = 1,
		HAT_BIT_RIGHT = 2,
		HAT_BIT_DOWN = 4,
		HAT_BIT_LEFT = 8,
	};
	struct JoyBinding {
		JoyBindingKind input_kind = KIND_NONE;
		int32_t input_index = 0; // Raw button, axis or hat number.
		JoyAxisPart input_axis_part = PART_FULL;
		bool input_invert = false;
		int32_t input_hat_mask = 0; // One HatBit (the parser accepts any digit).
		JoyBindingKind output_kind = KIND_NONE;
		JoyButton output_button = JoyButton::INVALID;
		JoyAxis output_axis = JoyAxis::INVALID;
		JoyAxisPart output_axis_part = PART_FULL;
	};
	struct JoyDeviceMapping {
		String guid;
		String name;
		Vector<JoyBinding> bindings;
	};

private:
	struct ActionState {
		uint64_t pressed_physics_frame = UINT64_MAX;
		uint64_t pressed_process_frame = UINT64_MAX;
		uint64_t released_physics_frame = UINT64_MAX;
		uint64_t released_process_frame = UINT64_MAX;
		bool exact = true;
		bool api_pressed = false;
		float api_strength = 0.0f;
		struct DeviceState {
			bool pressed[MAX_EVENT] = {};
			float strength[MAX_EVENT] = {};
			float raw_strength[MAX_EVENT] = {};
		};
		HashMap<int32_t, DeviceState> device_states;
		struct Cache {
			bool pressed = false;
			float strength = 0.0f;
			float raw_strength = 0.0f;
		} cache;
	};

	struct VelocityTrack {
		uint64_t last_tick = 0;
		Vector2 velocity;
		Vector2 screen_velocity;
		Vector2 accum;
		Vector2 screen_accum;
		float accum_t = 0.0f;
		float min_ref_frame = 0.1f;
		float max_ref_frame = 3.0f;

		void update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p);
		void reset();
		VelocityTrack();
	};

	struct Joypad {
		StringName name;
		StringName guid;
		bool connected = false;
		bool button_states[(int)JoyButton::MAX] = {};
		float axis_values[(int)JoyAxis::MAX] = {};
		int32_t mapping_index = -1;
		int32_t hat_state = 0;
		Dictionary info;
	};

	struct VibrationInfo {
		float weak_magnitude = 0.0f;
		float strong_magnitude = 0.0f;
		float duration = 0.0f;
		uint64_t timestamp = 0;
	};

	struct JoyMappedEvent {
		JoyBindingKind kind = KIND_NONE;
		int32_t index = -1;
		float value = 0.0f;
	};

	static Input *singleton;

	mutable Mutex mutex;
	BitField<MouseButtonMask> mouse_button_mask;
	RBSet<Key> key_label_pressed;
	RBSet<Key> physical_keys_pressed;
	RBSet<Key> keys_pressed;
	RBSet<uint32_t> joy_buttons_pressed;
	RBMap<uint32_t, float> joy_axis_values;
	bool gravity_enabled = false;
	Vector3 gravity;
	bool accelerometer_enabled = false;
	Vector3 accelerometer;
	bool magnetometer_enabled = false;
	Vector3 magnetometer;
	bool gyroscope_enabled = false;
	Vector3 gyroscope;
	Vector2 mouse_pos;
	bool legacy_just_pressed_behavior = false;
	HashMap<StringName, ActionState> action_states;
	bool emulate_touch_from_mouse = false;
	bool emulate_mouse_from_touch = false;
	bool agile_input_event_flushing = false;
	bool use_accumulated_input = true;
	int32_t mouse_from_touch_index = -1;
	HashMap<int32_t, VibrationInfo> joy_vibration;
	VelocityTrack mouse_velocity_track;
	HashMap<int32_t, VelocityTrack> touch_velocity_track;
	HashMap<int32_t, Joypad> joy_names;
	HashSet<uint32_t> ignored_device_ids;
	CursorShape default_shape = CURSOR_ARROW;
	Vector<JoyDeviceMapping> mapping_db;
	List<Ref<InputEvent>> buffered_events;
	EventDispatchFunc event_dispatch_function = nullptr;

	// --- Event path (input.cpp) ---
	void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);
	void _dispatch_unlocked(const Ref<InputEvent> &p_event);
	void _refresh_action_cache(const StringName &p_action_name, ActionState &r_action_state);
	// False when the event was refused and must not be dispatched.
	bool _update_action_states(const Ref<InputEvent> &p_event);

	// --- Pointer side (input_emulation.cpp) ---
	void _emulate_touch_from_mouse_button(const Ref<InputEvent> &p_event);
	void _emulate_touch_from_mouse_motion(const Ref<InputEvent> &p_event);
	void _emulate_mouse_from_touch(const Ref<InputEvent> &p_event);
	void _emulate_mouse_from_drag(const Ref<InputEvent> &p_event);
	void _read_sensor_settings();

	// --- Joypads and mappings (input_joypad.cpp) ---
	Joypad &_get_or_create_joypad(int32_t p_device);
	const JoyDeviceMapping *_get_pad_mapping(const Joypad &p_pad) const;
	void _load_controller_mappings();
	void _release_device_from_actions(int32_t p_device);
	JoyMappedEvent _get_mapped_button_event(const JoyDeviceMapping &p_mapping, JoyButton p_button) const;
	JoyMappedEvent _get_mapped_axis_event(const JoyDeviceMapping &p_mapping, JoyAxis p_axis, float p_value, JoyAxisPart &r_output_part) const;
	void _get_mapped_hat_events(const JoyDeviceMapping &p_mapping, int32_t p_hat, JoyMappedEvent r_events[4]) const;
	void _send_hat_event(int32_t p_device, const JoyMappedEvent &p_event, bool p_pressed);

	// --- Script face (input_bind.cpp) ---
	void _vibrate_handheld_bind_compat(int32_t p_duration_ms);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static Input *get_singleton() { return singleton; }

	// --- Event path ---
	void parse_input_event(const Ref<InputEvent> &p_event);
	void flush_buffered_events();
	void set_use_accumulated_input(bool p_enable) { use_accumulated_input = p_enable; }
	bool is_using_accumulated_input() { return use_accumulated_input; }
	void set_agile_event_flushing(bool p_enable) { agile_input_event_flushing = p_enable; }
	bool is_agile_event_flushing() { return agile_input_event_flushing; }
	void set_event_dispatch_callback(EventDispatchFunc p_callback) { event_dispatch_function = p_callback; }

	// --- Actions ---
	void action_press(const StringName &p_action, float p_strength = 1.0f);
	void action_release(const StringName &p_action);
	bool is_action_pressed(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_pressed(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
	Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y,
			const StringName &p_positive_y, float p_deadzone = -1.0f) const;

	// --- Held keys and buttons ---
	bool is_anything_pressed() const;
	bool is_key_pressed(Key p_keycode) const;
	bool is_physical_key_pressed(Key p_keycode) const;
	bool is_key_label_pressed(Key p_keycode) const;
	bool is_mouse_button_pressed(MouseButton p_button) const;
	bool is_joy_button_pressed(int32_t p_device, JoyButton p_button) const;
	BitField<MouseButtonMask> get_mouse_button_mask() const { return mouse_button_mask; }
	void set_mouse_position(const Vector2 &p_position) { mouse_pos = p_position; }
	Vector2 get_mouse_position() const { return mouse_pos; }
	void set_joy_axis(int32_t p_device, JoyAxis p_axis, float p_value);
	void clear_pressed_state();

	// --- Pointer, cursor, sensors ---
	void set_mouse_mode(MouseMode p_mode);
	MouseMode get_mouse_mode() const;
	void warp_mouse(const Vector2 &p_position);
	void set_default_cursor_shape(CursorShape p_shape = CURSOR_ARROW);
	CursorShape get_default_cursor_shape() const { return default_shape; }
	CursorShape get_current_cursor_shape() const;
	void set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2());
	Vector2 get_last_mouse_velocity();
	Vector2 get_last_mouse_screen_velocity();
	void set_emulate_touch_from_mouse(bool p_emulate) { emulate_touch_from_mouse = p_emulate; }
	bool is_emulating_touch_from_mouse() const { return emulate_touch_from_mouse; }
	void set_emulate_mouse_from_touch(bool p_emulate) { emulate_mouse_from_touch = p_emulate; }
	bool is_emulating_mouse_from_touch() const { return emulate_mouse_from_touch; }
	void release_touch_emulated_mouse();
	Vector3 get_gravity() const;
	Vector3 get_accelerometer() const;
	Vector3 get_magnetometer() const;
	Vector3 get_gyroscope() const;
	void set_gravity(const Vector3 &p_gravity);
	void set_accelerometer(const Vector3 &p_accel);
	void set_magnetometer(const Vector3 &p_magnetometer);
	void set_gyroscope(const Vector3 &p_gyroscope);
	void vibrate_handheld(int32_t p_duration_ms = 500, float p_amplitude = -1.0f);

	// --- Controller mappings ---
	void parse_mapping(const String &p_mapping);
	void add_joy_mapping(const String &p_mapping, bool p_update_existing = false);
	void remove_joy_mapping(const String &p_guid);
	bool should_ignore_device(int32_t p_vendor_id, int32_t p_product_id) const;
	int32_t get_mapping_count() const { return mapping_db.size(); }
	// A copy of one row, for tools and tests; an empty row for a bad index.
	JoyDeviceMapping get_mapping(int32_t p_index) const;

	// --- Joypads: the platform driver's side ---
	int32_t find_free_joy_id();
	void joy_connection_changed(int32_t p_idx, bool p_connected, const String &p_name, const String &p_guid = String(), const Dictionary &p_joypad_info = Dictionary());
	void joy_button(int32_t p_device, JoyButton p_button, bool p_pressed);
	void joy_axis(int32_t p_device, JoyAxis p_axis, float p_value);
	void joy_hat(int32_t p_device, int32_t p_val);
	Vector2 get_joy_vibration_strength(int32_t p_device);
	float get_joy_vibration_duration(int32_t p_device);
	uint64_t get_joy_vibration_timestamp(int32_t p_device);

	// --- Joypads: the script side ---
	bool is_joy_known(int32_t p_device);
	float get_joy_axis(int32_t p_device, JoyAxis p_axis) const;
	String get_joy_name(int32_t p_idx);
	String get_joy_guid(int32_t p_device) const;
	Dictionary get_joy_info(int32_t p_device) const;
	TypedArray<int32_t> get_connected_joypads();
	void start_joy_vibration(int32_t p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration = 0.0f);
	void stop_joy_vibration(int32_t p_device);

	void apply_joypad_mapping(Joypad &r_pad, int32_t p_index);
	void send_joy_button_event(int32_t p_device, JoyButton p_button, bool p_pressed);
	void send_joy_motion_event(int32_t p_device, JoyAxis p_axis, float p_value);

	Input();
	~Input() override;
};

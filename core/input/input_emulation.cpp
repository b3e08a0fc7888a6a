// The pointer side of Input: velocity tracks, the two emulations (touch from mouse for
// touch-only interfaces tried with a mouse, mouse from touch for mouse-only interfaces on a
// touch screen), the cursor and mouse-mode hooks and the motion sensors.
//
// The display server fills the hooks when it is made. Input can exist without one (tools,
// tests, a headless start that fails early), so every hook is checked and a missing one is
// reported rather than called.

#include "core/input/input.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"

void (*Input::set_mouse_mode_func)(Input::MouseMode) = nullptr;
Input::MouseMode (*Input::get_mouse_mode_func)() = nullptr;
void (*Input::warp_mouse_func)(const Vector2 &p_position) = nullptr;
Input::CursorShape (*Input::get_current_cursor_shape_func)() = nullptr;
void (*Input::set_custom_mouse_cursor_func)(const Ref<Resource> &, Input::CursorShape, const Vector2 &) = nullptr;

namespace {

constexpr const char *INPUT_NO_DISPLAY_SERVER = "No display server exists yet: the mouse and cursor are not available.";

uint64_t input_ticks_usec() {
	const OS *os = OS::get_singleton();
	return os != nullptr ? os->get_ticks_usec() : 0;
}

} // namespace

// --- Velocity tracks ---

Input::VelocityTrack::VelocityTrack() {
	last_tick = input_ticks_usec();
}

void Input::VelocityTrack::update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p) {
	const uint64_t now = input_ticks_usec();
	// The low 32 bits wrap every 71 minutes; the unsigned difference survives one wrap.
	const uint32_t elapsed = (uint32_t)now - (uint32_t)last_tick;
	const float seconds = (float)(elapsed / 1000000.0);
	last_tick = now;

	if (seconds > max_ref_frame) {
		// A pause: the old sums say nothing about the new motion.
		velocity = Vector2();
		screen_velocity = Vector2();
		accum = p_delta_p;
		screen_accum = p_screen_delta_p;
		accum_t = 0.0f;
		return;
	}

	accum += p_delta_p;
	screen_accum += p_screen_delta_p;
	accum_t += seconds;
	if (accum_t < min_ref_frame) {
		return;
	}
	velocity = accum / accum_t;
	screen_velocity = screen_accum / accum_t;
	accum = Vector2();
	screen_accum = Vector2();
	accum_t = 0.0f;
}

void Input::VelocityTrack::reset() {
	last_tick = input_ticks_usec();
	velocity = Vector2();
	screen_velocity = Vector2();
	accum = Vector2();
	screen_accum = Vector2();
	accum_t = 0.0f;
}

Vector2 Input::get_last_mouse_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.velocity;
}

Vector2 Input::get_last_mouse_screen_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.screen_velocity;
}

// --- Emulation ---

void Input::_emulate_touch_from_mouse_button(const Ref<InputEvent> &p_event) {
	const InputEventMouseButton *button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (!emulate_touch_from_mouse || event_dispatch_function == nullptr || button->get_button_index() != MouseButton::LEFT) {
		return;
	}
	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	touch->set_pressed(button->is_pressed());
	touch->set_canceled(button->is_canceled());
	touch->set_position(button->get_position());
	touch->set_double_tap(button->is_double_click());
	touch->set_device(InputEvent::DEVICE_ID_EMULATION);
	_dispatch_unlocked(touch);
}

void Input::_emulate_touch_from_mouse_motion(const Ref<InputEvent> &p_event) {
	const InputEventMouseMotion *motion = Object::cast_to<InputEventMouseMotion>(p_event.ptr());
	if (!emulate_touch_from_mouse || event_dispatch_function == nullptr || !motion->get_button_mask().has_flag(MouseButtonMask::LEFT)) {
		return;
	}
	Ref<InputEventScreenDrag> drag;
	drag.instantiate();
	drag->set_position(motion->get_global_position());
	drag->set_relative(motion->get_relative());
	drag->set_screen_relative(motion->get_screen_relative());
	drag->set_tilt(motion->get_tilt());
	drag->set_pen_inverted(motion->get_pen_inverted());
	drag->set_pressure(motion->get_pressure());
	drag->set_velocity(get_last_mouse_velocity());
	drag->set_screen_velocity(get_last_mouse_screen_velocity());
	drag->set_device(InputEvent::DEVICE_ID_EMULATION);
	_dispatch_unlocked(drag);
}

void Input::_emulate_mouse_from_touch(const Ref<InputEvent> &p_event) {
	const InputEventScreenTouch *touch = Object::cast_to<InputEventScreenTouch>(p_event.ptr());
	if (!emulate_mouse_from_touch) {
		return;
	}
	// Only the first finger down drives the mouse, until it lifts.
	bool translate = false;
	if (touch->is_pressed() && mouse_from_touch_index == -1) {
		mouse_from_touch_index = touch->get_index();
		translate = true;
	} else if (!touch->is_pressed() && touch->get_index() == mouse_from_touch_index) {
		mouse_from_touch_index = -1;
		translate = true;
	}
	if (!translate) {
		return;
	}
	Ref<InputEventMouseButton> button;
	button.instantiate();
	button->set_device(InputEvent::DEVICE_ID_EMULATION);
	button->set_position(touch->get_position());
	button->set_global_position(touch->get_position());
	button->set_pressed(touch->is_pressed());
	button->set_canceled(touch->is_canceled());
	button->set_button_index(MouseButton::LEFT);
	button->set_double_click(touch->is_double_tap());
	button->set_window_id(touch->get_window_id());
	BitField<MouseButtonMask> mask = mouse_button_mask;
	if (touch->is_pressed()) {
		mask.set_flag(MouseButtonMask::LEFT);
	} else {
		mask.clear_flag(MouseButtonMask::LEFT);
	}
	button->set_button_mask(mask);
	_parse_input_event_impl(button, true);
}

void Input::_emulate_mouse_from_drag(const Ref<InputEvent> &p_event) {
	const InputEventScreenDrag *drag = Object::cast_to<InputEventScreenDrag>(p_event.ptr());
	if (!emulate_mouse_from_touch || drag->get_index() != mouse_from_touch_index) {
		return;
	}
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	motion->set_device(InputEvent::DEVICE_ID_EMULATION);
	motion->set_tilt(drag->get_tilt());
	motion->set_pen_inverted(drag->get_pen_inverted());
	motion->set_pressure(drag->get_pressure());
	motion->set_position(drag->get_position());
	motion->set_global_position(drag->get_position());
	motion->set_relative(drag->get_relative());
	motion->set_screen_relative(drag->get_screen_relative());
	motion->set_velocity(drag->get_velocity());
	motion->set_screen_velocity(drag->get_screen_velocity());
	motion->set_button_mask(mouse_button_mask);
	motion->set_window_id(drag->get_window_id());
	_parse_input_event_impl(motion, true);
}

void Input::release_touch_emulated_mouse() {
	MutexLock lock(mutex);
	if (mouse_from_touch_index == -1) {
		return;
	}
	mouse_from_touch_index = -1;
	Ref<InputEventMouseButton> button;
	button.instantiate();
	button->set_device(InputEvent::DEVICE_ID_EMULATION);
	button->set_position(mouse_pos);
	button->set_global_position(mouse_pos);
	button->set_pressed(false);
	button->set_button_index(MouseButton::LEFT);
	BitField<MouseButtonMask> mask = mouse_button_mask;
	mask.clear_flag(MouseButtonMask::LEFT);
	button->set_button_mask(mask);
	_parse_input_event_impl(button, true);
}

// --- Mouse mode and cursor ---

void Input::set_mouse_mode(MouseMode p_mode) {
	ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	ERR_FAIL_NULL_MSG(set_mouse_mode_func, INPUT_NO_DISPLAY_SERVER);
	set_mouse_mode_func(p_mode);
}

Input::MouseMode Input::get_mouse_mode() const {
	ERR_FAIL_NULL_V_MSG(get_mouse_mode_func, MOUSE_MODE_VISIBLE, INPUT_NO_DISPLAY_SERVER);
	return get_mouse_mode_func();
}

void Input::warp_mouse(const Vector2 &p_position) {
	ERR_FAIL_NULL_MSG(warp_mouse_func, INPUT_NO_DISPLAY_SERVER);
	warp_mouse_func(p_position);
}

void Input::set_default_cursor_shape(CursorShape p_shape) {
	if (default_shape == p_shape) {
		return;
	}
	default_shape = p_shape;
	// A motion event in place makes the receivers under the pointer set their cursor again.
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	motion->set_position(mouse_pos);
	motion->set_global_position(mouse_pos);
	motion->set_device(DEVICE_ID_SYNTHETIC);
	parse_input_event(motion);
}

Input::CursorShape Input::get_current_cursor_shape() const {
	ERR_FAIL_NULL_V_MSG(get_current_cursor_shape_func, CURSOR_ARROW, INPUT_NO_DISPLAY_SERVER);
	return get_current_cursor_shape_func();
}

void Input::set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	ERR_FAIL_INDEX(p_shape, CursorShape::CURSOR_MAX);
	ERR_FAIL_NULL_MSG(set_custom_mouse_cursor_func, INPUT_NO_DISPLAY_SERVER);
	set_custom_mouse_cursor_func(p_cursor, p_shape, p_hotspot);
}

// --- Sensors and handheld vibration ---

void Input::_read_sensor_settings() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr) {
		return;
	}
	accelerometer_enabled = settings->global_def("input_devices/sensors/enable_accelerometer", false, true, false, true);
	gravity_enabled = settings->global_def("input_devices/sensors/enable_gravity", false, true, false, true);
	gyroscope_enabled = settings->global_def("input_devices/sensors/enable_gyroscope", false, true, false, true);
	magnetometer_enabled = settings->global_def("input_devices/sensors/enable_magnetometer", false, true, false, true);
}

Vector3 Input::get_gravity() const {
	MutexLock lock(mutex);
	return gravity;
}

Vector3 Input::get_accelerometer() const {
	MutexLock lock(mutex);
	return accelerometer;
}

Vector3 Input::get_magnetometer() const {
	MutexLock lock(mutex);
	return magnetometer;
}

Vector3 Input::get_gyroscope() const {
	MutexLock lock(mutex);
	return gyroscope;
}

void Input::set_gravity(const Vector3 &p_gravity) {
	MutexLock lock(mutex);
	gravity = p_gravity;
}

void Input::set_accelerometer(const Vector3 &p_accel) {
	MutexLock lock(mutex);
	accelerometer = p_accel;
}

void Input::set_magnetometer(const Vector3 &p_magnetometer) {
	MutexLock lock(mutex);
	magnetometer = p_magnetometer;
}

void Input::set_gyroscope(const Vector3 &p_gyroscope) {
	MutexLock lock(mutex);
	gyroscope = p_gyroscope;
}

void Input::vibrate_handheld(int32_t p_duration_ms, float p_amplitude) {
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL(os);
	os->vibrate_handheld(p_duration_ms, p_amplitude);
}

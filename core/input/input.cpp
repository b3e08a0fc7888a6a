// The event path of Input: queueing, merging and flushing, applying an event to the held
// sets and the action states, and the action queries. An action's state keeps one slot per
// listed event per device so that releasing one binding leaves another binding (or another
// device) holding the action; the cache folds the slots once per change, so queries are
// a hash look-up.

#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_map.h"
#include "core/os/midi_driver.h"
#include "core/templates/local_vector.h"
#include "core/variant/vformat.h"

Input *Input::singleton = nullptr;

namespace {

// InputMap calls this through its hook table. The singleton is fetched on each call, so the answer
// is simply false when no Input exists.
bool input_hook_is_action_pressed(const StringName &p_action) {
	Input *input = Input::get_singleton();
	return input != nullptr && input->is_action_pressed(p_action);
}

void input_hook_action_release(const StringName &p_action) {
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		input->action_release(p_action);
	}
}

void input_receive_midi_event(const Ref<InputEvent> &p_event) {
	Input *input = Input::get_singleton();
	// MIDI events enter by the same door as other input, so the buffering and merging settings
	// apply to them too.
	if (input != nullptr) {
		input->parse_input_event(p_event);
	}
}

} // namespace

Input::Input() {
	singleton = this;

	_load_controller_mappings();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		legacy_just_pressed_behavior = settings->global_def("input_devices/compatibility/legacy_just_pressed_behavior", false);
	}
	_read_sensor_settings();

	// These hooks let InputMap ask about and release actions through plain function pointers. They
	// are installed last, once the mappings and settings above have been read.
	InputMap::InputStateHooks hooks;
	hooks.is_action_pressed = &input_hook_is_action_pressed;
	hooks.action_release = &input_hook_action_release;
	InputMap::set_input_state_hooks(hooks);
	MIDIDriver::set_event_receiver(&input_receive_midi_event);
}

Input::~Input() {
	// Callbacks are withdrawn before the singleton is cleared, the reverse of the constructor's
	// order.
	MIDIDriver::set_event_receiver(nullptr);
	InputMap::set_input_state_hooks(InputMap::InputStateHooks());
	singleton = nullptr;
}

// Takes an event down one of three paths: merged into or appended to the buffer, appended
// unmerged, or applied at once on the calling thread. Buffered events change no held set or action
// state until flush_buffered_events runs.
void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(p_event.is_null());

	if (use_accumulated_input) {
		// Only the newest buffered event is offered the merge, so events of different kinds keep
		// their order: a motion arriving after motion then click is appended, not folded into the
		// first motion.
		if (buffered_events.is_empty() || !buffered_events.back()->get()->accumulate(p_event)) {
			buffered_events.push_back(p_event);
		}
	} else if (agile_input_event_flushing) {
		buffered_events.push_back(p_event);
	} else {
		_parse_input_event_impl(p_event, false);
	}
}

void Input::flush_buffered_events() {
	MutexLock lock(mutex);
	// The front is read afresh on each round, so events queued by receivers during a dispatch are
	// handled in this same flush.
	while (buffered_events.front() != nullptr) {
		// Taken off the list first: receivers may queue more while the lock is released.
		const Ref<InputEvent> event = buffered_events.front()->get();
		buffered_events.pop_front();
		_parse_input_event_impl(event, false);
	}
}

// Expects the mutex to be held exactly once by the calling thread: one unlock then really frees
// it, so receivers can wait on other threads that use Input. State read before the call may have
// changed when it returns.
void Input::_dispatch_unlocked(const Ref<InputEvent> &p_event) {
	const EventDispatchFunc dispatch = event_dispatch_function;
	if (dispatch == nullptr) {
		return;
	}
	mutex.unlock();
	dispatch(p_event);
	mutex.lock();
}

// Applies one event in a fixed order: held sets, pointer and velocity data, action states, then
// dispatch. Receivers that query Input from their handler therefore already see this event's
// effect. With p_is_emulated set, the mouse branches create no touch event, which keeps emulated
// input from being converted back again.
void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
	if (key != nullptr && !key->is_echo()) {
		const bool pressed = key->is_pressed();
		// One key press carries up to three codes, each tracked in its own set. A code of NONE is
		// skipped, as it would otherwise be stored as a held key.
		const Key values[3] = { key->get_keycode(), key->get_physical_keycode(), key->get_key_label() };
		RBSet<Key> *sets[3] = { &keys_pressed, &physical_keys_pressed, &key_label_pressed };
		for (int32_t i = 0; i < 3; i++) {
			if (values[i] == Key::NONE) {
				continue;
			}
			if (pressed) {
				sets[i]->insert(values[i]);
			} else {
				sets[i]->erase(values[i]);
			}
		}
	}

	const InputEventMouseButton *mouse_button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (mouse_button != nullptr) {
		const MouseButtonMask mask = mouse_button_to_mask(mouse_button->get_button_index());
		if (mouse_button->is_pressed()) {
			mouse_button_mask.set_flag(mask);
		} else {
			mouse_button_mask.clear_flag(mask);
		}
		const Vector2 position = mouse_button->get_global_position();
		if (position != mouse_pos) {
			set_mouse_position(position);
		}
		if (!p_is_emulated) {
			_emulate_touch_from_mouse_button(p_event);
		}
	}

	const InputEventMouseMotion *mouse_motion = Object::cast_to<InputEventMouseMotion>(p_event.ptr());
	if (mouse_motion != nullptr) {
		const Vector2 position = mouse_motion->get_global_position();
		if (position != mouse_pos) {
			set_mouse_position(position);
		}
		mouse_velocity_track.update(mouse_motion->get_relative(), mouse_motion->get_screen_relative());
		if (!p_is_emulated) {
			_emulate_touch_from_mouse_motion(p_event);
		}
	}

	const InputEventScreenTouch *touch = Object::cast_to<InputEventScreenTouch>(p_event.ptr());
	if (touch != nullptr) {
		if (touch->is_pressed()) {
			// operator[] creates the track for a new finger, and the reset stops a reused index
			// from inheriting the previous movement.
			touch_velocity_track[touch->get_index()].reset();
		} else {
			touch_velocity_track.erase(touch->get_index());
		}
		_emulate_mouse_from_touch(p_event);
	}

	InputEventScreenDrag *drag = Object::cast_to<InputEventScreenDrag>(p_event.ptr());
	if (drag != nullptr) {
		VelocityTrack &track = touch_velocity_track[drag->get_index()];
		track.update(drag->get_relative(), drag->get_screen_relative());
		// The velocities are written into the event itself, before emulation and dispatch, so that
		// later readers of this drag find them filled in.
		drag->set_velocity(track.velocity);
		drag->set_screen_velocity(track.screen_velocity);
		_emulate_mouse_from_drag(p_event);
	}

	const InputEventJoypadButton *joy_button_event = Object::cast_to<InputEventJoypadButton>(p_event.ptr());
	if (joy_button_event != nullptr) {
		// Packs device and button into one key, with the device above bit 20: device 1, button 3
		// gives 1048576 + 3 = 1048579. is_joy_button_pressed builds the same key, so the two must
		// change together.
		const uint32_t combined = ((uint32_t)joy_button_event->get_device() << 20) | (uint32_t)joy_button_event->get_button_index();
		if (joy_button_event->is_pressed()) {
			joy_buttons_pressed.insert(combined);
		} else {
			joy_buttons_pressed.erase(combined);
		}
	}

	const InputEventJoypadMotion *joy_motion = Object::cast_to<InputEventJoypadMotion>(p_event.ptr());
	if (joy_motion != nullptr) {
		set_joy_axis(joy_motion->get_device(), joy_motion->get_axis(), joy_motion->get_axis_value());
	}

	// A false result means the event was refused, and it then reaches no receiver.
	if (_update_action_states(p_event)) {
		_dispatch_unlocked(p_event);
	}
}

// Records the event in every action that lists it and answers whether it may be dispatched.
// Without an input map there are no actions to update, so the event passes straight on.
bool Input::_update_action_states(const Ref<InputEvent> &p_event) {
	const InputMap *map = InputMap::get_singleton();
	if (map == nullptr) {
		return true;
	}
	const Engine *engine = Engine::get_singleton();
	for (const auto &entry : map->get_action_map()) {
		const int32_t event_index = map->event_get_index(p_event, entry.key);
		if (event_index == -1) {
			continue;
		}
		// Refused events are not dispatched: the receivers would see an action state that
		// does not match the event.
		ERR_FAIL_COND_V_MSG(event_index >= (int)MAX_EVENT, false, vformat("Input singleton does not support more than %d events assigned to an action.", MAX_EVENT));
		const int32_t device = p_event->get_device();
		const bool pressed = p_event->is_action_pressed(entry.key, true);
		ActionState &state = action_states[entry.key];
		ActionState::DeviceState &device_state = state.device_states[device];
		device_state.pressed[event_index] = pressed;
		device_state.strength[event_index] = p_event->get_action_strength(entry.key);
		device_state.raw_strength[event_index] = p_event->get_action_raw_strength(entry.key);
		// An event that does not press the action also ends a hold made by action_press. Other
		// slots still pressed keep the action held, because the cache is folded again below.
		if (!pressed) {
			state.api_pressed = false;
			state.api_strength = 0.0f;
		}
		// Describes the latest matching event only; queries with p_exact_match return their empty
		// answer while it is false.
		state.exact = map->event_is_action(p_event, entry.key, true);

		// Read before the refresh overwrites it. Comparing old and new finds the real edges:
		// pressing a second binding while the first is held, or releasing one of two, stamps no
		// frame.
		const bool was_pressed = state.cache.pressed;
		_refresh_action_cache(entry.key, state);
		if (engine == nullptr) {
			continue;
		}
		if (state.cache.pressed && !was_pressed) {
			// The physics stamp names the next tick and the process stamp the current frame. An
			// event handled while the physics counter reads 120 stores 121, and counts as just
			// pressed in the tick whose counter reads 121.
			state.pressed_physics_frame = engine->get_physics_frames() + 1;
			state.pressed_process_frame = engine->get_process_frames();
		}
		if (!state.cache.pressed && was_pressed) {
			state.released_physics_frame = engine->get_physics_frames() + 1;
			state.released_process_frame = engine->get_process_frames();
		}
	}
	return true;
}

// Rebuilds the cache from nothing, so a slot that was released leaves no trace. The action is
// pressed if any slot is, and takes the largest strength: 0.3 on one device and 0.8 on another
// give 0.8.
void Input::_refresh_action_cache(const StringName &p_action_name, ActionState &r_action_state) {
	ActionState::Cache &cache = r_action_state.cache;
	cache = ActionState::Cache();

	// An action erased from the map after its state was made lists no events: only its
	// action-event slot can still hold it.
	const InputMap *map = InputMap::get_singleton();
	const List<Ref<InputEvent>> *events = map != nullptr ? const_cast<InputMap *>(map)->get_action_event_list(p_action_name) : nullptr;
	const int32_t listed = events != nullptr ? events->size() : 0;
	// The bound is inclusive because the slot after the listed events belongs to action events:
	// with 2 listed events, slots 0, 1 and 2 are read. MIN keeps the index inside the arrays.
	const int32_t last_slot = MIN(listed, MAX_EVENT - 1);

	for (const auto &device : r_action_state.device_states) {
		for (int32_t slot = 0; slot <= last_slot; slot++) {
			cache.pressed = cache.pressed || device.value.pressed[slot];
			cache.strength = MAX(cache.strength, device.value.strength[slot]);
			cache.raw_strength = MAX(cache.raw_strength, device.value.raw_strength[slot]);
		}
	}
	// The hold made by action_press takes part as one more source, with its single strength used
	// for both the normal and the raw value.
	if (r_action_state.api_pressed) {
		cache.pressed = true;
		cache.strength = MAX(cache.strength, r_action_state.api_strength);
		cache.raw_strength = MAX(cache.raw_strength, r_action_state.api_strength);
	}
}

void Input::action_press(const StringName &p_action, float p_strength) {
	ERR_FAIL_NULL_MSG(InputMap::get_singleton(), "Input actions are used before the input map exists.");
	// Checked before operator[] below, so a misspelt name leaves no state behind.
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->suggest_actions(p_action));

	ActionState &state = action_states[p_action];
	const Engine *engine = Engine::get_singleton();
	// Stamped only on the change from released to pressed, so calling this every frame does not
	// make the action just pressed every frame.
	if (!state.cache.pressed && engine != nullptr) {
		state.pressed_physics_frame = engine->get_physics_frames() + 1;
		state.pressed_process_frame = engine->get_process_frames();
	}
	state.exact = true;
	state.api_pressed = true;
	// A strength of 1.5 is stored as 1.0. A strength of 0 still presses the action, since
	// api_pressed is kept separately.
	state.api_strength = CLAMP(p_strength, 0.0f, 1.0f);
	_refresh_action_cache(p_action, state);
}

// Releases the action whatever holds it: the slots of all devices are dropped along with the
// code-made hold. A key that is physically down holds it again only when another matching event
// arrives.
void Input::action_release(const StringName &p_action) {
	ERR_FAIL_NULL_MSG(InputMap::get_singleton(), "Input actions are used before the input map exists.");
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->suggest_actions(p_action));

	ActionState &state = action_states[p_action];
	// No refresh is needed here, because every source the cache is folded from is emptied below.
	state.cache = ActionState::Cache();
	const Engine *engine = Engine::get_singleton();
	if (engine != nullptr) {
		state.released_physics_frame = engine->get_physics_frames() + 1;
		state.released_process_frame = engine->get_process_frames();
	}
	state.device_states.clear();
	state.exact = true;
	state.api_pressed = false;
	state.api_strength = 0.0f;
}

// The queries share their checks; the macros keep the reported condition text the user
// knows from the other action operations.
#define VEXON_INPUT_CHECK_ACTION(m_retval)                                                                                                 \
	ERR_FAIL_NULL_V_MSG(InputMap::get_singleton(), m_retval, "Input actions are used before the input map exists.");                       \
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), m_retval, InputMap::get_singleton()->suggest_actions(p_action)); \
	const ActionState *state = action_states.getptr(p_action);                                                                             \
	if (state == nullptr || (p_exact_match && !state->exact)) {                                                                            \
		return m_retval;                                                                                                                   \
	}

bool Input::is_action_pressed(const StringName &p_action, bool p_exact_match) const {
	// The macro declares state and returns early. An action that is in the map but has no state
	// yet is plainly not pressed, and that is not reported.
	VEXON_INPUT_CHECK_ACTION(false);
	return state->cache.pressed;
}

bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact_match) const {
	VEXON_INPUT_CHECK_ACTION(false);
	// By default a press counts for its whole frame, even if the release came in that same frame.
	// The legacy setting also demands that the action is still held, so such a quick tap is
	// missed.
	const bool requirement = legacy_just_pressed_behavior ? state->cache.pressed : true;
	const Engine *engine = Engine::get_singleton();
	if (engine == nullptr) {
		return false;
	}
	// Physics ticks and process frames are counted separately, so each kind of caller is compared
	// with its own stamp.
	if (engine->is_in_physics_frame()) {
		return requirement && state->pressed_physics_frame == engine->get_physics_frames();
	}
	return requirement && state->pressed_process_frame == engine->get_process_frames();
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact_match) const {
	VEXON_INPUT_CHECK_ACTION(false);
	// The mirror of the press query: under the legacy setting, an action pressed again within the
	// same frame no longer counts as just released.
	const bool requirement = legacy_just_pressed_behavior ? !state->cache.pressed : true;
	const Engine *engine = Engine::get_singleton();
	if (engine == nullptr) {
		return false;
	}
	if (engine->is_in_physics_frame()) {
		return requirement && state->released_physics_frame == engine->get_physics_frames();
	}
	return requirement && state->released_process_frame == engine->get_process_frames();
}

float Input::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	VEXON_INPUT_CHECK_ACTION(0.0);
	return state->cache.strength;
}

float Input::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	VEXON_INPUT_CHECK_ACTION(0.0);
	return state->cache.raw_strength;
}

#undef VEXON_INPUT_CHECK_ACTION

float Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
	// Opposite actions cancel out: 0.7 positive against 0.2 negative gives 0.5, and equal
	// strengths give 0.
	return get_action_strength(p_positive_action) - get_action_strength(p_negative_action);
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y,
		const StringName &p_positive_y, float p_deadzone) const {
	// Raw strengths are used so that the dead zone is applied once, to the length of the whole
	// vector, and not to each direction separately.
	Vector2 vector(get_action_raw_strength(p_positive_x) - get_action_raw_strength(p_negative_x),
			get_action_raw_strength(p_positive_y) - get_action_raw_strength(p_negative_y));

	float deadzone = p_deadzone;
	if (deadzone < 0.0f) {
		InputMap *map = InputMap::get_singleton();
		ERR_FAIL_NULL_V_MSG(map, Vector2(), "Input actions are used before the input map exists.");
		// A negative argument asks for the mean of the four actions' own dead zones: 0.2, 0.2, 0.4
		// and 0.4 give 0.3.
		deadzone = 0.25f * (map->action_get_deadzone(p_negative_x) + map->action_get_deadzone(p_positive_x) + map->action_get_deadzone(p_positive_y) + map->action_get_deadzone(p_negative_y));
	}

	const float length = vector.length();
	// The comparison includes equality, so a zero vector with a dead zone of 0 returns here and
	// never reaches the divisions by length.
	if (length <= deadzone) {
		return Vector2();
	}
	// Diagonals are cut to length 1: (1, 1) becomes about (0.71, 0.71).
	if (length > 1.0f) {
		return vector / length;
	}
	// Rescales the range from dead zone to 1 onto 0 to 1, so output grows smoothly from the edge:
	// (0.6, 0) with a dead zone of 0.2 has length 0.4 / 0.8 = 0.5 and gives (0.5, 0). The dead
	// zone is below 1 here, since it is less than a length of at most 1.
	return vector * ((length - deadzone) / (1.0f - deadzone) / length);
}

bool Input::is_anything_pressed() const {
	MutexLock lock(mutex);
	if (!keys_pressed.is_empty() || !joy_buttons_pressed.is_empty() || int64_t(mouse_button_mask) != 0) {
		return true;
	}
	// Catches actions held by other means than the sets above, such as action_press.
	for (const auto &entry : action_states) {
		if (entry.value.cache.pressed) {
			return true;
		}
	}
	return false;
}

bool Input::is_key_pressed(Key p_keycode) const {
	MutexLock lock(mutex);
	return keys_pressed.has(p_keycode);
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
	MutexLock lock(mutex);
	return physical_keys_pressed.has(p_keycode);
}

bool Input::is_key_label_pressed(Key p_keycode) const {
	MutexLock lock(mutex);
	return key_label_pressed.has(p_keycode);
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
	MutexLock lock(mutex);
	return (int64_t(mouse_button_mask) & int64_t(mouse_button_to_mask(p_button))) != 0;
}

bool Input::is_joy_button_pressed(int32_t p_device, JoyButton p_button) const {
	MutexLock lock(mutex);
	return joy_buttons_pressed.has(((uint32_t)p_device << 20) | (uint32_t)p_button);
}

void Input::set_joy_axis(int32_t p_device, JoyAxis p_axis, float p_value) {
	// _parse_input_event_impl calls this with the mutex already held, so the mutex must allow the
	// same thread to lock it again.
	MutexLock lock(mutex);
	joy_axis_values[((uint32_t)p_device << 20) | (uint32_t)p_axis] = p_value;
}

void Input::clear_pressed_state() {
	// Pending events go first, so that a buffered press cannot come back after the clearing. This
	// runs before the lock below is taken, because dispatching gives up only one level of it.
	flush_buffered_events();
	{
		MutexLock lock(mutex);
		keys_pressed.clear();
		physical_keys_pressed.clear();
		key_label_pressed.clear();
		joy_buttons_pressed.clear();
		joy_axis_values.clear();
	}
	// Names are collected first, so action_release does not modify the states while they are being
	// walked.
	LocalVector<StringName> held;
	for (const auto &entry : action_states) {
		if (entry.value.cache.pressed) {
			held.push_back(entry.key);
		}
	}
	const InputMap *map = InputMap::get_singleton();
	for (const StringName &action : held) {
		if (map != nullptr && map->has_action(action)) {
			action_release(action);
		} else {
			// Erased from the map while held: release without the missing-action report.
			action_states[action].cache = ActionState::Cache();
			// The entry exists, as its name came from this same map, so operator[] adds nothing.
			// No release frame is stamped on this path.
			action_states[action].device_states.clear();
			action_states[action].api_pressed = false;
		}
	}
}

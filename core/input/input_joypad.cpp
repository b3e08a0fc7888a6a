// Joypads and the controller mapping database. Devices report raw button, axis and hat
// numbers that differ from one model to the next; a row of the database, chosen by the
// device's GUID, translates them into the standard layout (JoyButton, JoyAxis) before the
// events go through parse_input_event like any other. Without a row the raw numbers pass
// unchanged.
//
// Mapping texts come from outside (the environment, scripts), so the parser reports and
// skips what it does not understand and never reads past a piece.

#include "core/input/input.h"

#include "core/input/default_controller_mappings.h"
#include "core/input/input_map.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

namespace {

// The position of a name is its JoyButton value: "leftshoulder" at index 9 becomes button 9. The
// array takes its size from the enum, so a missing name would leave a null entry instead of
// stopping the build.
const char *const input_joy_button_names[(int)JoyButton::SDL_MAX] = {
	"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
	"dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"
};

const char *const input_joy_axis_names[(int)JoyAxis::SDL_MAX] = {
	"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
};

// A pad with this GUID keeps the name its driver reported, see apply_joypad_mapping.
constexpr const char *INPUT_XINPUT_GUID = "__XINPUT_DEVICE__";

// Returns the position of the name, which doubles as the enum value, or -1. The comparison is
// exact, so case matters.
int32_t input_find_name(const char *const *p_names, int32_t p_count, const String &p_text) {
	for (int32_t i = 0; i < p_count; i++) {
		if (p_text == p_names[i]) {
			return i;
		}
	}
	return -1;
}

// Packs device and index into one key for the shared pressed and axis tables: device 2 with index
// 3 becomes 0x200003. The index must stay below 2^20, or it would run into the device bits.
uint32_t input_joy_key(int32_t p_device, int32_t p_index) {
	return ((uint32_t)p_device << 20) | (uint32_t)p_index;
}

// Exchanges the two bytes: 0x1234 becomes 0x3412. The cast drops what the shift moves above 16
// bits.
uint16_t input_swap_bytes(uint16_t p_value) {
	return (uint16_t)((p_value >> 8) | (p_value << 8));
}

} // namespace

// --- The database ---

void Input::parse_mapping(const String &p_mapping) {
	// A row reads "guid,name,output:input,...". With fewer than two pieces no row is added. A bad
	// entry is dropped alone and the others still count. Rows are appended without a search for
	// the same GUID, so several can coexist, and joy_connection_changed picks the last of them.
	MutexLock lock(mutex);
	const PackedStringArray pieces = p_mapping.split(",");
	if (pieces.size() < 2) {
		return;
	}

	JoyDeviceMapping mapping;
	mapping.guid = pieces[0];
	mapping.name = pieces[1];

	for (int32_t idx = 2; idx < pieces.size(); idx++) {
		const String &entry = pieces[idx];
		if (entry.is_empty()) {
			continue;
		}
		const PackedStringArray parts = entry.split(":");
		String output = parts[0].replace(" ", "");
		// An entry without a colon serves as both output and input.
		String input = (parts.size() > 1 ? parts[1] : parts[0]).replace(" ", "");
		// An input needs a kind letter and a number, such as "b0", so anything shorter cannot be
		// read.
		if (output.is_empty() || input.length() < 2) {
			continue;
		}
		// These entries describe the row and bind nothing.
		if (output == "platform" || output == "hint") {
			continue;
		}

		// A sign on the output restricts it to one half of an axis: "-leftx:b2" makes raw button 2
		// push leftx to -1, and "+leftx:b3" makes button 3 push it to 1. On a button output the
		// sign has no effect.
		JoyAxisPart output_part = PART_FULL;
		if (output[0] == '+' || output[0] == '-') {
			ERR_CONTINUE_MSG(output.length() < 2, vformat("Invalid output entry \"%s\" in mapping:\n%s", entry, p_mapping));
			output_part = output[0] == '+' ? PART_POSITIVE_HALF : PART_NEGATIVE_HALF;
			output = output.substr(1);
		}

		// A sign on the input limits the binding to that half of the raw axis, so two entries can
		// share one axis. Only axis inputs use it.
		JoyAxisPart input_part = PART_FULL;
		if (input[0] == '+' || input[0] == '-') {
			input_part = input[0] == '+' ? PART_POSITIVE_HALF : PART_NEGATIVE_HALF;
			input = input.substr(1);
		}
		bool invert = false;
		// A trailing tilde reverses the raw axis. It is removed here so that the number can be
		// parsed.
		if (!input.is_empty() && input[input.length() - 1] == '~') {
			invert = true;
			input = input.left(-1);
		}

		JoyBinding binding;
		const int32_t button = input_find_name(input_joy_button_names, (int)JoyButton::SDL_MAX, output);
		const int32_t axis = input_find_name(input_joy_axis_names, (int)JoyAxis::SDL_MAX, output);
		if (button != -1) {
			binding.output_kind = KIND_BUTTON;
			binding.output_button = (JoyButton)button;
		} else if (axis != -1) {
			binding.output_kind = KIND_AXIS;
			binding.output_axis = (JoyAxis)axis;
			binding.output_axis_part = output_part;
		} else {
			// The database can name outputs that the standard layout lacks, so this is reported in
			// verbose mode only, and the row keeps its other bindings.
			print_verbose(vformat("Unrecognized output string \"%s\" in mapping:\n%s", output, p_mapping));
			continue;
		}

		// A sign and an inversion alone leave nothing to read.
		const char32_t kind = input.is_empty() ? U'\0' : input[0];
		switch (kind) {
			case 'b':
				binding.input_kind = KIND_BUTTON;
				binding.input_index = (int32_t)input.substr(1).to_int();
				break;
			case 'a':
				binding.input_kind = KIND_AXIS;
				binding.input_index = (int32_t)input.substr(1).to_int();
				binding.input_axis_part = input_part;
				binding.input_invert = invert;
				break;
			case 'h':
				// A hat is exactly four characters, as in "h0.4": one digit for the hat, a dot and
				// one digit for the direction bit. The length is tested before input[2] is read.
				ERR_CONTINUE_MSG(input.length() != 4 || input[2] != '.', vformat("Invalid had input \"%s\" in mapping:\n%s", input, p_mapping));
				binding.input_kind = KIND_HAT;
				binding.input_index = (int32_t)input.substr(1, 1).to_int();
				binding.input_hat_mask = (int32_t)input.substr(3).to_int();
				break;
			default:
				ERR_CONTINUE_MSG(true, vformat("Unrecognized input string \"%s\" in mapping:\n%s", input, p_mapping));
		}
		// Reached only by a fully parsed entry, since every failure above continues with the next
		// one.
		mapping.bindings.push_back(binding);
	}
	mapping_db.push_back(mapping);
}

// The order matters: the rows from the environment come after the built-in ones and so win for the
// same GUID. The built-in list ends with a null pointer.
void Input::_load_controller_mappings() {
	for (int32_t i = 0; default_controller_mappings[i] != nullptr; i++) {
		parse_mapping(String::utf8(default_controller_mappings[i]));
	}

	const OS *os = OS::get_singleton();
	if (os == nullptr) {
		return;
	}
	const String extra = os->get_environment("SDL_GAMECONTROLLERCONFIG");
	if (!extra.is_empty()) {
		for (const String &line : extra.split("\n")) {
			if (!line.is_empty()) {
				parse_mapping(line);
			}
		}
	}

	const String ignored = os->get_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES");
	if (!ignored.is_empty()) {
		for (const String &device : ignored.split(",")) {
			const PackedStringArray ids = device.split("/");
			if (ids.size() < 2) {
				continue;
			}
			print_verbose(vformat("Device Ignored -- Vendor: %s Product: %s", ids[0], ids[1]));
			// The ids are stored with swapped bytes. An entry "0x1234/0xabcd" is kept as
			// 0x3412cdab, with the vendor in the upper half, and should_ignore_device builds the
			// same layout.
			const uint16_t vendor = input_swap_bytes((uint16_t)ids[0].hex_to_int());
			const uint16_t product = input_swap_bytes((uint16_t)ids[1].hex_to_int());
			ignored_device_ids.insert(((uint32_t)vendor << 16) | product);
		}
	}
}

// Without p_update_existing the new row only affects pads that connect later.
void Input::add_joy_mapping(const String &p_mapping, bool p_update_existing) {
	parse_mapping(p_mapping);
	if (!p_update_existing || mapping_db.is_empty()) {
		return;
	}
	const String guid = p_mapping.get_slice(",", 0);
	for (auto &entry : joy_names) {
		if (String(entry.value.guid) == guid) {
			// parse_mapping appends, so the row just read is the last one.
			apply_joypad_mapping(entry.value, mapping_db.size() - 1);
		}
	}
}

// Removes every row with this GUID and then repairs the indices that the pads store, since the
// later rows have moved down.
void Input::remove_joy_mapping(const String &p_guid) {
	LocalVector<int32_t> removed; // Falling order.
	// Runs backwards so that removing a row does not shift the ones still to be visited.
	for (int32_t i = mapping_db.size() - 1; i >= 0; i--) {
		if (mapping_db[i].guid == p_guid) {
			mapping_db.remove_at(i);
			removed.push_back(i);
		}
	}
	if (removed.is_empty()) {
		return;
	}
	const int32_t lowest = removed[removed.size() - 1];
	const int32_t highest = removed[0];
	const int32_t count = (int32_t)removed.size();
	for (auto &entry : joy_names) {
		Joypad &pad = entry.value;
		const int32_t index = pad.mapping_index;
		// Rows below the lowest removed one did not move. Unmapped pads, with -1, also end here.
		if (index < lowest) {
			continue;
		}
		if (index > highest) {
			// All removed rows were below this one, so it moved down by their full number.
			apply_joypad_mapping(pad, index - count);
			continue;
		}
		// Counts the removed rows above the pad's row: at the first smaller index, j of them lie
		// above and count - j below. With rows 7, 4 and 2 removed, a pad on row 5 stops at j = 1
		// and gets 5 - 3 + 1 = 3.
		for (int32_t j = 0; j < count; j++) {
			if (removed[j] == index) {
				// The pad's own row is gone, so its raw numbers pass unchanged from now on.
				pad.mapping_index = -1;
				break;
			}
			if (removed[j] < index) {
				apply_joypad_mapping(pad, index - count + j);
				break;
			}
		}
	}
}

// Both ids are expected in the byte-swapped form in which _load_controller_mappings stores them.
// The mask keeps a product id wider than 16 bits, or a negative one, out of the vendor half.
bool Input::should_ignore_device(int32_t p_vendor_id, int32_t p_product_id) const {
	const uint32_t id = ((uint32_t)p_vendor_id << 16) | ((uint32_t)p_product_id & 0xFFFF);
	return ignored_device_ids.has(id);
}

Input::JoyDeviceMapping Input::get_mapping(int32_t p_index) const {
	MutexLock lock(mutex);
	ERR_FAIL_INDEX_V(p_index, mapping_db.size(), JoyDeviceMapping());
	// Returns a copy, so later changes to the database do not affect the caller.
	return mapping_db[p_index];
}

// --- Joypad records ---

const Input::JoyDeviceMapping *Input::_get_pad_mapping(const Joypad &p_pad) const {
	// apply_joypad_mapping stores any index it is given; one past the rows means "unmapped"
	// rather than a read past the database.
	if (p_pad.mapping_index < 0 || p_pad.mapping_index >= mapping_db.size()) {
		return nullptr;
	}
	return &mapping_db[p_pad.mapping_index];
}

// The returned reference points into joy_names and must not be used after a call that could insert
// or replace a record, such as sending an event.
Input::Joypad &Input::_get_or_create_joypad(int32_t p_device) {
	Joypad *pad = joy_names.getptr(p_device);
	if (pad != nullptr) {
		return *pad;
	}
	return joy_names.insert(p_device, Joypad())->value;
}

void Input::apply_joypad_mapping(Joypad &r_pad, int32_t p_index) {
	// Takes the name from the row, except for the special GUID and for an index that has no row.
	// The index itself is stored in any case.
	if (p_index >= 0 && p_index < mapping_db.size() && String(r_pad.guid) != INPUT_XINPUT_GUID) {
		r_pad.name = mapping_db[p_index].name;
	}
	r_pad.mapping_index = p_index;
}

// Returns the lowest id from 0 to 15 without a connected pad, so the id of an unplugged pad is
// used again. With all 16 taken the result is -1.
int32_t Input::find_free_joy_id() {
	for (int32_t i = 0; i < 16; i++) {
		const Joypad *pad = joy_names.getptr(i);
		if (pad == nullptr || !pad->connected) {
			return i;
		}
	}
	return -1;
}

void Input::_release_device_from_actions(int32_t p_device) {
	for (auto &entry : action_states) {
		// Only actions that this device contributed to are recalculated; what other devices hold
		// stays pressed.
		if (entry.value.device_states.erase(p_device)) {
			_refresh_action_cache(entry.key, entry.value);
		}
	}
}

void Input::joy_connection_changed(int32_t p_idx, bool p_connected, const String &p_name, const String &p_guid, const Dictionary &p_joypad_info) {
	MutexLock lock(mutex);
	// A pad that is unplugged while a button is held sends no release, so its share in the actions
	// is withdrawn here.
	if (!p_connected) {
		_release_device_from_actions(p_idx);
	}

	Joypad pad;
	if (p_connected) {
		pad.name = p_name;
		String guid = p_guid;
		if (guid.is_empty()) {
			// Without a GUID the name stands in, so that one model still finds one row.
			const int32_t length = (int32_t)MIN(p_name.length(), (String::Size)16);
			// Writes the low byte of up to 16 characters as two hex digits each, which gives at
			// most 32 digits. The name "Pad" becomes "506164".
			for (int32_t i = 0; i < length; i++) {
				guid += String::num_int64(p_name[i] & 0xFF, 16).lpad(2, "0");
			}
		}
		pad.guid = guid;
		pad.info = p_joypad_info;
		pad.connected = true;
		int32_t mapping = -1;
		// Does not stop at the first hit: the last row with the GUID wins, so rows added later
		// override earlier ones.
		for (int32_t i = 0; i < mapping_db.size(); i++) {
			if (mapping_db[i].guid == guid) {
				mapping = i;
			}
		}
		apply_joypad_mapping(pad, mapping);
	} else {
		// Clears the pressed buttons and resets the axes, since polling would otherwise keep
		// reporting the last state of the missing pad.
		for (int32_t button = 0; button < (int)JoyButton::MAX; button++) {
			joy_buttons_pressed.erase(input_joy_key(p_idx, button));
		}
		for (int32_t axis = 0; axis < (int)JoyAxis::MAX; axis++) {
			set_joy_axis(p_idx, (JoyAxis)axis, 0.0f);
		}
	}
	// Replaces the whole record. On a disconnect this stores an empty one, which also forgets the
	// raw button, axis and hat states, so the next pad with this id starts afresh.
	joy_names[p_idx] = pad;

	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_MSG(queue, "No message queue exists: \"joy_connection_changed\" is not emitted.");
	// The signal goes through the queue and is emitted when the queue is flushed, after this
	// function has released the lock. The record is already up to date by then.
	queue->push_call(get_instance_id(), "emit_signal", StringName("joy_connection_changed"), p_idx, p_connected);
}

// --- Raw input from the driver ---

void Input::send_joy_button_event(int32_t p_device, JoyButton p_button, bool p_pressed) {
	// Expects a button of the standard layout, or a raw number when the pad has no mapping.
	Ref<InputEventJoypadButton> event;
	event.instantiate();
	event->set_device(p_device);
	event->set_button_index(p_button);
	event->set_pressed(p_pressed);
	parse_input_event(event);
}

void Input::send_joy_motion_event(int32_t p_device, JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> event;
	event.instantiate();
	event->set_device(p_device);
	event->set_axis(p_axis);
	event->set_axis_value(p_value);
	parse_input_event(event);
}

// The first binding for the raw button wins. A button bound to an axis drives it to one end: -1
// for the negative half, otherwise 1. Without a binding the event is returned as constructed, and
// joy_button sends nothing.
Input::JoyMappedEvent Input::_get_mapped_button_event(const JoyDeviceMapping &p_mapping, JoyButton p_button) const {
	JoyMappedEvent event;
	for (const JoyBinding &binding : p_mapping.bindings) {
		if (binding.input_kind != KIND_BUTTON || binding.input_index != (int)p_button) {
			continue;
		}
		event.kind = binding.output_kind;
		if (binding.output_kind == KIND_BUTTON) {
			event.index = (int)binding.output_button;
		} else {
			event.index = (int)binding.output_axis;
			event.value = binding.output_axis_part == PART_NEGATIVE_HALF ? -1.0f : 1.0f;
		}
		return event;
	}
	return event;
}

void Input::joy_button(int32_t p_device, JoyButton p_button, bool p_pressed) {
	MutexLock lock(mutex);
	Joypad &pad = _get_or_create_joypad(p_device);
	ERR_FAIL_INDEX((int)p_button, (int)JoyButton::MAX);
	// Drivers may report the same state repeatedly; only a change is passed on.
	if (pad.button_states[(int)p_button] == p_pressed) {
		return;
	}
	pad.button_states[(int)p_button] = p_pressed;

	const JoyDeviceMapping *mapping = _get_pad_mapping(pad);
	if (mapping == nullptr) {
		send_joy_button_event(p_device, p_button, p_pressed);
		return;
	}
	// The result is a copy, so nothing sent below depends on the database row any more.
	const JoyMappedEvent mapped = _get_mapped_button_event(*mapping, p_button);
	if (mapped.kind == KIND_BUTTON) {
		send_joy_button_event(p_device, (JoyButton)mapped.index, p_pressed);
	} else if (mapped.kind == KIND_AXIS) {
		// A release brings the axis back to its rest value of 0.
		send_joy_motion_event(p_device, (JoyAxis)mapped.index, p_pressed ? mapped.value : 0.0f);
	}
}

// Returns the first binding whose half of the axis contains the value, converted to the output's
// range. r_output_part is written only when the output is an axis, so the caller must initialize
// it.
Input::JoyMappedEvent Input::_get_mapped_axis_event(const JoyDeviceMapping &p_mapping, JoyAxis p_axis, float p_value, JoyAxisPart &r_output_part) const {
	JoyMappedEvent event;
	for (const JoyBinding &binding : p_mapping.bindings) {
		if (binding.input_kind != KIND_AXIS || binding.input_index != (int)p_axis) {
			continue;
		}
		// Inverted before the half is chosen, so the sign in the mapping refers to the reversed
		// axis.
		const float value = binding.input_invert ? -p_value : p_value;
		const JoyAxisPart part = binding.input_axis_part;
		// Zero belongs to the positive half. A stick returning from the negative side therefore
		// ends on the positive binding, which joy_axis has to take into account for d-pads.
		const bool applies = part == PART_FULL || (part == PART_POSITIVE_HALF && value >= 0.0f) || (part == PART_NEGATIVE_HALF && value < 0.0f);
		if (!applies) {
			continue;
		}
		// Brings each input range to 0..1: a full axis at 0.5 gives 0.75, the positive half stays
		// as it is, and the negative half at -0.25 gives 0.75.
		const float shifted = part == PART_FULL ? (value + 1.0f) / 2.0f : (part == PART_POSITIVE_HALF ? value : value + 1.0f);
		event.kind = binding.output_kind;
		if (binding.output_kind == KIND_BUTTON) {
			event.index = (int)binding.output_button;
			// For the negative half this equals the distance from rest: -0.8 is shifted to 0.2 and
			// becomes 0.8, so a single threshold in joy_axis fits both halves.
			event.value = part == PART_NEGATIVE_HALF ? 1.0f - shifted : value;
		} else {
			event.index = (int)binding.output_axis;
			r_output_part = binding.output_axis_part;
			// Equal ranges need no conversion. Otherwise 0..1 is stretched to the output: a
			// shifted value of 0.75 becomes 0.5 on a full axis, 0.75 on the positive half and
			// -0.25 on the negative half.
			if (binding.output_axis_part == part) {
				event.value = value;
			} else if (binding.output_axis_part == PART_FULL) {
				event.value = shifted * 2.0f - 1.0f;
			} else if (binding.output_axis_part == PART_POSITIVE_HALF) {
				event.value = shifted;
			} else {
				event.value = shifted - 1.0f;
			}
		}
		return event;
	}
	return event;
}

void Input::joy_axis(int32_t p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(mutex);
	ERR_FAIL_INDEX((int)p_axis, (int)JoyAxis::MAX);
	Joypad &pad = _get_or_create_joypad(p_device);
	float &stored = pad.axis_values[(int)p_axis];
	// Compares the raw value with the last raw one, before any mapping. It is stored before the
	// event is sent, because the reference may not outlive the sending.
	if (stored == p_value) {
		return;
	}
	stored = p_value;

	const JoyDeviceMapping *mapping = _get_pad_mapping(pad);
	if (mapping == nullptr) {
		send_joy_motion_event(p_device, p_axis, p_value);
		return;
	}
	JoyAxisPart output_part = PART_FULL;
	const JoyMappedEvent mapped = _get_mapped_axis_event(*mapping, p_axis, p_value, output_part);
	if (mapped.kind == KIND_BUTTON) {
		const JoyButton button = (JoyButton)mapped.index;
		// An axis works as a button with its threshold at half travel; exactly 0.5 is not pressed
		// yet.
		const bool pressed = mapped.value > 0.5f;
		// An axis reports many values during one movement, so the event is sent only when the
		// button's state really changes.
		if (pressed != joy_buttons_pressed.has(input_joy_key(p_device, mapped.index))) {
			send_joy_button_event(p_device, button, pressed);
		}
		// One axis drives both directions of a d-pad: pressing one releases the other.
		JoyButton opposite = JoyButton::INVALID;
		switch (button) {
			case JoyButton::DPAD_UP:
				opposite = JoyButton::DPAD_DOWN;
				break;
			case JoyButton::DPAD_DOWN:
				opposite = JoyButton::DPAD_UP;
				break;
			case JoyButton::DPAD_LEFT:
				opposite = JoyButton::DPAD_RIGHT;
				break;
			case JoyButton::DPAD_RIGHT:
				opposite = JoyButton::DPAD_LEFT;
				break;
			default:
				break;
		}
		// With "dpup:-a1" and "dpdown:+a1", -1 presses up. Back at 0 the positive binding applies
		// and gives "down, not pressed", which alone would leave up held; this test finds up still
		// pressed and releases it.
		if (opposite != JoyButton::INVALID && joy_buttons_pressed.has(input_joy_key(p_device, (int)opposite))) {
			send_joy_button_event(p_device, opposite, false);
		}
	} else if (mapped.kind == KIND_AXIS) {
		float value = mapped.value;
		const JoyAxis axis = (JoyAxis)mapped.index;
		// Turns -1..1 into 0..1: a raw -1 gives 0 and a raw 1 stays 1. A half axis that was
		// stretched to -1..1 comes back to its own value: 0.3 becomes -0.4 and then 0.3 again.
		if (output_part == PART_FULL && (axis == JoyAxis::TRIGGER_LEFT || axis == JoyAxis::TRIGGER_RIGHT)) {
			// Triggers rest at 0, not in the middle of a full axis.
			value = value / 2.0f + 0.5f;
		}
		send_joy_motion_event(p_device, axis, value);
	}
}

// Overwrites only the directions that the row binds and leaves the caller's defaults in the other
// slots. When a direction is bound twice the last binding wins, unlike for buttons and axes.
void Input::_get_mapped_hat_events(const JoyDeviceMapping &p_mapping, int32_t p_hat, JoyMappedEvent r_events[4]) const {
	for (const JoyBinding &binding : p_mapping.bindings) {
		if (binding.input_kind != KIND_HAT || binding.input_index != p_hat) {
			continue;
		}
		int32_t slot = -1;
		switch (binding.input_hat_mask) {
			case HAT_BIT_UP:
				slot = 0;
				break;
			case HAT_BIT_RIGHT:
				slot = 1;
				break;
			case HAT_BIT_DOWN:
				slot = 2;
				break;
			case HAT_BIT_LEFT:
				slot = 3;
				break;
			default:
				// A mask that is not exactly one direction has no slot. This continue moves on to
				// the next binding, so the array is never indexed with -1.
				ERR_PRINT_ONCE("Joypad button mapping error.");
				continue;
		}
		JoyMappedEvent &event = r_events[slot];
		event.kind = binding.output_kind;
		if (binding.output_kind == KIND_BUTTON) {
			event.index = (int)binding.output_button;
		} else {
			event.index = (int)binding.output_axis;
			event.value = binding.output_axis_part == PART_NEGATIVE_HALF ? -1.0f : 1.0f;
		}
	}
}

// Does for one direction what joy_button does for a mapped button: an axis goes to its end value
// and back to 0 on release.
void Input::_send_hat_event(int32_t p_device, const JoyMappedEvent &p_event, bool p_pressed) {
	if (p_event.kind == KIND_BUTTON) {
		send_joy_button_event(p_device, (JoyButton)p_event.index, p_pressed);
	} else if (p_event.kind == KIND_AXIS) {
		send_joy_motion_event(p_device, (JoyAxis)p_event.index, p_pressed ? p_event.value : 0.0f);
	}
}

void Input::joy_hat(int32_t p_device, int32_t p_val) {
	MutexLock lock(mutex);
	Joypad &pad = _get_or_create_joypad(p_device);
	// Up, right, down, left: the order of the direction bits.
	const int32_t bits[4] = { HAT_BIT_UP, HAT_BIT_RIGHT, HAT_BIT_DOWN, HAT_BIT_LEFT };
	JoyMappedEvent events[4];
	const JoyButton defaults[4] = { JoyButton::DPAD_UP, JoyButton::DPAD_RIGHT, JoyButton::DPAD_DOWN, JoyButton::DPAD_LEFT };
	// The d-pad buttons are preset, so a hat works without a mapping and also with a row that does
	// not mention it.
	for (int32_t i = 0; i < 4; i++) {
		events[i].kind = KIND_BUTTON;
		events[i].index = (int)defaults[i];
	}
	const JoyDeviceMapping *mapping = _get_pad_mapping(pad);
	if (mapping != nullptr) {
		// joy_hat takes no hat number, so only bindings to hat 0 apply.
		_get_mapped_hat_events(*mapping, 0, events);
	}
	const int32_t previous = pad.hat_state;
	// Stored before sending: the record may move while the events are parsed (a receiver
	// touching another id).
	pad.hat_state = p_val;
	for (int32_t i = 0; i < 4; i++) {
		// Sends one event per direction that changed. Moving from up to up and right presses right
		// only, and up stays held without a second press.
		if ((p_val & bits[i]) != (previous & bits[i])) {
			_send_hat_event(p_device, events[i], (p_val & bits[i]) != 0);
		}
	}
}

// --- Vibration ---

void Input::start_joy_vibration(int32_t p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration) {
	MutexLock lock(mutex);
	// A magnitude outside 0..1 drops the whole request, and a running vibration goes on unchanged.
	if (p_weak_magnitude < 0.0f || p_weak_magnitude > 1.0f || p_strong_magnitude < 0.0f || p_strong_magnitude > 1.0f) {
		return;
	}
	VibrationInfo vibration;
	vibration.weak_magnitude = p_weak_magnitude;
	vibration.strong_magnitude = p_strong_magnitude;
	vibration.duration = p_duration;
	// The timestamp tells a new request from the previous one even when all its other values are
	// equal. Without an OS object it is 0.
	vibration.timestamp = OS::get_singleton() != nullptr ? OS::get_singleton()->get_ticks_usec() : 0;
	joy_vibration[p_device] = vibration;
}

void Input::stop_joy_vibration(int32_t p_device) {
	MutexLock lock(mutex);
	// A stop is stored as a request of its own with default values and a fresh time. Erasing the
	// entry would make the timestamp read 0 instead of marking a change.
	VibrationInfo vibration;
	vibration.timestamp = OS::get_singleton() != nullptr ? OS::get_singleton()->get_ticks_usec() : 0;
	joy_vibration[p_device] = vibration;
}

Vector2 Input::get_joy_vibration_strength(int32_t p_device) {
	// A device that has never been given a vibration reads as zero, and the lookup adds no entry.
	// The duration and the timestamp below work the same way.
	const VibrationInfo *vibration = joy_vibration.getptr(p_device);
	return vibration != nullptr ? Vector2(vibration->weak_magnitude, vibration->strong_magnitude) : Vector2();
}

float Input::get_joy_vibration_duration(int32_t p_device) {
	const VibrationInfo *vibration = joy_vibration.getptr(p_device);
	return vibration != nullptr ? vibration->duration : 0.0f;
}

uint64_t Input::get_joy_vibration_timestamp(int32_t p_device) {
	const VibrationInfo *vibration = joy_vibration.getptr(p_device);
	return vibration != nullptr ? vibration->timestamp : 0;
}

// --- Queries ---

bool Input::is_joy_known(int32_t p_device) {
	const Joypad *pad = joy_names.getptr(p_device);
	// Known means that a database row was assigned. A connected pad without a row is not known,
	// though it still sends its raw numbers.
	return pad != nullptr && pad->mapping_index != -1;
}

float Input::get_joy_axis(int32_t p_device, JoyAxis p_axis) const {
	MutexLock lock(mutex);
	// Reads the shared axis table, not the raw values that joy_axis keeps in the pad's record. An
	// axis without an entry is at rest.
	const float *value = joy_axis_values.getptr(input_joy_key(p_device, (int)p_axis));
	return value != nullptr ? *value : 0.0f;
}

String Input::get_joy_name(int32_t p_idx) {
	MutexLock lock(mutex);
	// An id without a record gets an empty one here, so afterwards get_joy_guid no longer reports
	// an error for it.
	return _get_or_create_joypad(p_idx).name;
}

String Input::get_joy_guid(int32_t p_device) const {
	// Checked first because an unknown id has no record to read; it prints an error and returns an
	// empty string.
	ERR_FAIL_COND_V(!joy_names.has(p_device), String());
	return joy_names[p_device].guid;
}

Dictionary Input::get_joy_info(int32_t p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), Dictionary());
	return joy_names[p_device].info;
}

TypedArray<int32_t> Input::get_connected_joypads() {
	TypedArray<int32_t> connected;
	for (const auto &entry : joy_names) {
		// Records of unplugged pads stay in the table, so the flag decides and not the mere
		// presence of an id.
		if (entry.value.connected) {
			connected.push_back(entry.key);
		}
	}
	return connected;
}

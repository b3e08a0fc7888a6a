// Shortcut events, which trigger a Shortcut without any key, and MIDI events, one message
// of a MIDI device each. Neither triggers actions or has a position.

#include "core/input/input_event.h"

#include "core/input/shortcut.h"
#include "core/string/translation_server.h"
#include "core/variant/vformat.h"

// --- InputEventShortcut ---

InputEventShortcut::InputEventShortcut() {
	// Nothing presses this event later, so it counts as pressed from construction on.
	pressed = true;
}

InputEventShortcut::~InputEventShortcut() = default;

void InputEventShortcut::set_shortcut(const Ref<Shortcut> &p_shortcut) {
	// A null shortcut is accepted here; the text methods are the ones that report it.
	shortcut = p_shortcut;
	emit_changed();
}

Ref<Shortcut> InputEventShortcut::get_shortcut() {
	return shortcut;
}

String InputEventShortcut::as_text() const {
	// Returns before the shortcut is dereferenced: a missing one prints an error and yields
	// "None".
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat(RTR("Input Event with Shortcut=%s"), shortcut->get_as_text());
}

String InputEventShortcut::to_string() {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat("InputEventShortcut: shortcut=%s", shortcut->get_as_text());
}

// --- InputEventMIDI ---

String InputEventMIDI::as_text() const {
	// The message is shown as its plain number; to_string gives the names.
	return vformat(RTR("MIDI Input on Channel=%s Message=%s"), String::num_int64(channel), String::num_int64(int64_t(message)));
}

String InputEventMIDI::to_string() {
	// Prints the fields that carry meaning for the message. A note-on with velocity 0 is still
	// printed as a note-on, although MIDI devices commonly use it to end a note.
	switch (message) {
		case MIDIMessage::NOTE_OFF:
			return vformat("InputEventMIDI: Note Off: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
		case MIDIMessage::NOTE_ON:
			return vformat("InputEventMIDI: Note On: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
		case MIDIMessage::CONTROL_CHANGE:
			return vformat("InputEventMIDI: Control Change: channel=%d, controller_number=%d, controller_value=%d", channel, controller_number, controller_value);
		case MIDIMessage::CHANNEL_PRESSURE:
			return vformat("InputEventMIDI: Channel Pressure: channel=%d, pressure=%d", channel, pressure);
		// The pitch field holds the bend amount here, not a note number.
		case MIDIMessage::PITCH_BEND:
			return vformat("InputEventMIDI: Pitch Bend: channel=%d, pitch=%d", channel, pitch);
		// Any other message prints all of its fields, the instrument included, so nothing is
		// hidden.
		default:
			return vformat("InputEventMIDI: channel=%d, message=%d, pitch=%d, velocity=%d, pressure=%d, controller_number=%d, controller_value=%d, instrument=%d",
					channel, int32_t(message), pitch, velocity, pressure, controller_number, controller_value, instrument);
	}
}

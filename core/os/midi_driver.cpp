// MIDI messages into input events. Channel messages (status 0x80-0xEF) carry their kind in
// the high nibble and the channel in the low one; system messages are the whole status
// byte. Data bytes are stored as they come: a note-on of velocity 0 stays a note-on.

#include "core/os/midi_driver.h"

#include "core/input/input_event.h"

MIDIDriver *MIDIDriver::singleton = nullptr;
std::atomic<MIDIDriver::EventReceiver> MIDIDriver::event_receiver{ nullptr };

uint32_t MIDIDriver::Parser::expected_data(MIDIMessage p_msg_type) {
	switch (p_msg_type) {
		case MIDIMessage::NOTE_OFF:
		case MIDIMessage::NOTE_ON:
		case MIDIMessage::AFTERTOUCH:
		case MIDIMessage::CONTROL_CHANGE:
		case MIDIMessage::PITCH_BEND:
		case MIDIMessage::SONG_POSITION_POINTER:
			return 2;
		case MIDIMessage::PROGRAM_CHANGE:
		case MIDIMessage::CHANNEL_PRESSURE:
		case MIDIMessage::QUARTER_FRAME:
		case MIDIMessage::SONG_SELECT:
			return 1;
		default:
			return 0;
	}
}

MIDIDriver::MIDIDriver() {
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void MIDIDriver::send_event(int32_t p_device_index, uint8_t p_status, const uint8_t *p_data, uint64_t p_data_len) {
	MIDIMessage msg = MIDIMessage::NONE;
	const bool channel_message = p_status >= 0x80 && p_status <= 0xEF;
	if (channel_message) {
		msg = MIDIMessage(p_status >> 4);
	} else if (p_status >= 0xF0) {
		msg = MIDIMessage(p_status);
	}
	ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));
	// A caller that claims data bytes must pass them.
	ERR_FAIL_COND_MSG(p_data_len > 0 && p_data == nullptr, "MIDI message data is missing.");

	Ref<InputEventMIDI> event;
	event.instantiate();
	event->set_device(p_device_index);
	event->set_channel(channel_message ? (p_status & 0x0F) : 0);
	event->set_message(msg);
	switch (msg) {
		case MIDIMessage::NOTE_OFF:
		case MIDIMessage::NOTE_ON:
			event->set_pitch(p_data[0]);
			event->set_velocity(p_data[1]);
			break;
		case MIDIMessage::AFTERTOUCH:
			event->set_pitch(p_data[0]);
			event->set_pressure(p_data[1]);
			break;
		case MIDIMessage::CONTROL_CHANGE:
			event->set_controller_number(p_data[0]);
			event->set_controller_value(p_data[1]);
			break;
		case MIDIMessage::PROGRAM_CHANGE:
			event->set_instrument(p_data[0]);
			break;
		case MIDIMessage::CHANNEL_PRESSURE:
			event->set_pressure(p_data[0]);
			break;
		case MIDIMessage::PITCH_BEND:
			event->set_pitch((int32_t(p_data[1]) << 7) | int32_t(p_data[0]));
			break;
		default:
			break;
	}

	const EventReceiver receiver = event_receiver.load();
	if (receiver != nullptr) {
		receiver(event);
	}
}

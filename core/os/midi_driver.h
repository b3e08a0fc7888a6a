#pragma once
// MIDIDriver: the base of the platform's MIDI input driver. The platform driver opens the
// devices and calls send_event for every message it receives; the base turns each complete
// message (status byte and data bytes) into an InputEventMIDI and hands it to the input
// layer. No parser state is kept between calls, so running status is the platform
// driver's business.
//
// Threads: send_event runs on the system's MIDI callback thread and touches no driver
// state; it reads the event receiver, which is atomic because start-up may install it while
// inputs are open. The connected-input list is changed by the platform driver only.

#include "core/input/input_enums.h"
#include "core/object/ref_counted.h"
#include "core/os/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/packed_arrays.h"

#include <atomic>

class InputEvent;

class MIDIDriver {
	static MIDIDriver *singleton;

protected:
	PackedStringArray connected_inputs; // Names of the inputs the platform driver opened.

public:
	// What each message kind must bring.
	class Parser {
	public:
		static uint32_t expected_data(MIDIMessage p_msg_type);
	};

	// Where send_event hands its events: the input singleton's parse_input_event, which it
	// installs when it starts (it comes later in start-up). Without one, events are dropped.
	using EventReceiver = void (*)(const Ref<InputEvent> &p_event);
	static void set_event_receiver(EventReceiver p_receiver) { event_receiver.store(p_receiver); }

	static MIDIDriver *get_singleton() { return singleton; }
	PackedStringArray list_connected_inputs() const { return connected_inputs; }

	virtual Error open() = 0;
	virtual void close() = 0;

	// One complete message from input p_device_index: its status byte and p_data_len data
	// bytes. A message with fewer data bytes than its kind needs is reported and dropped.
	static void send_event(int32_t p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, uint64_t p_data_len = 0);

	MIDIDriver();
	virtual ~MIDIDriver();

private:
	static std::atomic<EventReceiver> event_receiver;
};

// MIDIDriverWinMidi: WinMM input devices opened in order and their short messages passed
// on. A device that fails to open keeps no place in the lists, so device indices in events
// are always 0 … count − 1 over the opened devices.

#include "drivers/winmidi/midi_driver_winmidi.h"

#include "core/os/error_macros.h"

// Turns WinMM input messages into engine MIDI events. The constructor copies a function table, and
// open and close reach WinMM through that copy. open gives each device its index as the callback's
// instance value, so the static callback needs no driver object. Handles and names are appended
// together and cleared together, so one index fits both lists.
MIDIDriverWinMidi::WinMMFunctions MIDIDriverWinMidi::system_functions() {
	WinMMFunctions functions;
	functions.get_num_devs = &midiInGetNumDevs;
	functions.open = &midiInOpen;
	functions.get_dev_caps = &midiInGetDevCapsA;
	functions.get_error_text = &midiInGetErrorTextA;
	functions.start = &midiInStart;
	functions.stop = &midiInStop;
	functions.close = &midiInClose;
	return functions;
}

MIDIDriverWinMidi::MIDIDriverWinMidi(const WinMMFunctions &p_functions) :
	winmm(p_functions) {
}

MIDIDriverWinMidi::~MIDIDriverWinMidi() {
	close();
}

void CALLBACK MIDIDriverWinMidi::midi_in_callback(HMIDIIN, UINT p_message, DWORD_PTR p_instance, DWORD_PTR p_param1, DWORD_PTR) {
	if (p_message != MIM_DATA) {
		return;
	}
	// The message is packed from the low byte up: 0x00643C90 gives status 0x90 and data 0x3C,
	// 0x64.
	const uint8_t status = uint8_t(p_param1 & 0xFF);
	const uint8_t data[2] = { uint8_t((p_param1 >> 8) & 0xFF), uint8_t((p_param1 >> 16) & 0xFF) };
	send_event(int32_t(p_instance), status, data, 2);
}

Error MIDIDriverWinMidi::open() {
	int32_t index = 0;
	const UINT device_count = winmm.get_num_devs();
	for (UINT id = 0; id < device_count; id++) {
		HMIDIIN handle = nullptr;
		// Passes index, not id: if device 0 fails to open, device 1 reports as 0.
		const MMRESULT result = winmm.open(&handle, id, DWORD_PTR(&midi_in_callback), DWORD_PTR(index), CALLBACK_FUNCTION);
		MIDIINCAPSA caps = {};
		// Asked before the result is checked, because the failure report needs the name too.
		const bool caps_valid = winmm.get_dev_caps(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR;
		if (result != MMSYSERR_NOERROR) {
			char error_text[256] = {};
			// One byte less than the zeroed buffer, so the text stays terminated.
			winmm.get_error_text(result, error_text, sizeof(error_text) - 1);
			ERR_PRINT("midiInOpen error: " + String(error_text));
			if (caps_valid) {
				ERR_PRINT("Can't open MIDI device \"" + String(caps.szPname) + "\", is it being used by another application?");
			}
			continue;
		}
		winmm.start(handle);
		connected_sources.push_back(handle);
		// The placeholder keeps the names in step with the handles.
		connected_inputs.push_back(caps_valid ? String(caps.szPname) : String("ERROR"));
		index++;
	}
	return OK;
}

void MIDIDriverWinMidi::close() {
	for (int32_t i = 0; i < connected_sources.size(); i++) {
		winmm.stop(connected_sources[i]);
		winmm.close(connected_sources[i]);
	}
	connected_sources.clear();
	connected_inputs.clear();
}

#pragma once
// MIDIDriverWinMidi: MIDI input on Windows through WinMM. open() opens and starts every
// input device the system lists; WinMM then calls midi_in_callback on its own thread for
// each message, and the callback hands short messages to MIDIDriver::send_event with the
// device's place in the opened list (not its WinMM id) as the device index. System-
// exclusive data and error notifications are ignored.
//
// The WinMM calls go through a table of function pointers, the system's by default, so
// that the tests can play devices that open, fail to open or report no capabilities.
//
// Threads: open and close run on the main thread; the callback only reads its arguments.

#include "core/os/midi_driver.h"
#include "core/templates/vector.h"

#include <windows.h>
// <windows.h> defines names that the engine's object model and input enums use.
#undef CONNECT_DEFERRED
#undef XBUTTON1
#undef XBUTTON2
#include <mmsystem.h>

class MIDIDriverWinMidi : public MIDIDriver {
public:
	// The WinMM MIDI input functions the driver uses.
	struct WinMMFunctions {
		UINT(WINAPI *get_num_devs)
		();
		MMRESULT(WINAPI *open)
		(LPHMIDIIN r_handle, UINT p_device_id, DWORD_PTR p_callback, DWORD_PTR p_instance, DWORD p_flags);
		MMRESULT(WINAPI *get_dev_caps)
		(UINT_PTR p_device_id, LPMIDIINCAPSA r_caps, UINT p_size);
		MMRESULT(WINAPI *get_error_text)
		(MMRESULT p_error, LPSTR r_text, UINT p_size);
		MMRESULT(WINAPI *start)
		(HMIDIIN p_handle);
		MMRESULT(WINAPI *stop)
		(HMIDIIN p_handle);
		MMRESULT(WINAPI *close)
		(HMIDIIN p_handle);
	};
	// The system's functions.
	static WinMMFunctions system_functions();

	// Opens every input device; one that fails is reported and skipped. Always OK. Appends
	// to what an earlier open left.
	Error open() override;
	// Stops and closes every opened device and empties the lists.
	void close() override;

	// WinMM's input callback: MIM_DATA messages go to send_event as status and two data
	// bytes from the device whose index p_instance holds.
	static void CALLBACK midi_in_callback(HMIDIIN p_handle, UINT p_message, DWORD_PTR p_instance, DWORD_PTR p_param1, DWORD_PTR p_param2);

	explicit MIDIDriverWinMidi(const WinMMFunctions &p_functions = system_functions());
	~MIDIDriverWinMidi() override;

private:
	WinMMFunctions winmm;
	Vector<HMIDIIN> connected_sources; // Open handles, in the order of the input names.
};

#pragma once
// JoypadWindows: game controllers on Windows. Up to four pads are read through XInput (by
// user index 0 to 3); every other game controller through DirectInput 8, in sixteen slots
// indexed by the engine joypad id the device received. A probe (at construction and on
// every device-change message) opens new DirectInput devices, confirms the ones still
// plugged in, closes the rest and asks each XInput index whether a pad is there; a pass of
// process_joypads reads every attached pad and reports buttons, axes, the hat and
// vibration to Input. DirectInput hands XInput pads over to the XInput path, so no pad is
// read twice.
//
// XInput and the WinMM capabilities query are loaded at run time, with fallbacks that
// report "not connected" and "no driver", so the driver works on systems without them.
// The value rules live in neutral/windows_joypad_rules, tested on every host.
//
// Threads: everything runs on the main thread; the Input calls lock Input themselves.

#include "core/templates/local_vector.h"

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
// <windows.h> defines a flag and two mouse buttons under names the engine's object model
// and input enums use.
#undef CONNECT_DEFERRED
#undef XBUTTON1
#undef XBUTTON2
#include <dinput.h>
#include <mmsystem.h>
#include <xinput.h>

class Input;

class JoypadWindows {
public:
	typedef DWORD(WINAPI *XInputGetStateFunc)(DWORD p_user_index, XINPUT_STATE *r_state);
	typedef DWORD(WINAPI *XInputSetStateFunc)(DWORD p_user_index, XINPUT_VIBRATION *p_vibration);
	typedef MMRESULT(WINAPI *JoyGetDevCapsFunc)(UINT_PTR p_joy_id, LPJOYCAPSW r_caps, UINT p_size);

	// Creates DirectInput for the window p_window points to and probes.
	explicit JoypadWindows(HWND *p_window);
	// Takes p_dinput (its reference is adopted; null acts as a DirectInput that could not be
	// made) and leaves XInput at its fallbacks until set_xinput_functions: the tests drive
	// recorded devices this way. It does not probe; the caller does once XInput is set.
	JoypadWindows(HWND *p_window, IDirectInput8A *p_dinput);
	~JoypadWindows();

	// Finds connected and disconnected controllers.
	void probe_joypads();
	// Reads every attached controller and reports its state to Input.
	void process_joypads();

	// Whether a DirectInput product GUID belongs to an XInput pad: a known product, or a
	// raw-input HID device with the same ids whose name marks an XInput interface ("IG_").
	static bool is_xinput_joypad(const GUID *p_guid);

	// Replaces the XInput and capabilities functions (null keeps the current one).
	void set_xinput_functions(XInputGetStateFunc p_get_state, XInputSetStateFunc p_set_state, JoyGetDevCapsFunc p_get_caps);
	int32_t get_dinput_pad_count() const { return dinput_pad_count; }

private:
	struct XInputPadSlot {
		int32_t id = -1;
		bool attached = false;
		bool vibrating = false;
		DWORD last_packet = 0;
		XINPUT_STATE state = {};
		uint64_t vibration_timestamp = 0;
		uint64_t vibration_end_time = 0; // 0: no end.
	};

	struct DInputPadSlot {
		int32_t id = -1;
		bool attached = false;
		bool confirmed = false; // Seen during the current probe.
		bool last_buttons[128] = {};
		IDirectInputDevice8A *device = nullptr;
		// State offsets of the device's axes, ascending; the position is the engine axis.
		LocalVector<int32_t> axis_offsets;
		GUID guid_instance = {};
	};

	static constexpr int32_t JOYPADS_MAX = 16;
	static constexpr int32_t XUSER_MAX = 4;

	HWND *window = nullptr;
	HMODULE xinput_library = nullptr;
	HMODULE winmm_library = nullptr;
	IDirectInput8A *dinput = nullptr;
	Input *input = nullptr;

	int32_t id_to_change = 0; // The slot whose axes the object enumeration fills.
	int32_t slider_count = 0;
	int32_t xinput_probe_count = 0; // XInput indices probed in this probe.
	int32_t dinput_pad_count = 0;
	bool attached[JOYPADS_MAX] = {}; // The engine ids this object uses.
	DInputPadSlot dinput_pads[JOYPADS_MAX];
	XInputPadSlot xinput_pads[XUSER_MAX];

	XInputGetStateFunc xinput_get_state;
	XInputSetStateFunc xinput_set_state;
	JoyGetDevCapsFunc get_joy_caps;

	void _init_slots();
	void load_xinput();
	void unload_xinput();
	void setup_xinput_joypad(const String &p_name);
	bool setup_dinput_joypad(const DIDEVICEINSTANCEA *p_instance);
	void close_joypad(int32_t p_slot = -1);
	void process_xinput_pad(int32_t p_index);
	void process_dinput_pad(DInputPadSlot &r_pad);
	void report_dinput_state(DInputPadSlot &r_pad, const DIJOYSTATE2 &p_state);

	static BOOL CALLBACK enum_device_callback(const DIDEVICEINSTANCEA *p_instance, void *p_context);
	static BOOL CALLBACK enum_object_callback(const DIDEVICEOBJECTINSTANCEA *p_instance, void *p_context);
};

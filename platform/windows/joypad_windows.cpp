// JoypadWindows: opening DirectInput devices, probing XInput indices and turning device
// state into Input reports. The scaling and hat rules are in
// neutral/windows_joypad_rules; this file owns the Windows calls and the slot bookkeeping.

#include "platform/windows/joypad_windows.h"

#include "core/input/input.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "platform/windows/neutral/windows_joypad_rules.h"

#include <cstring>

using namespace joypad_windows_internal;

namespace {

// Stands in until load_xinput finds the real call. Every index then reads as not connected, so the
// probe attaches no XInput pad and callers need no null check.
DWORD WINAPI joypad_xinput_get_state_fallback(DWORD, XINPUT_STATE *) {
	return ERROR_DEVICE_NOT_CONNECTED;
}

DWORD WINAPI joypad_xinput_set_state_fallback(DWORD, XINPUT_VIBRATION *) {
	return ERROR_DEVICE_NOT_CONNECTED;
}

// Any answer but JOYERR_NOERROR makes setup_xinput_joypad leave out the vendor and product ids and
// the name.
MMRESULT WINAPI joypad_get_joy_caps_fallback(UINT_PTR, LPJOYCAPSW, UINT) {
	return MMSYSERR_NODRIVER;
}

// Copies the GUID field by field into the type that the joypad rules take.
JoypadGuid joypad_guid_of(const GUID &p_guid) {
	JoypadGuid guid;
	guid.data1 = p_guid.Data1;
	guid.data2 = p_guid.Data2;
	guid.data3 = p_guid.Data3;
	memcpy(guid.data4, p_guid.Data4, sizeof(guid.data4));
	return guid;
}

// GUIDs are structures and cannot be switch labels, hence the chain of comparisons. An unlisted
// type becomes OTHER.
DInputAxisKind joypad_axis_kind(const GUID &p_type) {
	if (p_type == GUID_XAxis) {
		return DInputAxisKind::X;
	} else if (p_type == GUID_YAxis) {
		return DInputAxisKind::Y;
	} else if (p_type == GUID_ZAxis) {
		return DInputAxisKind::Z;
	} else if (p_type == GUID_RxAxis) {
		return DInputAxisKind::RX;
	} else if (p_type == GUID_RyAxis) {
		return DInputAxisKind::RY;
	} else if (p_type == GUID_RzAxis) {
		return DInputAxisKind::RZ;
	} else if (p_type == GUID_Slider) {
		return DInputAxisKind::SLIDER;
	}
	return DInputAxisKind::OTHER;
}

} // namespace

// The delegated constructor runs first and installs the fallbacks, which load_xinput then replaces
// where it can. XInput must be loaded before the probe, since the probe calls xinput_get_state.
// When DirectInput fails, dinput stays null and the probe is skipped.
JoypadWindows::JoypadWindows(HWND *p_window) :
	JoypadWindows(p_window, nullptr) {
	load_xinput();
	const HRESULT result = DirectInput8Create(GetModuleHandle(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
			reinterpret_cast<void **>(&dinput), nullptr);
	if (result != DI_OK) {
		dinput = nullptr;
		ERR_PRINT("Couldn't initialize DirectInput. Error: " + String::num_int64(int32_t(result)));
		if (result == E_OUTOFMEMORY) {
			ERR_PRINT("The Windows DirectInput subsystem could not allocate sufficient memory.");
			ERR_PRINT("Rebooting your PC may solve this issue.");
		}
		return;
	}
	probe_joypads();
}

// Loads no library and probes nothing. The destructor releases p_dinput, so the object takes over
// the caller's reference.
JoypadWindows::JoypadWindows(HWND *p_window, IDirectInput8A *p_dinput) :
	window(p_window),
	dinput(p_dinput),
	input(Input::get_singleton()),
	xinput_get_state(&joypad_xinput_get_state_fallback),
	xinput_set_state(&joypad_xinput_set_state_fallback),
	get_joy_caps(&joypad_get_joy_caps_fallback) {
}

// The devices are released before the DirectInput object that created them, and the libraries go
// last.
JoypadWindows::~JoypadWindows() {
	close_joypad();
	if (dinput != nullptr) {
		dinput->Release();
		dinput = nullptr;
	}
	unload_xinput();
}

// Null keeps the function already in place, so the three pointers stay callable.
void JoypadWindows::set_xinput_functions(XInputGetStateFunc p_get_state, XInputSetStateFunc p_set_state, JoyGetDevCapsFunc p_get_caps) {
	if (p_get_state != nullptr) {
		xinput_get_state = p_get_state;
	}
	if (p_set_state != nullptr) {
		xinput_set_state = p_set_state;
	}
	if (p_get_caps != nullptr) {
		get_joy_caps = p_get_caps;
	}
}

// Tries the XInput libraries from newest to oldest. Until both calls are found the fallbacks stay
// in place, so a failure at any step leaves a working object that sees no XInput pads.
void JoypadWindows::load_xinput() {
	bool legacy = false;
	xinput_library = LoadLibraryA("XInput1_4.dll");
	if (xinput_library == nullptr) {
		xinput_library = LoadLibraryA("XInput1_3.dll");
	}
	if (xinput_library == nullptr) {
		xinput_library = LoadLibraryA("XInput9_1_0.dll");
		// XInput9_1_0 does not export ordinal 100, so its state read is looked up by name.
		legacy = true;
	}
	if (xinput_library == nullptr) {
		print_verbose("Could not find XInput, using DirectInput only");
		return;
	}
	// Ordinal 100 is the state read that also reports the guide button.
	const FARPROC get_state = legacy ? GetProcAddress(xinput_library, "XInputGetState")
									 : GetProcAddress(xinput_library, reinterpret_cast<LPCSTR>(uintptr_t(100)));
	const FARPROC set_state = GetProcAddress(xinput_library, "XInputSetState");
	// The two calls are taken together or not at all, so pads are not read through one library
	// while their motors go to a fallback.
	if (get_state == nullptr || set_state == nullptr) {
		FreeLibrary(xinput_library);
		xinput_library = nullptr;
		return;
	}
	// The step through void (*)() avoids compiler warnings about casting between unlike function
	// types.
	xinput_get_state = reinterpret_cast<XInputGetStateFunc>(reinterpret_cast<void (*)()>(get_state));
	xinput_set_state = reinterpret_cast<XInputSetStateFunc>(reinterpret_cast<void (*)()>(set_state));

	winmm_library = LoadLibraryA("Winmm.dll");
	if (winmm_library != nullptr) {
		const FARPROC caps = GetProcAddress(winmm_library, "joyGetDevCapsW");
		if (caps != nullptr) {
			get_joy_caps = reinterpret_cast<JoyGetDevCapsFunc>(reinterpret_cast<void (*)()>(caps));
		} else {
			FreeLibrary(winmm_library);
			winmm_library = nullptr;
		}
	}
}

// The function pointers keep their values, so no pad may be probed or processed after this.
void JoypadWindows::unload_xinput() {
	if (winmm_library != nullptr) {
		FreeLibrary(winmm_library);
		winmm_library = nullptr;
	}
	if (xinput_library != nullptr) {
		FreeLibrary(xinput_library);
		xinput_library = nullptr;
	}
}

// Decides which interface serves a device that DirectInput lists; without it an XInput pad could
// be attached through both. Known products are answered at once, others by finding the same vendor
// and product among the raw input devices and looking for the XInput mark in that device's name.
bool JoypadWindows::is_xinput_joypad(const GUID *p_guid) {
	if (is_known_xinput_product(joypad_guid_of(*p_guid))) {
		return true;
	}
	UINT device_count = 0;
	// With a null buffer the call only fills in the number of devices, which sizes the allocation
	// below.
	if (GetRawInputDeviceList(nullptr, &device_count, sizeof(RAWINPUTDEVICELIST)) == UINT(-1) || device_count == 0) {
		return false;
	}
	RAWINPUTDEVICELIST *dev_list = static_cast<RAWINPUTDEVICELIST *>(memalloc(sizeof(RAWINPUTDEVICELIST) * device_count));
	ERR_FAIL_NULL_V_MSG(dev_list, false, "Out of memory.");
	// The list may change between the two calls; a failure then means "no XInput pad".
	const UINT listed = GetRawInputDeviceList(dev_list, &device_count, sizeof(RAWINPUTDEVICELIST));
	bool found = false;
	// The test for UINT(-1) must come before the comparison with i: as an unsigned count the error
	// value would let the loop run far past the array.
	for (UINT i = 0; listed != UINT(-1) && i < listed && !found; i++) {
		if (dev_list[i].dwType != RIM_TYPEHID) {
			continue;
		}
		RID_DEVICE_INFO info = {};
		info.cbSize = sizeof(info);
		UINT info_size = sizeof(info);
		char name[128] = {};
		// One byte less than the buffer, which starts zeroed, so strstr finds a terminator.
		UINT name_size = sizeof(name) - 1;
		// The product GUID carries the vendor in the low word of Data1 and the product in the high
		// word. Vendor 0x1234 and product 0x5678 make 0x56781234, just as MAKELONG builds it.
		if (GetRawInputDeviceInfoA(dev_list[i].hDevice, RIDI_DEVICEINFO, &info, &info_size) == UINT(-1) ||
				DWORD(MAKELONG(info.hid.dwVendorId, info.hid.dwProductId)) != p_guid->Data1) {
			continue;
		}
		// Windows puts "IG_" into the device name of HID devices that belong to an XInput
		// controller.
		if (GetRawInputDeviceInfoA(dev_list[i].hDevice, RIDI_DEVICENAME, name, &name_size) != UINT(-1) && strstr(name, "IG_") != nullptr) {
			found = true;
		}
	}
	memfree(dev_list);
	return found;
}

// Runs inside EnumDevices, once for each attached game controller, with the JoypadWindows object
// as context. An XInput device passes on only its name, which goes with the next index to be
// probed. Enumeration continues even when a device could not be set up.
BOOL CALLBACK JoypadWindows::enum_device_callback(const DIDEVICEINSTANCEA *p_instance, void *p_context) {
	JoypadWindows *self = static_cast<JoypadWindows *>(p_context);
	if (is_xinput_joypad(&p_instance->guidProduct)) {
		self->setup_xinput_joypad(String(p_instance->tszProductName));
	} else {
		self->setup_dinput_joypad(p_instance);
	}
	return DIENUM_CONTINUE;
}

// Runs inside EnumObjects during setup_dinput_joypad and adds each usable axis to the slot named
// by id_to_change. Buttons and hats are skipped here because report_dinput_state reads them from
// fixed places in the state.
BOOL CALLBACK JoypadWindows::enum_object_callback(const DIDEVICEOBJECTINSTANCEA *p_instance, void *p_context) {
	JoypadWindows *self = static_cast<JoypadWindows *>(p_context);
	if ((p_instance->dwType & DIDFT_AXIS) == 0) {
		return DIENUM_CONTINUE;
	}
	const int32_t offset = dinput_axis_offset(joypad_axis_kind(p_instance->guidType), self->slider_count);
	if (offset < 0) {
		return DIENUM_CONTINUE;
	}
	DInputPadSlot &pad = self->dinput_pads[self->id_to_change];

	DIPROPRANGE range = {};
	range.diph.dwSize = sizeof(range);
	range.diph.dwHeaderSize = sizeof(range.diph);
	range.diph.dwObj = p_instance->dwType;
	range.diph.dwHow = DIPH_BYID;
	// Gives each stored axis the same range whatever the device's own units, so one scaling rule
	// serves them all.
	range.lMin = -32768;
	range.lMax = 32768;
	DIPROPDWORD dead_zone = {};
	dead_zone.diph.dwSize = sizeof(dead_zone);
	dead_zone.diph.dwHeaderSize = sizeof(dead_zone.diph);
	dead_zone.diph.dwObj = p_instance->dwType;
	dead_zone.diph.dwHow = DIPH_BYID;
	dead_zone.dwData = 0;
	// An axis that refuses either setting is left out, as its values would not fit the common
	// range.
	if (FAILED(pad.device->SetProperty(DIPROP_RANGE, &range.diph)) || FAILED(pad.device->SetProperty(DIPROP_DEADZONE, &dead_zone.diph))) {
		return DIENUM_CONTINUE;
	}
	pad.axis_offsets.push_back(offset);
	return DIENUM_CONTINUE;
}

// Brings the slots in line with what is plugged in and can be run again at any time after
// DirectInput is up. Known DirectInput devices are confirmed during the enumeration, new ones are
// attached, and those left unconfirmed are closed at the end.
void JoypadWindows::probe_joypads() {
	ERR_FAIL_NULL_MSG(dinput, "DirectInput not initialized. Rebooting your PC may solve this issue.");
	for (DInputPadSlot &pad : dinput_pads) {
		pad.confirmed = false;
	}
	xinput_probe_count = 0;
	dinput->EnumDevices(DI8DEVCLASS_GAMECTRL, &enum_device_callback, this, DIEDFL_ATTACHEDONLY);
	// Every XInput index is asked once per probe, also those DirectInput did not list.
	while (xinput_probe_count < XUSER_MAX) {
		setup_xinput_joypad(String());
	}
	for (int32_t i = 0; i < JOYPADS_MAX; i++) {
		if (dinput_pads[i].attached && !dinput_pads[i].confirmed) {
			close_joypad(i);
		}
	}
}

// Each call consumes one XInput index, connected or not; probe_joypads resets the counter. The
// answer is compared with the slot: a new pad is attached, a vanished one reported as
// disconnected, and an unchanged one left with its id.
void JoypadWindows::setup_xinput_joypad(const String &p_name) {
	if (xinput_probe_count >= XUSER_MAX) {
		return;
	}
	const int32_t index = xinput_probe_count++;
	XInputPadSlot &pad = xinput_pads[index];
	pad.state = {};
	const DWORD result = xinput_get_state(DWORD(index), &pad.state);
	if (result == ERROR_SUCCESS) {
		if (pad.attached) {
			return;
		}
		const int32_t id = input->find_free_joy_id();
		// The slot stays unattached, so a later probe tries this index again.
		if (id == -1) {
			return;
		}
		pad.attached = true;
		pad.vibrating = false;
		pad.vibration_timestamp = 0;
		pad.vibration_end_time = 0;
		pad.id = id;
		attached[id] = true;

		Dictionary info;
		info["xinput_index"] = index;
		String name;
		JOYCAPSW caps = {};
		if (get_joy_caps(UINT_PTR(id), &caps, sizeof(caps)) == JOYERR_NOERROR) {
			info["vendor_id"] = String::num_int64(caps.wMid);
			info["product_id"] = String::num_int64(caps.wPid);
			if (!p_name.is_empty()) {
				name = trim_controller_name(p_name);
			}
		}
		input->joy_connection_changed(id, true, name, "__XINPUT_DEVICE__", info);
	} else if (pad.attached) {
		pad.attached = false;
		attached[pad.id] = false;
		input->joy_connection_changed(pad.id, false, String(), String(), Dictionary());
	}
}

// Returns true only when a new device was attached; a device already in a slot is merely confirmed
// and gives false.
bool JoypadWindows::setup_dinput_joypad(const DIDEVICEINSTANCEA *p_instance) {
	ERR_FAIL_NULL_V_MSG(dinput, false, "DirectInput not initialized. Rebooting your PC may solve this issue.");
	const int32_t id = input->find_free_joy_id();
	for (DInputPadSlot &pad : dinput_pads) {
		if (pad.guid_instance == p_instance->guidInstance) {
			pad.confirmed = true;
			return false;
		}
	}
	// Tested only after the search, so that known devices are still confirmed when no id is free.
	// Returning earlier would leave them unconfirmed and the probe would close them.
	if (id == -1) {
		return false;
	}
	// DirectInput slots are indexed by joypad id, unlike XInput slots, which are indexed by XInput
	// number. The reset drops the axis list of an earlier device, to which the enumeration would
	// otherwise append.
	DInputPadSlot &pad = dinput_pads[id];
	pad = DInputPadSlot();

	// The low byte holds the main device type; the bits above it hold the subtype and flags.
	const uint32_t type = p_instance->dwDevType & 0xFF;
	if (type != DI8DEVTYPE_JOYSTICK && type != DI8DEVTYPE_GAMEPAD && type != DI8DEVTYPE_DRIVING && type != DI8DEVTYPE_1STPERSON) {
		return false;
	}
	if (FAILED(dinput->CreateDevice(p_instance->guidInstance, &pad.device, nullptr)) || pad.device == nullptr) {
		pad.device = nullptr;
		return false;
	}

	const GUID &guid = p_instance->guidProduct;
	// A GUID ending in "PIDVID" is one built from vendor and product ids, which are read from it
	// below. The device is released first because the error macro returns.
	if (memcmp(&guid.Data4[2], "PIDVID", 6)) {
		pad.device->Release();
		pad.device = nullptr;
	}
	ERR_FAIL_COND_V_MSG(memcmp(&guid.Data4[2], "PIDVID", 6), false, "DirectInput device not recognized.");

	const JoypadGuid product = joypad_guid_of(guid);
	const uint16_t vendor_id = product_guid_vendor(product);
	const uint16_t product_id = product_guid_product(product);
	Dictionary info;
	info["vendor_id"] = String::num_int64(vendor_id);
	info["product_id"] = String::num_int64(product_id);

	// The enumeration callback finds its slot and counts sliders through these two members, so
	// both must be set before EnumObjects.
	id_to_change = id;
	slider_count = 0;
	// The data format must be set before the callback sets axis properties, and it must match the
	// DIJOYSTATE2 that process_dinput_pad reads.
	pad.device->SetDataFormat(&c_dfDIJoystick2);
	pad.device->SetCooperativeLevel(window != nullptr ? *window : nullptr, DISCL_FOREGROUND);
	pad.device->EnumObjects(&enum_object_callback, this, DIDFT_ALL);
	// Joypad axis numbers follow the position in this list, so sorting makes them independent of
	// the enumeration order. Offsets found as 20, 0, 4 become 0, 4, 20: axis 0 is lX, axis 1 lY
	// and axis 2 lRz.
	pad.axis_offsets.sort();

	pad.guid_instance = p_instance->guidInstance;
	const String name = trim_controller_name(String(p_instance->tszProductName));
	input->joy_connection_changed(id, true, name, dinput_guid_text(vendor_id, product_id), info);
	pad.attached = true;
	pad.id = id;
	pad.confirmed = true;
	attached[id] = true;
	dinput_pad_count++;
	return true;
}

// Closes one DirectInput slot, or all of them for -1; XInput slots are not touched. An unattached
// slot is passed over, so closing twice is harmless.
void JoypadWindows::close_joypad(int32_t p_slot) {
	if (p_slot == -1) {
		for (int32_t i = 0; i < JOYPADS_MAX; i++) {
			close_joypad(i);
		}
		return;
	}
	ERR_FAIL_INDEX(p_slot, JOYPADS_MAX);
	DInputPadSlot &pad = dinput_pads[p_slot];
	if (!pad.attached) {
		return;
	}
	pad.device->Unacquire();
	pad.device->Release();
	pad.device = nullptr;
	pad.attached = false;
	attached[pad.id] = false;
	// The whole GUID, so that no later device can match the closed slot.
	pad.guid_instance = GUID();
	input->joy_connection_changed(pad.id, false, String(), String(), Dictionary());
	dinput_pad_count--;
}

void JoypadWindows::process_joypads() {
	for (int32_t i = 0; i < XUSER_MAX; i++) {
		if (xinput_pads[i].attached) {
			process_xinput_pad(i);
		}
	}
	for (DInputPadSlot &pad : dinput_pads) {
		if (pad.attached) {
			process_dinput_pad(pad);
		}
	}
}

// Reports new input first, then brings the motors in line with the vibration that Input holds for
// this pad.
void JoypadWindows::process_xinput_pad(int32_t p_index) {
	XInputPadSlot &pad = xinput_pads[p_index];
	pad.state = {};
	xinput_get_state(DWORD(p_index), &pad.state);
	const XINPUT_GAMEPAD &gamepad = pad.state.Gamepad;
	// XInput changes the packet number when the pad's state changes, so an equal number means
	// there is nothing new to report.
	if (pad.state.dwPacketNumber != pad.last_packet) {
		// Seventeen buttons: the sixteenth bit is the last, so button 16 reads released.
		for (int32_t b = 0; b <= 16; b++) {
			input->joy_button(pad.id, JoyButton(b), b < 16 && (gamepad.wButtons & (1u << b)) != 0);
		}
		input->joy_axis(pad.id, JoyAxis(0), xinput_stick_value(gamepad.sThumbLX, false));
		input->joy_axis(pad.id, JoyAxis(1), xinput_stick_value(gamepad.sThumbLY, true));
		input->joy_axis(pad.id, JoyAxis(2), xinput_stick_value(gamepad.sThumbRX, false));
		input->joy_axis(pad.id, JoyAxis(3), xinput_stick_value(gamepad.sThumbRY, true));
		input->joy_axis(pad.id, JoyAxis(4), xinput_trigger_value(gamepad.bLeftTrigger));
		input->joy_axis(pad.id, JoyAxis(5), xinput_trigger_value(gamepad.bRightTrigger));
		pad.last_packet = pad.state.dwPacketNumber;
	}

	// The step is worked out on a copy of the slot's vibration state and answers the state to keep
	// afterwards.
	VibrationState vibration;
	vibration.vibrating = pad.vibrating;
	vibration.timestamp = pad.vibration_timestamp;
	vibration.end_time = pad.vibration_end_time;
	const uint64_t request = input->get_joy_vibration_timestamp(pad.id);
	const Vector2 strength = input->get_joy_vibration_strength(pad.id);
	const float duration = input->get_joy_vibration_duration(pad.id);
	const VibrationStep step = vibration_step(vibration, request, strength.x, strength.y, duration, OS::get_singleton()->get_ticks_usec());
	if (!step.send) {
		return;
	}
	XINPUT_VIBRATION motors = {};
	motors.wLeftMotorSpeed = step.left_motor;
	motors.wRightMotorSpeed = step.right_motor;
	// The new state is stored only once the motors took the command. After a failure the slot
	// still holds the old state, from which the next call works out its step again.
	if (xinput_set_state(DWORD(p_index), &motors) == ERROR_SUCCESS) {
		pad.vibrating = step.after.vibrating;
		pad.vibration_timestamp = step.after.timestamp;
		pad.vibration_end_time = step.after.end_time;
	}
}

void JoypadWindows::process_dinput_pad(DInputPadSlot &r_pad) {
	HRESULT result = r_pad.device->Poll();
	// Access to the device can be lost, for instance with the window's focus, and must be acquired
	// again before polling.
	if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
		r_pad.device->Acquire();
		r_pad.device->Poll();
	}
	DIJOYSTATE2 state = {};
	// When the device could not be acquired again this read fails too; nothing is reported and
	// last_buttons stays as it was.
	if (FAILED(r_pad.device->GetDeviceState(sizeof(DIJOYSTATE2), &state))) {
		return;
	}
	report_dinput_state(r_pad, state);
}

void JoypadWindows::report_dinput_state(DInputPadSlot &r_pad, const DIJOYSTATE2 &p_state) {
	// Only the first hat is used, and it is reported on every call, changed or not.
	input->joy_hat(r_pad.id, pov_to_hat_mask(uint32_t(p_state.rgdwPOV[0])));
	for (int32_t b = 0; b < 128; b++) {
		// DirectInput sets the high bit of a button's byte while it is held. Only changes against
		// last_buttons are passed on, so a held button is reported once.
		const bool pressed = (p_state.rgbButtons[b] & 0x80) != 0;
		if (pressed != r_pad.last_buttons[b]) {
			r_pad.last_buttons[b] = pressed;
			input->joy_button(r_pad.id, JoyButton(b), pressed);
		}
	}
	// The eight candidate values in state order: the offsets the object enumeration stored.
	const LONG values[8] = { p_state.lX, p_state.lY, p_state.lZ, p_state.lRx, p_state.lRy, p_state.lRz, p_state.rglSlider[0], p_state.rglSlider[1] };
	for (uint32_t j = 0; j < r_pad.axis_offsets.size(); j++) {
		// Offsets are in bytes and each value takes four, so offset 20 picks values[5], which is
		// lRz.
		const int32_t offset = r_pad.axis_offsets[j];
		input->joy_axis(r_pad.id, JoyAxis(j), dinput_axis_value(values[offset / 4]));
	}
}

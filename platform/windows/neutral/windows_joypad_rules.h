#pragma once
// The decisions of the Windows joypad driver that need no Windows call: which product GUIDs
// are XInput pads, the controller GUID text of a DirectInput device, the scaling of stick,
// trigger and axis values, the hat from a point-of-view angle, the state offsets of the
// axes a device reports, and when a vibration request starts or stops the motors. The
// driver (platform/windows/joypad_windows) reads the devices and applies these.

#include "core/string/ustring.h"

#include <cstdint>

namespace joypad_windows_internal {

// A GUID as its four fields, so that the rules need not see the Windows type.
struct JoypadGuid {
	uint32_t data1 = 0;
	uint16_t data2 = 0;
	uint16_t data3 = 0;
	uint8_t data4[8] = {};
};

// Whether a DirectInput product GUID is one of the XInput pads known by their ids.
bool is_known_xinput_product(const JoypadGuid &p_product);
// Whether the product GUID ends in "PIDVID", the form that carries vendor and product ids.
bool has_pidvid_signature(const JoypadGuid &p_product);
// The product GUID's ids: the vendor in the low 16 bits of the first field, the product above.
uint16_t product_guid_vendor(const JoypadGuid &p_product);
uint16_t product_guid_product(const JoypadGuid &p_product);
// The controller-mapping GUID text of a DirectInput device with these ids.
String dinput_guid_text(uint16_t p_vendor, uint16_t p_product);
// A product name without the "Controller (" ... ")" wrapping Windows puts on some pads.
String trim_controller_name(const String &p_name);

// XInput thumbstick value to -1 … 1, with a dead zone of 9; p_invert for the Y axes, which
// point down on the engine's side.
float xinput_stick_value(int16_t p_value, bool p_invert);
// XInput trigger 0 … 255 to -1 … 1, with values below 10 at rest.
float xinput_trigger_value(uint8_t p_value);
// DirectInput axis, set to the range -32768 … 32768, to -1 … 1 with a dead zone of 9.
float dinput_axis_value(int32_t p_value);
// The hat mask (1 up, 2 right, 4 down, 8 left) of a point-of-view value in hundredths of
// degrees; 0 for centred and for angles between the eight directions.
int32_t pov_to_hat_mask(uint32_t p_pov);

// The axes a DirectInput device may report, by the object GUID the driver recognised.
enum class DInputAxisKind {
	X,
	Y,
	Z,
	RX,
	RY,
	RZ,
	SLIDER,
	OTHER,
};
// The offset of the axis's value in the joystick state, or -1 when it is not used. Sliders
// take the two slider offsets in the order they come; r_slider_count counts them.
int32_t dinput_axis_offset(DInputAxisKind p_kind, int32_t &r_slider_count);

// One XInput pad's vibration bookkeeping.
struct VibrationState {
	bool vibrating = false;
	uint64_t timestamp = 0; // The request last applied (Input's microsecond tick).
	uint64_t end_time = 0;	// When to stop by itself; 0 for no end.
};
// What one pass asks of the motors, and the state to keep when the motors took it.
struct VibrationStep {
	bool send = false;
	uint16_t left_motor = 0;
	uint16_t right_motor = 0;
	VibrationState after;
};
// One pass: a request newer than the last applied starts (or, with both magnitudes 0, stops)
// the motors; a running vibration with an end stops once p_now reaches it. p_weak and
// p_strong are the first and second magnitudes of the request.
VibrationStep vibration_step(const VibrationState &p_state, uint64_t p_request_timestamp, float p_weak, float p_strong,
		float p_duration, uint64_t p_now);

} // namespace joypad_windows_internal

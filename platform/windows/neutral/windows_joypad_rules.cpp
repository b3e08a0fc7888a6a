// The joypad rules. Value scaling keeps the asymmetric int16 range honest: negative values
// divide by 32768 and positive ones by 32767, so both ends reach exactly -1 and 1.

#include "platform/windows/neutral/windows_joypad_rules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace joypad_windows_internal {

namespace {

// The product ids of the known XInput pads (first GUID field); the other fields are 0 and
// "PIDVID".
const uint32_t KNOWN_XINPUT_PRODUCTS[] = {
	0x11FF28DE,
	0x02A1045E,
	0x028E045E,
	0x0B13045E,
	0x0B05045E,
	0x02FF045E,
	0x02DD045E,
	0x02D1045E,
	0x02EA045E,
	0x02E0045E,
	0x02E3045E,
	0x0B22045E,
};

uint16_t swap_bytes16(uint16_t p_value) {
	// The shift widens to int, so the cast is what drops the bits above 16: 0x045E becomes 0x5E04.
	return uint16_t((p_value >> 8) | (p_value << 8));
}

} // namespace

bool has_pidvid_signature(const JoypadGuid &p_product) {
	return memcmp(&p_product.data4[2], "PIDVID", 6) == 0;
}

bool is_known_xinput_product(const JoypadGuid &p_product) {
	// The fixed fields must all match first, because the table holds nothing but the first field.
	if (p_product.data2 != 0 || p_product.data3 != 0 || p_product.data4[0] != 0 || p_product.data4[1] != 0 ||
			!has_pidvid_signature(p_product)) {
		return false;
	}
	for (uint32_t known : KNOWN_XINPUT_PRODUCTS) {
		if (p_product.data1 == known) {
			return true;
		}
	}
	return false;
}

uint16_t product_guid_vendor(const JoypadGuid &p_product) {
	return uint16_t(p_product.data1 & 0xFFFF);
}

uint16_t product_guid_product(const JoypadGuid &p_product) {
	return uint16_t(p_product.data1 >> 16);
}

String dinput_guid_text(uint16_t p_vendor, uint16_t p_product) {
	char text[128];
	// The ids are byte-swapped so that their low byte prints first: vendor 0x045E and product
	// 0x028E give "030000005e0400008e02000000000000".
	snprintf(text, sizeof(text), "%04x%04x%04x%04x%04x%04x%04x%04x", 0x0300u, 0u, unsigned(swap_bytes16(p_vendor)), 0u,
			unsigned(swap_bytes16(p_product)), 0u, 0u, 0u);
	return String(text);
}

String trim_controller_name(const String &p_name) {
	return p_name.trim_prefix("Controller (").trim_suffix(")");
}

float xinput_stick_value(int16_t p_value, bool p_invert) {
	if (std::abs(int32_t(p_value)) < 10) {
		return 0.0f;
	}
	const float value = p_value < 0 ? float(p_value / 32768.0) : float(p_value / 32767.0);
	return p_invert ? -value : value;
}

float xinput_trigger_value(uint8_t p_value) {
	if (p_value < 10) {
		return -1.0f;
	}
	// The scale is not stretched to close the gap at the threshold: 9 gives -1, 10 about -0.92,
	// and 255 exactly 1.
	return float(p_value) * 2.0f / 255.0f - 1.0f;
}

float dinput_axis_value(int32_t p_value) {
	// Widened to 64 bits because the lowest int32 value has no positive counterpart in 32 bits.
	if (std::abs(int64_t(p_value)) < 10) {
		return 0.0f;
	}
	return float(p_value / 32768.0);
}

int32_t pov_to_hat_mask(uint32_t p_pov) {
	switch (p_pov) {
		case 0:
			return 1;
		case 4500:
			// Diagonals combine the bits of both neighbours, so 4500 gives 3 and 31500 gives 9.
			return 1 | 2;
		case 9000:
			return 2;
		case 13500:
			return 2 | 4;
		case 18000:
			return 4;
		case 22500:
			return 4 | 8;
		case 27000:
			return 8;
		case 31500:
			return 8 | 1;
		default:
			return 0;
	}
}

int32_t dinput_axis_offset(DInputAxisKind p_kind, int32_t &r_slider_count) {
	switch (p_kind) {
		case DInputAxisKind::X:
			return 0;
		case DInputAxisKind::Y:
			return 4;
		case DInputAxisKind::Z:
			return 8;
		case DInputAxisKind::RX:
			return 12;
		case DInputAxisKind::RY:
			return 16;
		case DInputAxisKind::RZ:
			return 20;
		case DInputAxisKind::SLIDER:
			if (r_slider_count < 2) {
				// The count rises after use: the first slider gets 24, the second 28, and a third
				// gets -1 with the count unchanged. The caller therefore starts it at 0 for each
				// device.
				return 24 + 4 * r_slider_count++;
			}
			return -1;
		case DInputAxisKind::OTHER:
			break;
	}
	return -1;
}

VibrationStep vibration_step(const VibrationState &p_state, uint64_t p_request_timestamp, float p_weak, float p_strong,
		float p_duration, uint64_t p_now) {
	VibrationStep step;
	// Starting from the old state means that a pass with nothing to do returns it unchanged, with
	// send false.
	step.after = p_state;
	// Tested before the expiry, so a new request replaces a vibration that would end in this same
	// pass.
	if (p_request_timestamp > p_state.timestamp) {
		step.send = true;
		step.after.timestamp = p_request_timestamp;
		// The motor values keep their default of 0, which is what stops the pad once sent.
		if (p_weak == 0.0f && p_strong == 0.0f) {
			step.after.vibrating = false;
		} else {
			// The left motor is the strong (low-frequency) one.
			step.left_motor = uint16_t(int32_t(p_strong * 65535));
			step.right_motor = uint16_t(int32_t(p_weak * 65535));
			// The duration is in seconds and runs from the request, not from p_now: a request at
			// 2000000 lasting 0.5 ends at 2500000.
			step.after.end_time = p_duration == 0.0f ? 0 : p_request_timestamp + uint64_t(p_duration * 1000000.0);
			step.after.vibrating = true;
		}
	} else if (p_state.vibrating && p_state.end_time != 0 && p_now >= p_state.end_time) {
		step.send = true;
		// Once this state is kept, a request stamped at or before p_now no longer counts as new.
		step.after.timestamp = p_now;
		step.after.vibrating = false;
	}
	return step;
}

} // namespace joypad_windows_internal

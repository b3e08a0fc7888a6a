// The conversion from mouse button numbers to their mask bits.

#include "core/input/input_enums.h"

#include "core/os/error_macros.h"

MouseButtonMask mouse_button_to_mask(MouseButton p_button) {
	const MouseButton button = p_button;
	ERR_FAIL_COND_V(button == MouseButton::NONE, MouseButtonMask::NONE);
	const int32_t number = int32_t(button);
	if (number < 1 || number > 32) {
		return MouseButtonMask::NONE;
	}
	return MouseButtonMask(int32_t(uint32_t(1) << (number - 1)));
}

#pragma once
// The numbers of mouse buttons, joypad buttons and axes, and MIDI messages, as input events
// carry them and scripts see them. They are stored in project data (the input map), so the
// values are a fixed contract.

#include <cstdint>

// Mouse buttons from 1; the four wheel directions count as buttons 4 to 7.
enum class MouseButton : int32_t {
	NONE = 0,
	LEFT = 1,
	RIGHT = 2,
	MIDDLE = 3,
	WHEEL_UP = 4,
	WHEEL_DOWN = 5,
	WHEEL_LEFT = 6,
	WHEEL_RIGHT = 7,
	XBUTTON1 = 8,
	XBUTTON2 = 9,
};

// The bits of the buttons held down: a button's bit is 1 << (button - 1).
enum class MouseButtonMask : int32_t {
	NONE = 0,
	LEFT = (1 << (int32_t(MouseButton::LEFT) - 1)),
	RIGHT = (1 << (int32_t(MouseButton::RIGHT) - 1)),
	MIDDLE = (1 << (int32_t(MouseButton::MIDDLE) - 1)),
	MB_XBUTTON1 = (1 << (int32_t(MouseButton::XBUTTON1) - 1)),
	MB_XBUTTON2 = (1 << (int32_t(MouseButton::XBUTTON2) - 1)),
};

// The mask bit of a button. NONE is reported; a button number that has no bit in 32 (below
// 1 or above 32: scripts may store any number in an event) gives the empty mask.
MouseButtonMask mouse_button_to_mask(MouseButton p_button);

// Joypad buttons in the layout of the common game controller mapping; SDL_MAX is one past
// the last named one, MAX the number of buttons a device may report.
enum class JoyButton : int32_t {
	INVALID = -1,
	A = 0,
	B = 1,
	X = 2,
	Y = 3,
	BACK = 4,
	GUIDE = 5,
	START = 6,
	LEFT_STICK = 7,
	RIGHT_STICK = 8,
	LEFT_SHOULDER = 9,
	RIGHT_SHOULDER = 10,
	DPAD_UP = 11,
	DPAD_DOWN = 12,
	DPAD_LEFT = 13,
	DPAD_RIGHT = 14,
	MISC1 = 15,
	PADDLE1 = 16,
	PADDLE2 = 17,
	PADDLE3 = 18,
	PADDLE4 = 19,
	TOUCHPAD = 20,
	SDL_MAX = 21,
	MAX = 128,
};

// Joypad axes, laid out like the buttons.
enum class JoyAxis : int32_t {
	INVALID = -1,
	LEFT_X = 0,
	LEFT_Y = 1,
	RIGHT_X = 2,
	RIGHT_Y = 3,
	TRIGGER_LEFT = 4,
	TRIGGER_RIGHT = 5,
	SDL_MAX = 6,
	MAX = 10,
};

// MIDI 1.0 status values: the upper four bits of a channel message's status byte, the
// whole status byte of a system message; 0 for none.
enum class MIDIMessage : int32_t {
	NONE = 0,
	NOTE_OFF = 0x8,
	NOTE_ON = 0x9,
	AFTERTOUCH = 0xA,
	CONTROL_CHANGE = 0xB,
	PROGRAM_CHANGE = 0xC,
	CHANNEL_PRESSURE = 0xD,
	PITCH_BEND = 0xE,
	SYSTEM_EXCLUSIVE = 0xF0,
	QUARTER_FRAME = 0xF1,
	SONG_POSITION_POINTER = 0xF2,
	SONG_SELECT = 0xF3,
	TUNE_REQUEST = 0xF6,
	TIMING_CLOCK = 0xF8,
	START = 0xFA,
	CONTINUE = 0xFB,
	STOP = 0xFC,
	ACTIVE_SENSING = 0xFE,
	SYSTEM_RESET = 0xFF,
};

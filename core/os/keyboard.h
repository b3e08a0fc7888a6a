#pragma once
// Key values: what a key event carries and what the input map stores in project data, so
// every number below is a fixed contract. A key value is 23 bits of key code and, above
// them, the modifier bits of KeyModifierMask, combined by bitwise or. Keys that type a
// character use that character's code point (letters the upper-case one); every other key
// carries the SPECIAL bit (bit 22) plus a running number of its own.
//
// The key names are one constant table (keyboard.cpp) that both directions walk: a key
// value prints as its modifier names and its key name joined by "+", and such a text reads
// back into the value. Names are stored in project data and shortcut texts, so they are a
// contract like the numbers. None of the functions keeps state.

#include <cstdint>

class String;

enum class Key : uint32_t {
	NONE = 0,
	SPECIAL = 1u << 22,
	// Keys without a character: SPECIAL plus a running number, in these runs.
	ESCAPE = SPECIAL | 0x01,
	TAB = SPECIAL | 0x02,
	BACKTAB = SPECIAL | 0x03,
	BACKSPACE = SPECIAL | 0x04,
	ENTER = SPECIAL | 0x05,
	KP_ENTER = SPECIAL | 0x06,
	INSERT = SPECIAL | 0x07,
	KEY_DELETE = SPECIAL | 0x08, // Not DELETE: Windows' headers define that name.
	PAUSE = SPECIAL | 0x09,
	PRINT = SPECIAL | 0x0A,
	SYSREQ = SPECIAL | 0x0B,
	CLEAR = SPECIAL | 0x0C,
	HOME = SPECIAL | 0x0D,
	END = SPECIAL | 0x0E,
	LEFT = SPECIAL | 0x0F,
	UP = SPECIAL | 0x10,
	RIGHT = SPECIAL | 0x11,
	DOWN = SPECIAL | 0x12,
	PAGEUP = SPECIAL | 0x13,
	PAGEDOWN = SPECIAL | 0x14,
	SHIFT = SPECIAL | 0x15,
	CTRL = SPECIAL | 0x16,
	META = SPECIAL | 0x17,
	ALT = SPECIAL | 0x18,
	CAPSLOCK = SPECIAL | 0x19,
	NUMLOCK = SPECIAL | 0x1A,
	SCROLLLOCK = SPECIAL | 0x1B,
	F1 = SPECIAL | 0x1C,
	F2 = SPECIAL | 0x1D,
	F3 = SPECIAL | 0x1E,
	F4 = SPECIAL | 0x1F,
	F5 = SPECIAL | 0x20,
	F6 = SPECIAL | 0x21,
	F7 = SPECIAL | 0x22,
	F8 = SPECIAL | 0x23,
	F9 = SPECIAL | 0x24,
	F10 = SPECIAL | 0x25,
	F11 = SPECIAL | 0x26,
	F12 = SPECIAL | 0x27,
	F13 = SPECIAL | 0x28,
	F14 = SPECIAL | 0x29,
	F15 = SPECIAL | 0x2A,
	F16 = SPECIAL | 0x2B,
	F17 = SPECIAL | 0x2C,
	F18 = SPECIAL | 0x2D,
	F19 = SPECIAL | 0x2E,
	F20 = SPECIAL | 0x2F,
	F21 = SPECIAL | 0x30,
	F22 = SPECIAL | 0x31,
	F23 = SPECIAL | 0x32,
	F24 = SPECIAL | 0x33,
	F25 = SPECIAL | 0x34,
	F26 = SPECIAL | 0x35,
	F27 = SPECIAL | 0x36,
	F28 = SPECIAL | 0x37,
	F29 = SPECIAL | 0x38,
	F30 = SPECIAL | 0x39,
	F31 = SPECIAL | 0x3A,
	F32 = SPECIAL | 0x3B,
	F33 = SPECIAL | 0x3C,
	F34 = SPECIAL | 0x3D,
	F35 = SPECIAL | 0x3E,
	KP_MULTIPLY = SPECIAL | 0x81,
	KP_DIVIDE = SPECIAL | 0x82,
	KP_SUBTRACT = SPECIAL | 0x83,
	KP_PERIOD = SPECIAL | 0x84,
	KP_ADD = SPECIAL | 0x85,
	KP_0 = SPECIAL | 0x86,
	KP_1 = SPECIAL | 0x87,
	KP_2 = SPECIAL | 0x88,
	KP_3 = SPECIAL | 0x89,
	KP_4 = SPECIAL | 0x8A,
	KP_5 = SPECIAL | 0x8B,
	KP_6 = SPECIAL | 0x8C,
	KP_7 = SPECIAL | 0x8D,
	KP_8 = SPECIAL | 0x8E,
	KP_9 = SPECIAL | 0x8F,
	MENU = SPECIAL | 0x42,
	HYPER = SPECIAL | 0x43,
	HELP = SPECIAL | 0x45,
	BACK = SPECIAL | 0x48,
	FORWARD = SPECIAL | 0x49,
	STOP = SPECIAL | 0x4A,
	REFRESH = SPECIAL | 0x4B,
	VOLUMEDOWN = SPECIAL | 0x4C,
	VOLUMEMUTE = SPECIAL | 0x4D,
	VOLUMEUP = SPECIAL | 0x4E,
	MEDIAPLAY = SPECIAL | 0x54,
	MEDIASTOP = SPECIAL | 0x55,
	MEDIAPREVIOUS = SPECIAL | 0x56,
	MEDIANEXT = SPECIAL | 0x57,
	MEDIARECORD = SPECIAL | 0x58,
	HOMEPAGE = SPECIAL | 0x59,
	FAVORITES = SPECIAL | 0x5A,
	SEARCH = SPECIAL | 0x5B,
	STANDBY = SPECIAL | 0x5C,
	OPENURL = SPECIAL | 0x5D,
	LAUNCHMAIL = SPECIAL | 0x5E,
	LAUNCHMEDIA = SPECIAL | 0x5F,
	LAUNCH0 = SPECIAL | 0x60,
	LAUNCH1 = SPECIAL | 0x61,
	LAUNCH2 = SPECIAL | 0x62,
	LAUNCH3 = SPECIAL | 0x63,
	LAUNCH4 = SPECIAL | 0x64,
	LAUNCH5 = SPECIAL | 0x65,
	LAUNCH6 = SPECIAL | 0x66,
	LAUNCH7 = SPECIAL | 0x67,
	LAUNCH8 = SPECIAL | 0x68,
	LAUNCH9 = SPECIAL | 0x69,
	LAUNCHA = SPECIAL | 0x6A,
	LAUNCHB = SPECIAL | 0x6B,
	LAUNCHC = SPECIAL | 0x6C,
	LAUNCHD = SPECIAL | 0x6D,
	LAUNCHE = SPECIAL | 0x6E,
	LAUNCHF = SPECIAL | 0x6F,
	GLOBE = SPECIAL | 0x70,
	KEYBOARD = SPECIAL | 0x71,
	JIS_EISU = SPECIAL | 0x72,
	JIS_KANA = SPECIAL | 0x73,
	// All 23 code bits: a key the platform could not name.
	UNKNOWN = 0x7FFFFF,
	// Keys with a character: its code point.
	SPACE = 0x20,
	EXCLAM = 0x21,
	QUOTEDBL = 0x22,
	NUMBERSIGN = 0x23,
	DOLLAR = 0x24,
	PERCENT = 0x25,
	AMPERSAND = 0x26,
	APOSTROPHE = 0x27,
	PARENLEFT = 0x28,
	PARENRIGHT = 0x29,
	ASTERISK = 0x2A,
	PLUS = 0x2B,
	COMMA = 0x2C,
	MINUS = 0x2D,
	PERIOD = 0x2E,
	SLASH = 0x2F,
	KEY_0 = 0x30,
	KEY_1 = 0x31,
	KEY_2 = 0x32,
	KEY_3 = 0x33,
	KEY_4 = 0x34,
	KEY_5 = 0x35,
	KEY_6 = 0x36,
	KEY_7 = 0x37,
	KEY_8 = 0x38,
	KEY_9 = 0x39,
	COLON = 0x3A,
	SEMICOLON = 0x3B,
	LESS = 0x3C,
	EQUAL = 0x3D,
	GREATER = 0x3E,
	QUESTION = 0x3F,
	AT = 0x40,
	A = 0x41,
	B = 0x42,
	C = 0x43,
	D = 0x44,
	E = 0x45,
	F = 0x46,
	G = 0x47,
	H = 0x48,
	I = 0x49,
	J = 0x4A,
	K = 0x4B,
	L = 0x4C,
	M = 0x4D,
	N = 0x4E,
	O = 0x4F,
	P = 0x50,
	Q = 0x51,
	R = 0x52,
	S = 0x53,
	T = 0x54,
	U = 0x55,
	V = 0x56,
	W = 0x57,
	X = 0x58,
	Y = 0x59,
	Z = 0x5A,
	BRACKETLEFT = 0x5B,
	BACKSLASH = 0x5C,
	BRACKETRIGHT = 0x5D,
	ASCIICIRCUM = 0x5E,
	UNDERSCORE = 0x5F,
	QUOTELEFT = 0x60,
	BRACELEFT = 0x7B,
	BAR = 0x7C,
	BRACERIGHT = 0x7D,
	ASCIITILDE = 0x7E,
	YEN = 0xA5,
	SECTION = 0xA7,
};

// The two halves of a key value and the modifier bits (a bit set).
enum class KeyModifierMask : uint32_t {
	CODE_MASK = (1u << 23) - 1,
	MODIFIER_MASK = (0x7Fu << 24),
	CMD_OR_CTRL = (1u << 24), // Resolved to Meta on systems whose shortcuts use it, else Ctrl.
	SHIFT = (1u << 25),
	ALT = (1u << 26),
	META = (1u << 27),
	CTRL = (1u << 28),
	KPAD = (1u << 29),
	GROUP_SWITCH = (1u << 30),
};

// Which of two like keys (left or right Shift, ...) was pressed.
enum class KeyLocation : uint32_t {
	UNSPECIFIED = 0,
	LEFT = 1,
	RIGHT = 2,
};

constexpr Key operator|(Key p_key, KeyModifierMask p_mask) {
	return Key(uint32_t(p_key) | uint32_t(p_mask));
}
constexpr Key operator&(Key p_key, KeyModifierMask p_mask) {
	return Key(uint32_t(p_key) & uint32_t(p_mask));
}
constexpr KeyModifierMask operator|(KeyModifierMask p_a, KeyModifierMask p_b) {
	return KeyModifierMask(uint32_t(p_a) | uint32_t(p_b));
}

static_assert((uint32_t(KeyModifierMask::CODE_MASK) & uint32_t(KeyModifierMask::MODIFIER_MASK)) == 0,
		"key codes and modifier bits share no bit");
static_assert(uint32_t(Key::UNKNOWN) == uint32_t(KeyModifierMask::CODE_MASK), "the unknown key fills the code bits");

constexpr KeyModifierMask operator&(KeyModifierMask p_a, KeyModifierMask p_b) {
	return KeyModifierMask(uint32_t(p_a) & uint32_t(p_b));
}
constexpr Key operator|(Key p_a, Key p_b) {
	return Key(uint32_t(p_a) | uint32_t(p_b));
}

// Whether the platform's command key is Meta (the Apple-like systems, by their feature
// tags, asked anew each time) rather than Ctrl.
bool is_command_key_meta();

// The name of the table row whose code is the whole value (modifier bits included), or the
// empty text.
const char *find_key_name(Key p_keycode);
// The value as text: the modifier names (Shift, Alt, the command key, Ctrl, Meta, in that
// order) and the key's name or, without one, its character, joined by "+".
String get_keycode_string(Key p_code);
// Reads what get_keycode_string writes: the last "+" piece names the key (0 when no name
// matches, ignoring case), the earlier pieces the modifiers (unknown ones are skipped).
Key find_keycode_from_string(const String &p_code);
// False for the special keys without a character; keypad keys, unknown values and any
// value with modifier bits count as characters.
bool is_keycode_unicode(uint32_t p_keycode);

// The platform keyboard layer's helpers for a key that types p_char: the key code of a
// printable ASCII character (upper case), the label of any printable character, and the
// character an event carries (0 for control characters).
Key keycode_from_char(char32_t p_char, Key p_fallback);
Key key_label_from_char(char32_t p_char, Key p_fallback);
char32_t unicode_from_char(char32_t p_char);

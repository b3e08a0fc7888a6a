// The tables behind key_mapping_windows.h: a 256-entry array per kind of code, filled once
// from short lists of pairs. The scan codes are those of set 1 that Windows reports in bits
// 16-23 of a key message.

#include "platform/windows/key_mapping_windows.h"

#include <windows.h>

namespace {

// One row of the lists below. The code is used directly as an index into a 256-entry array with no
// bounds check, so a new row must keep it below 256.
struct KeyMappingPair {
	uint32_t code;
	Key key;
};

// Several codes may lead to one key: the generic, left and right Shift codes all give SHIFT, so
// the side of a modifier has to come from its scan code instead. Letters, digits, keypad digits
// and function keys are left out because initialize() fills them by loops.
const KeyMappingPair vk_pairs[] = {
	{ VK_BACK, Key::BACKSPACE },
	{ VK_TAB, Key::TAB },
	{ VK_CLEAR, Key::CLEAR },
	{ VK_RETURN, Key::ENTER },
	{ VK_SHIFT, Key::SHIFT },
	{ VK_CONTROL, Key::CTRL },
	{ VK_MENU, Key::ALT },
	{ VK_PAUSE, Key::PAUSE },
	{ VK_CAPITAL, Key::CAPSLOCK },
	{ VK_KANA, Key::JIS_KANA },
	{ VK_ESCAPE, Key::ESCAPE },
	{ VK_SPACE, Key::SPACE },
	{ VK_PRIOR, Key::PAGEUP },
	{ VK_NEXT, Key::PAGEDOWN },
	{ VK_END, Key::END },
	{ VK_HOME, Key::HOME },
	{ VK_LEFT, Key::LEFT },
	{ VK_UP, Key::UP },
	{ VK_RIGHT, Key::RIGHT },
	{ VK_DOWN, Key::DOWN },
	{ VK_PRINT, Key::PRINT },
	{ VK_SNAPSHOT, Key::PRINT },
	{ VK_INSERT, Key::INSERT },
	{ VK_DELETE, Key::KEY_DELETE },
	{ VK_HELP, Key::HELP },
	{ VK_LWIN, Key::META },
	{ VK_RWIN, Key::META },
	{ VK_APPS, Key::MENU },
	{ VK_SLEEP, Key::STANDBY },
	{ VK_MULTIPLY, Key::KP_MULTIPLY },
	{ VK_ADD, Key::KP_ADD },
	{ VK_SEPARATOR, Key::KP_PERIOD },
	{ VK_SUBTRACT, Key::KP_SUBTRACT },
	{ VK_DECIMAL, Key::KP_PERIOD },
	{ VK_DIVIDE, Key::KP_DIVIDE },
	{ VK_NUMLOCK, Key::NUMLOCK },
	{ VK_SCROLL, Key::SCROLLLOCK },
	{ VK_LSHIFT, Key::SHIFT },
	{ VK_RSHIFT, Key::SHIFT },
	{ VK_LCONTROL, Key::CTRL },
	{ VK_RCONTROL, Key::CTRL },
	{ VK_LMENU, Key::ALT },
	{ VK_RMENU, Key::ALT },
	{ VK_BROWSER_BACK, Key::BACK },
	{ VK_BROWSER_FORWARD, Key::FORWARD },
	{ VK_BROWSER_REFRESH, Key::REFRESH },
	{ VK_BROWSER_STOP, Key::STOP },
	{ VK_BROWSER_SEARCH, Key::SEARCH },
	{ VK_BROWSER_FAVORITES, Key::FAVORITES },
	{ VK_BROWSER_HOME, Key::HOMEPAGE },
	{ VK_VOLUME_MUTE, Key::VOLUMEMUTE },
	{ VK_VOLUME_DOWN, Key::VOLUMEDOWN },
	{ VK_VOLUME_UP, Key::VOLUMEUP },
	{ VK_MEDIA_NEXT_TRACK, Key::MEDIANEXT },
	{ VK_MEDIA_PREV_TRACK, Key::MEDIAPREVIOUS },
	{ VK_MEDIA_STOP, Key::MEDIASTOP },
	{ VK_MEDIA_PLAY_PAUSE, Key::MEDIAPLAY },
	{ VK_LAUNCH_MAIL, Key::LAUNCHMAIL },
	{ VK_LAUNCH_MEDIA_SELECT, Key::LAUNCHMEDIA },
	{ VK_LAUNCH_APP1, Key::LAUNCH0 },
	{ VK_LAUNCH_APP2, Key::LAUNCH1 },
	{ VK_OEM_1, Key::SEMICOLON },
	{ VK_OEM_PLUS, Key::EQUAL },
	{ VK_OEM_COMMA, Key::COMMA },
	{ VK_OEM_MINUS, Key::MINUS },
	{ VK_OEM_PERIOD, Key::PERIOD },
	{ VK_OEM_2, Key::SLASH },
	{ VK_OEM_3, Key::QUOTELEFT },
	{ VK_OEM_4, Key::BRACKETLEFT },
	{ VK_OEM_5, Key::BACKSLASH },
	{ VK_OEM_6, Key::BRACKETRIGHT },
	{ VK_OEM_7, Key::APOSTROPHE },
	{ VK_OEM_102, Key::SECTION },
};

// Plain scan codes that do not fit a run. Codes 0x47 to 0x53 stand for the keypad here; the same
// codes with the extended flag are mostly the separate navigation keys, listed in the next table.
const KeyMappingPair scan_pairs[] = {
	{ 0x01, Key::ESCAPE },
	{ 0x0C, Key::MINUS },
	{ 0x0D, Key::EQUAL },
	{ 0x0E, Key::BACKSPACE },
	{ 0x0F, Key::TAB },
	{ 0x1A, Key::BRACKETLEFT },
	{ 0x1B, Key::BRACKETRIGHT },
	{ 0x1C, Key::ENTER },
	{ 0x1D, Key::CTRL },
	{ 0x27, Key::SEMICOLON },
	{ 0x28, Key::APOSTROPHE },
	{ 0x29, Key::QUOTELEFT },
	{ 0x2A, Key::SHIFT },
	{ 0x2B, Key::BACKSLASH },
	{ 0x33, Key::COMMA },
	{ 0x34, Key::PERIOD },
	{ 0x35, Key::SLASH },
	{ 0x36, Key::SHIFT },
	{ 0x37, Key::KP_MULTIPLY },
	{ 0x38, Key::ALT },
	{ 0x39, Key::SPACE },
	{ 0x3A, Key::CAPSLOCK },
	{ 0x45, Key::PAUSE },
	{ 0x46, Key::SCROLLLOCK },
	{ 0x47, Key::KP_7 },
	{ 0x48, Key::KP_8 },
	{ 0x49, Key::KP_9 },
	{ 0x4A, Key::KP_SUBTRACT },
	{ 0x4B, Key::KP_4 },
	{ 0x4C, Key::KP_5 },
	{ 0x4D, Key::KP_6 },
	{ 0x4E, Key::KP_ADD },
	{ 0x4F, Key::KP_1 },
	{ 0x50, Key::KP_2 },
	{ 0x51, Key::KP_3 },
	{ 0x52, Key::KP_0 },
	{ 0x53, Key::KP_PERIOD },
	{ 0x56, Key::SECTION },
	{ 0x57, Key::F11 },
	{ 0x58, Key::F12 },
	{ 0x76, Key::F24 },
};

// A row is needed only where the extended key differs from the plain one, since
// key_from_scan_code() falls back to scan_table for anything absent here.
const KeyMappingPair extended_scan_pairs[] = {
	{ 0x10, Key::MEDIAPREVIOUS },
	{ 0x19, Key::MEDIANEXT },
	{ 0x1C, Key::KP_ENTER },
	{ 0x1D, Key::CTRL },
	{ 0x20, Key::VOLUMEMUTE },
	{ 0x22, Key::MEDIAPLAY },
	{ 0x24, Key::MEDIASTOP },
	{ 0x2E, Key::VOLUMEDOWN },
	{ 0x30, Key::VOLUMEUP },
	{ 0x32, Key::HOMEPAGE },
	{ 0x35, Key::KP_DIVIDE },
	{ 0x37, Key::PRINT },
	{ 0x38, Key::ALT },
	{ 0x45, Key::NUMLOCK },
	{ 0x47, Key::HOME },
	{ 0x48, Key::UP },
	{ 0x49, Key::PAGEUP },
	{ 0x4B, Key::LEFT },
	{ 0x4D, Key::RIGHT },
	{ 0x4F, Key::END },
	{ 0x50, Key::DOWN },
	{ 0x51, Key::PAGEDOWN },
	{ 0x52, Key::INSERT },
	{ 0x53, Key::KEY_DELETE },
	{ 0x5B, Key::META },
	{ 0x5C, Key::META },
	{ 0x5D, Key::MENU },
	{ 0x5F, Key::STANDBY },
	{ 0x65, Key::SEARCH },
	{ 0x66, Key::FAVORITES },
	{ 0x67, Key::REFRESH },
	{ 0x68, Key::STOP },
	{ 0x69, Key::FORWARD },
	{ 0x6A, Key::BACK },
	{ 0x6C, Key::LAUNCHMAIL },
	{ 0x6D, Key::LAUNCHMEDIA },
};

// The keys that come in pairs; the Ctrl and Alt pairs share a scan code and differ by the
// extended flag, so they are decided before this table is read.
const struct {
	uint32_t code;
	KeyLocation location;
} location_pairs[] = {
	{ 0x2A, KeyLocation::LEFT },
	{ 0x36, KeyLocation::RIGHT },
	{ 0x5B, KeyLocation::LEFT },
	{ 0x5C, KeyLocation::RIGHT },
};

// The lookups do not check whether these arrays are filled, so initialize() has to run before any
// of them is called.
Key vk_table[256];
Key scan_table[256];
Key extended_scan_table[256];
KeyLocation location_table[256];
bool tables_ready = false;

} // namespace

void key_mapping_windows::initialize() {
	if (tables_ready) {
		return;
	}
	// Defaults go in first because the steps below only overwrite the codes they know. The scan
	// tables use NONE as their empty mark, which key_from_scan_code() tests for; the virtual-key
	// table uses UNKNOWN.
	for (int i = 0; i < 256; i++) {
		vk_table[i] = Key::UNKNOWN;
		scan_table[i] = Key::NONE;
		extended_scan_table[i] = Key::NONE;
		location_table[i] = KeyLocation::UNSPECIFIED;
	}
	for (const KeyMappingPair &pair : vk_pairs) {
		vk_table[pair.code] = pair.key;
	}
	// Letters and digits are their own characters, the function keys a run.
	for (uint32_t c = '0'; c <= '9'; c++) {
		vk_table[c] = Key(c);
	}
	for (uint32_t c = 'A'; c <= 'Z'; c++) {
		vk_table[c] = Key(c);
	}
	// Relies on the keypad keys of both sides being consecutive: i = 3 turns VK_NUMPAD3 into KP_3.
	for (uint32_t i = 0; i < 10; i++) {
		vk_table[VK_NUMPAD0 + i] = Key(uint32_t(Key::KP_0) + i);
	}
	for (uint32_t i = 0; i < 24; i++) {
		vk_table[VK_F1 + i] = Key(uint32_t(Key::F1) + i);
	}

	for (const KeyMappingPair &pair : scan_pairs) {
		scan_table[pair.code] = pair.key;
	}
	// The US rows: digits, then the letter rows, then F1-F10 and F13-F23.
	const char *digits = "1234567890";
	// The string starts at 1 and ends with 0 because the number row does: code 0x02 is the 1 key,
	// and i = 9 gives 0x0B, the 0 key.
	for (uint32_t i = 0; i < 10; i++) {
		scan_table[0x02 + i] = Key(uint32_t(digits[i]));
	}
	const char *rows[3] = { "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM" };
	const uint32_t row_starts[3] = { 0x10, 0x1E, 0x2C };
	// Each letter's code is the start of its row plus its position: D is the third letter of the
	// second row, so 0x1E + 2 = 0x20. The rows differ in length, so the terminator ends the inner
	// loop.
	for (int r = 0; r < 3; r++) {
		for (uint32_t i = 0; rows[r][i] != '\0'; i++) {
			scan_table[row_starts[r] + i] = Key(uint32_t(rows[r][i]));
		}
	}
	// Covers 0x3B to 0x44. F11 and F12 do not follow on from there and are listed in scan_pairs at
	// 0x57 and 0x58.
	for (uint32_t i = 0; i < 10; i++) {
		scan_table[0x3B + i] = Key(uint32_t(Key::F1) + i);
	}
	// Eleven keys, 0x64 to 0x6E. F24 sits apart at 0x76, so it is a row of scan_pairs.
	for (uint32_t i = 0; i < 11; i++) {
		scan_table[0x64 + i] = Key(uint32_t(Key::F13) + i);
	}
	for (const KeyMappingPair &pair : extended_scan_pairs) {
		extended_scan_table[pair.code] = pair.key;
	}
	for (const auto &pair : location_pairs) {
		location_table[pair.code] = pair.location;
	}
	tables_ready = true;
}

Key key_mapping_windows::key_from_virtual_key(uint32_t p_vk) {
	return p_vk < 256 ? vk_table[p_vk] : Key::UNKNOWN;
}

Key key_mapping_windows::key_from_scan_code(uint32_t p_scan_code, bool p_extended) {
	if (p_scan_code >= 256) {
		return Key::NONE;
	}
	// A missing extended entry is not a failure: extended 0x47 gives HOME and plain 0x47 gives
	// KP_7, while extended 0x1E has no entry and gives A from the plain table.
	if (p_extended && extended_scan_table[p_scan_code] != Key::NONE) {
		return extended_scan_table[p_scan_code];
	}
	return scan_table[p_scan_code];
}

KeyLocation key_mapping_windows::location_from_scan_code(uint32_t p_scan_code, bool p_extended) {
	if (p_scan_code >= 256) {
		return KeyLocation::UNSPECIFIED;
	}
	// The plain table tells whether the code is Ctrl or Alt, so this test depends on their rows in
	// scan_pairs. Extended 0x1D is then the right Ctrl and plain 0x38 the left Alt. For other
	// codes the extended flag has no effect.
	const Key plain = scan_table[p_scan_code];
	if (plain == Key::CTRL || plain == Key::ALT) {
		return p_extended ? KeyLocation::RIGHT : KeyLocation::LEFT;
	}
	return location_table[p_scan_code];
}

// Searches upwards, so the lowest code wins when a key has two: SHIFT gives 0x2A, not 0x36. Keys
// found only in the extended table, such as HOME or KP_ENTER, give 0.
uint32_t key_mapping_windows::scan_code_from_key(Key p_key) {
	for (uint32_t i = 0; i < 256; i++) {
		if (scan_table[i] == p_key) {
			return i;
		}
	}
	return 0;
}

bool key_mapping_windows::is_navigation_key(uint32_t p_vk) {
	// The range test works because the eight codes from VK_PRIOR to VK_DOWN are consecutive;
	// insert and delete lie outside that run.
	return (p_vk >= VK_PRIOR && p_vk <= VK_DOWN) || p_vk == VK_INSERT || p_vk == VK_DELETE;
}

// The tables of WindowsKeyMap. Codes that run in a block (digits, letters, function keys,
// the keypad digits) are filled by loops over the engine's key runs, which are contiguous
// in the same order; every other entry is listed one per row, in the order it is added,
// because the inverse scan-code map keeps the later of two scan codes for one key.

#include "platform/windows/neutral/key_mapping_windows.h"

#include "core/templates/hash_map.h"

namespace {

// The maps behind the WindowsKeyMap lookups. The inverse map is derived from the plain scan-code
// map alone, so a key reached only through the extended map has no scan code there.
struct KeyMapTables {
	HashMap<uint32_t, Key, HashMapHasherKeys> vk_to_key;
	HashMap<uint32_t, Key, HashMapHasherKeys> scancode_to_key;
	HashMap<Key, uint32_t, HashMapHasherKeys> key_to_scancode;
	HashMap<uint32_t, Key, HashMapHasherKeys> extended_scancode_to_key;
	HashMap<uint32_t, KeyLocation, HashMapHasherKeys> scancode_to_location;
};

// Hands out the one shared instance, which starts empty. Until initialize() has filled it, lookups
// find nothing and return their fallback values.
KeyMapTables &key_map_tables() {
	// Built on first use, so no start-up order matters.
	static KeyMapTables tables;
	return tables;
}

// Steps along a contiguous run of engine keys: KP_0 with offset 7 is KP_7. The offset is not
// checked, so callers must stay inside the run.
Key key_after(Key p_first, uint32_t p_offset) {
	return Key(uint32_t(p_first) + p_offset);
}

// One row of a code list; the same type serves virtual-key codes and scan codes.
struct CodeKey {
	uint32_t code;
	Key key;
};

// Virtual-key codes outside the runs filled by loops.
const CodeKey VK_SINGLE_ENTRIES[] = {
	{ 0x08, Key::BACKSPACE },
	{ 0x09, Key::TAB },
	{ 0x0C, Key::CLEAR },
	{ 0x0D, Key::ENTER },
	{ 0x10, Key::SHIFT },
	{ 0x11, Key::CTRL },
	{ 0x12, Key::ALT },
	{ 0x13, Key::PAUSE },
	{ 0x14, Key::CAPSLOCK },
	{ 0x1B, Key::ESCAPE },
	{ 0x20, Key::SPACE },
	{ 0x21, Key::PAGEUP },
	{ 0x22, Key::PAGEDOWN },
	{ 0x23, Key::END },
	{ 0x24, Key::HOME },
	{ 0x25, Key::LEFT },
	{ 0x26, Key::UP },
	{ 0x27, Key::RIGHT },
	{ 0x28, Key::DOWN },
	{ 0x2A, Key::PRINT },
	{ 0x2C, Key::PRINT },
	{ 0x2D, Key::INSERT },
	{ 0x2E, Key::KEY_DELETE },
	{ 0x2F, Key::HELP },
	{ 0x5B, Key::META },
	{ 0x5C, Key::META },
	{ 0x5D, Key::MENU },
	{ 0x5F, Key::STANDBY },
	{ 0x6A, Key::KP_MULTIPLY },
	{ 0x6B, Key::KP_ADD },
	{ 0x6C, Key::KP_PERIOD },
	{ 0x6D, Key::KP_SUBTRACT },
	{ 0x6E, Key::KP_PERIOD },
	{ 0x6F, Key::KP_DIVIDE },
	{ 0x90, Key::NUMLOCK },
	{ 0x91, Key::SCROLLLOCK },
	{ 0x92, Key::EQUAL },
	{ 0xA0, Key::SHIFT },
	{ 0xA1, Key::SHIFT },
	{ 0xA2, Key::CTRL },
	{ 0xA3, Key::CTRL },
	{ 0xA4, Key::MENU },
	{ 0xA5, Key::MENU },
	{ 0xA6, Key::BACK },
	{ 0xA7, Key::FORWARD },
	{ 0xA8, Key::REFRESH },
	{ 0xA9, Key::STOP },
	{ 0xAA, Key::SEARCH },
	{ 0xAB, Key::FAVORITES },
	{ 0xAC, Key::HOMEPAGE },
	{ 0xAD, Key::VOLUMEMUTE },
	{ 0xAE, Key::VOLUMEDOWN },
	{ 0xAF, Key::VOLUMEUP },
	{ 0xB0, Key::MEDIANEXT },
	{ 0xB1, Key::MEDIAPREVIOUS },
	{ 0xB2, Key::MEDIASTOP },
	{ 0xB3, Key::MEDIAPLAY },
	{ 0xB4, Key::LAUNCHMAIL },
	{ 0xB5, Key::LAUNCHMEDIA },
	{ 0xB6, Key::LAUNCH0 },
	{ 0xB7, Key::LAUNCH1 },
	{ 0xBA, Key::SEMICOLON },
	{ 0xBB, Key::EQUAL },
	{ 0xBC, Key::COMMA },
	{ 0xBD, Key::MINUS },
	{ 0xBE, Key::PERIOD },
	{ 0xBF, Key::SLASH },
	{ 0xC0, Key::QUOTELEFT },
	{ 0xDB, Key::BRACKETLEFT },
	{ 0xDC, Key::BACKSLASH },
	{ 0xDD, Key::BRACKETRIGHT },
	{ 0xDE, Key::APOSTROPHE },
	{ 0xE2, Key::BAR },
	{ 0xE3, Key::HELP },
	{ 0xE6, Key::CLEAR },
	{ 0xF6, Key::ESCAPE },
	{ 0xF7, Key::TAB },
	{ 0xFA, Key::MEDIAPLAY },
	{ 0xFE, Key::CLEAR },
};

// Consulted before the plain map when the extended flag is set. Ctrl and Alt have no row because
// the fallback to the plain map already gives the right key, and their side is worked out in
// scancode_to_location().
const CodeKey EXTENDED_SCANCODE_ENTRIES[] = {
	{ 0x09, Key::MENU },
	{ 0x10, Key::MEDIAPREVIOUS },
	{ 0x19, Key::MEDIANEXT },
	{ 0x1C, Key::KP_ENTER },
	{ 0x20, Key::VOLUMEMUTE },
	{ 0x21, Key::LAUNCH1 },
	{ 0x22, Key::MEDIAPLAY },
	{ 0x24, Key::MEDIASTOP },
	{ 0x2E, Key::VOLUMEDOWN },
	{ 0x30, Key::VOLUMEUP },
	{ 0x32, Key::HOMEPAGE },
	{ 0x35, Key::KP_DIVIDE },
	{ 0x37, Key::PRINT },
	{ 0x3A, Key::KP_ADD },
	{ 0x45, Key::NUMLOCK },
	{ 0x47, Key::HOME },
	{ 0x48, Key::UP },
	{ 0x49, Key::PAGEUP },
	{ 0x4A, Key::KP_SUBTRACT },
	{ 0x4B, Key::LEFT },
	{ 0x4C, Key::KP_5 },
	{ 0x4D, Key::RIGHT },
	{ 0x4E, Key::KP_ADD },
	{ 0x4F, Key::END },
	{ 0x50, Key::DOWN },
	{ 0x51, Key::PAGEDOWN },
	{ 0x52, Key::INSERT },
	{ 0x53, Key::KEY_DELETE },
	{ 0x5D, Key::MENU },
	{ 0x5F, Key::STANDBY },
	{ 0x65, Key::SEARCH },
	{ 0x66, Key::FAVORITES },
	{ 0x67, Key::REFRESH },
	{ 0x68, Key::STOP },
	{ 0x69, Key::FORWARD },
	{ 0x6A, Key::BACK },
	{ 0x6B, Key::LAUNCH0 },
	{ 0x6C, Key::LAUNCHMAIL },
	{ 0x6D, Key::LAUNCHMEDIA },
	{ 0x78, Key::MEDIARECORD },
};

void fill_vk_map(HashMap<uint32_t, Key, HashMapHasherKeys> &r_map) {
	for (const CodeKey &entry : VK_SINGLE_ENTRIES) {
		r_map[entry.code] = entry.key;
	}
	// Two runs share one loop: i = 5 sets 0x35 to KEY_5 and 0x65 to KP_5.
	for (uint32_t i = 0; i < 10; i++) {
		r_map[0x30 + i] = key_after(Key::KEY_0, i);
		r_map[0x60 + i] = key_after(Key::KP_0, i);
	}
	for (uint32_t i = 0; i < 26; i++) {
		r_map[0x41 + i] = key_after(Key::A, i);
	}
	// Fills 0x70 to 0x87, F1 to F24 without a gap, unlike the scan codes of the same keys.
	for (uint32_t i = 0; i < 24; i++) {
		r_map[0x70 + i] = key_after(Key::F1, i);
	}
}

// The order of the insertions matters here, not only their content: initialize() walks this map to
// build the inverse, and the last code added for a key is the one it keeps. Moving the right Shift
// row ahead of the left one would change what key_to_scancode() returns.
void fill_scancode_map(HashMap<uint32_t, Key, HashMapHasherKeys> &r_map) {
	// This makes the inverse of PAUSE 0, the same number key_to_scancode() returns for a key it
	// does not know.
	r_map[0x00] = Key::PAUSE;
	r_map[0x01] = Key::ESCAPE;
	// Stops at 9, code 0x0A, because the 0 key comes after 9 on the row while KEY_0 comes before
	// KEY_1 in the engine's run.
	for (uint32_t i = 0; i < 9; i++) {
		r_map[0x02 + i] = key_after(Key::KEY_1, i);
	}
	// Letters are listed singly because their scan codes follow the keyboard rows, not the
	// alphabet, so key_after() cannot produce them.
	const CodeKey main_block[] = {
		{ 0x0B, Key::KEY_0 },
		{ 0x0C, Key::MINUS },
		{ 0x0D, Key::EQUAL },
		{ 0x0E, Key::BACKSPACE },
		{ 0x0F, Key::TAB },
		{ 0x10, Key::Q },
		{ 0x11, Key::W },
		{ 0x12, Key::E },
		{ 0x13, Key::R },
		{ 0x14, Key::T },
		{ 0x15, Key::Y },
		{ 0x16, Key::U },
		{ 0x17, Key::I },
		{ 0x18, Key::O },
		{ 0x19, Key::P },
		{ 0x1A, Key::BRACKETLEFT },
		{ 0x1B, Key::BRACKETRIGHT },
		{ 0x1C, Key::ENTER },
		{ 0x1D, Key::CTRL },
		{ 0x1E, Key::A },
		{ 0x1F, Key::S },
		{ 0x20, Key::D },
		{ 0x21, Key::F },
		{ 0x22, Key::G },
		{ 0x23, Key::H },
		{ 0x24, Key::J },
		{ 0x25, Key::K },
		{ 0x26, Key::L },
		{ 0x27, Key::SEMICOLON },
		{ 0x28, Key::APOSTROPHE },
		{ 0x29, Key::QUOTELEFT },
		{ 0x2A, Key::SHIFT },
		{ 0x2B, Key::BACKSLASH },
		{ 0x2C, Key::Z },
		{ 0x2D, Key::X },
		{ 0x2E, Key::C },
		{ 0x2F, Key::V },
		{ 0x30, Key::B },
		{ 0x31, Key::N },
		{ 0x32, Key::M },
		{ 0x33, Key::COMMA },
		{ 0x34, Key::PERIOD },
		{ 0x35, Key::SLASH },
		{ 0x36, Key::SHIFT },
		{ 0x37, Key::KP_MULTIPLY },
		{ 0x38, Key::ALT },
		{ 0x39, Key::SPACE },
		{ 0x3A, Key::CAPSLOCK },
	};
	for (const CodeKey &entry : main_block) {
		r_map[entry.code] = entry.key;
	}
	// Ends at 0x44 with F10, just below the first keypad row at 0x45.
	for (uint32_t i = 0; i < 10; i++) {
		r_map[0x3B + i] = key_after(Key::F1, i);
	}
	// Keypad digits follow the physical layout, 7 8 9 above 4 5 6 above 1 2 3, so they need rows
	// of their own. The Windows and menu keys are in this plain map too, which is what gives them
	// an entry in the inverse.
	const CodeKey keypad_block[] = {
		{ 0x45, Key::NUMLOCK },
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
		{ 0x5B, Key::META },
		{ 0x5C, Key::META },
		{ 0x5D, Key::MENU },
	};
	for (const CodeKey &entry : keypad_block) {
		r_map[entry.code] = entry.key;
	}
	// Covers 0x64 to 0x6E, F13 to F23; F24 is not adjacent and is set on its own.
	for (uint32_t i = 0; i < 11; i++) {
		r_map[0x64 + i] = key_after(Key::F13, i);
	}
	r_map[0x76] = Key::F24;
}

} // namespace

// The plain scan-code map must be complete before the inverse is built from it. A second call
// writes the same values again.
void WindowsKeyMap::initialize() {
	KeyMapTables &tables = key_map_tables();
	fill_vk_map(tables.vk_to_key);
	fill_scancode_map(tables.scancode_to_key);
	// In insertion order, so a key reached from two scan codes keeps the later one (the
	// right Shift, the right Windows key).
	for (const auto &entry : tables.scancode_to_key) {
		// The roles swap here: the entry's value is the engine key and its key is the scan code.
		// SHIFT is first set to 0x2A and then overwritten with 0x36.
		tables.key_to_scancode[entry.value] = entry.key;
	}
	for (const CodeKey &entry : EXTENDED_SCANCODE_ENTRIES) {
		tables.extended_scancode_to_key[entry.code] = entry.key;
	}
	// Only Shift and the Windows keys have a separate code for each side, so only they can be told
	// apart by code alone.
	tables.scancode_to_location[0x2A] = KeyLocation::LEFT;
	tables.scancode_to_location[0x36] = KeyLocation::RIGHT;
	tables.scancode_to_location[0x5B] = KeyLocation::LEFT;
	tables.scancode_to_location[0x5C] = KeyLocation::RIGHT;
}

// A code without an entry gives UNKNOWN, whereas scancode_to_key() gives NONE; callers testing for
// a miss must use the matching value.
Key WindowsKeyMap::vk_to_key(uint32_t p_code) {
	const Key *key = key_map_tables().vk_to_key.getptr(p_code);
	return key != nullptr ? *key : Key::UNKNOWN;
}

Key WindowsKeyMap::scancode_to_key(uint32_t p_code, bool p_extended) {
	const KeyMapTables &tables = key_map_tables();
	// Extended 0x1C gives KP_ENTER from the first map; extended 0x1D is absent there and falls
	// through to CTRL in the plain one.
	if (p_extended) {
		const Key *key = tables.extended_scancode_to_key.getptr(p_code);
		if (key != nullptr) {
			return *key;
		}
	}
	const Key *key = tables.scancode_to_key.getptr(p_code);
	return key != nullptr ? *key : Key::NONE;
}

KeyLocation WindowsKeyMap::scancode_to_location(uint32_t p_code, bool p_extended) {
	const KeyMapTables &tables = key_map_tables();
	// Looks in the plain map even for an extended code, since that is where Ctrl (0x1D) and Alt
	// (0x38) are recorded.
	const Key *key = tables.scancode_to_key.getptr(p_code);
	if (key != nullptr && (*key == Key::CTRL || *key == Key::ALT)) {
		// Both Ctrl keys and both Alt keys share a scan code; the right ones are extended.
		return p_extended ? KeyLocation::RIGHT : KeyLocation::LEFT;
	}
	const KeyLocation *location = tables.scancode_to_location.getptr(p_code);
	return location != nullptr ? *location : KeyLocation::UNSPECIFIED;
}

// Returns the code without any extended flag. META gives 0x5C, the later of its two codes, and
// KP_ENTER gives 0 because only the extended map knows it.
uint32_t WindowsKeyMap::key_to_scancode(Key p_keycode) {
	const uint32_t *code = key_map_tables().key_to_scancode.getptr(p_keycode);
	return code != nullptr ? *code : 0;
}

bool WindowsKeyMap::is_extended_vk(uint32_t p_code) {
	// The run 0x21 to 0x28 holds page up, page down, end, home and the four arrows; 0x2D and 0x2E
	// are insert and delete. Other keys that have extended scan codes, such as the keypad Enter,
	// are not recognised here.
	return (p_code >= 0x21 && p_code <= 0x28) || p_code == 0x2D || p_code == 0x2E;
}

// Counts distinct entries, so repeated codes do not add up. Once filled, the inverse map is two
// smaller than the plain scan-code map, because SHIFT and META each have two codes there.
WindowsKeyMap::MapSizes WindowsKeyMap::get_map_sizes() {
	const KeyMapTables &tables = key_map_tables();
	MapSizes sizes;
	sizes.vk_to_key = int32_t(tables.vk_to_key.size());
	sizes.scancode_to_key = int32_t(tables.scancode_to_key.size());
	sizes.key_to_scancode = int32_t(tables.key_to_scancode.size());
	sizes.extended_scancode_to_key = int32_t(tables.extended_scancode_to_key.size());
	sizes.scancode_to_location = int32_t(tables.scancode_to_location.size());
	return sizes;
}

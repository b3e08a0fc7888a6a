#pragma once
// WindowsKeyMap: Windows key codes to the engine's keys. A keyboard message carries two
// codes: the virtual-key code, which the current layout chose and which gives the logical
// key, and the hardware scan code with the extended-key flag, which gives the physical key
// and its side of the keyboard. Both directions are plain hash-map lookups filled once by
// initialize(); the only rule beyond a lookup is the side of Ctrl and Alt, whose left and
// right keys share one scan code and differ only by the extended flag.
//
// Threads: filled once while the display server is made, then only read on the main
// thread. The tables need no Windows call, so they are tested on every host.

#include "core/os/keyboard.h"

#include <cstdint>

class WindowsKeyMap {
public:
	// Fills the maps; running it again leaves the same content.
	static void initialize();

	// The logical key of a virtual-key code; Key::UNKNOWN when it has none.
	static Key vk_to_key(uint32_t p_code);
	// The physical key of a scan code; the extended table wins when p_extended is set and
	// has the code. Key::NONE when neither table has it.
	static Key scancode_to_key(uint32_t p_code, bool p_extended);
	// The side of the keyboard the key sits on, where it has two.
	static KeyLocation scancode_to_location(uint32_t p_code, bool p_extended);
	// The scan code of a physical key (modifier bits removed by the caller); 0 for none.
	static uint32_t key_to_scancode(Key p_keycode);
	// Whether a virtual-key code of a character message belongs to the navigation block,
	// whose keys arrive as extended ones.
	static bool is_extended_vk(uint32_t p_code);

	// Entry counts of the five maps, for the checks of the tables.
	struct MapSizes {
		int32_t vk_to_key = 0;
		int32_t scancode_to_key = 0;
		int32_t key_to_scancode = 0;
		int32_t extended_scancode_to_key = 0;
		int32_t scancode_to_location = 0;
	};
	static MapSizes get_map_sizes();
};

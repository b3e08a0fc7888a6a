#pragma once
// Tables between Windows key codes and the engine's keys.
//
// Windows names a key two ways: the virtual-key code, which follows the keyboard layout (the
// key that types "Q" on one layout is VK_A on another), and the scan code, which names the
// physical place on a US keyboard. The engine's keycode comes from the first, its physical
// keycode from the second; scan codes with the extended flag (bit 24 of a key message) are
// looked up in their own table first, since the same code names, say, the keypad Enter and
// the main Enter. The tables are plain arrays filled once by initialize().

#include "core/os/keyboard.h"

#include <cstdint>

namespace key_mapping_windows {

// Fills the tables; idempotent.
void initialize();
// The engine key of a virtual-key code; Key::UNKNOWN when it has none.
Key key_from_virtual_key(uint32_t p_vk);
// The engine key of a scan code: with p_extended the extended table first, then the plain
// one; Key::NONE when neither has it.
Key key_from_scan_code(uint32_t p_scan_code, bool p_extended);
// LEFT/RIGHT for the modifier keys that come in pairs, else UNSPECIFIED.
KeyLocation location_from_scan_code(uint32_t p_scan_code, bool p_extended);
// The plain scan code of an engine key; 0 when it has none.
uint32_t scan_code_from_key(Key p_key);
// Page up/down, end, home, the arrows, insert and delete: their WM_CHAR twins are no text.
bool is_navigation_key(uint32_t p_vk);

} // namespace key_mapping_windows

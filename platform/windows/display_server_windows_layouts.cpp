// Keyboard layouts and tablet drivers.
//
// Layouts are the user's installed input languages, asked of the system on every call (the
// user can add one while the game runs). A physical key (named by its place on a US
// keyboard) becomes the key or label of the current layout by going through its scan code.
//
// Tablet drivers: "winink" (the pointer functions of user32) when the system has them,
// "dummy" always. The WinTab library has no header among the system headers this build
// uses, so "wintab" is not offered.

#include "platform/windows/display_server_windows.h"

#include "core/string/char_utils.h"
#include "core/string/print_string.h"
#include "platform/windows/neutral/key_mapping_windows.h"

namespace {

// The first call only asks for the number of layouts, the second fills the array. A layout can be
// added or removed between the two, so the list is cut to what was really read.
Vector<HKL> dsw_layout_list() {
	Vector<HKL> list;
	const int count = GetKeyboardLayoutList(0, nullptr);
	if (count <= 0) {
		return list;
	}
	list.resize(count);
	const int read = GetKeyboardLayoutList(count, list.ptrw());
	list.resize(MAX(0, MIN(read, count)));
	return list;
}

const wchar_t *dsw_layouts_key = L"SYSTEM\\CurrentControlSet\\Control\\Keyboard Layouts";

// Layout subkeys in the registry are named with eight hex digits, so 409 becomes 00000409. A name
// that is already long enough comes back unchanged.
String dsw_pad_klid(const String &p_name) {
	String klid = p_name;
	while (klid.length() < 8) {
		klid = "0" + klid;
	}
	return klid;
}

typedef HRESULT(WINAPI *LoadIndirectStringFunction)(PCWSTR, PWSTR, UINT, void **);

} // namespace

// The low word of a layout handle is the language, the high word the device. A high word without
// the top digit F is itself the registry id: 0x04070409 gives 00000407. With it, the lower twelve
// bits are a Layout Id and the matching subkey is searched for. The result is empty when nothing
// matches.
String DisplayServerWindows::_layout_registry_key(HKL p_layout) const {
	const uint32_t device = (uint32_t(uintptr_t(p_layout)) >> 16) & 0xFFFF;
	if ((device & 0xF000) != 0xF000) {
		const uint32_t id = device == 0 ? (uint32_t(uintptr_t(p_layout)) & 0xFFFF) : device;
		return dsw_pad_klid(String::num_uint64(id, 16));
	}
	const uint32_t layout_id = device & 0x0FFF;
	HKEY key;
	if (RegOpenKeyW(HKEY_LOCAL_MACHINE, dsw_layouts_key, &key) != ERROR_SUCCESS) {
		return String();
	}
	String result;
	for (DWORD index = 0;; index++) {
		wchar_t name[KL_NAMELENGTH] = {};
		DWORD name_size = KL_NAMELENGTH;
		if (RegEnumKeyExW(key, index, name, &name_size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
			break;
		}
		wchar_t value[MAX_PATH] = {};
		DWORD value_size = sizeof(value);
		if (RegGetValueW(key, name, L"Layout Id", RRF_RT_REG_SZ, nullptr, value, &value_size) == ERROR_SUCCESS) {
			value[MAX_PATH - 1] = 0;
			const String text = String::utf16(reinterpret_cast<const char16_t *>(value));
			// The value is hex text: for the high word 0xF012 a subkey whose Layout Id is 0012
			// matches, as both sides are 0x12.
			if (uint32_t(text.hex_to_int()) == layout_id) {
				result = dsw_pad_klid(String::utf16(reinterpret_cast<const char16_t *>(name)));
				break;
			}
		}
	}
	RegCloseKey(key);
	return result;
}

// The display name can be a reference to a string resource, so it goes through the loaded function
// pointer. If that fails the result stays empty and keyboard_get_layout_name takes the locale's
// name; Layout Text is read only when the display name value can't be.
String DisplayServerWindows::_read_layout_display_name(const String &p_klid) const {
	HKEY key;
	if (RegOpenKeyW(HKEY_LOCAL_MACHINE, dsw_layouts_key, &key) != ERROR_SUCCESS) {
		return String();
	}
	const Char16String klid = p_klid.utf16();
	wchar_t buffer[MAX_PATH] = {};
	DWORD size = sizeof(buffer);
	String result;
	if (RegGetValueW(key, reinterpret_cast<LPCWSTR>(klid.get_data()), L"Layout Display Name", RRF_RT_REG_SZ, nullptr, buffer, &size) == ERROR_SUCCESS) {
		LoadIndirectStringFunction load = reinterpret_cast<LoadIndirectStringFunction>(load_indirect_string);
		if (load != nullptr && SUCCEEDED(load(buffer, buffer, MAX_PATH, nullptr))) {
			buffer[MAX_PATH - 1] = 0;
			result = String::utf16(reinterpret_cast<const char16_t *>(buffer));
		}
	} else {
		// The failed read may have changed size, so the buffer's full length is given again.
		size = sizeof(buffer);
		if (RegGetValueW(key, reinterpret_cast<LPCWSTR>(klid.get_data()), L"Layout Text", RRF_RT_REG_SZ, nullptr, buffer, &size) == ERROR_SUCCESS) {
			buffer[MAX_PATH - 1] = 0;
			result = String::utf16(reinterpret_cast<const char16_t *>(buffer));
		}
	}
	RegCloseKey(key);
	return result;
}

int DisplayServerWindows::keyboard_get_layout_count() const {
	return GetKeyboardLayoutList(0, nullptr);
}

int DisplayServerWindows::keyboard_get_current_layout() const {
	const Vector<HKL> list = dsw_layout_list();
	const HKL current = GetKeyboardLayout(0);
	for (int i = 0; i < list.size(); i++) {
		if (list[i] == current) {
			return i;
		}
	}
	return -1;
}

void DisplayServerWindows::keyboard_set_current_layout(int p_index) {
	const Vector<HKL> list = dsw_layout_list();
	const int layout_count = list.size();
	ERR_FAIL_INDEX(p_index, layout_count);
	ActivateKeyboardLayout(list[p_index], KLF_SETFORPROCESS);
}

String DisplayServerWindows::keyboard_get_layout_language(int p_index) const {
	const Vector<HKL> list = dsw_layout_list();
	const int layout_count = list.size();
	ERR_FAIL_INDEX_V(p_index, layout_count, String());
	wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
	// The low word of the handle is the language id. It becomes a locale name such as en-US, of
	// which the first two letters are returned: en.
	LCIDToLocaleName(LCID(uintptr_t(list[p_index]) & 0xFFFF), name, LOCALE_NAME_MAX_LENGTH, 0);
	return String::utf16(reinterpret_cast<const char16_t *>(name)).substr(0, 2);
}

String DisplayServerWindows::keyboard_get_layout_name(int p_index) const {
	const Vector<HKL> list = dsw_layout_list();
	const int layout_count = list.size();
	ERR_FAIL_INDEX_V(p_index, layout_count, String());
	String name = _read_layout_display_name(_layout_registry_key(list[p_index]));
	if (name.is_empty()) {
		wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
		LCIDToLocaleName(LCID(uintptr_t(list[p_index]) & 0xFFFF), locale, LOCALE_NAME_MAX_LENGTH, 0);
		wchar_t display[1024] = {};
		GetLocaleInfoEx(locale, LOCALE_SLOCALIZEDDISPLAYNAME, display, 1024);
		display[1023] = 0;
		name = String::utf16(reinterpret_cast<const char16_t *>(display));
	}
	return name;
}

namespace {

// Keys that keep their physical code whatever the layout. On a French layout the unshifted 1 key
// types &, yet KEY_1 stays KEY_1.
bool dsw_layout_independent(Key p_code) {
	return (p_code >= Key::KEY_0 && p_code <= Key::KEY_9) || p_code == Key::PRINT || p_code == Key::KP_ADD || p_code == Key::KP_5;
}

} // namespace

// The path is physical key, scan code, virtual key, character. With a French layout active,
// physical Q leads to virtual key A, so the result is A with the same modifier bits. If the scan
// code or the virtual key is missing, the physical key is returned as it came.
Key DisplayServerWindows::keyboard_get_keycode_from_physical(Key p_keycode) const {
	const uint32_t modifiers = uint32_t(p_keycode) & 0x7F000000;
	const Key code = Key(uint32_t(p_keycode) & 0x7FFFFF);
	if (dsw_layout_independent(code)) {
		return p_keycode;
	}
	const uint32_t sc = WindowsKeyMap::key_to_scancode(code);
	if (sc == 0) {
		return p_keycode;
	}
	const HKL layout = GetKeyboardLayout(0);
	const UINT vk = MapVirtualKeyExA(sc, MAPVK_VSC_TO_VK, layout);
	if (vk == 0) {
		return p_keycode;
	}
	// A dead key is flagged in the top bit of the result; the mask drops the flag and leaves the
	// accent character.
	uint32_t c = MapVirtualKeyExA(vk, MAPVK_VK_TO_CHAR, layout) & 0x7FFF;
	if (c >= 32 && c <= 127) {
		if (c == '[' || c == ']') {
			c += 32; // The brace codes.
		}
		return Key(c | modifiers);
	}
	return Key(uint32_t(WindowsKeyMap::vk_to_key(vk)) | modifiers);
}

// The label may lie outside ASCII, so the key is translated to text with a cleared key state, as
// if no modifier were held.
Key DisplayServerWindows::keyboard_get_label_from_physical(Key p_keycode) const {
	const uint32_t modifiers = uint32_t(p_keycode) & 0x7F000000;
	const Key code = Key(uint32_t(p_keycode) & 0x7FFFFF);
	if (dsw_layout_independent(code)) {
		return p_keycode;
	}
	const uint32_t sc = WindowsKeyMap::key_to_scancode(code);
	if (sc == 0) {
		return p_keycode;
	}
	const Key keycode2 = WindowsKeyMap::vk_to_key(MapVirtualKeyA(sc, MAPVK_VSC_TO_VK));
	BYTE state[256] = {};
	WCHAR chars[256] = {};
	// Flag 4 leaves the system's keyboard state alone, so that a dead key the user has just typed
	// isn't disturbed. A negative count means a dead key, zero no text.
	const int count = ToUnicodeEx(MapVirtualKeyA(sc, MAPVK_VSC_TO_VK_EX), sc, state, chars, 255, 4, GetKeyboardLayout(0));
	if (count <= 0) {
		return p_keycode;
	}
	const String text = String::utf16(reinterpret_cast<const char16_t *>(chars), MIN(count, 255));
	if (text.is_empty()) {
		return p_keycode;
	}
	const char32_t u = text[0];
	// Enter yields character 13, a control code with nothing to show, so its virtual key names it;
	// a plain é becomes É.
	return Key(uint32_t((u < 32 || u == 127) ? keycode2 : Key(char_to_upper(u))) | modifiers);
}

// --- Tablet drivers ---

int DisplayServerWindows::tablet_get_driver_count() const {
	return tablet_drivers.size();
}

String DisplayServerWindows::tablet_get_driver_name(int p_driver) const {
	if (p_driver < 0 || p_driver >= tablet_drivers.size()) {
		return String();
	}
	return tablet_drivers[p_driver];
}

void DisplayServerWindows::tablet_set_current_driver(const String &p_driver) {
	if (tablet_get_driver_count() == 0) {
		return;
	}
	String driver = p_driver;
	if (driver == "auto") {
		driver = (windows_ink_available && !windows_ink_disabled) ? "winink" : "dummy";
	}
	for (int i = 0; i < tablet_get_driver_count(); i++) {
		if (driver == tablet_get_driver_name(i)) {
			// _handle_mouse_move drops the motion of a window with this flag set, so a flag left
			// from the former driver would silence the mouse.
			for (auto &E : windows) {
				E.value().suppress_mouse_move = false;
			}
			current_tablet_driver = driver;
			return;
		}
	}
	ERR_PRINT("Unknown tablet driver " + p_driver + ".");
}

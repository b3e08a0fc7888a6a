// The key buffer, key events and the input method.
//
// The window procedure only copies key messages, with the modifiers held at that moment,
// into a fixed buffer; _process_key_events turns them into events after the pump. Only then
// is it known whether a WM_CHAR follows a key press: Windows posts the character right after
// the key, and the two make one event carrying both the key and its text. Characters outside
// the basic plane arrive as two UTF-16 units; each path keeps its own pending high surrogate
// so that halves from different paths are never joined.
//
// The key label is the character the key types without modifiers on the current layout,
// asked of ToUnicodeEx with an empty keyboard state.

#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/string/print_string.h"
#include "platform/windows/neutral/key_mapping_windows.h"

namespace {

BYTE dsw_keyboard_state[256];
char16_t dsw_char_pending_high = 0;
char16_t dsw_key_pending_high = 0;

bool dsw_held(BYTE p_state) {
	return p_state & 0x80;
}

// Joins UTF-16 units into code points. False when the unit makes no character (yet).
bool dsw_join_surrogates(char16_t p_unit, char16_t &r_pending, char32_t &r_code_point) {
	if (p_unit >= 0xD800 && p_unit <= 0xDBFF) {
		if (r_pending != 0) {
			print_error("invalid utf16 surrogate input");
		}
		r_pending = p_unit;
		return false;
	}
	if (p_unit >= 0xDC00 && p_unit <= 0xDFFF) {
		if (r_pending == 0) {
			print_error("invalid utf16 surrogate input");
			return false;
		}
		r_code_point = (char32_t(r_pending) << 10) + p_unit - 0x35FDC00;
		r_pending = 0;
		return true;
	}
	r_code_point = p_unit;
	r_pending = 0;
	return true;
}

// The unmodified character of a key on the current layout, which may replace the keycode of
// a punctuation key and names its label.
void dsw_lookup_label(uint32_t p_scan_code, bool p_extended, bool p_oem, Key &r_keycode, Key &r_label) {
	r_label = r_keycode;
	if (p_extended) {
		return;
	}
	BYTE state[256] = {};
	WCHAR chars[256] = {};
	const int count = ToUnicodeEx(MapVirtualKeyA(p_scan_code, MAPVK_VSC_TO_VK_EX), p_scan_code, state, chars, 255, 4, GetKeyboardLayout(0));
	if (count <= 0) {
		return;
	}
	const String text = String::utf16(reinterpret_cast<const char16_t *>(chars), MIN(count, 255));
	if (text.is_empty()) {
		return;
	}
	const char32_t u = text[0];
	if (p_oem && u >= 0x20 && u <= 0x7E) {
		r_keycode = Key(char_to_upper(u));
	}
	r_label = (u < 32 || u == 127) ? r_keycode : Key(char_to_upper(u));
}

void dsw_apply_modifiers(InputEventKey *p_event, const DisplayServerWindows::BufferedKeyEvent &p_k, Key p_keycode) {
	if (p_keycode != Key::SHIFT) {
		p_event->set_shift_pressed(p_k.shift);
	}
	if (p_keycode != Key::ALT) {
		p_event->set_alt_pressed(p_k.alt);
	}
	if (p_keycode != Key::CTRL) {
		p_event->set_ctrl_pressed(p_k.control);
	}
	if (p_keycode != Key::META) {
		p_event->set_meta_pressed(p_k.meta);
	}
}

} // namespace

uint64_t DisplayServerWindows::_read_modifier_state() {
	uint64_t mods = 0;
	if (!GetKeyboardState(dsw_keyboard_state)) {
		return mods;
	}
	if (dsw_held(dsw_keyboard_state[VK_LSHIFT]) || dsw_held(dsw_keyboard_state[VK_RSHIFT])) {
		mods |= MOD_BIT_SHIFT;
	}
	if (dsw_held(dsw_keyboard_state[VK_LCONTROL]) || dsw_held(dsw_keyboard_state[VK_RCONTROL])) {
		mods |= MOD_BIT_CTRL;
	}
	if (dsw_held(dsw_keyboard_state[VK_LMENU]) || dsw_held(dsw_keyboard_state[VK_RMENU])) {
		mods |= MOD_BIT_ALT;
	}
	if (dsw_held(dsw_keyboard_state[VK_RMENU])) {
		mods |= MOD_BIT_ALTGR;
	}
	if (dsw_held(dsw_keyboard_state[VK_LWIN]) || dsw_held(dsw_keyboard_state[VK_RWIN])) {
		mods |= MOD_BIT_META;
	}
	return mods;
}

void DisplayServerWindows::_buffer_key_message(WindowID p_window, UINT uMsg, WPARAM wParam, LPARAM lParam) {
	// A full buffer loses the message (reported the way the message switch reports it).
	bool full = true;
	do {
		ERR_BREAK(key_event_pos >= KEY_EVENT_BUFFER_SIZE);
		full = false;
	} while (false);
	if (full) {
		return;
	}
	const uint64_t mods = _read_modifier_state();
	BufferedKeyEvent &k = key_event_buffer[key_event_pos];
	k.window_id = p_window;
	k.alt = mods & MOD_BIT_ALT;
	k.shift = mods & MOD_BIT_SHIFT;
	k.control = mods & MOD_BIT_CTRL;
	k.meta = mods & MOD_BIT_META;
	k.altgr = mods & MOD_BIT_ALTGR;
	k.message = uMsg == WM_SYSKEYDOWN ? WM_KEYDOWN : (uMsg == WM_SYSKEYUP ? WM_KEYUP : uMsg);
	k.wparam = wParam;
	k.lparam = lParam;
	key_event_pos++;
}

bool DisplayServerWindows::_handle_key_message(WindowID p_window, UINT uMsg, WPARAM wParam, LPARAM lParam) {
	if (uMsg != WM_CHAR) {
		WindowData &wd = windows[p_window];
		if (wd.ime_swallow_next_keyup && (uMsg == WM_KEYUP || uMsg == WM_SYSKEYUP)) {
			wd.ime_swallow_next_keyup = false;
			return false;
		}
		if (wd.ime_composing) {
			return false;
		}
		if (mouse_mode == MOUSE_MODE_CAPTURED && wParam == VK_F4 && (_read_modifier_state() & MOD_BIT_ALT) &&
				(uMsg == WM_KEYDOWN || uMsg == WM_SYSKEYDOWN)) {
			// Alt+F4 cannot reach the system while the mouse is captured.
			_send_window_event(wd, WINDOW_EVENT_CLOSE_REQUEST);
			if (!windows.has(p_window)) {
				return false;
			}
		}
	}
	_buffer_key_message(p_window, uMsg, wParam, lParam);
	return true;
}

LRESULT DisplayServerWindows::_handle_ime_message(WindowID p_window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool &r_handled) {
	(void)hWnd;
	(void)wParam;
	(void)lParam;
	WindowData &wd = windows[p_window];
	r_handled = true;
	switch (uMsg) {
		case WM_IME_STARTCOMPOSITION:
			if (wd.ime_active) {
				wd.ime_composing = true;
				// The key press that opened the composition belongs to the IME.
				if (key_event_pos > 0) {
					key_event_pos--;
				}
			}
			return 0;
		case WM_IME_ENDCOMPOSITION:
			if (wd.ime_active) {
				wd.ime_composing = false;
				wd.ime_swallow_next_keyup = true;
			}
			return 0;
		case WM_IME_COMPOSITION: {
			const POINT at = { LONG(wd.ime_position.x), LONG(wd.ime_position.y) };
			CANDIDATEFORM form = {};
			form.dwIndex = 0;
			form.dwStyle = CFS_CANDIDATEPOS;
			form.ptCurrentPos = at;
			ImmSetCandidateWindow(wd.ime_context, &form);
			form.dwStyle = CFS_EXCLUDE;
			form.rcArea = { at.x, at.y, at.x, at.y };
			ImmSetCandidateWindow(wd.ime_context, &form);
			if (wd.ime_active) {
				SetCaretPos(at.x, at.y);
				MainLoop *main_loop = OS::get_singleton()->get_main_loop();
				if (main_loop != nullptr) {
					main_loop->notification(MainLoop::NOTIFICATION_OS_IME_UPDATE);
				}
			}
			r_handled = false; // The committed text arrives as WM_CHAR.
			return 0;
		}
		case WM_IME_NOTIFY:
		default:
			return 0;
	}
}

void DisplayServerWindows::_process_key_events() {
	Input *input = Input::get_singleton();
	for (int i = 0; i < key_event_pos; i++) {
		const BufferedKeyEvent &k = key_event_buffer[i];
		const uint32_t sc = uint32_t((k.lparam >> 16) & 0xFF);
		const bool extended = (k.lparam >> 24) & 1;

		if (k.message == WM_CHAR) {
			// A character that follows a key press was given to that key's event.
			if (WindowsKeyMap::is_extended_vk(uint32_t(k.wparam)) || (i > 0 && key_event_buffer[i - 1].message != WM_CHAR)) {
				continue;
			}
			char32_t code_point = 0;
			if (!dsw_join_surrogates(char16_t(k.wparam), dsw_char_pending_high, code_point)) {
				continue;
			}
			const UINT vk = MapVirtualKeyA(sc, MAPVK_VSC_TO_VK);
			const bool oem = vk >= 0xB8 && vk <= 0xE6;
			Key keycode = WindowsKeyMap::vk_to_key(vk);
			const Key physical = WindowsKeyMap::scancode_to_key(sc, extended);
			Key label;
			dsw_lookup_label(sc, extended, oem, keycode, label);

			Ref<InputEventKey> ke;
			ke.instantiate();
			ke->set_window_id(k.window_id);
			dsw_apply_modifiers(ke.ptr(), k, keycode);
			ke->set_pressed(true);
			ke->set_keycode(keycode);
			ke->set_physical_keycode(physical);
			ke->set_key_label(label);
			ke->set_unicode((code_point < 32 || code_point == 127) ? 0 : code_point);
			if (ke->get_unicode() != 0 && k.altgr && windows.has(k.window_id) && windows[k.window_id].ime_active) {
				ke->set_alt_pressed(false);
				ke->set_ctrl_pressed(false);
			}
			if (input != nullptr) {
				input->parse_input_event(ke);
			}
		} else if (k.message == WM_KEYDOWN || k.message == WM_KEYUP) {
			Ref<InputEventKey> ke;
			ke.instantiate();
			ke->set_window_id(k.window_id);
			ke->set_pressed(k.message == WM_KEYDOWN);
			Key keycode = WindowsKeyMap::vk_to_key(uint32_t(k.wparam));
			if (extended && k.wparam == VK_RETURN) {
				keycode = Key::KP_ENTER;
			}
			const bool oem = k.wparam >= 0xB8 && k.wparam <= 0xE6;
			const Key physical = WindowsKeyMap::scancode_to_key(sc, extended);
			const KeyLocation location = WindowsKeyMap::scancode_to_location(sc, extended);
			Key label;
			dsw_lookup_label(sc, extended, oem, keycode, label);
			dsw_apply_modifiers(ke.ptr(), k, keycode);
			ke->set_keycode(keycode);
			ke->set_physical_keycode(physical);
			ke->set_location(location);
			ke->set_key_label(label);

			if (i + 1 < key_event_pos && key_event_buffer[i + 1].message == WM_CHAR) {
				char32_t code_point = 0;
				if (!dsw_join_surrogates(char16_t(key_event_buffer[i + 1].wparam), dsw_key_pending_high, code_point)) {
					continue;
				}
				ke->set_unicode((code_point < 32 || code_point == 127) ? 0 : code_point);
			}
			if (ke->get_unicode() != 0 && k.altgr && windows.has(k.window_id) && windows[k.window_id].ime_active) {
				ke->set_alt_pressed(false);
				ke->set_ctrl_pressed(false);
			}
			ke->set_echo(k.message == WM_KEYDOWN && ((k.lparam >> 30) & 1));
			if (input != nullptr) {
				input->parse_input_event(ke);
			}
		}
	}
	key_event_pos = 0;
}

// --- IME ---

void DisplayServerWindows::window_set_ime_active(const bool p_active, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (p_active) {
		wd.ime_active = true;
		ImmAssociateContext(wd.hWnd, wd.ime_context);
		CreateCaret(wd.hWnd, nullptr, 1, 1);
		window_set_ime_position(Point2i(int32_t(wd.ime_position.x), int32_t(wd.ime_position.y)), p_window);
	} else {
		ImmAssociateContext(wd.hWnd, nullptr);
		DestroyCaret();
		wd.ime_active = false;
	}
}

void DisplayServerWindows::window_set_ime_position(const Point2i &p_pos, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	wd.ime_position = Vector2(p_pos);
	HIMC context = ImmGetContext(wd.hWnd);
	if (context == nullptr) {
		return;
	}
	COMPOSITIONFORM form = {};
	form.dwStyle = CFS_POINT;
	form.ptCurrentPos = { p_pos.x, p_pos.y };
	ImmSetCompositionWindow(context, &form);
	ImmReleaseContext(wd.hWnd, context);
}

namespace {

String dsw_composition_string(HIMC p_context) {
	const LONG bytes = ImmGetCompositionStringW(p_context, GCS_COMPSTR, nullptr, 0);
	if (bytes <= 0) {
		return String();
	}
	Vector<char16_t> units;
	units.resize(bytes / 2 + 1);
	ImmGetCompositionStringW(p_context, GCS_COMPSTR, units.ptrw(), DWORD(bytes));
	return String::utf16(units.ptr(), bytes / 2);
}

} // namespace

Point2i DisplayServerWindows::ime_get_selection() const {
	MutexLock lock(mutex);
	const WindowID window = _get_input_window();
	if (!windows.has(window) || !windows[window].ime_active) {
		return Point2i();
	}
	HIMC context = windows[window].ime_context;
	const int32_t cursor = ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
	const LONG bytes = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
	if (bytes <= 0) {
		return Point2i();
	}
	Vector<char16_t> units;
	units.resize(bytes / 2 + 1);
	ImmGetCompositionStringW(context, GCS_COMPSTR, units.ptrw(), DWORD(bytes));
	// Count characters, not units: a surrogate pair is one.
	int32_t count = 0;
	for (int32_t i = 0; i < bytes / 2; i++) {
		int32_t last = i;
		if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < bytes / 2) {
			last = i + 1;
		}
		if (last >= cursor) {
			break;
		}
		count++;
		i = last;
	}
	return Point2i(count, 0);
}

String DisplayServerWindows::ime_get_text() const {
	MutexLock lock(mutex);
	const WindowID window = _get_input_window();
	if (!windows.has(window) || !windows[window].ime_active) {
		return String();
	}
	return dsw_composition_string(windows[window].ime_context);
}

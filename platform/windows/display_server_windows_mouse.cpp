// Mouse messages, the mouse queries and the mouse modes.
//
// Positions in events are client pixels of the event's window. Motion goes to the input
// window (the newest popup, else the window that last gained focus), so that a popup sees
// the mouse moving over the window below it; a button release goes to the window where the
// press began. The Win32 capture is held while any button is down, so that a drag that
// leaves the window still ends in it.
//
// In captured mode relative motion comes from raw input, which reports motion past the
// screen edge; without it the cursor is put back on the window's centre after every move
// and the move that recentring causes is dropped.

#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/input/input_event.h"

namespace {

// Windows marks the mouse messages it synthesizes from touch with this signature.
bool dsw_is_touch_synthesized() {
	const LPARAM extra = GetMessageExtraInfo();
	// The low byte is left out of the comparison because it varies; its bit 0x80 tells touch from
	// pen.
	return (uint64_t(extra) & 0xFFFFFF00) == 0xFF515700 && (extra & 0x80);
}

bool dsw_emulating_mouse_from_touch() {
	Input *input = Input::get_singleton();
	return input != nullptr && input->is_emulating_mouse_from_touch();
}

template <typename T>
void dsw_set_modifiers(T *p_event, uint64_t p_mods) {
	p_event->set_ctrl_pressed(p_mods & DisplayServerWindows::MOD_BIT_CTRL);
	p_event->set_shift_pressed(p_mods & DisplayServerWindows::MOD_BIT_SHIFT);
	p_event->set_alt_pressed(p_mods & DisplayServerWindows::MOD_BIT_ALT);
	p_event->set_meta_pressed(p_mods & DisplayServerWindows::MOD_BIT_META);
}

void dsw_parse_event(const Ref<InputEvent> &p_event) {
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		input->parse_input_event(p_event);
	}
}

} // namespace

DisplayServer::WindowID DisplayServerWindows::_get_input_window() const {
	if (!open_popups.is_empty()) {
		return open_popups.back()->get();
	}
	return last_active_window;
}

void DisplayServerWindows::_refresh_cursor() {
	// CURSOR_MAX forces cursor_set_shape to load the cursor again.
	const CursorShape shape = current_cursor_shape;
	current_cursor_shape = CURSOR_MAX;
	cursor_set_shape(shape);
}

// Drops motion that reaches the engine by another way, then updates the hovered window, builds the
// motion event and sends it to the input window. Relative motion is the distance from
// last_mouse_position, which this method, the raw input handler, warp_mouse and
// _update_real_mouse_position all write.
LRESULT DisplayServerWindows::_handle_mouse_move(WindowID p_window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
	if (windows[p_window].suppress_mouse_move || (mouse_mode == MOUSE_MODE_CAPTURED && raw_input_active) ||
			(dsw_emulating_mouse_from_touch() && dsw_is_touch_synthesized())) {
		return DefWindowProcW(hWnd, uMsg, wParam, lParam);
	}

	// The window under the mouse: its frame does not count.
	const Point2i mouse = mouse_get_position();
	WindowID over = get_window_at_screen_position(mouse);
	if (windows.has(over)) {
		const WindowData &over_wd = windows[over];
		if (!Rect2i(window_get_position(over), Size2i(over_wd.width, over_wd.height)).has_point(mouse)) {
			over = INVALID_WINDOW_ID;
		}
	}
	// The old window gets its exit before the new one gets its enter. In captured mode neither is
	// sent, but hovered_window still follows, so that the state is right when the mode ends.
	if (over != hovered_window) {
		if (mouse_mode != MOUSE_MODE_CAPTURED) {
			if (hovered_window != INVALID_WINDOW_ID && windows.has(hovered_window)) {
				_send_window_event(windows[hovered_window], WINDOW_EVENT_MOUSE_EXIT);
			}
			if (over != INVALID_WINDOW_ID && windows.has(over)) {
				_send_window_event(windows[over], WINDOW_EVENT_MOUSE_ENTER);
			}
		}
		_refresh_cursor();
		hovered_window = over;
		_track_mouse_leave(hWnd);
	}
	// The enter and exit events above may lead to a window being closed, so the id is checked
	// again before a reference to its data is taken.
	if (!windows.has(p_window)) {
		return 0;
	}
	WindowData &wd = windows[p_window];
	if (!wd.focused && mouse_mode == MOUSE_MODE_CAPTURED) {
		return DefWindowProcW(hWnd, uMsg, wParam, lParam);
	}

	WindowID receiver = p_window;
	// A window that can't take focus keeps its own motion; motion over the others is redirected to
	// the input window if there is one.
	if (!wd.no_focus) {
		const WindowID input_window = _get_input_window();
		if (input_window != INVALID_WINDOW_ID) {
			receiver = input_window;
		}
	}

	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_window_id(receiver);
	dsw_set_modifiers(mm.ptr(), _read_modifier_state());
	// Tablets come later: the pen state follows the left button.
	wd.pen_tilt = Vector2();
	wd.pen_pressure = (wParam & MK_LBUTTON) ? 1.0f : 0.0f;
	wd.pen_state_inverted = false;
	mm->set_pressure(wd.pen_pressure);
	mm->set_tilt(wd.pen_tilt);
	mm->set_pen_inverted(wd.pen_state_inverted);
	mm->set_button_mask(mouse_get_button_state());
	// Coordinates are signed 16-bit values. During a drag past the left edge x = -5 arrives as
	// 65531, and only the cast to int16_t brings back -5.
	Vector2 position(float(int16_t(LOWORD(lParam))), float(int16_t(HIWORD(lParam))));
	mm->set_position(position);
	mm->set_global_position(position);

	if (mouse_mode == MOUSE_MODE_CAPTURED) {
		// In an 800 by 600 window the centre is (400, 300). A move to (410, 295) gives a relative
		// motion of (10, -5), and SetCursorPos then causes a second message at (400, 300), which
		// is dropped. Without that the way back would be reported as motion too.
		const Point2i center(wd.width / 2, wd.height / 2);
		last_mouse_position = center;
		if (Point2i(int32_t(position.x), int32_t(position.y)) == center) {
			// The move that recentring caused.
			capture_center = center;
			return 0;
		}
		capture_center = Point2i(int32_t(position.x), int32_t(position.y));
		POINT pos = { center.x, center.y };
		ClientToScreen(wd.hWnd, &pos);
		SetCursorPos(pos.x, pos.y);
	}

	Input *input = Input::get_singleton();
	if (input != nullptr) {
		mm->set_velocity(input->get_last_mouse_velocity());
		mm->set_screen_velocity(mm->get_velocity());
	}
	// After the mouse has left the window the old position means nothing. Taking the present one
	// makes the first relative motion zero instead of a jump.
	if (last_mouse_position_invalid) {
		last_mouse_position = Point2i(int32_t(position.x), int32_t(position.y));
		last_mouse_position_invalid = false;
	}
	// Computed before the position is converted for the receiver, so that both ends of the
	// distance are client pixels of p_window.
	const Vector2 relative = position - Vector2(last_mouse_position);
	mm->set_relative(relative);
	mm->set_screen_relative(relative);
	last_mouse_position = Point2i(int32_t(position.x), int32_t(position.y));

	if (receiver != p_window && windows.has(receiver)) {
		// From the pixels of the window below to those of the receiver: with p_window at (500,
		// 300) and a popup at (520, 340), the point (30, 50) becomes (10, 10).
		position += Vector2(window_get_position(p_window) - window_get_position(receiver));
		mm->set_position(position);
		mm->set_global_position(position);
	}
	dsw_parse_event(mm);
	return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Turns a button or wheel message into one event, or two for the wheel. A press raises
// mouse_capture_count and records its window; a release lowers the count and goes to the recorded
// window. The wheel leaves the count alone.
LRESULT DisplayServerWindows::_handle_mouse_button(WindowID p_window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
	if ((uMsg == WM_LBUTTONDOWN || uMsg == WM_LBUTTONUP) && dsw_emulating_mouse_from_touch() && dsw_is_touch_synthesized()) {
		return DefWindowProcW(hWnd, uMsg, wParam, lParam);
	}

	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_window_id(p_window);
	bool pressed = true;
	MouseButton button = MouseButton::NONE;
	bool double_click = false;
	const bool wheel = uMsg == WM_MOUSEWHEEL || uMsg == WM_MOUSEHWHEEL;
	const int16_t delta = int16_t(HIWORD(wParam));
	// <windows.h> defines XBUTTON1 and XBUTTON2 as macros, which hide the engine's names.
	const MouseButton x_button = HIWORD(wParam) == 1 /* XBUTTON1 */ ? MouseButton(8) : MouseButton(9);
	switch (uMsg) {
		case WM_LBUTTONDOWN:
		case WM_LBUTTONUP:
		case WM_LBUTTONDBLCLK:
			button = MouseButton::LEFT;
			pressed = uMsg != WM_LBUTTONUP;
			double_click = uMsg == WM_LBUTTONDBLCLK;
			break;
		case WM_RBUTTONDOWN:
		case WM_RBUTTONUP:
		case WM_RBUTTONDBLCLK:
			button = MouseButton::RIGHT;
			pressed = uMsg != WM_RBUTTONUP;
			double_click = uMsg == WM_RBUTTONDBLCLK;
			break;
		case WM_MBUTTONDOWN:
		case WM_MBUTTONUP:
		case WM_MBUTTONDBLCLK:
			button = MouseButton::MIDDLE;
			pressed = uMsg != WM_MBUTTONUP;
			double_click = uMsg == WM_MBUTTONDBLCLK;
			break;
		case WM_XBUTTONDOWN:
		case WM_XBUTTONUP:
		case WM_XBUTTONDBLCLK:
			button = x_button;
			pressed = uMsg != WM_XBUTTONUP;
			double_click = uMsg == WM_XBUTTONDBLCLK;
			break;
		case WM_MOUSEWHEEL:
			// The sign of delta picks the direction, and it is opposite for the two wheels:
			// positive is up on one and right on the other. A delta of zero is turned away further
			// down.
			button = delta > 0 ? MouseButton::WHEEL_UP : MouseButton::WHEEL_DOWN;
			break;
		case WM_MOUSEHWHEEL:
			button = delta < 0 ? MouseButton::WHEEL_LEFT : MouseButton::WHEEL_RIGHT;
			break;
		default:
			return DefWindowProcW(hWnd, uMsg, wParam, lParam);
	}
	if (wheel) {
		if (delta == 0) {
			return 0;
		}
		// One notch is a delta of 120, so a fine wheel that reports -60 gives a factor of 0.5. The
		// direction is already in the button index, hence the absolute value.
		mb->set_factor(float(Math::abs(double(delta) / double(WHEEL_DELTA))));
	}
	mb->set_pressed(pressed);
	mb->set_button_index(button);
	mb->set_double_click(double_click);
	dsw_set_modifiers(mb.ptr(), _read_modifier_state());

	BitField<MouseButtonMask> mask = mouse_get_button_state();
	if (wheel) {
		// The system keeps no key state for a wheel, so its bit is added by hand. The release
		// below takes the mask without it.
		mask.set_flag(mouse_button_to_mask(button));
	}
	mb->set_button_mask(mask);

	Vector2 position(float(int16_t(LOWORD(lParam))), float(int16_t(HIWORD(lParam))));
	// Without raw input the cursor is put back on the centre after each move, so the message's own
	// position is replaced by the last one recorded.
	if (mouse_mode == MOUSE_MODE_CAPTURED && !raw_input_active) {
		position = Vector2(last_mouse_position);
	}
	if (!wheel) {
		if (pressed) {
			// Two buttons down make the count 2; releasing one leaves 1 and the drag goes on,
			// releasing the other gives 0 and ends the capture. In captured mode the capture
			// belongs to the mode, so it is neither taken nor released here.
			mouse_capture_count++;
			if (mouse_capture_count > 0 && mouse_mode != MOUSE_MODE_CAPTURED) {
				SetCapture(hWnd);
			}
		} else {
			mouse_capture_count--;
			// The real button state is asked as well, since a release that never arrived would
			// leave the count too high and the capture held for ever.
			if (mouse_capture_count <= 0 || mouse_get_button_state().is_empty()) {
				if (mouse_mode != MOUSE_MODE_CAPTURED) {
					ReleaseCapture();
				}
				// A release whose press was not seen would take the count to -1, and the next
				// press would then not capture.
				mouse_capture_count = 0;
			}
		}
	} else {
		// Wheel messages carry screen coordinates.
		POINT pt = { LONG(position.x), LONG(position.y) };
		ScreenToClient(hWnd, &pt);
		position = Vector2(float(pt.x), float(pt.y));
	}
	mb->set_position(position);
	mb->set_global_position(position);

	if (pressed) {
		button_press_window = p_window;
	} else if (button_press_window != INVALID_WINDOW_ID) {
		// The window that got the press must also get the release, or its button would stay
		// pressed. The record is cleared once it is used.
		mb->set_window_id(button_press_window);
		button_press_window = INVALID_WINDOW_ID;
	}
	dsw_parse_event(mb);

	if (wheel) {
		// A wheel notch is a press and its release at once.
		// Built field by field: a copy through the class database needs the class registered.
		Ref<InputEventMouseButton> release;
		release.instantiate();
		release->set_window_id(p_window);
		release->set_device(mb->get_device());
		release->set_ctrl_pressed(mb->is_ctrl_pressed());
		release->set_shift_pressed(mb->is_shift_pressed());
		release->set_alt_pressed(mb->is_alt_pressed());
		release->set_meta_pressed(mb->is_meta_pressed());
		release->set_position(mb->get_position());
		release->set_global_position(mb->get_global_position());
		release->set_button_index(mb->get_button_index());
		release->set_factor(mb->get_factor());
		release->set_button_mask(mouse_get_button_state());
		release->set_pressed(false);
		dsw_parse_event(release);
	}
	return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// If this window is still the hovered one, the mouse has left to no other window. If
// _handle_mouse_move has already moved the hover elsewhere, its exit was dealt with there and only
// the tracking of the new window is renewed.
void DisplayServerWindows::_handle_mouse_leave(WindowID p_window) {
	if (hovered_window == p_window) {
		last_mouse_position_invalid = true;
		hovered_window = INVALID_WINDOW_ID;
		_send_window_event(windows[p_window], WINDOW_EVENT_MOUSE_EXIT);
	} else if (hovered_window != INVALID_WINDOW_ID && windows.has(hovered_window)) {
		_track_mouse_leave(windows[hovered_window].hWnd);
	}
}

// Raw input serves two ends: keyboard packets supply a Shift release that Windows drops, and mouse
// packets supply relative motion in captured mode. Each packet is also passed on to
// DefWindowProcW, except when the buffer can't be allocated.
LRESULT DisplayServerWindows::_handle_raw_input(WindowID p_window, HWND hWnd, WPARAM wParam, LPARAM lParam) {
	if (!raw_input_active) {
		return DefWindowProcW(hWnd, WM_INPUT, wParam, lParam);
	}
	UINT size = 0;
	// With a null buffer the call only writes the size that is needed.
	GetRawInputData(HRAWINPUT(lParam), RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER));
	if (size == 0) {
		return DefWindowProcW(hWnd, WM_INPUT, wParam, lParam);
	}
	Vector<uint8_t> buffer;
	if (buffer.resize(size) != OK) {
		return 0;
	}
	if (GetRawInputData(HRAWINPUT(lParam), RID_INPUT, buffer.ptrw(), &size, sizeof(RAWINPUTHEADER)) != size) {
		OutputDebugStringA("GetRawInputData does not return correct size !\n");
	}
	// Never read past what was delivered, whatever the header claims.
	if (size_t(buffer.size()) < sizeof(RAWINPUTHEADER)) {
		return DefWindowProcW(hWnd, WM_INPUT, wParam, lParam);
	}
	const RAWINPUT *raw = reinterpret_cast<const RAWINPUT *>(buffer.ptr());
	const uint64_t mods = _read_modifier_state();
	// The packet holds a header and one member of a union, so the length is checked for the member
	// about to be read, not for the whole of RAWINPUT.
	if (raw->header.dwType == RIM_TYPEKEYBOARD && size_t(buffer.size()) >= sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD)) {
		const RAWKEYBOARD &kb = raw->data.keyboard;
		// Windows drops the release of one Shift key while the other is held.
		if (kb.VKey == VK_SHIFT && (kb.Flags & RI_KEY_BREAK) && (GetAsyncKeyState(VK_SHIFT) & 0x8000)) {
			bool full = true;
			// ERR_BREAK needs a loop to leave. When the buffer is full it reports the error and
			// full stays true, so the event is dropped rather than written past the end.
			do {
				ERR_BREAK(key_event_pos >= KEY_EVENT_BUFFER_SIZE);
				full = false;
			} while (false);
			if (!full) {
				BufferedKeyEvent &k = key_event_buffer[key_event_pos++];
				k.window_id = p_window;
				k.alt = mods & MOD_BIT_ALT;
				k.control = mods & MOD_BIT_CTRL;
				k.meta = mods & MOD_BIT_META;
				k.altgr = mods & MOD_BIT_ALTGR;
				k.shift = false;
				k.message = WM_KEYUP;
				k.wparam = VK_SHIFT;
				// Laid out as in a real WM_KEYUP: the scan code starts at bit 16, and bits 30 and
				// 31 say that the key was down and is going up. Right Shift, scan code 0x36, gives
				// 0xC0360000.
				k.lparam = LPARAM(int32_t(uint32_t(kb.MakeCode | 0xC000) << 16));
			}
		}
	} else if (raw->header.dwType == RIM_TYPEMOUSE && mouse_mode == MOUSE_MODE_CAPTURED && size_t(buffer.size()) >= sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE)) {
		const RAWMOUSE &mouse = raw->data.mouse;
		WindowData &wd = windows[p_window];
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_window_id(p_window);
		dsw_set_modifiers(mm.ptr(), mods);
		mm->set_pressure((mouse.usButtonFlags & RI_MOUSE_LEFT_BUTTON_DOWN) ? 1.0f : 0.0f);
		mm->set_button_mask(mouse_get_button_state());
		const Point2i center(wd.width / 2, wd.height / 2);
		POINT pos = { center.x, center.y };
		ClientToScreen(wd.hWnd, &pos);
		// The visible cursor is pinned to the centre so that it can't wander out of the window.
		// Raw motion is measured at the device, so this move adds nothing to it.
		SetCursorPos(pos.x, pos.y);
		mm->set_position(Vector2(center));
		mm->set_global_position(Vector2(center));
		mm->set_velocity(Vector2());
		mm->set_screen_velocity(Vector2());
		Vector2 relative;
		if (mouse.usFlags == MOUSE_MOVE_RELATIVE) {
			relative = Vector2(float(mouse.lLastX), float(mouse.lLastY));
		} else if (mouse.usFlags == MOUSE_MOVE_ABSOLUTE) {
			const double w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
			const double h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
			const double l = GetSystemMetrics(SM_XVIRTUALSCREEN);
			const double t = GetSystemMetrics(SM_YVIRTUALSCREEN);
			// Absolute devices report 0 to 65535 over the whole virtual screen. With a width of
			// 1920 and a left edge at 0, the value 32768 gives 32768 * 1920 / 65536 - 1 = 959.
			const float x = float((double(mouse.lLastX) - 65536.0 / w) * w / 65536.0 + l);
			const float y = float((double(mouse.lLastY) - 65536.0 / h) * h / 65536.0 + t);
			POINT coords = { LONG(x), LONG(y) };
			ScreenToClient(wd.hWnd, &coords);
			// An absolute packet holds a place, not a distance, so the motion is the difference
			// from the place of the packet before, kept in client pixels.
			relative = Vector2(float(coords.x - last_mouse_position.x), float(coords.y - last_mouse_position.y));
			last_mouse_position = Point2i(coords.x, coords.y);
		}
		mm->set_relative(relative);
		mm->set_screen_relative(relative);
		// Packets with only a button change have no motion and send no event; the buttons arrive
		// through their own messages.
		if ((wd.focused || wd.is_popup) && relative != Vector2()) {
			dsw_parse_event(mm);
		}
	}
	return DefWindowProcW(hWnd, WM_INPUT, wParam, lParam);
}

// Brings the stored position and Input's back in line with the real cursor. With the cursor
// outside the client area nothing changes, so the last position inside it stays.
void DisplayServerWindows::_update_real_mouse_position(WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	const WindowData &wd = windows[p_window];
	POINT pt;
	if (!GetCursorPos(&pt) || !ScreenToClient(wd.hWnd, &pt)) {
		return;
	}
	if (pt.x > 0 && pt.y > 0 && pt.x <= wd.width && pt.y <= wd.height) {
		last_mouse_position = Point2i(pt.x, pt.y);
		last_mouse_position_invalid = false;
		Input *input = Input::get_singleton();
		if (input != nullptr) {
			input->set_mouse_position(Vector2(float(pt.x), float(pt.y)));
		}
	}
}

Point2i DisplayServerWindows::mouse_get_position() const {
	POINT p;
	GetCursorPos(&p);
	MutexLock lock(mutex);
	// Windows counts from the corner of the primary screen, so a screen to its left has negative
	// x. With a screens origin of -1920, a cursor at -1900 is returned as 20.
	return Point2i(p.x, p.y) - get_screens_origin();
}

BitField<MouseButtonMask> DisplayServerWindows::mouse_get_button_state() const {
	BitField<MouseButtonMask> mask;
	// GetKeyState sets the top bit while a button is down, which makes the result negative. It
	// follows the messages already taken from the queue, so it fits the message being handled.
	if (GetKeyState(VK_LBUTTON) < 0) {
		mask.set_flag(MouseButtonMask::LEFT);
	}
	if (GetKeyState(VK_RBUTTON) < 0) {
		mask.set_flag(MouseButtonMask::RIGHT);
	}
	if (GetKeyState(VK_MBUTTON) < 0) {
		mask.set_flag(MouseButtonMask::MIDDLE);
	}
	if (GetKeyState(VK_XBUTTON1) < 0) {
		mask.set_flag(MouseButtonMask::MB_XBUTTON1);
	}
	if (GetKeyState(VK_XBUTTON2) < 0) {
		mask.set_flag(MouseButtonMask::MB_XBUTTON2);
	}
	return mask;
}

void DisplayServerWindows::warp_mouse(const Point2i &p_position) {
	MutexLock lock(mutex);
	const WindowID window = _get_input_window();
	if (!windows.has(window)) {
		return;
	}
	if (mouse_mode == MOUSE_MODE_CAPTURED) {
		// The cursor has to stay at the centre in this mode, so only the recorded position moves.
		last_mouse_position = p_position;
		return;
	}
	POINT p = { p_position.x, p_position.y };
	ClientToScreen(windows[window].hWnd, &p);
	SetCursorPos(p.x, p.y);
}

// --- Mouse modes ---

void DisplayServerWindows::_register_raw_input(WindowID p_window) {
	raw_input_active = true;
	RAWINPUTDEVICE devices[2] = {};
	// Without a target window, raw input goes to whichever window has the keyboard focus.
	HWND target = (p_window != INVALID_WINDOW_ID && windows.has(p_window)) ? windows[p_window].hWnd : nullptr;
	devices[0].usUsagePage = 0x01;
	devices[0].usUsage = 0x02; // The mouse.
	devices[0].hwndTarget = target;
	devices[1].usUsagePage = 0x01;
	devices[1].usUsage = 0x06; // The keyboard.
	devices[1].hwndTarget = target;
	// Mouse and keyboard are registered in one call. If it fails, raw_input_active turns false and
	// captured mode falls back to recentring in _handle_mouse_move.
	if (!RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE))) {
		raw_input_active = false;
	}
}

void DisplayServerWindows::_apply_mouse_mode(MouseMode p_mode) {
	if (p_mode == MOUSE_MODE_HIDDEN || p_mode == MOUSE_MODE_CAPTURED || p_mode == MOUSE_MODE_CONFINED_HIDDEN) {
		// Only the first hiding stores the cursor that was shown; going from one hidden mode to
		// another leaves the stored one in place.
		if (hidden_cursor_previous == nullptr) {
			hidden_cursor_previous = SetCursor(nullptr);
		} else {
			SetCursor(nullptr);
		}
	}
	if (windows.has(MAIN_WINDOW_ID) && (p_mode == MOUSE_MODE_CAPTURED || p_mode == MOUSE_MODE_CONFINED || p_mode == MOUSE_MODE_CONFINED_HIDDEN)) {
		WindowID window = _get_input_window();
		if (!windows.has(window)) {
			window = MAIN_WINDOW_ID;
		}
		HWND hwnd = windows[window].hWnd;
		RECT clip;
		GetClientRect(hwnd, &clip);
		// ClipCursor wants screen coordinates. In a RECT left and top lie next to each other, as
		// do right and bottom, so each pair can be converted in place as a POINT.
		ClientToScreen(hwnd, reinterpret_cast<POINT *>(&clip.left));
		ClientToScreen(hwnd, reinterpret_cast<POINT *>(&clip.right));
		ClipCursor(&clip);
		if (p_mode == MOUSE_MODE_CAPTURED) {
			capture_center = window_get_size(MAIN_WINDOW_ID) / 2;
			POINT pos = { capture_center.x, capture_center.y };
			ClientToScreen(hwnd, &pos);
			SetCursorPos(pos.x, pos.y);
			SetCapture(hwnd);
			_register_raw_input(window);
		} else if (p_mode == MOUSE_MODE_CONFINED) {
			_refresh_cursor();
		}
	} else {
		ReleaseCapture();
		ClipCursor(nullptr);
		// Raw input stays registered in the free modes, just without a fixed window, because
		// _handle_raw_input still needs the keyboard packets for the Shift release.
		_register_raw_input(INVALID_WINDOW_ID);
		if (p_mode == MOUSE_MODE_VISIBLE || p_mode == MOUSE_MODE_CONFINED) {
			_refresh_cursor();
		}
	}
}

void DisplayServerWindows::_refresh_mouse_mode() {
	MutexLock lock(mutex);
	const MouseMode wanted = mouse_mode_override_enabled ? mouse_mode_override : mouse_mode_base;
	if (wanted == mouse_mode) {
		return;
	}
	// Stored before it is applied: _refresh_cursor ends in cursor_set_shape, which reads
	// mouse_mode to decide whether a cursor may be shown.
	mouse_mode = wanted;
	_apply_mouse_mode(wanted);
}

void DisplayServerWindows::mouse_set_mode(MouseMode p_mode) {
	ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	if (p_mode == mouse_mode_base) {
		return;
	}
	// Kept even while the override is enabled, and takes effect once the override is switched off.
	mouse_mode_base = p_mode;
	_refresh_mouse_mode();
}

void DisplayServerWindows::mouse_set_mode_override(MouseMode p_mode) {
	ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	if (p_mode == mouse_mode_override) {
		return;
	}
	mouse_mode_override = p_mode;
	_refresh_mouse_mode();
}

void DisplayServerWindows::mouse_set_mode_override_enabled(bool p_override_enabled) {
	if (p_override_enabled == mouse_mode_override_enabled) {
		return;
	}
	mouse_mode_override_enabled = p_override_enabled;
	_refresh_mouse_mode();
}

// --- Cursors ---

namespace {

// Indexed by CursorShape, so the order must follow that enum.
const LPCSTR dsw_system_cursors[DisplayServer::CURSOR_MAX] = {
	IDC_ARROW, IDC_IBEAM, IDC_HAND, IDC_CROSS, IDC_WAIT, IDC_APPSTARTING, IDC_SIZEALL, IDC_ARROW,
	IDC_NO, IDC_SIZENS, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZEALL, IDC_SIZENS, IDC_SIZEWE, IDC_HELP
};

} // namespace

void DisplayServerWindows::cursor_set_shape(CursorShape p_shape) {
	MutexLock lock(mutex);
	ERR_FAIL_INDEX(p_shape, CURSOR_MAX);
	if (p_shape == current_cursor_shape) {
		return;
	}
	if (mouse_mode == MOUSE_MODE_VISIBLE || mouse_mode == MOUSE_MODE_CONFINED) {
		if (custom_cursor_sources.has(p_shape)) {
			SetCursor(custom_cursors[p_shape]);
		} else {
			SetCursor(LoadCursorA(hInstance, dsw_system_cursors[p_shape]));
		}
	}
	// Recorded even when the mode hides the cursor, so that _refresh_cursor can show the right
	// shape when it becomes visible again.
	current_cursor_shape = p_shape;
}

// A null image goes back to the system cursor. The same image and hotspot as before reuse the
// cursor already made; anything else builds a new one and destroys the old. custom_cursor_sources
// holds the image and hotspot for each shape, and its having an entry is what makes
// cursor_set_shape choose the custom cursor.
void DisplayServerWindows::cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	MutexLock lock(mutex);
	ERR_FAIL_INDEX(p_shape, CURSOR_MAX);
	if (p_cursor.is_null()) {
		if (custom_cursors[p_shape] != nullptr) {
			DestroyIcon(custom_cursors[p_shape]);
		}
		custom_cursors[p_shape] = nullptr;
		// Erased before the refresh, or cursor_set_shape would still find the entry and set a null
		// cursor.
		custom_cursor_sources.erase(p_shape);
		_refresh_cursor();
		return;
	}
	if (custom_cursor_sources.has(p_shape)) {
		const Vector<Variant> &source = custom_cursor_sources[p_shape];
		if (source[0] == Variant(static_cast<const Object *>(p_cursor.ptr())) && source[1] == Variant(p_hotspot)) {
			cursor_set_shape(p_shape);
			return;
		}
		custom_cursor_sources.erase(p_shape);
	}
	Ref<Image> image = _get_cursor_image_from_resource(p_cursor, p_hotspot);
	ERR_FAIL_COND(image.is_null());
	const int width = image->get_width();
	const int height = image->get_height();

	BITMAPV5HEADER header = {};
	header.bV5Size = sizeof(header);
	header.bV5Width = width;
	// A negative height puts the top row first, so that bits[i] follows the image: at a width of
	// 32, i = 33 is the pixel (1, 1).
	header.bV5Height = -height;
	header.bV5Planes = 1;
	header.bV5BitCount = 32;
	header.bV5Compression = BI_BITFIELDS;
	header.bV5RedMask = 0x00FF0000;
	header.bV5GreenMask = 0x0000FF00;
	header.bV5BlueMask = 0x000000FF;
	header.bV5AlphaMask = 0xFF000000;
	HDC dc = GetDC(nullptr);
	uint32_t *bits = nullptr;
	HBITMAP color = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&header), DIB_RGB_COLORS, reinterpret_cast<void **>(&bits), nullptr, 0);
	HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
	// A wholly transparent image makes no cursor. The shape keeps a null handle, and setting that
	// handle shows nothing, which is what such an image asks for.
	bool fully_transparent = true;
	if (color != nullptr && bits != nullptr) {
		for (int i = 0; i < width * height; i++) {
			const Color c = image->get_pixel(i % width, i / width);
			bits[i] = c.to_argb32();
			fully_transparent = fully_transparent && c.a == 0.0f;
		}
	}
	if (custom_cursors[p_shape] != nullptr) {
		DestroyIcon(custom_cursors[p_shape]);
	}
	custom_cursors[p_shape] = nullptr;
	if (!fully_transparent && color != nullptr) {
		ICONINFO info = {};
		// FALSE makes a cursor instead of an icon; only then is the hotspot used.
		info.fIcon = FALSE;
		info.xHotspot = DWORD(p_hotspot.x);
		info.yHotspot = DWORD(p_hotspot.y);
		info.hbmMask = mask;
		info.hbmColor = color;
		custom_cursors[p_shape] = CreateIconIndirect(&info);
	}
	Vector<Variant> source;
	source.push_back(Variant(static_cast<const Object *>(p_cursor.ptr())));
	source.push_back(p_hotspot);
	custom_cursor_sources[p_shape] = source;
	if (p_shape == current_cursor_shape && (mouse_mode == MOUSE_MODE_VISIBLE || mouse_mode == MOUSE_MODE_CONFINED)) {
		SetCursor(custom_cursors[p_shape]);
	}
	// CreateIconIndirect makes its own copies of both bitmaps, so these are still owned here and
	// would leak if they weren't deleted.
	if (color != nullptr) {
		DeleteObject(color);
	}
	if (mask != nullptr) {
		DeleteObject(mask);
	}
	ReleaseDC(nullptr, dc);
}

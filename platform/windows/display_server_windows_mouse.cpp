// Mouse messages, the mouse queries and the mouse modes.
//
// Positions in events are client pixels of the event's window. Motion goes to the input
// window (the newest popup, else the window that last gained focus), so that a popup sees
// the mouse moving over the window below it; a button release goes to the window where the
// press began. The Win32 capture is held while any button is down, so that a drag that
// leaves the window still ends in it.
//
// In captured mode the cursor is put back on the window's centre after every move and the
// move that recentring causes is dropped; relative motion is measured from the centre.
// Raw mouse input, which reports motion past the screen edge, is not read yet.

#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/input/input_event.h"

namespace {

// Windows marks the mouse messages it synthesizes from touch with this signature.
bool dsw_is_touch_synthesized() {
	const LPARAM extra = GetMessageExtraInfo();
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
	if (!windows.has(p_window)) {
		return 0;
	}
	WindowData &wd = windows[p_window];
	if (!wd.focused && mouse_mode == MOUSE_MODE_CAPTURED) {
		return DefWindowProcW(hWnd, uMsg, wParam, lParam);
	}

	WindowID receiver = p_window;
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
	Vector2 position(float(int16_t(LOWORD(lParam))), float(int16_t(HIWORD(lParam))));
	mm->set_position(position);
	mm->set_global_position(position);

	if (mouse_mode == MOUSE_MODE_CAPTURED) {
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
	if (last_mouse_position_invalid) {
		last_mouse_position = Point2i(int32_t(position.x), int32_t(position.y));
		last_mouse_position_invalid = false;
	}
	const Vector2 relative = position - Vector2(last_mouse_position);
	mm->set_relative(relative);
	mm->set_screen_relative(relative);
	last_mouse_position = Point2i(int32_t(position.x), int32_t(position.y));

	if (receiver != p_window && windows.has(receiver)) {
		position += Vector2(window_get_position(p_window) - window_get_position(receiver));
		mm->set_position(position);
		mm->set_global_position(position);
	}
	dsw_parse_event(mm);
	return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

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
		mb->set_factor(float(Math::abs(double(delta) / double(WHEEL_DELTA))));
	}
	mb->set_pressed(pressed);
	mb->set_button_index(button);
	mb->set_double_click(double_click);
	dsw_set_modifiers(mb.ptr(), _read_modifier_state());

	BitField<MouseButtonMask> mask = mouse_get_button_state();
	if (wheel) {
		mask.set_flag(mouse_button_to_mask(button));
	}
	mb->set_button_mask(mask);

	Vector2 position(float(int16_t(LOWORD(lParam))), float(int16_t(HIWORD(lParam))));
	if (mouse_mode == MOUSE_MODE_CAPTURED && !raw_input_active) {
		position = Vector2(last_mouse_position);
	}
	if (!wheel) {
		if (pressed) {
			mouse_capture_count++;
			if (mouse_capture_count > 0 && mouse_mode != MOUSE_MODE_CAPTURED) {
				SetCapture(hWnd);
			}
		} else {
			mouse_capture_count--;
			if (mouse_capture_count <= 0 || mouse_get_button_state().is_empty()) {
				if (mouse_mode != MOUSE_MODE_CAPTURED) {
					ReleaseCapture();
				}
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

void DisplayServerWindows::_handle_mouse_leave(WindowID p_window) {
	if (hovered_window == p_window) {
		last_mouse_position_invalid = true;
		hovered_window = INVALID_WINDOW_ID;
		_send_window_event(windows[p_window], WINDOW_EVENT_MOUSE_EXIT);
	} else if (hovered_window != INVALID_WINDOW_ID && windows.has(hovered_window)) {
		_track_mouse_leave(windows[hovered_window].hWnd);
	}
}

void DisplayServerWindows::_register_raw_input() {
	// Raw input is read once captured-mode motion needs it; until then the recentring path
	// measures relative motion.
	raw_input_active = false;
}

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
	return Point2i(p.x, p.y) - get_screens_origin();
}

BitField<MouseButtonMask> DisplayServerWindows::mouse_get_button_state() const {
	BitField<MouseButtonMask> mask;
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
		last_mouse_position = p_position;
		return;
	}
	POINT p = { p_position.x, p_position.y };
	ClientToScreen(windows[window].hWnd, &p);
	SetCursorPos(p.x, p.y);
}

// --- Mouse modes ---

void DisplayServerWindows::_apply_mouse_mode() {
	const WindowID window = _get_input_window();
	const bool hide = mouse_mode == MOUSE_MODE_HIDDEN || mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED_HIDDEN;
	if (windows.has(window) && (mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED || mouse_mode == MOUSE_MODE_CONFINED_HIDDEN)) {
		const WindowData &wd = windows[window];
		RECT clip;
		GetClientRect(wd.hWnd, &clip);
		ClientToScreen(wd.hWnd, reinterpret_cast<POINT *>(&clip.left));
		ClientToScreen(wd.hWnd, reinterpret_cast<POINT *>(&clip.right));
		ClipCursor(&clip);
		if (mouse_mode == MOUSE_MODE_CAPTURED) {
			const Point2i center(wd.width / 2, wd.height / 2);
			POINT pos = { center.x, center.y };
			ClientToScreen(wd.hWnd, &pos);
			SetCursorPos(pos.x, pos.y);
			SetCapture(wd.hWnd);
		}
	} else {
		ReleaseCapture();
		ClipCursor(nullptr);
	}
	if (hide) {
		if (hidden_cursor_previous == nullptr) {
			hidden_cursor_previous = SetCursor(nullptr);
		} else {
			SetCursor(nullptr);
		}
	} else if (hidden_cursor_previous != nullptr) {
		hidden_cursor_previous = nullptr;
		_refresh_cursor();
	}
}

void DisplayServerWindows::mouse_set_mode(MouseMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), MOUSE_MODE_MAX);
	MutexLock lock(mutex);
	mouse_mode_base = p_mode;
	const MouseMode effective = mouse_mode_override_enabled ? mouse_mode_override : mouse_mode_base;
	if (effective == mouse_mode) {
		return;
	}
	mouse_mode = effective;
	_apply_mouse_mode();
}

void DisplayServerWindows::mouse_set_mode_override(MouseMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), MOUSE_MODE_MAX);
	MutexLock lock(mutex);
	mouse_mode_override = p_mode;
	mouse_set_mode(mouse_mode_base);
}

void DisplayServerWindows::mouse_set_mode_override_enabled(bool p_override_enabled) {
	MutexLock lock(mutex);
	mouse_mode_override_enabled = p_override_enabled;
	mouse_set_mode(mouse_mode_base);
}

void DisplayServerWindows::cursor_set_shape(CursorShape p_shape) {
	MutexLock lock(mutex);
	ERR_FAIL_INDEX(int(p_shape), CURSOR_MAX);
	if (p_shape == current_cursor_shape) {
		return;
	}
	current_cursor_shape = p_shape;
	if (mouse_mode != MOUSE_MODE_VISIBLE && mouse_mode != MOUSE_MODE_CONFINED) {
		return;
	}
	static const LPCTSTR system_cursors[CURSOR_MAX] = {
		IDC_ARROW, IDC_IBEAM, IDC_HAND, IDC_CROSS, IDC_WAIT, IDC_APPSTARTING, IDC_SIZEALL, IDC_ARROW,
		IDC_NO, IDC_SIZENS, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZEALL, IDC_SIZENS, IDC_SIZEWE, IDC_HELP
	};
	if (cursors[p_shape] == nullptr) {
		cursors[p_shape] = LoadCursor(nullptr, system_cursors[p_shape]);
	}
	SetCursor(cursors[p_shape]);
}

// Touch contacts and Windows Ink pens.
//
// Touch contacts become screen touches and drags; a contact is tracked from its down to its
// up, so a repeated down or a stray up makes no event. Pens, through the pointer messages,
// become mouse buttons and motion with pressure, tilt and the eraser; while a pen is over a
// window the mouse messages Windows synthesizes from it are ignored. WinTab tablets are not
// read.

#include "platform/windows/display_server_windows.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/os/os.h"

namespace {

// Both touch and pen events leave through here. Without an Input singleton the event is dropped.
void dsw_touch_parse(const Ref<InputEvent> &p_event) {
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		input->parse_input_event(p_event);
	}
}

// Buttons of a pointer message's flags: the last one present names the button, all of
// them make the mask.
MouseButton dsw_pointer_buttons(uint32_t p_flags, BitField<MouseButtonMask> &r_mask) {
	// The rows are tested in order and later ones overwrite the index. Flags of 0x30 match the
	// first two rows, so the mask holds buttons 1 and 2 and the returned button is 2. With no
	// match the result is NONE and the mask is left as it was.
	static const struct {
		uint32_t flag;
		int32_t button;
	} buttons[] = { { 0x10, 1 }, { 0x20, 2 }, { 0x40, 3 }, { 0x80, 8 }, { 0x100, 9 } };
	MouseButton index = MouseButton::NONE;
	for (const auto &b : buttons) {
		if (p_flags & b.flag) {
			index = MouseButton(b.button);
			r_mask.set_flag(mouse_button_to_mask(index));
		}
	}
	return index;
}

} // namespace

// active_touches maps each contact that is down to its last position. The map is changed before
// the event goes out, so a handler that leads back here already finds the new state.
void DisplayServerWindows::_emit_touch(WindowID p_window, bool p_pressed, float p_x, float p_y, int32_t p_index) {
	if (active_touches.has(p_index) == p_pressed) {
		return; // A second down, or the up of a contact that is not down.
	}
	if (p_pressed) {
		active_touches.insert(p_index, Vector2(p_x, p_y));
	} else {
		active_touches.erase(p_index);
	}
	Ref<InputEventScreenTouch> event;
	event.instantiate();
	event->set_index(p_index);
	event->set_window_id(p_window);
	event->set_pressed(p_pressed);
	event->set_position(Vector2(p_x, p_y));
	dsw_touch_parse(event);
}

// Reports movement only for a contact that _emit_touch has recorded as down, and only when the
// position changed, since Windows may repeat a resting contact.
void DisplayServerWindows::_emit_touch_drag(WindowID p_window, float p_x, float p_y, int32_t p_index) {
	Vector2 *previous = active_touches.getptr(p_index);
	if (previous == nullptr || *previous == Vector2(p_x, p_y)) {
		return;
	}
	Ref<InputEventScreenDrag> event;
	event.instantiate();
	event->set_window_id(p_window);
	event->set_index(p_index);
	event->set_position(Vector2(p_x, p_y));
	// The difference must be taken before the stored position is overwritten. Going from (100, 50)
	// to (104, 47) gives (4, -3), and the next drag is measured from (104, 47).
	event->set_relative(Vector2(p_x, p_y) - *previous);
	event->set_screen_relative(event->get_relative());
	*previous = Vector2(p_x, p_y);
	dsw_touch_parse(event);
}

// One message carries several contacts, their number in the low word of wParam. The paths that
// give up pass the message to DefWindowProcW, which also closes the touch handle; the path that
// handles it must close the handle itself.
LRESULT DisplayServerWindows::_handle_touch(WindowID p_window, HWND hWnd, WPARAM wParam, LPARAM lParam) {
	const UINT count = LOWORD(wParam);
	if (count == 0) {
		return DefWindowProcW(hWnd, WM_TOUCH, wParam, lParam);
	}
	Vector<TOUCHINPUT> records;
	if (records.resize(count) != OK) {
		ERR_PRINT("Parameter \"mem\" is null.");
		return DefWindowProcW(hWnd, WM_TOUCH, wParam, lParam);
	}
	if (!GetTouchInputInfo(HTOUCHINPUT(lParam), count, records.ptrw(), sizeof(TOUCHINPUT))) {
		return DefWindowProcW(hWnd, WM_TOUCH, wParam, lParam);
	}
	for (const TOUCHINPUT &ti : records) {
		// Touch coordinates come in hundredths of a screen pixel: 64050 becomes 640, which is then
		// made relative to the client area.
		POINT point = { ti.x / 100, ti.y / 100 };
		ScreenToClient(hWnd, &point);
		if (ti.dwFlags & TOUCHEVENTF_MOVE) {
			_emit_touch_drag(p_window, float(point.x), float(point.y), int32_t(ti.dwID));
		} else if (ti.dwFlags & (TOUCHEVENTF_DOWN | TOUCHEVENTF_UP)) {
			_emit_touch(p_window, ti.dwFlags & TOUCHEVENTF_DOWN, float(point.x), float(point.y), int32_t(ti.dwID));
		}
	}
	CloseTouchInputHandle(HTOUCHINPUT(lParam));
	return 0;
}

// Decides whether a pointer message is treated as a pen. While the mouse is captured with raw
// input the answer is no, and _handle_pointer leaves the message to DefWindowProcW.
// windows_ink_available is tested before get_pointer_type is called.
bool DisplayServerWindows::_is_pen_message(WPARAM wParam) const {
	if ((mouse_mode == MOUSE_MODE_CAPTURED && raw_input_active) || current_tablet_driver != "winink" || !windows_ink_available) {
		return false;
	}
	POINTER_INPUT_TYPE type = PT_POINTER;
	return get_pointer_type(LOWORD(wParam), &type) && type == PT_PEN;
}

// Pen state is kept per pointer id, which is the low word of wParam. Entering resets the pressed
// button, down records it, up consumes it and leaving resets it again.
LRESULT DisplayServerWindows::_handle_pointer(WindowID p_window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
	const int64_t id = LOWORD(wParam);
	// Handled before the pen test, so the window's mouse messages are let through again even if
	// the mouse mode or tablet driver changed while the pen was over it.
	if (uMsg == WM_POINTERLEAVE) {
		pen_pressed_button[id] = MouseButton::NONE;
		windows[p_window].suppress_mouse_move = false;
		return 0;
	}
	if (!_is_pen_message(wParam)) {
		return DefWindowProcW(hWnd, uMsg, wParam, lParam);
	}
	if (uMsg == WM_POINTERENTER) {
		pen_pressed_button[id] = MouseButton::NONE;
		windows[p_window].suppress_mouse_move = true;
		return 0;
	}
	const uint32_t flags = HIWORD(wParam);
	const uint64_t mods = _read_modifier_state();

	if (uMsg == WM_POINTERDOWN || uMsg == WM_POINTERUP) {
		Ref<InputEventMouseButton> mb;
		mb.instantiate();
		mb->set_window_id(p_window);
		BitField<MouseButtonMask> mask;
		MouseButton button = dsw_pointer_buttons(flags, mask);
		mb->set_button_mask(mask);
		mb->set_ctrl_pressed(mods & MOD_BIT_CTRL);
		mb->set_shift_pressed(mods & MOD_BIT_SHIFT);
		mb->set_alt_pressed(mods & MOD_BIT_ALT);
		mb->set_meta_pressed(mods & MOD_BIT_META);
		// The words are signed, because monitors left of or above the primary one have negative
		// coordinates: a low word of 0xFF38 is -200, not 65336.
		POINT coords = { int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)) };

		// A pen press outside the open popups closes them, as a mouse click does.
		if (OS::get_singleton()->get_ticks_msec() - last_popup_open_time > 250) {
			const Point2i pos = Point2i(coords.x, coords.y) - get_screens_origin();
			WindowID candidate = INVALID_WINDOW_ID;
			// Goes from the newest popup to the oldest and stops at the first one containing the
			// press. With A, B and C open, a press in A leaves B as the candidate; a press outside
			// them all leaves A.
			for (List<WindowID>::Element *E = open_popups.back(); E != nullptr; E = E->prev()) {
				const Rect2i rect(window_get_position_with_decorations(E->get()), window_get_size_with_decorations(E->get()));
				const Rect2i safe = window_get_popup_safe_rect(E->get());
				if (rect.has_point(pos) || (safe != Rect2i() && safe.has_point(pos))) {
					break;
				}
				candidate = E->get();
			}
			if (candidate != INVALID_WINDOW_ID && windows.has(candidate)) {
				_send_window_event(windows[candidate], WINDOW_EVENT_CLOSE_REQUEST);
			}
		}
		// The close request runs handlers that may have deleted the window receiving this press.
		if (!windows.has(p_window)) {
			return 0;
		}
		if (uMsg == WM_POINTERDOWN) {
			mb->set_pressed(true);
			const LONG now = GetMessageTime();
			// A second press of the same button within the system's double-click time and height
			// makes a double click: with a limit of 500 ms, presses at 1000 and 1200 qualify.
			if (pen_press_time.has(id) && pen_previous_button[id] == button && Math::abs(coords.y - pen_press_position[id].y) < GetSystemMetrics(SM_CYDOUBLECLK) &&
					now - pen_press_time[id] < LONG(GetDoubleClickTime())) {
				mb->set_double_click(true);
				pen_press_time[id] = 0;
			} else {
				pen_press_time[id] = now;
				pen_previous_button[id] = button;
				pen_press_position[id] = Vector2(float(coords.x), float(coords.y));
			}
			pen_pressed_button[id] = button;
		} else {
			if (!pen_pressed_button.has(id)) {
				return 0;
			}
			mb->set_pressed(false);
			// The flags of an up message no longer name the button just released, so the one
			// remembered at the down is reported. The mask set above still tells which buttons
			// remain held.
			button = pen_pressed_button[id];
			pen_pressed_button[id] = MouseButton::NONE;
		}
		mb->set_button_index(button);
		// Converted only now, because the popup test above needs screen coordinates.
		ScreenToClient(hWnd, &coords);
		mb->set_position(Vector2(float(coords.x), float(coords.y)));
		mb->set_global_position(mb->get_position());
		dsw_touch_parse(mb);
		return 0;
	}

	// WM_POINTERUPDATE.
	POINTER_PEN_INFO info = {};
	if (!get_pointer_pen_info(uint32_t(id), &info)) {
		return DefWindowProcW(hWnd, uMsg, wParam, lParam);
	}
	// The pen moves the hover state just as the mouse does: the old window gets its exit before
	// the new one gets its enter. A captured mouse sends neither.
	if (hovered_window != p_window) {
		if (mouse_mode != MOUSE_MODE_CAPTURED) {
			if (hovered_window != INVALID_WINDOW_ID && windows.has(hovered_window)) {
				_send_window_event(windows[hovered_window], WINDOW_EVENT_MOUSE_EXIT);
			}
			_send_window_event(windows[p_window], WINDOW_EVENT_MOUSE_ENTER);
		}
		_refresh_cursor();
		hovered_window = p_window;
		_track_mouse_leave(hWnd);
	}
	if (!windows.has(p_window)) {
		return 0;
	}
	WindowData &wd = windows[p_window];
	if (!wd.focused && mouse_mode == MOUSE_MODE_CAPTURED) {
		return DefWindowProcW(hWnd, uMsg, wParam, lParam);
	}
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_window_id(p_window);
	// Pen pressure runs from 0 to 1024, so 512 becomes 0.5. A pen that reports none counts as full
	// pressure while the flag of button 1 is set, and as zero otherwise.
	if (info.penMask & PEN_MASK_PRESSURE) {
		mm->set_pressure(float(info.pressure / 1024.0));
	} else {
		mm->set_pressure((flags & 0x10) ? 1.0f : 0.0f);
	}
	// Tilt is given in degrees from -90 to 90 and scaled to -1 to 1, so 45 becomes 0.5.
	if ((info.penMask & PEN_MASK_TILT_X) && (info.penMask & PEN_MASK_TILT_Y)) {
		mm->set_tilt(Vector2(float(info.tiltX / 90.0), float(info.tiltY / 90.0)));
	}
	mm->set_pen_inverted(info.penFlags & (PEN_FLAG_INVERTED | PEN_FLAG_ERASER));
	mm->set_ctrl_pressed(mods & MOD_BIT_CTRL);
	mm->set_shift_pressed(mods & MOD_BIT_SHIFT);
	mm->set_alt_pressed(mods & MOD_BIT_ALT);
	mm->set_meta_pressed(mods & MOD_BIT_META);
	BitField<MouseButtonMask> mask;
	dsw_pointer_buttons(flags, mask);
	mm->set_button_mask(mask);
	POINT coords = { int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)) };
	ScreenToClient(hWnd, &coords);
	const Vector2 position(float(coords.x), float(coords.y));
	mm->set_position(position);
	mm->set_global_position(position);

	// While captured, each movement is measured from the window's centre and the cursor is put
	// back there. In an 800 by 600 client area a pen at (410, 295) gives a relative motion of (10,
	// -5). A message exactly at the centre carries no movement and is dropped.
	if (mouse_mode == MOUSE_MODE_CAPTURED) {
		const Point2i center(wd.width / 2, wd.height / 2);
		last_mouse_position = center;
		if (Point2i(coords.x, coords.y) == center) {
			capture_center = center;
			return 0;
		}
		capture_center = Point2i(coords.x, coords.y);
		POINT c = { center.x, center.y };
		ClientToScreen(hWnd, &c);
		SetCursorPos(c.x, c.y);
	}
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		mm->set_velocity(input->get_last_mouse_velocity());
		mm->set_screen_velocity(mm->get_velocity());
	}
	// After an invalidation the current point becomes the reference, so the first motion is zero
	// instead of a jump.
	if (last_mouse_position_invalid) {
		last_mouse_position = Point2i(coords.x, coords.y);
		last_mouse_position_invalid = false;
	}
	const Vector2 relative = position - Vector2(last_mouse_position);
	mm->set_relative(relative);
	mm->set_screen_relative(relative);
	last_mouse_position = Point2i(coords.x, coords.y);
	// The last position is updated even when nothing is sent, so motion does not jump once the
	// window is focused. The newest popup receives motion without having focus.
	if (wd.focused || window_get_active_popup() == p_window) {
		dsw_touch_parse(mm);
	}
	return 0;
}

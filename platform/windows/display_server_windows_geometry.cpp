// Sizes, positions and modes of one window.
//
// Both fullscreen modes are the same borderless window the size of its monitor; no display
// mode is changed, and the exclusive mode only lacks the one-pixel border. Entering
// fullscreen saves the outer rectangle and the maximized state, leaving it restores both.
// A minimized window answers with the size and position it had before, which the window
// procedure keeps in the record.

#include "platform/windows/display_server_windows.h"

#include "core/string/print_string.h"

#include <dwmapi.h>

// Measures the client area, without frame or title bar. An unknown id or a failed system call
// gives a zero size.
Size2i DisplayServerWindows::window_get_size(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	const WindowData &wd = windows[p_window];
	// Windows has no useful client area to report for a minimized window, so the record answers
	// instead.
	if (wd.minimized) {
		return Size2i(wd.width, wd.height);
	}
	RECT r;
	if (GetClientRect(wd.hWnd, &r)) {
		return Size2i(r.right - r.left, r.bottom - r.top);
	}
	return Size2i();
}

Size2i DisplayServerWindows::window_get_size_with_decorations(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	RECT r;
	if (GetWindowRect(windows[p_window].hWnd, &r)) {
		return Size2i(r.right - r.left, r.bottom - r.top);
	}
	return Size2i();
}

// Takes a client size, as window_get_size returns, while MoveWindow wants the outer size. The
// frame is therefore measured on the live window and added: with an outer size of 816x639 and a
// client size of 800x600 the frame is 16x39, so a request for 1024x768 moves to 1040x807.
void DisplayServerWindows::window_set_size(const Size2i p_size, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	const WindowData &wd = windows[p_window];
	if (wd.embed_parent_hwnd != nullptr) {
		print_line("Embedded window can't be resized.");
		return;
	}
	// The mode dictates the size here. The request is dropped, not kept for a later return to
	// windowed.
	if (wd.fullscreen || wd.maximized) {
		return;
	}
	int w = p_size.x;
	int h = p_size.y;
	RECT outer;
	GetWindowRect(wd.hWnd, &outer);
	if (!wd.borderless) {
		RECT client;
		GetClientRect(wd.hWnd, &client);
		w += (outer.right - outer.left) - (client.right - client.left);
		h += (outer.bottom - outer.top) - (client.bottom - client.top);
	}
	MoveWindow(wd.hWnd, outer.left, outer.top, w, h, TRUE);
}

// Gives the top-left of the client area, not of the frame. Windows coordinates can be negative on
// screens left of or above the primary one; subtracting the screens' origin shifts them into the
// engine's space. With an origin of (-1920, 0), a Windows x of 100 becomes 2020.
Point2i DisplayServerWindows::window_get_position(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), Point2i());
	const WindowData &wd = windows[p_window];
	if (wd.minimized) {
		return Point2i(int32_t(wd.last_position.x), int32_t(wd.last_position.y));
	}
	POINT p = { 0, 0 };
	ClientToScreen(wd.hWnd, &p);
	return Point2i(p.x, p.y) - get_screens_origin();
}

Point2i DisplayServerWindows::window_get_position_with_decorations(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), Point2i());
	const WindowData &wd = windows[p_window];
	if (wd.minimized) {
		return Point2i(int32_t(wd.last_position.x), int32_t(wd.last_position.y));
	}
	RECT r;
	if (GetWindowRect(wd.hWnd, &r)) {
		return Point2i(r.left, r.top) - get_screens_origin();
	}
	return Point2i();
}

// Places the client area at p_position, so window_get_position reads the same point back. The
// outer rectangle is worked out from the frame: a client corner at (100, 100) with a frame 8 wide
// on the left and 31 high on top puts the outer corner at (92, 69).
void DisplayServerWindows::window_set_position(const Point2i &p_position, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.embed_parent_hwnd != nullptr) {
		print_line("Embedded window can't be moved.");
		return;
	}
	if (wd.fullscreen || wd.maximized) {
		return;
	}
	const Point2i p = p_position + get_screens_origin();
	RECT rc = { p.x, p.y, p.x + wd.width, p.y + wd.height };
	// The styles are read from the window itself so that the frame matches what it wears now;
	// FALSE means there is no menu bar to allow for.
	AdjustWindowRectEx(&rc, DWORD(GetWindowLongPtr(wd.hWnd, GWL_STYLE)), FALSE, DWORD(GetWindowLongPtr(wd.hWnd, GWL_EXSTYLE)));
	MoveWindow(wd.hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
	// Written after the move, so it has the last word over anything the window procedure stored
	// during MoveWindow. It is kept in engine coordinates, without the origin.
	windows[p_window].last_position = Vector2(p_position);
	// The window has moved under a cursor that stayed put, so the cursor's place within it is
	// different now.
	_update_real_mouse_position(p_window);
}

// Only records the limit; the window's present size is not touched. A zero size removes the limit,
// and a zero maximum counts as none. Otherwise one axis too large refuses the whole request: with
// a maximum of 800x600, a minimum of 900x100 leaves the old minimum in place.
void DisplayServerWindows::window_set_min_size(const Size2i p_size, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.embed_parent_hwnd != nullptr) {
		print_line("Embedded windows can't have a minimum size.");
		return;
	}
	if ((p_size != Size2i()) && (wd.max_size != Vector2()) && (float(p_size.x) > wd.max_size.x || float(p_size.y) > wd.max_size.y)) {
		ERR_PRINT("Minimum window size can't be larger than maximum window size!");
		return;
	}
	wd.min_size = Vector2(p_size);
}

Size2i DisplayServerWindows::window_get_min_size(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	const Vector2 &s = windows[p_window].min_size;
	return Size2i(int32_t(s.x), int32_t(s.y));
}

void DisplayServerWindows::window_set_max_size(const Size2i p_size, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.embed_parent_hwnd != nullptr) {
		print_line("Embedded windows can't have a maximum size.");
		return;
	}
	// An unset minimum needs no test of its own: it is zero, and no size of zero or more falls
	// below it.
	if ((p_size != Size2i()) && (float(p_size.x) < wd.min_size.x || float(p_size.y) < wd.min_size.y)) {
		ERR_PRINT("Maximum window size can't be smaller than minimum window size!");
		return;
	}
	wd.max_size = Vector2(p_size);
}

Size2i DisplayServerWindows::window_get_max_size(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), Size2i());
	const Vector2 &s = windows[p_window].max_size;
	return Size2i(int32_t(s.x), int32_t(s.y));
}

DisplayServer::WindowMode DisplayServerWindows::window_get_mode(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), WINDOW_MODE_WINDOWED);
	const WindowData &wd = windows[p_window];
	// Fullscreen is tested first because non_exclusive_fullscreen means something only while it is
	// set; window_set_mode leaves that flag true in the other modes.
	if (wd.fullscreen) {
		return wd.non_exclusive_fullscreen ? WINDOW_MODE_FULLSCREEN : WINDOW_MODE_EXCLUSIVE_FULLSCREEN;
	}
	if (wd.minimized) {
		return WINDOW_MODE_MINIMIZED;
	}
	if (wd.maximized) {
		return WINDOW_MODE_MAXIMIZED;
	}
	return WINDOW_MODE_WINDOWED;
}

// Works in up to two stages. A fullscreen window asked for another mode first gets its old
// rectangle back, then goes through the same switch as a window that was never fullscreen. A
// request for fullscreen takes the last part, which saves the rectangle before covering the
// screen.
void DisplayServerWindows::window_set_mode(WindowMode p_mode, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	if (windows[p_window].embed_parent_hwnd != nullptr && p_mode != WINDOW_MODE_WINDOWED) {
		print_line("Embedded window only supports Windowed mode.");
		return;
	}
	// Every call below may run the window procedure, which updates the record: fields are
	// read through the map each time.
	const bool was_fullscreen = windows[p_window].fullscreen;
	// Any mode change forgets an earlier minimize from fullscreen; only the minimized case below
	// sets the flag again.
	windows[p_window].fullscreen_before_minimize = false;
	const bool to_fullscreen = p_mode == WINDOW_MODE_FULLSCREEN || p_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN;

	if (was_fullscreen && !to_fullscreen) {
		WindowData &wd = windows[p_window];
		wd.maximized = wd.maximized_before_fullscreen;
		wd.fullscreen = false;
		wd.non_exclusive_fullscreen = false;
		_update_window_style(p_window, false);
		const WindowData &now = windows[p_window];
		// Copied before ShowWindow, which may run the window procedure and change the record.
		// Without a saved rectangle the last known size is used at the corner of the primary
		// screen.
		RECT target = now.restore_rect_valid ? now.restore_rect : RECT{ 0, 0, now.width, now.height };
		ShowWindow(now.hWnd, SW_RESTORE);
		MoveWindow(windows[p_window].hWnd, target.left, target.top, target.right - target.left, target.bottom - target.top, TRUE);
		// Values of 0 and 1 both mean that pointer trails are off, so only a larger one was
		// switched off on entry and has to be put back. Clearing it keeps the restore from
		// happening twice.
		if (saved_mouse_trails > 1) {
			SystemParametersInfoA(SPI_SETMOUSETRAILS, UINT(saved_mouse_trails), nullptr, 0);
			saved_mouse_trails = 0;
		}
	}

	if (!to_fullscreen) {
		HWND hwnd = windows[p_window].hWnd;
		switch (p_mode) {
			case WINDOW_MODE_WINDOWED:
				// In each case the flags are written after ShowWindow, so they override what the
				// window procedure may have stored during the call.
				ShowWindow(hwnd, SW_SHOWNORMAL);
				windows[p_window].minimized = false;
				windows[p_window].maximized = false;
				break;
			case WINDOW_MODE_MAXIMIZED:
				ShowWindow(hwnd, SW_MAXIMIZE);
				windows[p_window].maximized = true;
				windows[p_window].minimized = false;
				break;
			case WINDOW_MODE_MINIMIZED:
				ShowWindow(hwnd, SW_MINIMIZE);
				windows[p_window].minimized = true;
				// Uses the value taken at the start, since the record's fullscreen flag has
				// already been cleared by now.
				windows[p_window].fullscreen_before_minimize = was_fullscreen;
				windows[p_window].maximized = false;
				break;
			default:
				break;
		}
		windows[p_window].non_exclusive_fullscreen = true;
		_update_window_style(p_window, false);
		return;
	}

	windows[p_window].non_exclusive_fullscreen = p_mode == WINDOW_MODE_FULLSCREEN;
	_update_window_style(p_window, false);
	// Must return before the rectangle is saved below: the window already covers the screen, and
	// saving now would replace the windowed rectangle with the fullscreen one.
	if (windows[p_window].fullscreen) {
		return; // Between the two fullscreen modes only the border changes.
	}
	// Restored first so that GetWindowRect reads the normal rectangle and not a maximized or
	// minimized one.
	if (windows[p_window].minimized || windows[p_window].maximized) {
		ShowWindow(windows[p_window].hWnd, SW_RESTORE);
	}
	{
		WindowData &wd = windows[p_window];
		wd.maximized_before_fullscreen = wd.maximized;
		GetWindowRect(wd.hWnd, &wd.restore_rect);
		wd.restore_rect_valid = true;
	}
	// The screen is picked from where the window stands before it is moved. This call locks the
	// mutex again on the same thread, so the mutex has to be recursive.
	const int screen = window_get_current_screen(p_window);
	const Point2i position = screen_get_position(screen) + get_screens_origin();
	const Size2i size = screen_get_size(screen);
	{
		WindowData &wd = windows[p_window];
		// Set before the move, so that messages sent by MoveWindow already find a fullscreen
		// window in the record.
		wd.minimized = false;
		wd.fullscreen = true;
		wd.maximized = false;
	}
	_update_window_style(p_window, false);
	MoveWindow(windows[p_window].hWnd, position.x, position.y, size.x, size.y, TRUE);

	// Pointer trails are a system-wide setting, so the user's value is kept for the way back. A
	// value of 7 is saved here, set to 0 for fullscreen, and returned to 7 on leaving.
	SystemParametersInfoA(SPI_GETMOUSETRAILS, 0, &saved_mouse_trails, 0);
	if (saved_mouse_trails > 1) {
		SystemParametersInfoA(SPI_SETMOUSETRAILS, 0, nullptr, 0);
	}
}

bool DisplayServerWindows::window_is_maximize_allowed(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	return true;
}

// Finds the index by walking the monitors and counting until the window's own handle turns up. The
// result is passed to screen_get_position and its siblings, so they must number screens in this
// same enumeration order. A window outside every screen gets the nearest one; an unknown id gives
// -1.
int DisplayServerWindows::window_get_current_screen(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), -1);
	const HMONITOR monitor = MonitorFromWindow(windows[p_window].hWnd, MONITOR_DEFAULTTONEAREST);
	struct Search {
		HMONITOR monitor;
		int index;
		int found;
	} search = { monitor, 0, 0 };
	// The callback is a plain function pointer and cannot capture, so its state travels through
	// LPARAM. The enumeration finishes before the call returns, which keeps the local struct valid
	// throughout.
	EnumDisplayMonitors(
			nullptr, nullptr, [](HMONITOR p_monitor, HDC, LPRECT, LPARAM p_data) -> BOOL {
				Search *s = reinterpret_cast<Search *>(p_data);
				if (p_monitor == s->monitor) {
					s->found = s->index;
					// Stops the enumeration; the index is not counted any further.
					return FALSE;
				}
				s->index++;
				return TRUE;
			},
			LPARAM(&search));
	return search.found;
}

void DisplayServerWindows::window_set_current_screen(int p_screen, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	ERR_FAIL_INDEX(p_screen, get_screen_count());
	if (window_get_current_screen(p_window) == p_screen) {
		return;
	}
	const WindowData &wd = windows[p_window];
	if (wd.embed_parent_hwnd != nullptr) {
		print_line("Embedded window can't be moved to another screen.");
		return;
	}
	// MoveWindow takes Windows coordinates, so the origin is added here; the windowed branch
	// leaves that to window_set_position.
	const Point2i screen_position = screen_get_position(p_screen) + get_screens_origin();
	const Size2i screen_size = screen_get_size(p_screen);
	if (wd.fullscreen) {
		MoveWindow(wd.hWnd, screen_position.x, screen_position.y, screen_size.x, screen_size.y, TRUE);
	} else if (wd.maximized) {
		// Windows maximizes onto the monitor the window is on, so it has to be restored and moved
		// across before it is maximized again.
		HWND hwnd = wd.hWnd;
		ShowWindow(hwnd, SW_RESTORE);
		MoveWindow(hwnd, screen_position.x, screen_position.y, screen_size.x, screen_size.y, TRUE);
		ShowWindow(hwnd, SW_MAXIMIZE);
	} else {
		const Rect2i usable = screen_get_usable_rect(p_screen);
		// The distance from the old screen's corner is carried over to the new usable area, then
		// clamped so that a third of the window stays on it. For a 900x600 window and a usable
		// area of 1920x1040 at (1920, 0), an offset of (1700, 200) gives x 3620, which is cut to
		// 1920 + 1920 - 300 = 3540.
		const Point2i offset = window_get_position(p_window) - screen_get_position(window_get_current_screen(p_window));
		Point2i target = offset + usable.position;
		const Point2i high = usable.position + usable.size - window_get_size(p_window) / 3;
		for (int axis = 0; axis < 2; axis++) {
			if (target[axis] < usable.position[axis]) {
				target[axis] = usable.position[axis];
			} else if (target[axis] > high[axis]) {
				target[axis] = high[axis];
			}
		}
		window_set_position(target, p_window);
	}
}

// Estimates the room a title needs: widths add up, and the height is the larger of text and
// buttons. Text of 120x16 beside buttons of 138x30 gives 274x30 with the icon's 16. Windows that
// show no title bar answer zero.
Size2i DisplayServerWindows::window_get_title_size(const String &p_title, WindowID p_window) const {
	MutexLock lock(mutex);
	Size2i size;
	ERR_FAIL_COND_V(!windows.has(p_window), size);
	const WindowData &wd = windows[p_window];
	if (wd.fullscreen || wd.minimized || wd.borderless) {
		return size;
	}
	HDC dc = GetDCEx(wd.hWnd, nullptr, DCX_WINDOW);
	if (dc != nullptr) {
		// Held in a variable so that the buffer outlives the measuring call. Its length is in
		// UTF-16 units, which is what the call counts.
		const Char16String title = p_title.utf16();
		SIZE extent;
		if (GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(title.get_data()), title.length(), &extent)) {
			size = Size2i(extent.cx, extent.cy);
		}
		ReleaseDC(wd.hWnd, dc);
	}
	RECT buttons;
	// If the compositor gives no button bounds, the text and icon alone make up the size.
	if (SUCCEEDED(DwmGetWindowAttribute(wd.hWnd, DWMWA_CAPTION_BUTTON_BOUNDS, &buttons, sizeof(buttons))) && buttons.right - buttons.left > 0) {
		size.x += buttons.right - buttons.left;
		size.y = MAX(size.y, int32_t(buttons.bottom - buttons.top));
	}
	size.x += 16; // Room for the icon; windows get no icon of their own yet.
	return size;
}

void DisplayServerWindows::window_start_drag(WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	const WindowData &wd = windows[p_window];
	if (wd.embed_parent_hwnd != nullptr) {
		return;
	}
	// The mouse capture is let go first, because Windows takes it for its own move loop.
	ReleaseCapture();
	POINT coords;
	GetCursorPos(&coords);
	ScreenToClient(wd.hWnd, &coords);
	SendMessageA(wd.hWnd, WM_SYSCOMMAND, 0xF012, MAKELPARAM(coords.x, coords.y)); // SC_MOVE | HTCAPTION
}

void DisplayServerWindows::window_start_resize(WindowResizeEdge p_edge, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_INDEX(int(p_edge), WINDOW_EDGE_MAX);
	ERR_FAIL_COND(!windows.has(p_window));
	const WindowData &wd = windows[p_window];
	if (wd.embed_parent_hwnd != nullptr) {
		return;
	}
	// Indexed by p_edge, so the order must follow WindowResizeEdge; the range check above guards
	// the lookup. The edge goes into the low bits of SC_SIZE: the bottom right corner, 8, makes
	// 0xF008.
	static const WPARAM edge_codes[WINDOW_EDGE_MAX] = { WMSZ_TOPLEFT, WMSZ_TOP, WMSZ_TOPRIGHT, WMSZ_LEFT, WMSZ_RIGHT, WMSZ_BOTTOMLEFT, WMSZ_BOTTOM, WMSZ_BOTTOMRIGHT };
	ReleaseCapture();
	POINT coords;
	GetCursorPos(&coords);
	ScreenToClient(wd.hWnd, &coords);
	SendMessageA(wd.hWnd, WM_SYSCOMMAND, SC_SIZE | edge_codes[p_edge], MAKELPARAM(coords.x, coords.y));
}

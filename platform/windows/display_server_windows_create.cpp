// Creating one native window.
//
// The record goes into `windows` before CreateWindowExW, because the system calls the
// window procedure during creation; WM_NCCREATE finds the record through the creation
// parameter (a pointer to its hWnd field) and fills the handle in, so every later message
// of creation already belongs to a known window. Ids are taken only on success: the first
// window is always the main window and a failed creation consumes nothing.
//
// Windowed placement keeps at least a third of the window on the usable area of the screen
// it was asked for; fullscreen windows cover their screen, and remember the windowed
// rectangle they would have had so that leaving fullscreen has somewhere to go.

#include "platform/windows/display_server_windows.h"

#include <dwmapi.h>
#include <shellapi.h>

namespace {

// The clamp shared by creation and fullscreen: at least a third of the window stays on
// the usable rectangle, and its top-left never leaves it.
Point2i clamp_to_usable(const Point2i &p_position, const Size2i &p_size, const Rect2i &p_usable) {
	if (p_usable == Rect2i()) {
		return p_position;
	}
	Point2i out = p_position;
	const Point2i low = p_usable.position;
	const Point2i high = p_usable.position + p_usable.size - p_size / 3;
	for (int axis = 0; axis < 2; axis++) {
		if (out[axis] < low[axis]) {
			out[axis] = low[axis];
		} else if (out[axis] > high[axis]) {
			out[axis] = high[axis];
		}
	}
	return out;
}

} // namespace

DisplayServer::WindowID DisplayServerWindows::_create_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent, HWND p_parent_hwnd) {
	const bool fullscreen = p_mode == WINDOW_MODE_FULLSCREEN || p_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN;

	WindowsWindowStyleInputs in;
	in.main_window = next_window_id == MAIN_WINDOW_ID;
	in.fullscreen = fullscreen;
	in.non_exclusive_fullscreen = p_mode == WINDOW_MODE_FULLSCREEN;
	in.borderless = p_flags & (1u << WINDOW_FLAG_BORDERLESS);
	in.resizable = !(p_flags & (1u << WINDOW_FLAG_RESIZE_DISABLED));
	in.minimized = p_mode == WINDOW_MODE_MINIMIZED;
	in.maximized = p_mode == WINDOW_MODE_MAXIMIZED;
	in.no_activate = p_flags & ((1u << WINDOW_FLAG_NO_FOCUS) | (1u << WINDOW_FLAG_POPUP));
	in.embedded = p_parent_hwnd != nullptr;
	const WindowsWindowStyle styles = compute_window_style(in);

	int rq_screen = get_screen_from_rect(Rect2(p_rect));
	if (rq_screen < 0) {
		rq_screen = get_primary_screen();
	}
	Point2i origin;
	{
		MutexLock lock(mutex);
		origin = get_screens_origin();
	}

	RECT outer;
	if (p_parent_hwnd != nullptr) {
		outer = { p_rect.position.x, p_rect.position.y, p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y };
	} else {
		Rect2i placed;
		if (fullscreen) {
			placed = Rect2i(screen_get_position(rq_screen), screen_get_size(rq_screen));
		} else {
			placed = Rect2i(clamp_to_usable(p_rect.position, p_rect.size, screen_get_usable_rect(rq_screen)), p_rect.size);
		}
		outer = { placed.position.x, placed.position.y, placed.position.x + placed.size.x, placed.position.y + placed.size.y };
	}
	OffsetRect(&outer, origin.x, origin.y);
	if (!fullscreen) {
		AdjustWindowRectEx(&outer, styles.style, FALSE, styles.ex_style);
	}

	HWND owner = p_parent_hwnd;
	WindowID transient_parent = INVALID_WINDOW_ID;
	if (p_parent_hwnd == nullptr && p_transient_parent != INVALID_WINDOW_ID) {
		if (windows.has(p_transient_parent)) {
			transient_parent = p_transient_parent;
			owner = p_exclusive ? windows[p_transient_parent].hWnd : nullptr;
		} else {
			ERR_PRINT("Condition \"!windows.has(p_transient_parent)\" is true.");
		}
	}

	const WindowID id = next_window_id;
	WindowData &wd = windows[id];
	HWND hwnd = CreateWindowExW(styles.ex_style, L"Engine", L"", styles.style, outer.left, outer.top,
			outer.right - outer.left, outer.bottom - outer.top, owner, nullptr,
			hInstance != nullptr ? hInstance : GetModuleHandle(nullptr), &wd.hWnd);
	if (hwnd == nullptr) {
		if (print_alerts) {
			print_error("ERROR: Window Creation Error.");
		} else {
			MessageBoxW(nullptr, L"Window Creation Error.", L"ERROR", MB_OK | MB_ICONEXCLAMATION);
		}
		windows.erase(id);
		ERR_FAIL_V_MSG(INVALID_WINDOW_ID, "Failed to create Windows OS window.");
	}
	// Creation may have run the procedure, which never adds records: the reference holds.
	wd.hWnd = hwnd;
	wd.embed_parent_hwnd = p_parent_hwnd;
	if (p_parent_hwnd != nullptr) {
		AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(p_parent_hwnd, nullptr), FALSE);
	}

	if (fullscreen) {
		wd.fullscreen = true;
		wd.non_exclusive_fullscreen = p_mode == WINDOW_MODE_FULLSCREEN;
		const Point2i pos = clamp_to_usable(p_rect.position, p_rect.size, screen_get_usable_rect(rq_screen)) + origin;
		wd.restore_rect = { pos.x, pos.y, pos.x + p_rect.size.x, pos.y + p_rect.size.y };
		wd.restore_rect_valid = true;
	}
	wd.exclusive = p_exclusive;
	wd.vsync_mode = p_vsync_mode;
	if (transient_parent != INVALID_WINDOW_ID) {
		wd.transient_parent = transient_parent;
		windows[transient_parent].transient_children.insert(id);
	}

	wd.sharp_corners = p_flags & (1u << WINDOW_FLAG_SHARP_CORNERS);
	const DWORD corner = wd.sharp_corners ? 1 : 0;			  // DWMWCP_DONOTROUND, DWMWCP_DEFAULT
	DwmSetWindowAttribute(hwnd, 33, &corner, sizeof(corner)); // DWMWA_WINDOW_CORNER_PREFERENCE

	RegisterTouchWindow(hwnd, 0);
	DragAcceptFiles(hwnd, TRUE);

	if (p_mode == WINDOW_MODE_MAXIMIZED) {
		wd.maximized = true;
		wd.minimized = false;
	} else if (p_mode == WINDOW_MODE_MINIMIZED) {
		wd.maximized = false;
		wd.minimized = true;
	}
	wd.pen_state_age = 0;
	wd.pen_pressure = 0;
	wd.pen_tilt = Vector2();

	_set_window_application_id(hwnd, true);

	// The window starts without an input context; the IME switch attaches it.
	wd.ime_context = ImmGetContext(hwnd);
	ImmAssociateContext(hwnd, nullptr);
	wd.ime_position = Vector2();

	if (p_mode == WINDOW_MODE_MAXIMIZED || fullscreen) {
		RECT client;
		GetClientRect(hwnd, &client);
		POINT tl = { client.left, client.top };
		POINT br = { client.right, client.bottom };
		ClientToScreen(hwnd, &tl);
		ClientToScreen(hwnd, &br);
		{
			MutexLock lock(mutex);
			origin = get_screens_origin();
		}
		wd.last_position = Vector2(float(tl.x - origin.x), float(tl.y - origin.y));
		wd.width = br.x - tl.x;
		wd.height = br.y - tl.y;
		if (p_mode == WINDOW_MODE_MAXIMIZED && in.borderless) {
			const Rect2i usable = screen_get_usable_rect(rq_screen);
			SetWindowPos(hwnd, nullptr, usable.position.x + origin.x, usable.position.y + origin.y, usable.size.x, usable.size.y, SWP_NOZORDER | SWP_NOACTIVATE);
		}
	} else {
		wd.last_position = Vector2(p_rect.position);
		wd.width = p_rect.size.x;
		wd.height = p_rect.size.y;
	}

	wd.creation_done = true;
	next_window_id++;
	return id;
}

// Window styles, the always-on-top rule and mouse-passthrough regions.
//
// A window's Win32 styles are a function of its record: every change of mode or flag
// recomputes both styles whole and writes them back, so no sequence of changes can leave a
// stray bit behind. Borderless windows that fill their monitor get a one-pixel border that
// the window procedure paints, which keeps the system from treating them as exclusive
// fullscreen.

#include "platform/windows/display_server_windows.h"

WindowsWindowStyle compute_window_style(const WindowsWindowStyleInputs &p_in) {
	WindowsWindowStyle out;
	out.ex_style = WS_EX_WINDOWEDGE;
	if (p_in.main_window) {
		if (!p_in.embedded) {
			out.ex_style = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
		}
		if (p_in.shown) {
			out.style |= WS_VISIBLE;
		}
	}

	if (p_in.embedded) {
		out.style |= WS_POPUP;
	} else if (p_in.fullscreen || p_in.borderless) {
		out.style |= WS_POPUP;
		if (p_in.minimized) {
			out.style |= WS_MINIMIZE;
		} else if (p_in.maximized) {
			out.style |= WS_MAXIMIZE;
		}
		if (!p_in.fullscreen) {
			out.style |= WS_SYSMENU | WS_MINIMIZEBOX;
			if (p_in.resizable) {
				out.style |= WS_MAXIMIZEBOX;
			}
		}
		if ((p_in.fullscreen && p_in.non_exclusive_fullscreen) || p_in.maximized_covers_screen) {
			out.style |= WS_BORDER;
		}
	} else if (p_in.resizable) {
		out.style = WS_OVERLAPPEDWINDOW;
		if (p_in.minimized) {
			out.style |= WS_MINIMIZE;
		} else if (p_in.maximized) {
			out.style |= WS_MAXIMIZE;
		}
	} else {
		out.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
		if (p_in.minimized) {
			out.style |= WS_MINIMIZE;
		}
	}

	if (p_in.no_activate && !p_in.embedded) {
		out.ex_style |= WS_EX_TOPMOST | WS_EX_NOACTIVATE;
	}
	if (!p_in.borderless && !p_in.no_activate && p_in.shown) {
		out.style |= WS_VISIBLE;
	}
	out.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
	out.ex_style |= WS_EX_ACCEPTFILES;
	return out;
}

void DisplayServerWindows::_update_window_style(WindowID p_window, bool p_repaint) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];

	WindowsWindowStyleInputs in;
	in.main_window = p_window == MAIN_WINDOW_ID;
	in.shown = wd.shown;
	in.fullscreen = wd.fullscreen;
	in.non_exclusive_fullscreen = wd.non_exclusive_fullscreen;
	in.borderless = wd.borderless;
	in.resizable = wd.resizable;
	in.minimized = wd.minimized;
	in.maximized = wd.maximized;
	in.maximized_covers_screen = wd.maximized_covers_screen;
	in.no_activate = wd.no_focus || wd.is_popup;
	in.embedded = wd.embed_parent_hwnd != nullptr;
	const WindowsWindowStyle styles = compute_window_style(in);

	// Window icons come with the icon support; until then there is none to set again.
	SetWindowLongPtrA(wd.hWnd, GWL_STYLE, LONG_PTR(styles.style));
	SetWindowLongPtrA(wd.hWnd, GWL_EXSTYLE, LONG_PTR(styles.ex_style));
	// The procedure may have run in between and changed the record: look it up again.
	const WindowData &now = windows[p_window];
	UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED;
	if (now.no_focus || now.is_popup) {
		flags |= SWP_NOACTIVATE;
	}
	SetWindowPos(now.hWnd, _is_always_on_top_recursive(p_window) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, flags);
	if (p_repaint) {
		RECT rect;
		GetWindowRect(now.hWnd, &rect);
		MoveWindow(now.hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
	}
}

bool DisplayServerWindows::_is_always_on_top_recursive(WindowID p_window) const {
	// The transient chain has no cycles (window_set_transient refuses them), so this ends.
	WindowID id = p_window;
	while (id != INVALID_WINDOW_ID) {
		ERR_FAIL_COND_V(!windows.has(id), false);
		const WindowData &wd = windows[id];
		if (wd.always_on_top) {
			return true;
		}
		id = wd.transient_parent;
	}
	return false;
}

void DisplayServerWindows::_update_window_mouse_passthrough(WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	const WindowData &wd = windows[p_window];
	if (wd.mouse_passthrough || wd.passthrough_polygon.is_empty()) {
		SetWindowRgn(wd.hWnd, nullptr, FALSE);
		return;
	}
	const int count = wd.passthrough_polygon.size();
	Vector<POINT> points;
	points.resize(count);
	POINT *w = points.ptrw();
	for (int i = 0; i < count; i++) {
		const Vector2 &v = wd.passthrough_polygon[i];
		if (wd.borderless) {
			w[i].x = LONG(v.x);
			w[i].y = LONG(v.y);
		} else {
			w[i].x = LONG(float(GetSystemMetrics(SM_CXSIZEFRAME)) + v.x);
			w[i].y = LONG(float(GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME)) + v.y);
		}
	}
	// The system owns the region once it is set.
	HRGN region = CreatePolygonRgn(points.ptr(), count, ALTERNATE);
	SetWindowRgn(wd.hWnd, region, FALSE);
}

// Windows as a set: sub-windows, flags, the transient relation, popups and focus.
//
// A transient window belongs to its parent; an exclusive one is also owned by the parent's
// native window, so the system keeps it above the parent and hides it with it. Popups are
// kept in `open_popups`, oldest first: opening one asks the popups opened after its parent
// to close, and closing one closes every popup opened after it.

#include "platform/windows/display_server_windows.h"

#include "core/os/os.h"
#include "core/string/print_string.h"

#include <dwmapi.h>

// Creates the native window, then copies the flags into its record. Most of them reach the Win32
// styles only when show_window calls _update_window_style, so the caller has to show the window
// afterwards.
DisplayServer::WindowID DisplayServerWindows::create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent) {
	MutexLock lock(mutex);
	const WindowID window_id = _create_window(p_mode, p_vsync_mode, p_flags, p_rect, p_exclusive, p_transient_parent, nullptr);
	ERR_FAIL_COND_V_MSG(window_id == INVALID_WINDOW_ID, INVALID_WINDOW_ID, "Failed to create sub window.");

	WindowData &wd = windows[window_id];
	// p_flags holds one bit per WindowFlags value, at the position of that value.
	if (p_flags & (1u << WINDOW_FLAG_RESIZE_DISABLED)) {
		wd.resizable = false;
	}
	if (p_flags & (1u << WINDOW_FLAG_BORDERLESS)) {
		wd.borderless = true;
	}
	// The flag is dropped without an error for both fullscreen modes.
	if ((p_flags & (1u << WINDOW_FLAG_ALWAYS_ON_TOP)) && p_mode != WINDOW_MODE_FULLSCREEN && p_mode != WINDOW_MODE_EXCLUSIVE_FULLSCREEN) {
		wd.always_on_top = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_SHARP_CORNERS)) {
		wd.sharp_corners = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_NO_FOCUS)) {
		wd.no_focus = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_MOUSE_PASSTHROUGH)) {
		wd.mouse_passthrough = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_EXCLUDE_FROM_CAPTURE)) {
		wd.exclude_from_capture = true;
		// Display affinity is not part of the styles recomputed later, so it is applied to the
		// native window at once. The build number selects which value is used.
		SetWindowDisplayAffinity(wd.hWnd, os_version.dwBuildNumber >= 19041 ? 0x11 : WDA_MONITOR);
	}
	if (p_flags & (1u << WINDOW_FLAG_POPUP)) {
		wd.is_popup = true;
	}
	if (p_flags & (1u << WINDOW_FLAG_TRANSPARENT)) {
		// Per-pixel transparency comes with the renderers; the flag is kept.
		wd.transparent = true;
	}
	if (windows.has(MAIN_WINDOW_ID)) {
		HWND main_hwnd = windows[MAIN_WINDOW_ID].hWnd;
		// The new window takes over the main window's small and big icons. A zero answer means
		// none was set, and then nothing is sent.
		for (WPARAM kind : { WPARAM(ICON_SMALL), WPARAM(ICON_BIG) }) {
			const LRESULT icon = SendMessageA(main_hwnd, WM_GETICON, kind, 0);
			if (icon != 0) {
				SendMessageA(windows[window_id].hWnd, WM_SETICON, kind, icon);
			}
		}
	}
	return window_id;
}

void DisplayServerWindows::show_window(WindowID p_id) {
	ERR_FAIL_COND(!windows.has(p_id));
	// The popup rules run first, so popups this window replaces are asked to close before it
	// appears.
	popup_open(p_id);
	if (!windows.has(p_id)) {
		return; // A close request of the popups it replaced took it along.
	}
	if (p_id != MAIN_WINDOW_ID) {
		_update_window_style(p_id);
	}
	// Set after the style update, so on a first show the new style does not yet contain WS_VISIBLE
	// and ShowWindow below is what makes the window appear. Later style updates then keep it
	// visible.
	windows[p_id].shown = true;
	const WindowData &wd = windows[p_id];
	HWND hwnd = wd.hWnd;
	// The order of the cases matters: a maximized window is activated even if it is a popup or
	// takes no focus, and no_focus is tested before is_popup, so a popup with that flag gets no
	// keyboard focus.
	if (wd.maximized) {
		ShowWindow(hwnd, SW_MAXIMIZE);
		SetForegroundWindow(hwnd);
		SetFocus(hwnd);
	} else if (wd.minimized) {
		ShowWindow(hwnd, SW_SHOWMINIMIZED);
	} else if (wd.no_focus) {
		ShowWindow(hwnd, SW_SHOWNA);
	} else if (wd.is_popup) {
		// Keyboard focus without activation: the parent keeps its title bar lit.
		ShowWindow(hwnd, SW_SHOWNA);
		SetFocus(hwnd);
	} else {
		ShowWindow(hwnd, SW_SHOW);
		SetForegroundWindow(hwnd);
		SetFocus(hwnd);
	}
	// Showing and focusing run the window procedure and its handlers, which may delete the window,
	// so it is looked up again. The topmost state also counts when it comes from a transient
	// ancestor.
	if (windows.has(p_id) && _is_always_on_top_recursive(p_id)) {
		const WindowData &now = windows[p_id];
		SetWindowPos(now.hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | ((now.no_focus || now.is_popup) ? SWP_NOACTIVATE : 0));
	}
}

// The order is: close the popups above, untie the transient relations, destroy the native window,
// erase the record, and last clear the ids that still name it.
void DisplayServerWindows::delete_sub_window(WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	ERR_FAIL_COND_MSG(p_window == MAIN_WINDOW_ID, "Main window cannot be deleted.");
	popup_close(p_window);
	// The close requests just sent may have deleted this window already.
	if (!windows.has(p_window)) {
		return;
	}
	_set_window_application_id(windows[p_window].hWnd, false);
	// window_set_transient removes the child from this very set, so the loop takes the first
	// element anew each time instead of keeping an iterator.
	while (!windows[p_window].transient_children.is_empty()) {
		window_set_transient(*windows[p_window].transient_children.begin(), INVALID_WINDOW_ID);
	}
	// Tested first because window_set_transient reports an error when asked to detach a window
	// that has no parent.
	if (windows[p_window].transient_parent != INVALID_WINDOW_ID) {
		window_set_transient(p_window, INVALID_WINDOW_ID);
	}
	HWND hwnd = windows[p_window].hWnd;
	// DestroyWindow sends its messages to the window procedure before it returns, so the record
	// must still exist here and is erased only afterwards.
	DestroyWindow(hwnd);
	windows.erase(p_window);
	// These members outlive the window, and a stale id in them would be used for later focus,
	// hover or button handling.
	if (last_active_window == p_window) {
		last_active_window = INVALID_WINDOW_ID;
	}
	if (hovered_window == p_window) {
		hovered_window = INVALID_WINDOW_ID;
	}
	if (button_press_window == p_window) {
		button_press_window = INVALID_WINDOW_ID;
	}
}

// --- Popups ---

void DisplayServerWindows::popup_open(WindowID p_window) {
	MutexLock lock(mutex);
	const WindowData &wd = windows[p_window];
	// Looks for a popup anywhere up the transient chain, not just at the direct parent.
	bool has_popup_ancestor = false;
	WindowID ancestor = wd.transient_parent;
	while (ancestor != INVALID_WINDOW_ID && windows.has(ancestor)) {
		if (windows[ancestor].is_popup) {
			has_popup_ancestor = true;
			break;
		}
		ancestor = windows[ancestor].transient_parent;
	}
	// A tooltip takes no input and closes nothing.
	const bool ignores_input = wd.no_focus && wd.mouse_passthrough;
	// Popups are tracked, and so is an ordinary window opened from within a popup, such as a
	// dialog started from a menu. Anything else leaves the open popups alone.
	if (!wd.is_popup && !(has_popup_ancestor && !ignores_input)) {
		return;
	}
	const WindowID parent = wd.transient_parent;
	List<WindowID>::Element *oldest_passed = nullptr;
	// Walks back from the newest popup to the parent, remembering the oldest one passed. With A, B
	// and C open and a new child of A, that is B. If the parent is not in the list it is the
	// oldest popup of all.
	for (List<WindowID>::Element *E = open_popups.back(); E != nullptr; E = E->prev()) {
		if (E->get() == parent) {
			break;
		}
		oldest_passed = E;
	}
	if (oldest_passed != nullptr && windows.has(oldest_passed->get())) {
		// One request is enough: when B closes, popup_close asks those opened after it.
		_send_window_event(windows[oldest_passed->get()], WINDOW_EVENT_CLOSE_REQUEST);
	}
	// Starts the 250 ms during which presses do not close popups.
	last_popup_open_time = OS::get_singleton()->get_ticks_msec();
	// Added after the request, because closing an older popup drops everything behind it from the
	// list and would take the new window along.
	open_popups.push_back(p_window);
}

void DisplayServerWindows::popup_close(WindowID p_window) {
	MutexLock lock(mutex);
	// Cuts the list from this window to its end. Closing B of A, B and C leaves only A and sends a
	// request to C. A window not in the list changes nothing.
	List<WindowID>::Element *E = open_popups.find(p_window);
	Vector<WindowID> removed;
	while (E != nullptr) {
		// The next element is fetched before the erase frees the current one.
		List<WindowID>::Element *next = E->next();
		if (E->get() != p_window) {
			removed.push_back(E->get());
		}
		open_popups.erase(E);
		E = next;
	}
	// Requests go out only after the list is final. A handler that deletes its window comes back
	// into popup_close, finds the id gone and does nothing more. It may also delete others, hence
	// the test for each id.
	for (WindowID id : removed) {
		if (windows.has(id)) {
			_send_window_event(windows[id], WINDOW_EVENT_CLOSE_REQUEST);
		}
	}
}

LRESULT CALLBACK DisplayServerWindows::_popup_mouse_hook(int code, WPARAM wParam, LPARAM lParam) {
	DisplayServerWindows *ds = Object::cast_to<DisplayServerWindows>(DisplayServer::get_singleton());
	// Without a Windows display server there is no state to consult, so the event is just passed
	// along the hook chain.
	if (ds == nullptr) {
		return CallNextHookEx(nullptr, code, wParam, lParam);
	}
	MutexLock lock(ds->mutex);
	// A click that opened a popup must not close it again.
	if (OS::get_singleton()->get_ticks_msec() - ds->last_popup_open_time <= 250) {
		return CallNextHookEx(ds->mouse_monitor, code, wParam, lParam);
	}
	// Only button presses can close popups, in the client area or on the frame. Movement, releases
	// and the wheel go on to the next hook.
	switch (wParam) {
		case WM_NCLBUTTONDOWN:
		case WM_NCRBUTTONDOWN:
		case WM_NCMBUTTONDOWN:
		case WM_LBUTTONDOWN:
		case WM_RBUTTONDOWN:
		case WM_MBUTTONDOWN:
			break;
		default:
			return CallNextHookEx(ds->mouse_monitor, code, wParam, lParam);
	}
	const MOUSEHOOKSTRUCT *info = reinterpret_cast<const MOUSEHOOKSTRUCT *>(lParam);
	// Hook coordinates are virtual-screen pixels, while popup rectangles and safe rectangles are
	// in engine coordinates.
	const Point2i pos = Point2i(info->pt.x, info->pt.y) - ds->get_screens_origin();
	WindowID candidate = INVALID_WINDOW_ID;
	for (List<WindowID>::Element *E = ds->open_popups.back(); E != nullptr; E = E->prev()) {
		const WindowID id = E->get();
		if (!ds->windows.has(id)) {
			continue;
		}
		const Rect2i rect(ds->window_get_position_with_decorations(id), ds->window_get_size_with_decorations(id));
		const Rect2i safe = ds->window_get_popup_safe_rect(id);
		// The rectangle includes decorations, so a press on a popup's title bar counts as inside.
		// An empty safe rectangle means that none was set.
		if (rect.has_point(pos) || (safe != Rect2i() && safe.has_point(pos))) {
			break;
		}
		candidate = id;
	}
	if (candidate != INVALID_WINDOW_ID) {
		ds->_send_window_event(ds->windows[candidate], WINDOW_EVENT_CLOSE_REQUEST);
		// A nonzero result keeps the press from its target window, so the click that closes a
		// popup does not also operate what lies beneath it.
		return 1;
	}
	return CallNextHookEx(ds->mouse_monitor, code, wParam, lParam);
}

DisplayServer::WindowID DisplayServerWindows::window_get_active_popup() const {
	// The newest popup is at the back of the list.
	return open_popups.is_empty() ? INVALID_WINDOW_ID : open_popups.back()->get();
}

void DisplayServerWindows::window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	// Presses inside this rectangle leave the popup open, as if they had hit the popup itself. It
	// is given in engine coordinates, and an empty one switches it off.
	windows[p_window].popup_safe_rect = p_rect;
}

Rect2i DisplayServerWindows::window_get_popup_safe_rect(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), Rect2i());
	return windows[p_window].popup_safe_rect;
}

// --- Flags ---

void DisplayServerWindows::window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window) {
	// Each case writes the record first and then has the native state derived from it. The refused
	// combinations return before the record changes.
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	const bool embedded = wd.embed_parent_hwnd != nullptr;
	switch (p_flag) {
		case WINDOW_FLAG_RESIZE_DISABLED:
			if (p_enabled && embedded) {
				print_line("Embedded window resize can't be disabled.");
				return;
			}
			wd.resizable = !p_enabled;
			_update_window_style(p_window);
			break;
		case WINDOW_FLAG_BORDERLESS: {
			wd.borderless = p_enabled;
			_update_window_style(p_window);
			// The passthrough region is measured from the window's corner and includes the frame's
			// offset only for windows with a border, so it must be rebuilt when the border comes
			// or goes.
			_update_window_mouse_passthrough(p_window);
			// The style update runs the window procedure, which may change the record, so the
			// state that decides about activation is read again.
			const WindowData &now = windows[p_window];
			ShowWindow(now.hWnd, (now.no_focus || now.is_popup) ? SW_SHOWNOACTIVATE : SW_SHOW);
		} break;
		case WINDOW_FLAG_ALWAYS_ON_TOP:
			// The counterpart of the check in window_set_transient: a window is either on top by
			// itself or inherits that from its parent.
			ERR_FAIL_COND_MSG(wd.transient_parent != INVALID_WINDOW_ID && p_enabled, "Transient windows can't become on top.");
			if (p_enabled && embedded) {
				print_line("Embedded window can't become on top.");
				return;
			}
			wd.always_on_top = p_enabled;
			_update_window_style(p_window);
			break;
		case WINDOW_FLAG_TRANSPARENT:
			wd.transparent = p_enabled;
			break;
		case WINDOW_FLAG_NO_FOCUS:
			wd.no_focus = p_enabled;
			_update_window_style(p_window);
			break;
		case WINDOW_FLAG_POPUP:
			ERR_FAIL_COND_MSG(p_window == MAIN_WINDOW_ID, "Main window can't be popup.");
			// popup_open enters a window in the list of open popups when it is shown, so changing
			// the flag on a visible window would leave the list out of step with it.
			ERR_FAIL_COND_MSG(IsWindowVisible(wd.hWnd) && (wd.is_popup != p_enabled), "Popup flag can't changed while window is opened.");
			if (p_enabled && embedded) {
				print_line("Embedded window can't be popup.");
				return;
			}
			// No style update is needed, since the window is hidden or the flag is unchanged, and
			// show_window recomputes the styles of sub-windows.
			wd.is_popup = p_enabled;
			break;
		case WINDOW_FLAG_MOUSE_PASSTHROUGH:
			wd.mouse_passthrough = p_enabled;
			// While the flag is set the polygon is not applied and the region is removed; clearing
			// the flag brings a stored polygon back.
			_update_window_mouse_passthrough(p_window);
			break;
		case WINDOW_FLAG_SHARP_CORNERS: {
			wd.sharp_corners = p_enabled;
			const DWORD corner = p_enabled ? 1 : 0;
			DwmSetWindowAttribute(wd.hWnd, 33, &corner, sizeof(corner)); // DWMWA_WINDOW_CORNER_PREFERENCE
			_update_window_style(p_window);
		} break;
		case WINDOW_FLAG_EXCLUDE_FROM_CAPTURE:
			wd.exclude_from_capture = p_enabled;
			SetWindowDisplayAffinity(wd.hWnd, !p_enabled ? WDA_NONE : (os_version.dwBuildNumber >= 19041 ? 0x11 : WDA_MONITOR));
			break;
		default:
			break;
	}
}

bool DisplayServerWindows::window_get_flag(WindowFlags p_flag, WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	// Answers come from the record, not from the native window, so they give what was last set
	// even if the system did not apply it. Unknown flags read as false.
	const WindowData &wd = windows[p_window];
	switch (p_flag) {
		case WINDOW_FLAG_RESIZE_DISABLED:
			return !wd.resizable;
		case WINDOW_FLAG_BORDERLESS:
			return wd.borderless;
		case WINDOW_FLAG_ALWAYS_ON_TOP:
			return wd.always_on_top;
		case WINDOW_FLAG_TRANSPARENT:
			return wd.transparent;
		case WINDOW_FLAG_NO_FOCUS:
			return wd.no_focus;
		case WINDOW_FLAG_POPUP:
			return wd.is_popup;
		case WINDOW_FLAG_MOUSE_PASSTHROUGH:
			return wd.mouse_passthrough;
		case WINDOW_FLAG_SHARP_CORNERS:
			return wd.sharp_corners;
		case WINDOW_FLAG_EXCLUDE_FROM_CAPTURE:
			return wd.exclude_from_capture;
		default:
			return false;
	}
}

void DisplayServerWindows::window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	// The polygon is stored even if the passthrough flag keeps it from being applied now. An empty
	// one removes the region, so the whole window receives the mouse again.
	windows[p_window].passthrough_polygon = p_region;
	_update_window_mouse_passthrough(p_window);
}

// --- Hierarchy ---

void DisplayServerWindows::window_set_transient(WindowID p_window, WindowID p_parent) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(p_window == p_parent);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd_window = windows[p_window];
	// Setting the parent a window already has is an error, and so is detaching a window that has
	// none.
	ERR_FAIL_COND(wd_window.transient_parent == p_parent);
	ERR_FAIL_COND_MSG(wd_window.always_on_top, "Windows with the 'on top' can't become transient.");
	if (p_parent == INVALID_WINDOW_ID) {
		ERR_FAIL_COND(wd_window.transient_parent == INVALID_WINDOW_ID);
		ERR_FAIL_COND(!windows.has(wd_window.transient_parent));
		// The relation is stored on both sides, in the parent's set and in the child's id, and
		// both must change together: delete_sub_window finds its children through the set.
		windows[wd_window.transient_parent].transient_children.erase(p_window);
		wd_window.transient_parent = INVALID_WINDOW_ID;
		if (wd_window.exclusive) {
			SetWindowLongPtrA(wd_window.hWnd, GWLP_HWNDPARENT, 0);
		}
		return;
	}
	ERR_FAIL_COND(!windows.has(p_parent));
	// To move a window to another parent, detach it first with INVALID_WINDOW_ID and then attach
	// it.
	ERR_FAIL_COND_MSG(wd_window.transient_parent != INVALID_WINDOW_ID, "Window already has a transient parent");
	// A parent below the window in its own chain would make the chain a loop, which every
	// walk up the chain (always-on-top, popups) would follow forever.
	for (WindowID up = p_parent; up != INVALID_WINDOW_ID; up = windows.has(up) ? windows[up].transient_parent : INVALID_WINDOW_ID) {
		// If A is the parent of B and B of C, putting A under C walks C, B, A, meets the window
		// itself and is refused.
		ERR_FAIL_COND_MSG(up == p_window, "A window can't be transient to its own transient child.");
	}
	wd_window.transient_parent = p_parent;
	windows[p_parent].transient_children.insert(p_window);
	if (wd_window.exclusive) {
		// For a top-level window this index sets the owner, not a parent, so the window remains
		// top-level. A transient window that is not exclusive gets no native owner.
		SetWindowLongPtrA(wd_window.hWnd, GWLP_HWNDPARENT, LONG_PTR(windows[p_parent].hWnd));
	}
}

void DisplayServerWindows::window_set_exclusive(WindowID p_window, bool p_exclusive) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.exclusive == p_exclusive) {
		return;
	}
	wd.exclusive = p_exclusive;
	// Only the native owner changes; the transient relation stays. Without a parent the flag is
	// just remembered, and window_set_transient applies it later.
	if (wd.transient_parent != INVALID_WINDOW_ID && windows.has(wd.transient_parent)) {
		SetWindowLongPtrA(wd.hWnd, GWLP_HWNDPARENT, p_exclusive ? LONG_PTR(windows[wd.transient_parent].hWnd) : 0);
	}
}

// --- Titles, callbacks, attached objects ---

void DisplayServerWindows::window_set_title(const String &p_title, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	// The UTF-16 buffer is a temporary that lives until the end of this statement, long enough for
	// the call. wchar_t has 16 bits on Windows, so the cast keeps the units as they are.
	SetWindowTextW(windows[p_window].hWnd, reinterpret_cast<LPCWSTR>(p_title.utf16().get_data()));
}

void DisplayServerWindows::window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].rect_changed_callback = p_callable;
}

void DisplayServerWindows::window_set_window_event_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].window_event_callback = p_callable;
}

void DisplayServerWindows::window_set_input_event_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].input_event_callback = p_callable;
}

void DisplayServerWindows::window_set_input_text_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].input_text_callback = p_callable;
}

void DisplayServerWindows::window_set_drop_files_callback(const Callable &p_callable, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	// Files reach the callback once the drop target exists.
	windows[p_window].drop_files_callback = p_callable;
}

void DisplayServerWindows::window_attach_instance_id(ObjectID p_instance, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	// An id is stored, not a pointer, so the attachment does not keep the object alive.
	windows[p_window].instance_id = p_instance;
}

ObjectID DisplayServerWindows::window_get_attached_instance_id(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), ObjectID());
	return windows[p_window].instance_id;
}

int64_t DisplayServerWindows::window_get_native_handle(HandleType p_handle_type, WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), 0);
	switch (p_handle_type) {
		// Windows has no separate display connection to hand out, so both kinds answer with the
		// window handle. Other kinds give 0.
		case DISPLAY_HANDLE:
		case WINDOW_HANDLE:
			return int64_t(windows[p_window].hWnd);
		default:
			return 0;
	}
}

// --- Drawing, lists, hit tests, focus ---

bool DisplayServerWindows::window_can_draw(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	// Only minimizing stops drawing; a window that is hidden or covered by others still counts as
	// drawable.
	return !windows[p_window].minimized;
}

bool DisplayServerWindows::any_window_can_draw() const {
	MutexLock lock(mutex);
	for (const auto &E : windows) {
		if (!E.value().minimized) {
			return true;
		}
	}
	return false;
}

Vector<int32_t> DisplayServerWindows::get_window_list() const {
	MutexLock lock(mutex);
	Vector<int32_t> list;
	for (const auto &E : windows) {
		list.push_back(E.key());
	}
	return list;
}

DisplayServer::WindowID DisplayServerWindows::get_window_at_screen_position(const Point2i &p_position) const {
	const Point2i p = p_position + get_screens_origin();
	HWND hwnd = WindowFromPoint(POINT{ p.x, p.y });
	MutexLock lock(mutex);
	// Only an exact match counts. A point over another program's window, over a child control or
	// over nothing gives INVALID_WINDOW_ID.
	for (const auto &E : windows) {
		if (E.value().hWnd == hwnd) {
			return E.key();
		}
	}
	return INVALID_WINDOW_ID;
}

bool DisplayServerWindows::window_is_focused(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	return windows[p_window].focused;
}

void DisplayServerWindows::window_move_to_foreground(WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	const WindowData &wd = windows[p_window];
	// SetForegroundWindow would activate the window, so for popups and windows without focus the
	// call does nothing.
	if (!wd.no_focus && !wd.is_popup) {
		SetForegroundWindow(wd.hWnd);
	}
}

void DisplayServerWindows::window_request_attention(WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	FLASHWINFO info = {};
	info.cbSize = sizeof(info);
	info.hwnd = windows[p_window].hWnd;
	// Flashes both the title bar and the taskbar button, twice.
	info.dwFlags = FLASHW_ALL;
	info.uCount = 2;
	FlashWindowEx(&info);
}

void DisplayServerWindows::window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!windows.has(p_window));
	// Only the record changes here; window_get_vsync_mode reads the same field.
	windows[p_window].vsync_mode = p_vsync_mode;
}

DisplayServer::VSyncMode DisplayServerWindows::window_get_vsync_mode(WindowID p_window) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V(!windows.has(p_window), VSYNC_ENABLED);
	return windows[p_window].vsync_mode;
}

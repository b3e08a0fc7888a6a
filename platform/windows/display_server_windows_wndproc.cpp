// The window procedure of every engine window.
//
// It turns window messages into the window's record, into window events (through the
// window's event callback, with one integer argument) and, through the mouse and keyboard
// files, into input events. WM_WINDOWPOSCHANGED is answered whole, so Windows sends no
// WM_SIZE or WM_MOVE: the record follows what the system actually did (IsIconic, IsZoomed,
// a window that covers its monitor) rather than what was last asked for.
//
// Windows runs its own modal loop while the user moves or sizes a window; a 10 ms timer
// then keeps the engine running frames, releasing one level of the server's lock so that
// the frame can call back into the server. The first activation of a window is deferred by
// 10 ms too: the focus event it sends must not arrive while the window is half made.

#include "platform/windows/display_server_windows.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"
#include "main/main.h"
#include "platform/windows/joypad_windows.h"
#include "servers/rendering_server.h"

namespace {

// The early-message report is printed once per run.
bool dsw_early_message_unreported = true;

bool dsw_alt_space_menu_enabled() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const char *name = "application/run/enable_alt_space_menu";
	return settings != nullptr && settings->has_setting(name) && bool(settings->get_setting_with_override(name));
}

} // namespace

// Windows needs a plain function pointer, so this forwards to the server singleton. The cast gives
// null while no Windows display server is registered, and the default procedure then answers.
LRESULT CALLBACK DisplayServerWindows::static_window_procedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
	DisplayServerWindows *ds = Object::cast_to<DisplayServerWindows>(DisplayServer::get_singleton());
	if (ds != nullptr) {
		return ds->WndProc(hWnd, uMsg, wParam, lParam);
	}
	return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// The callback runs synchronously and may erase the record p_wd refers to. Callers therefore
// finish their writes to the record first and, if they need it afterwards, check windows.has() and
// look it up again.
void DisplayServerWindows::_send_window_event(const WindowData &p_wd, WindowEvent p_event) {
	if (!p_wd.window_event_callback.is_valid()) {
		return;
	}
	// A copy: the callback may delete the window and its record with it.
	const Callable callback = p_wd.window_event_callback;
	const Variant event = int(p_event);
	const Variant *args[1] = { &event };
	Variant ret;
	Callable::CallError ce;
	callback.callp(args, 1, ret, ce);
}

void DisplayServerWindows::_track_mouse_leave(HWND p_hwnd) {
	TRACKMOUSEEVENT tme = {};
	tme.cbSize = sizeof(tme);
	tme.dwFlags = TME_LEAVE;
	tme.hwndTrack = p_hwnd;
	tme.dwHoverTime = HOVER_DEFAULT;
	TrackMouseEvent(&tme);
}

// Takes messages for a handle that no record holds. Windows sends WM_GETMINMAXINFO before
// WM_NCCREATE while a window is created, so that one passes without a report.
LRESULT DisplayServerWindows::_handle_early_window_message(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
	switch (uMsg) {
		case WM_GETMINMAXINFO:
			break;
		case WM_NCCREATE: {
			// lpCreateParams carries the address of an HWND, or null. Filling it here, before
			// window creation returns, lets WndProc match the messages that follow if that address
			// is a record's hWnd.
			const CREATESTRUCTW *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
			HWND *slot = static_cast<HWND *>(create->lpCreateParams);
			if (slot != nullptr) {
				*slot = hWnd;
			}
		} break;
		default:
			if (dsw_early_message_unreported) {
				dsw_early_message_unreported = false;
				ERR_PRINT(vformat("Unexpected window message 0x%x received for window we cannot recognize in our collection; sequence error.", uint32_t(uMsg)));
			}
			break;
	}
	// WM_NCCREATE must reach the default procedure as well: its result decides whether creation
	// goes on.
	return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Acts on the stored activation_state, not on a message, because the first activation arrives
// through a timer. If the window is activated and deactivated within those 10 ms, just the last
// state is applied.
void DisplayServerWindows::_apply_activation(WindowID p_window) {
	if (!windows.has(p_window)) {
		return;
	}
	WindowData &wd = windows[p_window];
	if (wd.activation_state == WA_ACTIVE || wd.activation_state == WA_CLICKACTIVE) {
		last_active_window = p_window;
		_apply_mouse_mode(mouse_mode);
		if (!IsIconic(wd.hWnd)) {
			SetFocus(wd.hWnd);
		}
		// The flag is set before the event goes out, so the callback already sees the new state.
		// After the event wd may be dangling and is not touched.
		wd.focused = true;
		_send_window_event(wd, WINDOW_EVENT_FOCUS_IN);
	} else {
		Input *input = Input::get_singleton();
		// Keys and buttons released while another window has the focus send no message here, so
		// without this they would stay pressed.
		if (input != nullptr) {
			input->clear_pressed_state();
		}
		_track_mouse_leave(wd.hWnd);
		ReleaseCapture();
		wd.focused = false;
		_send_window_event(wd, WINDOW_EVENT_FOCUS_OUT);
	}
}

// Fills with the early clear color as long as get_early_clear_color supplies one, and otherwise
// leaves the work to DefWindowProcW. Returning 1 tells Windows that the erasing is done.
LRESULT DisplayServerWindows::_handle_erase_background(HWND hWnd, WPARAM wParam) {
	Color color;
	if (!get_early_clear_color(color)) {
		return DefWindowProcW(hWnd, WM_ERASEBKGND, wParam, 0);
	}
	const uint32_t packed = color.to_argb32();
	// The brush is kept between calls and rebuilt when the packed color differs. The old one is
	// deleted first, or each color change would leak a GDI object.
	if (background_brush == nullptr || background_brush_color != packed) {
		if (background_brush != nullptr) {
			DeleteObject(background_brush);
		}
		// Rounded and clamped to a byte: 0.5 gives 127.5 and so 128, while 1.2 gives 306 and is
		// held at 255.
		const int r = int(CLAMP(roundf(color.r * 255.0f), 0.0f, 255.0f));
		const int g = int(CLAMP(roundf(color.g * 255.0f), 0.0f, 255.0f));
		const int b = int(CLAMP(roundf(color.b * 255.0f), 0.0f, 255.0f));
		background_brush = CreateSolidBrush(RGB(r, g, b));
		background_brush_color = packed;
	}
	RECT rect;
	if (GetUpdateRect(hWnd, &rect, TRUE)) {
		FillRect(reinterpret_cast<HDC>(wParam), &rect, background_brush);
	}
	return 1;
}

bool DisplayServerWindows::_paint_frame(WindowID p_window, HWND hWnd) {
	const WindowData &wd = windows[p_window];
	RenderingServer *rs = RenderingServer::get_singleton();
	// Only the one-pixel border of borderless and non-exclusive fullscreen windows is ours.
	if (rs == nullptr || !(wd.borderless || (wd.fullscreen && wd.non_exclusive_fullscreen))) {
		return false;
	}
	const Color color = rs->get_default_clear_color();
	HDC dc = GetWindowDC(hWnd);
	if (dc != nullptr) {
		HPEN pen = CreatePen(PS_SOLID, 1, RGB(int(color.r * 255.0f) & 255, int(color.g * 255.0f) & 255, int(color.b * 255.0f) & 255));
		if (pen != nullptr) {
			HGDIOBJ old_pen = SelectObject(dc, pen);
			HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
			RECT rc;
			GetWindowRect(hWnd, &rc);
			// The window DC has its origin at the window's own corner, so the screen rectangle is
			// shifted there: (100, 50, 900, 650) becomes (0, 0, 800, 600).
			OffsetRect(&rc, -rc.left, -rc.top);
			Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
			SelectObject(dc, old_pen);
			SelectObject(dc, old_brush);
			DeleteObject(pen);
		}
		ReleaseDC(hWnd, dc);
	}
	return true;
}

LRESULT DisplayServerWindows::_handle_get_min_max_info(WindowID p_window, LPARAM lParam, bool &r_handled) {
	const WindowData &wd = windows[p_window];
	r_handled = false;
	if (!wd.resizable || wd.fullscreen) {
		return 0;
	}
	// The stored limits are client sizes, but Windows tracks the outer window, so the decorations
	// are added: a 640x360 minimum with 16x39 of decorations becomes 656x399. A zero size means no
	// limit and leaves the values Windows filled in.
	const Size2i decor = window_get_size_with_decorations(p_window) - window_get_size(p_window);
	MINMAXINFO *info = reinterpret_cast<MINMAXINFO *>(lParam);
	if (wd.min_size != Vector2()) {
		info->ptMinTrackSize.x = LONG(wd.min_size.x + float(decor.x));
		info->ptMinTrackSize.y = LONG(wd.min_size.y + float(decor.y));
	}
	if (wd.max_size != Vector2()) {
		info->ptMaxTrackSize.x = LONG(wd.max_size.x + float(decor.x));
		info->ptMaxTrackSize.y = LONG(wd.max_size.y + float(decor.y));
	}
	if (wd.borderless) {
		const Rect2i usable = screen_get_usable_rect(window_get_current_screen(p_window));
		info->ptMaxPosition.x = usable.position.x;
		info->ptMaxPosition.y = usable.position.y;
		info->ptMaxSize.x = usable.size.x;
		info->ptMaxSize.y = usable.size.y;
	}
	r_handled = true;
	return 0;
}

LRESULT DisplayServerWindows::_handle_window_pos_changed(WindowID p_window, HWND hWnd, LPARAM lParam) {
	const WINDOWPOS *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
	RECT client;
	GetClientRect(hWnd, &client);
	POINT tl = { client.left, client.top };
	POINT br = { client.right, client.bottom };
	ClientToScreen(hWnd, &tl);
	ClientToScreen(hWnd, &br);
	RECT outer;
	GetWindowRect(hWnd, &outer);
	// Server coordinates start at the screens' origin, which is subtracted from system
	// coordinates: with an origin of (-1920, 0), a client corner at (100, 200) is recorded as
	// (2020, 200).
	const Point2i origin = get_screens_origin();
	const Rect2i client_rect(tl.x - origin.x, tl.y - origin.y, br.x - tl.x, br.y - tl.y);
	const Rect2i window_rect(outer.left - origin.x, outer.top - origin.y, outer.right - outer.left, outer.bottom - outer.top);

	bool rect_changed = false;
	// SWP_FRAMECHANGED counts as a size change even with SWP_NOSIZE, since a new frame can alter
	// the client area while the outer rectangle stays.
	if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
		const int screen = window_get_current_screen(p_window);
		const Rect2i screen_rect(screen_get_position(screen), screen_get_size(screen));
		// The record is looked up again after every call that may send messages.
		WindowData &wd = windows[p_window];
		// At most one of the three flags is set again below. Minimized is tested first, then
		// maximized, so a maximized window that covers its monitor does not count as fullscreen.
		wd.maximized = false;
		wd.minimized = false;
		wd.fullscreen = false;
		if (IsIconic(hWnd)) {
			wd.minimized = true;
		} else if (IsZoomed(hWnd)) {
			wd.maximized = true;
			// maximized_covers_screen is set before the style update, which can send another
			// WM_WINDOWPOSCHANGED and come back here; the flag then stops a second update.
			if (wd.borderless && !wd.maximized_covers_screen && window_rect == screen_rect) {
				wd.maximized_covers_screen = true;
				_update_window_style(p_window, false);
			}
		} else if (window_rect == screen_rect) {
			wd.fullscreen = true;
		}
		WindowData &wd2 = windows[p_window];
		if (wd2.maximized_covers_screen && !wd2.maximized) {
			wd2.maximized_covers_screen = false;
			_update_window_style(p_window, false);
		}
		WindowData &wd3 = windows[p_window];
		if (!wd3.minimized) {
			wd3.width = client_rect.size.x;
			wd3.height = client_rect.size.y;
			rect_changed = true;
		}
		// Rendering surfaces follow the size here once the rendering contexts exist.
	}
	WindowData &wd = windows[p_window];
	// Windows parks minimized windows far off screen, at -32000, so their position is not
	// recorded. In a pure move, minimized is the value left by the last size change.
	if (!wd.minimized && (!(pos->flags & SWP_NOMOVE) || (pos->flags & SWP_FRAMECHANGED))) {
		wd.last_position = Vector2(client_rect.position);
		rect_changed = true;
	}

	if (rect_changed) {
		if (wd.rect_changed_callback.is_valid()) {
			const Callable callback = wd.rect_changed_callback;
			const Variant rect = Rect2i(Point2i(int32_t(wd.last_position.x), int32_t(wd.last_position.y)), Size2i(wd.width, wd.height));
			const Variant *args[1] = { &rect };
			Variant ret;
			Callable::CallError ce;
			callback.callp(args, 1, ret, ce);
		}
		if (!windows.has(p_window)) {
			return 0;
		}
		WindowData &wd_after = windows[p_window];
		// The clip rectangle is in screen coordinates and does not follow the window, so it is set
		// again after a move or resize. The casts work because left, top and right, bottom lie in
		// memory like two POINTs.
		if (mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED || mouse_mode == MOUSE_MODE_CONFINED_HIDDEN) {
			RECT clip;
			GetClientRect(hWnd, &clip);
			ClientToScreen(hWnd, reinterpret_cast<POINT *>(&clip.left));
			ClientToScreen(hWnd, reinterpret_cast<POINT *>(&clip.right));
			ClipCursor(&clip);
		}
		// Completes the return from a minimized fullscreen window. The flag is cleared first
		// because MoveWindow sends WM_WINDOWPOSCHANGED straight back into this method, which would
		// otherwise start the restore again.
		if (!wd_after.minimized && wd_after.fullscreen_before_minimize) {
			const int screen = window_get_current_screen(p_window);
			const Point2i position = screen_get_position(screen) + get_screens_origin();
			const Size2i size = screen_get_size(screen);
			WindowData &wd_full = windows[p_window];
			wd_full.fullscreen_before_minimize = false;
			wd_full.fullscreen = true;
			wd_full.minimized = false;
			wd_full.maximized = false;
			_update_window_style(p_window, false);
			MoveWindow(hWnd, position.x, position.y, size.x, size.y, TRUE);
		}
	} else if (wd.embed_parent_hwnd != nullptr && GetParent(hWnd) == nullptr) {
		// The embedding process is gone: the window asks to close.
		SendMessageA(hWnd, WM_CLOSE, 0, 0);
	}
	return 0;
}

// Both timers repeat until killed. A zero in the record means no timer, so a WM_TIMER still queued
// after KillTimer matches neither branch.
void DisplayServerWindows::_handle_timer(WindowID p_window, HWND hWnd, WPARAM wParam) {
	WindowData &wd = windows[p_window];
	if (wd.move_timer != 0 && wParam == wd.move_timer) {
		// The modal loop has the pump: run the frame here, with one level of the lock let go
		// so that the frame may call the server.
		// Only the pump's level is let go: a timer that reaches us from another modal loop
		// (a message box) finds the lock not held, and must not release it.
		const bool release = pump_holds_lock;
		if (release) {
			mutex.unlock();
		}
		_process_key_events();
		// A modal loop opened from inside a frame can also deliver this timer, and frames must not
		// nest.
		if (!Main::is_in_frame()) {
			Main::run_frame();
		}
		if (release) {
			mutex.lock();
		}
	} else if (wd.activation_timer != 0 && wParam == wd.activation_timer) {
		_apply_activation(p_window);
		// The focus callback may have deleted the window, whose timers Windows then removes
		// itself. Otherwise the timer ends here, and later WM_ACTIVATE messages are applied at
		// once.
		if (windows.has(p_window)) {
			WindowData &after = windows[p_window];
			KillTimer(hWnd, after.activation_timer);
			after.activation_timer = 0;
			after.first_activation_handled = true;
		}
	}
}

// A case that returns has answered the message itself; a case that breaks lets DefWindowProcW act
// as well. Handlers can run callbacks that delete the window, so no reference into windows may be
// kept across them.
LRESULT DisplayServerWindows::WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
	if (drop_events) {
		return DefWindowProcW(hWnd, uMsg, wParam, lParam);
	}
	WindowID window_id = INVALID_WINDOW_ID;
	for (const auto &E : windows) {
		if (E.value().hWnd == hWnd) {
			window_id = E.key();
			break;
		}
	}
	if (window_id == INVALID_WINDOW_ID) {
		return _handle_early_window_message(hWnd, uMsg, wParam, lParam);
	}

	switch (uMsg) {
		case WM_DESTROY: {
			// Buffered input goes out while the window still exists. Flushing can run code that
			// changes the records, hence the has() test after it.
			Input *input = Input::get_singleton();
			if (input != nullptr) {
				input->flush_buffered_events();
			}
			if (hovered_window == window_id && windows.has(window_id)) {
				hovered_window = INVALID_WINDOW_ID;
				_send_window_event(windows[window_id], WINDOW_EVENT_MOUSE_EXIT);
			}
		} break;
		case WM_ACTIVATE: {
			WindowData &wd = windows[window_id];
			wd.activation_state = LOWORD(wParam);
			if (wd.first_activation_handled) {
				_apply_activation(window_id);
			} else {
				wd.activation_timer = SetTimer(hWnd, 2, 10, nullptr);
			}
			return 0;
		}
		case WM_PAINT:
			// The break matters: DefWindowProcW validates the update region, and without that
			// WM_PAINT would keep coming.
			Main::request_redraw();
			break;
		case WM_CLOSE: {
			WindowData &wd = windows[window_id];
			if (wd.activation_timer != 0) {
				KillTimer(hWnd, wd.activation_timer);
				wd.activation_timer = 0;
			}
			_send_window_event(wd, WINDOW_EVENT_CLOSE_REQUEST);
			// DefWindowProcW would destroy the window; whether it closes is left to the callback.
			return 0;
		}
		case WM_ERASEBKGND:
			return _handle_erase_background(hWnd, wParam);
		case WM_SYSCOLORCHANGE:
		case WM_SETTINGCHANGE:
			if (theme_change_callback.is_valid()) {
				Variant ret;
				Callable::CallError ce;
				theme_change_callback.callp(nullptr, 0, ret, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					ERR_PRINT(vformat("Failed to execute system theme changed callback: %s.", Variant::get_callable_error_text(theme_change_callback, nullptr, 0, ce)));
				}
			}
			break;
		case WM_ACTIVATEAPP: {
			const bool focused = wParam != 0;
			// Every top-level window of the application gets this message; the comparison lets
			// just the first one notify the main loop.
			if (focused != application_focused) {
				application_focused = focused;
				MainLoop *main_loop = OS::get_singleton()->get_main_loop();
				if (main_loop != nullptr) {
					main_loop->notification(focused ? MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN : MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT);
				}
			}
		} break;
		case WM_SETCURSOR:
			if (LOWORD(lParam) == HTCLIENT) {
				const WindowData &wd = windows[window_id];
				if (wd.focused && (mouse_mode == MOUSE_MODE_HIDDEN || mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED_HIDDEN)) {
					// A non-null hidden_cursor_previous marks the cursor as hidden. Just the first
					// hiding stores the handle, since a later SetCursor(nullptr) returns null and
					// would wipe the mark.
					if (hidden_cursor_previous == nullptr) {
						hidden_cursor_previous = SetCursor(nullptr);
					} else {
						SetCursor(nullptr);
					}
				} else if (hidden_cursor_previous != nullptr) {
					_refresh_cursor();
					hidden_cursor_previous = nullptr;
				}
			}
			break;
		case WM_MOUSEACTIVATE: {
			const WindowData &wd = windows[window_id];
			if (wd.no_focus || wd.is_popup) {
				return MA_NOACTIVATE;
			}
			if (wd.embed_parent_hwnd != nullptr) {
				SetFocus(hWnd);
				return MA_ACTIVATE;
			}
		} break;
		case WM_GETMINMAXINFO: {
			bool handled = false;
			const LRESULT result = _handle_get_min_max_info(window_id, lParam, handled);
			if (handled) {
				return result;
			}
		} break;
		case WM_WINDOWPOSCHANGED:
			return _handle_window_pos_changed(window_id, hWnd, lParam);
		case WM_NCPAINT:
			if (_paint_frame(window_id, hWnd)) {
				return 0;
			}
			break;
		case WM_NCHITTEST:
			if (windows[window_id].mouse_passthrough) {
				return HTTRANSPARENT;
			}
			break;
		case WM_SYSCOMMAND:
			switch (wParam) {
				case SC_KEYMENU: {
					// A keyboard-made request (no mouse position) opens the system menu only when
					// the project allows Alt+Space.
					if ((lParam >> 16) <= 0 && !dsw_alt_space_menu_enabled()) {
						return 0;
					}
					// Pressing Alt alone also ends in SC_KEYMENU and would start the menu's modal
					// loop, so the command goes on only with Alt and Space both down.
					if (!(_read_modifier_state() & MOD_BIT_ALT) || !(GetAsyncKeyState(VK_SPACE) & 0x8000)) {
						return 0;
					}
					// The menu loop swallows the real key releases. These two messages run through
					// the WM_SYSKEYUP case before the menu opens, so that neither key stays
					// pressed for the engine.
					SendMessageA(hWnd, WM_SYSKEYUP, VK_SPACE, 0);
					SendMessageA(hWnd, WM_SYSKEYUP, VK_MENU, 0);
				} break;
				case SC_SCREENSAVE:
				case SC_MONITORPOWER:
					return 0;
				default:
					break;
			}
			break;
		case WM_TIMER:
			_handle_timer(window_id, hWnd, wParam);
			break;
		case WM_DEVICECHANGE:
			if (joypad != nullptr) {
				joypad->probe_joypads();
			}
			break;
		case WM_ENTERSIZEMOVE: {
			Input *input = Input::get_singleton();
			if (input != nullptr) {
				input->clear_pressed_state();
			}
			windows[window_id].move_timer = SetTimer(hWnd, 1, 10, nullptr);
		} break;
		case WM_EXITSIZEMOVE: {
			WindowData &wd = windows[window_id];
			KillTimer(hWnd, wd.move_timer);
			wd.move_timer = 0;
		} break;

		case WM_MOUSEMOVE:
			return _handle_mouse_move(window_id, hWnd, uMsg, wParam, lParam);
		case WM_LBUTTONDOWN:
		case WM_LBUTTONUP:
		case WM_LBUTTONDBLCLK:
		case WM_RBUTTONDOWN:
		case WM_RBUTTONUP:
		case WM_RBUTTONDBLCLK:
		case WM_MBUTTONDOWN:
		case WM_MBUTTONUP:
		case WM_MBUTTONDBLCLK:
		case WM_MOUSEWHEEL:
		case WM_XBUTTONDOWN:
		case WM_XBUTTONUP:
		case WM_XBUTTONDBLCLK:
		case WM_MOUSEHWHEEL:
			return _handle_mouse_button(window_id, hWnd, uMsg, wParam, lParam);
		case WM_TOUCH:
			return _handle_touch(window_id, hWnd, wParam, lParam);
		case WM_POINTERENTER:
		case WM_POINTERLEAVE:
		case WM_POINTERDOWN:
		case WM_POINTERUP:
		case WM_POINTERUPDATE:
			return _handle_pointer(window_id, hWnd, uMsg, wParam, lParam);
		case WM_INPUT:
			return _handle_raw_input(window_id, hWnd, wParam, lParam);
		case WM_MOUSELEAVE:
			_handle_mouse_leave(window_id);
			break;

		case WM_KEYDOWN:
		case WM_KEYUP:
		case WM_SYSKEYDOWN:
		case WM_SYSKEYUP:
		case WM_CHAR:
			// The break lets DefWindowProcW see the keys too, which is how Alt+F4 becomes a close
			// command.
			_handle_key_message(window_id, uMsg, wParam, lParam);
			break;
		case WM_IME_STARTCOMPOSITION:
		case WM_IME_ENDCOMPOSITION:
		case WM_IME_COMPOSITION:
		case WM_IME_NOTIFY: {
			bool handled = false;
			const LRESULT result = _handle_ime_message(window_id, hWnd, uMsg, wParam, lParam, handled);
			if (handled) {
				return result;
			}
		} break;
		default:
			break;
	}
	return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

#pragma once
// DisplayServerWindows: the display server over the Win32 window manager.
//
// One record per native window (WindowData) lives in the ordered map `windows`, keyed by an
// id that is never reused; the record is the single truth about a window's mode and flags,
// and the Win32 styles are recomputed from it as a whole (compute_window_style) instead of
// being edited bit by bit. The window procedure turns messages into that state, into window
// events and into input events; key messages are only buffered there and become key events
// after the pump, so that a key press and the character Windows posts right after it make
// one event.
//
// The work is split by concern over several files:
//   display_server_windows.cpp          start-up, registration, pump, shutdown, dispatch
//   display_server_windows_create.cpp   creating a native window
//   display_server_windows_style.cpp    window styles, always-on-top, passthrough regions
//   display_server_windows_wndproc.cpp  the window procedure
//   display_server_windows_mouse.cpp    mouse messages and queries
//   display_server_windows_keyboard.cpp the key buffer, key events and the IME
//   display_server_windows_geometry.cpp sizes, positions and modes
//   display_server_windows_windows.cpp  sub-windows, flags, hierarchy, popups, focus
//   display_server_windows_screens.cpp  monitors and the engine's screen coordinates
//   display_server_windows_layouts.cpp  keyboard layouts and tablet drivers
//   display_server_windows_touch.cpp    touch contacts and pens
//   display_server_windows_identity.cpp the application id in the shell
//
// Not built yet, with the seams where they plug in: rendering contexts (no Vulkan surface,
// WGL or ANGLE manager exists, so every rendering driver starts without one), native menus,
// dialogs and file dialogs, the clipboard, icons and status indicators, drag and drop,
// process embedding beyond the embedded-window rules, WinTab tablets.
//
// Threads: all window work runs on the main thread. `mutex` (recursive) guards `windows`
// and the server state; the pump holds it while messages are dispatched, so the window
// procedure always runs under it.

// <windows.h> defines XBUTTON1 and XBUTTON2 as macros, which would rewrite the engine's mouse
// button names when a file of the same unity batch included it first.
#pragma push_macro("XBUTTON1")
#pragma push_macro("XBUTTON2")
#undef XBUTTON1
#undef XBUTTON2
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"
#include "servers/display_server.h"
#pragma pop_macro("XBUTTON2")
#pragma pop_macro("XBUTTON1")

#include <windows.h>
// <windows.h> defines a flag under a name of the engine's object model.
#undef CONNECT_DEFERRED

#include <imm.h>

class InputEvent;
class JoypadWindows;
class TTS_Windows;

// The two Win32 styles of a window.
struct WindowsWindowStyle {
	DWORD style = 0;
	DWORD ex_style = 0;
};

// The inputs of the style rule, read from a window record or from a creation request.
struct WindowsWindowStyleInputs {
	bool main_window = false;
	bool shown = false;
	bool fullscreen = false;
	bool non_exclusive_fullscreen = false;
	bool borderless = false;
	bool resizable = true;
	bool minimized = false;
	bool maximized = false;
	bool maximized_covers_screen = false;
	bool no_activate = false;
	bool embedded = false;
};

// The one rule from a window's state to its Win32 styles; reads nothing but its inputs.
WindowsWindowStyle compute_window_style(const WindowsWindowStyleInputs &p_in);

class DisplayServerWindows : public DisplayServer {
	VXCLASS(DisplayServerWindows, DisplayServer);

public:
	enum {
		TESTED_OPENGL3_NATIVE = 1,
		TESTED_ANGLE_D3D11 = 2,
		TESTED_VULKAN = 4,
	};
	static constexpr int KEY_EVENT_BUFFER_SIZE = 512;
	// The message through which the notification area reports indicator clicks.
	static constexpr UINT STATUS_INDICATOR_MESSAGE = WM_USER + 1;

	struct WindowData {
		HWND hWnd = nullptr;
		Vector<Vector2> passthrough_polygon;
		bool creation_done = false;
		bool restore_rect_valid = false;
		RECT restore_rect = {};
		bool maximized = false;
		bool maximized_covers_screen = false;
		bool minimized = false;
		bool fullscreen = false;
		bool non_exclusive_fullscreen = false;
		bool borderless = false;
		bool resizable = true;
		bool focused = false;
		int32_t activation_state = 0; // Low word of the last WM_ACTIVATE wParam.
		bool maximized_before_fullscreen = false;
		bool fullscreen_before_minimize = false;
		bool first_activation_handled = false;
		bool always_on_top = false;
		bool no_focus = false;
		bool exclusive = false;
		bool surface_created = false;
		bool mouse_passthrough = false;
		bool sharp_corners = false;
		bool exclude_from_capture = false;
		UINT_PTR move_timer = 0;	   // Runs frames during Windows' modal move/size loop.
		UINT_PTR activation_timer = 0; // Defers the first activation by 10 ms.
		bool suppress_mouse_move = false;
		int32_t pen_state_age = 0;
		float pen_pressure = 0.0f;
		Vector2 pen_tilt;
		bool pen_state_inverted = false;
		Vector2 min_size; // (0, 0): no limit.
		Vector2 max_size; // (0, 0): no limit.
		int32_t width = 0;
		int32_t height = 0;
		Vector2 last_position; // Client top-left in engine screen coordinates.
		ObjectID instance_id;
		HIMC ime_context = nullptr;
		Vector2 ime_position;
		bool ime_active = false;
		bool ime_composing = false;
		bool ime_swallow_next_keyup = false;
		bool transparent = false;
		Callable rect_changed_callback;
		Callable window_event_callback;
		Callable input_event_callback;
		Callable input_text_callback;
		Callable drop_files_callback;
		WindowID transient_parent = INVALID_WINDOW_ID;
		HashSet<WindowID> transient_children;
		bool is_popup = false;
		Rect2i popup_safe_rect;
		bool shown = false;
		HWND embed_parent_hwnd = nullptr;
		// Until the rendering contexts exist, the requested V-Sync mode is only kept.
		VSyncMode vsync_mode = VSYNC_ENABLED;
	};

	// One key message as the window procedure saw it, with the modifiers held then.
	struct BufferedKeyEvent {
		WindowID window_id = INVALID_WINDOW_ID;
		bool alt = false;
		bool shift = false;
		bool control = false;
		bool meta = false;
		bool altgr = false;
		UINT message = 0; // WM_KEYDOWN, WM_KEYUP or WM_CHAR.
		WPARAM wparam = 0;
		LPARAM lparam = 0;
	};

	// Modifier bits of _read_modifier_state.
	enum : uint64_t {
		MOD_BIT_ALTGR = 2,
		MOD_BIT_SHIFT = 4,
		MOD_BIT_ALT = 8,
		MOD_BIT_META = 0x10,
		MOD_BIT_CTRL = 0x20,
	};

	// Failure boxes are printed instead of shown when set: headless runs and tests must never
	// wait for a click.
	static void set_print_alerts(bool p_print) { print_alerts = p_print; }
	static bool is_printing_alerts() { return print_alerts; }
	static uint64_t get_tested_drivers() { return tested_drivers; }
	// "Vexon." + the project name in PascalCase + "." + its version: the shell's id of the
	// process and of each of its windows.
	static String get_application_id();
	static String make_application_id(const String &p_name, const String &p_version);
	// Whether the Wacom configuration at p_path switches Windows Ink off; r_found tells
	// whether it says anything about it.
	static bool read_wacom_ink_disabled(const String &p_path, bool &r_found);

private:
	friend class DisplayServerWindowsTestAccess;

	static bool print_alerts;
	static uint64_t tested_drivers;

	Mutex mutex;
	String rendering_driver;
	HINSTANCE hInstance = nullptr;
	RTL_OSVERSIONINFOW os_version = {};
	WNDCLASSEXW window_class = {};
	bool window_class_registered = false;
	bool ole_initialized = false;
	TTS_Windows *tts = nullptr;
	JoypadWindows *joypad = nullptr;
	HHOOK mouse_monitor = nullptr;
	bool drop_events = false;
	bool pump_holds_lock = false; // The pump holds `mutex` while it dispatches messages.
	Vector<String> tablet_drivers;
	String current_tablet_driver;
	bool windows_ink_available = false;
	bool windows_ink_disabled = false;	  // The Wacom configuration switches Windows Ink off.
	void *load_indirect_string = nullptr; // SHLoadIndirectString, when shlwapi has it.

	RBMap<WindowID, WindowData> windows;
	WindowID next_window_id = MAIN_WINDOW_ID;
	WindowID last_active_window = INVALID_WINDOW_ID;
	WindowID hovered_window = INVALID_WINDOW_ID;
	List<WindowID> open_popups;
	uint64_t last_popup_open_time = 0;
	bool application_focused = false;
	HBRUSH background_brush = nullptr;
	uint32_t background_brush_color = 0;
	Callable theme_change_callback;
	bool dispatching_input = false;
	int32_t saved_mouse_trails = 0;
	bool keep_screen_on = false;
	HANDLE power_request = nullptr;

	// Mouse.
	MouseMode mouse_mode = MOUSE_MODE_VISIBLE;
	MouseMode mouse_mode_base = MOUSE_MODE_VISIBLE;
	MouseMode mouse_mode_override = MOUSE_MODE_VISIBLE;
	bool mouse_mode_override_enabled = false;
	Point2i last_mouse_position;
	bool last_mouse_position_invalid = false;
	Point2i capture_center;
	int32_t mouse_capture_count = 0;
	WindowID button_press_window = INVALID_WINDOW_ID;
	bool raw_input_active = false;
	CursorShape current_cursor_shape = CURSOR_ARROW;
	HCURSOR hidden_cursor_previous = nullptr;
	HCURSOR custom_cursors[CURSOR_MAX] = {};
	RBMap<CursorShape, Vector<Variant>> custom_cursor_sources; // Shape to [resource, hotspot].

	// Keyboard.
	BufferedKeyEvent key_event_buffer[KEY_EVENT_BUFFER_SIZE];
	int32_t key_event_pos = 0;

	// --- Start-up and shutdown (display_server_windows.cpp) ---
	void _load_optional_functions();
	void _show_alert(const String &p_text, const String &p_title) const;

	// --- Application identity (display_server_windows_identity.cpp) ---
	void _apply_application_identity();
	static void _set_window_application_id(HWND p_hwnd, bool p_set);

	// --- Window creation (display_server_windows_create.cpp) ---
	WindowID _create_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent, HWND p_parent_hwnd);

	// --- Styles (display_server_windows_style.cpp) ---
	void _update_window_style(WindowID p_window, bool p_repaint = true);
	void _update_window_mouse_passthrough(WindowID p_window);
	bool _is_always_on_top_recursive(WindowID p_window) const;

	// --- Window procedure (display_server_windows_wndproc.cpp) ---
	LRESULT _handle_early_window_message(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
	void _send_window_event(const WindowData &p_wd, WindowEvent p_event);
	void _apply_activation(WindowID p_window);
	void _track_mouse_leave(HWND p_hwnd);
	LRESULT _handle_window_pos_changed(WindowID p_window, HWND hWnd, LPARAM lParam);
	LRESULT _handle_erase_background(HWND hWnd, WPARAM wParam);
	bool _paint_frame(WindowID p_window, HWND hWnd);
	LRESULT _handle_get_min_max_info(WindowID p_window, LPARAM lParam, bool &r_handled);
	void _handle_timer(WindowID p_window, HWND hWnd, WPARAM wParam);

	// --- Mouse (display_server_windows_mouse.cpp) ---
	WindowID _get_input_window() const;
	LRESULT _handle_mouse_move(WindowID p_window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
	LRESULT _handle_mouse_button(WindowID p_window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
	void _handle_mouse_leave(WindowID p_window);
	void _refresh_cursor();
	void _refresh_mouse_mode();
	void _apply_mouse_mode(MouseMode p_mode);
	void _register_raw_input(WindowID p_window);
	LRESULT _handle_raw_input(WindowID p_window, HWND hWnd, WPARAM wParam, LPARAM lParam);
	static LRESULT CALLBACK _popup_mouse_hook(int code, WPARAM wParam, LPARAM lParam);
	void _update_real_mouse_position(WindowID p_window);

	// --- Keyboard (display_server_windows_keyboard.cpp) ---
	static uint64_t _read_modifier_state();
	bool _handle_key_message(WindowID p_window, UINT uMsg, WPARAM wParam, LPARAM lParam);
	void _buffer_key_message(WindowID p_window, UINT uMsg, WPARAM wParam, LPARAM lParam);
	LRESULT _handle_ime_message(WindowID p_window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool &r_handled);
	void _process_key_events();

	// --- Touch and pens (display_server_windows_touch.cpp) ---
	RBMap<int32_t, Vector2> active_touches; // Contacts that are down, at their last position.
	HashMap<int64_t, MouseButton> pen_pressed_button;
	HashMap<int64_t, MouseButton> pen_previous_button;
	HashMap<int64_t, LONG> pen_press_time;
	HashMap<int64_t, Vector2> pen_press_position;
	typedef BOOL(WINAPI *GetPointerTypeFunction)(UINT32, POINTER_INPUT_TYPE *);
	typedef BOOL(WINAPI *GetPointerPenInfoFunction)(UINT32, POINTER_PEN_INFO *);
	GetPointerTypeFunction get_pointer_type = nullptr;
	GetPointerPenInfoFunction get_pointer_pen_info = nullptr;
	void _emit_touch(WindowID p_window, bool p_pressed, float p_x, float p_y, int32_t p_index);
	void _emit_touch_drag(WindowID p_window, float p_x, float p_y, int32_t p_index);
	LRESULT _handle_touch(WindowID p_window, HWND hWnd, WPARAM wParam, LPARAM lParam);
	bool _is_pen_message(WPARAM wParam) const;
	LRESULT _handle_pointer(WindowID p_window, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

	// --- Keyboard layouts (display_server_windows_layouts.cpp) ---
	String _layout_registry_key(HKL p_layout) const;
	String _read_layout_display_name(const String &p_klid) const;

	// --- Windows (display_server_windows_windows.cpp) ---
	void popup_open(WindowID p_window);
	void popup_close(WindowID p_window);

	// --- Screens (display_server_windows_screens.cpp) ---
	int resolve_screen_index(int p_screen) const;
	Point2i get_screens_origin() const;

	// --- Input dispatch ---
	static void dispatch_input_event(const Ref<InputEvent> &p_event);
	void route_input_event(const Ref<InputEvent> &p_event);

public:
	static LRESULT CALLBACK static_window_procedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
	LRESULT WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

	static DisplayServer *create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);
	static Vector<String> get_rendering_drivers_func();
	static void register_windows_driver();

	bool has_feature(Feature p_feature) const override;
	String get_name() const override { return "Windows"; }

	// Mouse and cursor.
	void mouse_set_mode(MouseMode p_mode) override;
	MouseMode mouse_get_mode() const override { return mouse_mode; }
	void mouse_set_mode_override(MouseMode p_mode) override;
	MouseMode mouse_get_mode_override() const override { return mouse_mode_override; }
	void mouse_set_mode_override_enabled(bool p_override_enabled) override;
	bool mouse_get_mode_override_enabled() const override { return mouse_mode_override_enabled; }
	void warp_mouse(const Point2i &p_position) override;
	Point2i mouse_get_position() const override;
	BitField<MouseButtonMask> mouse_get_button_state() const override;
	void cursor_set_shape(CursorShape p_shape) override;
	CursorShape cursor_get_shape() const override { return current_cursor_shape; }
	void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2()) override;

	// Screens.
	int get_screen_count() const override;
	int get_primary_screen() const override;
	int get_keyboard_focus_screen() const override;
	Point2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Size2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	int screen_get_dpi(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	float screen_get_refresh_rate(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Color screen_get_pixel(const Point2i &p_position) const override;
	Ref<Image> screen_get_image(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Ref<Image> screen_get_image_rect(const Rect2i &p_rect) const override;
	void screen_set_keep_on(bool p_enable) override;
	bool screen_is_kept_on() const override { return keep_screen_on; }

	// Windows, flags, hierarchy, focus.
	Vector<int32_t> get_window_list() const override;
	WindowID create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect = Rect2i(), bool p_exclusive = false, WindowID p_transient_parent = INVALID_WINDOW_ID) override;
	void show_window(WindowID p_id) override;
	void delete_sub_window(WindowID p_id) override;
	WindowID window_get_active_popup() const override;
	void window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) override;
	Rect2i window_get_popup_safe_rect(WindowID p_window) const override;
	int64_t window_get_native_handle(HandleType p_handle_type, WindowID p_window = MAIN_WINDOW_ID) const override;
	WindowID get_window_at_screen_position(const Point2i &p_position) const override;
	void window_attach_instance_id(ObjectID p_instance, WindowID p_window = MAIN_WINDOW_ID) override;
	ObjectID window_get_attached_instance_id(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_window_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_input_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_input_text_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_drop_files_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_title(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_transient(WindowID p_window, WindowID p_parent) override;
	void window_set_exclusive(WindowID p_window, bool p_exclusive) override;
	void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window = MAIN_WINDOW_ID) override;
	bool window_get_flag(WindowFlags p_flag, WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_request_attention(WindowID p_window = MAIN_WINDOW_ID) override;
	void window_move_to_foreground(WindowID p_window = MAIN_WINDOW_ID) override;
	bool window_is_focused(WindowID p_window = MAIN_WINDOW_ID) const override;
	WindowID get_focused_window_id() const override { return last_active_window; }
	bool window_can_draw(WindowID p_window = MAIN_WINDOW_ID) const override;
	bool any_window_can_draw() const override;

	// Geometry and modes.
	int window_get_current_screen(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_current_screen(int p_screen, WindowID p_window = MAIN_WINDOW_ID) override;
	Point2i window_get_position(WindowID p_window = MAIN_WINDOW_ID) const override;
	Point2i window_get_position_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_position(const Point2i &p_position, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_max_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_max_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_min_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_min_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_size(const Size2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Size2i window_get_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	Size2i window_get_size_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_mode(WindowMode p_mode, WindowID p_window = MAIN_WINDOW_ID) override;
	WindowMode window_get_mode(WindowID p_window = MAIN_WINDOW_ID) const override;
	bool window_is_maximize_allowed(WindowID p_window = MAIN_WINDOW_ID) const override;
	Size2i window_get_title_size(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_start_drag(WindowID p_window = MAIN_WINDOW_ID) override;
	void window_start_resize(WindowResizeEdge p_edge, WindowID p_window = MAIN_WINDOW_ID) override;

	// Keyboard and IME.
	void window_set_ime_active(const bool p_active, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_ime_position(const Point2i &p_pos, WindowID p_window = MAIN_WINDOW_ID) override;
	Point2i ime_get_selection() const override;
	String ime_get_text() const override;
	int keyboard_get_layout_count() const override;
	int keyboard_get_current_layout() const override;
	void keyboard_set_current_layout(int p_index) override;
	String keyboard_get_layout_language(int p_index) const override;
	String keyboard_get_layout_name(int p_index) const override;
	Key keyboard_get_keycode_from_physical(Key p_keycode) const override;
	Key keyboard_get_label_from_physical(Key p_keycode) const override;

	// Tablet drivers.
	int tablet_get_driver_count() const override;
	String tablet_get_driver_name(int p_driver) const override;
	String tablet_get_current_driver() const override { return current_tablet_driver; }
	void tablet_set_current_driver(const String &p_driver) override;

	void process_events() override;
	void force_process_and_drop_events() override;
	void window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window = MAIN_WINDOW_ID) override;
	VSyncMode window_get_vsync_mode(WindowID p_window = MAIN_WINDOW_ID) const override;
	void release_rendering_thread() override {}
	void swap_buffers() override {}

	DisplayServerWindows(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);
	~DisplayServerWindows() override;
};

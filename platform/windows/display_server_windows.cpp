// Start-up, registration, the per-frame pump, shutdown and input dispatch of the Windows
// display server.
//
// Start-up is one linear pass that stops at the first failure with ERR_UNAVAILABLE and
// leaves what it built for the destructor, which tests every resource before releasing it:
// Main deletes a server whose start-up failed, so a half-started server must be safe to
// destroy. Optional system functions are looked up at run time; a missing one only leaves
// its feature off. No rendering context exists in the engine yet, so every rendering driver
// name starts the server without a surface or GL manager; the drivers tried are still
// recorded for the failure message.

#include "platform/windows/display_server_windows.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/io/file_access.h"
#include "core/io/xml_parser.h"
#include "core/os/main_loop.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"
#include "platform/windows/joypad_windows.h"
#include "platform/windows/neutral/key_mapping_windows.h"
#include "platform/windows/os_windows.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"

#include <avrt.h>
#include <commctrl.h>
#include <ole2.h>

bool DisplayServerWindows::print_alerts = false;
uint64_t DisplayServerWindows::tested_drivers = 0;

namespace {

typedef LONG(WINAPI *RtlGetVersionFunction)(RTL_OSVERSIONINFOW *);
typedef BOOL(WINAPI *InitCommonControlsExFunction)(const INITCOMMONCONTROLSEX *);

bool dsw_setting_bool(const char *p_name, bool p_default) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting(p_name)) {
		return p_default;
	}
	return bool(settings->get_setting_with_override(p_name));
}

void *dsw_lookup(HMODULE p_module, const char *p_name) {
	if (p_module == nullptr) {
		return nullptr;
	}
	return reinterpret_cast<void *>(GetProcAddress(p_module, p_name));
}

} // namespace

void DisplayServerWindows::_show_alert(const String &p_text, const String &p_title) const {
	if (print_alerts) {
		print_error(vformat("%s: %s", p_title, p_text));
		return;
	}
	OS::get_singleton()->alert(p_text, p_title);
}

bool DisplayServerWindows::read_wacom_ink_disabled(const String &p_path, bool &r_found) {
	r_found = false;
	if (!FileAccess::exists(p_path)) {
		return false;
	}
	Ref<XMLParser> parser;
	parser.instantiate();
	if (parser->open(p_path) != OK) {
		return false;
	}
	while (parser->read() == OK) {
		if (parser->get_node_type() == XMLParser::NODE_ELEMENT && parser->get_node_name() == "WinUseInk") {
			parser->read();
			if (parser->get_node_type() == XMLParser::NODE_TEXT) {
				r_found = true;
				return parser->get_node_data().to_lower().strip_edges() != "true";
			}
			return false;
		}
	}
	return false;
}

void DisplayServerWindows::_load_optional_functions() {
	// Under Wine the version stays zero, so every build-number gate stays shut.
	const HMODULE ntdll = LoadLibraryW(L"ntdll.dll");
	if (ntdll != nullptr) {
		if (dsw_lookup(ntdll, "wine_get_version") == nullptr) {
			RtlGetVersionFunction rtl_get_version = reinterpret_cast<RtlGetVersionFunction>(dsw_lookup(ntdll, "RtlGetVersion"));
			if (rtl_get_version != nullptr) {
				rtl_get_version(&os_version);
			}
		}
		FreeLibrary(ntdll);
	}

	// The libraries stay loaded for the life of the process.
	load_indirect_string = dsw_lookup(LoadLibraryW(L"shlwapi.dll"), "SHLoadIndirectString");

	tablet_drivers.push_back("auto");
	const HMODULE user32 = LoadLibraryW(L"user32.dll");
	get_pointer_type = reinterpret_cast<GetPointerTypeFunction>(dsw_lookup(user32, "GetPointerType"));
	get_pointer_pen_info = reinterpret_cast<GetPointerPenInfoFunction>(dsw_lookup(user32, "GetPointerPenInfo"));
	windows_ink_available = get_pointer_type != nullptr && get_pointer_pen_info != nullptr;
	if (windows_ink_available) {
		tablet_drivers.push_back("winink");
	}
	tablet_drivers.push_back("dummy");

	// A Wacom driver that is set to bypass Windows Ink says so in its configuration.
	OS *os = OS::get_singleton();
	const String config = os->has_environment("APPDATA") ? os->get_environment("APPDATA").replace("\\", "/") : String(".");
	const String wacom = config.path_join("WTablet").path_join("Wacom_Tablet.dat");
	bool found = false;
	windows_ink_disabled = read_wacom_ink_disabled(wacom, found);
	if (found && os->is_stdout_verbose()) {
		print_line(vformat("Wacom tablet config found at \"%s\", Windows Ink support is %s.", wacom, windows_ink_disabled ? "disabled" : "enabled"));
	}
}

DisplayServerWindows::DisplayServerWindows(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	(void)p_context;
	WindowsKeyMap::initialize();
	tested_drivers = 0;
	drop_events = false;
	OS_Windows *os = static_cast<OS_Windows *>(OS::get_singleton());
	// The program's entry makes the OS layer without an instance handle; the window class
	// falls back to the executable's module.
	hInstance = nullptr;
	rendering_driver = p_rendering_driver;
	os_version.dwOSVersionInfoSize = sizeof(RTL_OSVERSIONINFOW);

	screen_set_keep_on(dsw_setting_bool("display/window/energy_saving/keep_screen_on", false));
	_load_optional_functions();

	// DPI awareness waits for the OS layer's HiDPI switch, which Main does not set yet.
	const HMODULE comctl32 = LoadLibraryW(L"comctl32.dll");
	if (comctl32 != nullptr) {
		InitCommonControlsExFunction init_controls = reinterpret_cast<InitCommonControlsExFunction>(dsw_lookup(comctl32, "InitCommonControlsEx"));
		if (init_controls != nullptr) {
			INITCOMMONCONTROLSEX icc = {};
			icc.dwSize = sizeof(icc);
			icc.dwICC = ICC_STANDARD_CLASSES;
			if (!init_controls(&icc)) {
				WARN_PRINT("Unable to initialize Windows common controls. Native dialogs may not work properly.");
			}
		}
		// Kept loaded: the control classes it just registered run its code for as long as
		// the process lives, and unloading it would leave them pointing at nothing.
	}
	ole_initialized = SUCCEEDED(OleInitialize(nullptr));

	window_class.cbSize = sizeof(WNDCLASSEXW);
	window_class.style = CS_OWNDC | CS_DBLCLKS;
	window_class.lpfnWndProc = static_window_procedure;
	window_class.hInstance = hInstance != nullptr ? hInstance : GetModuleHandle(nullptr);
	window_class.hIcon = LoadIcon(nullptr, IDI_WINLOGO);
	window_class.lpszClassName = L"Engine";
	if (!RegisterClassExW(&window_class)) {
		// A class left registered by an earlier server of this process is as good as new.
		if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
			r_error = ERR_UNAVAILABLE;
			return;
		}
	}
	window_class_registered = true;

	_register_raw_input(INVALID_WINDOW_ID);

	// The drivers that need a rendering context are recorded as tried; the contexts
	// themselves come with the renderers.
	if (rendering_driver == "vulkan") {
		tested_drivers |= TESTED_VULKAN;
	} else if (rendering_driver == "opengl3") {
		tested_drivers |= TESTED_OPENGL3_NATIVE;
	} else if (rendering_driver == "opengl3_angle") {
		tested_drivers |= TESTED_ANGLE_D3D11;
	}
	// Until the GPU renderers exist the window's content is drawn by no one: the dummy
	// renderer keeps the rendering server working behind a real window.
	RasterizerDummy::make_current();

	_apply_application_identity();
	mouse_monitor = SetWindowsHookExA(WH_MOUSE, _popup_mouse_hook, nullptr, GetCurrentThreadId());

	Point2i window_position;
	if (p_position != nullptr) {
		window_position = *p_position;
	} else {
		int screen = p_screen == SCREEN_OF_MAIN_WINDOW ? SCREEN_PRIMARY : p_screen;
		screen = resolve_screen_index(screen);
		MutexLock lock(mutex);
		const Rect2i usable = screen_get_usable_rect(screen);
		window_position = usable.position + (usable.size - p_resolution) / 2;
	}

	const WindowID main_window = _create_window(p_mode, p_vsync_mode, p_flags, Rect2i(window_position, p_resolution), false, INVALID_WINDOW_ID, reinterpret_cast<HWND>(p_parent_window));
	if (main_window == INVALID_WINDOW_ID) {
		r_error = ERR_UNAVAILABLE;
		ERR_FAIL_MSG("Failed to create main window.");
	}

	joypad = memnew(JoypadWindows(&windows[MAIN_WINDOW_ID].hWnd));

	for (int i = 0; i < WINDOW_FLAG_MAX; i++) {
		if (p_flags & (1u << i)) {
			window_set_flag(WindowFlags(i), true, main_window);
		}
	}
	show_window(MAIN_WINDOW_ID);

	// Priority boosts are for games: the engine yields its frame time in low-processor mode.
	if (!os->is_in_low_processor_usage_mode()) {
		SetPriorityClass(GetCurrentProcess(), ABOVE_NORMAL_PRIORITY_CLASS);
		DWORD task_index = 0;
		HANDLE task = AvSetMmThreadCharacteristicsW(L"Games", &task_index);
		if (task != nullptr) {
			AvSetMmThreadPriority(task, AVRT_PRIORITY_CRITICAL);
		}
		SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
	}

	current_cursor_shape = CURSOR_ARROW;
	_update_real_mouse_position(MAIN_WINDOW_ID);

	r_error = OK;
	os->main_window = windows[MAIN_WINDOW_ID].hWnd;
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		input->set_event_dispatch_callback(dispatch_input_event);
	}
}

DisplayServerWindows::~DisplayServerWindows() {
	if (joypad != nullptr) {
		memdelete(joypad);
		joypad = nullptr;
	}
	if (mouse_monitor != nullptr) {
		UnhookWindowsHookEx(mouse_monitor);
		mouse_monitor = nullptr;
	}
	if (keep_screen_on) {
		screen_set_keep_on(false);
	}
	// Sub-windows are expected to be gone; Windows destroys those the main window owns.
	active_touches.clear();
	// Custom cursors are released with the server: tests and restarts make many servers.
	custom_cursor_sources.clear();
	for (int i = 0; i < CURSOR_MAX; i++) {
		if (custom_cursors[i] != nullptr) {
			DestroyIcon(custom_cursors[i]);
			custom_cursors[i] = nullptr;
		}
	}
	while (!windows.is_empty()) {
		RBMap<WindowID, WindowData>::Element *last = windows.back();
		if (last->value().hWnd != nullptr) {
			DestroyWindow(last->value().hWnd);
		}
		windows.erase(last);
	}
	if (saved_mouse_trails > 1) {
		SystemParametersInfoA(SPI_SETMOUSETRAILS, UINT(saved_mouse_trails), nullptr, 0);
	}
	if (background_brush != nullptr) {
		DeleteObject(background_brush);
		background_brush = nullptr;
	}
	if (ole_initialized) {
		OleUninitialize();
	}
	OS_Windows *os = static_cast<OS_Windows *>(OS::get_singleton());
	if (os != nullptr) {
		os->main_window = nullptr;
	}
}

// --- Registration ---

Vector<String> DisplayServerWindows::get_rendering_drivers_func() {
	Vector<String> drivers;
	drivers.push_back("vulkan");
	drivers.push_back("opengl3");
	drivers.push_back("opengl3_angle");
	return drivers;
}

DisplayServer *DisplayServerWindows::create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	DisplayServerWindows *ds = memnew(DisplayServerWindows(p_rendering_driver, p_mode, p_vsync_mode, p_flags, p_position, p_resolution, p_screen, p_context, p_parent_window, r_error));
	if (r_error == OK) {
		return ds;
	}
	if (tested_drivers == 0) {
		ds->_show_alert("Failed to register the window class.", "Unable to initialize DisplayServer");
	} else if (tested_drivers & TESTED_VULKAN) {
		String executable = OS::get_singleton()->get_executable_path();
		const int slash = MAX(executable.rfind("/"), executable.rfind("\\"));
		executable = executable.substr(slash + 1);
		ds->_show_alert(vformat("Your video card drivers seem not to support the required %s version.\n\nIf possible, consider updating your video card drivers or using the OpenGL 3 driver.\n\nYou can enable the OpenGL 3 driver by starting the engine from the\ncommand line with the command:\n\n    \"%s\" --rendering-driver opengl3\n\nIf you have recently updated your video card drivers, try rebooting.", "Vulkan", executable),
				"Unable to initialize video driver");
	} else {
		Vector<String> labels;
		if (tested_drivers & TESTED_OPENGL3_NATIVE) {
			labels.push_back("OpenGL 3.3");
		}
		if (tested_drivers & TESTED_ANGLE_D3D11) {
			labels.push_back("Direct3D 11");
		}
		ds->_show_alert(vformat("Your video card drivers seem not to support the required %s version.\n\nIf possible, consider updating your video card drivers.\n\nIf you have recently updated your video card drivers, try rebooting.", String(" or ").join(labels)),
				"Unable to initialize video driver");
	}
	return ds;
}

void DisplayServerWindows::register_windows_driver() {
	// Once per process: every OS layer made after the first (tests make many) finds it there.
	for (int i = 0; i < get_create_function_count(); i++) {
		if (String(get_create_function_name(i)) == "windows") {
			return;
		}
	}
	register_create_function("windows", create_func, get_rendering_drivers_func);
}

// --- Features ---

bool DisplayServerWindows::has_feature(Feature p_feature) const {
	switch (int(p_feature)) {
		case FEATURE_GLOBAL_MENU: // Native menus come later.
		case FEATURE_VIRTUAL_KEYBOARD:
		case FEATURE_ORIENTATION:
		case FEATURE_CLIPBOARD_PRIMARY:
		case FEATURE_EXTEND_TO_TITLE:
		case FEATURE_NATIVE_HELP:
		case FEATURE_NATIVE_DIALOG_FILE_MIME:
			return false;
		case FEATURE_EMOJI_AND_SYMBOL_PICKER:
			return os_version.dwBuildNumber >= 17134;
		case FEATURE_SUBWINDOWS:
		case FEATURE_TOUCHSCREEN:
		case FEATURE_MOUSE:
		case FEATURE_MOUSE_WARP:
		case FEATURE_CLIPBOARD:
		case FEATURE_CURSOR_SHAPE:
		case FEATURE_CUSTOM_CURSOR_SHAPE:
		case FEATURE_NATIVE_DIALOG:
		case FEATURE_IME:
		case FEATURE_WINDOW_TRANSPARENCY:
		case FEATURE_HIDPI:
		case FEATURE_ICON:
		case FEATURE_NATIVE_ICON:
		case FEATURE_SWAP_BUFFERS:
		case 17: // A retired feature that scripts may still ask for.
		case FEATURE_TEXT_TO_SPEECH:
		case FEATURE_SCREEN_CAPTURE:
		case FEATURE_STATUS_INDICATOR:
		case FEATURE_NATIVE_DIALOG_INPUT:
		case FEATURE_NATIVE_DIALOG_FILE:
		case FEATURE_NATIVE_DIALOG_FILE_EXTRA:
		case FEATURE_WINDOW_DRAG:
		case FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE:
		case FEATURE_WINDOW_EMBEDDING:
			return true;
		default:
			return false;
	}
}

// --- The pump ---

void DisplayServerWindows::process_events() {
	ERR_FAIL_COND(!Thread::is_main_thread());
	if (!drop_events && joypad != nullptr) {
		joypad->process_joypads();
	}
	{
		MutexLock lock(mutex);
		const bool was_holding = pump_holds_lock;
		pump_holds_lock = true;
		MSG msg = {};
		while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
			TranslateMessage(&msg);
			DispatchMessageW(&msg);
		}
		pump_holds_lock = was_holding;
	}
	if (!drop_events) {
		_process_key_events();
		Input *input = Input::get_singleton();
		if (input != nullptr) {
			input->flush_buffered_events();
		}
	}
}

void DisplayServerWindows::force_process_and_drop_events() {
	ERR_FAIL_COND(!Thread::is_main_thread());
	drop_events = true;
	process_events();
	drop_events = false;
}

// --- Input dispatch ---

void DisplayServerWindows::dispatch_input_event(const Ref<InputEvent> &p_event) {
	DisplayServerWindows *ds = Object::cast_to<DisplayServerWindows>(DisplayServer::get_singleton());
	if (ds != nullptr) {
		ds->route_input_event(p_event);
	}
}

void DisplayServerWindows::route_input_event(const Ref<InputEvent> &p_event) {
	// An event raised from inside a callback would re-enter the windows mid-dispatch.
	if (dispatching_input) {
		return;
	}
	dispatching_input = true;
	const Variant event = static_cast<const Object *>(p_event.ptr());
	const Variant *args[1] = { &event };
	Variant ret;
	Callable::CallError ce;

	if (!open_popups.is_empty() && Object::cast_to<InputEventKey>(p_event.ptr()) != nullptr) {
		const WindowID popup = open_popups.back()->get();
		if (windows.has(popup) && windows[popup].input_event_callback.is_valid()) {
			windows[popup].input_event_callback.callp(args, 1, ret, ce);
		}
		dispatching_input = false;
		return;
	}

	const InputEventFromWindow *from_window = Object::cast_to<InputEventFromWindow>(p_event.ptr());
	if (from_window != nullptr && from_window->get_window_id() != INVALID_WINDOW_ID) {
		const WindowID id = from_window->get_window_id();
		if (windows.has(id) && windows[id].input_event_callback.is_valid()) {
			// A copy: the callback may delete its own window.
			const Callable callback = windows[id].input_event_callback;
			callback.callp(args, 1, ret, ce);
		}
		dispatching_input = false;
		return;
	}

	// Copied first: a callback may close a window while the others wait for the event.
	Vector<Callable> callbacks;
	for (const auto &E : windows) {
		if (E.value().input_event_callback.is_valid()) {
			callbacks.push_back(E.value().input_event_callback);
		}
	}
	for (const Callable &callback : callbacks) {
		callback.callp(args, 1, ret, ce);
	}
	dispatching_input = false;
}

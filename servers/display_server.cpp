// DisplayServer's lifetime, its Input hooks and the default bodies of the operations a
// platform may lack. A default either answers neutrally, warns, or reports an error that
// starts "Method/function failed."; the texts are what users and tests see, so they stay
// exactly as written here.

#include "servers/display_server.h"

#include "core/input/input.h"
#include "core/math/vector2.h"

// Input and the display server each give scripts the mouse modes and cursor shapes, and the
// hooks below cast one to the other: the two lists must stay the same.
static_assert(int(Input::MOUSE_MODE_MAX) == int(DisplayServer::MOUSE_MODE_MAX));
// The cursor list is pinned by its length, 17, and by its last shape, CURSOR_HELP at 16. Adding a
// shape to one enum alone stops the build, but two shapes swapped in the middle would still
// compile, so the order in between must be kept by hand.
static_assert(int(Input::CURSOR_MAX) == int(DisplayServer::CURSOR_MAX));
static_assert(int(Input::CURSOR_HELP) == int(DisplayServer::CURSOR_HELP));

// A null constant is set before any dynamic initialiser runs, so code in other static initialisers
// reads null here and not an undefined pointer.
DisplayServer *DisplayServer::singleton = nullptr;

namespace {
// Input reaches the mouse and cursor through these hooks; they land on whichever server is
// current when they are called. Input checks its own arguments first.
void display_server_input_set_mouse_mode(Input::MouseMode p_mode) {
	// The server is looked up on each call and not captured, which lets the same hook serve a
	// later server. There is no null check, so a server must exist whenever Input calls any of
	// these hooks.
	DisplayServer::get_singleton()->mouse_set_mode(DisplayServer::MouseMode(p_mode));
}

Input::MouseMode display_server_input_get_mouse_mode() {
	// A server that does not override the getter answers MOUSE_MODE_VISIBLE, whatever mode was
	// asked for through the hook above.
	return Input::MouseMode(DisplayServer::get_singleton()->mouse_get_mode());
}

void display_server_input_warp(const Vector2 &p_position) {
	// Input works with float positions while warp_mouse takes whole coordinates, so a fraction
	// cannot survive this conversion. The base warp_mouse does nothing and prints nothing.
	DisplayServer::get_singleton()->warp_mouse(Point2i(p_position));
}

Input::CursorShape display_server_input_get_cursor_shape() {
	return Input::CursorShape(DisplayServer::get_singleton()->cursor_get_shape());
}

void display_server_input_set_custom_cursor(const Ref<Resource> &p_cursor, Input::CursorShape p_shape, const Vector2 &p_hotspot) {
	// The resource is handed on as it came and the hotspot stays a float vector; judging whether
	// the image can serve as a cursor is left to the server's override.
	DisplayServer::get_singleton()->cursor_set_custom_image(p_cursor, DisplayServer::CursorShape(p_shape), p_hotspot);
}
} // namespace

// This runs before the constructor of the platform server, so that constructor can already use
// get_singleton. Until it has finished, though, the pointer leads to a partly built object, and
// others should not call through it.
DisplayServer::DisplayServer() {
	Input::set_mouse_mode_func = display_server_input_set_mouse_mode;
	Input::get_mouse_mode_func = display_server_input_get_mouse_mode;
	Input::warp_mouse_func = display_server_input_warp;
	Input::get_current_cursor_shape_func = display_server_input_get_cursor_shape;
	Input::set_custom_mouse_cursor_func = display_server_input_set_custom_cursor;
	singleton = this;
}

// The Input hooks stay: they only ever reach the current singleton, and the next server
// installs the same functions again.
DisplayServer::~DisplayServer() {
	// The pointer is cleared without comparing it with this. A server must therefore be destroyed
	// before its successor is constructed; in the other order the successor would live on with a
	// null singleton. Because base destructors run last, a platform server's own destructor can
	// still use get_singleton.
	singleton = nullptr;
}

// Both Callables are dropped, so neither is ever called from here.
void DisplayServer::help_set_search_callbacks(const Callable &, const Callable &) {
	WARN_PRINT("Native help is not supported by this display server.");
}

// --- Text to speech ---

bool DisplayServer::tts_is_speaking() const {
	WARN_PRINT("TTS is not supported by this display server.");
	// False lets a loop that waits for speech to end finish at once, but each poll prints the
	// warning again.
	return false;
}

bool DisplayServer::tts_is_paused() const {
	WARN_PRINT("TTS is not supported by this display server.");
	return false;
}

TypedArray<Dictionary> DisplayServer::tts_get_voices() const {
	WARN_PRINT("TTS is not supported by this display server.");
	return TypedArray<Dictionary>();
}

// The utterance id is discarded and no utterance event is posted. Code that waits for
// TTS_UTTERANCE_ENDED after this default would wait forever, so it should check has_feature first.
void DisplayServer::tts_speak(const String &, const String &, int, float, float, int, bool) {
	WARN_PRINT("TTS is not supported by this display server.");
}

// No paused state is recorded, so the default tts_is_paused still answers false afterwards.
void DisplayServer::tts_pause() {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_resume() {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_stop() {
	WARN_PRINT("TTS is not supported by this display server.");
}

// --- Mouse ---

void DisplayServer::mouse_set_mode(MouseMode) {
	// Nothing is stored: after asking for MOUSE_MODE_CAPTURED, the default mouse_get_mode still
	// returns MOUSE_MODE_VISIBLE.
	WARN_PRINT("Mouse is not supported by this display server.");
}

void DisplayServer::mouse_set_mode_override(MouseMode) {
	WARN_PRINT("Mouse is not supported by this display server.");
}

// The matching getter in the header stays false, so enabling the override cannot be observed on
// such a server.
void DisplayServer::mouse_set_mode_override_enabled(bool) {
	WARN_PRINT("Mouse is not supported by this display server.");
}

Point2i DisplayServer::mouse_get_position() const {
	// The macro prints the error and itself returns its first argument, which is why no return
	// statement follows. The origin is also a valid position, so the value alone does not show the
	// failure.
	ERR_FAIL_V_MSG(Point2i(), "Mouse is not supported by this display server.");
}

BitField<MouseButtonMask> DisplayServer::mouse_get_button_state() const {
	// Zero becomes an empty button mask, meaning that no button is held.
	ERR_FAIL_V_MSG(0, "Mouse is not supported by this display server.");
}

// --- Clipboard ---

void DisplayServer::clipboard_set(const String &) {
	WARN_PRINT("Clipboard is not supported by this display server.");
}

String DisplayServer::clipboard_get() const {
	ERR_FAIL_V_MSG(String(), "Clipboard is not supported by this display server.");
}

Ref<Image> DisplayServer::clipboard_get_image() const {
	ERR_FAIL_V_MSG(Ref<Image>(), "Clipboard is not supported by this display server.");
}

bool DisplayServer::clipboard_has() const {
	// The answer comes from the virtual getter, so a server that overrides only clipboard_get gets
	// a correct result here too. It fetches the whole text to do so, and without such an override
	// each query also prints the getter's error.
	return !clipboard_get().is_empty();
}

bool DisplayServer::clipboard_has_image() const {
	// This tests only that the getter returned an image object, not what the image contains.
	return clipboard_get_image().is_valid();
}

void DisplayServer::clipboard_set_primary(const String &) {
	WARN_PRINT("Primary clipboard is not supported by this display server.");
}

String DisplayServer::clipboard_get_primary() const {
	ERR_FAIL_V_MSG(String(), "Primary clipboard is not supported by this display server.");
}

// --- Screens ---

float DisplayServer::screen_get_max_scale() const {
	// Starting at 1 sets a floor and covers the case of no screens. Scales of 1.0, 1.5 and 2.0
	// give 2.0, while 0.5 and 0.75 give 1.0.
	float scale = 1.0f;
	const int screen_count = get_screen_count();
	for (int i = 0; i < screen_count; i++) {
		scale = MAX(scale, screen_get_scale(i));
	}
	return scale;
}

bool DisplayServer::is_touchscreen_available() const {
	// The null test must come first, because this may be asked while no Input exists. Only touch
	// emulated from the mouse counts here; a platform with a real touchscreen has to override the
	// method.
	return Input::get_singleton() != nullptr && Input::get_singleton()->is_emulating_touch_from_mouse();
}

void DisplayServer::screen_set_orientation(ScreenOrientation, int) {
	WARN_PRINT("Orientation not supported by this display server.");
}

void DisplayServer::screen_set_keep_on(bool) {
	WARN_PRINT("Keeping screen on not supported by this display server.");
}

// --- Windows ---

DisplayServer::WindowID DisplayServer::create_sub_window(WindowMode, VSyncMode, uint32_t, const Rect2i &, bool, WindowID) {
	// The result is -1, which differs from MAIN_WINDOW_ID at 0. Callers must test for it before
	// passing the id on.
	ERR_FAIL_V_MSG(INVALID_WINDOW_ID, "Sub-windows not supported by this display server.");
}

// The id is not looked at, so even MAIN_WINDOW_ID reports the error.
void DisplayServer::show_window(WindowID) {
	ERR_FAIL_MSG("Sub-windows not supported by this display server.");
}

void DisplayServer::delete_sub_window(WindowID) {
	ERR_FAIL_MSG("Sub-windows not supported by this display server.");
}

int64_t DisplayServer::window_get_native_handle(HandleType, WindowID) const {
	WARN_PRINT("Native handle not supported by this display server.");
	// Zero is returned for every handle type, so a caller has to test for it before giving the
	// handle to a native API.
	return 0;
}

void DisplayServer::window_set_mouse_passthrough(const Vector<Vector2> &, WindowID) {
	ERR_FAIL_MSG("Mouse passthrough not supported by this display server.");
}

void DisplayServer::window_set_vsync_mode(VSyncMode, WindowID) {
	WARN_PRINT("Changing the V-Sync mode is not supported by this display server.");
}

DisplayServer::VSyncMode DisplayServer::window_get_vsync_mode(WindowID) const {
	WARN_PRINT("Changing the V-Sync mode is not supported by this display server.");
	// The answer is fixed: after a request for VSYNC_DISABLED the default still reports
	// VSYNC_ENABLED, and the warning is the same as the setter's.
	return VSYNC_ENABLED;
}

void DisplayServer::window_set_ime_active(const bool, WindowID) {
	WARN_PRINT("IME not supported by this display server.");
}

void DisplayServer::window_set_ime_position(const Point2i &, WindowID) {
	WARN_PRINT("IME not supported by this display server.");
}

// --- Input method, virtual keyboard and cursor ---

Point2i DisplayServer::ime_get_selection() const {
	// An empty selection at the origin goes with the error, just as ime_get_text below answers
	// with an empty string.
	ERR_FAIL_V_MSG(Point2i(), "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.");
}

String DisplayServer::ime_get_text() const {
	ERR_FAIL_V_MSG(String(), "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.");
}

void DisplayServer::virtual_keyboard_show(const String &, const Rect2 &, VirtualKeyboardType, int, int, int) {
	WARN_PRINT("Virtual keyboard not supported by this display server.");
}

void DisplayServer::virtual_keyboard_hide() {
	WARN_PRINT("Virtual keyboard not supported by this display server.");
}

int DisplayServer::virtual_keyboard_get_height() const {
	WARN_PRINT("Virtual keyboard not supported by this display server.");
	// A height of 0 means the keyboard covers nothing, so a layout that subtracts it keeps its
	// full space.
	return 0;
}

void DisplayServer::cursor_set_shape(CursorShape) {
	WARN_PRINT("Cursor shape not supported by this display server.");
}

void DisplayServer::cursor_set_custom_image(const Ref<Resource> &, CursorShape, const Vector2 &) {
	WARN_PRINT("Custom cursor shape not supported by this display server.");
}

// --- Process embedding ---

Error DisplayServer::embed_process(WindowID, int64_t, const Rect2i &, bool, bool) {
	WARN_PRINT("Embedded process not supported by this display server.");
	// The error code lets the caller tell that nothing was embedded; no process has been touched
	// at this point.
	return ERR_UNAVAILABLE;
}

Error DisplayServer::request_close_embedded_process(int64_t) {
	WARN_PRINT("Embedded process not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::remove_embedded_process(int64_t) {
	WARN_PRINT("Embedded process not supported by this display server.");
	return ERR_UNAVAILABLE;
}

int64_t DisplayServer::get_focused_process_id() {
	WARN_PRINT("Embedded process not supported by this display server.");
	// With no Error in the signature, 0 together with the warning is the only sign of failure.
	return 0;
}

// --- Native dialogs ---

Error DisplayServer::dialog_show(String, String, Vector<String>, const Callable &) {
	// The callback is not called, not even to report a cancel. Callers of this and the three
	// dialog defaults below must act on the returned error and not wait for an answer.
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::dialog_input_text(String, String, String, const Callable &) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::file_dialog_show(const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const Callable &) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::file_dialog_with_options_show(const String &, const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const TypedArray<Dictionary> &, const Callable &) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

// --- Keyboard and rendering ---

Key DisplayServer::keyboard_get_keycode_from_physical(Key p_keycode) const {
	// The physical key comes back unchanged, so a caller that ignores the error still has a usable
	// key, as if the layout matched the physical one.
	ERR_FAIL_V_MSG(p_keycode, "Not supported by this display server.");
}

Key DisplayServer::keyboard_get_label_from_physical(Key p_keycode) const {
	ERR_FAIL_V_MSG(p_keycode, "Not supported by this display server.");
}

void DisplayServer::release_rendering_thread() {
	WARN_PRINT("Rendering thread not supported by this display server.");
}

void DisplayServer::swap_buffers() {
	// A render loop that calls this each frame would repeat the warning each frame.
	WARN_PRINT("Swap buffers not supported by this display server.");
}

// --- Icons and status indicators ---

void DisplayServer::set_native_icon(const String &) {
	WARN_PRINT("Native icon not supported by this display server.");
}

void DisplayServer::set_icon(const Ref<Image> &) {
	WARN_PRINT("Icon not supported by this display server.");
}

DisplayServer::IndicatorID DisplayServer::create_status_indicator(const Ref<Resource> &, const String &, const Callable &) {
	WARN_PRINT("Status indicator not supported by this display server.");
	// This is -1, and the Callable is dropped, so no click will ever be reported for it.
	return INVALID_INDICATOR_ID;
}

// The indicator defaults below ignore their id, so passing on the -1 of a failed creation leads to
// one more warning and nothing else.
void DisplayServer::status_indicator_set_icon(IndicatorID, const Ref<Resource> &) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_tooltip(IndicatorID, const String &) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_menu(IndicatorID, const RID &) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_callback(IndicatorID, const Callable &) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

Rect2 DisplayServer::status_indicator_get_rect(IndicatorID) const {
	WARN_PRINT("Status indicator not supported by this display server.");
	// A rectangle of zero size at the origin stands for an indicator that has no place on screen.
	return Rect2();
}

void DisplayServer::delete_status_indicator(IndicatorID) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

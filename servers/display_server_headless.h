/*
 * Implements the display-server interface almost wholly with inline stubs: setters drop their
 * arguments, so a later getter still gives its usual answer. Live behaviour is limited to the
 * native menu and the input path. The constructor hooks _dispatch_input_event into Input,
 * window_set_input_event_callback stores the receiver, and process_events makes Input flush, which
 * leads back through the dispatcher to that receiver. Input must therefore exist before the server
 * is built, and an event that arrives while no valid callback is set is lost.
 */
#pragma once
// DisplayServerHeadless: the display server of runs without a display (servers, tools,
// automated runs). It opens no window, draws through the dummy renderer and answers every
// window and screen question with fixed neutral values, silently, so that the rest of the
// engine runs unchanged: no screens, no windows, nothing can draw. Input still flows: the
// events Input receives (from scripts, say) go to the one input-event callback it keeps,
// whatever window id it was set for. Registered as "headless", always the registry's last
// entry. Main thread only.

#include "servers/display_server.h"

class NativeMenu;
class InputEvent;

class DisplayServerHeadless : public DisplayServer {
	VXCLASS(DisplayServerHeadless, DisplayServer);

	// The plain native menu server, made and owned here, so global-menu calls warn instead
	// of failing.
	NativeMenu *native_menu = nullptr;
	// Empty until window_set_input_event_callback fills it; _dispatch_input_event tests its
	// validity before each call, so an unset callback is skipped.
	Callable input_event_callback;

	static void _dispatch_input_event(const Ref<InputEvent> &p_event);

public:
	// The registry's entry: sets r_error to OK and always succeeds.
	static DisplayServer *create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);
	// Gives just "dummy", matching the rasterizer that create_func makes current whatever driver
	// name it receives.
	static Vector<String> get_rendering_drivers_func();

	// Denies each feature alike, so code that asks before using an optional service takes its path
	// without it.
	bool has_feature(Feature) const override { return false; }
	String get_name() const override { return "headless"; }
	void help_set_search_callbacks(const Callable &, const Callable &) override {}

	bool tts_is_speaking() const override { return false; }
	bool tts_is_paused() const override { return false; }
	// An empty list makes the inherited tts_get_voices_for_language return no ids, whatever the
	// language.
	TypedArray<Dictionary> tts_get_voices() const override { return TypedArray<Dictionary>(); }
	// Posts no utterance event, so a caller must not rely on an utterance callback to continue.
	void tts_speak(const String &, const String &, int, float, float, int, bool) override {}
	void tts_pause() override {}
	void tts_resume() override {}
	void tts_stop() override {}

	void mouse_set_mode(MouseMode) override {}
	void mouse_set_mode_override(MouseMode) override {}
	void mouse_set_mode_override_enabled(bool) override {}
	Point2i mouse_get_position() const override { return Point2i(); }

	void clipboard_set(const String &) override {}
	void clipboard_set_primary(const String &) override {}

	// Zero makes the inherited get_screen_from_rect skip its loop and return -1 for each
	// rectangle.
	int get_screen_count() const override { return 0; }
	int get_primary_screen() const override { return 0; }
	Point2i screen_get_position(int = SCREEN_OF_MAIN_WINDOW) const override { return Point2i(); }
	Size2i screen_get_size(int = SCREEN_OF_MAIN_WINDOW) const override { return Size2i(); }
	Rect2i screen_get_usable_rect(int = SCREEN_OF_MAIN_WINDOW) const override { return Rect2i(); }
	// 96 is the customary desktop DPI for a scale of 1, which agrees with the maximum scale of 1.0
	// below.
	int screen_get_dpi(int = SCREEN_OF_MAIN_WINDOW) const override { return 96; }
	float screen_get_max_scale() const override { return 1.0f; }
	float screen_get_refresh_rate(int = SCREEN_OF_MAIN_WINDOW) const override { return refresh_rate_fallback; }
	void screen_set_orientation(ScreenOrientation, int = SCREEN_OF_MAIN_WINDOW) override {}
	void screen_set_keep_on(bool) override {}

	Vector<int32_t> get_window_list() const override { return Vector<int32_t>(); }
	// Reports the main window's id instead of INVALID_WINDOW_ID, so a caller that tests for
	// failure carries on. No window is made: get_window_list stays empty, and delete_sub_window on
	// this id does nothing.
	WindowID create_sub_window(WindowMode, VSyncMode, uint32_t, const Rect2i & = Rect2i(), bool = false, WindowID = INVALID_WINDOW_ID) override { return MAIN_WINDOW_ID; }
	void show_window(WindowID) override {}
	void delete_sub_window(WindowID) override {}
	int64_t window_get_native_handle(HandleType, WindowID = MAIN_WINDOW_ID) const override { return 0; }
	WindowID get_window_at_screen_position(const Point2i &) const override { return 0; }
	void window_attach_instance_id(ObjectID, WindowID = MAIN_WINDOW_ID) override {}
	ObjectID window_get_attached_instance_id(WindowID = MAIN_WINDOW_ID) const override { return ObjectID(); }
	// The callable is discarded, as with the other window callbacks except the input-event one, so
	// rect, window-event, text and drop notifications never come from this server.
	void window_set_rect_changed_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_window_event_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	// A later call replaces the earlier callback, even when it names another window; setting an
	// empty Callable stops delivery.
	void window_set_input_event_callback(const Callable &p_callable, WindowID = MAIN_WINDOW_ID) override { input_event_callback = p_callable; }
	void window_set_input_text_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_drop_files_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_title(const String &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_mouse_passthrough(const Vector<Vector2> &, WindowID = MAIN_WINDOW_ID) override {}
	// -1 names no screen, in step with a screen count of 0.
	int window_get_current_screen(WindowID = MAIN_WINDOW_ID) const override { return -1; }
	void window_set_current_screen(int, WindowID = MAIN_WINDOW_ID) override {}
	Point2i window_get_position(WindowID = MAIN_WINDOW_ID) const override { return Point2i(); }
	Point2i window_get_position_with_decorations(WindowID = MAIN_WINDOW_ID) const override { return Point2i(); }
	void window_set_position(const Point2i &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_transient(WindowID, WindowID) override {}
	void window_set_max_size(const Size2i, WindowID = MAIN_WINDOW_ID) override {}
	Size2i window_get_max_size(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	void window_set_min_size(const Size2i, WindowID = MAIN_WINDOW_ID) override {}
	Size2i window_get_min_size(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	void window_set_size(const Size2i, WindowID = MAIN_WINDOW_ID) override {}
	Size2i window_get_size(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	Size2i window_get_size_with_decorations(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	void window_set_mode(WindowMode, WindowID = MAIN_WINDOW_ID) override {}
	// Minimized goes with window_can_draw being false: both tell callers that there is no visible
	// surface to draw on.
	WindowMode window_get_mode(WindowID = MAIN_WINDOW_ID) const override { return WINDOW_MODE_MINIMIZED; }
	void window_set_vsync_mode(VSyncMode, WindowID = MAIN_WINDOW_ID) override {}
	VSyncMode window_get_vsync_mode(WindowID = MAIN_WINDOW_ID) const override { return VSYNC_ENABLED; }
	bool window_is_maximize_allowed(WindowID = MAIN_WINDOW_ID) const override { return false; }
	void window_set_flag(WindowFlags, bool, WindowID = MAIN_WINDOW_ID) override {}
	bool window_get_flag(WindowFlags, WindowID = MAIN_WINDOW_ID) const override { return false; }
	void window_request_attention(WindowID = MAIN_WINDOW_ID) override {}
	void window_move_to_foreground(WindowID = MAIN_WINDOW_ID) override {}
	// Claims focus, so code that pauses or ignores input while unfocused still works without a
	// window.
	bool window_is_focused(WindowID = MAIN_WINDOW_ID) const override { return true; }
	bool window_can_draw(WindowID = MAIN_WINDOW_ID) const override { return false; }
	bool any_window_can_draw() const override { return false; }
	void window_set_ime_active(const bool, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_ime_position(const Point2i &, WindowID = MAIN_WINDOW_ID) override {}

	void virtual_keyboard_show(const String &, const Rect2 &, VirtualKeyboardType, int, int, int) override {}
	void virtual_keyboard_hide() override {}
	void cursor_set_shape(CursorShape) override {}
	void cursor_set_custom_image(const Ref<Resource> &, CursorShape, const Vector2 &) override {}

	// The error is the whole answer for this and the dialogs below: the callback is never called,
	// so callers must check the return value instead of waiting for a result.
	Error dialog_show(String, String, Vector<String>, const Callable &) override { return ERR_UNAVAILABLE; }
	Error dialog_input_text(String, String, String, const Callable &) override { return ERR_UNAVAILABLE; }
	Error file_dialog_show(const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const Callable &) override { return ERR_UNAVAILABLE; }
	Error file_dialog_with_options_show(const String &, const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const TypedArray<Dictionary> &, const Callable &) override { return ERR_UNAVAILABLE; }

	// Hands what Input buffered to the input-event callback.
	void process_events() override;
	// Empty, so events buffered in Input are not discarded here; they stay for process_events.
	void force_process_and_drop_events() override {}
	void release_rendering_thread() override {}
	void swap_buffers() override {}

	void set_native_icon(const String &) override {}
	void set_icon(const Ref<Image> &) override {}
	// The invalid id can be passed on to the indicator setters and delete_status_indicator below,
	// which ignore their arguments.
	IndicatorID create_status_indicator(const Ref<Resource> &, const String &, const Callable &) override { return INVALID_INDICATOR_ID; }
	void status_indicator_set_icon(IndicatorID, const Ref<Resource> &) override {}
	void status_indicator_set_tooltip(IndicatorID, const String &) override {}
	void status_indicator_set_callback(IndicatorID, const Callable &) override {}
	void delete_status_indicator(IndicatorID) override {}

	// create_func is the route that also makes the dummy rasterizer current; building the object
	// directly leaves the renderer as it was.
	DisplayServerHeadless();
	~DisplayServerHeadless() override;
};

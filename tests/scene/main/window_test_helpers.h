/*
 * Window code under test works against an in-memory table: create_sub_window adds an entry, the
 * position, size, mode and flag setters change it, the getters read it back and delete_sub_window
 * drops it. Events go the other way, through callables stored in the entry, which a test fires
 * with call_back in place of a real window system. A test has three separate records to compare:
 * ds->take() for display calls, calls() for rendering calls and the fixture's log for what probe
 * nodes received. The display server exists before the base fixture sets up and outlives its
 * teardown.
 */
#pragma once
// Helpers of the window tests: a display server that keeps a table of native windows and
// logs the window calls it is asked, in order, as "<call> <window> <arguments>", and a
// fixture that runs it over the recording rendering server with a tree whose root is a
// plain node.

#include "scene/main/window.h"
#include "servers/display_server_headless.h"
#include "tests/scene/main/viewport_server_test_helpers.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Tests write the public fields directly to stage a situation, such as the features, the screens
// or the focused window. Some calls, among them title, minimum and maximum size and exclusive, are
// only logged and leave the table as it was. Setting the mode, attaching an instance and storing
// callbacks do the reverse: they change the table without a log line.
class WindowTestDisplayServer : public DisplayServerHeadless {
public:
	struct NativeWindow {
		Rect2i rect;
		bool flags[WINDOW_FLAG_MAX] = {};
		WindowMode mode = WINDOW_MODE_WINDOWED;
		ObjectID instance;
		// The five callback setters below each write a fixed slot and call_back picks by index, so
		// this order and theirs have to change together.
		Callable callbacks[5]; // rect, event, input, text, drop
		WindowID transient_to = INVALID_WINDOW_ID;
	};

	std::set<Feature> features = { FEATURE_SUBWINDOWS };
	std::map<WindowID, NativeWindow> windows;
	std::vector<std::string> log;
	std::vector<Rect2i> screens = { Rect2i(0, 0, 1920, 1080) };
	WindowID next_id = 1;
	bool fail_create = false;
	WindowID focused_id = MAIN_WINDOW_ID;
	Point2i mouse_position = Point2i(-1, -1);
	Size2i title_size;

	// The main window needs an entry from the start, because the getters that use at() throw for
	// an id that is not in the table.
	WindowTestDisplayServer() { windows[MAIN_WINDOW_ID].rect = Rect2i(10, 20, 640, 480); }

	static std::string text(const Vector2i &p_v) { return std::to_string(p_v.x) + "," + std::to_string(p_v.y); }
	// Without arguments no trailing blank is written: a shown window 1 gives "show 1", while
	// resizing it to 300 by 200 gives "size 1 300,200".
	void note(const std::string &p_call, WindowID p_id, const std::string &p_args = "") {
		log.push_back(p_call + " " + std::to_string(p_id) + (p_args.empty() ? "" : " " + p_args));
	}
	// The calls logged since the last take, each on its own line.
	std::string take() {
		std::string result;
		for (const std::string &line : log) {
			result += line + "\n";
		}
		log.clear();
		return result;
	}
	// Runs the stored callable at once with p_arg as its one argument. p_which is a slot from 0 to
	// 4, so 1 delivers a window event. Neither the return value nor the call error is passed on,
	// so a test has to look at the effects of the call.
	void call_back(WindowID p_id, int p_which, const Variant &p_arg) {
		const Variant *args[1] = { &p_arg };
		Variant ret;
		Callable::CallError error;
		windows[p_id].callbacks[p_which].callp(args, 1, ret, error);
	}

	bool has_feature(Feature p_feature) const override { return features.count(p_feature) != 0; }
	int get_screen_count() const override { return int(screens.size()); }
	Point2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return screens[_screen(p_screen)].position; }
	Size2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return screens[_screen(p_screen)].size; }
	Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return screens[_screen(p_screen)]; }
	// An index outside the list, negative ones included, falls back to 0: with a single screen,
	// both -1 and 1 give screen 0. The list must hold at least one screen, since the callers index
	// it with the result.
	int _screen(int p_screen) const { return p_screen >= 0 && p_screen < int(screens.size()) ? p_screen : 0; }
	Point2i mouse_get_position() const override { return mouse_position; }

	WindowID create_sub_window(WindowMode p_mode, VSyncMode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent) override {
		// Logged before the failure check, so a refused window leaves its line too. A refusal adds
		// no entry and does not use up the id, which means the next attempt logs the same number.
		// This text is also the only place where p_exclusive is recorded.
		note("create", next_id, std::to_string(int(p_mode)) + " flags=" + std::to_string(p_flags) + " rect=" + text(p_rect.position) + "+" + text(p_rect.size) + (p_exclusive ? " exclusive" : "") + " parent=" + std::to_string(p_transient_parent));
		if (fail_create) {
			ERR_PRINT("The test display server refuses to make windows.");
			return INVALID_WINDOW_ID;
		}
		NativeWindow &window = windows[next_id];
		window.rect = p_rect;
		window.mode = p_mode;
		for (int i = 0; i < WINDOW_FLAG_MAX; i++) {
			// Bit i of the mask becomes flag i: a p_flags of 5, binary 101, turns on flags 0 and 2
			// and leaves the others off.
			window.flags[i] = (p_flags >> i) & 1;
		}
		window.transient_to = p_transient_parent;
		return next_id++;
	}
	void show_window(WindowID p_id) override { note("show", p_id); }
	void delete_sub_window(WindowID p_id) override {
		note("delete", p_id);
		windows.erase(p_id);
	}
	void window_attach_instance_id(ObjectID p_instance, WindowID p_id = MAIN_WINDOW_ID) override { windows[p_id].instance = p_instance; }
	// Searches instead of indexing, so the id of a deleted window gives an empty ObjectID rather
	// than an exception or a new entry.
	ObjectID window_get_attached_instance_id(WindowID p_id = MAIN_WINDOW_ID) const override {
		const auto found = windows.find(p_id);
		return found != windows.end() ? found->second.instance : ObjectID();
	}
	void window_set_rect_changed_callback(const Callable &p_c, WindowID p_id = MAIN_WINDOW_ID) override { windows[p_id].callbacks[0] = p_c; }
	void window_set_window_event_callback(const Callable &p_c, WindowID p_id = MAIN_WINDOW_ID) override { windows[p_id].callbacks[1] = p_c; }
	void window_set_input_event_callback(const Callable &p_c, WindowID p_id = MAIN_WINDOW_ID) override { windows[p_id].callbacks[2] = p_c; }
	void window_set_input_text_callback(const Callable &p_c, WindowID p_id = MAIN_WINDOW_ID) override { windows[p_id].callbacks[3] = p_c; }
	void window_set_drop_files_callback(const Callable &p_c, WindowID p_id = MAIN_WINDOW_ID) override { windows[p_id].callbacks[4] = p_c; }
	void window_set_title(const String &p_title, WindowID p_id = MAIN_WINDOW_ID) override { note("title", p_id, p_title.utf8().get_data()); }
	Size2i window_get_title_size(const String &, WindowID = MAIN_WINDOW_ID) const override { return title_size; }
	// Only the number of points is logged, so two different regions with four points each give the
	// same line.
	void window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_id = MAIN_WINDOW_ID) override { note("passthrough", p_id, std::to_string(p_region.size())); }
	// The first screen that holds the window's position, else the first.
	int window_get_current_screen(WindowID p_id = MAIN_WINDOW_ID) const override {
		const auto found = windows.find(p_id);
		for (size_t i = 0; found != windows.end() && i < screens.size(); i++) {
			if (screens[i].has_point(found->second.rect.position)) {
				return int(i);
			}
		}
		return 0;
	}
	Point2i window_get_position(WindowID p_id = MAIN_WINDOW_ID) const override { return windows.at(p_id).rect.position; }
	void window_set_position(const Point2i &p_position, WindowID p_id = MAIN_WINDOW_ID) override {
		note("position", p_id, text(p_position));
		windows[p_id].rect.position = p_position;
	}
	void window_set_transient(WindowID p_id, WindowID p_parent) override {
		note("transient", p_id, std::to_string(p_parent));
		windows[p_id].transient_to = p_parent;
	}
	void window_set_exclusive(WindowID p_id, bool p_exclusive) override { note("exclusive", p_id, p_exclusive ? "on" : "off"); }
	void window_set_max_size(const Size2i p_size, WindowID p_id = MAIN_WINDOW_ID) override { note("max", p_id, text(p_size)); }
	void window_set_min_size(const Size2i p_size, WindowID p_id = MAIN_WINDOW_ID) override { note("min", p_id, text(p_size)); }
	void window_set_size(const Size2i p_size, WindowID p_id = MAIN_WINDOW_ID) override {
		note("size", p_id, text(p_size));
		windows[p_id].rect.size = p_size;
	}
	Size2i window_get_size(WindowID p_id = MAIN_WINDOW_ID) const override { return windows.at(p_id).rect.size; }
	void window_set_mode(WindowMode p_mode, WindowID p_id = MAIN_WINDOW_ID) override { windows[p_id].mode = p_mode; }
	WindowMode window_get_mode(WindowID p_id = MAIN_WINDOW_ID) const override { return windows.at(p_id).mode; }
	void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_id = MAIN_WINDOW_ID) override {
		note("flag", p_id, std::to_string(int(p_flag)) + (p_enabled ? " on" : " off"));
		windows[p_id].flags[p_flag] = p_enabled;
	}
	bool window_get_flag(WindowFlags p_flag, WindowID p_id = MAIN_WINDOW_ID) const override { return windows.at(p_id).flags[p_flag]; }
	// Leaves focused_id alone: a test that wants the focus to move has to set that field itself.
	void window_move_to_foreground(WindowID p_id = MAIN_WINDOW_ID) override { note("foreground", p_id); }
	bool window_is_focused(WindowID p_id = MAIN_WINDOW_ID) const override { return p_id == focused_id; }
	WindowID get_focused_window_id() const override { return focused_id; }
	bool window_can_draw(WindowID = MAIN_WINDOW_ID) const override { return true; }
	void window_start_resize(WindowResizeEdge p_edge, WindowID p_id = MAIN_WINDOW_ID) override { note("resize", p_id, std::to_string(int(p_edge))); }
	void cursor_set_shape(CursorShape p_shape) override { note("cursor", MAIN_WINDOW_ID, std::to_string(int(p_shape))); }
};

// A node that logs the window-manager notifications it receives as "<name>:<number>".
class WindowProbe : public Node {
	VXCLASS(WindowProbe, Node);

protected:
	void _notification(int p_what) {
		// Both bounds are included. Until a test points log at a list, the probe drops what it
		// receives.
		if (log != nullptr && p_what >= 1002 && p_what <= 1012) {
			log->push_back(std::string(String(get_name()).utf8().get_data()) + ":" + std::to_string(p_what));
		}
	}

public:
	std::vector<std::string> *log = nullptr;
};

// A tree over the recording renderers with the test display server; the root is a plain node.
class WindowTest : public ViewportServerTest {
protected:
	WindowTestDisplayServer *ds = nullptr;
	// Tests may replace the theme slots; whatever the theme code installed comes back after.
	Window::ThemeHooks saved_theme_hooks;

	// The theme hooks are saved before anything else runs, and the display server is made before
	// the base fixture sets up its tree, so that nodes created there already find it.
	void SetUp() override {
		saved_theme_hooks = Window::theme_hooks;
		ds = memnew(WindowTestDisplayServer);
		ViewportServerTest::SetUp();
		ClassDB::register_class<WindowProbe>();
	}
	// Undoes SetUp in reverse. The base goes first because windows leaving the tree may still call
	// the display server, which therefore has to be deleted after them.
	void TearDown() override {
		ViewportServerTest::TearDown();
		memdelete(ds);
		Window::theme_hooks = saved_theme_hooks;
	}
	// A window named p_name added below p_parent (not added when null); p_visible is set
	// before it enters the tree.
	Window *window(const char *p_name, Node *p_parent, bool p_visible = true) {
		Window *result = make<Window>(p_name);
		result->set_visible(p_visible);
		if (p_parent != nullptr) {
			p_parent->add_child(result);
		}
		return result;
	}
};

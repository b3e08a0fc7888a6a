/*
 * Lets tests drive display server code without a real window system, through two types whose state
 * is public so that a test can set it up and inspect it directly. The display server answers from
 * constants or from the fields a test fills, and its setters drop what they are given. The menu
 * server keeps a map from RID number to a list of items; adding, editing and reading items all
 * work on that map, while frees and clears are also logged in call order. Screens must be filled
 * in before the queries that index them.
 */
#pragma once
// Stand-ins shared by the display server tests: a server that answers only what every
// server must (so the base class's defaults show), and a native menu server that keeps its
// menus in memory and records what it was asked, so the global-menu forwarding shows.

#include "servers/display/native_menu.h"
#include "servers/display_server.h"

#include <map>
#include <string>
#include <vector>

namespace display_server_test {

// Overrides nothing optional; its screens are whatever the test puts in `screens`.
class BareDisplayServer : public DisplayServer {
public:
	struct Screen {
		Rect2i rect;
		float scale = 1.0f;
	};
	// The position in this vector is the screen number, and the vector's size is the screen count.
	std::vector<Screen> screens;
	TypedArray<Dictionary> voices;
	// Chooses whether voice queries get `voices` or the base class's own answer.
	bool answer_voices = false;

	bool has_feature(Feature) const override { return false; }
	String get_name() const override { return "bare"; }
	int get_screen_count() const override { return int(screens.size()); }
	// Fixed at 3 however many screens there are, so a lookup with this number needs at least four
	// entries in `screens`.
	int get_primary_screen() const override { return 3; }
	// The number indexes the vector directly, without translating special values such as the
	// default argument. Callers must pass 0 to screens.size() - 1; the size and scale queries have
	// the same precondition.
	Point2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return screens[p_screen].rect.position; }
	Size2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return screens[p_screen].rect.size; }
	// Ignores the screen number and never touches `screens`, so it answers even when the vector is
	// empty.
	Rect2i screen_get_usable_rect(int = SCREEN_OF_MAIN_WINDOW) const override { return Rect2i(1, 2, 3, 4); }
	int screen_get_dpi(int = SCREEN_OF_MAIN_WINDOW) const override { return 96; }
	float screen_get_scale(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return screens[p_screen].scale; }
	float screen_get_refresh_rate(int = SCREEN_OF_MAIN_WINDOW) const override { return refresh_rate_fallback; }
	// With the flag off the call goes on to the base class, which keeps its default behaviour
	// observable despite this override.
	TypedArray<Dictionary> tts_get_voices() const override { return answer_voices ? voices : DisplayServer::tts_get_voices(); }
	Vector<int32_t> get_window_list() const override { return Vector<int32_t>(); }
	WindowID get_window_at_screen_position(const Point2i &) const override { return INVALID_WINDOW_ID; }
	// From here on setters do nothing and getters return constants, so a value set is not read
	// back: after window_set_size, window_get_size still gives Size2i().
	void window_attach_instance_id(ObjectID, WindowID = MAIN_WINDOW_ID) override {}
	ObjectID window_get_attached_instance_id(WindowID = MAIN_WINDOW_ID) const override { return ObjectID(); }
	void window_set_rect_changed_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_window_event_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_input_event_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_input_text_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_drop_files_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_title(const String &, WindowID = MAIN_WINDOW_ID) override {}
	int window_get_current_screen(WindowID = MAIN_WINDOW_ID) const override { return 0; }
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
	WindowMode window_get_mode(WindowID = MAIN_WINDOW_ID) const override { return WINDOW_MODE_WINDOWED; }
	bool window_is_maximize_allowed(WindowID = MAIN_WINDOW_ID) const override { return false; }
	void window_set_flag(WindowFlags, bool, WindowID = MAIN_WINDOW_ID) override {}
	bool window_get_flag(WindowFlags, WindowID = MAIN_WINDOW_ID) const override { return false; }
	void window_request_attention(WindowID = MAIN_WINDOW_ID) override {}
	void window_move_to_foreground(WindowID = MAIN_WINDOW_ID) override {}
	bool window_is_focused(WindowID = MAIN_WINDOW_ID) const override { return false; }
	bool window_can_draw(WindowID = MAIN_WINDOW_ID) const override { return false; }
	bool any_window_can_draw() const override { return false; }
	void process_events() override {}
};

// Menus by RID number; system menus are RIDs 1 to 5 when `with_system_menus` is set.
class MemoryNativeMenu : public NativeMenu {
public:
	// One menu entry. A plain item has a null `submenu`, and a submenu item has an empty
	// `callback` and no accelerator.
	struct Item {
		String text;
		RID submenu;
		Callable callback;
		Variant tag;
		Key accel = Key::NONE;
	};
	// Read on each query, so a test can switch system menus on or off at any point.
	bool with_system_menus = true;
	// Starts well above 5 so that created menus never share a number with the system menus.
	uint64_t next_id = 100;
	// A system menu gets an entry here only once something is added to it or it is cleared.
	std::map<uint64_t, std::vector<Item>> menus;
	// Numbers are kept in call order, with repeats and numbers that had no menu.
	std::vector<uint64_t> freed;
	std::vector<uint64_t> cleared;

	bool has_system_menu(SystemMenus p_id) const override { return with_system_menus && p_id != INVALID_MENU_ID; }
	// The enum value itself becomes the RID number; an unavailable menu gives a null RID.
	RID get_system_menu(SystemMenus p_id) const override { return has_system_menu(p_id) ? RID::from_uint64(uint64_t(p_id)) : RID(); }
	bool is_system_menu(const RID &p_rid) const override { return with_system_menus && p_rid.get_id() >= 1 && p_rid.get_id() <= 5; }
	RID create_menu() override {
		const uint64_t id = next_id++;
		// Indexing inserts an empty list, so has_menu is true for the new RID before any item is
		// added. The first menu is 100, the next 101.
		menus[id];
		return RID::from_uint64(id);
	}
	// System menus count as present even without an entry in the map.
	bool has_menu(const RID &p_rid) const override { return menus.count(p_rid.get_id()) > 0 || is_system_menu(p_rid); }
	void free_menu(const RID &p_rid) override {
		// Logged before the erase and whether or not the menu exists. Freeing system menu 3 drops
		// its items, yet has_menu still reports it while the flag is set.
		freed.push_back(p_rid.get_id());
		menus.erase(p_rid.get_id());
	}
	// The second callable and the requested position are ignored: the item goes at the end and its
	// index is returned, 0 for the first.
	int add_item(const RID &p_rid, const String &p_label, const Callable &p_callback, const Callable &, const Variant &p_tag, Key p_accel, int) override {
		// Indexing creates the list if there is none, which is how a system menu gets its first
		// item.
		std::vector<Item> &items = menus[p_rid.get_id()];
		items.push_back({ p_label, RID(), p_callback, p_tag, p_accel });
		return int(items.size()) - 1;
	}
	int add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu, const Variant &p_tag, int) override {
		std::vector<Item> &items = menus[p_rid.get_id()];
		items.push_back({ p_label, p_submenu, Callable(), p_tag, Key::NONE });
		return int(items.size()) - 1;
	}
	// Both lookups use at(), so an unknown menu or an index out of range throws std::out_of_range.
	String get_item_text(const RID &p_rid, int p_idx) const override { return menus.at(p_rid.get_id()).at(p_idx).text; }
	RID get_item_submenu(const RID &p_rid, int p_idx) const override { return menus.at(p_rid.get_id()).at(p_idx).submenu; }
	void set_item_submenu(const RID &p_rid, int p_idx, const RID &p_submenu) override { menus[p_rid.get_id()].at(p_idx).submenu = p_submenu; }
	int get_item_count(const RID &p_rid) const override {
		// Uses find because a const method cannot insert; an unknown menu counts as having 0
		// items.
		const auto found = menus.find(p_rid.get_id());
		return found == menus.end() ? 0 : int(found->second.size());
	}
	void clear(const RID &p_rid) override {
		cleared.push_back(p_rid.get_id());
		// The menu stays in the map with no items, unlike after free_menu, so its RID can be
		// filled again.
		menus[p_rid.get_id()].clear();
	}
};

} // namespace display_server_test

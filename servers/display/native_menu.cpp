// The plain native menu server: one warning per menu call and a neutral answer, so that a
// platform without native menus still runs every menu-using code path. The feature and
// system-menu queries stay silent because callers ask them to decide, not to act.

#include "servers/display/native_menu.h"

// Answers the whole menu interface without keeping any menu state: arguments are ignored, and
// nearly all methods go through one macro that warns and returns a fixed value. Callers can
// therefore run create, add, set and query sequences to the end, but nothing set can be read back.
// The answers agree with each other: no menu exists, the item count is 0 and searches give -1. The
// instance constructed last is the one reached through the singleton pointer.
NativeMenu *NativeMenu::singleton = nullptr;

// Overwrites the pointer without a check, so a later instance takes over from an earlier one.
NativeMenu::NativeMenu() {
	singleton = this;
}

NativeMenu::~NativeMenu() {
	// An older instance destroyed after a newer one was made must not clear the newer one's
	// registration.
	if (singleton == this) {
		singleton = nullptr;
	}
}

// Expands to two statements, the second a return, so it has to be the last thing in a braced body;
// under an unbraced if, the return would run unconditionally. Void methods pass an empty argument,
// which leaves a plain return.
#define VEXON_MENU_UNSUPPORTED(m_ret)                               \
	WARN_PRINT("Global menus are not supported on this platform."); \
	return m_ret

bool NativeMenu::has_feature(Feature) const {
	return false;
}

bool NativeMenu::has_system_menu(SystemMenus) const {
	return false;
}

// Warns, unlike has_system_menu, so callers that want no output should ask that query first.
RID NativeMenu::get_system_menu(SystemMenus) const {
	VEXON_MENU_UNSUPPORTED(RID());
}

// Works without any menu support, as the names are fixed text; an id outside the listed ones gives
// "Invalid" rather than an error.
String NativeMenu::get_system_menu_name(SystemMenus p_menu_id) const {
	switch (p_menu_id) {
		case MAIN_MENU_ID:
			return "Main menu";
		case APPLICATION_MENU_ID:
			return "Application menu";
		case WINDOW_MENU_ID:
			return "Window menu";
		case HELP_MENU_ID:
			return "Help menu";
		case DOCK_MENU_ID:
			return "Dock menu";
		default:
			return "Invalid";
	}
}

// The empty RID is the only handle given out here, and has_menu answers false for it as for any
// other.
RID NativeMenu::create_menu() {
	VEXON_MENU_UNSUPPORTED(RID());
}
// Warns although it is a query, so testing a handle before each call adds warnings instead of
// avoiding them.
bool NativeMenu::has_menu(const RID &) const {
	VEXON_MENU_UNSUPPORTED(false);
}
void NativeMenu::free_menu(const RID &) {
	VEXON_MENU_UNSUPPORTED();
}
Size2 NativeMenu::get_size(const RID &) const {
	VEXON_MENU_UNSUPPORTED(Size2());
}
// Nothing is shown, and neither the open nor the close callback is run.
void NativeMenu::popup(const RID &, const Vector2i &) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_interface_direction(const RID &, bool) {
	VEXON_MENU_UNSUPPORTED();
}
// The callable is not stored; the matching getter gives an empty Callable even right after this
// call.
void NativeMenu::set_popup_open_callback(const RID &, const Callable &) {
	VEXON_MENU_UNSUPPORTED();
}
Callable NativeMenu::get_popup_open_callback(const RID &) const {
	VEXON_MENU_UNSUPPORTED(Callable());
}
void NativeMenu::set_popup_close_callback(const RID &, const Callable &) {
	VEXON_MENU_UNSUPPORTED();
}
Callable NativeMenu::get_popup_close_callback(const RID &) const {
	VEXON_MENU_UNSUPPORTED(Callable());
}
void NativeMenu::set_minimum_width(const RID &, float) {
	VEXON_MENU_UNSUPPORTED();
}
// Gives 0 whatever set_minimum_width was passed.
float NativeMenu::get_minimum_width(const RID &) const {
	VEXON_MENU_UNSUPPORTED(0.0f);
}
bool NativeMenu::is_opened(const RID &) const {
	VEXON_MENU_UNSUPPORTED(false);
}

// Like the other add methods, gives -1 where an item index would be expected. Code that uses the
// result as an index has to allow for that, though the item setters here ignore it harmlessly.
int NativeMenu::add_submenu_item(const RID &, const String &, const RID &, const Variant &, int) {
	VEXON_MENU_UNSUPPORTED(-1);
}
int NativeMenu::add_item(const RID &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	VEXON_MENU_UNSUPPORTED(-1);
}
int NativeMenu::add_check_item(const RID &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	VEXON_MENU_UNSUPPORTED(-1);
}
int NativeMenu::add_icon_item(const RID &, const Ref<Resource> &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	VEXON_MENU_UNSUPPORTED(-1);
}
int NativeMenu::add_icon_check_item(const RID &, const Ref<Resource> &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	VEXON_MENU_UNSUPPORTED(-1);
}
int NativeMenu::add_radio_check_item(const RID &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	VEXON_MENU_UNSUPPORTED(-1);
}
int NativeMenu::add_icon_radio_check_item(const RID &, const Ref<Resource> &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	VEXON_MENU_UNSUPPORTED(-1);
}
int NativeMenu::add_multistate_item(const RID &, const String &, int, int, const Callable &, const Callable &, const Variant &, Key, int) {
	VEXON_MENU_UNSUPPORTED(-1);
}
// A separator reports its index like any other item, hence -1 here too.
int NativeMenu::add_separator(const RID &, int) {
	VEXON_MENU_UNSUPPORTED(-1);
}

// -1 means not found, the same answer find_item_index_with_submenu gives when its search fails.
int NativeMenu::find_item_index_with_text(const RID &, const String &) const {
	VEXON_MENU_UNSUPPORTED(-1);
}
int NativeMenu::find_item_index_with_tag(const RID &, const Variant &) const {
	VEXON_MENU_UNSUPPORTED(-1);
}

// The one search written out in terms of the other methods: it checks both handles, then compares
// the submenu of each item in order and gives the first match, or -1.
int NativeMenu::find_item_index_with_submenu(const RID &p_rid, const RID &p_submenu_rid) const {
	// With the has_menu above, the first test already fails and the second is skipped, so a call
	// costs one warning and returns -1 before the count is asked.
	if (!has_menu(p_rid) || !has_menu(p_submenu_rid)) {
		return -1;
	}
	const int count = get_item_count(p_rid);
	for (int i = 0; i < count; i++) {
		// The index runs from 0 to count - 1, so get_item_submenu is asked only about items that
		// get_item_count reported.
		if (get_item_submenu(p_rid, i) == p_submenu_rid) {
			return i;
		}
	}
	return -1;
}

bool NativeMenu::is_item_checked(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(false);
}
bool NativeMenu::is_item_checkable(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(false);
}
bool NativeMenu::is_item_radio_checkable(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(false);
}
Callable NativeMenu::get_item_callback(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(Callable());
}
Callable NativeMenu::get_item_key_callback(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(Callable());
}
// An empty Variant, which a caller cannot tell from an item whose tag was left empty.
Variant NativeMenu::get_item_tag(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(Variant());
}
String NativeMenu::get_item_text(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(String());
}
RID NativeMenu::get_item_submenu(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(RID());
}
// Key::NONE stands for no shortcut, so the result can be used as a key value without a special
// case.
Key NativeMenu::get_item_accelerator(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(Key::NONE);
}
// False here does not mean the item is usable, only that no state is known; the same goes for
// is_item_hidden.
bool NativeMenu::is_item_disabled(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(false);
}
bool NativeMenu::is_item_hidden(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(false);
}
String NativeMenu::get_item_tooltip(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(String());
}
// -1 lies outside the states counted from 0, so it cannot be mistaken for a first state.
int NativeMenu::get_item_state(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(-1);
}
int NativeMenu::get_item_max_states(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(-1);
}
Ref<Resource> NativeMenu::get_item_icon(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(Ref<Resource>());
}
// Zero, not -1: an indentation level is a depth, and 0 reads as not indented.
int NativeMenu::get_item_indentation_level(const RID &, int) const {
	VEXON_MENU_UNSUPPORTED(0);
}

// The item setters from here on return nothing, so the warning is the only sign that the change
// was dropped.
void NativeMenu::set_item_checked(const RID &, int, bool) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_checkable(const RID &, int, bool) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_radio_checkable(const RID &, int, bool) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_callback(const RID &, int, const Callable &) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_key_callback(const RID &, int, const Callable &) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_hover_callbacks(const RID &, int, const Callable &) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_tag(const RID &, int, const Variant &) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_text(const RID &, int, const String &) {
	VEXON_MENU_UNSUPPORTED();
}
// Links nothing, so find_item_index_with_submenu still gives -1 for this pair afterwards.
void NativeMenu::set_item_submenu(const RID &, int, const RID &) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_accelerator(const RID &, int, Key) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_disabled(const RID &, int, bool) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_hidden(const RID &, int, bool) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_tooltip(const RID &, int, const String &) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_state(const RID &, int, int) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_max_states(const RID &, int, int) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_icon(const RID &, int, const Ref<Resource> &) {
	VEXON_MENU_UNSUPPORTED();
}
void NativeMenu::set_item_indentation_level(const RID &, int, int) {
	VEXON_MENU_UNSUPPORTED();
}

// Zero makes loops over the items end at once, so they do not go on to the per-item getters and
// their warnings.
int NativeMenu::get_item_count(const RID &) const {
	VEXON_MENU_UNSUPPORTED(0);
}
bool NativeMenu::is_system_menu(const RID &) const {
	VEXON_MENU_UNSUPPORTED(false);
}
void NativeMenu::remove_item(const RID &, int) {
	VEXON_MENU_UNSUPPORTED();
}
// Has nothing to remove, and get_item_count is 0 before and after.
void NativeMenu::clear(const RID &) {
	VEXON_MENU_UNSUPPORTED();
}

#undef VEXON_MENU_UNSUPPORTED

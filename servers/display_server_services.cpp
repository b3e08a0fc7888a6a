// The work every display server inherits. Global menus are named by root strings and live
// in the native menu server: the five fixed roots map to its system menus, any other name
// gets a menu of its own on first use (a getter included), remembered in global_menu_rids
// until global_menu_clear frees it. The rest is small: utterance callbacks queued on the
// posting thread, the screen that best covers a rectangle, the additional-output list, the
// early clear colour and the checks every platform applies to a custom cursor image.

#include "servers/display_server.h"

#include "servers/display/native_menu.h"

bool DisplayServer::early_clear_color_enabled = false;
Color DisplayServer::early_clear_color;
// Null means that no default provider is installed; get_early_clear_color tests it before the
// call.
bool (*DisplayServer::default_clear_color_func)(Color &r_color) = nullptr;

// --- Global menus ---

RID DisplayServer::_get_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root) const {
	// The fixed names are tested before the map, so an entry in global_menu_rids can't shadow them
	// and they never get one. Example: "_dock" gives the system menu, while "tools" gets a new
	// menu on its first use and the same RID on the next.
	if (p_menu_root == "_main") {
		return p_nmenu->get_system_menu(NativeMenu::MAIN_MENU_ID);
	} else if (p_menu_root == "_apple") {
		return p_nmenu->get_system_menu(NativeMenu::APPLICATION_MENU_ID);
	} else if (p_menu_root == "_dock") {
		return p_nmenu->get_system_menu(NativeMenu::DOCK_MENU_ID);
	} else if (p_menu_root == "_help") {
		return p_nmenu->get_system_menu(NativeMenu::HELP_MENU_ID);
	} else if (p_menu_root == "_window") {
		return p_nmenu->get_system_menu(NativeMenu::WINDOW_MENU_ID);
	}
	const RID *known = global_menu_rids.getptr(p_menu_root);
	if (known != nullptr) {
		return *known;
	}
	const RID rid = p_nmenu->create_menu();
	// Storing the RID is what keeps the name stable; without it each call would create another
	// menu that could not be freed by name. The method is const, so the map has to be mutable.
	global_menu_rids[p_menu_root] = rid;
	return rid;
}

// Every forwarder starts the same way: no native menu server, no menus.
#define VEXON_NMENU_OR_RETURN(m_ret)                 \
	NativeMenu *nmenu = NativeMenu::get_singleton(); \
	ERR_FAIL_NULL_V(nmenu, m_ret)
// The same check for functions that return void. Both macros declare the local nmenu that the
// following lines use, so each can appear once per scope and must stand as a statement of its own,
// not as the body of an unbraced if.
#define VEXON_NMENU_OR_STOP()                        \
	NativeMenu *nmenu = NativeMenu::get_singleton(); \
	ERR_FAIL_NULL(nmenu)

void DisplayServer::global_menu_set_popup_callbacks(const String &p_menu_root, const Callable &p_open_callback, const Callable &p_close_callback) {
	VEXON_NMENU_OR_STOP();
	// If the name is new, this lookup creates the menu and the one on the next line finds it in
	// the map, so both callbacks land on one menu.
	nmenu->set_popup_open_callback(_get_rid_from_name(nmenu, p_menu_root), p_open_callback);
	nmenu->set_popup_close_callback(_get_rid_from_name(nmenu, p_menu_root), p_close_callback);
}

int DisplayServer::global_menu_add_submenu_item(const String &p_menu_root, const String &p_label, const String &p_submenu, int p_index) {
	VEXON_NMENU_OR_RETURN(-1);
	// The submenu name resolves by the same rules as the root, so an unknown one gets an empty
	// menu that can be filled afterwards. Example: adding submenu "file" to "_main" first and
	// items to "file" later gives the same menu as the other order.
	const RID submenu_rid = _get_rid_from_name(nmenu, p_submenu);
	return nmenu->add_submenu_item(_get_rid_from_name(nmenu, p_menu_root), p_label, submenu_rid, Variant(), p_index);
}

// The add functions share this pattern: resolve the root, creating its menu if needed, and return
// what the native menu server answers. The -1 written here covers a missing native menu server.
// p_index is passed on unchecked, so its meaning and limits are those of NativeMenu.
int DisplayServer::global_menu_add_item(const String &p_menu_root, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->add_item(_get_rid_from_name(nmenu, p_menu_root), p_label, p_callback, p_key_callback, p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_check_item(const String &p_menu_root, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->add_check_item(_get_rid_from_name(nmenu, p_menu_root), p_label, p_callback, p_key_callback, p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_icon_item(const String &p_menu_root, const Ref<Resource> &p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->add_icon_item(_get_rid_from_name(nmenu, p_menu_root), p_icon, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_icon_check_item(const String &p_menu_root, const Ref<Resource> &p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->add_icon_check_item(_get_rid_from_name(nmenu, p_menu_root), p_icon, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_radio_check_item(const String &p_menu_root, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->add_radio_check_item(_get_rid_from_name(nmenu, p_menu_root), p_label, p_callback, p_key_callback, p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_icon_radio_check_item(const String &p_menu_root, const Ref<Resource> &p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->add_icon_radio_check_item(_get_rid_from_name(nmenu, p_menu_root), p_icon, p_label, p_callback, p_key_callback, p_tag, p_accel, p_index);
}

// p_max_states precedes p_default_state; both are int, so swapping them would compile without
// complaint.
int DisplayServer::global_menu_add_multistate_item(const String &p_menu_root, const String &p_label, int p_max_states, int p_default_state, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->add_multistate_item(_get_rid_from_name(nmenu, p_menu_root), p_label, p_max_states, p_default_state, p_callback, p_key_callback, p_tag, p_accel, p_index);
}

int DisplayServer::global_menu_add_separator(const String &p_menu_root, int p_index) {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->add_separator(_get_rid_from_name(nmenu, p_menu_root), p_index);
}

// Searching an unknown root first creates its empty menu, which then stays in global_menu_rids
// until global_menu_clear, so probing for a name has a side effect.
int DisplayServer::global_menu_get_item_index_from_text(const String &p_menu_root, const String &p_text) const {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->find_item_index_with_text(_get_rid_from_name(nmenu, p_menu_root), p_text);
}

int DisplayServer::global_menu_get_item_index_from_tag(const String &p_menu_root, const Variant &p_tag) const {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->find_item_index_with_tag(_get_rid_from_name(nmenu, p_menu_root), p_tag);
}

// false can mean that the item is unchecked or that there is no native menu server; the error
// logged by the macro tells the two apart. The same holds for the other yes-or-no getters.
bool DisplayServer::global_menu_is_item_checked(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(false);
	return nmenu->is_item_checked(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

bool DisplayServer::global_menu_is_item_checkable(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(false);
	return nmenu->is_item_checkable(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

bool DisplayServer::global_menu_is_item_radio_checkable(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(false);
	return nmenu->is_item_radio_checkable(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

Callable DisplayServer::global_menu_get_item_callback(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(Callable());
	return nmenu->get_item_callback(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

Callable DisplayServer::global_menu_get_item_key_callback(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(Callable());
	return nmenu->get_item_key_callback(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

Variant DisplayServer::global_menu_get_item_tag(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(Variant());
	return nmenu->get_item_tag(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

String DisplayServer::global_menu_get_item_text(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(String());
	return nmenu->get_item_text(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

// NativeMenu knows submenus by RID, so the root name is recovered by scanning global_menu_rids for
// that RID, in time linear in the number of named menus.
String DisplayServer::global_menu_get_item_submenu(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(String());
	const RID submenu_rid = nmenu->get_item_submenu(_get_rid_from_name(nmenu, p_menu_root), p_idx);
	// System menus are not in the map, so the scan could not find them; the answer is an empty
	// string even though a fixed root such as "_help" may name that menu.
	if (nmenu->is_system_menu(submenu_rid)) {
		return String();
	}
	for (const HashMap<String, RID>::Element &E : global_menu_rids) {
		if (E.value == submenu_rid) {
			return E.key;
		}
	}
	return String();
}

Key DisplayServer::global_menu_get_item_accelerator(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(Key::NONE);
	return nmenu->get_item_accelerator(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

bool DisplayServer::global_menu_is_item_disabled(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(false);
	return nmenu->is_item_disabled(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

bool DisplayServer::global_menu_is_item_hidden(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(false);
	return nmenu->is_item_hidden(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

String DisplayServer::global_menu_get_item_tooltip(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(String());
	return nmenu->get_item_tooltip(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

// The fallback is -1 here and in the maximum below, so it can't be mistaken for state 0; the
// indentation getter falls back to 0 instead.
int DisplayServer::global_menu_get_item_state(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->get_item_state(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

int DisplayServer::global_menu_get_item_max_states(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(-1);
	return nmenu->get_item_max_states(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

Ref<Resource> DisplayServer::global_menu_get_item_icon(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(Ref<Resource>());
	return nmenu->get_item_icon(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

int DisplayServer::global_menu_get_item_indentation_level(const String &p_menu_root, int p_idx) const {
	VEXON_NMENU_OR_RETURN(0);
	return nmenu->get_item_indentation_level(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

// The setters follow one pattern too: without a native menu server they log an error and change
// nothing, and p_idx goes on unchecked. An unknown root gets an empty menu first, so the call then
// addresses an item that is not there.
void DisplayServer::global_menu_set_item_checked(const String &p_menu_root, int p_idx, bool p_checked) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_checked(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_checked);
}

void DisplayServer::global_menu_set_item_checkable(const String &p_menu_root, int p_idx, bool p_checkable) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_checkable(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_checkable);
}

void DisplayServer::global_menu_set_item_radio_checkable(const String &p_menu_root, int p_idx, bool p_checkable) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_radio_checkable(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_checkable);
}

void DisplayServer::global_menu_set_item_callback(const String &p_menu_root, int p_idx, const Callable &p_callback) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_callback(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_callback);
}

void DisplayServer::global_menu_set_item_key_callback(const String &p_menu_root, int p_idx, const Callable &p_key_callback) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_key_callback(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_key_callback);
}

void DisplayServer::global_menu_set_item_hover_callbacks(const String &p_menu_root, int p_idx, const Callable &p_callback) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_hover_callbacks(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_callback);
}

void DisplayServer::global_menu_set_item_tag(const String &p_menu_root, int p_idx, const Variant &p_tag) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_tag(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_tag);
}

void DisplayServer::global_menu_set_item_text(const String &p_menu_root, int p_idx, const String &p_text) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_text(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_text);
}

void DisplayServer::global_menu_set_item_submenu(const String &p_menu_root, int p_idx, const String &p_submenu) {
	VEXON_NMENU_OR_STOP();
	// Creates the menu behind p_submenu if the name is new. A menu that the item pointed at before
	// is not freed here; it keeps its entry in global_menu_rids.
	const RID submenu_rid = _get_rid_from_name(nmenu, p_submenu);
	nmenu->set_item_submenu(_get_rid_from_name(nmenu, p_menu_root), p_idx, submenu_rid);
}

void DisplayServer::global_menu_set_item_accelerator(const String &p_menu_root, int p_idx, Key p_keycode) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_accelerator(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_keycode);
}

void DisplayServer::global_menu_set_item_disabled(const String &p_menu_root, int p_idx, bool p_disabled) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_disabled(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_disabled);
}

void DisplayServer::global_menu_set_item_hidden(const String &p_menu_root, int p_idx, bool p_hidden) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_hidden(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_hidden);
}

void DisplayServer::global_menu_set_item_tooltip(const String &p_menu_root, int p_idx, const String &p_tooltip) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_tooltip(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_tooltip);
}

void DisplayServer::global_menu_set_item_state(const String &p_menu_root, int p_idx, int p_state) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_state(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_state);
}

void DisplayServer::global_menu_set_item_max_states(const String &p_menu_root, int p_idx, int p_max_states) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_max_states(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_max_states);
}

void DisplayServer::global_menu_set_item_icon(const String &p_menu_root, int p_idx, const Ref<Resource> &p_icon) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_icon(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_icon);
}

void DisplayServer::global_menu_set_item_indentation_level(const String &p_menu_root, int p_idx, int p_level) {
	VEXON_NMENU_OR_STOP();
	nmenu->set_item_indentation_level(_get_rid_from_name(nmenu, p_menu_root), p_idx, p_level);
}

// 0 can mean an empty menu, a root not used before (its menu is created by this call) or no native
// menu server.
int DisplayServer::global_menu_get_item_count(const String &p_menu_root) const {
	VEXON_NMENU_OR_RETURN(0);
	return nmenu->get_item_count(_get_rid_from_name(nmenu, p_menu_root));
}

void DisplayServer::global_menu_remove_item(const String &p_menu_root, int p_idx) {
	VEXON_NMENU_OR_STOP();
	nmenu->remove_item(_get_rid_from_name(nmenu, p_menu_root), p_idx);
}

// A root's own menu is freed, so the next use of the name starts afresh; system menus stay.
void DisplayServer::global_menu_clear(const String &p_menu_root) {
	VEXON_NMENU_OR_STOP();
	// A name that was never used gets a menu here that is freed again below, which leaves the map
	// as it was.
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	// Clearing comes before freeing, while the RID is still valid; for system menus this is the
	// whole job.
	nmenu->clear(rid);
	if (!nmenu->is_system_menu(rid)) {
		nmenu->free_menu(rid);
		// Without the erase the next lookup would return the freed RID from the map.
		global_menu_rids.erase(p_menu_root);
	}
}

// The keys are root names that _get_rid_from_name understands and must stay equal to its literals.
// A root is listed just when the native menu server has that system menu, so the result may be
// empty. "_main" resolves as a root but is left out here.
Dictionary DisplayServer::global_menu_get_system_menu_roots() const {
	VEXON_NMENU_OR_RETURN(Dictionary());
	Dictionary roots;
	if (nmenu->has_system_menu(NativeMenu::DOCK_MENU_ID)) {
		roots["_dock"] = "@Dock";
	}
	if (nmenu->has_system_menu(NativeMenu::APPLICATION_MENU_ID)) {
		roots["_apple"] = "@Apple";
	}
	if (nmenu->has_system_menu(NativeMenu::WINDOW_MENU_ID)) {
		roots["_window"] = "Window";
	}
	if (nmenu->has_system_menu(NativeMenu::HELP_MENU_ID)) {
		roots["_help"] = "Help";
	}
	return roots;
}

#undef VEXON_NMENU_OR_RETURN
#undef VEXON_NMENU_OR_STOP

// --- Text to speech ---

void DisplayServer::tts_set_utterance_callback(TTSUtteranceEvent p_event, const Callable &p_callable) {
	// Bounds the array access below: valid events run from 0 to TTS_UTTERANCE_MAX - 1. Setting an
	// empty Callable switches that event's notification off, since posting checks validity.
	ERR_FAIL_INDEX(p_event, DisplayServer::TTS_UTTERANCE_MAX);
	utterance_callbacks[p_event] = p_callable;
}

void DisplayServer::tts_post_utterance_event(TTSUtteranceEvent p_event, int p_id, int p_pos) {
	ERR_FAIL_INDEX(p_event, DisplayServer::TTS_UTTERANCE_MAX);
	const Callable &callback = utterance_callbacks[p_event];
	if (!callback.is_valid()) {
		return;
	}
	// Boundary events alone carry the text position, and it goes first. With id 7 and position 12
	// the callback gets (12, 7); the other events give it (7) and ignore p_pos. Both arguments are
	// integers, so a changed order would go unnoticed until listeners misread them.
	if (p_event == TTS_UTTERANCE_BOUNDARY) {
		const Variant position = p_pos;
		const Variant id = p_id;
		const Variant *args[2] = { &position, &id };
		callback.call_deferredp(args, 2);
	} else {
		const Variant id = p_id;
		const Variant *args[1] = { &id };
		callback.call_deferredp(args, 1);
	}
}

// Filters the list from the platform's own tts_get_voices. The language is matched as a prefix:
// "en" keeps voices marked "en_US" and "en_GB" and drops "de_DE".
Vector<String> DisplayServer::tts_get_voices_for_language(const String &p_language) const {
	Vector<String> ids;
	const TypedArray<Dictionary> voices = tts_get_voices();
	for (int64_t i = 0; i < voices.size(); i++) {
		const Dictionary voice = voices[i];
		// Both keys are checked first, so an incomplete entry is skipped instead of yielding an
		// empty id.
		if (voice.has("id") && voice.has("language") && String(voice["language"]).begins_with(p_language)) {
			ids.push_back(voice["id"]);
		}
	}
	return ids;
}

// --- Screens ---

int DisplayServer::get_screen_from_rect(const Rect2 &p_rect) const {
	// Starting at 0 with a strict comparison below means that a screen must overlap by a positive
	// area: a rectangle off every screen, or one of zero size, gives -1. On a tie the lower index
	// wins.
	int best_area = 0;
	int best_screen = -1;
	// Conversion to integers drops fractions toward zero, so 10.7 becomes 10 and -0.5 becomes 0.
	const Rect2i rect(Point2i(p_rect.position), Size2i(p_rect.size));
	for (int i = 0; i < get_screen_count(); i++) {
		const Rect2i screen(screen_get_position(i), screen_get_size(i));
		const Rect2i covered = screen.intersection(rect);
		// Example: two 1920x1080 screens side by side and a 400x300 rectangle at (1800, 100). It
		// covers 120x300 = 36000 on screen 0 and 280x300 = 84000 on screen 1, so the result is 1.
		// The product is taken in float, which avoids integer overflow in the multiplication but
		// may round areas above 16777216.
		const int area = int(float(covered.size.x) * float(covered.size.y));
		if (area > best_area) {
			best_area = area;
			best_screen = i;
		}
	}
	return best_screen;
}

// --- Additional outputs ---

void DisplayServer::register_additional_output(Object *p_output) {
	ERR_FAIL_NULL(p_output);
	// Ids are stored instead of pointers, so the list never holds a dangling pointer and does not
	// keep the output alive.
	const ObjectID id = p_output->get_instance_id();
	// Keeps each id once, so a second registration changes nothing and a single unregister removes
	// it.
	if (additional_outputs.find(id) < 0) {
		additional_outputs.push_back(id);
	}
}

void DisplayServer::unregister_additional_output(Object *p_output) {
	ERR_FAIL_NULL(p_output);
	additional_outputs.erase(p_output->get_instance_id());
}

// --- Early clear colour ---

void DisplayServer::set_early_clear_color(bool p_enabled, const Color &p_color) {
	early_clear_color_enabled = p_enabled;
	early_clear_color = p_color;
}

// An enabled early colour wins over the default provider, whose own answer is otherwise passed
// through. On the last path r_color is left untouched, so a caller that gets false must bring its
// own fallback.
bool DisplayServer::get_early_clear_color(Color &r_color) {
	if (early_clear_color_enabled) {
		r_color = early_clear_color;
		return true;
	}
	if (default_clear_color_func != nullptr) {
		return default_clear_color_func(r_color);
	}
	return false;
}

// --- Cursor images ---

Ref<Image> DisplayServer::_get_cursor_image_from_resource(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot) {
	Ref<Image> image;
	ERR_FAIL_COND_V_MSG(p_hotspot.x < 0 || p_hotspot.y < 0, image, "Hotspot outside cursor image.");

	// Textures are defined above the servers: reach their image through the class database.
	if (p_cursor.is_valid() && p_cursor->is_class("Texture2D")) {
		Callable::CallError call_error;
		const Variant texture_image = p_cursor->callp("get_image", nullptr, 0, call_error);
		// A result that is not an Image casts to null and is stopped by the null check further
		// down.
		image = Ref<Image>(Object::cast_to<Image>(texture_image.get_live_object()));
	} else {
		// Takes the resource as an Image itself; a null cursor or a resource of another type
		// becomes null and fails the next check.
		image = Ref<Image>(Object::cast_to<Image>(p_cursor.ptr()));
	}
	ERR_FAIL_COND_V(image.is_null(), image);

	const struct {
		float width;
		float height;
	} image_size = { float(image->get_width()), float(image->get_height()) };
	ERR_FAIL_COND_V_MSG(p_hotspot.x > image_size.width || p_hotspot.y > image_size.height, image, "Hotspot outside cursor image.");
	ERR_FAIL_COND_V_MSG(image_size.width > 256 || image_size.height > 256, image, "Cursor image too big. Max supported size is 256x256.");

	if (image->is_compressed()) {
		// decompress changes the image in place, so it runs on a copy; otherwise the caller's own
		// cursor resource would lose its compressed form. An uncompressed image skips this and may
		// be shared with the caller, so users of the result should not write to it.
		image = Ref<Image>(Object::cast_to<Image>(image->duplicate(true).ptr()));
		const Error err = image->decompress();
		ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(), "Couldn't decompress VRAM-compressed custom mouse cursor image. Switch to a lossless compression mode in the Import dock.");
	}
	return image;
}

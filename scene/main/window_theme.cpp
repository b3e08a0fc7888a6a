// Window's theme side: its theme and type variation, local overrides, the lookup of any
// theme item (override, cache, then the theme owner's search) and its own theme items.
//
// Lookups for the window's own type (an empty theme type, its class name or its variation)
// see the overrides first; every result of a theme search is cached by requested theme type
// and item name, so a repeated lookup is two hash lookups. The caches are emptied whenever
// the window is told its theme changed (or its translation), never on override changes:
// overrides are read before the caches.
//
// The window's constructor, destructor and notification handler belong to the window
// itself; this file reaches them through the state slot (made and freed with the window)
// and the theme hooks the window calls: its share of every notification (the owner node
// follows parenting, the owner context entering and leaving the tree) and every refresh of
// the theme items.

#include "scene/main/window.h"

#include "core/object/callable_method_pointer.h"
#include "core/variant/vformat.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_owner.h"

// The window's own theme items, refreshed through the theme database's class binds.
struct WindowThemeCache {
	// The names of these fields matter: the binding macro at the end turns each into the item name
	// looked up in themes, so renaming a field also changes the item it reads. Object items stay
	// null and numbers stay 0 until the first refresh, and the hooks that read them must cope with
	// that.
	Ref<StyleBox> embedded_border;
	Ref<StyleBox> embedded_unfocused_border;
	Ref<Font> title_font;
	int32_t title_font_size = 0;
	Color title_color = Color(0, 0, 0, 1);
	int32_t title_height = 0;
	Color title_outline_modulate = Color(0, 0, 0, 1);
	int32_t title_outline_size = 0;
	Ref<Texture2D> close;
	Ref<Texture2D> close_pressed;
	int32_t close_h_offset = 0;
	int32_t close_v_offset = 0;
	int32_t resize_margin = 0;
};

// Holds what the theme side keeps for one window. A lookup reads the overrides first, then the
// search caches, then asks the owner; theme_cache sits on top, filled by running those same
// lookups for the window's own items.
struct Window::ThemeState {
	// A raw pointer that this struct does not free itself; the slot's destructor deletes it before
	// the struct.
	ThemeOwner *theme_owner = nullptr;
	// Null means the window has no theme of its own and takes its owner node from its parent.
	Ref<Theme> theme;
	StringName theme_type_variation;
	// While true, changed overrides are stored but send no theme notification. It is a flag and
	// not a counter, so bulk sections do not nest: after two begins, the first end already closes
	// the section.
	bool bulk_theme_override = false;

	// The three resource maps hold no null references, since the adders reject them. Each entry
	// also stands for one counted connection to its resource's changed signal, so entries should
	// go in and out through the add and remove methods and not by direct writes.
	HashMap<StringName, Ref<Texture2D>> icon_override;
	HashMap<StringName, Ref<StyleBox>> style_override;
	HashMap<StringName, Ref<Font>> font_override;
	HashMap<StringName, int32_t> font_size_override;
	HashMap<StringName, Color> color_override;
	HashMap<StringName, int32_t> constant_override;

	// Results of theme searches, by requested theme type, then item name.
	HashMap<StringName, HashMap<StringName, Ref<Texture2D>>> icon_cache;
	// The requested type is the outer key exactly as the caller gave it, so an empty type and the
	// class name fill separate entries even though both mean the window's own type.
	HashMap<StringName, HashMap<StringName, Ref<StyleBox>>> style_cache;
	HashMap<StringName, HashMap<StringName, Ref<Font>>> font_cache;
	HashMap<StringName, HashMap<StringName, int32_t>> font_size_cache;
	HashMap<StringName, HashMap<StringName, Color>> color_cache;
	HashMap<StringName, HashMap<StringName, int32_t>> constant_cache;

	// Not a lookup cache: it survives _clear_theme_lookup_caches and keeps its old values until
	// the bound setters overwrite them.
	WindowThemeCache theme_cache;
};

Window::ThemeStateSlot::ThemeStateSlot(Window *p_window) :
	state(memnew(ThemeState)) {
	// The owner is created after the state because it is stored in it. It receives the window's
	// pointer while the window may still be under construction.
	state->theme_owner = memnew(ThemeOwner(p_window));
}

Window::ThemeStateSlot::~ThemeStateSlot() {
	// The owner must go first, as its only pointer here lives inside the state.
	memdelete(state->theme_owner);
	memdelete(state);
}

namespace {
// How the window names itself in reports: its path in the tree, else its name, else its class.
String window_theme_description(const Window *p_window) {
	// A path exists only inside the tree, and early theme access often happens before the window
	// has entered it, hence the fallbacks to name and class.
	if (p_window->is_inside_tree()) {
		return String(p_window->get_path());
	}
	if (!String(p_window->get_name()).is_empty()) {
		return p_window->get_name();
	}
	return p_window->get_class();
}

String window_theme_early_message(const Window *p_window) {
	return vformat("Attempting to access theme items too early in %s; prefer NOTIFICATION_POSTINITIALIZE and NOTIFICATION_THEME_CHANGED", window_theme_description(p_window));
}

// Takes an object result of a theme search as T, null when it is not one.
template <typename T>
Ref<T> window_theme_as(const Variant &p_value) {
	// A value that holds no object, or an object of another class, ends up as a null reference,
	// because cast_to yields null for both. Callers therefore test for null and not for the
	// variant's type.
	return Ref<T>(Object::cast_to<T>(p_value.operator Object *()));
}

// Removes the override of p_name, with its resource's connection.
template <typename T>
void window_theme_drop_resource_override(HashMap<StringName, Ref<T>> &r_map, const StringName &p_name, const Callable &p_changed) {
	// A name without an override is left alone, so no disconnect is attempted for a connection
	// that was never made. The disconnect has to come before the erase: the pointer refers into
	// the map, and erasing the entry may release the last reference to the resource.
	if (Ref<T> *old = r_map.getptr(p_name)) {
		(*old)->disconnect_changed(p_changed);
		r_map.erase(p_name);
	}
}
} // namespace

// --- Lookups ---

// The early-access warning comes from each getter itself, so that each has its own once-only
// flag and reports under its own name.
#define VEXON_WINDOW_THEME_WARN_EARLY()                                      \
	if (unlikely(!initialized)) {                                            \
		WARN_PRINT_ONCE(window_theme_early_message(this).utf8().get_data()); \
	}

namespace {
// Own type: empty, the class name or the variation; only these see the overrides.
bool window_theme_is_own_type(const Window *p_window, const StringName &p_theme_type) {
	// For a window with the variation "ToolWindow", an empty type, its class name and "ToolWindow"
	// all reach the overrides, while a request for "Button" skips them and goes to the cache and
	// the themes.
	return p_theme_type == StringName() || p_theme_type == p_window->get_class_name() || p_theme_type == p_window->get_theme_type_variation();
}
} // namespace

// After the overrides: the cache, else the theme search (whose result fills the cache).
template <typename T, typename Convert>
static T window_theme_search(const Window *p_window, ThemeOwner *p_owner, HashMap<StringName, HashMap<StringName, T>> &r_cache, Theme::DataType p_data_type, const StringName &p_name, const StringName &p_theme_type, const Convert &p_convert) {
	// The outer map is only probed here, not indexed, so a miss does not create an empty entry for
	// the type.
	if (const HashMap<StringName, T> *by_name = r_cache.getptr(p_theme_type)) {
		if (const T *cached = by_name->getptr(p_name)) {
			return *cached;
		}
	}
	// The requested type is expanded into the list of types to try, and the owner is then asked
	// for the item across that whole list. This is the costly part that a cache hit avoids.
	Vector<StringName> types;
	p_owner->get_theme_type_dependencies(p_window, p_theme_type, types);
	const T value = p_convert(p_owner->get_theme_item_in_types(p_data_type, p_name, types));
	// The converted value is stored even when it is null or zero, so an item that no theme
	// provides is not searched for again until the caches are cleared. The theme search ends
	// before the map is written, so no pointer into the cache is held across it.
	r_cache[p_theme_type][p_name] = value;
	return value;
}

// The lookup is const for callers yet may add to the cache, which works because the state slot
// hands out a non-const state. The other five typed getters follow the same path and differ in
// their map, data type and conversion.
Ref<Texture2D> Window::get_theme_icon(const StringName &p_name, const StringName &p_theme_type) const {
	// The warning does not stop the lookup; a result is still returned and, if it came from a
	// theme search, cached.
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type)) {
		if (const Ref<Texture2D> *icon = theme_state->icon_override.getptr(p_name)) {
			return *icon;
		}
	}
	return window_theme_search(this, theme_state->theme_owner, theme_state->icon_cache, Theme::DATA_TYPE_ICON, p_name, p_theme_type, &window_theme_as<Texture2D>);
}

Ref<StyleBox> Window::get_theme_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type)) {
		if (const Ref<StyleBox> *style = theme_state->style_override.getptr(p_name)) {
			return *style;
		}
	}
	return window_theme_search(this, theme_state->theme_owner, theme_state->style_cache, Theme::DATA_TYPE_STYLEBOX, p_name, p_theme_type, &window_theme_as<StyleBox>);
}

Ref<Font> Window::get_theme_font(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type)) {
		if (const Ref<Font> *font = theme_state->font_override.getptr(p_name)) {
			return *font;
		}
	}
	return window_theme_search(this, theme_state->theme_owner, theme_state->font_cache, Theme::DATA_TYPE_FONT, p_name, p_theme_type, &window_theme_as<Font>);
}

int32_t Window::get_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type)) {
		// A size of 0 or less is stored but does not count.
		const int32_t *size = theme_state->font_size_override.getptr(p_name);
		// With an override of 0 the lookup goes on to the cache and the themes, yet
		// has_theme_font_size and has_theme_font_size_override still answer true. With 18 it
		// returns 18 without looking further.
		if (size != nullptr && *size > 0) {
			return *size;
		}
	}
	// Variant is converted through int64_t, its integer type, and then narrowed to the 32 bits the
	// cache stores.
	return window_theme_search(this, theme_state->theme_owner, theme_state->font_size_cache, Theme::DATA_TYPE_FONT_SIZE, p_name, p_theme_type, [](const Variant &p_value) { return int32_t(int64_t(p_value)); });
}

Color Window::get_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type)) {
		if (const Color *color = theme_state->color_override.getptr(p_name)) {
			return *color;
		}
	}
	return window_theme_search(this, theme_state->theme_owner, theme_state->color_cache, Theme::DATA_TYPE_COLOR, p_name, p_theme_type, [](const Variant &p_value) { return p_value.operator Color(); });
}

int32_t Window::get_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type)) {
		if (const int32_t *constant = theme_state->constant_override.getptr(p_name)) {
			return *constant;
		}
	}
	return window_theme_search(this, theme_state->theme_owner, theme_state->constant_cache, Theme::DATA_TYPE_CONSTANT, p_name, p_theme_type, [](const Variant &p_value) { return int32_t(int64_t(p_value)); });
}

Variant Window::get_theme_item(int32_t p_data_type, const StringName &p_name, const StringName &p_theme_type) const {
	// Turns a data type known only at run time into a call to the matching typed getter, so
	// overrides and caches apply here too. A data type outside the six cases gives a nil Variant.
	switch (p_data_type) {
		case Theme::DATA_TYPE_COLOR:
			return get_theme_color(p_name, p_theme_type);
		case Theme::DATA_TYPE_CONSTANT:
			return get_theme_constant(p_name, p_theme_type);
		case Theme::DATA_TYPE_FONT:
			// The temporary reference returned by the getter lives until the end of this
			// expression, so the font exists while the Variant is built from its pointer. The icon
			// and stylebox cases rely on the same thing.
			return Variant(get_theme_font(p_name, p_theme_type).ptr());
		case Theme::DATA_TYPE_FONT_SIZE:
			return get_theme_font_size(p_name, p_theme_type);
		case Theme::DATA_TYPE_ICON:
			return Variant(get_theme_icon(p_name, p_theme_type).ptr());
		case Theme::DATA_TYPE_STYLEBOX:
			return Variant(get_theme_stylebox(p_name, p_theme_type).ptr());
		default:
			return Variant();
	}
}

// Has-queries: an own-type override answers whatever its value; otherwise any theme on the
// search path, without the fallback step and without the caches.
static bool window_theme_has_in_themes(const Window *p_window, ThemeOwner *p_owner, Theme::DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) {
	// The type list is built as in window_theme_search, so both ask about the same types; only the
	// owner call differs.
	Vector<StringName> types;
	p_owner->get_theme_type_dependencies(p_window, p_theme_type, types);
	return p_owner->has_theme_item_in_types(p_data_type, p_name, types);
}

bool Window::has_theme_icon(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	// The override map counts only when the type is the window's own. For a foreign type the same
	// item name may well be overridden here, but that says nothing about the other type.
	if (window_theme_is_own_type(this, p_theme_type) && theme_state->icon_override.has(p_name)) {
		return true;
	}
	return window_theme_has_in_themes(this, theme_state->theme_owner, Theme::DATA_TYPE_ICON, p_name, p_theme_type);
}

bool Window::has_theme_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type) && theme_state->style_override.has(p_name)) {
		return true;
	}
	return window_theme_has_in_themes(this, theme_state->theme_owner, Theme::DATA_TYPE_STYLEBOX, p_name, p_theme_type);
}

bool Window::has_theme_font(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type) && theme_state->font_override.has(p_name)) {
		return true;
	}
	return window_theme_has_in_themes(this, theme_state->theme_owner, Theme::DATA_TYPE_FONT, p_name, p_theme_type);
}

bool Window::has_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type) && theme_state->font_size_override.has(p_name)) {
		return true;
	}
	return window_theme_has_in_themes(this, theme_state->theme_owner, Theme::DATA_TYPE_FONT_SIZE, p_name, p_theme_type);
}

bool Window::has_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type) && theme_state->color_override.has(p_name)) {
		return true;
	}
	return window_theme_has_in_themes(this, theme_state->theme_owner, Theme::DATA_TYPE_COLOR, p_name, p_theme_type);
}

bool Window::has_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	VEXON_WINDOW_THEME_WARN_EARLY();
	if (window_theme_is_own_type(this, p_theme_type) && theme_state->constant_override.has(p_name)) {
		return true;
	}
	return window_theme_has_in_themes(this, theme_state->theme_owner, Theme::DATA_TYPE_CONSTANT, p_name, p_theme_type);
}

#undef VEXON_WINDOW_THEME_WARN_EARLY

float Window::get_theme_default_base_scale() const {
	// The three defaults come straight from the owner: no override is read, nothing is cached, and
	// there is no early-access warning.
	return theme_state->theme_owner->get_theme_default_base_scale();
}

Ref<Font> Window::get_theme_default_font() const {
	return theme_state->theme_owner->get_theme_default_font();
}

int32_t Window::get_theme_default_font_size() const {
	return theme_state->theme_owner->get_theme_default_font_size();
}

// --- Overrides ---

namespace {
Callable window_theme_override_changed_callable(Window *p_window, void (Window::*p_method)()) {
	// A new callable is built on each call, but two of them compare equal when window and method
	// are the same, which is how a later disconnect finds the earlier connection. The extra
	// parentheses keep the comma in the template arguments from splitting the memnew macro's
	// argument.
	return Callable(memnew((CallableCustomMethodPointer<Window, void>)(p_window, p_method)));
}
} // namespace

void Window::add_theme_icon_override(const StringName &p_name, const Ref<Texture2D> &p_icon) {
	// Null is refused before anything changes, so an existing override stays in place. Taking an
	// override away is the job of the remove method.
	ERR_FAIL_COND(p_icon.is_null());
	const Callable changed = window_theme_override_changed_callable(this, &Window::_on_theme_override_changed);
	// The old resource must be disconnected before its entry is replaced. Otherwise it would stay
	// connected, and its later edits would go on notifying this window about an icon it no longer
	// uses.
	window_theme_drop_resource_override(theme_state->icon_override, p_name, changed);
	theme_state->icon_override[p_name] = p_icon;
	// The counted flag lets one resource serve several names. If the same icon overrides two
	// names, the second connect raises the count to 2, and removing one name lowers it to 1, so
	// edits to the icon still reach the window. Without the flag, the second connect of an equal
	// callable would be an error.
	p_icon->connect_changed(changed, CONNECT_REFERENCE_COUNTED);
	_on_theme_override_changed();
}

void Window::add_theme_style_override(const StringName &p_name, const Ref<StyleBox> &p_style) {
	ERR_FAIL_COND(p_style.is_null());
	// This must name the same method as in remove_theme_style_override; with a different one the
	// callables would not compare equal and the connection would outlive the override.
	const Callable changed = window_theme_override_changed_callable(this, &Window::_on_theme_override_changed);
	window_theme_drop_resource_override(theme_state->style_override, p_name, changed);
	theme_state->style_override[p_name] = p_style;
	p_style->connect_changed(changed, CONNECT_REFERENCE_COUNTED);
	_on_theme_override_changed();
}

void Window::add_theme_font_override(const StringName &p_name, const Ref<Font> &p_font) {
	ERR_FAIL_COND(p_font.is_null());
	const Callable changed = window_theme_override_changed_callable(this, &Window::_on_theme_override_changed);
	window_theme_drop_resource_override(theme_state->font_override, p_name, changed);
	theme_state->font_override[p_name] = p_font;
	p_font->connect_changed(changed, CONNECT_REFERENCE_COUNTED);
	_on_theme_override_changed();
}

void Window::add_theme_font_size_override(const StringName &p_name, int32_t p_font_size) {
	// Plain values have no changed signal, so writing the map is enough: a new value replaces the
	// old, with nothing to disconnect. The same holds for colors and constants.
	theme_state->font_size_override[p_name] = p_font_size;
	_on_theme_override_changed();
}

void Window::add_theme_color_override(const StringName &p_name, const Color &p_color) {
	theme_state->color_override[p_name] = p_color;
	_on_theme_override_changed();
}

void Window::add_theme_constant_override(const StringName &p_name, int32_t p_constant) {
	theme_state->constant_override[p_name] = p_constant;
	_on_theme_override_changed();
}

void Window::remove_theme_icon_override(const StringName &p_name) {
	// The callable is made afresh only to match the one connected by the adder. The notification
	// below is sent even when the name had no override.
	window_theme_drop_resource_override(theme_state->icon_override, p_name, window_theme_override_changed_callable(this, &Window::_on_theme_override_changed));
	_on_theme_override_changed();
}

void Window::remove_theme_style_override(const StringName &p_name) {
	window_theme_drop_resource_override(theme_state->style_override, p_name, window_theme_override_changed_callable(this, &Window::_on_theme_override_changed));
	_on_theme_override_changed();
}

void Window::remove_theme_font_override(const StringName &p_name) {
	window_theme_drop_resource_override(theme_state->font_override, p_name, window_theme_override_changed_callable(this, &Window::_on_theme_override_changed));
	_on_theme_override_changed();
}

void Window::remove_theme_font_size_override(const StringName &p_name) {
	// Erasing a name that is not there changes nothing, but the theme notification still follows.
	theme_state->font_size_override.erase(p_name);
	_on_theme_override_changed();
}

void Window::remove_theme_color_override(const StringName &p_name) {
	theme_state->color_override.erase(p_name);
	_on_theme_override_changed();
}

void Window::remove_theme_constant_override(const StringName &p_name) {
	theme_state->constant_override.erase(p_name);
	_on_theme_override_changed();
}

bool Window::has_theme_icon_override(const StringName &p_name) const {
	return theme_state->icon_override.has(p_name);
}

bool Window::has_theme_stylebox_override(const StringName &p_name) const {
	return theme_state->style_override.has(p_name);
}

bool Window::has_theme_font_override(const StringName &p_name) const {
	return theme_state->font_override.has(p_name);
}

bool Window::has_theme_font_size_override(const StringName &p_name) const {
	return theme_state->font_size_override.has(p_name);
}

bool Window::has_theme_color_override(const StringName &p_name) const {
	return theme_state->color_override.has(p_name);
}

bool Window::has_theme_constant_override(const StringName &p_name) const {
	return theme_state->constant_override.has(p_name);
}

void Window::_on_theme_override_changed() {
	// Called by the add and remove methods, and by the override resources themselves when they
	// change. Outside the tree nothing is sent, though the override is already stored and the
	// typed getters see it at once; only values copied earlier, such as theme_cache, wait for a
	// refresh.
	if (!theme_state->bulk_theme_override && is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

void Window::begin_bulk_theme_override() {
	// From here until end_bulk_theme_override, a run of override changes costs one notification in
	// place of one per change. Edits to override resources are held back too.
	theme_state->bulk_theme_override = true;
}

void Window::end_bulk_theme_override() {
	// An end without a begin is an error and sends nothing.
	ERR_FAIL_COND(!theme_state->bulk_theme_override);
	// The flag is cleared before notifying, so that overrides changed by a handler of this
	// notification are announced in the normal way.
	theme_state->bulk_theme_override = false;
	// One notification is sent whether or not an override changed in between; with 20 overrides
	// added in the section, the window refreshes once and not 20 times.
	if (is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

// --- Theme, variation and owner ---

void Window::set_theme(const Ref<Theme> &p_theme) {
	// References compare by object, so setting the theme already in use does nothing, even if its
	// contents have changed. Content changes arrive through the changed signal instead.
	if (theme_state->theme == p_theme) {
		return;
	}
	const Callable changed = window_theme_override_changed_callable(this, &Window::_theme_changed);
	// The old theme is disconnected while it is still held; after the assignment below it could no
	// longer be reached, and its edits would go on triggering this window.
	if (theme_state->theme.is_valid()) {
		theme_state->theme->disconnect_changed(changed);
	}
	// The theme is stored before the change is propagated, so lookups made in response already
	// find the new one.
	theme_state->theme = p_theme;
	if (p_theme.is_valid()) {
		// With a theme of its own, the window is passed as the owner node, for itself and for what
		// lies below it. The tree state is passed along because the window may be set up before it
		// enters the tree.
		theme_state->theme_owner->propagate_theme_changed(this, this, is_inside_tree(), true);
		// The connection is deferred, so _theme_changed runs when the message queue is flushed and
		// not in the middle of the code that edits the theme.
		p_theme->connect_changed(changed, CONNECT_DEFERRED);
		return;
	}
	// Without a theme of its own the window cannot be the owner, so the owner node that its parent
	// uses takes over.
	theme_state->theme_owner->propagate_theme_changed(this, ThemeOwner::get_parent_owner_node(this), is_inside_tree(), true);
}

Ref<Theme> Window::get_theme() const {
	return theme_state->theme;
}

void Window::_theme_changed() {
	// The call is deferred, so the window may have left the tree since the theme changed; the
	// state is checked when the call arrives.
	if (is_inside_tree()) {
		// The owner is still this window, since only the theme's contents changed; hence the last
		// argument is false here and true in set_theme.
		theme_state->theme_owner->propagate_theme_changed(this, this, true, false);
	}
}

void Window::set_theme_type_variation(const StringName &p_theme_type) {
	// Stored before the notification, because lookups for the window's own type read it through
	// get_theme_type_variation. There is no check for an equal value, so setting the same
	// variation again notifies again.
	theme_state->theme_type_variation = p_theme_type;
	if (is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

StringName Window::get_theme_type_variation() const {
	return theme_state->theme_type_variation;
}

Node *Window::get_theme_owner_node() const {
	return theme_state->theme_owner->get_owner_node();
}

void Window::set_theme_owner_node(Node *p_node) {
	theme_state->theme_owner->set_owner_node(p_node);
}

bool Window::has_theme_owner_node() const {
	return theme_state->theme_owner->has_owner_node();
}

// --- Entering and leaving the tree ---

void Window::_theme_enter_tree() {
	ThemeDB *theme_db = ThemeDB::get_singleton();
	// The nearest context depends on the window's place in the tree, so it is looked up on each
	// entry. Without a theme database the context is null.
	theme_state->theme_owner->set_owner_context(theme_db != nullptr ? theme_db->get_nearest_theme_context(this) : nullptr, true);
}

void Window::_theme_exit_tree() {
	// Drops the context found on entry, which belongs to a place in the tree the window is
	// leaving.
	theme_state->theme_owner->set_owner_context(nullptr, false);
}

// --- Theme item cache ---

void Window::_clear_theme_lookup_caches() {
	// The caches are emptied together because one theme change can affect items of any kind. A
	// cache added to ThemeState has to be cleared here as well, or it would keep serving results
	// of the old theme. Overrides are not touched.
	theme_state->icon_cache.clear();
	theme_state->style_cache.clear();
	theme_state->font_cache.clear();
	theme_state->font_size_cache.clear();
	theme_state->color_cache.clear();
	theme_state->constant_cache.clear();
}

namespace {
Vector2i window_theme_max_of(const Vector2 &p_a, const Vector2 &p_b) {
	// The larger value is taken for each axis on its own, so the result may match neither input:
	// (8.5, 32) and (10, 30) give (10, 32). The conversion to integers drops any fraction.
	return Vector2i(int32_t(MAX(p_a.x, p_b.x)), int32_t(MAX(p_a.y, p_b.y)));
}

Vector2 window_theme_style_offset(const Ref<StyleBox> &p_style) {
	// A missing style counts as zero size, so the frame hooks work before the first refresh and
	// with themes that lack a border.
	return p_style.is_valid() ? p_style->get_offset() : Vector2();
}

Vector2 window_theme_style_minimum_size(const Ref<StyleBox> &p_style) {
	return p_style.is_valid() ? p_style->get_minimum_size() : Vector2();
}
} // namespace

void Window::_install_theme_hooks() {
	// The hooks capture nothing and receive the window as an argument. Being written inside a
	// member function, they may still reach its private state.
	theme_hooks.notification = [](Window *p_window, int32_t p_what) {
		switch (p_what) {
			case NOTIFICATION_ENTER_TREE:
				p_window->_theme_enter_tree();
				break;
			case NOTIFICATION_EXIT_TREE:
				p_window->_theme_exit_tree();
				break;
			case NOTIFICATION_PARENTED:
				// Parenting and entering the tree are handled apart: the owner node follows the
				// parent, even outside the tree, while the context needs the tree.
				p_window->theme_state->theme_owner->assign_theme_on_parented(p_window);
				break;
			case NOTIFICATION_UNPARENTED:
				p_window->theme_state->theme_owner->clear_theme_on_unparented(p_window);
				break;
			default:
				break;
		}
	};
	theme_hooks.update_theme_item_cache = [](Window *p_window) {
		// The caches must be emptied before the items are refreshed. The bound setters go through
		// the typed getters, which would otherwise return the results cached for the previous
		// theme and copy them into theme_cache.
		p_window->_clear_theme_lookup_caches();
		if (ThemeDB::get_singleton() != nullptr) {
			ThemeDB::get_singleton()->update_class_instance_items(p_window);
		}
	};
	theme_hooks.title_height = [](const Window *p_window) {
		return p_window->theme_state->theme_cache.title_height;
	};
	theme_hooks.frame_offset = [](const Window *p_window) {
		const WindowThemeCache &cache = p_window->theme_state->theme_cache;
		// Both border styles are measured and the larger offset taken, so the frame's offset does
		// not shift when focus changes.
		return window_theme_max_of(window_theme_style_offset(cache.embedded_border), window_theme_style_offset(cache.embedded_unfocused_border));
	};
	theme_hooks.frame_minimum_size = [](const Window *p_window) {
		const WindowThemeCache &cache = p_window->theme_state->theme_cache;
		// Combined in the same way as the offset, so the size holds the minimum of either border.
		return window_theme_max_of(window_theme_style_minimum_size(cache.embedded_border), window_theme_style_minimum_size(cache.embedded_unfocused_border));
	};
	theme_hooks.close_button_rect = [](const Window *p_window) {
		// The close icon's left edge lies close_h_offset left of the window's right edge, its
		// top close_v_offset above the content; the icon's size is the button.
		const WindowThemeCache &cache = p_window->theme_state->theme_cache;
		// Without a close icon there is no button, shown by an empty rectangle of size 0.
		if (cache.close.is_null()) {
			return Rect2i();
		}
		// For a window at (100, 100) of size (400, 300), with close_h_offset 18 and close_v_offset
		// 24, the corner is (100 + 400 - 18, 100 - 24) = (482, 76). A 16 by 16 icon then covers x
		// 482 to 498 and y 76 to 92.
		const Vector2i position(p_window->get_position().x + p_window->get_size().x - cache.close_h_offset, p_window->get_position().y - cache.close_v_offset);
		return Rect2i(position, Vector2i(cache.close->get_size()));
	};
	theme_hooks.resize_margin = [](const Window *p_window) {
		return p_window->theme_state->theme_cache.resize_margin;
	};
	theme_hooks.get_theme_override = [](const Window *p_window, int32_t p_data_type, const StringName &p_name, Variant &r_value) {
		// Reads the override maps directly, with no theme search and no cache. The return value
		// tells whether an override exists; when it is false, r_value is left as the caller passed
		// it.
		const ThemeState *state = p_window->theme_state.operator->();
		switch (p_data_type) {
			case Theme::DATA_TYPE_COLOR:
				if (const Color *color = state->color_override.getptr(p_name)) {
					r_value = *color;
					return true;
				}
				return false;
			case Theme::DATA_TYPE_CONSTANT:
				if (const int32_t *constant = state->constant_override.getptr(p_name)) {
					r_value = *constant;
					return true;
				}
				return false;
			case Theme::DATA_TYPE_FONT:
				if (const Ref<Font> *font = state->font_override.getptr(p_name)) {
					r_value = Variant(font->ptr());
					return true;
				}
				return false;
			case Theme::DATA_TYPE_FONT_SIZE:
				// The stored size is reported as it is, including 0 or less, unlike in
				// get_theme_font_size, which passes over such values.
				if (const int32_t *size = state->font_size_override.getptr(p_name)) {
					r_value = *size;
					return true;
				}
				return false;
			case Theme::DATA_TYPE_ICON:
				if (const Ref<Texture2D> *icon = state->icon_override.getptr(p_name)) {
					r_value = Variant(icon->ptr());
					return true;
				}
				return false;
			case Theme::DATA_TYPE_STYLEBOX:
				if (const Ref<StyleBox> *style = state->style_override.getptr(p_name)) {
					r_value = Variant(style->ptr());
					return true;
				}
				return false;
			default:
				return false;
		}
	};
	theme_hooks.set_theme_override = [](Window *p_window, int32_t p_data_type, const StringName &p_name, const Variant &p_value) {
		// Nil means removal. Any other value goes through the public add method, so connections
		// and notifications are handled as for a direct call.
		const bool remove = p_value.get_type() == Variant::NIL;
		switch (p_data_type) {
			case Theme::DATA_TYPE_COLOR:
				remove ? p_window->remove_theme_color_override(p_name) : p_window->add_theme_color_override(p_name, p_value);
				break;
			case Theme::DATA_TYPE_CONSTANT:
				remove ? p_window->remove_theme_constant_override(p_name) : p_window->add_theme_constant_override(p_name, int32_t(int64_t(p_value)));
				break;
			case Theme::DATA_TYPE_FONT:
				// A value that is not a font becomes a null reference, which the adder rejects
				// with an error, leaving the earlier override in place. Icons and styleboxes
				// behave alike.
				remove ? p_window->remove_theme_font_override(p_name) : p_window->add_theme_font_override(p_name, window_theme_as<Font>(p_value));
				break;
			case Theme::DATA_TYPE_FONT_SIZE:
				remove ? p_window->remove_theme_font_size_override(p_name) : p_window->add_theme_font_size_override(p_name, int32_t(int64_t(p_value)));
				break;
			case Theme::DATA_TYPE_ICON:
				remove ? p_window->remove_theme_icon_override(p_name) : p_window->add_theme_icon_override(p_name, window_theme_as<Texture2D>(p_value));
				break;
			case Theme::DATA_TYPE_STYLEBOX:
				remove ? p_window->remove_theme_style_override(p_name) : p_window->add_theme_style_override(p_name, window_theme_as<StyleBox>(p_value));
				break;
			default:
				break;
		}
	};
	theme_hooks.default_theme_item_names = [](const Window *p_window, int32_t p_data_type, List<StringName> *r_names) {
		ThemeDB *theme_db = ThemeDB::get_singleton();
		const Ref<Theme> default_theme = theme_db != nullptr ? theme_db->get_default_theme() : Ref<Theme>();
		// Without a default theme or a list to fill, the hook returns and leaves the list as it
		// was.
		if (default_theme.is_null() || r_names == nullptr) {
			return;
		}
		// The names are listed for the class itself; the window's type variation plays no part.
		const StringName class_name = p_window->get_class_name();
		switch (p_data_type) {
			case Theme::DATA_TYPE_COLOR:
				default_theme->get_color_list(class_name, r_names);
				break;
			case Theme::DATA_TYPE_CONSTANT:
				default_theme->get_constant_list(class_name, r_names);
				break;
			case Theme::DATA_TYPE_FONT:
				default_theme->get_font_list(class_name, r_names);
				break;
			case Theme::DATA_TYPE_FONT_SIZE:
				default_theme->get_font_size_list(class_name, r_names);
				break;
			case Theme::DATA_TYPE_ICON:
				default_theme->get_icon_list(class_name, r_names);
				break;
			case Theme::DATA_TYPE_STYLEBOX:
				default_theme->get_stylebox_list(class_name, r_names);
				break;
			default:
				break;
		}
	};
	theme_hooks.theme_type_variations = [](const Window *p_window, List<StringName> *r_variations) {
		ThemeDB *theme_db = ThemeDB::get_singleton();
		if (theme_db == nullptr || r_variations == nullptr) {
			return;
		}
		const StringName class_name = p_window->get_class_name();
		// The default theme is asked first and the project theme second, both into the same list.
		// Either may be missing without affecting the other.
		if (theme_db->get_default_theme().is_valid()) {
			theme_db->get_default_theme()->get_type_variation_list(class_name, r_variations);
		}
		if (theme_db->get_project_theme().is_valid()) {
			theme_db->get_project_theme()->get_type_variation_list(class_name, r_variations);
		}
	};
}

// The 13 items of the window's theme cache, each bound under its own name as property and
// item name; each setter stores the own-type lookup of its item.
void Window::_bind_theme_items() {
	ThemeDB *theme_db = ThemeDB::get_singleton();
	if (theme_db == nullptr) {
		return; // Without a theme database the cache keeps its initial values.
	}
	const StringName window_class = get_class_static();
// The setter casts the node without a check, so a bind may only ever be run on a Window;
// registering it under window_class is what ensures that. The getter named in each use must return
// the type of the field and suit the data type, as the macro does not compare them.
#define VEXON_WINDOW_THEME_ITEM(m_data_type, m_name, m_getter)                                                                                           \
	theme_db->bind_class_item(Theme::m_data_type, window_class, #m_name, #m_name, [](Node *p_node, const StringName &p_item, const StringName &p_type) { \
		Window *window = static_cast<Window *>(p_node);                                                                                                  \
		window->theme_state->theme_cache.m_name = window->m_getter(p_item, p_type);                                                                      \
	})
	// Adding an item takes a field in WindowThemeCache and a line here with the same name. Without
	// the line, the field would keep its initial value for good.
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_STYLEBOX, embedded_border, get_theme_stylebox);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_STYLEBOX, embedded_unfocused_border, get_theme_stylebox);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_FONT, title_font, get_theme_font);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_FONT_SIZE, title_font_size, get_theme_font_size);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_COLOR, title_color, get_theme_color);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_CONSTANT, title_height, get_theme_constant);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_COLOR, title_outline_modulate, get_theme_color);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_CONSTANT, title_outline_size, get_theme_constant);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_ICON, close, get_theme_icon);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_ICON, close_pressed, get_theme_icon);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_CONSTANT, close_h_offset, get_theme_constant);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_CONSTANT, close_v_offset, get_theme_constant);
	VEXON_WINDOW_THEME_ITEM(DATA_TYPE_CONSTANT, resize_margin, get_theme_constant);
#undef VEXON_WINDOW_THEME_ITEM
}

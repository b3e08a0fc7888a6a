// Theme: the item maps, the theme-wide defaults and type variations.

#include "scene/resources/theme.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"
#include "scene/theme/theme_db.h"

namespace {
// Stores theme items in one two-level map per kind, theme type first and item name second, and
// answers lookups with fallbacks. Setters check both names, store the value, then announce the
// change through _propagate_change. Resource items are also subscribed to, so an edit inside a
// font, icon or style box reaches the theme; each store must therefore be paired with a disconnect
// when the item is replaced or cleared. Fonts and font sizes fall back to the theme's defaults
// before ThemeDB. Type variations live in two maps, child to base and base to children, that must
// change together.
bool theme_name_char_is_valid(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= '0' && p_char <= '9') || p_char == '_';
}

// Looks up without creating entries, and gives null when the type or the name is missing. The
// pointer leads into the map, so use it before that entry is erased. An item holding an empty Ref
// is still found, which is why callers also test is_valid.
template <typename T>
const T *theme_find_item(const Theme::ThemeMap<T> &p_map, const StringName &p_name, const StringName &p_theme_type) {
	const HashMap<StringName, T> *items = p_map.getptr(p_theme_type);
	return items == nullptr ? nullptr : items->getptr(p_name);
}

// Appends to the list without clearing it; an unknown type adds nothing. Names whose resource is
// empty are listed too, though has_icon and has_stylebox deny them.
template <typename T>
void theme_list_items(const Theme::ThemeMap<T> &p_map, const StringName &p_theme_type, List<StringName> *p_list) {
	ERR_FAIL_NULL(p_list);
	const HashMap<StringName, T> *items = p_map.getptr(p_theme_type);
	if (items == nullptr) {
		return;
	}
	for (const typename HashMap<StringName, T>::Element &item : *items) {
		p_list->push_back(item.key);
	}
}
} // namespace

// Accepts ASCII letters, digits and underscores only, so "My_Type2" passes and "My.Type" fails at
// the dot. An empty name passes because the loop never runs; code that needs a non-empty type must
// test for that itself, as set_type_variation does.
bool Theme::is_valid_type_name(const String &p_name) {
	for (int32_t i = 0; i < p_name.length(); i++) {
		if (!theme_name_char_is_valid(p_name[i])) {
			return false;
		}
	}
	return true;
}

// Items, unlike types, must have a non-empty name.
bool Theme::is_valid_item_name(const String &p_name) {
	return !p_name.is_empty() && is_valid_type_name(p_name);
}

// Builds a new callable on each call. Disconnecting relies on it comparing equal to the one used
// to connect, so both paths must get it from here.
Callable Theme::_item_changed_callable() {
	return Callable(memnew((CallableCustomMethodPointer<Theme, void>)(this, &Theme::_on_item_changed)));
}

void Theme::_connect_item(const Ref<Resource> &p_resource) {
	if (p_resource.is_valid()) {
		// The same resource may sit in several items of this theme, or also be the default font.
		// Counting the connections lets each slot connect and disconnect on its own: with two
		// uses, clearing one still leaves the other reporting changes.
		p_resource->connect_changed(_item_changed_callable(), CONNECT_REFERENCE_COUNTED);
	}
}

void Theme::_disconnect_item(const Ref<Resource> &p_resource) {
	if (p_resource.is_valid()) {
		p_resource->disconnect_changed(_item_changed_callable());
	}
}

// Pass true when the set of items or variations changed, so that the property list is refreshed as
// well; a new value under an existing name needs only the changed signal.
void Theme::_propagate_change(bool p_list_changed) {
	if (p_list_changed) {
		notify_property_list_changed();
	}
	emit_changed();
}

// Shared path for icons, style boxes and fonts. An empty p_value is allowed: the name stays in the
// map, but lookups treat it as unset.
template <typename T>
void Theme::_set_resource_item(ThemeMap<Ref<T>> &r_map, const StringName &p_name, const StringName &p_theme_type, const Ref<T> &p_value) {
	ERR_FAIL_COND_MSG(!is_valid_item_name(p_name), vformat("Invalid item name: '%s'", p_name));
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type));
	// Indexing creates the inner map for a new type, so both name checks come first; a refused
	// call leaves no empty type behind.
	HashMap<StringName, Ref<T>> &items = r_map[p_theme_type];
	Ref<T> *slot = items.getptr(p_name);
	// A slot with an empty Ref counts as new, so filling it is reported as a list change.
	const bool existed = slot != nullptr && slot->is_valid();
	if (existed) {
		// This must happen before the overwrite, while the slot still refers to the old resource;
		// otherwise that resource would go on notifying the theme.
		_disconnect_item(*slot);
	}
	items[p_name] = p_value;
	_connect_item(p_value);
	_propagate_change(!existed);
}

// Fails with a different message for an unknown type and an unknown name; p_word only names the
// kind in that message. The inner map stays after its last item goes, so clearing the same name
// twice ends in the second error, not the first.
template <typename T>
void Theme::_clear_resource_item(ThemeMap<Ref<T>> &r_map, const char *p_word, const StringName &p_name, const StringName &p_theme_type) {
	HashMap<StringName, Ref<T>> *items = r_map.getptr(p_theme_type);
	ERR_FAIL_COND_MSG(items == nullptr, vformat("Cannot clear the %s '%s' because the node type '%s' does not exist.", p_word, p_name, p_theme_type));
	Ref<T> *slot = items->getptr(p_name);
	ERR_FAIL_COND_MSG(slot == nullptr, vformat("Cannot clear the %s '%s' because it does not exist.", p_word, p_name));
	// The slot points into the entry that is about to be erased, so disconnect first.
	_disconnect_item(*slot);
	items->erase(p_name);
	_propagate_change(true);
}

// --- Icons ---

void Theme::set_icon(const StringName &p_name, const StringName &p_theme_type, const Ref<Texture2D> &p_icon) {
	_set_resource_item(icon_map, p_name, p_theme_type, p_icon);
}

Ref<Texture2D> Theme::get_icon(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<Texture2D> *icon = theme_find_item(icon_map, p_name, p_theme_type);
	if (icon != nullptr && icon->is_valid()) {
		return *icon;
	}
	// A missing or empty icon gives ThemeDB's fallback, so a valid result does not prove the item
	// exists; has_icon does. Without a ThemeDB singleton the result is an empty Ref.
	return ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_fallback_icon() : Ref<Texture2D>();
}

bool Theme::has_icon(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<Texture2D> *icon = theme_find_item(icon_map, p_name, p_theme_type);
	return icon != nullptr && icon->is_valid();
}

void Theme::clear_icon(const StringName &p_name, const StringName &p_theme_type) {
	_clear_resource_item(icon_map, "icon", p_name, p_theme_type);
}

void Theme::get_icon_list(const StringName &p_theme_type, List<StringName> *p_list) const {
	theme_list_items(icon_map, p_theme_type, p_list);
}

// --- Style boxes ---

void Theme::set_stylebox(const StringName &p_name, const StringName &p_theme_type, const Ref<StyleBox> &p_style) {
	_set_resource_item(style_map, p_name, p_theme_type, p_style);
}

Ref<StyleBox> Theme::get_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<StyleBox> *style = theme_find_item(style_map, p_name, p_theme_type);
	if (style != nullptr && style->is_valid()) {
		return *style;
	}
	// Same fallback rule as for icons: the theme itself has no default style box.
	return ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_fallback_stylebox() : Ref<StyleBox>();
}

bool Theme::has_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<StyleBox> *style = theme_find_item(style_map, p_name, p_theme_type);
	return style != nullptr && style->is_valid();
}

void Theme::clear_stylebox(const StringName &p_name, const StringName &p_theme_type) {
	_clear_resource_item(style_map, "stylebox", p_name, p_theme_type);
}

void Theme::get_stylebox_list(const StringName &p_theme_type, List<StringName> *p_list) const {
	theme_list_items(style_map, p_theme_type, p_list);
}

// --- Fonts ---

void Theme::set_font(const StringName &p_name, const StringName &p_theme_type, const Ref<Font> &p_font) {
	_set_resource_item(font_map, p_name, p_theme_type, p_font);
}

// Tries the item itself, then the theme's default font, then ThemeDB's fallback.
Ref<Font> Theme::get_font(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<Font> *font = theme_find_item(font_map, p_name, p_theme_type);
	if (font != nullptr && font->is_valid()) {
		return *font;
	}
	if (default_font.is_valid()) {
		return default_font;
	}
	return ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_fallback_font() : Ref<Font>();
}

bool Theme::has_font(const StringName &p_name, const StringName &p_theme_type) const {
	const Ref<Font> *font = theme_find_item(font_map, p_name, p_theme_type);
	// True for any name and type once a default font is set, so it says that this theme can supply
	// a font, not that the item exists. clear_font can therefore still fail after a true answer
	// here.
	return (font != nullptr && font->is_valid()) || default_font.is_valid();
}

void Theme::clear_font(const StringName &p_name, const StringName &p_theme_type) {
	_clear_resource_item(font_map, "font", p_name, p_theme_type);
}

void Theme::get_font_list(const StringName &p_theme_type, List<StringName> *p_list) const {
	theme_list_items(font_map, p_theme_type, p_list);
}

// --- Font sizes ---

void Theme::set_font_size(const StringName &p_name, const StringName &p_theme_type, int32_t p_font_size) {
	ERR_FAIL_COND_MSG(!is_valid_item_name(p_name), vformat("Invalid item name: '%s'", p_name));
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type));
	HashMap<StringName, int32_t> &items = font_size_map[p_theme_type];
	const bool existed = items.has(p_name);
	items[p_name] = p_font_size;
	_propagate_change(!existed);
}

// Only positive sizes count at each step. With an item of 0 and a default of 18 the result is 18;
// with both at 0 ThemeDB decides, or its constant when there is no singleton yet.
int32_t Theme::get_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	const int32_t *size = theme_find_item(font_size_map, p_name, p_theme_type);
	if (size != nullptr && *size > 0) {
		return *size;
	}
	if (default_font_size > 0) {
		return default_font_size;
	}
	return ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_fallback_font_size() : ThemeDB::DEFAULT_FALLBACK_FONT_SIZE;
}

bool Theme::has_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	const int32_t *size = theme_find_item(font_size_map, p_name, p_theme_type);
	// Like has_font, a positive default makes this true for any name.
	return (size != nullptr && *size > 0) || default_font_size > 0;
}

void Theme::clear_font_size(const StringName &p_name, const StringName &p_theme_type) {
	HashMap<StringName, int32_t> *items = font_size_map.getptr(p_theme_type);
	ERR_FAIL_COND_MSG(items == nullptr, vformat("Cannot clear the font size '%s' because the node type '%s' does not exist.", p_name, p_theme_type));
	ERR_FAIL_COND_MSG(!items->has(p_name), vformat("Cannot clear the font size '%s' because it does not exist.", p_name));
	// No disconnect is needed here, since a plain number has no signal.
	items->erase(p_name);
	_propagate_change(true);
}

void Theme::get_font_size_list(const StringName &p_theme_type, List<StringName> *p_list) const {
	theme_list_items(font_size_map, p_theme_type, p_list);
}

// --- Colors ---

void Theme::set_color(const StringName &p_name, const StringName &p_theme_type, const Color &p_color) {
	ERR_FAIL_COND_MSG(!is_valid_item_name(p_name), vformat("Invalid item name: '%s'", p_name));
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type));
	HashMap<StringName, Color> &items = color_map[p_theme_type];
	// For plain values, presence alone decides whether the list changed; there is no empty state
	// as with resources.
	const bool existed = items.has(p_name);
	items[p_name] = p_color;
	_propagate_change(!existed);
}

Color Theme::get_color(const StringName &p_name, const StringName &p_theme_type) const {
	const Color *color = theme_find_item(color_map, p_name, p_theme_type);
	// A missing color reads as opaque black, the same as a stored black; has_color tells them
	// apart.
	return color != nullptr ? *color : Color(0, 0, 0, 1);
}

bool Theme::has_color(const StringName &p_name, const StringName &p_theme_type) const {
	return theme_find_item(color_map, p_name, p_theme_type) != nullptr;
}

void Theme::clear_color(const StringName &p_name, const StringName &p_theme_type) {
	HashMap<StringName, Color> *items = color_map.getptr(p_theme_type);
	ERR_FAIL_COND_MSG(items == nullptr, vformat("Cannot clear the color '%s' because the node type '%s' does not exist.", p_name, p_theme_type));
	ERR_FAIL_COND_MSG(!items->has(p_name), vformat("Cannot clear the color '%s' because it does not exist.", p_name));
	items->erase(p_name);
	_propagate_change(true);
}

void Theme::get_color_list(const StringName &p_theme_type, List<StringName> *p_list) const {
	theme_list_items(color_map, p_theme_type, p_list);
}

// --- Constants ---

void Theme::set_constant(const StringName &p_name, const StringName &p_theme_type, int32_t p_constant) {
	ERR_FAIL_COND_MSG(!is_valid_item_name(p_name), vformat("Invalid item name: '%s'", p_name));
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type));
	HashMap<StringName, int32_t> &items = constant_map[p_theme_type];
	const bool existed = items.has(p_name);
	items[p_name] = p_constant;
	_propagate_change(!existed);
}

int32_t Theme::get_constant(const StringName &p_name, const StringName &p_theme_type) const {
	const int32_t *constant = theme_find_item(constant_map, p_name, p_theme_type);
	// Zero is also a legal stored constant, so use has_constant to tell a missing one from it.
	return constant != nullptr ? *constant : 0;
}

bool Theme::has_constant(const StringName &p_name, const StringName &p_theme_type) const {
	return theme_find_item(constant_map, p_name, p_theme_type) != nullptr;
}

void Theme::clear_constant(const StringName &p_name, const StringName &p_theme_type) {
	HashMap<StringName, int32_t> *items = constant_map.getptr(p_theme_type);
	ERR_FAIL_COND_MSG(items == nullptr, vformat("Cannot clear the constant '%s' because the node type '%s' does not exist.", p_name, p_theme_type));
	ERR_FAIL_COND_MSG(!items->has(p_name), vformat("Cannot clear the constant '%s' because it does not exist.", p_name));
	items->erase(p_name);
	_propagate_change(true);
}

void Theme::get_constant_list(const StringName &p_theme_type, List<StringName> *p_list) const {
	theme_list_items(constant_map, p_theme_type, p_list);
}

// --- By data type ---

void Theme::set_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type, const Variant &p_value) {
	switch (p_data_type) {
		case DATA_TYPE_COLOR:
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::COLOR, "Theme item's data type (Color) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			set_color(p_name, p_theme_type, p_value);
			break;
		case DATA_TYPE_CONSTANT:
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::INT, "Theme item's data type (int) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			// Variant integers are 64-bit while the map holds 32-bit ones, so larger values do not
			// survive this conversion.
			set_constant(p_name, p_theme_type, int32_t(int64_t(p_value)));
			break;
		case DATA_TYPE_FONT_SIZE:
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::INT, "Theme item's data type (int) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			set_font_size(p_name, p_theme_type, int32_t(int64_t(p_value)));
			break;
		case DATA_TYPE_FONT:
		case DATA_TYPE_ICON:
		case DATA_TYPE_STYLEBOX: {
			// Fonts, icons and style boxes all arrive as objects; the casts below select the class
			// that the kind needs.
			ERR_FAIL_COND_MSG(p_value.get_type() != Variant::OBJECT, "Theme item's data type (Object) does not match Variant's type (" + Variant::get_type_name(p_value.get_type()) + ").");
			Object *object = p_value;
			if (p_data_type == DATA_TYPE_FONT) {
				set_font(p_name, p_theme_type, Ref<Font>(Object::cast_to<Font>(object)));
			} else if (p_data_type == DATA_TYPE_ICON) {
				set_icon(p_name, p_theme_type, Ref<Texture2D>(Object::cast_to<Texture2D>(object)));
			} else {
				set_stylebox(p_name, p_theme_type, Ref<StyleBox>(Object::cast_to<StyleBox>(object)));
			}
		} break;
		case DATA_TYPE_MAX:
			break;
	}
}

// Uses the typed getters, so their fallbacks apply here too: a missing constant comes back as 0,
// not as an empty Variant.
Variant Theme::get_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const {
	switch (p_data_type) {
		case DATA_TYPE_COLOR:
			return get_color(p_name, p_theme_type);
		case DATA_TYPE_CONSTANT:
			return get_constant(p_name, p_theme_type);
		case DATA_TYPE_FONT:
			// The temporary Ref lives until the end of this expression, which keeps the font alive
			// while the Variant is built from its pointer.
			return Variant(get_font(p_name, p_theme_type).ptr());
		case DATA_TYPE_FONT_SIZE:
			return get_font_size(p_name, p_theme_type);
		case DATA_TYPE_ICON:
			return Variant(get_icon(p_name, p_theme_type).ptr());
		case DATA_TYPE_STYLEBOX:
			return Variant(get_stylebox(p_name, p_theme_type).ptr());
		case DATA_TYPE_MAX:
			break;
	}
	return Variant();
}

// Matches the typed has methods except for fonts and font sizes of a type variation, where the
// theme's defaults are left out.
bool Theme::has_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const {
	switch (p_data_type) {
		case DATA_TYPE_COLOR:
			return has_color(p_name, p_theme_type);
		case DATA_TYPE_CONSTANT:
			return has_constant(p_name, p_theme_type);
		case DATA_TYPE_FONT:
			// For a variation only its own font counts. With a default font set, has_font would
			// say yes for every variation, even one that defines no font and whose base type does.
			if (variation_map.has(p_theme_type)) {
				const Ref<Font> *font = theme_find_item(font_map, p_name, p_theme_type);
				return font != nullptr && font->is_valid();
			}
			return has_font(p_name, p_theme_type);
		case DATA_TYPE_FONT_SIZE:
			// Same rule for sizes: with a default of 16 and a variation without its own size,
			// has_font_size is true but this gives false.
			if (variation_map.has(p_theme_type)) {
				const int32_t *size = theme_find_item(font_size_map, p_name, p_theme_type);
				return size != nullptr && *size > 0;
			}
			return has_font_size(p_name, p_theme_type);
		case DATA_TYPE_ICON:
			return has_icon(p_name, p_theme_type);
		case DATA_TYPE_STYLEBOX:
			return has_stylebox(p_name, p_theme_type);
		case DATA_TYPE_MAX:
			break;
	}
	return false;
}

// --- Defaults ---

void Theme::set_default_base_scale(float p_base_scale) {
	// An equal value returns early, so listeners are not woken for nothing.
	if (default_base_scale == p_base_scale) {
		return;
	}
	default_base_scale = p_base_scale;
	_propagate_change(false);
}

void Theme::set_default_font(const Ref<Font> &p_font) {
	if (default_font == p_font) {
		return;
	}
	// Drop the subscription before the member is overwritten, then subscribe to the new font.
	// Either may be empty, as both helpers skip an empty Ref.
	_disconnect_item(default_font);
	default_font = p_font;
	_connect_item(default_font);
	_propagate_change(false);
}

// Zero or less means no default: get_font_size then goes on to ThemeDB, and has_font_size relies
// on the item alone.
void Theme::set_default_font_size(int32_t p_font_size) {
	if (default_font_size == p_font_size) {
		return;
	}
	default_font_size = p_font_size;
	_propagate_change(false);
}

// --- Type variations ---

void Theme::set_type_variation(const StringName &p_theme_type, const StringName &p_base_type) {
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_theme_type), vformat("Invalid type name: '%s'", p_theme_type));
	ERR_FAIL_COND_MSG(!is_valid_type_name(p_base_type), vformat("Invalid type name: '%s'", p_base_type));
	// The name check lets an empty string pass, so both types are tested for emptiness separately.
	ERR_FAIL_COND_MSG(p_theme_type == StringName(), vformat("An empty theme type cannot be marked as a variation of another type (\"%s\").", p_base_type));
	ERR_FAIL_COND_MSG(ClassDB::class_exists(p_theme_type), vformat("A type associated with a built-in class cannot be marked as a variation of another type (variation: \"%s\", base: \"%s\").", p_theme_type, p_base_type));
	ERR_FAIL_COND_MSG(p_base_type == StringName(), "An empty theme type cannot be the base type of a variation. Use clear_type_variation() instead if you want to unmark '" + String(p_theme_type) + "' as a variation.");
	// Take the type out of its old base's list while the old base can still be read. Moving
	// "Title" from "Label" to "Button" would otherwise leave it listed under both; setting the
	// same base again would list it twice.
	if (const StringName *old_base = variation_map.getptr(p_theme_type)) {
		variations_by_base[*old_base].erase(p_theme_type);
	}
	variation_map[p_theme_type] = p_base_type;
	variations_by_base[p_base_type].push_back(p_theme_type);
	_propagate_change(true);
}

void Theme::clear_type_variation(const StringName &p_theme_type) {
	const StringName *base = variation_map.getptr(p_theme_type);
	ERR_FAIL_COND_MSG(!variation_map.has(p_theme_type), "Cannot clear the type variation '" + String(p_theme_type) + "' because it does not exist.");
	// The base pointer leads into variation_map, so the list must be updated before the entry is
	// erased. It cannot be null here, because the check above has found the key.
	variations_by_base[*base].erase(p_theme_type);
	variation_map.erase(p_theme_type);
	_propagate_change(true);
}

bool Theme::is_type_variation(const StringName &p_theme_type, const StringName &p_base_type) const {
	const StringName *base = variation_map.getptr(p_theme_type);
	// Tests the direct base only; a variation of a variation does not match the type at the top of
	// the chain.
	return base != nullptr && *base == p_base_type;
}

StringName Theme::get_type_variation_base(const StringName &p_theme_type) const {
	const StringName *base = variation_map.getptr(p_theme_type);
	return base != nullptr ? *base : StringName();
}

// Collects direct and indirect variations depth first, each followed by its own. If "Header"
// varies "Label" and "Big" varies "Header", asking for "Label" adds "Header", then "Big". Names
// already in the caller's list are skipped along with what lies below them.
void Theme::get_type_variation_list(const StringName &p_base_type, List<StringName> *p_list) const {
	ERR_FAIL_NULL(p_list);
	const List<StringName> *variations = variations_by_base.getptr(p_base_type);
	if (variations == nullptr) {
		return;
	}
	for (const StringName &variation : *variations) {
		if (p_list->find(variation) != nullptr) {
			continue; // Also ends a cycle of variations.
		}
		p_list->push_back(variation);
		get_type_variation_list(variation, p_list);
	}
}

// Appends the types to search, most specific first, without clearing r_list. For base "Label" and
// variation "Big", with "Big" varying "Header" and "Header" varying "Label", it adds "Big" and
// "Header", then what ThemeDB gives for "Label".
void Theme::get_type_dependencies(const StringName &p_base_type, const StringName &p_type_variation, Vector<StringName> &r_list) const {
	if (p_type_variation != StringName()) {
		// A cycle of variations stops at the first name met twice.
		Vector<StringName> seen;
		StringName variation = p_type_variation;
		// The base type is left out because the ThemeDB call below starts from it. A chain that
		// never reaches the base ends at the empty name, and the names passed on the way stay in
		// the list.
		while (variation != StringName() && variation != p_base_type && !seen.has(variation)) {
			seen.push_back(variation);
			r_list.push_back(variation);
			variation = get_type_variation_base(variation);
		}
	}
	ThemeDB::get_native_type_dependencies(p_base_type, r_list);
}

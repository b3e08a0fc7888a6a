// Window: the property hooks that show the local theme overrides as checkable properties
// (stored in scenes only while set), the adjustment of three registered properties, the
// layout direction and the automatic translation switch.
//
// The override properties are "theme_override_<kind>/<item>"; this file only parses the
// names and builds the list. The overrides themselves, and the default theme that tells
// which items a class has, are reached through Window::theme_hooks, which the theme code
// fills; without it no override property exists.

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/string/translation_server.h"
#include "scene/gui/control.h"
#include "scene/main/window.h"

namespace {

// Control's number for the same notification: controls below the window hear it too.
constexpr int32_t WINDOW_NOTIFICATION_LAYOUT_DIRECTION_CHANGED = 49;

// One override property family: the theme data type it stores and how it is shown.
struct WindowOverrideRow {
	const char *prefix;
	int32_t data_type; // The theme's DataType number.
	Variant::Type type;
	PropertyHint hint;
	const char *hint_string;
};

// In the order the property list emits them.
const WindowOverrideRow window_override_rows[] = {
	{ "theme_override_colors/", 0, Variant::COLOR, PROPERTY_HINT_NONE, "" },
	{ "theme_override_constants/", 1, Variant::INT, PROPERTY_HINT_RANGE, "-16384,16384" },
	{ "theme_override_fonts/", 2, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Font" },
	{ "theme_override_font_sizes/", 3, Variant::INT, PROPERTY_HINT_RANGE, "1,256,1,or_greater,suffix:px" },
	{ "theme_override_icons/", 4, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D" },
	{ "theme_override_styles/", 5, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "StyleBox" },
};
static_assert(sizeof(window_override_rows) / sizeof(window_override_rows[0]) == 6, "one row per theme data type");

// The order in which _get and _set try the prefixes (indices into the rows above).
const int32_t window_override_lookup_order[] = { 4, 5, 2, 3, 0, 1 };

// The row whose prefix starts the name, with the item name after it; null when none does.
const WindowOverrideRow *window_override_row(const String &p_name, StringName &r_item) {
	for (int32_t index : window_override_lookup_order) {
		const WindowOverrideRow &row = window_override_rows[index];
		if (p_name.begins_with(row.prefix)) {
			// The item name ends at a further "/", if any.
			r_item = StringName(p_name.get_slicec('/', 1));
			return &row;
		}
	}
	return nullptr;
}

// Whether text in a locale runs right to left, by its language code.
bool window_locale_is_rtl(const String &p_locale) {
	static const char *const rtl_languages[] = { "ar", "arc", "ckb", "dv", "fa", "ff", "he", "ks", "ku", "mzn", "pnb", "ps", "sd", "syr", "ug", "ur", "yi" };
	const String language = p_locale.get_slicec('_', 0).get_slicec('-', 0).to_lower();
	for (const char *rtl : rtl_languages) {
		if (language == rtl) {
			return true;
		}
	}
	return false;
}

bool window_rtl_forced() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const char *name = "internationalization/rendering/force_right_to_left_layout_direction";
	return settings != nullptr && settings->has_setting(name) && bool(settings->get_setting_with_override(name));
}

bool window_application_locale_is_rtl() {
	TranslationServer *ts = TranslationServer::get_singleton();
	return ts != nullptr && window_locale_is_rtl(ts->get_tool_locale());
}

bool window_system_locale_is_rtl() {
	return OS::get_singleton() != nullptr && window_locale_is_rtl(OS::get_singleton()->get_locale());
}

} // namespace

// --- Property hooks ---

bool Window::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (!name.begins_with("theme_override")) {
		return false;
	}
	StringName item;
	const WindowOverrideRow *row = window_override_row(name, item);
	if (row == nullptr) {
		return false;
	}
	r_ret = Variant();
	if (theme_hooks.get_theme_override != nullptr) {
		theme_hooks.get_theme_override(this, row->data_type, item, r_ret);
	}
	return true;
}

bool Window::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (!name.begins_with("theme_override")) {
		return false;
	}
	StringName item;
	const WindowOverrideRow *row = window_override_row(name, item);
	if (row == nullptr) {
		return false;
	}
	if (theme_hooks.set_theme_override == nullptr) {
		return true;
	}
	const bool removal = p_value.get_type() == Variant::NIL || (p_value.get_type() == Variant::OBJECT && p_value.get_live_object() == nullptr);
	if (removal) {
		theme_hooks.set_theme_override(this, row->data_type, item, Variant());
	} else if (row->type == Variant::OBJECT) {
		// Anything but an object reaches the add operation as null, which it reports.
		theme_hooks.set_theme_override(this, row->data_type, item, p_value.get_type() == Variant::OBJECT ? p_value : Variant((Object *)nullptr));
	} else if (row->type == Variant::INT) {
		theme_hooks.set_theme_override(this, row->data_type, item, int32_t(p_value));
	} else {
		theme_hooks.set_theme_override(this, row->data_type, item, Color(p_value));
	}
	return true;
}

void Window::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::NIL, "Theme Overrides", PROPERTY_HINT_NONE, "theme_override_", PROPERTY_USAGE_GROUP));
	if (theme_hooks.default_theme_item_names == nullptr) {
		return;
	}
	for (const WindowOverrideRow &row : window_override_rows) {
		List<StringName> names;
		theme_hooks.default_theme_item_names(this, row.data_type, &names);
		for (const StringName &item : names) {
			Variant value;
			const bool present = theme_hooks.get_theme_override != nullptr && theme_hooks.get_theme_override(this, row.data_type, item, value);
			uint32_t usage = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE;
			if (present) {
				usage |= PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_CHECKED;
			}
			p_list->push_back(PropertyInfo(row.type, String(row.prefix) + String(item), row.hint, row.hint_string, usage));
		}
	}
}

void Window::_validate_property(PropertyInfo &p_property) const {
	if (p_property.name == "position") {
		if (initial_position != WINDOW_INITIAL_POSITION_ABSOLUTE) {
			p_property.usage = PROPERTY_USAGE_NONE;
		}
	} else if (p_property.name == "current_screen") {
		if (initial_position != WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN) {
			p_property.usage = PROPERTY_USAGE_NONE;
		}
	} else if (p_property.name == "theme_type_variation") {
		List<StringName> variations;
		if (theme_hooks.theme_type_variations != nullptr) {
			theme_hooks.theme_type_variations(this, &variations);
		}
		Vector<String> sorted;
		for (const StringName &variation : variations) {
			sorted.push_back(String(variation));
		}
		// By character codes, one by one: a prefix sorts first.
		sorted.sort();
		String hint;
		String previous;
		for (int32_t i = 0; i < sorted.size(); i++) {
			if (i > 0 && sorted[i] == previous) {
				continue;
			}
			previous = sorted[i];
			hint += sorted[i] + ",";
		}
		p_property.hint_string = hint;
	}
}

// --- Layout direction ---

void Window::set_layout_direction(LayoutDirection p_direction) {
	ERR_FAIL_UNSIGNED_INDEX(uint32_t(p_direction), uint32_t(LAYOUT_DIRECTION_MAX));
	layout_dir = p_direction;
	propagate_notification(WINDOW_NOTIFICATION_LAYOUT_DIRECTION_CHANGED);
}

bool Window::is_layout_rtl() const {
	const Window *deciding = this;
	if (layout_dir == LAYOUT_DIRECTION_INHERITED) {
		deciding = nullptr;
		if (window_rtl_forced()) {
			return true;
		}
		for (Node *node = get_parent(); node != nullptr; node = node->get_parent()) {
			if (Control *control = Object::cast_to<Control>(node)) {
				// Control answers through the class database until it declares the query.
				Callable::CallError error;
				bool has_method = false;
				const Variant rtl = control->call_if_has_method("is_layout_rtl", nullptr, 0, error, has_method);
				return has_method && bool(rtl);
			}
			Window *window = Object::cast_to<Window>(node);
			if (window != nullptr && window->layout_dir != LAYOUT_DIRECTION_INHERITED) {
				deciding = window;
				break;
			}
		}
		if (deciding == nullptr) {
			switch (root_layout_direction) {
				case 1:
					return false;
				case 2:
					return true;
				case 3:
					return window_system_locale_is_rtl();
				default:
					return window_application_locale_is_rtl();
			}
		}
	}
	switch (deciding->layout_dir) {
		case LAYOUT_DIRECTION_APPLICATION_LOCALE:
			return window_rtl_forced() || window_application_locale_is_rtl();
		case LAYOUT_DIRECTION_SYSTEM_LOCALE:
			return window_rtl_forced() || window_system_locale_is_rtl();
		case LAYOUT_DIRECTION_RTL:
			return true;
		default:
			return false;
	}
}

void Window::set_auto_translate(bool p_enable) {
	set_auto_translate_mode(p_enable ? AUTO_TRANSLATE_MODE_ALWAYS : AUTO_TRANSLATE_MODE_DISABLED);
}

bool Window::is_auto_translating() const {
	return can_auto_translate();
}

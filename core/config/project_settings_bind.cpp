// ProjectSettings' script face, in the order scripts list it. Kept apart so that only this
// file instantiates the binding templates.

#include "core/config/project_settings.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/dictionary.h"

// Publishes the settings store to scripts, then defines the adapters behind some of the bound
// names. An adapter stands where the C++ method has another name, more parameters or a richer type
// than a script call carries. Writes go to the object model's set and saves go to save_custom, so
// scripts take the same routes as C++ callers. The property-info adapter alone checks its input
// before handing it on.
void ProjectSettings::_bind_methods() {
	ClassDB::bind_method("has_setting", &ProjectSettings::has_setting);
	ClassDB::bind_method("set_setting", &ProjectSettings::_set_setting);
	// The trailing Variant() is the script default for the last parameter, so get_setting("x") on
	// a missing setting gives null.
	ClassDB::bind_method("get_setting", &ProjectSettings::_get_setting, Variant());
	ClassDB::bind_method("get_setting_with_override", &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method("get_global_class_list", &ProjectSettings::_get_global_class_list);
	ClassDB::bind_method("set_order", &ProjectSettings::set_order);
	ClassDB::bind_method("get_order", &ProjectSettings::get_order);
	ClassDB::bind_method("set_initial_value", &ProjectSettings::set_initial_value);
	ClassDB::bind_method("set_as_basic", &ProjectSettings::set_as_basic);
	ClassDB::bind_method("set_as_internal", &ProjectSettings::set_as_internal);
	ClassDB::bind_method("add_property_info", &ProjectSettings::_add_property_info_bind);
	ClassDB::bind_method("set_restart_if_changed", &ProjectSettings::set_restart_if_changed);
	ClassDB::bind_method("clear", &ProjectSettings::clear);
	ClassDB::bind_method("localize_path", &ProjectSettings::localize_path);
	ClassDB::bind_method("globalize_path", &ProjectSettings::globalize_path);
	ClassDB::bind_method("save", &ProjectSettings::save);
	ClassDB::bind_method("load_resource_pack", &ProjectSettings::load_resource_pack, true, 0);
	ClassDB::bind_method("save_custom", &ProjectSettings::_save_custom_bind);

	ClassDB::add_signal(get_class_static(), MethodInfo("settings_changed"));
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
	ERR_FAIL_COND(!p_info.has("name"));
	ERR_FAIL_COND(!p_info.has("type"));

	PropertyInfo pinfo;
	pinfo.name = p_info["name"];
	// The setting must already be in the store; an unknown name is refused before the type is even
	// looked at.
	ERR_FAIL_COND(!props.has(pinfo.name));
	pinfo.type = Variant::Type(int(p_info["type"]));
	// The number comes from a script and was cast unchecked, so a value outside 0 to VARIANT_MAX -
	// 1 is refused before the description is stored.
	ERR_FAIL_INDEX(pinfo.type, Variant::VARIANT_MAX);
	if (p_info.has("hint")) {
		pinfo.hint = PropertyHint(int(p_info["hint"]));
	}
	if (p_info.has("hint_string")) {
		pinfo.hint_string = p_info["hint_string"];
	}
	// "usage" and "class_name" are ignored: a setting's usage always comes from its flags.
	set_custom_property_info(pinfo);
}

void ProjectSettings::_set_setting(const String &p_name, const Variant &p_value) {
	set(p_name, p_value);
}

// Existence decides, not the value: a setting that exists but holds an empty string still returns
// that string, and p_default is used when has_setting says no.
Variant ProjectSettings::_get_setting(const String &p_name, const Variant &p_default) const {
	return has_setting(p_name) ? get(p_name) : p_default;
}

// Not const, because the first call may read the class cache from disk and keep the result.
TypedArray<Dictionary> ProjectSettings::_get_global_class_list() {
	return get_global_class_list();
}

// Passes the path alone, as save() does, so a script cannot supply custom values or features.
Error ProjectSettings::_save_custom_bind(const String &p_file) {
	return save_custom(p_file);
}

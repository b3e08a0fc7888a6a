// ProjectSettings' script face, in the order scripts list it. Kept apart so that only this
// file instantiates the binding templates.

#include "core/config/project_settings.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

void ProjectSettings::_bind_methods() {
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
	(void)p_info;
}

void ProjectSettings::_set_setting(const String &p_name, const Variant &p_value) {
	set(p_name, p_value);
}

Variant ProjectSettings::_get_setting(const String &p_name, const Variant &p_default) const {
	return has_setting(p_name) ? get(p_name) : p_default;
}

TypedArray<Dictionary> ProjectSettings::_get_global_class_list() {
	return get_global_class_list();
}

Error ProjectSettings::_save_custom_bind(const String &p_file) {
	return save_custom(p_file);
}

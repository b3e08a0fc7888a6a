// TranslationServer's script face: 26 methods, the pseudolocalization switch as a property
// and the one-argument form of standardize_locale kept for older scripts.

#include "core/string/translation_server.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Keeps the one-argument signature and passes false for the defaults, so "zh_TW" stays "zh_TW"
// here instead of gaining a script.
String TranslationServer::_standardize_locale_bind_compat(const String &p_locale) const {
	return standardize_locale(p_locale, false);
}

void TranslationServer::_bind_compatibility_methods() {
	// Bound under the public name standardize_locale, not the name of the C++ method, and with no
	// default values (null and 0), so the one argument has to be given.
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_method_bind(&TranslationServer::_standardize_locale_bind_compat), true, "standardize_locale", nullptr, 0);
}

// Each entry ties the name scripts call to a member pointer; values after the pointer are defaults
// for the last parameters. get_fallback_locale, tool_translate and load_translations have no entry
// here and are for C++ callers.
void TranslationServer::_bind_methods() {
	ClassDB::bind_method("set_locale", &TranslationServer::set_locale);
	ClassDB::bind_method("get_locale", &TranslationServer::get_locale);
	ClassDB::bind_method("get_tool_locale", &TranslationServer::get_tool_locale);
	ClassDB::bind_method("compare_locales", &TranslationServer::compare_locales);
	// A member pointer carries no default arguments, so the default is repeated here and has to
	// agree with the one in the class declaration.
	ClassDB::bind_method("standardize_locale", &TranslationServer::standardize_locale, false);
	ClassDB::bind_method("get_all_languages", &TranslationServer::get_all_languages);
	ClassDB::bind_method("get_language_name", &TranslationServer::get_language_name);
	ClassDB::bind_method("get_all_scripts", &TranslationServer::get_all_scripts);
	ClassDB::bind_method("get_script_name", &TranslationServer::get_script_name);
	ClassDB::bind_method("get_all_countries", &TranslationServer::get_all_countries);
	ClassDB::bind_method("get_country_name", &TranslationServer::get_country_name);
	ClassDB::bind_method("get_locale_name", &TranslationServer::get_locale_name);
	ClassDB::bind_method("translate", &TranslationServer::translate, StringName());
	// The single default covers p_context; the message, its plural and the count must be given.
	ClassDB::bind_method("translate_plural", &TranslationServer::translate_plural, StringName());
	ClassDB::bind_method("add_translation", &TranslationServer::add_translation);
	ClassDB::bind_method("remove_translation", &TranslationServer::remove_translation);
	ClassDB::bind_method("get_translation_object", &TranslationServer::get_translation_object);
	ClassDB::bind_method("has_domain", &TranslationServer::has_domain);
	ClassDB::bind_method("get_or_add_domain", &TranslationServer::get_or_add_domain);
	ClassDB::bind_method("remove_domain", &TranslationServer::remove_domain);
	ClassDB::bind_method("clear", &TranslationServer::clear);
	ClassDB::bind_method("get_loaded_locales", &TranslationServer::get_loaded_locales);
	ClassDB::bind_method("is_pseudolocalization_enabled", &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method("set_pseudolocalization_enabled", &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method("reload_pseudolocalization", &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method("pseudolocalize", &TranslationServer::pseudolocalize);

	// The accessors are given by name, so these texts must match the names bound above; renaming
	// one means changing both places.
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");

	_bind_compatibility_methods();
}

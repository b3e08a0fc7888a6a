// Translation's table: a hash map keyed by the interned source text, so that a lookup is
// one hash of a pointer.

#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/string/translation_server.h"

void Translation::set_locale(const String &p_locale) {
	locale = TranslationServer::Locale(p_locale, false);
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	(void)p_context;
	translation_map[p_src_text] = p_xlated_text;
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	(void)p_context;
	const StringName *found = translation_map.getptr(p_src_text);
	return found != nullptr ? *found : StringName();
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	(void)p_plural_text;
	(void)p_n;
	return get_message(p_src_text, p_context);
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	(void)p_context;
	translation_map.erase(p_src_text);
}

void Translation::_bind_methods() {
	ClassDB::bind_method("set_locale", &Translation::set_locale);
	ClassDB::bind_method("get_locale", &Translation::get_locale);
	ClassDB::bind_method("add_message", &Translation::add_message, StringName());
	ClassDB::bind_method("get_message", &Translation::get_message, StringName());
	ClassDB::bind_method("get_plural_message", &Translation::get_plural_message, StringName());
	ClassDB::bind_method("erase_message", &Translation::erase_message, StringName());
	ClassDB::bind_method("get_message_count", &Translation::get_message_count);
}

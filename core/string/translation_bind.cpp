// The script face of Translation: its methods, in the order scripts list them, then the
// stored "messages" and "locale" properties.

#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"

// Registers the methods scripts can call on a translation, then two properties built on them. The
// properties refer to their setters and getters by name, so those names must match the ones bound
// above. Reading or writing a property therefore runs the same code as calling the method.
void Translation::_bind_methods() {
	ClassDB::bind_method("set_locale", &Translation::set_locale);
	ClassDB::bind_method("get_locale", &Translation::get_locale);
	// The single default belongs to the last parameter, the context, so a script may leave out
	// only that one.
	ClassDB::bind_method("add_message", &Translation::add_message, Variant(StringName()));
	ClassDB::bind_method("add_plural_message", &Translation::add_plural_message, Variant(StringName()));
	ClassDB::bind_method("get_message", &Translation::get_message, Variant(StringName()));
	ClassDB::bind_method("get_plural_message", &Translation::get_plural_message, Variant(StringName()));
	ClassDB::bind_method("erase_message", &Translation::erase_message, Variant(StringName()));
	ClassDB::bind_method("get_message_list", &Translation::get_message_list);
	ClassDB::bind_method("get_translated_message_list", &Translation::get_translated_message_list);
	ClassDB::bind_method("get_message_count", &Translation::get_message_count);
	ClassDB::bind_method("_set_messages", &Translation::_set_messages);
	ClassDB::bind_method("_get_messages", &Translation::_get_messages);

	// The storage flag makes the whole message table part of the saved resource, as one
	// dictionary.
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	// Assigning the property runs set_locale, so the text is standardized and the change may be
	// announced.
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "locale"), "set_locale", "get_locale");
}

#pragma once
// Translation: one locale's messages, a table from source text to translated text.
//
// The base class knows no contexts and no plural forms: it accepts them in its signatures so
// that every kind of translation answers the same calls, warns where a caller is probably
// mistaken, and answers as if they were absent. TranslationPO and OptimizedTranslation
// override the lookups. Scripts and native extensions may answer lookups themselves through
// "_get_message" and "_get_plural_message"; those are offered every lookup first.
//
// A lookup that finds nothing answers the empty StringName, never the source text, so that a
// domain can tell "untranslated" from "translated to the same text".
//
// Threads: no lock. Reading from several threads is fine while nobody writes; set_locale's
// notification is delivered on the main thread only (deferred through the message queue).

#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"

class Translation : public Resource {
	VXCLASS(Translation, Resource);

	String locale = "en";
	HashMap<StringName, StringName> translation_map;

	// The per-object record of a script-overridable lookup (see Resource's records).
	struct OverridableLookup {
		StringName name;
		bool looked_up = false;
		void *extension_call = nullptr; // The extension's implementation, when it has one.
	};
	mutable OverridableLookup _get_message_op{ "_get_message" };
	mutable OverridableLookup _get_plural_message_op{ "_get_plural_message" };

	// Offers a lookup to the script instance, then to the native extension; true with the
	// answer in r_ret when one of them gave it.
	bool _offer_lookup(OverridableLookup &p_op, const Variant **p_args, int32_t p_argcount, StringName &r_ret) const;

protected:
	static void _bind_methods();
	void _notify_locale_change();

public:
	virtual PackedStringArray get_message_list() const;
	virtual Dictionary _get_messages() const;
	virtual void _set_messages(const Dictionary &p_messages);
	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual void add_plural_message(const StringName &p_src_text, const PackedStringArray &p_plural_xlated_texts, const StringName &p_context = StringName());
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int32_t p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	// Appends the source texts; not bound for scripts.
	virtual void get_message_key_list(List<StringName> *r_messages) const;
	virtual int32_t get_message_count() const;
	virtual PackedStringArray get_translated_message_list() const;

	// Stores the standard form of p_locale and tells the main loop when the locale is loaded.
	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }

	String get_default_extension() const override { return "translation"; }
};

// Defined by the translation server (translation_server.cpp): the standard form of a locale
// code, and whether a locale is among those its domains have loaded.
String translation_standardize_locale(const String &p_locale);
bool translation_is_locale_loaded(const String &p_locale);

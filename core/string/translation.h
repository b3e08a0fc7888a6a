#pragma once
// Translation: one locale's messages, a table from source text to translated text.
//
// The lookups are virtual so that catalogues with contexts and plural forms can answer
// them their own way; this base class ignores contexts and plural forms. An empty answer
// always means "nothing to say", never the source text, so that a translation domain can
// go on to a worse-matching translation.

#include "core/io/resource.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"

class Translation : public Resource {
	VXCLASS(Translation, Resource);

	String locale = "en";
	HashMap<StringName, StringName> translation_map;

protected:
	static void _bind_methods();

public:
	// Stored in standard form (TranslationServer::standardize_locale).
	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }

	// Replaces an earlier translation of the same source text.
	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	virtual int get_message_count() const { return int(translation_map.size()); }
};

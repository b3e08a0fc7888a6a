#pragma once
// TranslationDomain: a set of translations that answers what a message is in the current
// locale, and the pseudolocalization that distorts texts to test a user interface for
// translation readiness.
//
// A lookup scores every translation's locale against the wanted one with the translation
// server's comparison (0 unusable, 10 exact) and keeps the best non-empty answer; the set
// is visited in insertion order (an erasure moves the last member into the hole), and
// ties go to the member visited later. Nothing is cached between lookups.
//
// No lock: lookups only read; changing the set or the settings must not overlap a lookup
// through the same domain on another thread.

#include "core/object/ref_counted.h"
#include "core/string/translation.h"
#include "core/templates/hash_set.h"
#include "core/templates/packed_arrays.h"

class TranslationDomain : public RefCounted {
	VXCLASS(TranslationDomain, RefCounted);

	struct TranslationHasher {
		static uint32_t hash(const Ref<Translation> &p_translation) { return HashMapHasherDefault::hash(p_translation.ptr()); }
	};

	HashSet<Ref<Translation>, TranslationHasher> translations;

	struct PseudolocalizationConfig {
		bool enabled = false;
		bool accents_enabled = true;
		bool double_vowels_enabled = false;
		bool fake_bidi_enabled = false;
		bool override_enabled = false;
		bool skip_placeholders_enabled = true;
		float expansion_ratio = 0.0f;
		String prefix = "[";
		String suffix = "]";
	} pseudolocalization;

	// A placeholder ("%" and one of s c d o x X f) starts at p_index, and skipping is on.
	bool _is_kept_placeholder(const String &p_text, int64_t p_index) const;
	String _override_text(const String &p_text) const;
	String _double_vowels(const String &p_text) const;
	String _accent_letters(const String &p_text) const;
	String _wrap_fake_bidi(const String &p_text) const;
	String _pad(const String &p_text, int64_t p_original_length) const;

protected:
	static void _bind_methods();

public:
	// The operations with a plain name are the shared rule of the lookups: null members are
	// reported and skipped, the best score above 0 wins, the walk stops at 10.
	StringName get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_context) const;
	StringName get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const;
	// The best translation for the locale by locale alone; null when none scores above 0.
	Ref<Translation> get_translation_object(const String &p_locale) const;
	// Each locale once, in visiting order.
	PackedStringArray get_loaded_locales() const;

	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();

	// The current locale, then the fallback; the message itself when neither has it.
	// Pseudolocalized when that is on.
	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	// As translate, but untranslated it is the singular for a count of 1 only, and it is
	// never pseudolocalized.
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	bool is_pseudolocalization_enabled() const { return pseudolocalization.enabled; }
	void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization.enabled = p_enabled; }
	bool is_pseudolocalization_accents_enabled() const { return pseudolocalization.accents_enabled; }
	void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization.accents_enabled = p_enabled; }
	bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization.double_vowels_enabled; }
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled) { pseudolocalization.double_vowels_enabled = p_enabled; }
	bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization.fake_bidi_enabled; }
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization.fake_bidi_enabled = p_enabled; }
	bool is_pseudolocalization_override_enabled() const { return pseudolocalization.override_enabled; }
	void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization.override_enabled = p_enabled; }
	bool is_pseudolocalization_skip_placeholders_enabled() const { return pseudolocalization.skip_placeholders_enabled; }
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) { pseudolocalization.skip_placeholders_enabled = p_enabled; }
	float get_pseudolocalization_expansion_ratio() const { return pseudolocalization.expansion_ratio; }
	void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization.expansion_ratio = p_ratio; }
	String get_pseudolocalization_prefix() const { return pseudolocalization.prefix; }
	void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization.prefix = p_prefix; }
	String get_pseudolocalization_suffix() const { return pseudolocalization.suffix; }
	void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization.suffix = p_suffix; }

	// The switched-on distortions, then the padding and brackets, whether or not
	// pseudolocalization itself is on. An empty message stays empty.
	StringName pseudolocalize(const StringName &p_message) const;
};

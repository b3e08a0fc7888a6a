#pragma once
// TranslationServer: the process-wide translation service. It holds the current and the
// fallback locale, owns the project's (unnamed) translation domain and the named ones,
// translates through them, loads the translations the project settings list, and tells
// the main loop when the locale changes so that interfaces re-translate.
//
// Locale vocabulary: the code tables (locale_tables.h) become static hash maps, filled
// once on first use and read without a lock afterwards. Every locale that enters is
// standardised (language, script, country, variant joined by "_"); two locales are
// matched by a score from 0 (other language) to 10 (same locale), cached per ordered pair.
//
// Threads: lookups come from any thread (resource loaders, the text server, objects), so
// `locale`, `fallback`, `custom_domains` and the comparison cache are guarded by
// `data_lock`, which is held only for the copy or the store and never while calling out.
// The four domain fields are set by the constructor and never change.
//
// The newest instance is the singleton; freeing it clears the pointer (another live
// instance does not take over) and removes the lookups it installed in the resource loader
// and in the translation slots below the server.

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"

#include <atomic>

class TranslationServer : public Object {
	VXCLASS(TranslationServer, Object);

public:
	// A parsed locale; its String form is the standard one.
	struct Locale {
		String language; // As written: its letter case is kept.
		String script;	 // Four letters ("Latn"), or empty.
		String country;	 // Two upper-case letters ("US"), or empty.
		String variant;	 // Lower case ("valencia"), or empty.

		bool operator==(const Locale &p_other) const;
		bool operator!=(const Locale &p_other) const { return !(*this == p_other); }
		operator String() const;

		Locale() {}
		// With p_add_defaults, a missing script and country come from the language's usual
		// writing (zh_TW -> zh_Hant_TW).
		Locale(const String &p_locale, bool p_add_defaults);
	};

	// Which script a language is written in for which countries.
	struct LocaleScriptInfo {
		String language;
		String script;
		String default_country; // Added when only language and script are known; may be empty.
		HashSet<String> supported_countries;
	};

private:
	static std::atomic<TranslationServer *> singleton;

	static HashMap<String, String> language_map;
	static HashMap<String, String> script_map;
	static HashMap<String, String> country_name_map;
	static HashMap<String, String> locale_rename_map;
	static HashMap<String, String> country_rename_map;
	static HashMap<String, String> variant_map;
	static LocalVector<LocaleScriptInfo> locale_script_info;

	mutable BinaryMutex data_lock; // Guards locale, fallback, custom_domains, locale_compare_cache.
	String locale = "en";
	String fallback;
	Ref<TranslationDomain> main_domain;
	Ref<TranslationDomain> editor_domain;
	Ref<TranslationDomain> property_domain;
	Ref<TranslationDomain> doc_domain;
	HashMap<StringName, Ref<TranslationDomain>> custom_domains;
	mutable HashMap<String, int> locale_compare_cache;

	// Reloads the translation remaps and tells the main loop (when there is one) that texts
	// must be translated again.
	void _announce_translation_change();

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();
	String _standardize_locale_bind_compat(const String &p_locale) const;

public:
	static TranslationServer *get_singleton() { return singleton.load(std::memory_order_acquire); }

	// Fills the static locale tables; runs once however often it is called.
	static void init_locale_info();

	// Start-up configuration from the project settings: the locale (the test setting, else
	// the system's), the fallback and the pseudolocalization.
	void setup();

	void set_locale(const String &p_locale);
	String get_locale() const;
	String get_fallback_locale() const;
	// The locale of the project's best translation for the current locale, else the fallback.
	String get_tool_locale();

	String standardize_locale(const String &p_locale, bool p_add_defaults = false) const;
	// 10 for the same locale, 0 for another language, 2 to 7 between.
	int compare_locales(const String &p_locale_a, const String &p_locale_b) const;

	// English display names; a name lookup answers the code itself when it is unknown.
	String get_locale_name(const String &p_locale) const;
	String get_language_name(const String &p_language) const;
	String get_script_name(const String &p_script) const;
	String get_country_name(const String &p_country) const;
	PackedStringArray get_all_languages() const;
	PackedStringArray get_all_scripts() const;
	PackedStringArray get_all_countries() const;

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	// Through the engine's own tool texts ("vexon.editor").
	StringName tool_translate(const StringName &p_message, const StringName &p_context = StringName()) const;

	// The project's translations, in the main domain.
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();
	Ref<Translation> get_translation_object(const String &p_locale);
	PackedStringArray get_loaded_locales() const;

	// The empty name is the main domain.
	bool has_domain(const StringName &p_domain) const;
	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	void remove_domain(const StringName &p_domain);

	// The lists "internationalization/locale/translations", then with "_" and the
	// language, then with "_" and the whole locale when that differs.
	void load_translations();
	// One list; false when the project settings do not have it.
	bool _load_translations(const String &p_setting);

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	// Re-reads the pseudolocalization settings, all but the switch itself.
	void reload_pseudolocalization();
	StringName pseudolocalize(const StringName &p_message) const;

	TranslationServer();
	~TranslationServer() override;
};

// A built-in GUI text: the tool translation when it has one, else the project's.
String RTR(const String &p_text, const String &p_context = String());

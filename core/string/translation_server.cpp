// TranslationServer's state: the locale, the domains, translating through them, loading
// the project's translations and the pseudolocalization settings. Locale parsing and
// naming live in translation_server_locale.cpp, the script face in
// translation_server_bind.cpp.
//
// The project settings are read through the OS layer's settings access; a setting the
// project lacks answers its default (the store defines it when it exists).

#include "core/string/translation_server.h"

#include "core/io/resource_loader.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/message_translation.h"

// Keeps the current and the fallback locale under data_lock, holds a main translation domain plus
// a map of named ones, and passes lookups on to a domain. The constructor creates the domains and
// installs plain functions in ResourceLoader and MessageTranslation, through which lower layers
// reach the server; the destructor takes them out again. setup picks the locale and applies the
// pseudolocalization settings, and load_translations has to follow it because the locale decides
// which lists are read. A change of locale or pseudolocalization is stored first and announced
// afterwards, with data_lock released.
std::atomic<TranslationServer *> TranslationServer::singleton{ nullptr };

namespace {

// The setting's value with feature overrides, or p_default when the project has none.
Variant translation_server_setting(const String &p_name, const Variant &p_default) {
	const OS::ProjectSettingsAccess &settings = OS::get_project_settings_access();
	// Either function pointer can be null, and that counts as a project without the setting, so
	// callers get their default.
	if (settings.has_setting == nullptr || settings.get_setting == nullptr || !settings.has_setting(p_name)) {
		return p_default;
	}
	return settings.get_setting(p_name);
}

// --- The lookups installed where lower layers reach the server ---

String translation_server_current_locale() {
	const TranslationServer *server = TranslationServer::get_singleton();
	return server != nullptr ? server->get_locale() : String();
}

int32_t translation_server_compare(const String &p_a, const String &p_b) {
	const TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		// Without a server there is no partial match: equal text scores 10 and everything else 0.
		return p_a == p_b ? 10 : 0;
	}
	return server->compare_locales(p_a, p_b);
}

String translation_server_object_tr(const StringName &p_domain, const StringName &p_message, const StringName &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return p_message;
	}
	// The first lookup in an unknown domain creates that domain, empty; the empty name leads to
	// the main domain.
	return server->get_or_add_domain(p_domain)->translate(p_message, p_context);
}

String translation_server_object_tr_n(const StringName &p_domain, const StringName &p_message, const StringName &p_plural, int p_n, const StringName &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		// Without a server the English rule applies: 1 takes the singular, while 0, 2 and negative
		// counts take the plural.
		return p_n == 1 ? p_message : p_plural;
	}
	return server->get_or_add_domain(p_domain)->translate_plural(p_message, p_plural, p_n, p_context);
}

// The pseudolocalization settings, in the order they are defined and applied; the first
// is the switch, which only start-up reads.
const char *const pseudolocalization_prefix = "internationalization/pseudolocalization/";

void translation_server_apply_pseudolocalization(TranslationDomain *p_domain, bool p_with_switch) {
	const String base = pseudolocalization_prefix;
	// reload_pseudolocalization passes false, so a switch flipped at run time survives a reload of
	// the settings.
	if (p_with_switch) {
		p_domain->set_pseudolocalization_enabled(translation_server_setting(base + "use_pseudolocalization", false).booleanize());
	}
	// With none of these settings in the project, the defaults give accents and square brackets,
	// add no padding and keep placeholders.
	p_domain->set_pseudolocalization_accents_enabled(translation_server_setting(base + "replace_with_accents", true).booleanize());
	p_domain->set_pseudolocalization_double_vowels_enabled(translation_server_setting(base + "double_vowels", false).booleanize());
	p_domain->set_pseudolocalization_fake_bidi_enabled(translation_server_setting(base + "fake_bidi", false).booleanize());
	p_domain->set_pseudolocalization_override_enabled(translation_server_setting(base + "override", false).booleanize());
	p_domain->set_pseudolocalization_expansion_ratio(float(translation_server_setting(base + "expansion_ratio", 0.0)));
	p_domain->set_pseudolocalization_prefix(String(translation_server_setting(base + "prefix", "[")));
	p_domain->set_pseudolocalization_suffix(String(translation_server_setting(base + "suffix", "]")));
	p_domain->set_pseudolocalization_skip_placeholders_enabled(translation_server_setting(base + "skip_placeholders", true).booleanize());
}

} // namespace

TranslationServer::TranslationServer() {
	singleton.store(this, std::memory_order_release);
	// The main domain is kept outside custom_domains and answers to the empty name, which is why
	// has_domain, get_or_add_domain and remove_domain each treat that name separately.
	main_domain.instantiate();
	editor_domain = get_or_add_domain("vexon.editor");
	property_domain = get_or_add_domain("vexon.properties");
	doc_domain = get_or_add_domain("vexon.documentation");
	init_locale_info();

	// Installed last, because these functions use the domains as soon as a lower layer calls them.
	ResourceLoader::set_locale_functions(&translation_server_current_locale, &translation_server_compare);
	MessageTranslation::translate.store(&translation_server_object_tr, std::memory_order_release);
	MessageTranslation::translate_plural.store(&translation_server_object_tr_n, std::memory_order_release);
	MessageTranslation::gui_text.store(&RTR, std::memory_order_release);
}

TranslationServer::~TranslationServer() {
	TranslationServer *self = this;
	// Only the server that is still the singleton clears the hooks; an older one destroyed after a
	// newer one took its place would otherwise disconnect the newer. A failed exchange writes the
	// current value into its first argument, hence the copy of this.
	if (singleton.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel)) {
		ResourceLoader::set_locale_functions(nullptr, nullptr);
		MessageTranslation::translate.store(nullptr, std::memory_order_release);
		MessageTranslation::translate_plural.store(nullptr, std::memory_order_release);
		MessageTranslation::gui_text.store(nullptr, std::memory_order_release);
	}
}

void TranslationServer::setup() {
	const String test = String(translation_server_setting("internationalization/locale/test", "")).strip_edges();
	// A test locale wins over the system's; one made only of spaces is empty after stripping and
	// does not count.
	if (!test.is_empty()) {
		set_locale(test);
	} else {
		const OS *os = OS::get_singleton();
		set_locale(os != nullptr ? os->get_locale() : String("en"));
	}
	const String fallback_locale = translation_server_setting("internationalization/locale/fallback", "en");
	{
		MutexLock lock(data_lock);
		fallback = fallback_locale;
	}
	translation_server_apply_pseudolocalization(main_domain.ptr(), true);
}

// Resources are reloaded before the notification, so listeners react when the reload is already
// done. Without a main loop only the reload happens. Call this with data_lock free: ResourceLoader
// holds translation_server_current_locale, which takes that lock to read the locale.
void TranslationServer::_announce_translation_change() {
	ResourceLoader::reload_locale_remapped();
	const OS *os = OS::get_singleton();
	MainLoop *main_loop = os != nullptr ? os->get_main_loop() : nullptr;
	if (main_loop != nullptr) {
		main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void TranslationServer::set_locale(const String &p_locale) {
	const String standard = standardize_locale(p_locale);
	{
		MutexLock lock(data_lock);
		// Compared after standardizing, so another spelling of the current locale causes no reload
		// and no notification.
		if (standard == locale) {
			return;
		}
		locale = standard;
	}
	_announce_translation_change();
}

String TranslationServer::get_locale() const {
	MutexLock lock(data_lock);
	return locale;
}

String TranslationServer::get_fallback_locale() const {
	MutexLock lock(data_lock);
	return fallback;
}

// Answers the locale of the translation that main_domain picks for the current locale, which can
// differ from the current locale itself. When nothing is picked, the fallback is the answer.
String TranslationServer::get_tool_locale() {
	const Ref<Translation> best = main_domain->get_translation_object(get_locale());
	return best.is_valid() ? best->get_locale() : get_fallback_locale();
}

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

StringName TranslationServer::tool_translate(const StringName &p_message, const StringName &p_context) const {
	return editor_domain->translate(p_message, p_context);
}

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

void TranslationServer::clear() {
	main_domain->clear();
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) {
	return main_domain->get_translation_object(p_locale);
}

PackedStringArray TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

bool TranslationServer::has_domain(const StringName &p_domain) const {
	if (p_domain == StringName()) {
		return true;
	}
	MutexLock lock(data_lock);
	return custom_domains.has(p_domain);
}

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain == StringName()) {
		return main_domain;
	}
	// One lock spans the search and the insertion, so two threads asking for the same new name get
	// the same domain.
	MutexLock lock(data_lock);
	if (Ref<TranslationDomain> *found = custom_domains.getptr(p_domain)) {
		if (found->is_valid()) {
			return *found;
		}
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	Ref<TranslationDomain> domain;
	domain.instantiate();
	custom_domains[p_domain] = domain;
	return domain;
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	Ref<TranslationDomain> removed; // Released after the lock: a domain's end may take time.
	// Has to be declared after removed: locals are destroyed in reverse order, so the lock is
	// released before the reference is dropped.
	MutexLock lock(data_lock);
	if (Ref<TranslationDomain> *found = custom_domains.getptr(p_domain)) {
		removed = *found;
		custom_domains.erase(p_domain);
	}
}

void TranslationServer::load_translations() {
	const String base = "internationalization/locale/translations";
	const String current = get_locale();
	_load_translations(base);
	const String language = current.substr(0, 2);
	_load_translations(base + "_" + language);
	// For "pt_BR" the settings read end in translations, translations_pt and translations_pt_BR.
	// For "de" language and locale are equal, and this test keeps translations_de from being
	// loaded twice.
	if (language != current) {
		_load_translations(base + "_" + current);
	}
}

// The result tells whether the setting exists, not whether a translation was loaded from it.
bool TranslationServer::_load_translations(const String &p_setting) {
	const OS::ProjectSettingsAccess &settings = OS::get_project_settings_access();
	if (settings.has_setting == nullptr || settings.get_setting == nullptr || !settings.has_setting(p_setting)) {
		return false;
	}
	const PackedStringArray paths = settings.get_setting(p_setting);
	for (const String &path : paths) {
		// A resource of another class becomes a null reference here and is skipped; the
		// loader reports what it could not load.
		const Ref<Translation> translation = ResourceLoader::load(path);
		if (translation.is_valid()) {
			main_domain->add_translation(translation);
		}
	}
	return true;
}

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

// Announces even when the value is unchanged, unlike set_locale. The switch is stored first, so
// listeners that translate again see the new state.
void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	_announce_translation_change();
}

void TranslationServer::reload_pseudolocalization() {
	translation_server_apply_pseudolocalization(main_domain.ptr(), false);
	_announce_translation_change();
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

// What Translation asks of the server (declared in translation.h): the standard form of its
// locale, and whether the project has a translation of that locale loaded.
String translation_standardize_locale(const String &p_locale) {
	return TranslationServer::Locale(p_locale, false);
}

bool translation_is_locale_loaded(const String &p_locale) {
	const TranslationServer *server = TranslationServer::get_singleton();
	// The match is on exact text: a loaded "pt" does not answer for "pt_BR".
	return server != nullptr && server->get_loaded_locales().has(p_locale);
}

String RTR(const String &p_text, const String &p_context) {
	const TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return p_text;
	}
	const String tool = server->tool_translate(p_text, p_context);
	// An empty or unchanged answer from the editor domain counts as no translation, and the main
	// domain is asked next. A text that both domains hold therefore takes the editor's version,
	// unless that version equals the source.
	if (!tool.is_empty() && tool != p_text) {
		return tool;
	}
	return server->translate(p_text, p_context);
}

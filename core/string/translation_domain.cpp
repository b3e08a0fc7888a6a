// TranslationDomain's lookups and membership. The pseudolocalization steps live in
// translation_domain_pseudolocalize.cpp, the script face in translation_domain_bind.cpp.

#include "core/string/translation_domain.h"

#include "core/string/translation_server.h"

namespace {

// The translation server's score of p_wanted against a translation's locale; without a
// server only identical texts match.
int32_t translation_domain_score(const String &p_wanted, const String &p_have) {
	const TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		// 10 is the score at which the walks below stop, so an identical locale ends the search
		// here too.
		return p_wanted == p_have ? 10 : 0;
	}
	return server->compare_locales(p_wanted, p_have);
}

} // namespace

StringName TranslationDomain::get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_context) const {
	StringName result;
	int32_t best = 0;
	for (const Ref<Translation> &E : translations) {
		ERR_CONTINUE(E.is_null());
		const int32_t score = translation_domain_score(p_locale, E->get_locale());
		// Only a strictly lower score is skipped, so an equal one may replace the earlier result.
		// With scores 3, 8, 8, 5 and a message in each, the third translation wins. The test also
		// spares the message lookup for translations that cannot win.
		if (score <= 0 || score < best) {
			continue;
		}
		const StringName message = E->get_message(p_message, p_context);
		// An empty answer leaves best untouched, so a weaker locale can still serve: if the one
		// scoring 8 lacks the message and a later one scoring 5 has it, the 5 is used.
		if (message == StringName()) {
			continue;
		}
		result = message;
		best = score;
		// The first exact match that has the message ends the walk, so among exact matches the
		// earlier one wins.
		if (score == 10) {
			break;
		}
	}
	return result;
}

StringName TranslationDomain::get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	StringName result;
	int32_t best = 0;
	for (const Ref<Translation> &E : translations) {
		ERR_CONTINUE(E.is_null());
		const int32_t score = translation_domain_score(p_locale, E->get_locale());
		if (score <= 0 || score < best) {
			continue;
		}
		// The count goes to the translation, which picks the plural form; the choice between
		// translations follows the same scoring as the singular lookup.
		const StringName message = E->get_plural_message(p_message, p_message_plural, p_n, p_context);
		if (message == StringName()) {
			continue;
		}
		result = message;
		best = score;
		if (score == 10) {
			break;
		}
	}
	return result;
}

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	Ref<Translation> result;
	int32_t best = 0;
	for (const Ref<Translation> &E : translations) {
		ERR_CONTINUE(E.is_null());
		const int32_t score = translation_domain_score(p_locale, E->get_locale());
		if (score <= 0 || score < best) {
			continue;
		}
		// Chosen without asking for any message, so the translation returned may lack a text that
		// another one has.
		result = E;
		best = score;
		if (score == 10) {
			break;
		}
	}
	return result;
}

PackedStringArray TranslationDomain::get_loaded_locales() const {
	PackedStringArray locales;
	for (const Ref<Translation> &E : translations) {
		ERR_CONTINUE(E.is_null());
		const String locale = E->get_locale();
		if (!locales.has(locale)) {
			locales.push_back(locale);
		}
	}
	return locales;
}

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	// The set hashes the object's address: adding the same object twice keeps one member, while
	// two objects for the same locale both stay.
	translations.insert(p_translation);
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	translations.erase(p_translation);
}

void TranslationDomain::clear() {
	translations.clear();
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	const TranslationServer *server = TranslationServer::get_singleton();
	StringName result;
	if (server != nullptr) {
		result = get_message_from_translations(server->get_locale(), p_message, p_context);
		const String fallback = server->get_fallback_locale();
		// The fallback is tried only when the current locale gave nothing, and a fallback shorter
		// than two characters counts as unset.
		if (result == StringName() && fallback.length() >= 2) {
			result = get_message_from_translations(fallback, p_message, p_context);
		}
	}
	if (result == StringName()) {
		result = p_message;
	}
	// Applied after the source text has been filled in, so untranslated messages are distorted as
	// well.
	return pseudolocalization.enabled ? pseudolocalize(result) : result;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	const TranslationServer *server = TranslationServer::get_singleton();
	StringName result;
	if (server != nullptr) {
		result = get_message_from_translations(server->get_locale(), p_message, p_message_plural, p_n, p_context);
		const String fallback = server->get_fallback_locale();
		if (result == StringName() && fallback.length() >= 2) {
			result = get_message_from_translations(fallback, p_message, p_message_plural, p_n, p_context);
		}
	}
	if (result == StringName()) {
		// Counts of 0, 2 and -1 all take the plural source text here.
		return p_n == 1 ? p_message : p_message_plural;
	}
	return result;
}

// The locale vocabulary of TranslationServer: the static maps built from locale_tables,
// parsing any locale text (en-US, sr@latin, zh_TW, iw_IL, ca_ES@valencia) into its four
// parts, the standard form, the closeness score and the English display names.
//
// Language, script and country codes are compared as written; variant and script keywords
// in lower case. Nothing here fails: unknown codes pass through or are dropped.

#include "core/string/translation_server.h"

#include "core/string/locale_tables.h"

#include <mutex>

// The maps start empty, so code that reads them calls init_locale_info first. Names are keyed by
// code, renames by the old code, and variants by the variant with its language as the value.
HashMap<String, String> TranslationServer::language_map;
HashMap<String, String> TranslationServer::script_map;
HashMap<String, String> TranslationServer::country_name_map;
HashMap<String, String> TranslationServer::locale_rename_map;
HashMap<String, String> TranslationServer::country_rename_map;
HashMap<String, String> TranslationServer::variant_map;
LocalVector<TranslationServer::LocaleScriptInfo> TranslationServer::locale_script_info;

namespace {

bool locale_is_upper(char32_t p_char) {
	return p_char >= U'A' && p_char <= U'Z';
}

bool locale_is_lower(char32_t p_char) {
	return p_char >= U'a' && p_char <= U'z';
}

// "Latn": one upper-case letter, then three lower-case ones.
bool locale_is_script_code(const String &p_text) {
	// The length test comes first because indexing an empty text would hit the fatal bounds check.
	return p_text.length() == 4 && locale_is_upper(p_text[0]) && locale_is_lower(p_text[1]) && locale_is_lower(p_text[2]) && locale_is_lower(p_text[3]);
}

// "US": two upper-case letters.
bool locale_is_country_code(const String &p_text) {
	return p_text.length() == 2 && locale_is_upper(p_text[0]) && locale_is_upper(p_text[1]);
}

// A row with a null first column ends the table. The key is the code in either column order;
// p_name_first only says which column holds it. Names are decoded from UTF-8, and a repeated code
// keeps its last row.
void locale_fill_map(HashMap<String, String> &r_map, const char *const (*p_rows)[2], bool p_name_first) {
	r_map.clear();
	for (int32_t i = 0; p_rows[i][0] != nullptr; i++) {
		const char *code = p_name_first ? p_rows[i][1] : p_rows[i][0];
		const char *name = p_name_first ? p_rows[i][0] : p_rows[i][1];
		r_map[String(code)] = String::utf8(name);
	}
}

void locale_fill_renames(HashMap<String, String> &r_map, const char *const (*p_rows)[2]) {
	r_map.clear();
	for (int32_t i = 0; p_rows[i][0] != nullptr; i++) {
		// A row without a new code is left out, so that a lookup keeps the old code instead of
		// blanking it.
		if (p_rows[i][1][0] != '\0') {
			r_map[String(p_rows[i][0])] = String(p_rows[i][1]);
		}
	}
}

PackedStringArray locale_map_keys(const HashMap<String, String> &p_map) {
	PackedStringArray keys;
	for (const auto &E : p_map) {
		keys.push_back(E.key);
	}
	return keys;
}

String locale_lookup_name(const HashMap<String, String> &p_map, const String &p_code) {
	// getptr does not insert an unknown code, which matters because threads read these maps
	// without a lock.
	const String *name = p_map.getptr(p_code);
	return name != nullptr ? *name : p_code;
}

std::once_flag locale_info_once;

} // namespace

void TranslationServer::init_locale_info() {
	// Once for the process, so that a second server never rewrites maps that other threads
	// are reading; the content would be the same anyway.
	std::call_once(locale_info_once, []() {
		locale_fill_map(language_map, LocaleTables::language_table, false);

		locale_script_info.clear();
		// Row order matters: the Locale constructor takes the first row that fits, so a language's
		// preferred script has to come before its others.
		for (int32_t i = 0; LocaleTables::locale_script_table[i][0] != nullptr; i++) {
			LocaleScriptInfo info;
			info.language = LocaleTables::locale_script_table[i][0];
			info.script = LocaleTables::locale_script_table[i][1];
			info.default_country = LocaleTables::locale_script_table[i][2];
			// Empty pieces are dropped, so a row without countries gets an empty set and then fits
			// only a locale whose country is unknown.
			const PackedStringArray countries = String(LocaleTables::locale_script_table[i][3]).split(",", false);
			for (const String &country : countries) {
				info.supported_countries.insert(country);
			}
			locale_script_info.push_back(info);
		}

		locale_fill_map(script_map, LocaleTables::script_table, true);

		variant_map.clear();
		for (int32_t i = 0; LocaleTables::variant_table[i][0] != nullptr; i++) {
			variant_map[String(LocaleTables::variant_table[i][0])] = String(LocaleTables::variant_table[i][1]);
		}

		locale_fill_renames(locale_rename_map, LocaleTables::language_rename_table);
		locale_fill_map(country_name_map, LocaleTables::country_table, false);
		locale_fill_renames(country_rename_map, LocaleTables::country_rename_table);
	});
}

bool TranslationServer::Locale::operator==(const Locale &p_other) const {
	return language == p_other.language && script == p_other.script && country == p_other.country && variant == p_other.variant;
}

// Empty parts leave no gap, so a country may stand second ("zh_TW") or third ("zh_Hant_TW"). Code
// that splits this text again has to recognise parts by their shape, not their place.
TranslationServer::Locale::operator String() const {
	String out = language;
	if (!script.is_empty()) {
		out = out + "_" + script;
	}
	if (!country.is_empty()) {
		out = out + "_" + country;
	}
	if (!variant.is_empty()) {
		out = out + "_" + variant;
	}
	return out;
}

// Reads the parts by position, then the keywords, then applies renames, and fills in defaults
// last, so that the defaults are looked up with the final codes. Parts that are not recognised are
// left out without a report.
TranslationServer::Locale::Locale(const String &p_locale, bool p_add_defaults) {
	init_locale_info();

	// The variant must belong to the language as written, before any rename.
	const auto variant_of_language = [this](const String &p_piece) -> String {
		const String lower = p_piece.to_lower();
		const String *owner = variant_map.getptr(lower);
		return (owner != nullptr && *owner == language) ? lower : String();
	};

	const String univ = p_locale.replace("-", "_");
	// Empty pieces are kept so that positions hold: "en__US" still has its country in third place.
	// The empty text gives one empty piece and so an empty language.
	const PackedStringArray pieces = univ.get_slice("@", 0).split("_", true);
	if (pieces.size() >= 1) {
		language = pieces[0];
	}
	// Script and country codes differ in length, so at most one test succeeds. A variant is not
	// looked for in this place.
	if (pieces.size() >= 2) {
		if (locale_is_script_code(pieces[1])) {
			script = pieces[1];
		}
		if (locale_is_country_code(pieces[1])) {
			country = pieces[1];
		}
	}
	// A country here replaces one found in second place; otherwise the piece may be a variant, as
	// in "ca_ES_valencia".
	if (pieces.size() >= 3) {
		if (locale_is_country_code(pieces[2])) {
			country = pieces[2];
		} else {
			const String found = variant_of_language(pieces[2]);
			if (!found.is_empty()) {
				variant = found;
			}
		}
	}
	if (pieces.size() >= 4) {
		const String found = variant_of_language(pieces[3]);
		if (!found.is_empty()) {
			variant = found;
		}
	}

	// Keywords after "@" (or anywhere in a text without one): "sr@latin", "ca@valencia".
	const String keywords = univ.contains("@") ? univ.get_slice("@", 1) : univ;
	const PackedStringArray keyword_pieces = keywords.split(";", true);
	for (const String &piece : keyword_pieces) {
		const String lower = piece.to_lower();
		// A script keyword overrides a script code read earlier and ends the scan: a variant
		// listed before it is kept, one listed after it is not read.
		if (lower == "cyrillic") {
			script = "Cyrl";
			break;
		} else if (lower == "latin") {
			script = "Latn";
			break;
		} else if (lower == "devanagari") {
			script = "Deva";
			break;
		}
		const String found = variant_of_language(piece);
		if (!found.is_empty()) {
			variant = found;
		}
	}

	// Each rename is a single lookup, so a chain of renames in the table is not followed.
	if (const String *renamed = locale_rename_map.getptr(language)) {
		language = *renamed;
	}
	if (const String *renamed = country_rename_map.getptr(country)) {
		country = *renamed;
	}
	// Runs before the defaults, so that an unknown script such as "Abcd" is cleared and can still
	// be replaced by the language's usual one. The country gets no such check.
	if (!script_map.has(script)) {
		script = String();
	}

	if (!p_add_defaults) {
		return;
	}
	// Without a country the language's first row decides; with one, the first row that lists it.
	// If no row fits, the script stays empty and the next step is skipped.
	if (script.is_empty()) {
		for (const LocaleScriptInfo &info : locale_script_info) {
			if (info.language == language && (country.is_empty() || info.supported_countries.has(country))) {
				script = info.script;
				break;
			}
		}
	}
	// Also uses a script found just above, so a bare language can gain both parts. The default
	// country may itself be empty.
	if (!script.is_empty() && country.is_empty()) {
		for (const LocaleScriptInfo &info : locale_script_info) {
			if (info.language == language && info.script == script) {
				country = info.default_country;
				break;
			}
		}
	}
}

String TranslationServer::standardize_locale(const String &p_locale, bool p_add_defaults) const {
	return Locale(p_locale, p_add_defaults);
}

int TranslationServer::compare_locales(const String &p_locale_a, const String &p_locale_b) const {
	if (p_locale_a == p_locale_b) {
		return 10;
	}
	// The separator keeps pairs apart whose joined texts would otherwise be equal, such as "a"
	// with "bc" and "ab" with "c".
	const String key = p_locale_a + "|" + p_locale_b;
	{
		// The lock ends with this block, before the parsing. Two threads may therefore work out
		// the same pair at once, but both store the same score.
		MutexLock lock(data_lock);
		if (const int *cached = locale_compare_cache.getptr(key)) {
			return *cached;
		}
	}

	const Locale a(p_locale_a, true);
	const Locale b(p_locale_b, true);
	int score = 0;
	if (a == b) {
		score = 10;
	} else if (a.language == b.language) {
		// A part missing on either side leaves the score alone. Same script but another country
		// gives 6 - 1 = 5; another script, country and variant give 4 - 1 - 1 = 2. The top is 6 +
		// 1 = 7, since a match in all four parts was answered with 10 above.
		score = 5;
		if (!a.script.is_empty() && !b.script.is_empty()) {
			score = a.script == b.script ? 6 : 4;
		}
		if (!a.country.is_empty() && !b.country.is_empty()) {
			score += a.country == b.country ? 1 : -1;
		}
		if (!a.variant.is_empty() && !b.variant.is_empty()) {
			score += a.variant == b.variant ? 1 : -1;
		}
	}

	MutexLock lock(data_lock);
	locale_compare_cache[key] = score;
	return score;
}

// Standardises without defaults, so that only parts present in the text are named. The result
// reads "Language (Script), Country"; a variant is not shown.
String TranslationServer::get_locale_name(const String &p_locale) const {
	const PackedStringArray pieces = standardize_locale(p_locale).split("_");
	String script;
	String country;
	if (pieces.size() >= 2) {
		if (locale_is_script_code(pieces[1])) {
			script = pieces[1];
		}
		if (locale_is_country_code(pieces[1])) {
			country = pieces[1];
		}
	}
	if (pieces.size() >= 3 && locale_is_country_code(pieces[2])) {
		country = pieces[2];
	}
	String name = get_language_name(pieces.size() >= 1 ? pieces[0] : String());
	if (!script.is_empty()) {
		name = name + " (" + get_script_name(script) + ")";
	}
	if (!country.is_empty()) {
		name = name + ", " + get_country_name(country);
	}
	return name;
}

String TranslationServer::get_language_name(const String &p_language) const {
	// The name and list getters may run before any locale was parsed, so each makes sure the
	// tables are filled.
	init_locale_info();
	return locale_lookup_name(language_map, p_language);
}

String TranslationServer::get_script_name(const String &p_script) const {
	init_locale_info();
	return locale_lookup_name(script_map, p_script);
}

String TranslationServer::get_country_name(const String &p_country) const {
	init_locale_info();
	return locale_lookup_name(country_name_map, p_country);
}

// Answers the codes, not the display names, in the map's own order; nothing here sorts them.
PackedStringArray TranslationServer::get_all_languages() const {
	init_locale_info();
	return locale_map_keys(language_map);
}

PackedStringArray TranslationServer::get_all_scripts() const {
	init_locale_info();
	return locale_map_keys(script_map);
}

PackedStringArray TranslationServer::get_all_countries() const {
	init_locale_info();
	return locale_map_keys(country_name_map);
}

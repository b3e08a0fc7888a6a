#pragma once
// The compiled-in vocabulary of locales: language, script and country codes with their
// English names, the obsolete codes and their replacements, the variants and the language
// each belongs to, and which script a language is written in for which countries.
//
// Plain arrays of C strings, each closed by a row of nulls, so that the data costs no
// start-up work until the translation server builds its lookup maps from it. Codes are
// ASCII; the English names are UTF-8 (a few hold letters beyond ASCII).

namespace LocaleTables {

// { code, English name }, in the order the server lists them.
extern const char *const language_table[][2];
// { English name, code }: stored name first, as the script lists are usually written.
extern const char *const script_table[][2];
// { code, English name }.
extern const char *const country_table[][2];
// { obsolete code, current code }.
extern const char *const language_rename_table[][2];
extern const char *const country_rename_table[][2];
// { variant, language it belongs to }.
extern const char *const variant_table[][2];
// { language, script, default country, supported countries joined by "," }.
extern const char *const locale_script_table[][4];

} // namespace LocaleTables

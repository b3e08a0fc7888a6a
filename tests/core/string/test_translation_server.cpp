/*
 * Exercises the translation server from locale text to translated text: it normalizes and scores
 * locales, keeps named domains, and answers through them for direct callers, tool texts and
 * objects. Constructing a server makes it the singleton, so the tests build a local one and let
 * its scope end its influence on RTR, objects and resource remaps. Further tests follow the
 * settings that start-up and list loading read, the notifications sent to the main loop, and the
 * calls that arrive through the class database. Where a test replaces settings, the scoped
 * settings are created before the server so that they outlive it. Main loops, loaders and remaps
 * are process-wide and are put back by the test that installs them.
 */
#include "core/string/translation_server.h"

#include "core/io/resource_format_loader.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/string/translation_server_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using translation_test::ContextTranslation;
using translation_test::make_translation;
using translation_test::ScopedSettings;

namespace {

// Counts the translation-change notifications the server sends the main loop.
class TranslationWatchLoop : public MainLoop {
	VXCLASS(TranslationWatchLoop, MainLoop);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_TRANSLATION_CHANGED) {
			changes++;
		}
	}

public:
	int changes = 0;
};

// Installs a main loop for the scope.
class ScopedWatchLoop {
public:
	// Created by the member initializer, so the loop already exists when the constructor hands it
	// to the OS.
	TranslationWatchLoop *loop = memnew(TranslationWatchLoop);
	ScopedWatchLoop() { OS::get_singleton()->set_main_loop(loop); }
	~ScopedWatchLoop() {
		// Uninstall before deleting, or the OS would be left holding a pointer to a freed loop.
		OS::get_singleton()->set_main_loop(nullptr);
		memdelete(loop);
	}
};

struct LocaleCase {
	const char *input;
	bool add_defaults;
	const char *expected;
};

TEST(TranslationServerLocale, StandardizesLocaleTexts) {
	TranslationServer server;
	// Defaults add a missing script and country: "zh" becomes "zh_Hans_CN", but the given country
	// steers the script, so "zh_TW" becomes "zh_Hant_TW". "sr@latin" shows that a given script
	// brings no default country. Old or alternative codes are replaced, as "iw" by "he" and "UK"
	// by "GB". Parts that are not recognized are dropped: "xx_Abcd_US" loses "Abcd", and "EN_us"
	// loses "us" because country codes match in upper case. "valencia" survives with "ca" but not
	// with "es".
	const LocaleCase cases[] = {
		{ "en-US", false, "en_US" },
		{ "iw_IL", false, "he_IL" },
		{ "no", false, "nb" },
		{ "C", false, "en" },
		{ "en_UK", false, "en_GB" },
		{ "zh", false, "zh" },
		{ "zh", true, "zh_Hans_CN" },
		{ "zh_TW", true, "zh_Hant_TW" },
		{ "zh_SG", true, "zh_Hans_SG" },
		{ "pa", true, "pa_Arab_PK" },
		{ "sr@latin", false, "sr_Latn" },
		{ "sr@latin", true, "sr_Latn" },
		{ "sr@Cyrillic", false, "sr_Cyrl" },
		{ "ca_ES@valencia", false, "ca_ES_valencia" },
		{ "ca-ES-Valencia", false, "ca_ES_valencia" },
		{ "es_ES_valencia", false, "es_ES" },
		{ "xx_Abcd_US", false, "xx_US" },
		{ "de_DE.UTF-8", false, "de" },
		{ "EN_us", false, "EN" },
		{ "latin", false, "latin_Latn" },
		{ "zh_Hant_TW", false, "zh_Hant_TW" },
		{ "en_KV", false, "en_XK" },
		{ "", false, "" },
		{ "@;_;@", false, "" },
	};
	for (const LocaleCase &c : cases) {
		EXPECT_EQ(text(server.standardize_locale(c.input, c.add_defaults)), c.expected) << c.input << (c.add_defaults ? " with defaults" : "");
	}
}

TEST(TranslationServerLocale, ComparesLocales) {
	TranslationServer server;
	// The rows fit a start of 5 for a shared language, plus 1 for each further part both locales
	// share and minus 1 for each part both have but differ in. Parts filled in by default count
	// too: "zh_TW" and "zh_HK" share a script but not a country, 5 + 1 - 1 = 5, while "zh_CN" and
	// "zh_TW" differ in both, 5 - 1 - 1 = 3. Equality after normalizing gives 10, as for "iw" and
	// "he", and different languages give 0.
	const struct {
		const char *a;
		const char *b;
		int score;
	} cases[] = {
		{ "en_US", "en_US", 10 },
		{ "iw", "he", 10 },
		{ "en", "en_US", 5 },
		{ "en_US", "en_GB", 4 },
		{ "zh_TW", "zh_HK", 5 },
		{ "zh_CN", "zh_TW", 3 },
		{ "fr", "de", 0 },
		{ "ca_ES_valencia", "ca_ES", 6 },
		{ "ca_ES_valencia", "ca_ES_valencia", 10 },
		{ "sr_RS", "sr_ME", 3 },
	};
	for (int pass = 0; pass < 2; pass++) { // The second pass answers from the cache.
		for (const auto &c : cases) {
			EXPECT_EQ(server.compare_locales(c.a, c.b), c.score) << c.a << " | " << c.b << " pass " << pass;
		}
	}
}

TEST(TranslationServerLocale, NamesLocalesInEnglish) {
	TranslationServer server;
	// The script goes in parentheses and the country after a comma, and a part the locale lacks
	// leaves no gap. The variant is not named, so "ca_ES_valencia" reads like "ca_ES".
	EXPECT_EQ(text(server.get_locale_name("zh_Hant_TW")), "Chinese (Traditional Han), Taiwan");
	EXPECT_EQ(text(server.get_locale_name("en-US")), "English, United States of America");
	EXPECT_EQ(text(server.get_locale_name("ca_ES_valencia")), "Catalan, Spain");
	EXPECT_EQ(text(server.get_language_name("nb")), "Norwegian Bokmål");
	EXPECT_EQ(text(server.get_script_name("Nshu")), "Nüshu");
	EXPECT_EQ(text(server.get_country_name("AX")), "Åland Islands");
	// A code that is not in the tables comes back unchanged. The lookup is case-sensitive, so "us"
	// finds no country.
	EXPECT_EQ(text(server.get_language_name("xx")), "xx");
	EXPECT_EQ(text(server.get_country_name("us")), "us");

	const PackedStringArray languages = server.get_all_languages();
	// The size is asserted before any indexing, so a short list ends the test instead of being
	// read past its end. The exact sizes and positions pin the tables: adding or moving an entry
	// means updating these numbers.
	ASSERT_EQ(languages.size(), 615);
	EXPECT_EQ(text(languages[0]), "aa");
	EXPECT_EQ(text(languages[1]), "ab");
	EXPECT_EQ(text(languages[2]), "ace");
	// The lists are not sorted alphabetically: "lag" comes before "la", and further down "CR"
	// before "CQ". Sorting them would break these checks.
	EXPECT_LT(languages.find("lag"), languages.find("la"));
	const PackedStringArray scripts = server.get_all_scripts();
	ASSERT_EQ(scripts.size(), 191);
	EXPECT_EQ(text(scripts[0]), "Adlm");
	const PackedStringArray countries = server.get_all_countries();
	ASSERT_EQ(countries.size(), 261);
	EXPECT_LT(countries.find("CR"), countries.find("CQ"));
}

TEST(TranslationServer, StartsWithEnglishAndTheBuiltInDomains) {
	TranslationServer server;
	EXPECT_EQ(TranslationServer::get_singleton(), &server);
	// setup() has not run here, so these are the constructor's own values: "en" as the locale and
	// an empty fallback. After setup() the fallback comes from the settings.
	EXPECT_EQ(text(server.get_locale()), "en");
	EXPECT_EQ(text(server.get_fallback_locale()), "");
	EXPECT_TRUE(server.has_domain(StringName()));
	EXPECT_TRUE(server.has_domain("vexon.editor"));
	EXPECT_TRUE(server.has_domain("vexon.properties"));
	EXPECT_TRUE(server.has_domain("vexon.documentation"));
	EXPECT_FALSE(server.has_domain("x"));

	Ref<ContextTranslation> french = make_translation("fr");
	french->add("Hello", "Bonjour");
	server.get_or_add_domain(StringName())->add_translation(french);
	EXPECT_EQ(server.get_loaded_locales().size(), 1); // The empty name is the main domain.
}

TEST(TranslationServer, DomainsAreMadeOnRequestAndForgotten) {
	TranslationServer server;
	// This reference keeps the first domain alive after its removal, so the domain made later
	// cannot sit at the same address and the inequality below is a real comparison.
	const Ref<TranslationDomain> x = server.get_or_add_domain("x");
	EXPECT_EQ(server.get_or_add_domain("x"), x);
	x->add_translation(make_translation("fr"));
	server.remove_domain("x");
	EXPECT_FALSE(server.has_domain("x"));
	const Ref<TranslationDomain> again = server.get_or_add_domain("x");
	EXPECT_NE(again, x);
	EXPECT_EQ(again->get_loaded_locales().size(), 0);

	ErrorCapture capture;
	// The main domain goes by the empty name and cannot be removed. The call is reported and
	// leaves the domain in place.
	server.remove_domain(StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_domain == StringName()\" is true.");
	EXPECT_EQ(capture.last().message, "Cannot remove main translation domain.");
	EXPECT_TRUE(server.has_domain(StringName()));
}

TEST(TranslationServer, ALocaleChangeNotifiesOnce) {
	TranslationServer server;
	ScopedWatchLoop watch;
	// The locale is normalized before it is compared with the current one. After this first change
	// to "en_US", both spellings below name the current locale, so neither sends a notification.
	server.set_locale("en-US");
	EXPECT_EQ(text(server.get_locale()), "en_US");
	EXPECT_EQ(watch.loop->changes, 1);
	server.set_locale("en_US");
	server.set_locale("en-US");
	EXPECT_EQ(watch.loop->changes, 1);

	// The switch announces itself each time, changed or not; re-reading does too.
	server.set_pseudolocalization_enabled(true);
	server.set_pseudolocalization_enabled(true);
	// One for the locale and two for the calls above, although the second of those changed
	// nothing.
	EXPECT_EQ(watch.loop->changes, 3);
	server.reload_pseudolocalization();
	EXPECT_EQ(watch.loop->changes, 4);
}

TEST(TranslationServer, TranslatesThroughTheMainDomainWithContextsAndPlurals) {
	TranslationServer server;
	// The locale names Brazil but the translation is for plain "pt". They share the language,
	// which is enough for the translation to be used.
	server.set_locale("pt_BR");
	Ref<ContextTranslation> portuguese = make_translation("pt");
	portuguese->add("Save", "Salvar");
	portuguese->add("Save", "Poupar", "bank");
	portuguese->add_plural("%d item", "%d item", "%d itens");
	server.add_translation(portuguese);

	EXPECT_EQ(text(server.translate("Save")), "Salvar");
	EXPECT_EQ(text(server.translate("Save", "bank")), "Poupar");
	EXPECT_EQ(text(server.translate_plural("%d item", "%d items", 2)), "%d itens");
	EXPECT_EQ(text(server.translate_plural("%d item", "%d items", 1)), "%d item");
	// This is the locale of the translation that serves the current locale, "pt", and not the
	// requested "pt_BR".
	EXPECT_EQ(text(server.get_tool_locale()), "pt");

	server.remove_translation(portuguese);
	EXPECT_EQ(text(server.translate("Save")), "Save");
	EXPECT_EQ(text(server.get_tool_locale()), ""); // No translation, no fallback yet.
	server.add_translation(portuguese);
	server.clear();
	EXPECT_EQ(server.get_loaded_locales().size(), 0);
	EXPECT_TRUE(server.get_translation_object("pt").is_null());

	// With no translation left, the server itself picks a source text: the singular for exactly 1
	// and the plural for everything else, including 0 and negative counts.
	for (int n : { 0, 2, -1 }) {
		EXPECT_EQ(text(server.translate_plural("apple", "apples", n)), "apples") << n;
	}
	EXPECT_EQ(text(server.translate_plural("apple", "apples", 1)), "apple");
}

TEST(TranslationServer, ToolTextsPreferTheEditorDomain) {
	// Has to run before the server below is constructed; with no server the source text comes
	// back.
	EXPECT_EQ(text(RTR("Cancel")), "Cancel"); // No server.
	EXPECT_EQ(text(String::humanize_size(2048)), "2.00 KiB");

	TranslationServer server;
	server.set_locale("fr_CA");
	Ref<ContextTranslation> project = make_translation("fr");
	project->add("Cancel", "Annuler (projet)");
	project->add("Close", "Fermer (projet)");
	server.add_translation(project);
	Ref<ContextTranslation> tool = make_translation("fr");
	tool->add("Cancel", "Annuler");
	tool->add("KiB", "Kio");
	server.get_or_add_domain("vexon.editor")->add_translation(tool);

	// Both domains hold "Cancel" and the editor's text wins. "Close" exists only in the main
	// domain, which is asked next, and "Other" is in neither, so the source text remains.
	EXPECT_EQ(text(RTR("Cancel")), "Annuler");
	EXPECT_EQ(text(RTR("Close")), "Fermer (projet)");
	EXPECT_EQ(text(RTR("Other")), "Other");
	// The unit is looked up as a tool text too: 2048 / 1024 = 2.00, and "KiB" becomes "Kio"
	// through the editor domain.
	EXPECT_EQ(text(String::humanize_size(2048)), "2.00 Kio");
	EXPECT_EQ(text(server.get_tool_locale()), "fr");
}

TEST(TranslationServer, ObjectsTranslateThroughTheirDomain) {
	TranslationServer server;
	server.set_locale("de");
	Ref<ContextTranslation> project = make_translation("de");
	project->add("Yes", "Ja");
	project->add_plural("day", "Tag", "Tage");
	server.add_translation(project);
	Ref<ContextTranslation> custom = make_translation("de");
	custom->add("Yes", "Jawohl");
	server.get_or_add_domain("game.custom")->add_translation(custom);

	Object *object = memnew(Object);
	// An object with no domain set uses the main one, so the project's "Ja" comes back even though
	// "game.custom" also holds "Yes".
	EXPECT_EQ(text(object->tr("Yes")), "Ja");
	EXPECT_EQ(text(object->tr_n("day", "days", 3)), "Tage");
	object->set_translation_domain("game.custom");
	EXPECT_EQ(text(object->tr("Yes")), "Jawohl");
	// Switching translation off skips the lookup but not the choice between source texts: a count
	// of 3 still gives the plural "days".
	object->set_message_translation(false);
	EXPECT_EQ(text(object->tr("Yes")), "Yes");
	EXPECT_EQ(text(object->tr_n("day", "days", 3)), "days");
	// A plain Object is not reference counted, so it has to be deleted by hand.
	memdelete(object);
}

TEST(TranslationServer, StartUpReadsItsSettings) {
	{
		ScopedSettings settings;
		TranslationServer server;
		server.setup();
		// With no test locale configured, the locale is the system's, normalized without adding
		// defaults. The expected value is computed the same way, so the test does not depend on
		// the machine's language.
		EXPECT_EQ(text(server.get_locale()), text(TranslationServer::Locale(OS::get_singleton()->get_locale(), false)));
		EXPECT_EQ(text(server.get_fallback_locale()), "en");
		EXPECT_FALSE(server.is_pseudolocalization_enabled());
		EXPECT_EQ(text(server.translate("Hello")), "Hello");
		// The distortions configured apply while the switch is off.
		EXPECT_EQ(text(server.pseudolocalize("Hello")), "[Ĥéłłô]");
		EXPECT_EQ(text(server.pseudolocalize(StringName())), "");
	}
	{
		ScopedSettings settings;
		// The surrounding blanks are stripped before the locale is used, so " fr\t" becomes "fr".
		settings.set("internationalization/locale/test", " fr\t");
		settings.set("internationalization/locale/fallback", "pt-BR"); // Kept as written.
		settings.set("internationalization/pseudolocalization/use_pseudolocalization", true);
		settings.set("internationalization/pseudolocalization/replace_with_accents", false);
		settings.set("internationalization/pseudolocalization/double_vowels", true);
		settings.set("internationalization/pseudolocalization/expansion_ratio", 0.5);
		settings.set("internationalization/pseudolocalization/prefix", "<<");
		settings.set("internationalization/pseudolocalization/suffix", ">>");
		TranslationServer server;
		server.setup();
		EXPECT_EQ(text(server.get_locale()), "fr");
		EXPECT_EQ(text(server.get_fallback_locale()), "pt-BR");
		EXPECT_TRUE(server.is_pseudolocalization_enabled());
		// "Hello" has no translation, so the source text is distorted. The vowels double to
		// "Heelloo", and the padding is 5 * 0.5 / 2 = 1.25, cut to one underscore per side, inside
		// the configured prefix and suffix.
		EXPECT_EQ(text(server.translate("Hello")), "<<_Heelloo_>>");

		// Re-reading leaves the switch alone and takes the other settings up again.
		settings.set("internationalization/pseudolocalization/use_pseudolocalization", false);
		settings.set("internationalization/pseudolocalization/double_vowels", false);
		server.reload_pseudolocalization();
		EXPECT_TRUE(server.is_pseudolocalization_enabled());
		EXPECT_EQ(text(server.translate("Hello")), "<<_Hello_>>");
		// The opposite direction: with the switch off and the setting on, re-reading must not turn
		// the switch on.
		server.set_pseudolocalization_enabled(false);
		settings.set("internationalization/pseudolocalization/use_pseudolocalization", true);
		server.reload_pseudolocalization();
		EXPECT_FALSE(server.is_pseudolocalization_enabled());
	}
}

// Loads ".translation_test" files as translations whose locale is the file's base name,
// and ".other_test" files as plain resources, without touching the disk.
class TranslationListLoader : public ResourceFormatLoader {
	VXCLASS(TranslationListLoader, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads,
			std::atomic<float> *r_progress, CacheMode p_cache_mode) override {
		(void)p_original_path;
		(void)p_use_sub_threads;
		(void)r_progress;
		(void)p_cache_mode;
		if (r_error != nullptr) {
			*r_error = OK;
		}
		// Loads successfully but is no translation, which lets a test check that the server leaves
		// such an entry out.
		if (p_path.get_extension() == "other_test") {
			Ref<Resource> other;
			other.instantiate();
			return other;
		}
		return make_translation(p_path.get_file().get_basename().utf8().get_data());
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back("translation_test");
		p_extensions->push_back("other_test");
	}
	// Answers for the base type as well as for "Translation", since the loader also produces plain
	// resources.
	bool handles_type(const String &p_type) const override { return p_type == "Resource" || p_type == "Translation"; }
	bool exists(const String &p_path) const override { return !p_path.get_file().begins_with("missing"); }
};

TEST(TranslationServer, LoadsTheListsOfTheLocale) {
	Ref<TranslationListLoader> loader;
	loader.instantiate();
	// Registration is process-wide, so the loader is removed again at the end of the test.
	ResourceLoader::add_resource_format_loader(loader, true);
	{
		ScopedSettings settings;
		PackedStringArray all;
		all.push_back("res://lists/en.translation_test");
		all.push_back("res://lists/not_a_translation.other_test");
		all.push_back("res://lists/de.translation_test");
		settings.set("internationalization/locale/translations", all);
		PackedStringArray brazil;
		brazil.push_back("res://lists/pt_BR.translation_test");
		settings.set("internationalization/locale/translations_pt_BR", brazil);

		TranslationServer server;
		server.set_locale("pt_BR");
		server.load_translations();
		// Four files are listed but three locales arrive, because the plain resource is left out.
		// The general list comes first, then the one for the locale.
		const PackedStringArray locales = server.get_loaded_locales();
		ASSERT_EQ(locales.size(), 3);
		EXPECT_EQ(text(locales[0]), "en");
		EXPECT_EQ(text(locales[1]), "de");
		EXPECT_EQ(text(locales[2]), "pt_BR");
		// The keys run from general to specific: the plain list, the language, then the full
		// locale. "translations_pt" is asked for although it is not set, and adds nothing. The
		// record is copied here, before the direct call below asks for another key.
		const std::vector<std::string> asked_brazil = settings.asked_with_prefix("internationalization/locale/translations");
		const std::vector<std::string> expected_brazil = { "internationalization/locale/translations",
			"internationalization/locale/translations_pt", "internationalization/locale/translations_pt_BR" };
		EXPECT_EQ(asked_brazil, expected_brazil);
		EXPECT_FALSE(server._load_translations("internationalization/locale/translations_xx"));
	}
	{
		ScopedSettings settings;
		TranslationServer server;
		server.set_locale("de");
		server.load_translations();
		const std::vector<std::string> asked = settings.asked_with_prefix("internationalization/locale/translations");
		// For a locale that is just a language, the language key and the full key are the same,
		// and it is asked for once.
		const std::vector<std::string> expected = { "internationalization/locale/translations", "internationalization/locale/translations_de" };
		EXPECT_EQ(asked, expected);
	}
	ResourceLoader::remove_resource_format_loader(loader);
}

TEST(TranslationServer, PicksTranslationRemapsForTheLocale) {
	// The loader only remaps to files that exist.
	const std::string folder = std::string(OS::get_singleton()->get_temp_dir().utf8().get_data()) + "/vexon_translation_remaps";
	std::filesystem::create_directories(folder);
	for (const char *name : { "/hello.txt", "/hello_fr.txt", "/hello_de.txt" }) {
		std::ofstream(folder + name) << "x";
	}
	const String base = String::utf8(folder.c_str());

	ScopedSettings settings;
	Dictionary remaps;
	Array variants;
	// A variant is written as the path, a colon and the locale it serves.
	variants.push_back(base + "/hello_fr.txt:fr");
	variants.push_back(base + "/hello_de.txt:de_DE");
	remaps[base + "/hello.txt"] = variants;
	settings.set("internationalization/locale/translation_remaps", remaps);
	// Reads the remaps from the settings, so it has to follow the set() above. The choice among
	// the variants is made later, at each remap_path call, and follows the locale of the server
	// that exists then.
	ResourceLoader::load_locale_remaps();
	{
		TranslationServer server;
		server.set_locale("fr_CA");
		EXPECT_EQ(text(ResourceLoader::remap_path(base + "/hello.txt")), text(base + "/hello_fr.txt"));
		// "de" takes the "de_DE" variant, as a shared language is enough. "ja" shares none with
		// either variant, so the original path stays.
		server.set_locale("de");
		EXPECT_EQ(text(ResourceLoader::remap_path(base + "/hello.txt")), text(base + "/hello_de.txt"));
		server.set_locale("ja");
		EXPECT_EQ(text(ResourceLoader::remap_path(base + "/hello.txt")), text(base + "/hello.txt"));
	}
	// Gone with the server: no translation remap applies.
	EXPECT_EQ(text(ResourceLoader::remap_path(base + "/hello.txt")), text(base + "/hello.txt"));
	// The remaps live in the resource loader and not in the server, so they outlast it and have to
	// be cleared here.
	ResourceLoader::clear_locale_remaps();
	std::filesystem::remove_all(folder);
}

TEST(TranslationServer, ScriptsReachItThroughTheClassDatabase) {
	ClassDB::register_class<TranslationServer>();
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<Translation>();
	TranslationServer server;
	ScopedWatchLoop watch;

	// Collects the names the class itself binds, leaving inherited ones out. The comparison covers
	// order as well as content, so binding a new method or moving one means updating the expected
	// list.
	List<MethodInfo> methods;
	ClassDB::get_method_list("TranslationServer", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(method.name.utf8().get_data());
	}
	const std::vector<std::string> expected = { "set_locale", "get_locale", "get_tool_locale", "compare_locales",
		"standardize_locale", "get_all_languages", "get_language_name", "get_all_scripts", "get_script_name",
		"get_all_countries", "get_country_name", "get_locale_name", "translate", "translate_plural",
		"add_translation", "remove_translation", "get_translation_object", "has_domain", "get_or_add_domain",
		"remove_domain", "clear", "get_loaded_locales", "is_pseudolocalization_enabled",
		"set_pseudolocalization_enabled", "reload_pseudolocalization", "pseudolocalize" };
	EXPECT_EQ(names, expected);

	Array one;
	one.push_back("zh-TW");
	// An Array shares its storage when assigned, so a duplicate is needed to leave "one" with a
	// single argument.
	Array two = one.duplicate();
	two.push_back(false);
	// The omitted second argument counts as false: with defaults added, "zh-TW" would have become
	// "zh_Hant_TW".
	EXPECT_EQ(text(server.callv("standardize_locale", one)), "zh_TW");
	EXPECT_EQ(text(server.callv("standardize_locale", two)), "zh_TW");
	// The one-argument compatibility form.
	struct SameSignature : public Object {
		String one(const String &) const { return String(); }
	};
	// The lookup needs the hash of the older signature. Binding a method with the same parameter
	// and return type yields it without a hard-coded number; the method is never called, and the
	// probe is deleted once its hash is taken.
	MethodBind *probe = create_method_bind(&SameSignature::one);
	const uint32_t hash = probe->get_hash();
	memdelete(probe);
	MethodBind *compat = ClassDB::get_method_with_compatibility("TranslationServer", "standardize_locale", hash);
	ASSERT_NE(compat, nullptr);
	const Variant locale("sr@latin");
	// The call takes pointers to its arguments, so "locale" has to stay alive until it returns.
	const Variant *args[] = { &locale };
	Callable::CallError error;
	EXPECT_EQ(text(compat->call(&server, args, 1, error)), "sr_Latn");
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

	Ref<ContextTranslation> french = make_translation("fr");
	french->add("Yes", "Oui");
	french->add("Yes", "Oui !", "loud");
	server.set_locale("fr");
	Array add_args;
	// The translation is passed as a plain object pointer, while "french" keeps its own reference
	// to it throughout.
	add_args.push_back(Variant(static_cast<Object *>(french.ptr())));
	server.callv("add_translation", add_args);
	Array message;
	message.push_back(StringName("Yes"));
	EXPECT_EQ(text(server.callv("translate", message)), "Oui");
	// The same array now carries the context as a second argument, which selects the other "Yes".
	message.push_back(StringName("loud"));
	EXPECT_EQ(text(server.callv("translate", message)), "Oui !");

	// Earlier steps, such as setting the locale to "fr", have already notified, so the check
	// compares against a snapshot instead of a fixed number. Setting the property by name has the
	// same effect as the direct call: the switch turns on and one notification goes out.
	const int before = watch.loop->changes;
	server.set("pseudolocalization_enabled", true);
	EXPECT_TRUE(server.is_pseudolocalization_enabled());
	EXPECT_EQ(watch.loop->changes, before + 1);
}

} // namespace

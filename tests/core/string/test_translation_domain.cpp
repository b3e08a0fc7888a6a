/*
 * Exercises a translation domain in two roles: distorting text for pseudolocalization, and picking
 * the best of several translations for the current locale. The distortion tests need no server:
 * they build a bare domain, set its switches and compare the rewritten text. The lookup tests
 * share a fixture whose local server supplies the locale, while the domain under test is not one
 * of that server's own domains. Changing the server's locale or fallback therefore changes what
 * the domain answers, although the domain is never handed the server.
 */
#include "core/string/translation_domain.h"

#include "core/string/translation_server.h"
#include "tests/core/string/translation_server_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using translation_test::ContextTranslation;
using translation_test::make_translation;

namespace {

// Each row gives all the switches, so no expected text rests on their defaults; the surrounding
// "[" and "]" do come from the domain's default prefix and suffix.
struct PseudoCase {
	const char *name;
	const char *message;
	bool accents;
	bool double_vowels;
	bool override_text;
	bool fake_bidi;
	bool skip_placeholders;
	float ratio;
	const char *expected; // UTF-8.
};

TEST(TranslationDomain, PseudolocalizeRewritesInItsOrder) {
	// Padding, worked through: ten characters at ratio 0.5 give 10 * 0.5 / 2 = 2.5, cut to two
	// underscores per side; "Hello" gives 1.25, cut to one. In "o%o" the free vowel becomes "oo"
	// and then "ôô", while the placeholder passes through. Some letters, such as "d", take a
	// combining mark instead of a replacement character, which is why "%5d", not taken for a
	// placeholder, ends in a marked "d". Fake bidi closes its override before a newline or
	// placeholder and opens a new one after it.
	const PseudoCase cases[] = {
		{ "accents by default", "Hello", true, false, false, false, true, 0.0f, "[Ĥéłłô]" },
		{ "vowels doubled before accents", "Hello", true, true, false, false, true, 0.0f, "[Ĥééłłôô]" },
		{ "padding from the original length", "Hello", true, true, false, false, true, 0.5f, "[_Ĥééłłôô_]" },
		{ "ten characters at half", "abcdefghij", false, false, false, false, true, 0.5f, "[__abcdefghij__]" },
		{ "override keeps placeholders", "a%sb", true, false, true, false, true, 0.0f, "[*%s*]" },
		{ "override without skipping", "a%sb", true, false, true, false, false, 0.0f, "[****]" },
		{ "%o is a placeholder", "o%o", true, true, false, false, true, 0.0f, "[ôô%o]" },
		{ "%o unkept without skipping", "%o", true, false, false, false, false, 0.0f, "[%ô]" },
		{ "not placeholders", "%%,%5d,%i,a%", true, false, false, false, true, 0.0f, "[%%,%5d\xcc\x81,%í,á%]" },
		{ "combining marks", "dFhmQx", true, false, false, false, true, 0.0f, "[d\xcc\x81"
																			  "F\xcc\x81"
																			  "h\xcc\x80"
																			  "m\xcc\x80"
																			  "Q\xcc\x81"
																			  "x\xcc\x81]" },
		{ "whole alphabet", "ABCDEGHIJKLMNOPRSTUVWYZabcegijklnoprstuvwyz", true, false, false, false, true, 0.0f,
				"[ÅßÇÐÉĜĤĨĴĸŁḾйÖṔŘŜŦŨṼŴŸŽáḅćéǵíǰḱł\u1f75ôṕŕšŧüṽŵýź]" },
		{ "fake bidi around lines", "ab\ncd", false, false, false, true, true, 0.0f, "[\u202eab\u202c\n\u202ecd\u202c]" },
		{ "fake bidi around placeholders", "a%db", false, false, false, true, true, 0.0f, "[\u202ea\u202c%d\u202eb\u202c]" },
		{ "empty stays empty", "", true, true, true, true, true, 2.0f, "" },
	};
	for (const PseudoCase &c : cases) {
		SCOPED_TRACE(c.name);
		// A new domain for each row keeps the switches of one case from leaking into the next.
		Ref<TranslationDomain> domain;
		domain.instantiate();
		domain->set_pseudolocalization_accents_enabled(c.accents);
		domain->set_pseudolocalization_double_vowels_enabled(c.double_vowels);
		domain->set_pseudolocalization_override_enabled(c.override_text);
		domain->set_pseudolocalization_fake_bidi_enabled(c.fake_bidi);
		domain->set_pseudolocalization_skip_placeholders_enabled(c.skip_placeholders);
		domain->set_pseudolocalization_expansion_ratio(c.ratio);
		EXPECT_EQ(text(domain->pseudolocalize(StringName(String::utf8(c.message)))), std::string(c.expected));
	}
}

TEST(TranslationDomain, PaddingSurvivesRatiosOutOfRange) {
	Ref<TranslationDomain> domain;
	domain.instantiate();
	domain->set_pseudolocalization_accents_enabled(false);
	domain->set_pseudolocalization_prefix("<");
	domain->set_pseudolocalization_suffix(">");
	{
		ErrorCapture capture;
		// For "abcd" this asks for 4 * -1 / 2 = -2 underscores. The negative count is refused with
		// a report, and the prefix, text and suffix still come out.
		domain->set_pseudolocalization_expansion_ratio(-1.0f);
		EXPECT_EQ(text(domain->pseudolocalize("abcd")), "<abcd>");
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Parameter count should be a positive number.");
	}
	// NaN gives no usable underscore count, so the text must come out unpadded. The capture has
	// ended, so reports made here are not checked.
	domain->set_pseudolocalization_expansion_ratio(std::numeric_limits<float>::quiet_NaN());
	EXPECT_EQ(text(domain->pseudolocalize("abcd")), "<abcd>");
}

class TranslationDomainLookup : public testing::Test {
protected:
	// Members are built in this order and destroyed in reverse: the settings are in place before
	// the server exists and outlast it.
	translation_test::ScopedSettings settings;
	TranslationServer server;
	Ref<TranslationDomain> domain;

	void SetUp() override {
		domain.instantiate();
		server.set_locale("fr_FR");
	}
	// A translation holding "Hello" -> p_text.
	Ref<ContextTranslation> holding(const char *p_locale, const char *p_text) {
		Ref<ContextTranslation> translation = make_translation(p_locale);
		translation->add("Hello", p_text);
		return translation;
	}
};

TEST_F(TranslationDomainLookup, TheBestScoreWinsAndTiesGoToTheLaterMember) {
	EXPECT_EQ(text(domain->translate("Hello")), "Hello");

	domain->add_translation(holding("de", "Hallo")); // Score 0: never used.
	EXPECT_EQ(text(domain->translate("Hello")), "Hello");

	// Against the locale "fr_FR", "fr" shares the language and scores 5, while "fr_CA" also names
	// a different country and drops to 4. Being added later does not help the lower score.
	domain->add_translation(holding("fr", "Bonjour 1"));
	domain->add_translation(holding("fr_CA", "Bonjour 2")); // Scores 4, below the 5 of "fr".
	EXPECT_EQ(text(domain->translate("Hello")), "Bonjour 1");
	domain->add_translation(holding("fr", "Bonjour 3")); // Same score as the first, visited later.
	EXPECT_EQ(text(domain->translate("Hello")), "Bonjour 3");

	// An exact locale scores 10, so the "fr" added after it cannot win: order decides only between
	// equal scores.
	const Ref<ContextTranslation> exact = holding("fr_FR", "Bonjour exact");
	domain->add_translation(exact);
	domain->add_translation(holding("fr", "Bonjour 4"));
	EXPECT_EQ(text(domain->translate("Hello")), "Bonjour exact");
	EXPECT_EQ(domain->get_translation_object("fr_FR"), exact);
	EXPECT_TRUE(domain->get_translation_object("ja").is_null());

	PackedStringArray locales = domain->get_loaded_locales();
	// Six translations were added, three of them for "fr"; a repeated locale is listed once.
	ASSERT_EQ(locales.size(), 4);
	EXPECT_EQ(text(locales[0]), "de");
	EXPECT_EQ(text(locales[1]), "fr");
	EXPECT_EQ(text(locales[2]), "fr_CA");
	EXPECT_EQ(text(locales[3]), "fr_FR");
}

// The better locale score counts only if that translation has the message. "fr_FR" scores higher
// but lacks "Hello", so the lookup takes "fr" instead of giving back the source text.
TEST_F(TranslationDomainLookup, AGoodMatchWithoutTheMessageHidesNothing) {
	Ref<ContextTranslation> worse = holding("fr", "Bonjour");
	Ref<ContextTranslation> exact = make_translation("fr_FR");
	exact->add("Other", "Autre");
	domain->add_translation(worse);
	domain->add_translation(exact);
	EXPECT_EQ(text(domain->translate("Hello")), "Bonjour");
	EXPECT_EQ(text(domain->translate("Other")), "Autre");

	domain->remove_translation(worse);
	domain->remove_translation(worse); // Absent: nothing happens.
	EXPECT_EQ(text(domain->translate("Hello")), "Hello");
	domain->clear();
	EXPECT_EQ(domain->get_loaded_locales().size(), 0);
}

TEST_F(TranslationDomainLookup, ContextsAndPluralsReachTheTranslation) {
	Ref<ContextTranslation> french = make_translation("fr");
	french->add("Open", "Ouvrir");
	french->add("Open", "Ouvert", "state");
	french->add_plural("%d file", "%d fichier", "%d fichiers");
	domain->add_translation(french);

	EXPECT_EQ(text(domain->translate("Open")), "Ouvrir");
	EXPECT_EQ(text(domain->translate("Open", "state")), "Ouvert");
	// An unknown context does not fall back to the entry without a context; the source text comes
	// back.
	EXPECT_EQ(text(domain->translate("Open", "other")), "Open");
	EXPECT_EQ(text(domain->translate_plural("%d file", "%d files", 1)), "%d fichier");
	EXPECT_EQ(text(domain->translate_plural("%d file", "%d files", 3)), "%d fichiers");

	// Untranslated: the singular for exactly 1, never pseudolocalized.
	domain->set_pseudolocalization_enabled(true);
	const int counts[] = { 0, 2, -1 };
	for (int n : counts) {
		EXPECT_EQ(text(domain->translate_plural("apple", "apples", n)), "apples") << n;
	}
	EXPECT_EQ(text(domain->translate_plural("apple", "apples", 1)), "apple");
	// translate pseudolocalizes untranslated messages too.
	EXPECT_EQ(text(domain->translate("Hi")), "[Ĥí]");
}

TEST_F(TranslationDomainLookup, TheFallbackLocaleNeedsTwoCharacters) {
	domain->add_translation(holding("de", "Hallo"));
	// The test locale moves the server from "fr_FR" to "fr", for which the domain has nothing, so
	// "Hallo" can only come through the fallback. Settings take effect at setup(), hence the
	// second call after the fallback changes.
	settings.set("internationalization/locale/test", "fr");
	settings.set("internationalization/locale/fallback", "de");
	server.setup();
	EXPECT_EQ(text(domain->translate("Hello")), "Hallo");
	EXPECT_EQ(text(domain->translate_plural("Hello", "Hellos", 2)), "Hellos"); // No plural entry.

	settings.set("internationalization/locale/fallback", "d");
	server.setup();
	EXPECT_EQ(text(domain->translate("Hello")), "Hello");
}

TEST_F(TranslationDomainLookup, NullMembersAreReportedAndSkipped) {
	domain->add_translation(Ref<Translation>());
	domain->add_translation(holding("fr", "Bonjour"));
	// Capturing starts after the null was added, so the three reports belong to the three queries
	// below, one for each pass over the null member.
	ErrorCapture capture;
	EXPECT_EQ(text(domain->translate("Hello")), "Bonjour");
	EXPECT_EQ(text(domain->get_translation_object("fr")->get_locale()), "fr");
	const PackedStringArray locales = domain->get_loaded_locales();
	ASSERT_EQ(locales.size(), 1);
	EXPECT_EQ(capture.count(), 3u);
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Condition \"E.is_null()\" is true. Continuing.");
	}
}

} // namespace

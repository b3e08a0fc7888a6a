// Tests of the base Translation: its one-level table in insertion order, the warnings it gives
// for contexts and plurals it cannot handle (while still answering), the "messages"
// dictionary, and the same operations reached through the script interface.

#include "core/string/translation.h"

#include "tests/core/math/a_star_test_helpers.h"
#include "tests/core/string/translation_test_helpers.h"

namespace {

// These are compared as whole texts, so the space before each line break and the missing final
// full stop are part of the expectation.
const char *const TRANSLATION_CONTEXT_WARNING_GET = "Translation class doesn't handle context. Using context in get_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class";
const char *const TRANSLATION_CONTEXT_WARNING_ERASE = "Translation class doesn't handle context. Using context in erase_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class";
const char *const TRANSLATION_PLURAL_WARNING_GET = "Translation class doesn't handle plural messages. Calling get_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class";
const char *const TRANSLATION_PLURAL_WARNING_ADD = "Translation class doesn't handle plural messages. Calling add_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class";

// Adds the pairs in the order given, without a context. The list checks below rely on that order.
Ref<Translation> translation_with(std::initializer_list<std::pair<const char *, const char *>> p_pairs) {
	Ref<Translation> translation;
	translation.instantiate();
	for (const auto &pair : p_pairs) {
		translation->add_message(pair.first, pair.second);
	}
	return translation;
}

} // namespace

// Replacing "a" must leave it at index 1, between "b" and "c", with only its text changed to "A2".
TEST_F(TranslationTest, TableKeepsInsertionOrderAndAnswersEmptyForUnknownSources) {
	Ref<Translation> translation = translation_with({ { "b", "B" }, { "a", "A" }, { "c", "C" } });
	EXPECT_EQ(translation->get_locale(), "en");
	EXPECT_EQ(translation->get_default_extension(), "translation");
	EXPECT_EQ(translation->get_message("missing"), StringName());

	// A context on add is ignored silently; replacing keeps the place and the count.
	translation->add_message("a", "A2", "ctx");
	EXPECT_EQ(translation->get_message_count(), 3);
	EXPECT_EQ(translation->get_message_list(), translation_texts({ "b", "a", "c" }));
	EXPECT_EQ(translation->get_translated_message_list(), translation_texts({ "B", "A2", "C" }));
	const Dictionary messages = translation->_get_messages();
	EXPECT_EQ(messages.keys().size(), 3);
	EXPECT_EQ(messages.keys()[1], Variant(StringName("a")));
	EXPECT_EQ(messages[StringName("a")], Variant(StringName("A2")));
	// Also shows that the failed lookup of "missing" was silent.
	EXPECT_EQ(take_messages().size(), 0u);
}

// Each call that passes a context or a plural must give exactly one warning and still do its work
// on the plain source text.
TEST_F(TranslationTest, ContextsAndPluralsWarnButStillAnswer) {
	Ref<Translation> translation = translation_with({ { "apple", "Apfel" } });

	EXPECT_EQ(translation->get_message("apple", "fruit"), StringName("Apfel"));
	EXPECT_EQ(take_messages(), std::vector<std::string>{ TRANSLATION_CONTEXT_WARNING_GET });

	// The number plays no part in the choice of text: negative, zero, one and many all give the
	// single stored one.
	for (int32_t n : { -1, 0, 1, 5 }) {
		SCOPED_TRACE(n);
		EXPECT_EQ(translation->get_plural_message("apple", "apples", n), StringName("Apfel"));
		// Comparing with a one-element list works in every round because take_messages() also
		// empties the record; otherwise the second round would find two.
		EXPECT_EQ(take_messages(), std::vector<std::string>{ TRANSLATION_PLURAL_WARNING_GET });
	}

	// An empty plural list warns, then refuses; a longer one keeps its first text.
	translation->add_plural_message("pear", PackedStringArray());
	// Read directly instead of through take_messages(), since the type and the message are checked
	// as well. That is why the record is cleared by hand below, before the next call is checked.
	const std::vector<CapturedReport> reports = errors.reports();
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].type, REPORT_WARNING);
	EXPECT_EQ(reports[0].error, TRANSLATION_PLURAL_WARNING_ADD);
	EXPECT_EQ(reports[1].error, "Condition \"p_plural_xlated_texts.is_empty()\" is true.");
	EXPECT_EQ(reports[1].message, "Parameter vector p_plural_xlated_texts passed in is empty.");
	errors.clear();
	// The refused call left no entry behind: only "apple" is counted.
	EXPECT_EQ(translation->get_message_count(), 1);
	translation->add_plural_message("pear", translation_texts({ "Birne", "Birnen" }));
	EXPECT_EQ(take_messages(), std::vector<std::string>{ TRANSLATION_PLURAL_WARNING_ADD });
	EXPECT_EQ(translation->get_message("pear"), StringName("Birne"));

	// The context draws a warning but does not protect the entry, which is erased all the same.
	translation->erase_message("apple", "fruit");
	EXPECT_EQ(take_messages(), std::vector<std::string>{ TRANSLATION_CONTEXT_WARNING_ERASE });
	EXPECT_EQ(translation->get_message("apple"), StringName());
	// Erasing an unknown source changes nothing; the one entry left is "pear".
	translation->erase_message("never added");
	EXPECT_EQ(translation->get_message_count(), 1);
}

// Setting the dictionary adds to the table instead of replacing it: 3 entries plus 2 make 5, with
// the new ones at the end. Values may be String or StringName, and both come back as names.
TEST_F(TranslationTest, MessagesDictionaryMergesAndConvertsTexts) {
	Ref<Translation> translation = translation_with({ { "a", "A" }, { "b", "B" }, { "c", "C" } });
	Dictionary more;
	more[String("42")] = "forty-two";
	more["d"] = StringName("D");
	translation->_set_messages(more);
	EXPECT_EQ(translation->get_message_count(), 5);
	EXPECT_EQ(translation->get_message("42"), StringName("forty-two"));
	EXPECT_EQ(translation->get_message_list(), translation_texts({ "a", "b", "c", "42", "d" }));
}

TEST_F(TranslationTest, ScriptInterfaceFillsDefaultsAndStoresProperties) {
	Ref<Translation> translation;
	translation.instantiate();
	// Only two arguments are passed; the context is filled in from its default, as it is for
	// get_message() below.
	translation->callv("add_message", translation_args("hello", "hallo"));
	EXPECT_EQ(translation->callv("get_message", translation_args("hello")), Variant(StringName("hallo")));
	EXPECT_EQ(translation->callv("get_message_count", Array()), Variant(1));

	Dictionary stored;
	stored["bye"] = String::utf8("tschüss");
	translation->set("messages", stored);
	translation->set("locale", "de");
	EXPECT_EQ(translation->get("locale"), Variant("de"));
	const Dictionary messages = translation->get("messages");
	// Setting the property merges as well: "hello" from the earlier call is still there beside
	// "bye".
	EXPECT_EQ(messages.size(), 2);
	EXPECT_EQ(translation->get_message("bye"), StringName(String::utf8("tschüss")));
}

TEST_F(TranslationTest, AScriptAnswersLookupsBeforeTheTable) {
	// The A* tests' stand-in script routes two-argument calls by name, as _get_message is.
	Ref<Translation> translation = translation_with({ { "apple", "Apfel" } });
	// Attached after the table is filled, so a table answer and a script answer can be told apart:
	// "Apfel" against a text with an "@".
	a_star_test::CostInstance *script = a_star_test::attach_cost_script(translation.ptr());

	// Without "_get_message" the call by name fails and the table answers.
	EXPECT_EQ(translation->get_message("apple"), StringName("Apfel"));
	// The script is asked first even though it has no such method yet; the attempt itself is
	// counted.
	EXPECT_EQ(script->calls["_get_message"], 1);

	// Joins both arguments, so the result shows that source and context each arrived in their
	// place.
	script->methods["_get_message"] = [](const Variant &p_source, const Variant &p_context, bool &) {
		return Variant(String(p_source) + "@" + String(p_context));
	};
	EXPECT_EQ(translation->get_message("apple", "fruit"), StringName("apple@fruit"));
	// "pear" is not in the table, so this answer can come only from the script; the omitted
	// context arrives as empty text after the "@".
	EXPECT_EQ(translation->get_message("pear"), StringName("pear@"));
	EXPECT_EQ(take_messages().size(), 0u); // The script handles contexts: no warning.
}

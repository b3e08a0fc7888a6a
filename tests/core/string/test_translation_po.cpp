// Tests of TranslationPO: catalogue plural rules read from header lines and evaluated for
// many counts, the remembered plural lookup, contexts kept apart, the refusals and their
// texts, and the "messages" dictionary round trip. Hostile rules (deep nesting, calls that
// would act, a "?" without ":") must end with form 0 and a report, never a hang or a crash.

#include "core/string/translation_po.h"

#include "tests/core/string/translation_test_helpers.h"

namespace {

// Takes the whole header line, not the bare rule: the number of forms and the rule are both read
// out of it.
Ref<TranslationPO> po_with_rule(const char *p_header_line) {
	Ref<TranslationPO> translation;
	translation.instantiate();
	translation->set_plural_rule(p_header_line);
	return translation;
}

// The plural form a rule picks for n, through a message whose forms are "0", "1", ...
StringName po_pick(const Ref<TranslationPO> &p_translation, int32_t p_n) {
	// The list must have as many texts as the rule declares forms, or the message would be
	// refused. Naming each form after its index turns the looked-up text into the chosen index.
	PackedStringArray forms;
	for (int32_t i = 0; i < p_translation->get_plural_forms(); i++) {
		forms.push_back(String::num_int64(i));
	}
	// Repeated picks on one translation reuse the first "item". The test is on the total count, so
	// the translation passed in must hold no other messages.
	if (p_translation->get_message_count() == 0) {
		p_translation->add_plural_message("item", forms);
	}
	return p_translation->get_plural_message("item", "items", p_n);
}

} // namespace

TEST_F(TranslationTest, PluralRulesChooseTheirForms) {
	struct Case {
		const char *header;
		int32_t forms;
		const char *rule;
		std::vector<std::pair<int32_t, const char *>> picks;
	};
	// In the third rule, 22 picks form 1: 22 % 10 = 2 lies in 2 to 4 and 22 % 100 is at least 20.
	// 12 also ends in 2, but 12 % 100 = 12 is neither below 10 nor at least 20, so it picks form
	// 2. A null rule skips the comparison of the rule's text, not the picks.
	const Case cases[] = {
		{ "Plural-Forms: nplurals=2; plural=(n != 1);", 2, "(n != 1)", { { 1, "0" }, { 0, "1" }, { 5, "1" } } },
		{ "Plural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 3, "n==1 ? 0 : n==2 ? 1 : 2", { { 1, "0" }, { 2, "1" }, { 7, "2" } } },
		{ "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3, nullptr,
				{ { 1, "0" }, { 3, "1" }, { 22, "1" }, { 12, "2" }, { 5, "2" }, { 0, "2" } } },
		{ "Plural-Forms: nplurals=1; plural=0;", 1, "0", { { 0, "0" }, { 1, "0" }, { 99, "0" } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.header);
		const Ref<TranslationPO> translation = po_with_rule(c.header);
		EXPECT_EQ(translation->get_plural_forms(), c.forms);
		if (c.rule != nullptr) {
			EXPECT_EQ(translation->get_plural_rule(), c.rule);
		}
		for (const auto &pick : c.picks) {
			SCOPED_TRACE(pick.first);
			EXPECT_EQ(po_pick(translation, pick.first), StringName(pick.second));
		}
	}
	// Rules that evaluate properly must do so silently, over all rows and counts together.
	EXPECT_EQ(take_messages().size(), 0u);
}

TEST_F(TranslationTest, PluralRulesThatCannotBeEvaluatedChooseFormZeroWithAReport) {
	struct Case {
		const char *name;
		String header;
		const char *message_start;
	};
	// Builds 5000 nested conditionals. If evaluated for 3, each "n==1" would fail and the final 1
	// would be the answer, so getting form 0 shows that the rule was refused.
	String deep = "Plural-Forms: nplurals=2; plural=";
	for (int32_t i = 0; i < 5000; i++) {
		deep += "n==1 ? 1 : ";
	}
	deep += "1;";
	// Without the closing ";" the rule is read as empty, which is why that message quotes "". For
	// 3, "n != 1" would have picked form 1, so the "0" is not the rule's own answer.
	const Case cases[] = {
		{ "no ';' after the rule", "Plural-Forms: nplurals=2; plural=n != 1", "Cannot parse expression \"\"" },
		{ "'?' without ':'", "Plural-Forms: nplurals=2; plural=n ? 1;", "Cannot parse expression" },
		{ "nesting beyond the limit", deep, "Cannot parse expression" },
		{ "unknown identifier", "Plural-Forms: nplurals=2; plural=m;", "Cannot evaluate expression \"m\"." },
		{ "a call that is not constant", "Plural-Forms: nplurals=2; plural=n.free();", "Cannot evaluate expression" },
		{ "a utility function with effects", "Plural-Forms: nplurals=2; plural=randi() % 2;", "Cannot evaluate expression" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Ref<TranslationPO> translation = po_with_rule(c.header.utf8().get_data());
		EXPECT_EQ(po_pick(translation, 3), StringName("0"));
		const std::vector<std::string> messages = take_messages();
		ASSERT_FALSE(messages.empty());
		// The last message is the one compared, since the evaluation may report its own reason
		// first. rfind from position 0 makes this a "starts with" test.
		EXPECT_EQ(messages.back().rfind(c.message_start, 0), 0u) << messages.back();
	}

	// The refused utility is named in the evaluation's own report.
	const Ref<TranslationPO> translation = po_with_rule("Plural-Forms: nplurals=2; plural=instance_from_id(n) == null;");
	EXPECT_EQ(po_pick(translation, 3), StringName("0"));
	const std::vector<std::string> messages = take_messages();
	ASSERT_EQ(messages.size(), 2u);
	EXPECT_EQ(messages[0], "Utility function 'instance_from_id' is not allowed in constant mode.");
}

TEST_F(TranslationTest, RepeatedPluralLookupsAreRemembered) {
	// A rule that fails reports on every evaluation, which makes evaluations visible.
	const Ref<TranslationPO> translation = po_with_rule("Plural-Forms: nplurals=2; plural=m;");
	// The identifier "m" is unknown, so the lookup settles on form 0, "Katze", even for a count of
	// 4.
	translation->add_plural_message("cat", translation_texts({ "Katze", "Katzen" }));
	EXPECT_EQ(translation->get_plural_message("cat", "cats", 4), StringName("Katze"));
	EXPECT_FALSE(take_messages().empty());
	// The same text without a new report means that the rule was not evaluated again.
	EXPECT_EQ(translation->get_plural_message("cat", "cats", 4), StringName("Katze"));
	EXPECT_EQ(take_messages().size(), 0u);

	translation->erase_message("cat");
	// Erasing must also end the remembered answer, or this lookup with the same key and count
	// would still give "Katze". A missing message or context is an ordinary empty result, without
	// a report.
	EXPECT_EQ(translation->get_plural_message("cat", "cats", 4), StringName());
	EXPECT_EQ(translation->get_plural_message("cat", "cats", 4, "unknown context"), StringName());
	EXPECT_EQ(take_messages().size(), 0u);

	EXPECT_EQ(translation->get_plural_message("cat", "cats", -1), StringName());
	// A negative count is reported as a failed condition, so the test reads the full reports for
	// their error text; the clear removes the expected report from the fixture's record.
	const std::vector<CapturedReport> reports = errors.reports();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"p_n < 0\" is true. Returning: StringName()");
	errors.clear();
}

TEST_F(TranslationTest, ContextsAreSeparateAndDoublesWarn) {
	const Ref<TranslationPO> translation = po_with_rule("Plural-Forms: nplurals=2; plural=(n != 1);");
	translation->set_locale("de");
	translation->add_message("open", String::utf8("öffnen"));
	translation->add_message("open", "offen", "state");
	translation->add_plural_message("file", translation_texts({ "Datei", "Dateien" }));

	EXPECT_EQ(translation->get_message("open"), StringName(String::utf8("öffnen")));
	EXPECT_EQ(translation->get_message("open", "state"), StringName("offen"));
	EXPECT_EQ(translation->get_message("open", "other"), StringName());
	// The count covers the contexts together: two for "open" and one for "file". Both lists below
	// cover the default context alone, so "offen" is absent, while a plural message adds all its
	// forms to the translated list.
	EXPECT_EQ(translation->get_message_count(), 3);
	EXPECT_EQ(translation->get_message_list(), translation_texts({ "open", "file" }));
	EXPECT_EQ(translation->get_translated_message_list(), translation_texts({ "öffnen", "Datei", "Dateien" }));

	// A second add replaces form 0 only, after a warning.
	translation->add_message("file", "Akte");
	EXPECT_EQ(take_messages(), std::vector<std::string>{ "Double translations for \"file\" under the same context \"\" for locale \"de\".\nThere should only be one unique translation for a given string under the same context." });
	EXPECT_EQ(translation->get_plural_message("file", "files", 2), StringName("Dateien"));
	EXPECT_EQ(translation->get_plural_message("file", "files", 1), StringName("Akte"));

	// A list of the wrong size changes nothing, not even the contexts.
	translation->add_plural_message("dog", translation_texts({ "Hund" }), "animals");
	EXPECT_EQ(take_messages(), std::vector<std::string>{ "Trying to add plural texts that don't match the required number of plural forms for locale \"de\"." });
	// The two entries are the default context and "state"; the refused message must not leave an
	// empty "animals" behind.
	EXPECT_EQ(Dictionary(translation->_get_messages()).size(), 2);
}

TEST_F(TranslationTest, MessagesDictionaryRoundTrips) {
	const Ref<TranslationPO> source = po_with_rule("Plural-Forms: nplurals=2; plural=(n != 1);");
	source->add_message("a", "A");
	source->add_message("a", "A in b", "b");
	source->add_plural_message("n", translation_texts({ "one", "many" }), "b");

	Ref<TranslationPO> copy;
	copy.instantiate();
	// Goes through the generic property access rather than a direct setter call. The copy has no
	// plural rule, yet it must take over the two-form message unchanged.
	copy->set("messages", source->get("messages"));
	EXPECT_EQ(copy->_get_messages(), source->_get_messages());
	EXPECT_EQ(copy->get_message("a", "b"), StringName("A in b"));
	EXPECT_EQ(copy->get_message_count(), 3);
	// The dictionary carries the texts but not the rule, so the copy still declares zero forms.
	EXPECT_EQ(copy->callv("get_plural_forms", Array()), Variant(0));
}

/*
 * Checks the searching side of String: finding, counting, prefixes, subsequences, wildcards,
 * similarity and word bounds. Most tests walk a table and call the method for a row, often once
 * with a String key and once with a C string, because both overloads must agree. Wildcard matching
 * is also compared with a small recursive matcher defined below, over a generated set of short
 * texts and patterns. That matcher is exponential in the worst case, so the long inputs are
 * checked against fixed answers instead.
 */
#include "core/string/ustring.h"

#include "core/string/char_utils.h"
#include "tests/core/string/string_test_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace string_test;

namespace {

// One row for both the forward and the backward search; an expected value of -1 means not found.
struct SearchCase {
	const char *text;
	const char *what;
	int64_t from;
	int64_t expected;
};

// The quotes keep an empty text or key visible in the failure message.
std::string trace(const SearchCase &p_case) {
	return std::string("'") + p_case.text + "' / '" + p_case.what + "' from " + std::to_string(p_case.from);
}

// The recursive backtracking definition of wildcard matching, as a reference.
bool reference_match(const char32_t *p_text, const char32_t *p_pattern, bool p_fold) {
	// Both pointers must lead to zero-terminated text, since the terminator is the sole end mark.
	// The pattern decides the branch, and a match needs both to end together.
	switch (*p_pattern) {
		case 0:
			return *p_text == 0;
		case '*':
			// A star either matches nothing, so the pattern moves on, or takes one character and
			// stays for the next. Trying both is what makes this exponential.
			return reference_match(p_text, p_pattern + 1, p_fold) || (*p_text != 0 && reference_match(p_text + 1, p_pattern, p_fold));
		case '?':
			return *p_text != 0 && *p_text != '.' && reference_match(p_text + 1, p_pattern + 1, p_fold);
		default: {
			const bool same = p_fold ? char_to_upper(*p_text) == char_to_upper(*p_pattern) : *p_text == *p_pattern;
			// The test for the terminator comes before the recursive call, so the text pointer
			// never steps past its end.
			return *p_text != 0 && same && reference_match(p_text + 1, p_pattern + 1, p_fold);
		}
	}
}

// Empty text or pattern is refused before the recursion, which would otherwise accept "" for "*".
// The raw pointers select the overload above, so this one does not call itself.
bool reference_match(const String &p_text, const String &p_pattern, bool p_fold) {
	return !p_text.is_empty() && !p_pattern.is_empty() && reference_match(p_text.get_data(), p_pattern.get_data(), p_fold);
}

} // namespace

TEST(StringSearch, FindForwardWithStringAndCStringKeys) {
	const SearchCase cases[] = {
		{ "abc", "", 0, -1 }, // So contains("") is false.
		{ "", "a", 0, -1 },
		{ "abc", "c", 5, -1 },
		{ "abc", "a", -1, -1 },
		{ "abc", "ab", -1, -1 },
		{ "abc", "c", 2, 2 },
		{ "abcabc", "bc", 2, 4 },
		{ "abcabc", "cab", 0, 2 },
		{ "abcabc", "abc", 1, 3 },
		{ "abc", "bc", 2, -1 },
		{ "abc", "abcd", 0, -1 },
		{ "aab", "ab", 0, 1 },
	};
	// A match must fit in what is left from the start index: "bc" in "abc" is at 1, so a search
	// from 2 finds nothing. A negative start finds nothing either; it is not counted from the end.
	for (const SearchCase &c : cases) {
		SCOPED_TRACE(trace(c));
		EXPECT_EQ(String(c.text).find(String(c.what), c.from), c.expected);
		EXPECT_EQ(String(c.text).find(c.what, c.from), c.expected);
	}
	// The cast picks the C-string overload; a null key is simply not found.
	EXPECT_EQ(String("abc").find(static_cast<const char *>(nullptr)), -1);
	EXPECT_TRUE(String("abc").contains("bc"));
	EXPECT_FALSE(String("abc").contains(String()));
	EXPECT_TRUE(String("abc").contains_char(U'c'));
	EXPECT_EQ(String("abc").find_char(U'c', 3), -1);
	EXPECT_EQ(String("abc").find_char(U'a', -1), -1);
	EXPECT_EQ(String().find_char(U'a'), -1);
	// The 't' also ends the hex escape, which would otherwise swallow following hex digits.
	// Starting at 1 skips the first match.
	EXPECT_EQ(String("\xE9t\xE9").find("\xE9", 1), 2); // C-string bytes are Latin-1 code points.
}

// The start index is the highest position at which a match may begin. In "abcabc" the key "abc"
// can begin at 3 at the latest, so 100 becomes 3, while 2 leaves just the match at 0. Any negative
// start in the table means the last possible one.
TEST(StringSearch, FindBackwardClampsItsStart) {
	const SearchCase cases[] = {
		{ "abcabc", "abc", -1, 3 },
		{ "abcabc", "abc", 2, 0 },
		{ "abcabc", "abc", 100, 3 }, // Clamped to the last possible start.
		{ "abcabc", "abc", -7, 3 },
		{ "abcabc", "c", -1, 5 },
		{ "abcabc", "c", 4, 2 },
		{ "abc", "", -1, -1 },
		{ "ab", "abc", -1, -1 },
		{ "", "a", -1, -1 },
	};
	for (const SearchCase &c : cases) {
		SCOPED_TRACE(trace(c));
		EXPECT_EQ(String(c.text).rfind(String(c.what), c.from), c.expected);
		EXPECT_EQ(String(c.text).rfind(c.what, c.from), c.expected);
	}

	struct CharCase {
		int64_t from;
		int64_t expected;
	};
	// "a,b" is stored as 'a', ',', 'b' and the terminator: negative starts count from there.
	const CharCase chars[] = { { -1, 1 }, { -2, 1 }, { -3, 1 }, { -4, -1 }, { -5, 1 }, { 0, -1 }, { 1, 1 }, { 100, 1 } };
	// With four stored elements, -3 becomes index 1 and finds the comma, and -4 becomes index 0
	// and misses it. At -5 the index is still negative after the adjustment, and the search begins
	// at the end again.
	for (const CharCase &c : chars) {
		SCOPED_TRACE(c.from);
		EXPECT_EQ(String("a,b").rfind_char(U',', c.from), c.expected);
	}
	EXPECT_EQ(String().rfind_char(U','), -1);
}

TEST(StringSearch, CaseInsensitiveFormsFoldBothSides) {
	EXPECT_EQ(String("Hello").findn("LL"), 2);
	EXPECT_EQ(String("Hello").findn(String("LL")), 2);
	EXPECT_EQ(String("aXa").findn("x"), 1);
	EXPECT_EQ(String("Hello").findn("LL", 3), -1);
	EXPECT_EQ(String("Hello").findn("", 0), -1);
	EXPECT_EQ(String("aBcAbC").rfindn("abc"), 3);
	// The match at 3 lies above the start index 2, which leaves the one at 0.
	EXPECT_EQ(String("aBcAbC").rfindn(String("ABC"), 2), 0);
	EXPECT_TRUE(String("Hello").containsn("hELLO"));
	// Built from code points, so the test does not depend on the encoding of the source file.
	const String upper_e_acute = String::chr(0xC9) + String("COLE");
	EXPECT_EQ(upper_e_acute.findn(String::chr(0xE9) + String("co")), 0); // Beyond ASCII too.
	EXPECT_EQ(String("aAa").countn("A"), 3);
	EXPECT_TRUE(String("ACE").is_subsequence_ofn("abcde"));
	EXPECT_FALSE(String("ACE").is_subsequence_of("abcde"));
}

TEST(StringSearch, FindAnyOfTakesTheEarliestPositionThenTheFirstKey) {
	const PackedStringArray keys = string_list({ ",", ";" });
	int64_t key = -1;
	// The third argument receives the index of the matching key in the list: ';' at position 1 is
	// key 1. From position 2 the comma at 3 is the next hit, which is key 0.
	EXPECT_EQ(String("a;b,c").find_any_of(keys, 0, &key), 1);
	EXPECT_EQ(key, 1);
	EXPECT_EQ(String("a;b,c").find_any_of(keys, 2, &key), 3);
	EXPECT_EQ(key, 0);
	// Both keys match at position 1, and list order decides, not length.
	EXPECT_EQ(String("xb,").find_any_of(string_list({ "b", "b," }), 0, &key), 1);
	EXPECT_EQ(key, 0);
	EXPECT_EQ(String("ab").find_any_of(string_list({ "bc" })), -1);	 // A key never runs past the end.
	EXPECT_EQ(String("abc").find_any_of(string_list({ "" }), 1), 1); // An empty key matches at once.
	EXPECT_EQ(String("abc").find_any_of(PackedStringArray()), -1);
	EXPECT_EQ(String("abc").find_any_of(keys, 3), -1);
	EXPECT_EQ(String("abc").find_any_of(keys, -1), -1);
	EXPECT_EQ(String().find_any_of(keys), -1);
}

// The range excludes its end, and an end of 0 stands for the end of the text. "banana" has 'a' at
// 1, 3 and 5, so 2..0 counts two and 0..3 counts one. A negative bound or a start beyond the end
// gives 0, and an end beyond the text is clamped.
TEST(StringSearch, CountIsWithoutOverlapInsideTheRange) {
	struct Case {
		const char *text;
		const char *what;
		int64_t from;
		int64_t to;
		int64_t expected;
	};
	const Case cases[] = {
		{ "aaa", "aa", 0, 0, 1 },
		{ "aaaa", "aa", 0, 0, 2 },
		{ "banana", "a", 2, 0, 2 },
		{ "banana", "a", 4, 2, 0 },
		{ "banana", "a", -1, 0, 0 },
		{ "banana", "a", 0, -1, 0 },
		{ "banana", "a", 0, 3, 1 },
		{ "banana", "a", 1, 100, 3 },
		{ "banana", "a", 6, 0, 0 },
		{ "banana", "ana", 0, 0, 1 },
		{ "banana", "na", 0, 5, 1 }, // The second "na" ends past the range.
		{ "ab", "abc", 0, 0, 0 },
		{ "x", "", 0, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.what + " " + std::to_string(c.from) + ".." + std::to_string(c.to));
		EXPECT_EQ(String(c.text).count(c.what, c.from, c.to), c.expected);
	}
}

TEST(StringSearch, PrefixSuffixAndSubsequence) {
	struct Case {
		const char *text;
		const char *part;
		bool begins;
		bool ends;
	};
	const Case cases[] = {
		{ "hello", "he", true, false },
		{ "hello", "lo", false, true },
		{ "hello", "", true, true },
		{ "hello", "hello", true, true },
		{ "hello", "hello!", false, false },
		{ "", "", true, true },
		{ "", "a", false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.part);
		EXPECT_EQ(String(c.text).begins_with(String(c.part)), c.begins);
		EXPECT_EQ(String(c.text).begins_with(c.part), c.begins);
		EXPECT_EQ(String(c.text).ends_with(String(c.part)), c.ends);
		EXPECT_EQ(String(c.text).ends_with(c.part), c.ends);
	}
	// Null is not treated as the empty string, which would be a prefix and a suffix of any text.
	EXPECT_FALSE(String("a").begins_with(static_cast<const char *>(nullptr)));
	EXPECT_FALSE(String("a").ends_with(static_cast<const char *>(nullptr)));

	EXPECT_TRUE(String().is_subsequence_of(String()));
	EXPECT_TRUE(String("ace").is_subsequence_of("abcde"));
	EXPECT_FALSE(String("aec").is_subsequence_of("abcde"));
	EXPECT_FALSE(String("abcdef").is_subsequence_of("abcde"));
	// Each character of the text can be used once, so the single 'a' cannot serve twice.
	EXPECT_FALSE(String("aa").is_subsequence_of("ab"));
}

TEST(StringSearch, WildcardMatching) {
	struct Case {
		const char *text;
		const char *pattern;
		bool match;
		bool matchn;
	};
	const Case cases[] = {
		{ "icon.png", "*.png", true, true },
		{ "a.b", "a?b", false, false }, // '?' never matches a full stop.
		{ "axb", "a?b", true, true },
		{ "Hello", "h*", false, true },
		{ "file.txt", "file?txt", false, false },
		{ "file.txt", "*", true, true },
		{ "", "*", false, false },
		{ "abc", "", false, false },
		{ "abc", "a*c*", true, true },
		{ "abc", "a**", true, true },
		{ "abc", "*b", false, false },
		{ "abcb", "*b", true, true },
		{ "aaa", "a*a*a*a", false, false },
		{ "ABC", "a*C", false, true },
	};
	// A star may have to give up its first hit: for "abcb" and "*b" the 'b' at 1 leaves text over,
	// so the match must move on to the one at 3.
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
		EXPECT_EQ(String(c.text).match(c.pattern), c.match);
		EXPECT_EQ(String(c.text).matchn(c.pattern), c.matchn);
	}
}

TEST(StringSearch, WildcardMatchingAgreesWithRecursiveBacktracking) {
	// Every text and pattern over small alphabets, up to lengths that hold the interesting
	// shapes (stars next to stars, '?' on '.', folding).
	const char32_t text_chars[] = { U'a', U'b', U'.', U'A' };
	const char32_t pattern_chars[] = { U'a', U'b', U'.', U'*', U'?', U'A' };
	// This local hides the texts() helper used elsewhere in the file.
	std::vector<String> texts = { String() };
	// The list feeds itself: each entry is extended by each character, shortest first. Stopping at
	// 341 entries gives exactly the texts of length 0 to 4. The loop uses an index because
	// push_back may move the storage.
	for (size_t i = 0; i < texts.size() && texts.size() < 1 + 4 + 16 + 64 + 256; i++) {
		for (char32_t c : text_chars) {
			texts.push_back(texts[i] + c);
		}
	}
	std::vector<String> patterns = { String() };
	// Built the same way, 259 entries hold the patterns of length 0 to 3, making 88319 pairs with
	// the texts.
	for (size_t i = 0; i < patterns.size() && patterns.size() < 1 + 6 + 36 + 216; i++) {
		for (char32_t c : pattern_chars) {
			patterns.push_back(patterns[i] + c);
		}
	}
	// Differences are summed and checked once, so a broken matcher gives one failure rather than
	// thousands.
	int64_t mismatches = 0;
	for (const String &text : texts) {
		for (const String &pattern : patterns) {
			mismatches += text.match(pattern) != reference_match(text, pattern, false);
			mismatches += text.matchn(pattern) != reference_match(text, pattern, true);
		}
	}
	EXPECT_EQ(mismatches, 0);
}

TEST(StringSearch, WildcardMatchingOfPathologicalPatternsStaysPolynomial) {
	// Exponential for recursive backtracking, and deep enough to exhaust its stack; a
	// regression shows up as a hang here.
	const String many_a = raw_string(std::u32string(20000, U'a'));
	// The text has no 'b', so the answer is known only after the ways to place the stars are ruled
	// out.
	EXPECT_FALSE(many_a.match("*a*a*a*a*a*a*b"));
	EXPECT_TRUE(many_a.match("*a*a*a*a*a*a*"));
	EXPECT_TRUE((many_a + String("b")).matchn("*A*A*A*A*A*A*B"));
	EXPECT_FALSE(raw_string(std::u32string(200000, U'a')).match("*?b"));
}

TEST(StringSearch, BigramsAndSimilarity) {
	EXPECT_TRUE(String("a").bigrams().is_empty());
	EXPECT_EQ(pieces_of(String("abc").bigrams()), texts({ "ab", "bc" }));

	struct Case {
		const char *a;
		const char *b;
		float expected;
	};
	const Case cases[] = {
		{ "abc", "abc", 1.0f },
		{ "", "", 1.0f },
		{ "a", "b", 0.0f },
		{ "ab", "a", 0.0f },
		{ "night", "nacht", 0.25f },
		{ "aaa", "aa", 4.0f / 3.0f }, // Repeated bigrams each count.
		{ "abcd", "xyz", 0.0f },
	};
	// The value is twice the number of matching bigram pairs over the total number of bigrams.
	// "night" and "nacht" have four each and share "ht": 2 * 1 / 8 = 0.25. For "aaa" and "aa" it
	// is 2 * 2 / 3, so a result can exceed 1.
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
		EXPECT_FLOAT_EQ(String(c.a).similarity(c.b), c.expected);
	}
}

// The end is exclusive, and a run holds either word characters or punctuation. A position at the
// end of the text takes the word just before it, but after a space or a full stop it gives an
// empty range that still counts as found.
TEST(StringSearch, WordBoundsSelectARunOfOneKind) {
	struct Case {
		const char *text;
		int64_t pos;
		bool found;
		int64_t start;
		int64_t end;
	};
	const Case cases[] = {
		{ "foo.bar", 1, true, 0, 3 },
		{ "foo.bar", 3, true, 3, 4 },
		{ "foo..bar", 4, true, 3, 5 },
		{ "foo.bar", 7, true, 4, 7 },
		{ "foo.bar", 99, true, 4, 7 }, // Clamped to the end.
		{ "foo.bar", -5, true, 0, 3 }, // Clamped to 0.
		{ "a b", 1, false, 0, 0 },
		{ "foo ", 4, true, 4, 4 },
		{ "foo.", 4, true, 4, 4 },
		{ "", 0, true, 0, 0 },
		{ "a_b+c", 0, true, 0, 3 }, // The underscore belongs to words.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " @ " + std::to_string(c.pos));
		// Values no row expects, which show that the outputs are left untouched when nothing is
		// found.
		int64_t start = -100;
		int64_t end = -100;
		EXPECT_EQ(String(c.text).get_word_bounds(c.pos, start, end), c.found);
		EXPECT_EQ(start, c.found ? c.start : -100);
		EXPECT_EQ(end, c.found ? c.end : -100);
	}
}

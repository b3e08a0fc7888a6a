// Tests of the script language's text tokenizer and token kinds: the token table and its
// predicates, words, numbers and strings with their errors, the line structure (indentation,
// continuation, blank and comment lines, the end of the stream), operators, brackets,
// annotations, conflict markers and the editing cursor.

#include "modules/vxscript/vxscript_tokenizer.h"

#include "core/string/char_utils.h"
#include "core/string/node_path.h"
#include "tests/modules/vxscript/vxscript_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// The tokens of one line of code without its newline and end.
Strings line_tokens(const String &p_source) {
	// Everything is taken off from the back: the end of file, then the newline. A source that
	// leaves an indent level open would have a Dedent between the two and fail the second check,
	// so pass single lines that start at the margin.
	Strings all = scan_texts(p_source);
	EXPECT_GE(all.size(), 2u);
	EXPECT_EQ(all.back(), "End of file");
	all.pop_back();
	EXPECT_EQ(all.back(), "Newline");
	all.pop_back();
	return all;
}

// The call to front() needs a non-empty stream. Even an empty text gives an end of file token, so
// this holds for whatever the caller passes.
VXToken first_token(const String &p_source) {
	return scan_text(p_source).front();
}

} // namespace

// Kinds here are mostly built from the bare enum value, with no scanner involved, so a failure
// points at the table of names or at a predicate.
TEST(VXScriptTokens, NamesAndPredicatesFollowTheKindTable) {
	EXPECT_STREQ(VXToken(VXToken::TK_EOF).get_name(), "End of file");
	EXPECT_STREQ(VXToken(VXToken::TK_CONST_NAN).get_name(), "NaN");
	EXPECT_STREQ(VXToken(VXToken::TK_BACKTICK).get_name(), "`");
	EXPECT_STREQ(VXToken(VXToken::TK_VCS_CONFLICT_MARKER).get_name(), "VCS conflict marker");
	// The numeric values are pinned because compiled scripts store a token's kind as a number. A
	// kind inserted before these would shift them, and streams already written would read back as
	// other tokens.
	EXPECT_EQ(int(VXToken::TK_YIELD), 72);
	EXPECT_EQ(int(VXToken::TK_MAX), 99);

	// 99 is the first index past the table and -1 the first before it. Both must give the
	// placeholder name and exactly one report, with no read outside the table.
	for (int kind : { 99, -1 }) {
		ErrorCapture capture;
		EXPECT_STREQ(VXToken(VXToken::Type(kind)).get_name(), "<error>");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.last().error.find("Index type = " + std::to_string(kind) + " is out of bounds (TK_MAX = 99)."), std::string::npos);
		EXPECT_EQ(capture.last().message, "Using token type out of the enum.");
	}

	VXToken speed = first_token("speed");
	EXPECT_EQ(text(speed.describe()), "identifier \"speed\"");
	// A token built from its kind alone has no source text, and describe() quotes the source and
	// not the literal, so the quotes come out empty. Identifiers of compiled scripts describe
	// themselves in the same way.
	VXToken compiled(VXToken::TK_IDENTIFIER);
	EXPECT_EQ(text(compiled.describe()), "identifier \"\"");
	EXPECT_EQ(text(VXToken(VXToken::TK_EOF).describe()), "\"End of file\"");

	// These words have kinds of their own but are still accepted where a name is expected, so a
	// script may use them as identifiers.
	for (VXToken::Type kind : { VXToken::TK_MATCH, VXToken::TK_WHEN, VXToken::TK_CONST_PI }) {
		EXPECT_TRUE(VXToken(kind).is_identifier()) << kind;
	}
	// The rule for node names is wider than the one for identifiers: the keyword `if` and the lone
	// underscore pass, while an operator does not.
	EXPECT_TRUE(VXToken(VXToken::TK_IF).is_node_name());
	EXPECT_FALSE(VXToken(VXToken::TK_IF).is_identifier());
	EXPECT_TRUE(VXToken(VXToken::TK_UNDERSCORE).is_node_name());
	EXPECT_FALSE(VXToken(VXToken::TK_PLUS).is_node_name());
	// This predicate asks whether the token can end an operand. After `self` a minus is a
	// subtraction, after `=` it is a sign; the number tests further down show what the scanner
	// makes of the difference.
	EXPECT_TRUE(VXToken(VXToken::TK_SELF).can_precede_binary_operator());
	EXPECT_FALSE(VXToken(VXToken::TK_EQUAL).can_precede_binary_operator());
}

TEST(VXScriptTokenizerText, WordsAreKeywordsOnlyWhenSpelledExactly) {
	struct Case {
		const char32_t *word;
		std::string token;
	};
	// Matching takes the whole word and is case sensitive: `class_names` is not `class_name` plus
	// a letter, and `True` is a plain name. The words `true`, `false` and `null` become literals
	// instead of keyword tokens. U+0660 is a digit that may continue a name but not start one, so
	// it is an error in first place, whatever follows it.
	const Case cases[] = {
		{ U"func", "func" },
		{ U"class_name", "class_name" },
		{ U"breakpoint", "breakpoint" },
		{ U"PI", "PI" },
		{ U"NAN", "NaN" },
		{ U"match", "match" },
		{ U"true", "Literal(bool true)" },
		{ U"false", "Literal(bool false)" },
		{ U"null", "Literal(Nil <null>)" },
		{ U"_", "_" },
		{ U"__", "Identifier(__)" },
		{ U"True", "Identifier(True)" },
		{ U"NULL", "Identifier(NULL)" },
		{ U"Class", "Identifier(Class)" },
		{ U"pi", "Identifier(pi)" },
		{ U"class_names", "Identifier(class_names)" },
		{ U"\u00E9", "Identifier(\xC3\xA9)" },
		{ U"f\u00E9nc", "Identifier(f\xC3\xA9"
						"nc)" },
		{ U"\u0660x", "Error(Invalid character \"\xD9\xA0\" (U+0660).)" },
	};
	// The words are UTF-32 and the expected texts UTF-8, so the trace converts the word first to
	// make a failing row readable.
	for (const Case &c : cases) {
		SCOPED_TRACE(text(str32(c.word)));
		EXPECT_EQ(token_text(first_token(str32(c.word))), c.token);
	}
	// A keyword's literal is the word as written; NAN keeps its spelling.
	EXPECT_EQ(text(first_token("NAN").literal), "NAN");
	// The type of the literal differs by kind: a String for keywords and the underscore, a
	// StringName for an identifier. Code that looks at the Variant's type depends on this split.
	EXPECT_EQ(first_token("_").literal, Variant("_"));
	EXPECT_EQ(first_token("var").literal.get_type(), Variant::STRING);
	EXPECT_EQ(first_token("speed").literal.get_type(), Variant::STRING_NAME);
}

TEST(VXScriptTokenizerText, IdentifierTablesAreUnicodeXid) {
	// The number of ranges and the outermost bounds pin both tables. A range that is lost, split
	// or merged changes the count, and a table cut at either end changes a bound.
	EXPECT_EQ(identifier_start_table.count, 685);
	EXPECT_EQ(identifier_continue_table.count, 800);
	EXPECT_EQ(identifier_start_table.ranges[0].first, char32_t(0x41));
	EXPECT_EQ(identifier_start_table.ranges[identifier_start_table.count - 1].last, char32_t(0x323AF));
	// The continue table begins at the digit 0 (0x30), the start table at the letter A (0x41),
	// because a digit may stand inside a name but not begin one.
	EXPECT_EQ(identifier_continue_table.ranges[0].first, char32_t(0x30));
	EXPECT_EQ(identifier_continue_table.ranges[identifier_continue_table.count - 1].last, char32_t(0xE01EF));
	// Unicode's XID_Start set leaves out the underscore, yet names in scripts may begin with it,
	// so it needs a check of its own.
	EXPECT_TRUE(is_unicode_identifier_start('_'));
	EXPECT_TRUE(is_unicode_identifier_start(0x4E2D));  // A CJK ideograph.
	EXPECT_FALSE(is_unicode_identifier_start(0x0660)); // Arabic-Indic digit zero: continue only.
	EXPECT_TRUE(is_unicode_identifier_continue(0x0660));
	// U+00B7, the middle dot, may continue an identifier and its neighbour U+00B8 may not. An
	// upper bound that is one too high would let the neighbour through.
	EXPECT_FALSE(is_unicode_identifier_continue(0x00B7 + 1));
}

TEST(VXScriptTokenizerText, SignsJoinNumbersOnlyWhereNoOperandPrecedes) {
	// The token before the sign decides, not the spacing. In `a -1` the name ends an operand, so
	// the minus stays a token of its own and the number is 1; a closing parenthesis and a constant
	// such as PI act likewise.
	EXPECT_EQ(line_tokens("a -1"), (Strings{ "Identifier(a)", "-", "Literal(int 1)" }));
	EXPECT_EQ(line_tokens("f() -1"), (Strings{ "Identifier(f)", "(", ")", "-", "Literal(int 1)" }));
	EXPECT_EQ(line_tokens("PI -1"), (Strings{ "PI", "-", "Literal(int 1)" }));
	EXPECT_EQ(line_tokens("a = -1"), (Strings{ "Identifier(a)", "=", "Literal(int -1)" }));
	// After a comma no operand precedes, so the plus is absorbed into the number and leaves no
	// trace in the value: `+2` is the integer 2.
	EXPECT_EQ(line_tokens("f(1, +2)"), (Strings{ "Identifier(f)", "(", "Literal(int 1)", ",", "Literal(int 2)", ")" }));
	// The sign must also be applied to prefixed numbers: -0x10 is one literal, -16, while after
	// `a` the same characters give a minus and 16.
	EXPECT_EQ(line_tokens("a = -0x10"), (Strings{ "Identifier(a)", "=", "Literal(int -16)" }));
	EXPECT_EQ(line_tokens("a -0x10"), (Strings{ "Identifier(a)", "-", "Literal(int 16)" }));
	EXPECT_EQ(line_tokens("a = +0b11"), (Strings{ "Identifier(a)", "=", "Literal(int 3)" }));
}

TEST(VXScriptTokenizerText, NumbersInEveryBaseWithSeparatorsAndTheirErrors) {
	// The expected list leaves out the closing newline and end of file, which line_tokens() checks
	// and removes for each row.
	struct Case {
		const char *source;
		Strings tokens;
	};
	// An error inside a number does not discard it: the literal with the digits read comes first
	// and the error follows, so `1__0` is 10 and then the error. With no digit after a prefix
	// there is no value, and the error stands alone. Scanning resumes where the number stopped:
	// `0b2` goes on with 2, and `0x1.5` with the float 0.5. In `1..5` the two points form the
	// range operator, so neither belongs to a number.
	const Case cases[] = {
		{ "1_000_000", { "Literal(int 1000000)" } },
		{ "1__0", { "Literal(int 10)", "Error(Multiple underscores cannot be adjacent in a numeric literal.)" } },
		{ "1_", { "Literal(int 1)" } },
		{ "0x1F", { "Literal(int 31)" } },
		{ "0XfF", { "Literal(int 255)" } },
		{ "0b101", { "Literal(int 5)" } },
		{ "0B1", { "Literal(int 1)" } },
		{ "0x_FF", { "Literal(int 255)", "Error(Unexpected underscore after \"0x\".)" } },
		{ "0X_1", { "Literal(int 1)", "Error(Unexpected underscore after \"0X\".)" } },
		{ "0x", { "Error(Expected hexadecimal digit after \"0x\".)" } },
		{ "0B", { "Error(Expected binary digit after \"0b\".)" } },
		{ "0b2", { "Error(Expected binary digit after \"0b\".)", "Literal(int 2)" } },
		{ "0x1.5", { "Literal(int 1)", "Error(Cannot use a decimal point in a hexadecimal number.)", "Literal(float 0.5)" } },
		{ "0b1.1", { "Literal(int 1)", "Error(Cannot use a decimal point in a binary number.)", "Literal(float 0.1)" } },
		{ "1.5", { "Literal(float 1.5)" } },
		{ "1e3", { "Literal(float 1000.0)" } },
		{ "1.e3", { "Literal(float 1000.0)" } },
		{ "2.5E+0_1", { "Literal(float 25.0)" } },
		{ "1.", { "Literal(float 1.0)" } },
		{ ".5", { "Literal(float 0.5)" } },
		{ "1..5", { "Literal(int 1)", "..", "Literal(int 5)" } },
		{ "1._5", { "Literal(float 1.5)", "Error(Unexpected underscore after decimal point.)" } },
		{ "1.2.3", { "Literal(float 1.2)", "Error(Cannot use a decimal point twice in a number.)", "Literal(float 0.3)" } },
		{ "12abc", { "Literal(int 12)", "Error(Invalid numeric notation.)", "Identifier(abc)" } },
		{ "1e ", { "Literal(float 1.0)", "Error(Expected exponent value after \"e\".)" } },
		{ "9223372036854775807", { "Literal(int 9223372036854775807)" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		EXPECT_EQ(line_tokens(c.source), c.tokens);
	}

	// Errors inside a number point at the code point where they were found.
	const std::vector<VXToken> tokens = scan_text("x = 0x_1");
	// The tokens are x, =, the literal 1 and the error, which puts the error at index 3. The fatal
	// check comes first because the lines below index into the vector.
	ASSERT_GE(tokens.size(), 4u);
	EXPECT_EQ(tokens[3].type, VXToken::TK_ERROR);
	// Columns count from 1: the 0 is at column 5, the x at 6 and the underscore at 7. The end
	// column is one past the character, hence 8.
	EXPECT_EQ(tokens[3].start_column, 7);
	EXPECT_EQ(tokens[3].end_column, 8);
}

TEST(VXScriptTokenizerText, StringsWithEveryEscapeAndPrefix) {
	struct Case {
		const char32_t *source;
		const char32_t *value;
	};
	const Case cases[] = {
		{ U"\"a\\tb\"", U"a\tb" },
		{ U"'\\a\\b\\f\\n\\r\\t\\v'", U"\a\b\f\n\r\t\v" },
		{ U"\"\\\"\\'\\\\\"", U"\"'\\" },
		{ U"\"\\u00E9\\u00e9\"", U"\u00E9\u00E9" },
		{ U"\"\\U01F600\"", U"\U0001F600" },
		{ U"\"\\uD83D\\uDE00\"", U"\U0001F600" },
		{ U"\"a\\\nb\"", U"ab" },
		{ U"\"a\\\r\nb\"", U"ab" },
		{ U"\"a\nb\"", U"a\nb" },
		{ U"r\"a\\\"b\"", U"a\\\"b" },
		{ U"r'a\\nb'", U"a\\nb" },
		{ U"r'\\\\'", U"\\\\" },
		{ U"\"\"\"a\"b\"\"\"", U"a\"b" },
		{ U"'''a\nb'''", U"a\nb" },
		{ U"''", U"" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(str32(c.source)));
		const std::vector<VXToken> tokens = scan_text(str32(c.source));
		ASSERT_EQ(tokens[0].type, VXToken::TK_LITERAL) << token_text(tokens[0]);
		EXPECT_EQ(tokens[0].literal.get_type(), Variant::STRING);
		EXPECT_EQ(text(tokens[0].literal), text(str32(c.value)));
		// An error raised inside a string follows its literal, so a newline directly behind the
		// literal shows that the string raised none.
		EXPECT_EQ(tokens[1].type, VXToken::TK_NEWLINE) << token_text(tokens[1]);
	}

	// The prefix picks the type of the literal: & gives a StringName and ^ a NodePath. It is left
	// out of the value but kept in the token's source, together with the quotes.
	const VXToken name = first_token("&'node'");
	EXPECT_EQ(name.literal.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(text(name.literal), "node");
	const VXToken path = first_token("^\"a/b\"");
	EXPECT_EQ(path.literal.get_type(), Variant::NODE_PATH);
	EXPECT_EQ(NodePath(path.literal), NodePath("a/b"));
	EXPECT_EQ(text(path.source), "^\"a/b\"");

	// The string covers two lines. On the second, b, c and the closing quote take columns 1 to 3
	// and a blank column 4, so x starts at 5: the column count restarts after a line feed inside a
	// string.
	const std::vector<VXToken> multiline = scan_text("\"a\nbc\" x");
	EXPECT_EQ(multiline[0].start_line, 1);
	EXPECT_EQ(multiline[0].end_line, 2);
	EXPECT_EQ(multiline[0].leftmost_column, 1);
	EXPECT_EQ(multiline[1].start_line, 2);
	EXPECT_EQ(multiline[1].start_column, 5);
}

TEST(VXScriptTokenizerText, StringErrorsKeepTheLiteralOrEndIt) {
	struct Case {
		const char32_t *source;
		Strings tokens;
	};
	const Case cases[] = {
		{ U"\"abc", { "Error(Unterminated string.)" } },
		{ U"\"abc\\", { "Error(Unterminated string.)" } },
		{ U"'''abc''", { "Error(Unterminated string.)" } },
		{ U"r'a\\", { "Error(Unterminated string.)" } },
		{ U"\"\\u12", { "Error(Unterminated string.)" } },
		{ U"\"a\\qb\"", { "Literal(String ab)", "Error(Invalid escape in string.)" } },
		{ U"\"\\u12x4\"", { "Literal(String x4)", "Error(Invalid hexadecimal digit in unicode escape sequence.)" } },
		{ U"\"\\uD83Dz\"", { "Literal(String z)", "Error(Invalid UTF-16 sequence in string, unpaired lead surrogate)" } },
		{ U"\"\\uD83D\"", { "Literal(String )", "Error(Invalid UTF-16 sequence in string, unpaired lead surrogate)" } },
		{ U"\"\\uD83D\\n\"", { "Literal(String \n)", "Error(Invalid UTF-16 sequence in string, unpaired lead surrogate.)" } },
		{ U"\"\\uD83D\\uD83D\"", { "Literal(String )", "Error(Invalid UTF-16 sequence in string, unpaired lead surrogate.)" } },
		{ U"\"\\uDE00\"", { "Literal(String )", "Error(Invalid UTF-16 sequence in string, unpaired trail surrogate.)" } },
		{ U"\"a\u200Fb\"", { "Literal(String a\xE2\x80\x8F"
							 "b)",
								   "Error(Invisible text direction control character present in the string, escape it (\"\\u200f\") to avoid confusion.)" } },
		{ U"r\"\u202A\"", { "Literal(String \xE2\x80\xAA)", "Error(Invisible text direction control character present in the string, use regular string literal instead of r-string.)" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(str32(c.source)));
		Strings tokens = scan_texts(str32(c.source));
		// The length is checked before the cut: resize() on a shorter vector would pad it with
		// empty texts and blur the failure message.
		ASSERT_GE(tokens.size(), c.tokens.size());
		// What follows the listed tokens is not compared, since after an unterminated string or a
		// run of errors the rest of the stream is not the point here.
		tokens.resize(c.tokens.size());
		EXPECT_EQ(tokens, c.tokens);
	}

	// An invalid escape points at its backslash.
	const std::vector<VXToken> tokens = scan_text("x = \"\\q\"");
	EXPECT_EQ(tokens[3].type, VXToken::TK_ERROR);
	// The opening quote is at column 5 and the backslash at 6, so the error marks the escape and
	// not the start of the string.
	EXPECT_EQ(tokens[3].start_column, 6);
}

TEST(VXScriptTokenizerText, IndentationBecomesIndentAndDedentTokens) {
	// One expected list serves both sources below, one indented with spaces and one with tabs,
	// because the tokens count levels and not widths. The two Dedents before d close both levels
	// at once.
	const Strings expected = {
		"Identifier(a)",
		"Newline",
		"Indent",
		"Identifier(b)",
		"Newline",
		"Indent",
		"Identifier(c)",
		"Newline",
		"Dedent",
		"Dedent",
		"Identifier(d)",
		"Newline",
		"End of file",
	};
	// Blank and comment lines say nothing, whatever their indentation.
	EXPECT_EQ(scan_texts("a\n    b\n\n  # note\n        c\n\n\nd\n"), expected);
	// The comment and the blank line at the top give no newline token, as no statement comes
	// before them, and the unindented comment before d adds nothing to the stream.
	EXPECT_EQ(scan_texts("# head\n\na\n\tb\n\t\tc\n# tail\nd"), expected);

	// At the end every open level closes after the final newline, which comes without a
	// line feed too.
	EXPECT_EQ(scan_texts("a\n  b\n    c"), (Strings{ "Identifier(a)", "Newline", "Indent", "Identifier(b)", "Newline", "Indent", "Identifier(c)", "Newline", "Dedent", "Dedent", "End of file" }));
	// An empty text has no newline before its end, unlike a text of blank and comment lines, so
	// line_tokens() cannot be used for it.
	EXPECT_EQ(scan_texts(""), (Strings{ "End of file" }));
	// The end of the text ends a line, even one that only held a comment.
	EXPECT_EQ(scan_texts("\n\n# only\n"), (Strings{ "Newline", "End of file" }));

	// A dedent to a width between two levels closes the deeper ones and opens its own.
	EXPECT_EQ(scan_texts("a\n    b\n        c\n  d\n"),
			(Strings{ "Identifier(a)", "Newline", "Indent", "Identifier(b)", "Newline", "Indent", "Identifier(c)", "Newline",
					"Error(Unindent doesn't match the previous indentation level.)", "Dedent", "Dedent", "Identifier(d)", "Newline", "Dedent", "End of file" }));
}

TEST(VXScriptTokenizerText, MixedIndentationIsReported) {
	// One tab, then four spaces: the same width, but not the file's indentation character.
	EXPECT_EQ(scan_texts("a\n\tb\n    c\n"),
			(Strings{ "Identifier(a)", "Newline", "Indent", "Identifier(b)", "Newline",
					"Error(Used space character for indentation instead of tab as used before in the file.)", "Identifier(c)", "Newline", "Dedent", "End of file" }));
	// The error comes before the Indent and does not replace it: the line still opens its level,
	// and the end of the text closes it again.
	EXPECT_EQ(scan_texts("a\n\t b\n"),
			(Strings{ "Identifier(a)", "Newline", "Error(Mixed use of tabs and spaces for indentation.)", "Indent", "Identifier(b)", "Newline", "Dedent", "End of file" }));

	const std::vector<VXToken> tokens = scan_text("a\n\t b\n");
	// The error covers the whole indentation: the tab fills columns 1 to 4 and the space column 5,
	// so the rightmost column, one past the end, is 6.
	EXPECT_EQ(tokens[2].start_line, 2);
	EXPECT_EQ(tokens[2].start_column, 1);
	EXPECT_EQ(tokens[2].rightmost_column, 6);

	// In multiline mode the line's indentation changes nothing and is not checked.
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source_code("f(a,\n\t b)\n");
	tokenizer.set_multiline_mode(true);
	// No newline appears, not even before the end of file, although the text ends in a line feed.
	// The reader of compiled scripts differs here and does give a final one.
	EXPECT_EQ(token_texts(scan_all(tokenizer)), (Strings{ "Identifier(f)", "(", "Identifier(a)", ",", "Identifier(b)", ")", "End of file" }));
}

TEST(VXScriptTokenizerText, LineContinuationAndLineEnds) {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a = 1 + \\\n      2\nb = 3 \\\r\n  + 4\n");
	// The continued lines are indented, yet no Indent comes out: what follows a continuation
	// belongs to the statement already begun. A carriage return before the line feed is accepted
	// after the backslash.
	EXPECT_EQ(token_texts(scan_all(tokenizer)),
			(Strings{ "Identifier(a)", "=", "Literal(int 1)", "+", "Literal(int 2)", "Newline", "Identifier(b)", "=", "Literal(int 3)", "+", "Literal(int 4)", "Newline", "End of file" }));
	ASSERT_EQ(tokenizer.get_continuation_lines().size(), 2);
	EXPECT_EQ(tokenizer.get_continuation_lines()[0], 2);
	EXPECT_EQ(tokenizer.get_continuation_lines()[1], 4);

	// The end of the text ends a continued line too.
	EXPECT_EQ(scan_texts("a + \\\n  "), (Strings{ "Identifier(a)", "+", "Newline", "End of file" }));
	// The error takes the place of the backslash alone, and scanning goes on behind it, so b is
	// still found.
	EXPECT_EQ(line_tokens("a \\ b"), (Strings{ "Identifier(a)", "Error(Expected new line after \"\\\".)", "Identifier(b)" }));
	// The carriage return is reported twice, first by the continuation that wanted a line feed and
	// then as a stray character when it is scanned itself.
	EXPECT_EQ(line_tokens("a \\\rb"), (Strings{ "Identifier(a)", "Error(Unexpected carriage return character.)", "Error(Stray carriage return character in source code.)", "Identifier(b)" }));
	EXPECT_EQ(scan_texts("a\r\nb\r\n"), (Strings{ "Identifier(a)", "Newline", "Identifier(b)", "Newline", "End of file" }));
	EXPECT_EQ(line_tokens("a \r b"), (Strings{ "Identifier(a)", "Error(Stray carriage return character in source code.)", "Identifier(b)" }));
	EXPECT_EQ(line_tokens("a # comment"), (Strings{ "Identifier(a)" }));
	EXPECT_EQ(line_tokens("a; b"), (Strings{ "Identifier(a)", ";", "Identifier(b)" }));

	// Thousands of continued lines in a row are one token's look-ahead, not a deep recursion.
	String continued = "a";
	// The count is high enough that a scan calling itself for each continuation would risk running
	// out of stack.
	for (int i = 0; i < 20000; i++) {
		continued += " \\\n";
	}
	continued += "b";
	EXPECT_EQ(line_tokens(continued), (Strings{ "Identifier(a)", "Identifier(b)" }));
}

TEST(VXScriptTokenizerText, OperatorsAndPunctuation) {
	EXPECT_EQ(line_tokens("< <= > >= == != and or not && || ! & | ~ ^ << >>"),
			(Strings{ "<", "<=", ">", ">=", "==", "!=", "and", "or", "not", "&&", "||", "!", "&", "|", "~", "^", "<<", ">>" }));
	EXPECT_EQ(line_tokens("+ - * ** / % = += -= *= **= /= %= <<= >>= &= |= ^="),
			(Strings{ "+", "-", "*", "**", "/", "%", "=", "+=", "-=", "*=", "**=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^=" }));
	EXPECT_EQ(line_tokens("[]{}(),;. .. : $ -> ` ?"),
			(Strings{ "[", "]", "{", "}", "(", ")", ",", ";", ".", "..", ":", "$", "->", "`", "?" }));
	// The longest operator wins from the left: `<<` is taken first, and one `<` remains.
	EXPECT_EQ(line_tokens("<<<"), (Strings{ "<<", "<" }));
	// Seven or more of the same character make one marker, so the nine > below are a single token.
	// Six = fall short and are read as three `==`.
	EXPECT_EQ(line_tokens("<<<<<<< HEAD"), (Strings{ "VCS conflict marker", "Identifier(HEAD)" }));
	EXPECT_EQ(line_tokens("======="), (Strings{ "VCS conflict marker" }));
	EXPECT_EQ(line_tokens(">>>>>>>>> b"), (Strings{ "VCS conflict marker", "Identifier(b)" }));
	EXPECT_EQ(line_tokens("======"), (Strings{ "==", "==", "==" }));

	// A no-break space is not skipped like a blank but reported by its code point. For a visible
	// character the message shows the character as well.
	EXPECT_EQ(line_tokens(str32(U"a\u00A0b")), (Strings{ "Identifier(a)", "Error(Invalid white space character U+00A0.)", "Identifier(b)" }));
	EXPECT_EQ(line_tokens(str32(U"\u00A7")), (Strings{ "Error(Invalid character \"\xC2\xA7\" (U+00A7).)" }));
	EXPECT_EQ(line_tokens(str32(U"\u3000")), (Strings{ "Error(Invalid white space character U+3000.)" }));
}

TEST(VXScriptTokenizerText, BracketsAreMatched) {
	EXPECT_EQ(line_tokens("f([{a}])"), (Strings{ "Identifier(f)", "(", "[", "{", "Identifier(a)", "}", "]", ")" }));
	// The error replaces the closing bracket's own token, so whoever reads the stream sees the
	// opening bracket followed by an error and no closer.
	EXPECT_EQ(line_tokens("(]"), (Strings{ "(", "Error(Closing \"]\" doesn't match the opening \"(\".)" }));
	// The mismatched opener is dropped, so the next closer has nothing to close.
	EXPECT_EQ(line_tokens("(])"), (Strings{ "(", "Error(Closing \"]\" doesn't match the opening \"(\".)", "Error(Closing \")\" doesn't have an opening counterpart.)" }));
	EXPECT_EQ(line_tokens(")"), (Strings{ "Error(Closing \")\" doesn't have an opening counterpart.)" }));
}

TEST(VXScriptTokenizerText, AnnotationsKeepTheirAt) {
	// The at sign is part of the annotation's name, so a lookup by name must include it.
	EXPECT_EQ(line_tokens("@export_range(1, 2) var x"),
			(Strings{ "Annotation(@export_range)", "(", "Literal(int 1)", ",", "Literal(int 2)", ")", "var", "Identifier(x)" }));
	EXPECT_EQ(first_token("@tool").literal.get_type(), Variant::STRING_NAME);
	// Without a name behind it the at sign still gives an annotation token, holding just `@`. The
	// error follows, and the word after the blank is scanned as usual.
	EXPECT_EQ(line_tokens("@ x"), (Strings{ "Annotation(@)", "Error(Expected annotation identifier after \"@\".)", "Identifier(x)" }));
}

TEST(VXScriptTokenizerText, PositionsAndTheCursor) {
	std::vector<VXToken> tokens = scan_text("if a:\n\tcall(b)\n");
	// "call" follows one tab, which is four columns wide.
	EXPECT_EQ(tokens[5].type, VXToken::TK_IDENTIFIER);
	// Before `call` come if, a, the colon, the newline and the Indent, hence index 5. It starts at
	// column 5 and has four letters, so its end column is 9.
	EXPECT_EQ(tokens[5].start_line, 2);
	EXPECT_EQ(tokens[5].start_column, 5);
	EXPECT_EQ(tokens[5].end_column, 9);
	EXPECT_EQ(text(tokens[5].source), "call");
	EXPECT_EQ(tokens[4].type, VXToken::TK_INDENT);
	EXPECT_EQ(text(tokens[4].source), "\t");
	// With no cursor set, tokens report position -1 and no place.
	EXPECT_EQ(tokens[0].cursor_position, -1);
	EXPECT_EQ(tokens[0].cursor_place, VXToken::CURSOR_NONE);

	struct Case {
		int column;
		int position;
		VXToken::CursorPlace place;
	};
	// `speed` fills columns 3 to 7, so the position is the column minus 3. Column 10 is right
	// before the = and still belongs to the word, at 10 - 3 = 7, while 11 is behind the = and no
	// longer does.
	const Case cases[] = {
		{ 3, 0, VXToken::CURSOR_BEGINNING },
		{ 7, 4, VXToken::CURSOR_MIDDLE },
		{ 8, 5, VXToken::CURSOR_END },
		{ 10, 7, VXToken::CURSOR_END }, // In the blanks after the word.
		{ 11, -1, VXToken::CURSOR_NONE },
		{ 2, -1, VXToken::CURSOR_NONE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.column);
		VXScriptTokenizerText tokenizer;
		tokenizer.set_source_code("a\nb\n  speed  = 1\n");
		// The cursor is set before scanning, as the tokens carry their place when they come out of
		// the scan. A fresh tokenizer for each row keeps the rows apart.
		tokenizer.set_cursor_position(3, c.column);
		EXPECT_EQ(tokenizer.get_cursor_line(), 3);
		std::vector<VXToken> scanned = scan_all(tokenizer);
		// The fatal check makes sure that index 5 is the word itself, after a, b, their newlines
		// and the Indent.
		ASSERT_EQ(text(scanned[5].source), "speed");
		EXPECT_EQ(scanned[5].cursor_position, c.position);
		EXPECT_EQ(scanned[5].cursor_place, c.place);
	}

	VXScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a b\nc");
	// Column 3 is right before b. The scan of a ends ahead of it; the scan of b ends at column 4
	// and so passes it.
	tokenizer.set_cursor_position(1, 3);
	EXPECT_FALSE(tokenizer.is_past_cursor());
	tokenizer.scan();
	EXPECT_FALSE(tokenizer.is_past_cursor());
	tokenizer.scan();
	EXPECT_TRUE(tokenizer.is_past_cursor());
	EXPECT_TRUE(tokenizer.is_text());
}

TEST(VXScriptTokenizerText, ExpressionBlocksRestoreTheIndentation) {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a\n\tb\n");
	EXPECT_EQ(tokenizer.scan().type, VXToken::TK_IDENTIFIER);
	// Pushing sets the present indent levels aside, here just the margin. The Indent scanned next
	// belongs to the block, and popping brings back the levels from before.
	tokenizer.push_expression_indented_block();
	EXPECT_EQ(tokenizer.scan().type, VXToken::TK_NEWLINE);
	EXPECT_EQ(tokenizer.scan().type, VXToken::TK_INDENT);
	EXPECT_EQ(tokenizer.scan().type, VXToken::TK_IDENTIFIER);
	// The block's level is forgotten, so the end closes nothing.
	tokenizer.pop_expression_indented_block();
	EXPECT_EQ(token_texts(scan_all(tokenizer)), (Strings{ "Newline", "End of file" }));

	// Capturing starts after the matched pop, so the single report must come from the second one,
	// which finds nothing saved.
	ErrorCapture capture;
	tokenizer.pop_expression_indented_block();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"indent_stack_stack.is_empty()\" is true.");
}

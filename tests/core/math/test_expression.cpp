/*
 * Checks an expression evaluator stage by stage: text to tokens, tokens to a tree, tree to a
 * value, and then the same object called by name as a script would. Most checks are tables of a
 * text and its expected tokens, value or error, run through small helpers that build a new
 * Expression for each text. The tree is not inspected; its shape is inferred from results that
 * would differ under another grouping. The life cycle test instead keeps one object through failed
 * and successful calls, so its steps depend on their order.
 */
#include "core/math/expression.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/dictionary.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Expression: the tokens of its texts, the trees the parser folds them into (seen through
// their values), the evaluation over inputs and a base instance, every error text, the limits
// that keep hostile text from exhausting the stack, and the script interface.

struct ExpressionTestAccess {
	// The tokens of a text up to the end or the first error, as "NAME" or "NAME type:value".
	static std::string tokens(const String &p_text) {
		// Drives the scanner directly, without parse. A fresh Expression counts as having a parse
		// error, as ErrorsBetweenParseAndExecute shows, so error_set is cleared by hand first.
		Expression expression;
		expression.expression = p_text;
		expression.error_set = false;
		std::string out;
		// The bound ends the loop even if a scanner never reaches TK_EOF; a text with more than 64
		// tokens would come out cut short.
		for (int32_t guard = 0; guard < 64; guard++) {
			Expression::Token tk;
			const Error err = expression._get_token(tk);
			if (!out.empty()) {
				out += ", ";
			}
			out += Expression::get_token_name(tk.type);
			if (err != OK) {
				out += " " + text(expression.error_str);
				break;
			}
			if (tk.type == Expression::TK_EOF) {
				break;
			}
			// Operators carry no value and print as a bare name. A constant prints its value even
			// when that is Nil, so null shows as "CONSTANT Nil:<null>".
			if (tk.value.get_type() != Variant::NIL || tk.type == Expression::TK_CONSTANT) {
				out += " " + text(Variant::get_type_name(tk.value.get_type())) + ":" + text(tk.value.stringify());
			}
		}
		return out;
	}
};

namespace {

class ExprTarget : public Object {
	VXCLASS(ExprTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("f", &ExprTarget::f);
		ClassDB::bind_method("twice", &ExprTarget::twice);
		// The empty setter name leaves the property without a setter. Reads go through get_value,
		// which is why the bare name value evaluates to 7 further down.
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "", "get_value");
		ClassDB::bind_method("get_value", &ExprTarget::get_value);
	}

public:
	int32_t f_calls = 0;
	// Not const: it changes the object.
	bool f() {
		f_calls++;
		return true;
	}
	int64_t twice(int64_t p_value) const { return p_value * 2; }
	int64_t get_value() const { return 7; }
};

struct ExprCase {
	const char *text;
	Variant expected;
};

Vector<String> names(std::initializer_list<const char *> p_names) {
	Vector<String> out;
	for (const char *name : p_names) {
		out.push_back(name);
	}
	return out;
}

Array values(std::initializer_list<Variant> p_values) {
	Array out;
	for (const Variant &value : p_values) {
		out.push_back(value);
	}
	return out;
}

// Types must match as well as values, so an int 2 is not the same as a float 2.0; this is what
// lets a table tell 10 / 4 from 10 / 4.0. NaN is unequal to itself and needs its own case.
bool same(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && (p_a == p_b || (p_a.get_type() == Variant::FLOAT && std::isnan(double(p_a)) && std::isnan(double(p_b))));
}

// The value of a text, with x and y as inputs 1 and 2 unless given otherwise.
Variant eval(const String &p_text, const Array &p_inputs = values({ 1, 2 }), Object *p_base = nullptr, bool p_const_only = false) {
	Ref<Expression> expression;
	expression.instantiate();
	EXPECT_EQ(expression->parse(p_text, names({ "x", "y" })), OK) << text(p_text) << ": " << text(expression->get_error_text());
	const Variant result = expression->execute(p_inputs, p_base, false, p_const_only);
	EXPECT_FALSE(expression->has_execute_failed()) << text(p_text) << ": " << text(expression->get_error_text());
	return result;
}

// The parse error of a text, or "" when it parses.
std::string parse_error(const String &p_text) {
	Ref<Expression> expression;
	expression.instantiate();
	ErrorCapture capture; // "Yet another parser bug" is also reported.
	if (expression->parse(p_text, names({ "x", "y" })) == OK) {
		return "";
	}
	return text(expression->get_error_text());
}

// The evaluation error of a text, or "" when it evaluates.
std::string execute_error(const String &p_text, const Array &p_inputs = values({ 1, 2 }), Object *p_base = nullptr, bool p_const_only = false) {
	Ref<Expression> expression;
	expression.instantiate();
	EXPECT_EQ(expression->parse(p_text, names({ "x", "y" })), OK) << text(p_text);
	// Opened after the parse, so the count covers the evaluation alone.
	ErrorCapture capture;
	// The result is whatever the failing step left in it, so only the text is checked.
	expression->execute(p_inputs, p_base, false, p_const_only);
	EXPECT_EQ(capture.count(), 0u) << "show_error false prints nothing";
	if (!expression->has_execute_failed()) {
		return "";
	}
	return text(expression->get_error_text());
}

String repeat(const char *p_piece, int32_t p_count) {
	String out;
	for (int32_t i = 0; i < p_count; i++) {
		out += p_piece;
	}
	return out;
}

} // namespace

TEST(ExpressionTokenizer, TokensOfTexts) {
	// The longest operator wins, so "**" is one token while "* *" is two. A number ends at the
	// first character that cannot continue it: "0b12" gives 1 and then 2, and "1.2.3" gives 1.2
	// and then .3. A minus belongs to a number only inside an exponent, as in 1e-3. The index
	// after '$' wraps at 32 bits: 4294967297 is 2^32 + 1 and comes out as 1. Two surrogate escapes
	// join into one character, and half a pair is an error.
	const struct {
		const char *text;
		const char *tokens;
	} cases[] = {
		{ "", "EOF" },
		{ "   \t\n", "EOF" },
		{ "1+2", "CONSTANT int:1, OP ADD, CONSTANT int:2, EOF" },
		{ "1 + -2", "CONSTANT int:1, OP ADD, OP SUB, CONSTANT int:2, EOF" },
		{ "a and", "IDENTIFIER String:a, OP AND, EOF" },
		{ "<< <= < >> >= > ** * *", "OP SHIFT LEFT, OP LESS EQUAL, OP LESS, OP SHIFT RIGHT, OP GREATER EQUAL, OP GREATER, OP POW, OP MUL, OP MUL, EOF" },
		{ "&& & || | ^ ~ ! != == % /", "OP AND, OP BIT AND, OP OR, OP BIT OR, OP BIT XOR, OP BIT INVERT, OP NOT, OP NOT EQUAL, OP EQUAL, OP MOD, OP DIV, EOF" },
		{ "{}[](),:", "CURLY BRACKET OPEN, CURLY BRACKET CLOSE, BRACKET OPEN, BRACKET CLOSE, PARENTHESIS OPEN, PARENTHESIS CLOSE, COMMA, COLON, EOF" },
		{ "0x1F 0b101 .5 5. 1e3 1e-3", "CONSTANT int:31, CONSTANT int:5, CONSTANT float:0.5, CONSTANT float:5.0, CONSTANT float:1000.0, CONSTANT float:0.001, EOF" },
		{ "1e5-3", "CONSTANT float:100000.0, OP SUB, CONSTANT int:3, EOF" },
		{ "0b12", "CONSTANT int:1, CONSTANT int:2, EOF" },
		{ "1.2.3", "CONSTANT float:1.2, CONSTANT float:0.3, EOF" },
		{ "1.2.x", "CONSTANT float:1.2, PERIOD, IDENTIFIER String:x, EOF" },
		{ "1_000", "CONSTANT int:1, IDENTIFIER String:_000, EOF" },
		{ "1abc", "CONSTANT int:1, IDENTIFIER String:abc, EOF" },
		{ "'it\\'s' \"it's\" 'a\\\\b' '\\q'", "CONSTANT String:it's, CONSTANT String:it's, CONSTANT String:a\\b, CONSTANT String:q, EOF" },
		{ "'\\u00e9' '\\ud83d\\ude00' '\\U01F600' '\\t'", "CONSTANT String:\u00e9, CONSTANT String:\U0001F600, CONSTANT String:\U0001F600, CONSTANT String:\t, EOF" },
		{ "$0 $12", "OP INPUT int:0, OP INPUT int:12, EOF" },
		{ "$4294967297", "OP INPUT int:1, EOF" },
		{ "Vector2 Nil sin \u00e9t\u00e9 _x1 self in", "BASIC TYPE int:5, BASIC TYPE int:0, BUILTIN FUNC String:sin, IDENTIFIER String:\u00e9t\u00e9, IDENTIFIER String:_x1, SELF, OP IN, EOF" },
		{ "null true false PI TAU INF", "CONSTANT Nil:<null>, CONSTANT bool:true, CONSTANT bool:false, CONSTANT float:3.14159265358979, CONSTANT float:6.28318530717959, CONSTANT float:inf, EOF" },
		{ "not or and", "OP NOT, OP OR, OP AND, EOF" },
		{ "x.y", "IDENTIFIER String:x, PERIOD, IDENTIFIER String:y, EOF" },
		// Errors stop the scan at the first one.
		{ "x = 1", "IDENTIFIER String:x, ERROR Expected '='" },
		{ "a=>b", "IDENTIFIER String:a, ERROR Expected '='" },
		{ "=", "ERROR Expected '='" },
		{ "$", "ERROR Expected number after '$'" },
		{ "$x", "ERROR Expected number after '$'" },
		{ "'abc", "ERROR Unterminated String" },
		{ "'\\", "ERROR Unterminated String" },
		{ "'\\u12", "ERROR Unterminated String" },
		{ "'\\u12G4'", "ERROR Malformed hex constant in string" },
		{ "'\\ud83d'", "ERROR Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\ud83dx'", "ERROR Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\ud83d\\ud83d'", "ERROR Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\ud83d\\n'", "ERROR Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\ude00'", "ERROR Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "#", "ERROR Unexpected character." },
		{ "1 ? 2", "CONSTANT int:1, ERROR Unexpected character." },
		{ "@", "ERROR Unexpected character." },
		{ "\u007f", "ERROR Unexpected character." },
	};
	for (const auto &c : cases) {
		// The rows hold UTF-8, so they are decoded explicitly; otherwise the accented identifiers
		// would not be sure to arrive as single characters.
		EXPECT_EQ(ExpressionTestAccess::tokens(String::utf8(c.text)), c.tokens) << c.text;
	}
}

TEST(ExpressionTokenizer, NulEndsTheText) {
	// "a", NUL, "+1": the text goes on after the NUL, but the scan does not.
	String with_nul;
	// The size includes the terminator: five slots give the length of 4 asserted below.
	with_nul.resize(5);
	const char32_t chars[] = { 'a', 0, '+', '1', 0 };
	for (int32_t i = 0; i < 5; i++) {
		with_nul.ptrw()[i] = chars[i];
	}
	ASSERT_EQ(with_nul.length(), 4);
	EXPECT_EQ(ExpressionTestAccess::tokens(with_nul), "IDENTIFIER String:a, EOF");
	// The parser takes nothing after that end.
	with_nul.ptrw()[0] = 'x';
	// x is 1, so a result of 2 would mean that the "+1" behind the NUL had been read.
	EXPECT_TRUE(same(eval(with_nul), 1));
}

TEST(ExpressionTokenizer, NaNConstant) {
	EXPECT_TRUE(std::isnan(double(eval("NAN"))));
	// The escape of U+0000 adds nothing (String refuses it, with its own report).
	PrintCapture printed;
	Ref<Expression> expression;
	expression.instantiate();
	ASSERT_EQ(expression->parse("'a\\u0000b'"), OK);
	EXPECT_EQ(text(expression->execute()), "ab");
	ASSERT_EQ(printed.count(), 1u);
	EXPECT_NE(printed.last().text.find(U"NUL character"), std::u32string::npos);
}

TEST(ExpressionParser, PrioritiesAndGrouping) {
	// Each value rules out another grouping. 2 ** 3 ** 2 is 64 because it groups from the left;
	// from the right it would be 512. -2 ** 2 is -4 because the power binds tighter than the
	// minus. 1 | 2 == 3 is true because the bits are joined first, giving 3 == 3. 12 & 10 ^ 3 | 16
	// runs as 8, then 11, then 27. In "1 2" the parser stops after the first complete expression
	// and ignores the rest.
	const ExprCase cases[] = {
		{ "1 + 2 * 3", 7 },
		{ "1 - 2 - 3", -4 },
		{ "2 ** 3 ** 2", 64 },
		{ "-2 ** 2", -4 },
		{ "- - 2", 2 },
		{ "2 * -3", -6 },
		{ "not 1 == 2", true },
		{ "true and not false", true },
		{ "1 | 2 == 3", true },
		{ "1 << 2 + 1", 8 },
		{ "12 & 10 ^ 3 | 16", 27 },
		{ "~5", -6 },
		{ "-~5", 6 },
		{ "1 2", 1 },
		{ "x y", 1 },
		{ "2 in [1, 2]", true },
		{ "not 3 in [1, 2]", true },
		{ "7 % 4 * 2", 6 },
		{ "10 / 4", 2 },
		{ "10 / 4.0", 2.5 },
	};
	for (const ExprCase &c : cases) {
		EXPECT_TRUE(same(eval(c.text), c.expected)) << c.text << " gave " << text(eval(c.text).stringify());
	}
}

TEST(ExpressionParser, OperandsAndPostfixChains) {
	Dictionary one_pair;
	one_pair[1] = 2;
	// Trailing commas are accepted in arrays, dictionaries and calls. Indexing, member access and
	// method calls chain from left to right on any operand, literals included: {'a': [10,
	// 20]}.a[1] first reads the key a by name and then takes element 1, which is 20.
	const ExprCase cases[] = {
		{ "[1, 2,]", values({ 1, 2 }) },
		{ "[]", Array() },
		{ "{1: 2,}", one_pair },
		{ "{}", Dictionary() },
		{ "max(1, 5, 3,)", 5 },
		{ "Vector2(1, 2).x", 1.0 },
		{ "'abc'.length()", 3 },
		{ "Vector2(-1, 2).abs().x", 1.0 },
		{ "[[1, 2], [3, [4, 5]]][1][1][0]", 4 },
		{ "{'a': [10, 20]}.a[1]", 20 },
		{ "(1 + 2) * 3", 9 },
		{ "$1 - $0", 1 },
		{ "y", 2 },
		{ "'b' in {'a': 1}", false },
	};
	for (const ExprCase &c : cases) {
		const Variant result = eval(c.text);
		EXPECT_TRUE(same(result, c.expected)) << c.text << " gave " << text(result.stringify());
	}

	// The first equal input name wins.
	Ref<Expression> expression;
	expression.instantiate();
	ASSERT_EQ(expression->parse("x", names({ "x", "x" })), OK);
	EXPECT_EQ(int64_t(expression->execute(values({ 4, 5 }))), 4);
}

TEST(ExpressionParser, ErrorTexts) {
	// A unary operator may follow a binary one only if it binds tighter. 2 * -3 is therefore fine
	// elsewhere, but 2 ** -3 and x + not y are refused, as ** binds tighter than the minus and +
	// tighter than not. A unary operator straight after an operand, as in "x not y", leaves two
	// operands side by side and ends in the "parser bug" text. Argument counts of builtin
	// functions are already checked here, before any evaluation.
	const struct {
		const char *text;
		const char *error;
	} cases[] = {
		{ "", "Expected expression." },
		{ ")", "Expected expression." },
		{ "+x", "Expected expression." },
		{ "1 + * 2", "Expected expression." },
		{ "x and", "Expected expression." },
		{ "x or", "Expected expression." },
		{ "x in", "Expected expression." },
		{ "not", "Expected expression." },
		{ "(1", "Expected ')'" },
		{ "[1 2]", "Expected ',' or ']'" },
		{ "{1 2}", "Expected ':'" },
		{ "{1: 2 3}", "Expected ',' or '}'" },
		{ "f(1 2)", "Expected ',' or ')'" },
		{ "x[1", "Expected ']' at end of index." },
		{ "x.(", "Expected identifier after '.'" },
		{ "x.self", "Expected identifier after '.'" },
		{ "x.'a'", "Expected identifier after '.'" },
		{ "int 5", "Expected '('" },
		{ "sin 5", "Expected '('" },
		{ "sin(1, 2)", "Builtin func 'sin' expects 1 arguments." },
		{ "sin() + 1", "Builtin func 'sin' expects 1 arguments." },
		{ "2 ** -3", "Unexpected two consecutive operators." },
		{ "x + not y", "Unexpected two consecutive operators." },
		{ "x == not y", "Unexpected two consecutive operators." },
		{ "x not y", "Yet another parser bug...." },
		{ "x ! y", "Yet another parser bug...." },
		{ "x ~ y", "Yet another parser bug...." },
		// The first error of a parse is the one kept.
		{ "[1 2 'abc", "Expected ',' or ']'" },
		{ "x = = 2", "Expected '='" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(parse_error(c.text), c.error) << c.text;
	}
}

TEST(ExpressionParser, AdjacentOperandsAreReportedAsAFailure) {
	Ref<Expression> expression;
	expression.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(expression->parse("1 not 2"), ERR_INVALID_PARAMETER);
	// This failure shows up twice: as the return value of parse and as one report raised inside
	// _parse_expression.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "_parse_expression");
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
}

TEST(ExpressionParser, DepthLimitRefusesDeepNestingButNotLongChains) {
	const int32_t limit = Expression::MAX_DEPTH;
	// The outermost expression takes a level itself, so limit - 1 brackets still parse and limit
	// brackets do not. The bracket counts follow MAX_DEPTH, while the expected text spells out
	// 128; a new limit has to be matched in the text as well.
	EXPECT_EQ(parse_error(repeat("(", limit - 1) + "1" + repeat(")", limit - 1)), "");
	const std::string too_deep = "Expression nested too deeply (more than 128 levels of brackets, calls and indices).";
	EXPECT_EQ(parse_error(repeat("(", limit) + "1" + repeat(")", limit)), too_deep);
	// Hostile text of every nesting kind stops at the limit instead of exhausting the stack.
	EXPECT_EQ(parse_error(repeat("[", 100000)), too_deep);
	EXPECT_EQ(parse_error(repeat("{", 100000)), too_deep);
	EXPECT_EQ(parse_error(repeat("abs(", 100000)), too_deep);
	EXPECT_EQ(parse_error("x" + repeat("[x", 100000)), too_deep);
	EXPECT_EQ(parse_error(repeat("{x:", 100000)), too_deep);

	// Long flat chains parse: they nest nothing. Freeing their many nodes takes a loop.
	EXPECT_EQ(parse_error("1" + repeat(" + 1", 20000)), "");
	EXPECT_EQ(parse_error(repeat("-", 50000) + "1"), "");
	EXPECT_EQ(parse_error("x" + repeat(".y", 50000)), "");
}

TEST(ExpressionEvaluation, DepthLimitRefusesDeepTrees) {
	const int32_t limit = Expression::MAX_EVALUATION_DEPTH;
	// A chain of n additions is a tree n + 1 levels deep.
	EXPECT_TRUE(same(eval("1" + repeat(" + 1", limit - 2)), limit - 1));
	const std::string too_deep = "Expression too deep to evaluate (more than 512 levels).";
	EXPECT_EQ(execute_error("1" + repeat(" + 1", limit)), too_deep);
	// The same text parses in the test above. Parsing limits nesting and evaluation limits the
	// depth of the tree, so a flat chain can pass the first and still fail the second.
	EXPECT_EQ(execute_error(repeat("-", 50000) + "1"), too_deep);
	EXPECT_EQ(execute_error("'abc'" + repeat(".length()", 50000)), too_deep);
}

TEST(ExpressionEvaluation, InputsConstantsAndValues) {
	EXPECT_TRUE(same(eval("1 + 2"), 3));
	EXPECT_TRUE(same(eval("PI"), 3.141592653589793));
	EXPECT_TRUE(same(eval("x + y"), 3));
	EXPECT_TRUE(same(eval("$0", values({ 7 })), 7));
	EXPECT_TRUE(same(eval("null"), Variant()));

	// A repeated key keeps the last value.
	const Dictionary d = eval("{1: 'a', 1: 'b'}");
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(text(d[1]), "b");
}

TEST(ExpressionEvaluation, ErrorTexts) {
	// An unknown name such as z is no parse error: it is read as a member of the base instance, so
	// without one it fails with the same text as self. The index 2147483648 wraps to the lowest
	// 32-bit value, and a negative index is refused like one past the end. A unary operator is
	// evaluated with Nil as its second operand, which is why the text for -'a' names Nil.
	const struct {
		const char *text;
		Array inputs;
		const char *error;
	} cases[] = {
		{ "x + y", values({ 1 }), "Invalid input 1 (not passed) in expression" },
		{ "$3", values({ 7 }), "Invalid input 3 (not passed) in expression" },
		{ "$2147483648", values({ 7 }), "Invalid input -2147483648 (not passed) in expression" },
		{ "self", Array(), "self can't be used because instance is null (not passed)" },
		{ "z", Array(), "self can't be used because instance is null (not passed)" },
		{ "z(1)", Array(), "self can't be used because instance is null (not passed)" },
		{ "-'a'", Array(), "Invalid operands to operator unary-, String and Nil." },
		{ "1 + 'a'", Array(), "Invalid operands to operator +, int and String." },
		{ "(1)[0]", Array(), "Invalid index of type int for base type int" },
		{ "(1).x", Array(), "Invalid named index 'x' for base type int" },
		{ "Vector2(1, 2, 3)", Array(), "Invalid arguments to construct 'Vector2'" },
		{ "'a'.nope()", Array(), "On call to 'nope':" },
		{ "'a'.repeat()", Array(), "On call to 'repeat':" },
		// The first failure in evaluation order wins.
		{ "[1 + 'a', $9]", Array(), "Invalid operands to operator +, int and String." },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(execute_error(c.text, c.inputs), c.error) << c.text;
	}
	const std::string failed = execute_error("abs('a')");
	// Only the prefix is fixed; the size check then asks for some detail after it without tying
	// the test to its wording.
	EXPECT_EQ(failed.rfind("Builtin call failed: ", 0), 0u) << failed;
	EXPECT_GT(failed.size(), std::string("Builtin call failed: ").size());
}

TEST(ExpressionEvaluation, BaseInstanceAndConstCallsOnly) {
	// Registration has to come before the first evaluation, since the names value, twice and f are
	// looked up through the class's bindings.
	ClassDB::register_class<ExprTarget>();
	ExprTarget target;

	// Bare names and calls go to the base instance; there is no short-circuit.
	EXPECT_TRUE(same(eval("value", Array(), &target), 7));
	EXPECT_TRUE(same(eval("twice(value)", Array(), &target), 14));
	EXPECT_TRUE(same(eval("self.twice(4)", Array(), &target), 8));
	EXPECT_TRUE(same(eval("false and f()", Array(), &target), false));
	// The left side already decides the result, yet f has run once: both operands of "and" are
	// evaluated.
	EXPECT_EQ(target.f_calls, 1);

	// Constant calls only: const methods still run, the others fail and are not run.
	EXPECT_TRUE(same(eval("twice(3)", Array(), &target, true), 6));
	EXPECT_EQ(execute_error("f()", Array(), &target, true), "On call to 'f':");
	// Still 1 from the earlier call, which shows that the refused f was stopped before it ran and
	// not merely reported.
	EXPECT_EQ(target.f_calls, 1);
	EXPECT_EQ(execute_error("[1].append(2)", Array(), nullptr, true), "On call to 'append':");
	EXPECT_TRUE(same(eval("[1].size()", Array(), nullptr, true), 1));
	EXPECT_TRUE(same(eval("[1, 3].max()", Array(), nullptr, true), 3));
}

TEST(ExpressionEvaluation, ConstCallsOnlyAllowUtilityFunctionsWithoutEffects) {
	// Math, interpolation, plain conversions, text and type queries still run.
	EXPECT_TRUE(same(eval("lerp(0.0, 10.0, 0.5) + sqrt(4.0) + maxi(1, 2)", Array(), nullptr, true), 9.0));
	EXPECT_TRUE(same(eval("str(1, 'a') + type_string(typeof(x))", values({ 1 }), nullptr, true), "1aint"));
	EXPECT_TRUE(same(eval("bytes_to_var(var_to_bytes([1]))", Array(), nullptr, true), values({ 1 })));
	// This one takes its seed as an argument and leaves the shared random state alone, so constant
	// mode allows it while randi is refused.
	EXPECT_TRUE(same(eval("rand_from_seed(7) == rand_from_seed(7)", Array(), nullptr, true), true));

	// Anything with an effect or reaching objects fails by name, before its arguments are
	// evaluated: the random state stays as it was.
	eval("seed(12345)");
	const Variant expected_draw = eval("randi()");
	// Seeding again rewinds the generator to just before the expected draw. The refused list holds
	// both randi() and seed(1), so if either had run, the draw at the end would differ.
	eval("seed(12345)");
	const char *refused[] = {
		"randi()",
		"seed(1)",
		"print('x')",
		"push_error('x')",
		"instance_from_id(1)",
		"is_instance_id_valid(1)",
		"weakref(null)",
		"bytes_to_var_with_objects(PackedByteArray())",
		"str_to_var('1')",
		"rid_allocate_id()",
	};
	for (const char *call : refused) {
		// The function name is the part before the bracket: "print('x')" gives print.
		const String name = String(call).get_slice("(", 0);
		EXPECT_EQ(execute_error(call, Array(), nullptr, true), "Utility function '" + std::string(text(name)) + "' is not allowed in constant mode.") << call;
	}
	// append is refused in constant mode too. Had the arguments been evaluated first, the error
	// would name append instead of print.
	EXPECT_EQ(execute_error("print([1].append(2))", Array(), nullptr, true), "Utility function 'print' is not allowed in constant mode.");
	EXPECT_TRUE(same(eval("randi()"), expected_draw));

	// Outside constant mode they run as before.
	EXPECT_EQ(execute_error("str_to_var('1')"), "");
}

TEST(ExpressionLifeCycle, ErrorsBetweenParseAndExecute) {
	Ref<Expression> expression;
	expression.instantiate();

	// Fresh: no parse yet; reported whatever show_error says.
	{
		// Each capture lives in its own block, so its count covers that one call only.
		ErrorCapture capture;
		EXPECT_EQ(expression->execute(Array(), nullptr, false).get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"error_set\" is true. Returning: Variant()");
		// No parse has failed yet, so the error text is empty and nothing stands between the colon
		// and the full stop.
		EXPECT_EQ(capture.last().message, "There was previously a parse error: .");
	}
	// Being turned away for lack of a parsed tree is not an evaluation failure, so the flag stays
	// false.
	EXPECT_FALSE(expression->has_execute_failed());
	EXPECT_EQ(text(expression->get_error_text()), "");

	// A failure with show_error reports the message.
	ASSERT_EQ(expression->parse("x + 1", names({ "x" })), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(expression->execute(Array()).get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "execute");
		EXPECT_EQ(capture.last().error, "Condition \"p_show_error\" is true. Returning: Variant()");
		EXPECT_EQ(capture.last().message, "Invalid input 0 (not passed) in expression");
	}
	EXPECT_TRUE(expression->has_execute_failed());

	// A later success clears the flag but keeps the text of the earlier failure.
	EXPECT_EQ(int64_t(expression->execute(values({ 2 }))), 3);
	EXPECT_FALSE(expression->has_execute_failed());
	// The text alone therefore does not say whether the last call failed; has_execute_failed has
	// to be asked first.
	EXPECT_EQ(text(expression->get_error_text()), "Invalid input 0 (not passed) in expression");

	// A broken parse after a good one drops the tree; execute then reports the parse error.
	EXPECT_EQ(expression->parse("(1"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(text(expression->get_error_text()), "Expected ')'");
	{
		ErrorCapture capture;
		EXPECT_EQ(expression->execute(values({ 2 })).get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "There was previously a parse error: Expected ')'.");
	}
	// And a good parse clears the text.
	ASSERT_EQ(expression->parse("2"), OK);
	EXPECT_EQ(text(expression->get_error_text()), "");
}

TEST(ExpressionScriptApi, MethodsInOrderAndCalledByName) {
	ClassDB::register_class<Expression>();
	List<MethodInfo> methods;
	// The last argument limits the list to the class's own methods. The comparison below is
	// ordered, so binding them in another order fails it too.
	ClassDB::get_method_list("Expression", &methods, true);
	std::vector<std::string> method_names;
	for (const MethodInfo &method : methods) {
		method_names.push_back(text(method.name));
	}
	const std::vector<std::string> expected = { "parse", "execute", "has_execute_failed", "get_error_text" };
	EXPECT_EQ(method_names, expected);

	// The Ref takes hold of the new object and frees it at the end of the test.
	Ref<Expression> expression(Object::cast_to<Expression>(ClassDB::instantiate("Expression")));
	ASSERT_TRUE(expression.is_valid());
	Callable::CallError error;
	const Variant source = "a * 2";
	const Variant input_names = names({ "a" });
	// callp takes pointers to the arguments, so the Variants behind them must outlive the call.
	const Variant *parse_args[] = { &source, &input_names };
	EXPECT_EQ(int64_t(expression->callp("parse", parse_args, 2, error)), int64_t(OK));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	const Variant inputs = values({ 21 });
	const Variant *execute_args[] = { &inputs };
	// Only the inputs are passed; the remaining parameters fall back to their bound defaults. 21 *
	// 2 gives 42.
	EXPECT_EQ(int64_t(expression->callp("execute", execute_args, 1, error)), 42);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_FALSE(bool(expression->callp("has_execute_failed", nullptr, 0, error)));
}

#include "core/io/json.h"

#include "core/math/vector2.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct JsonParseOutcome {
	Error err;
	int32_t line;
	std::string message;
};

JsonParseOutcome json_parse_outcome(const String &p_text) {
	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(p_text);
	return { err, json->get_error_line(), text(json->get_error_message()) };
}

String json_nested_arrays(int32_t p_count) {
	String s;
	for (int32_t i = 0; i < p_count; i++) {
		s += "[";
	}
	for (int32_t i = 0; i < p_count; i++) {
		s += "]";
	}
	return s;
}

} // namespace

TEST(JSON, ParsesEveryKindOfValue) {
	Ref<JSON> json;
	json.instantiate();
	ASSERT_EQ(json->parse("{\"a\": [1, -2.5e1, true, false, null], \"b\": {\"c\": \"x\\u00e9\\ud83d\\ude00\\n\\/\"}, \"a\": 3}"), OK);
	const Dictionary d = json->get_data();
	ASSERT_EQ(d.size(), 2);
	EXPECT_EQ(text(String(d.keys()[0])), "a");	  // A repeated key keeps its first place.
	EXPECT_EQ(d["a"].get_type(), Variant::FLOAT); // Every number is a float.
	EXPECT_EQ(double(d["a"]), 3.0);
	const Dictionary inner = d["b"];
	EXPECT_EQ(String(inner["c"]), String::utf8("x\xc3\xa9\xf0\x9f\x98\x80\n/"));

	ASSERT_EQ(json->parse("[1, -2.5e1, true, false, null, -.5]"), OK);
	const Array a = json->get_data();
	ASSERT_EQ(a.size(), 6);
	EXPECT_EQ(double(a[1]), -25.0);
	EXPECT_EQ(a[2].get_type(), Variant::BOOL);
	EXPECT_EQ(a[4].get_type(), Variant::NIL);
	EXPECT_EQ(double(a[5]), -0.5);

	// One trailing comma is allowed in both containers.
	EXPECT_EQ(json->parse("[1,]"), OK);
	EXPECT_EQ(Array(json->get_data()).size(), 1);
	EXPECT_EQ(json->parse("{\"k\": 1,}"), OK);
	// An escaped NUL adds nothing.
	EXPECT_EQ(json->parse("\"a\\u0000b\""), OK);
	EXPECT_EQ(text(String(json->get_data())), "ab");
}

TEST(JSON, KeysRepeatedAcrossObjectsKeepTheirTextAndOrder) {
	// Enough distinct keys that many share a slot of the reader's key table, each object
	// listing them in another order, plus keys the table leaves alone (long, escaped) and
	// keys that differ only at the end.
	std::vector<std::string> keys;
	// 307 keys in all, a prime, so that each stride below visits every key once.
	for (int32_t i = 0; i < 302; i++) {
		keys.push_back("k" + std::to_string(i));
	}
	keys.push_back("");
	keys.push_back(std::string(80, 'L'));
	keys.push_back(std::string(80, 'L') + "x");
	keys.push_back("esc\\u00e9");
	keys.push_back("k1 ");
	ASSERT_EQ(keys.size(), 307u);
	const int32_t objects = 4;
	std::string doc = "[";
	for (int32_t o = 0; o < objects; o++) {
		doc += o > 0 ? ",{" : "{";
		for (size_t i = 0; i < keys.size(); i++) {
			const size_t k = (i * size_t(2 * o + 1) + size_t(o)) % keys.size();
			doc += i > 0 ? ",\"" : "\"";
			doc += keys[k] + "\":" + std::to_string(k);
		}
		doc += "}";
	}
	doc += "]";
	Ref<JSON> json;
	json.instantiate();
	ASSERT_EQ(json->parse(String::utf8(doc.data(), String::Size(doc.size()))), OK);
	const Array parsed = json->get_data();
	ASSERT_EQ(parsed.size(), objects);
	for (int32_t o = 0; o < objects; o++) {
		SCOPED_TRACE(o);
		const Dictionary d = parsed[o];
		const Array order = d.keys();
		ASSERT_EQ(order.size(), int32_t(keys.size()));
		for (size_t i = 0; i < keys.size(); i++) {
			const size_t k = (i * size_t(2 * o + 1) + size_t(o)) % keys.size();
			const std::string expected = keys[k] == "esc\\u00e9" ? "esc\xc3\xa9" : keys[k];
			ASSERT_EQ(text(String(order[int32_t(i)])), expected);
			ASSERT_EQ(double(d[order[int32_t(i)]]), double(k));
		}
	}
}

TEST(JSON, RepeatedValuesAndLongArraysKeepTheirTextAndOrder) {
	// Short values that the reader's value table mixes up unless it compares whole texts
	// (same length, same first, middle and last characters), the same texts written with
	// escapes, and arrays far longer than the reader keeps aside before storing, each element
	// holding nested arrays of its own.
	std::vector<std::string> values;
	for (int32_t i = 0; i < 300; i++) {
		std::string v = "a.b.c..z";
		v[1] = char('A' + i % 26);
		v[3] = char('A' + (i / 26) % 26);
		values.push_back(v);
	}
	values.push_back("");
	values.push_back(std::string(40, 'L'));
	std::string doc = "[";
	for (size_t i = 0; i < 3 * values.size(); i++) {
		const std::string &v = values[(i * 7) % values.size()];
		std::string written = v;
		if (i % 3 == 1 && !v.empty()) {
			written = "\\u00" + std::string(1, "0123456789abcdef"[(v[0] >> 4) & 15]) + std::string(1, "0123456789abcdef"[v[0] & 15]) + v.substr(1);
		}
		doc += i > 0 ? ",[\"" : "[\"";
		doc += written + "\",[" + std::to_string(i) + ",[]]]";
	}
	doc += "]";
	Ref<JSON> json;
	json.instantiate();
	ASSERT_EQ(json->parse(String::utf8(doc.data(), String::Size(doc.size()))), OK);
	const Array parsed = json->get_data();
	ASSERT_EQ(parsed.size(), int32_t(3 * values.size()));
	for (int32_t i = 0; i < parsed.size(); i++) {
		SCOPED_TRACE(i);
		const Array element = parsed[i];
		ASSERT_EQ(element.size(), 2);
		ASSERT_EQ(text(String(element[0])), values[(size_t(i) * 7) % values.size()]);
		const Array inner = element[1];
		ASSERT_EQ(inner.size(), 2);
		ASSERT_EQ(double(inner[0]), double(i));
		ASSERT_EQ(Array(inner[1]).size(), 0);
	}
}

TEST(JSON, ReportsEachFailureWithItsMessageAndLine) {
	struct Case {
		const char *text;
		Error err;
		int32_t line;
		const char *message;
	};
	const Case cases[] = {
		{ "", ERR_PARSE_ERROR, 0, "Unknown error getting token" },
		{ "   ", ERR_PARSE_ERROR, 0, "Expected value, got 'EOF'" },
		{ "[1,\n+2]", ERR_PARSE_ERROR, 1, "Unexpected character" },
		{ "\"abc", ERR_PARSE_ERROR, 0, "Unterminated string" },
		{ "\"a\\u12\"", ERR_PARSE_ERROR, 0, "Malformed hex constant in string" },
		{ "\"\\u12", ERR_PARSE_ERROR, 0, "Unterminated string" },
		{ "\"\\ud800x\"", ERR_PARSE_ERROR, 0, "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ud800\\u0041\"", ERR_PARSE_ERROR, 0, "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\udc00\"", ERR_PARSE_ERROR, 0, "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "\"\\v\"", ERR_PARSE_ERROR, 0, "Invalid escape sequence" },
		{ "\"\\", ERR_PARSE_ERROR, 0, "Unterminated string" },
		{ "[True]", ERR_PARSE_ERROR, 0, "Expected 'true', 'false', or 'null', got 'True'" },
		{ "[,1]", ERR_PARSE_ERROR, 0, "Expected value, got '',''" }, // The kind's name is quoted twice.
		{ "[1", ERR_PARSE_ERROR, 0, "Expected ']'" },
		{ "[1 2]", ERR_PARSE_ERROR, 0, "Expected ','" },
		{ "{\"a\":1", ERR_PARSE_ERROR, 0, "Expected '}'" },
		{ "{\"a\":1 \"b\"}", ERR_PARSE_ERROR, 0, "Expected '}' or ','" },
		{ "{1:2}", ERR_PARSE_ERROR, 0, "Expected key" },
		{ "{\"a\" 2}", ERR_PARSE_ERROR, 0, "Expected ':'" },
		{ "{\n\"a\":\n1}\n}", ERR_PARSE_ERROR, 3, "Expected 'EOF'" },
		{ "[-]", ERR_PARSE_ERROR, 0, "Expected ','" },
		{ "[1.2.3]", ERR_PARSE_ERROR, 0, "Unexpected character" }, // A second point ends the number.
		// A raw line feed inside a string counts as a line too, before an escape as after it.
		{ "\"a\nb\" x", ERR_PARSE_ERROR, 1, "Expected 'EOF'" },
		{ "\"a\nb\\t\nc\" x", ERR_PARSE_ERROR, 2, "Expected 'EOF'" },
		{ "[\"a\n\\tb", ERR_PARSE_ERROR, 1, "Unterminated string" },
		// Literals match whole words only.
		{ "[tru]", ERR_PARSE_ERROR, 0, "Expected 'true', 'false', or 'null', got 'tru'" },
		{ "[nulls]", ERR_PARSE_ERROR, 0, "Expected 'true', 'false', or 'null', got 'nulls'" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const JsonParseOutcome outcome = json_parse_outcome(c.text);
		EXPECT_EQ(outcome.err, c.err);
		EXPECT_EQ(outcome.line, c.line);
		EXPECT_EQ(outcome.message, c.message);
	}
}

TEST(JSON, NestingBeyondTheLimitFailsWithoutExhaustingTheStack) {
	EXPECT_EQ(json_parse_outcome(json_nested_arrays(1025)).err, OK);
	const JsonParseOutcome deep = json_parse_outcome(json_nested_arrays(1026));
	EXPECT_EQ(deep.err, ERR_OUT_OF_MEMORY);
	EXPECT_EQ(deep.message, "JSON structure is too deep");
	// Far beyond the limit: the parse stops at the limit rather than recursing further.
	EXPECT_EQ(json_parse_outcome(json_nested_arrays(200000)).err, ERR_OUT_OF_MEMORY);
}

TEST(JSON, StateFollowsEachParse) {
	Ref<JSON> json;
	json.instantiate();
	ASSERT_EQ(json->parse("[1]", true), OK);
	EXPECT_EQ(text(json->get_parsed_text()), "[1]");
	// A failure before the value is complete keeps the old data; the text is kept when asked.
	EXPECT_EQ(json->parse("\n[2", true), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_error_line(), 1);
	EXPECT_EQ(Array(json->get_data()).size(), 1);
	EXPECT_EQ(text(json->get_parsed_text()), "\n[2");
	// Trailing content resets the data.
	EXPECT_EQ(json->parse("[1] 2"), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);
	EXPECT_EQ(text(json->get_parsed_text()), "\n[2");
	// Success zeroes the line but keeps the old message.
	EXPECT_EQ(json->parse("true"), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(text(json->get_error_message()), "Expected 'EOF'");
	json->set_data(5);
	EXPECT_TRUE(json->get_parsed_text().is_empty());
}

TEST(JSON, ParseStringReportsFailures) {
	EXPECT_EQ(double(Array(JSON::parse_string("[1]"))[0]), 1.0);
	ErrorCapture capture;
	EXPECT_EQ(JSON::parse_string("{").get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Parse JSON failed. Error at line 0: Expected '}'");
}

TEST(JSON, StringifyWritesEveryTypeAndHonoursIndentAndSorting) {
	Array inner;
	inner.push_back(true);
	Array a;
	a.push_back(1);
	a.push_back(2.5);
	a.push_back(Variant());
	a.push_back(inner);
	EXPECT_EQ(text(JSON::stringify(a)), "[1,2.5,null,[true]]");
	EXPECT_EQ(text(JSON::stringify(a, "\t")), "[\n\t1,\n\t2.5,\n\tnull,\n\t[\n\t\ttrue\n\t]\n]");

	Dictionary d;
	d["b"] = 1;
	d["a"] = Dictionary();
	EXPECT_EQ(text(JSON::stringify(d)), "{\"a\":{},\"b\":1}");
	EXPECT_EQ(text(JSON::stringify(d, "  ", false)), "{\n  \"b\": 1,\n  \"a\": {\n\n  }\n}");
	// Unsorted text follows the insertion order, also of typed and read-only dictionaries and
	// of keys that are no strings.
	Dictionary typed;
	typed.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	typed["z"] = 1;
	typed["y"] = 2;
	typed.make_read_only();
	Dictionary mixed;
	mixed[3] = typed;
	mixed[Vector2(1, 2)] = Variant();
	mixed["a"] = false;
	EXPECT_EQ(text(JSON::stringify(mixed, "", false)), "{\"3\":{\"z\":1,\"y\":2},\"(1.0, 2.0)\":null,\"a\":false}");

	struct FloatCase {
		double value;
		bool full;
		const char *text;
	};
	const FloatCase floats[] = {
		{ 1.0, false, "1.0" },
		{ -0.0, false, "0.0" },
		{ 0.1, false, "0.1" },
		{ 1.0 / 3.0, false, "0.333333333333333" },
		{ 1.0 / 3.0, true, "0.333333333333333315" },
		{ 1e20, false, "100000000000000000000.0" },
		{ 1e-20, false, "0.00000000000000000001" },
		{ NAN, false, "nan" },
		{ -INFINITY, false, "-inf" },
	};
	for (const FloatCase &c : floats) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(text(JSON::stringify(c.value, "", true, c.full)), c.text);
	}
	// Other types are written as their text, escaped.
	// The vertical tab becomes a six-character hex escape (valid JSON), from the engine's escaper.
	EXPECT_EQ(text(JSON::stringify(String("a\"\\\n\x0b"))), "\"a\\\"\\\\\\n\\u000b\"");
	// Every character the escaper changes, alone and between plain runs, as the engine's
	// escaper writes it.
	for (char32_t c = 0; c < 128; c++) {
		if (c == 0) {
			continue; // Text holds no NUL.
		}
		const char32_t inside[5] = { 'a', 'b', c, 'c', c };
		String alone;
		alone.copy_from_char32_array(inside + 2, 1);
		String mixed;
		mixed.copy_from_char32_array(inside, 5);
		for (const String &value : { alone, mixed }) {
			EXPECT_EQ(JSON::stringify(value), "\"" + value.json_escape() + "\"") << int(c);
		}
	}
	EXPECT_EQ(text(JSON::stringify(Vector2(1, 2))), "\"(1.0, 2.0)\"");
	EXPECT_EQ(text(JSON::stringify(String::utf8("caf\xc3\xa9"))), "\"caf\xc3\xa9\"");
	EXPECT_EQ(text(JSON::stringify(String())), "\"\"");
	// Integers, the extremes included.
	EXPECT_EQ(text(JSON::stringify(0)), "0");
	EXPECT_EQ(text(JSON::stringify(-42)), "-42");
	EXPECT_EQ(text(JSON::stringify(INT64_MAX)), "9223372036854775807");
	EXPECT_EQ(text(JSON::stringify(INT64_MIN)), "-9223372036854775808");
	PackedInt32Array packed;
	packed.push_back(3);
	EXPECT_EQ(text(JSON::stringify(packed)), "[3]");
}

namespace {

// The writer's float text, from the C library: the value rounded to 14 decimals less its
// decimal exponent (1 to 32), trailing zeros dropped but one digit kept after the point.
std::string json_reference_float_text(double p_value) {
	int32_t decimals = 14 - int32_t(std::floor(std::log10(std::fabs(p_value))));
	decimals = decimals < 1 ? 1 : (decimals > 32 ? 32 : decimals);
	char buffer[400];
	snprintf(buffer, sizeof(buffer), "%.*f", decimals, p_value);
	std::string out = buffer;
	while (out.size() > 1 && out.back() == '0') {
		out.pop_back();
	}
	if (out.back() == '.') {
		out += '0';
	}
	return out;
}

} // namespace

// The writer formats floats itself; its text must be the C library's rounding. The values are
// short decimals, doubles with every bit pattern of their mantissa, and neighbours of powers
// of ten, where the decimal exponent (and so the count of decimals) is easiest to get wrong.
TEST(JSON, StringifyWritesEveryFloatAsItsRoundedFixedText) {
	uint64_t state = 0x243f6a8885a308d3u;
	const auto next = [&state]() {
		state ^= state << 13;
		state ^= state >> 7;
		state ^= state << 17;
		return state;
	};
	std::vector<double> values;
	for (int32_t i = 0; i < 2000; i++) {
		const double scale = std::pow(10.0, double(int32_t(next() % 40) - 22));
		values.push_back(double(int64_t(next() % 2000001) - 1000000) / 1000.0 * scale); // Short.
		values.push_back((double(next() >> 11) / 9007199254740992.0 - 0.5) * scale);	// All 53 bits.
	}
	for (int32_t e = -20; e <= 16; e++) {
		const double power = std::pow(10.0, double(e));
		values.push_back(power);
		values.push_back(std::nextafter(power, 0.0));
		values.push_back(std::nextafter(power, INFINITY));
		values.push_back(-1.5 * power);
	}
	for (const double value : values) {
		if (value == 0.0 || value == std::trunc(value)) {
			continue; // Whole numbers have their own form.
		}
		ASSERT_EQ(text(JSON::stringify(value)), json_reference_float_text(value)) << value;
	}
}

TEST(JSON, NumbersBeyondTheDoubleRangeReadAsInfinityAndWriteAsBareWords) {
	// The text so written is not JSON: no reader takes the words back.
	ErrorCapture capture; // The number reader warns of the exponents.
	const Variant huge = Array(JSON::parse_string("[1e830, -1E-700]"));
	EXPECT_EQ(text(JSON::stringify(huge)), "[inf,0.0]");
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(json_parse_outcome("[inf]").message, "Expected 'true', 'false', or 'null', got 'inf'");
}

TEST(JSON, StringifyBreaksCyclesAndBoundsDepth) {
	ErrorCapture capture;
	Array a;
	a.push_back(a);
	EXPECT_EQ(text(JSON::stringify(a)), "[\"[...]\"]");
	EXPECT_EQ(capture.last().error, "Converting circular structure to JSON.");
	a.clear(); // Breaks the cycle so that the array can be freed.

	Dictionary d;
	d["self"] = d;
	EXPECT_EQ(text(JSON::stringify(d)), "{\"self\":\"{...}\"}");
	d.clear();

	// The same container side by side is no cycle.
	Array shared;
	shared.push_back(1);
	Array twice;
	twice.push_back(shared);
	twice.push_back(shared);
	capture.clear();
	EXPECT_EQ(text(JSON::stringify(twice)), "[[1],[1]]");
	EXPECT_EQ(capture.count(), 0u);

	// Cycles and shared siblings far below the top, where the path is searched through its
	// hash set as well as its first levels: a chain of 40 arrays whose innermost holds a shared
	// leaf twice and then loops back to a level of the chain.
	for (int32_t back_to : { 0, 10, 30, 39 }) {
		SCOPED_TRACE(back_to);
		std::vector<Array> chain(40);
		for (size_t i = 1; i < chain.size(); i++) {
			chain[i - 1].push_back(chain[i]);
		}
		Array leaf;
		leaf.push_back(7);
		chain.back().push_back(leaf);
		chain.back().push_back(leaf);
		chain.back().push_back(chain[size_t(back_to)]);
		capture.clear();
		const std::string written = text(JSON::stringify(chain[0]));
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Converting circular structure to JSON.");
		const std::string innermost = "[[7],[7],\"[...]\"]";
		EXPECT_EQ(written, std::string(39, '[') + innermost + std::string(39, ']'));
		chain.back().clear();
	}

	Array deep;
	Array cursor = deep;
	for (int32_t i = 0; i < 1100; i++) {
		Array next;
		cursor.push_back(next);
		cursor = next;
	}
	const String out = JSON::stringify(deep);
	EXPECT_EQ(capture.last().error, "JSON structure is too deep. Bailing.");
	EXPECT_NE(out.find("..."), -1);
}

TEST(JSON, NumbersReadAsTheNearestDouble) {
	const Array numbers = JSON::parse_string("[2.2250738585072011e-308, 9007199254740993, 0.0000000000000000000001, "
											 "1.7976931348623157e308, 4.9406564584124654e-324, 0.30000000000000004]");
	const double expected[] = { 2.2250738585072011e-308, 9007199254740992.0, 1e-22, 1.7976931348623157e308, 4.9406564584124654e-324,
		0.1 + 0.2 };
	ASSERT_EQ(size_t(numbers.size()), std::size(expected));
	for (int32_t i = 0; i < numbers.size(); i++) {
		EXPECT_EQ(double(numbers[i]), expected[i]) << i;
	}
}

TEST(JSON, ParseAndStringifyRoundTripWithFullPrecision) {
	Dictionary d;
	d["n"] = 0.1 + 0.2;
	d["s"] = String::utf8("\xf0\x9f\x98\x80 \t\x01");
	Array list;
	list.push_back(-123456789.125);
	list.push_back(false);
	d["l"] = list;
	Ref<JSON> json;
	json.instantiate();
	ASSERT_EQ(json->parse(JSON::stringify(d, "\t", false, true)), OK);
	EXPECT_EQ(JSON::stringify(json->get_data(), "", false, true), JSON::stringify(d, "", false, true));
	EXPECT_EQ(double(Dictionary(json->get_data())["n"]), 0.1 + 0.2);
}

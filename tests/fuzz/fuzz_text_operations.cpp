// Fuzz target for the text operations scripts apply to text they did not write: NodePath
// parsing, colour names and codes, hexadecimal and binary numbers, slicing, and sprintf with
// arbitrary formats and values.
//
// The first byte chooses the operation; for slicing and sprintf the next eight bytes give a
// number (a start, or a width and precision value). The rest are raw 32-bit values written
// straight into a String, bypassing every check: text built in place, or decoded from UTF-16,
// can hold surrogates, U+0000 and values past U+10FFFF. Beyond never crashing, hanging or
// overflowing:
// - NodePath keeps every character of its names and reports nothing, and each name is a
//   piece of the text;
// - Color::from_string and lookup_named_color report nothing;
// - substr gives no more characters than the text has after the start;
// - sprintf's result is bounded: no width or precision may ask for billions of characters.

#include "tests/fuzz/fuzz_support.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/os/error_macros.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <cmath>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

int32_t text_reports = 0;

void count_text_report(void *, const char *, const char *, int32_t, const char *, const char *, bool, ErrorReportType) {
	text_reports++;
}

int64_t take_int64(FuzzInput &r_input) {
	uint64_t value = 0;
	for (int i = 0; i < 8; i++) {
		value = (value << 8) | r_input.take_byte();
	}
	return int64_t(value);
}

String raw_text(const uint8_t *p_bytes, size_t p_size) {
	const String::Size count = String::Size(p_size / 4);
	String text;
	if (count == 0 || text.resize(count + 1) != OK) {
		return text;
	}
	char32_t *chars = text.ptrw();
	for (String::Size i = 0; i < count; i++) {
		uint32_t value;
		memcpy(&value, p_bytes + 4 * i, 4);
		chars[i] = char32_t(value);
	}
	chars[count] = 0;
	return text;
}

void fuzz_node_path(const String &p_text) {
	const NodePath path(p_text);
	for (int32_t i = 0; i < path.get_name_count(); i++) {
		FUZZ_CHECK(p_text.find(String(path.get_name(i))) >= 0);
	}
	for (int32_t i = 0; i < path.get_subname_count(); i++) {
		FUZZ_CHECK(p_text.find(String(path.get_subname(i))) >= 0);
	}
}

void fuzz_sprintf(const String &p_format, int64_t p_number) {
	// Values that reach the extremes of widths, precisions and conversions.
	const double inf = std::numeric_limits<double>::infinity();
	const Variant pool[] = { Variant(p_number), Variant(double(p_number)), Variant(-inf), Variant(inf), Variant(INT64_MIN), Variant(1.5), Variant("x"), Variant(Vector2(1, 2)) };
	Array values;
	for (int i = 0; i < 4; i++) {
		values.push_back(pool[uint64_t(p_number >> (8 * i)) % (sizeof(pool) / sizeof(pool[0]))]);
	}
	// Short formats: each conversion may rightly fill megabytes, and a long format of them
	// would only measure the machine's memory.
	const String format = p_format.substr(0, 48);
	bool error = false;
	const String result = format.sprintf(values, &error);
	// No width or precision exceeds 2^20 characters; %v writes four of them.
	FUZZ_CHECK(result.length() <= (format.length() + 1) * 4 * ((int64_t(1) << 20) + 400));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool ready = false;
	static ErrorHandlerEntry handler;
	if (!ready) {
		handler.errfunc = count_text_report;
		add_error_handler(&handler);
		ready = true;
	}
	FuzzInput input(p_data, p_size);
	const uint8_t operation = input.take_byte() % 5;
	const int64_t number = (operation == 3 || operation == 4) ? take_int64(input) : 0;
	const String text = raw_text(input.rest(), input.rest_size());

	text_reports = 0;
	switch (operation) {
		case 0:
			fuzz_node_path(text);
			FUZZ_CHECK(text_reports == 0 || text.contains("::"));
			break;
		case 1: {
			const Color fallback(0.25f, 0.5f, 0.75f, 1.0f);
			Color::from_string(text, fallback);
			Color::lookup_named_color(text);
			FUZZ_CHECK(text_reports == 0);
		} break;
		case 2:
			text.hex_to_int();
			text.bin_to_int();
			break;
		case 3: {
			const String piece = text.substr(number);
			FUZZ_CHECK(piece.length() <= (number >= 0 && number < text.length() ? text.length() - number : 0));
			text.substr(number, number);
		} break;
		default:
			fuzz_sprintf(text, number);
			break;
	}
	return 0;
}

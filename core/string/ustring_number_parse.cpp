// Text to numbers: the integer readers, the engine's own string-to-double and the checks
// of number syntax.
//
// Nothing here consults the C library's locale or its number parsers, so a text reads the
// same everywhere. The integer readers are deliberately lenient (the member to_int skips
// any character that is not a digit) because script code and config files rely on it;
// overflow is the one error they report, with the value clamped to the 64-bit range.
//
// built_in_strtod scans the number itself, so that what it accepts and where it stops stay
// the engine's own (blanks, sign, digits with one point, an exponent only when a digit follows
// the marker), and then hands the digits to std::from_chars, which rounds to the nearest double
// with ties to even and, unlike strtod, never looks at the locale. A correctly rounded reader is
// what lets the text writers emit the shortest digits that identify a double and trust them to
// come back as the same bits. The "Exponent too high" warning keeps its historical trigger (the
// exponent of the first 18 significant digits beyond 511), though the value no longer depends
// on it.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

String overflow_message(const String &p_text, bool p_negative) {
	return String("Cannot represent ") + p_text + " as a 64-bit signed integer, since the value is " +
			(p_negative ? "too small." : "too large.");
}

// True when one more decimal digit would leave the 64-bit signed range.
bool decimal_overflows(uint64_t p_magnitude, uint32_t p_digit, bool p_negative) {
	const uint64_t limit = uint64_t(INT64_MAX) / 10;
	return p_magnitude > limit || (p_magnitude == limit && p_digit > (p_negative ? 8u : 7u));
}

// The two's-complement negation of a magnitude of at most 2^63 wraps to INT64_MIN exactly.
int64_t apply_sign(uint64_t p_magnitude, bool p_negative) {
	return p_negative ? int64_t(0 - p_magnitude) : int64_t(p_magnitude);
}

// Digits of the first p_count characters, every other character skipped; a '-' before the
// first non-zero digit flips the sign.
int64_t lenient_to_int(const String &p_text, String::Size p_count) {
	const char32_t *chars = p_text.get_data();
	uint64_t magnitude = 0;
	bool negative = false;
	for (String::Size i = 0; i < p_count; i++) {
		const char32_t c = chars[i];
		if (is_digit(c)) {
			const uint32_t digit = uint32_t(c - '0');
			const bool overflow = decimal_overflows(magnitude, digit, negative);
			ERR_FAIL_COND_V_MSG(overflow, negative ? INT64_MIN : INT64_MAX, overflow_message(p_text, negative));
			magnitude = magnitude * 10 + digit;
		} else if (c == '-' && magnitude == 0) {
			negative = !negative;
		}
	}
	return apply_sign(magnitude, negative);
}

// Hexadecimal (p_base 16) or binary (p_base 2) text with an optional '-' and prefix.
int64_t prefixed_to_int(const String &p_text, uint32_t p_base, char32_t p_prefix) {
	const String::Size len = p_text.length();
	if (len == 0) {
		return 0;
	}
	const char32_t *c = p_text.get_data();
	bool negative = false;
	if (*c == '-') {
		negative = true;
		c++;
	}
	if (len > 2 && c[0] == '0' && ::char_to_lower(c[1]) == p_prefix) {
		c += 2;
	}
	const uint64_t limit = uint64_t(INT64_MAX) / p_base;
	uint64_t value = 0;
	// To the end of the text: an embedded U+0000 is a character like any other, not its end.
	const char32_t *end = p_text.get_data() + len;
	for (; c < end; c++) {
		const int value_of_digit = hex_digit_value(*c);
		const uint32_t digit = value_of_digit < 0 ? p_base : uint32_t(value_of_digit);
		if (digit >= p_base) {
			if (p_base != 16) {
				return 0;
			}
			char code[16];
			snprintf(code, sizeof(code), "%04X", unsigned(*c));
			const String message = String("Invalid hexadecimal notation character \"") + String::chr(*c) + "\" (U+" + code +
					") in string \"" + p_text + "\".";
			ERR_FAIL_V_MSG(0, message);
		}
		// The one value past the limit that may still take a digit is the magnitude of
		// INT64_MIN, reached only by a negative number whose next digit is 0.
		const bool overflow = value > limit && (!negative || value != limit + 1 || *c > '0');
		ERR_FAIL_COND_V_MSG(overflow, negative ? INT64_MIN : INT64_MAX, overflow_message(p_text, negative));
		value = value * p_base + digit;
	}
	return apply_sign(value, negative);
}

// Where the digits of a number text begin: after one leading '+' or '-', unless that sign is
// the whole text.
String::Size digits_start(const char32_t *p_chars, String::Size p_len) {
	return p_len >= 2 && (p_chars[0] == '+' || p_chars[0] == '-') ? 1 : 0;
}

} // namespace

int64_t String::to_int() const {
	if (is_empty()) {
		return 0;
	}
	const char32_t *chars = get_data();
	Size end = 0;
	while (end < length() && chars[end] != '.') {
		end++;
	}
	return lenient_to_int(*this, end);
}

int64_t String::to_int(const char32_t *p_str, int p_len, bool p_clamp) {
	if (p_str == nullptr || p_len == 0 || p_str[0] == 0) {
		return 0;
	}
	const int64_t limit = p_len < 0 ? INT64_MAX : int64_t(p_len);
	uint64_t magnitude = 0;
	bool negative = false;
	bool reading_digits = false;
	for (int64_t i = 0; i < limit && p_str[i] != 0; i++) {
		const char32_t c = p_str[i];
		if (!reading_digits) {
			if (c == '-' || c == '+') {
				negative = c == '-';
				reading_digits = true;
				continue;
			}
			if (!is_digit(c)) {
				continue;
			}
			reading_digits = true;
		}
		if (!is_digit(c)) {
			break;
		}
		const uint32_t digit = uint32_t(c - '0');
		if (decimal_overflows(magnitude, digit, negative)) {
			if (p_clamp) {
				return negative ? INT64_MIN : INT64_MAX;
			}
			int64_t count = 0;
			while (count < limit && p_str[count] != 0) {
				count++;
			}
			String text;
			text.copy_from_char32_array(p_str, count);
			ERR_FAIL_V_MSG(negative ? INT64_MIN : INT64_MAX, overflow_message(text, negative));
		}
		magnitude = magnitude * 10 + digit;
	}
	return apply_sign(magnitude, negative);
}

double String::to_float() const {
	if (is_empty()) {
		return 0.0;
	}
	return built_in_strtod(get_data());
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	return built_in_strtod(p_str, r_end);
}

namespace {

// Past this many significant digits no digit can move the rounding (a point exactly halfway
// between two doubles has at most 767 of them), so a longer mantissa is cut here and what was
// dropped is stood for by one sticky '1' when any of it is not zero.
constexpr int64_t strtod_kept_digits = 800;
// Any decimal exponent beyond this already over- or underflows with the digits kept, so it is
// clamped before being written for from_chars.
constexpr int64_t strtod_exponent_limit = 99999;

// The value of the digits of [p_mantissa, p_mantissa_end) (one '.' may sit among them) times
// 10^p_exponent, where the point sits after p_point_at digits: correctly rounded, infinity
// on overflow, zero on underflow. r_exponent_too_high is set when the exponent of the first
// 18 significant digits, read as an integer, goes beyond 511 either way.
double strtod_round_digits(const char32_t *p_mantissa, const char32_t *p_mantissa_end, int64_t p_point_at, int64_t p_exponent,
		bool &r_exponent_too_high) {
	// The largest exponent of the first 18 significant digits that passes without a warning.
	static const int64_t max_warning_free_exponent = 511;
	char text[strtod_kept_digits + 16];
	int64_t leading_zeros = 0;
	int64_t kept = 0;
	int64_t significant = 0;
	bool dropped_nonzero = false;
	uint64_t short_mantissa = 0; // The integer of the kept digits while there are at most 15.
	for (const char32_t *c = p_mantissa; c < p_mantissa_end; c++) {
		if (*c == '.') {
			continue;
		}
		if (kept == 0 && *c == '0') {
			leading_zeros++;
			continue;
		}
		significant++;
		if (kept < strtod_kept_digits) {
			if (kept < 15) {
				short_mantissa = short_mantissa * 10 + uint64_t(*c - '0');
			}
			text[kept++] = char(*c);
		} else if (*c != '0') {
			dropped_nonzero = true;
		}
	}
	const int64_t exponent_of_first_18 = p_point_at - leading_zeros - (significant > 18 ? 18 : significant) + p_exponent;
	r_exponent_too_high = exponent_of_first_18 > max_warning_free_exponent || exponent_of_first_18 < -max_warning_free_exponent;
	if (kept == 0) {
		return 0.0;
	}
	// The value is now the integer of the kept digits times 10^exponent.
	int64_t exponent = p_point_at - leading_zeros - kept + p_exponent;
	if (dropped_nonzero) {
		text[kept++] = '1';
		exponent--;
	}
	// Most numbers in data are short: at most 15 digits are an integer below 2^53, exact as a
	// double, and so is every power of ten up to 10^22. One multiplication or division of two
	// exact doubles is rounded once, correctly, so the result is the one the general path
	// gives.
	if (kept <= 15 && exponent >= -22 && exponent <= 22) {
		static constexpr double powers_of_ten[23] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
			1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
		const double digits = double(short_mantissa);
		return exponent >= 0 ? digits * powers_of_ten[exponent] : digits / powers_of_ten[-exponent];
	}
	exponent = exponent > strtod_exponent_limit ? strtod_exponent_limit : exponent;
	exponent = exponent < -strtod_exponent_limit ? -strtod_exponent_limit : exponent;
	// "e" and the exponent in decimal (at most six characters after the clamp above).
	int written = 0;
	text[kept + written++] = 'e';
	if (exponent < 0) {
		text[kept + written++] = '-';
	}
	char exponent_digits[8];
	int exponent_digit_count = 0;
	uint64_t exponent_magnitude = uint64_t(exponent < 0 ? -exponent : exponent);
	do {
		exponent_digits[exponent_digit_count++] = char('0' + exponent_magnitude % 10);
		exponent_magnitude /= 10;
	} while (exponent_magnitude != 0);
	while (exponent_digit_count > 0) {
		text[kept + written++] = exponent_digits[--exponent_digit_count];
	}
	DEV_ASSERT(size_t(kept + written) < sizeof(text));

	double value = 0.0;
	const std::from_chars_result result = std::from_chars(text, text + kept + written, value, std::chars_format::scientific);
	DEV_ASSERT(result.ptr == text + kept + written);
	if (result.ec == std::errc::result_out_of_range) {
		// from_chars leaves the value alone then: the magnitude of the first digit says which way.
		return exponent + kept - 1 > 0 ? INFINITY : 0.0;
	}
	return value;
}

// built_in_strtod over the text at p_string. With Bounded, nothing at or past p_end is read:
// a character there reads as the terminator, so that a number inside a longer text needs no
// terminated copy. Without it p_end is unused and the text ends at its NUL. r_too_high tells
// the caller to warn that the exponent is out of range (so that the warning names
// built_in_strtod).
template <bool Bounded>
double read_decimal(const char32_t *p_string, const char32_t *p_end, const char32_t **r_end, bool &r_too_high) {
	const auto at = [p_end](const char32_t *p_at) -> char32_t { return !Bounded || p_at < p_end ? *p_at : 0; };
	// Steps over one '+' or '-'; true for '-'.
	const auto read_sign = [&at](const char32_t *&p_at) {
		const char32_t c = at(p_at);
		if (c == '-' || c == '+') {
			p_at++;
		}
		return c == '-';
	};

	const char32_t *p = p_string;
	while (at(p) == ' ' || at(p) == '\t' || at(p) == '\n') {
		p++;
	}
	const bool negative = read_sign(p);

	// The mantissa: digits and at most one point.
	int64_t mantissa_size = 0;
	int64_t point_at = -1;
	const char32_t *mantissa = p;
	for (;; p++) {
		const char32_t c = at(p);
		if (is_digit(c)) {
			mantissa_size++;
		} else if (c == '.' && point_at < 0) {
			point_at = mantissa_size;
		} else {
			break;
		}
	}
	const char32_t *after_mantissa = p;
	if (point_at < 0) {
		point_at = mantissa_size;
	}

	double value = 0.0;
	if (mantissa_size == 0) {
		p = p_string;
	} else {
		// The exponent. A marker without digits is not part of the number.
		int64_t exponent = 0;
		if (at(p) == 'E' || at(p) == 'e') {
			const char32_t *q = p + 1;
			const bool exponent_negative = read_sign(q);
			if (is_digit(at(q))) {
				// Saturates instead of overflowing: anything past the clamp reads the same.
				for (; is_digit(at(q)); q++) {
					if (exponent < 100000000) {
						exponent = exponent * 10 + int64_t(at(q) - '0');
					}
				}
				exponent = exponent_negative ? -exponent : exponent;
				p = q;
			}
		}
		// Only the mantissa scanned above is read here, so it needs no bound.
		value = strtod_round_digits(mantissa, after_mantissa, point_at, exponent, r_too_high);
	}

	if (r_end != nullptr) {
		*r_end = p;
	}
	return negative ? -value : value;
}

} // namespace

double built_in_strtod(const char32_t *p_string, const char32_t **r_end) {
	bool too_high = false;
	const double value = read_decimal<false>(p_string, nullptr, r_end, too_high);
	if (too_high) {
		WARN_PRINT("Exponent too high");
	}
	return value;
}

double built_in_strtod(const char32_t *p_string, const char32_t *p_end, const char32_t **r_end) {
	bool too_high = false;
	const double value = read_decimal<true>(p_string, p_end, r_end, too_high);
	if (too_high) {
		WARN_PRINT("Exponent too high");
	}
	return value;
}

int64_t String::hex_to_int() const {
	return prefixed_to_int(*this, 16, 'x');
}

int64_t String::bin_to_int() const {
	return prefixed_to_int(*this, 2, 'b');
}

bool String::is_valid_int() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const Size from = digits_start(get_data(), len);
	return all_in_class<is_digit>(get_data() + from, len - from);
}

bool String::is_valid_float() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *chars = get_data();
	Size from = (chars[0] == '+' || chars[0] == '-') ? 1 : 0;
	bool mantissa_digits = false;
	bool point = false;
	bool exponent_marker = false;
	bool exponent_sign = false;
	bool exponent_digits = false;
	for (Size i = from; i < len; i++) {
		const char32_t c = chars[i];
		if (is_digit(c)) {
			if (exponent_marker) {
				exponent_digits = true;
			} else {
				mantissa_digits = true;
			}
		} else if (c == 'e' || c == 'E') {
			if (exponent_marker || !mantissa_digits) {
				return false;
			}
			exponent_marker = true;
		} else if (c == '.') {
			if (point || exponent_marker) {
				return false;
			}
			point = true;
		} else if (c == '+' || c == '-') {
			if (!exponent_marker || exponent_sign || exponent_digits) {
				return false;
			}
			exponent_sign = true;
		} else {
			return false;
		}
	}
	return mantissa_digits;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *chars = get_data();
	Size from = digits_start(chars, len);
	if (p_with_prefix) {
		if (len < 3 || chars[from] != '0' || chars[from + 1] != 'x') {
			return false;
		}
		from += 2;
		// A prefix alone ("-0x") is no number.
		if (from == len) {
			return false;
		}
	}
	return all_in_class<is_hex_digit>(chars + from, len - from);
}

bool String::is_numeric() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *chars = get_data();
	bool point = false;
	for (Size i = chars[0] == '-' ? 1 : 0; i < len; i++) {
		if (chars[i] == '.') {
			if (point) {
				return false;
			}
			point = true;
		} else if (!is_digit(chars[i])) {
			return false;
		}
	}
	return true;
}

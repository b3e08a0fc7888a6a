// Numbers to text: the conversions behind every number the engine shows or writes (the
// Variant text forms, files, size displays).
//
// Floats go through the C library's fixed-point conversion ("%.*lf"), which rounds the
// exact binary value correctly in every C library the engine is built with; everything
// around it is done here so that the text does not depend on the platform: the number of
// decimals is derived from an exact comparison against the powers of ten (log10 of the C
// math libraries rounds differently near them), and the six-significant-digit form is
// assembled from "%.5e" digits instead of "%g", whose exponent width varies between C
// libraries. Integers are converted by hand, counting the digits first so that the result
// is allocated once and filled from the end.
//
// The decimal point is always '.': the engine never changes the C library's locale.

#include "core/string/message_translation.h"
#include "core/string/ustring.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// A short report text built on the stack, for the error macros.
struct MessageText {
	char text[128];
};

// floor(log10(p_abs)) for p_abs > 10. Values from 1e22 up answer 22: every caller subtracts
// the result from at most 14 decimals, and from there on only "none left" matters.
int decimal_exponent(double p_abs) {
	static const double powers_of_ten[] = { 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
		1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
	int exponent = 0;
	while (exponent < 22 && p_abs >= powers_of_ten[exponent]) {
		exponent++;
	}
	return exponent;
}

// True when p_num converts to int64_t without overflow (NaN never does). A conversion out
// of range is undefined, so it must be tested first.
bool fits_int64(double p_num) {
	return p_num >= -9223372036854775808.0 && p_num < 9223372036854775808.0;
}

MessageText base_message(int p_base) {
	MessageText message;
	snprintf(message.text, sizeof(message.text), "Cannot convert to base %d, since the value is %s", p_base,
			p_base < 2 ? "less than 2." : "greater than 36.");
	return message;
}

template <typename T>
String integer_text(T p_num, int base, bool p_capitalize) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, String(), base_message(base).text);

	const T divisor = T(base);
	int digits = 1;
	for (T rest = p_num / divisor; rest != 0; rest /= divisor) {
		digits++;
	}
	int sign = 0;
	if constexpr (std::is_signed<T>::value) {
		sign = p_num < 0 ? 1 : 0;
	}

	String text;
	if (text.resize(digits + sign + 1) != OK) {
		return String();
	}
	char32_t *w = text.ptrw();
	w[digits + sign] = 0;
	// The remainder keeps the sign of a negative value, so the most negative value needs no
	// negation that would overflow.
	const char32_t letter = p_capitalize ? 'A' : 'a';
	T rest = p_num;
	for (int i = digits + sign - 1; i >= sign; i--) {
		int digit = int(rest % divisor);
		if (digit < 0) {
			digit = -digit;
		}
		w[i] = digit < 10 ? char32_t('0' + digit) : char32_t(letter + digit - 10);
		rest /= divisor;
	}
	if (sign) {
		w[0] = '-';
	}
	return text;
}

// A built-in GUI text, translated once a translation server has installed itself.
String gui_text(const char *p_text) {
	const MessageTranslation::GuiTextFunc translate = MessageTranslation::gui_text.load(std::memory_order_acquire);
	return translate != nullptr ? translate(String(p_text), String()) : String(p_text);
}

// p_count characters of p_source, then p_zeros '0', in one allocation.
String with_zeros(const char32_t *p_source, int64_t p_count, int64_t p_zeros) {
	String result;
	if (p_count + p_zeros == 0 || result.resize(p_count + p_zeros + 1) != OK) {
		return result;
	}
	char32_t *w = result.ptrw();
	memcpy(w, p_source, size_t(p_count) * sizeof(char32_t));
	for (int64_t i = 0; i < p_zeros; i++) {
		w[p_count + i] = '0';
	}
	w[p_count + p_zeros] = 0;
	return result;
}

// Where the decimal point of a number text is: its length when it has none.
String::Size decimal_point(const String &p_text) {
	const String::Size point = p_text.find_char('.');
	return point < 0 ? p_text.length() : point;
}

} // namespace

String String::num(double p_num, int p_decimals) {
	if (std::isnan(p_num)) {
		return "nan";
	}
	if (std::isinf(p_num)) {
		return std::signbit(p_num) ? "-inf" : "inf";
	}
	if (p_decimals < 0) {
		p_decimals = 14;
		const double abs_num = std::fabs(p_num);
		if (abs_num > 10) {
			p_decimals -= decimal_exponent(abs_num);
		}
	}
	if (p_decimals > 32) {
		p_decimals = 32;
	}

	// Room for the integer digits of the largest double (309), a sign, a point and 14 more.
	char buffer[325];
	if (p_decimals < 0) {
		snprintf(buffer, sizeof(buffer), "%lf", p_num);
	} else {
		snprintf(buffer, sizeof(buffer), "%.*lf", p_decimals, p_num);
	}
	buffer[324] = 0;

	if (strchr(buffer, '.') != nullptr) {
		// Trailing zeros go, but one digit always stays after the point.
		size_t end = strlen(buffer);
		while (end > 1 && buffer[end - 1] == '0') {
			end--;
		}
		if (buffer[end - 1] == '.') {
			buffer[end++] = '0';
		}
		buffer[end] = 0;
	}
	return String(buffer);
}

String String::num_int64(int64_t p_num, int p_base, bool p_capitalize_hex) {
	return integer_text<int64_t>(p_num, p_base, p_capitalize_hex);
}

String String::num_uint64(uint64_t p_num, int p_base, bool p_capitalize_hex) {
	return integer_text<uint64_t>(p_num, p_base, p_capitalize_hex);
}

namespace {

// num_real in the precision of T: integral values as integers, others with p_decimals
// decimals (what T carries) less one per digit of the integer part beyond the first.
template <typename T>
String real_text(T p_num, bool p_trailing, int p_decimals) {
	if (std::isfinite(p_num) && fits_int64(p_num)) {
		const int64_t integer = int64_t(p_num);
		if (T(integer) == p_num) {
			return p_trailing ? String::num_int64(integer) + ".0" : String::num_int64(integer);
		}
	}
	if (!std::isfinite(p_num)) {
		p_decimals = 0;
	} else if (std::fabs(p_num) > 10) {
		p_decimals -= decimal_exponent(std::fabs(p_num));
	}
	return String::num(double(p_num), p_decimals);
}

} // namespace

String String::num_real(double p_num, bool p_trailing) {
	return real_text(p_num, p_trailing, 14);
}

String String::num_real(float p_num, bool p_trailing) {
	return real_text(p_num, p_trailing, 6);
}

String String::num_scientific(double p_num) {
	if (!std::isfinite(p_num)) {
		return num(p_num);
	}
	// "%.5e" gives the six significant digits rounded once; the "%g" layout is made from them.
	char scientific[64];
	snprintf(scientific, sizeof(scientific), "%.5e", p_num);
	const char *c = scientific;
	const bool negative = *c == '-';
	if (negative) {
		c++;
	}
	char digits[6];
	int count = 0;
	for (; *c != 'e' && *c != 0; c++) {
		if (*c >= '0' && *c <= '9' && count < 6) {
			digits[count++] = *c;
		}
	}
	const int exponent = *c == 'e' ? atoi(c + 1) : 0;
	int used = count;
	while (used > 1 && digits[used - 1] == '0') {
		used--;
	}

	char buffer[256];
	int at = 0;
	if (negative) {
		buffer[at++] = '-';
	}
	if (exponent < -4 || exponent >= 6) {
		buffer[at++] = digits[0];
		if (used > 1) {
			buffer[at++] = '.';
			for (int i = 1; i < used; i++) {
				buffer[at++] = digits[i];
			}
		}
		snprintf(buffer + at, sizeof(buffer) - size_t(at), "e%c%02d", exponent < 0 ? '-' : '+', abs(exponent));
	} else if (exponent >= 0) {
		for (int i = 0; i <= exponent; i++) {
			buffer[at++] = i < used ? digits[i] : '0';
		}
		if (used > exponent + 1) {
			buffer[at++] = '.';
			for (int i = exponent + 1; i < used; i++) {
				buffer[at++] = digits[i];
			}
		}
		buffer[at] = 0;
	} else {
		buffer[at++] = '0';
		buffer[at++] = '.';
		for (int i = 0; i < -exponent - 1; i++) {
			buffer[at++] = '0';
		}
		for (int i = 0; i < used; i++) {
			buffer[at++] = digits[i];
		}
		buffer[at] = 0;
	}
	return String(buffer);
}

int String::num_characters(int64_t p_num) {
	int count = 1;
	uint64_t magnitude = uint64_t(p_num);
	if (p_num < 0) {
		count++;
		magnitude = p_num == INT64_MIN ? uint64_t(INT64_MAX) : uint64_t(-p_num);
	}
	while (magnitude > 9) {
		magnitude /= 10;
		count++;
	}
	return count;
}

String String::humanize_size(uint64_t p_size) {
	if (p_size <= 1024) {
		return num_uint64(p_size) + " " + gui_text("B");
	}
	static const char *const units[] = { "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
	uint64_t divisor = 1024;
	int magnitude = 1;
	while (magnitude < 6 && p_size > divisor * 1024) {
		divisor *= 1024;
		magnitude++;
	}
	const uint64_t quotient = p_size / divisor;
	const int decimals = quotient < 100 ? 2 : (quotient < 1024 ? 1 : 0);
	return num(double(p_size) / double(divisor)).pad_decimals(decimals) + " " + gui_text(units[magnitude - 1]);
}

String String::pad_decimals(int p_digits) const {
	const char32_t *chars = get_data();
	const Size len = length();
	const Size point = decimal_point(*this);
	if (point == len) {
		if (p_digits <= 0) {
			return *this;
		}
		String result = with_zeros(chars, len, p_digits + 1);
		result.ptrw()[len] = '.';
		return result;
	}
	if (p_digits <= 0) {
		return with_zeros(chars, point, 0);
	}
	const Size decimals = len - point - 1;
	if (decimals > p_digits) {
		return with_zeros(chars, point + 1 + p_digits, 0);
	}
	if (decimals == p_digits) {
		return *this;
	}
	return with_zeros(chars, len, p_digits - decimals);
}

String String::pad_zeros(int p_digits) const {
	const char32_t *chars = get_data();
	const Size len = length();
	const Size end = decimal_point(*this);
	if (end == 0) {
		return *this;
	}
	Size begin = 0;
	while (begin < end && !(chars[begin] >= '0' && chars[begin] <= '9')) {
		begin++;
	}
	const Size zeros = Size(p_digits) - (end - begin);
	if (zeros <= 0) {
		return *this;
	}
	String result;
	if (result.resize(len + zeros + 1) != OK) {
		return *this;
	}
	char32_t *w = result.ptrw();
	memcpy(w, chars, size_t(begin) * sizeof(char32_t));
	for (Size i = 0; i < zeros; i++) {
		w[begin + i] = '0';
	}
	memcpy(w + begin + zeros, chars + begin, size_t(len - begin + 1) * sizeof(char32_t));
	return result;
}

String uitos(uint64_t p_val) {
	return String::num_uint64(p_val);
}

String rtos(double p_val) {
	return String::num(p_val);
}

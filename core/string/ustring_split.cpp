// Slicing, splitting and joining of String: substrings by position, single slices at a
// delimiter, full splits from either side, splits into numbers, and join.
//
// Delimiters are found with find and rfind; a C-string delimiter is made a String once, so
// that the searches do not measure it again for every piece. Substrings that cover the whole
// source share its buffer. The number splits read each piece straight out of the source
// within the piece's bounds, so they allocate only their result.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

#include <cstring>

namespace {

String get_slice_impl(const String &p_this, const String &p_splitter, String::Size p_slice) {
	const String::Size splitter_len = p_splitter.length();
	if (p_this.is_empty() || splitter_len == 0 || p_slice < 0) {
		return String();
	}
	String::Size at = p_this.find(p_splitter, 0);
	if (at == -1) {
		return p_this; // No delimiter anywhere: every slice is the whole text.
	}
	String::Size from = 0;
	for (String::Size i = 0;; i++) {
		const String::Size end = at == -1 ? p_this.length() : at;
		if (i == p_slice) {
			return p_this.substr(from, end - from);
		}
		if (at == -1) {
			return String();
		}
		from = at + splitter_len;
		at = p_this.find(p_splitter, from);
	}
}

String::Size get_slice_count_impl(const String &p_this, const String &p_splitter) {
	const String::Size splitter_len = p_splitter.length();
	if (p_this.is_empty() || splitter_len == 0) {
		return 0;
	}
	String::Size slices = 1;
	for (String::Size at = p_this.find(p_splitter, 0); at != -1; at = p_this.find(p_splitter, at + splitter_len)) {
		slices++;
	}
	return slices;
}

// The characters left and right take of a text of p_len: a negative count drops that many.
String::Size side_count(String::Size p_len, String::Size p_count) {
	return p_count < 0 ? MAX(p_len + p_count, String::Size(0)) : MIN(p_count, p_len);
}

PackedStringArray split_impl(const String &p_this, const String &p_splitter, bool p_allow_empty, String::Size p_maxsplit) {
	PackedStringArray pieces;
	const String::Size len = p_this.length();
	if (len == 0) {
		if (p_allow_empty) {
			pieces.push_back(String());
		}
		return pieces;
	}
	const String::Size splitter_len = p_splitter.length();
	String::Size from = 0;
	while (true) {
		String::Size end;
		if (splitter_len == 0) {
			end = from + 1; // Single characters.
		} else {
			end = p_this.find(p_splitter, from);
			if (end < 0) {
				end = len;
			}
		}
		if (p_allow_empty || from < end) {
			if (p_maxsplit > 0 && pieces.size() == p_maxsplit) {
				pieces.push_back(p_this.substr(from));
				return pieces;
			}
			pieces.push_back(p_this.substr(from, end - from));
		}
		if (end == len) {
			return pieces;
		}
		from = end + splitter_len;
	}
}

PackedStringArray rsplit_impl(const String &p_this, const String &p_splitter, bool p_allow_empty, String::Size p_maxsplit) {
	PackedStringArray pieces; // Collected right to left, reversed at the end.
	const String::Size splitter_len = p_splitter.length();
	String::Size end = p_this.length();
	while (end >= splitter_len) {
		if (p_maxsplit > 0 && pieces.size() == p_maxsplit) {
			break;
		}
		String::Size at;
		if (splitter_len == 0) {
			at = end == 1 ? -1 : end - 1;
		} else {
			at = p_this.rfind(p_splitter, end - splitter_len);
		}
		if (at < 0) {
			pieces.push_back(p_this.substr(0, end));
			pieces.reverse();
			return pieces;
		}
		const String::Size piece_from = at + splitter_len;
		if (p_allow_empty || piece_from < end) {
			pieces.push_back(p_this.substr(piece_from, end - piece_from));
		}
		end = at;
	}
	if (p_allow_empty || end > 0) {
		pieces.push_back(p_this.substr(0, end));
	}
	pieces.reverse();
	return pieces;
}

// The characters of p_str up to p_end, read as the decimal floating-point parser of
// to_float reads them (leading blanks, sign, at most 18 significant digits, exponent
// saturated at 511), without reading at or past p_end.
// Duplicates what the text-to-numbers section provides for whole texts: kept private here
// so that the splits can parse bounded pieces in place.
double parse_float(const char32_t *p_str, const char32_t *p_end) {
	static const double powers_of_10[] = { 10., 100., 1.0e4, 1.0e8, 1.0e16, 1.0e32, 1.0e64, 1.0e128, 1.0e256 };
	constexpr int max_exponent = 511;
	const auto at = [p_end](const char32_t *p_at) -> char32_t { return p_at < p_end ? *p_at : 0; };

	const char32_t *p = p_str;
	while (at(p) == ' ' || at(p) == '\t' || at(p) == '\n') {
		p++;
	}
	bool negative = false;
	if (at(p) == '-') {
		negative = true;
		p++;
	} else if (at(p) == '+') {
		p++;
	}

	// The mantissa: digits with at most one point.
	const char32_t *mantissa = p;
	int64_t digits = 0;
	int64_t digits_before_point = -1;
	for (;; p++) {
		const char32_t c = at(p);
		if (is_digit(c)) {
			digits++;
		} else if (c == '.' && digits_before_point < 0) {
			digits_before_point = digits;
		} else {
			break;
		}
	}
	const char32_t *after_mantissa = p;
	if (digits_before_point < 0) {
		digits_before_point = digits;
	}
	if (digits == 0) {
		return negative ? -0.0 : 0.0;
	}
	int64_t used = digits;
	int64_t exponent = digits_before_point - digits;
	if (digits > 18) {
		exponent = digits_before_point - 18;
		used = 18;
	}
	// Leading digits and the last nine, each in 32 bits.
	int32_t leading = 0;
	int32_t last_nine = 0;
	for (const char32_t *d = mantissa; used > 0; d++) {
		if (*d == '.') {
			continue;
		}
		if (used > 9) {
			leading = 10 * leading + int32_t(*d - '0');
		} else {
			last_nine = 10 * last_nine + int32_t(*d - '0');
		}
		used--;
	}
	double fraction = 1.0e9 * leading + last_nine;

	p = after_mantissa;
	if (at(p) == 'E' || at(p) == 'e') {
		const char32_t *q = p + 1;
		bool exponent_negative = false;
		if (at(q) == '-') {
			exponent_negative = true;
			q++;
		} else if (at(q) == '+') {
			q++;
		}
		if (is_digit(at(q))) {
			// Saturated well above the limit, so that long digit runs cannot overflow.
			int64_t value = 0;
			for (; is_digit(at(q)); q++) {
				value = MIN(value * 10 + int64_t(at(q) - '0'), int64_t(1) << 40);
			}
			exponent += exponent_negative ? -value : value;
		}
	}
	const bool exponent_negative = exponent < 0;
	int64_t magnitude = exponent_negative ? -exponent : exponent;
	if (magnitude > max_exponent) {
		magnitude = max_exponent;
		WARN_PRINT("Exponent too high");
	}
	double scale = 1.0;
	for (const double *power = powers_of_10; magnitude != 0; magnitude >>= 1, power++) {
		if (magnitude & 1) {
			scale *= *power;
		}
	}
	fraction = exponent_negative ? fraction / scale : fraction * scale;
	return negative ? -fraction : fraction;
}

// The characters from p_str up to p_end (or a NUL) read as an integer the way the ranged
// to_int reads them: characters before the sign or first digit are skipped, the number
// ends at the first non-digit after it. Overflow is reported and clamps to the 64-bit range.
// Duplicates the ranged integer parser of the text-to-numbers section, for the same reason
// as parse_float.
int64_t parse_int(const char32_t *p_str, const char32_t *p_end) {
	bool negative = false;
	bool in_number = false;
	uint64_t magnitude = 0;
	for (const char32_t *p = p_str; p < p_end && *p != 0; p++) {
		const char32_t c = *p;
		if (!in_number) {
			in_number = is_digit(c) || c == '-' || c == '+';
			if (c == '-' || c == '+') {
				negative = c == '-';
				continue;
			}
			if (!in_number) {
				continue;
			}
		}
		if (!is_digit(c)) {
			break;
		}
		const uint32_t digit = uint32_t(c - '0');
		constexpr uint64_t limit = uint64_t(INT64_MAX) / 10;
		if (magnitude > limit || (magnitude == limit && digit > (negative ? 8u : 7u))) {
			const char32_t *text_end = p;
			while (text_end < p_end && *text_end != 0) {
				text_end++;
			}
			String text;
			text.copy_from_char32_array(p_str, String::Size(text_end - p_str));
			const int64_t clamped = negative ? INT64_MIN : INT64_MAX;
			ERR_FAIL_V_MSG(clamped, String("Cannot represent ") + text + String(" as a 64-bit signed integer, since the value is ") + String(negative ? "too small." : "too large."));
		}
		magnitude = magnitude * 10 + digit;
	}
	return negative ? int64_t(~magnitude + 1) : int64_t(magnitude);
}

// Calls p_take(from, end) for every piece kept by the number splits: pieces as split finds
// them without a maximum, where an empty delimiter never matches.
template <typename Take>
void for_each_number_piece(const String &p_this, const String &p_splitter, bool p_allow_empty, Take p_take) {
	const String::Size len = p_this.length();
	const String::Size splitter_len = p_splitter.length();
	String::Size from = 0;
	while (true) {
		String::Size end = splitter_len == 0 ? -1 : p_this.find(p_splitter, from);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || from < end) {
			p_take(from, end);
		}
		if (end == len) {
			break;
		}
		from = end + splitter_len;
	}
}

} // namespace

String String::substr(Size p_from, Size p_chars) const {
	const Size len = length();
	if (p_chars == -1) {
		p_chars = len - p_from;
	}
	if (len == 0 || p_from < 0 || p_from >= len || p_chars <= 0) {
		return String();
	}
	if (p_chars > len - p_from) {
		p_chars = len - p_from;
	}
	if (p_from == 0 && p_chars >= len) {
		return *this;
	}
	String result;
	if (result.resize(p_chars + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	memcpy(w, get_data() + p_from, size_t(p_chars) * sizeof(char32_t));
	w[p_chars] = 0;
	return result;
}

String String::left(Size p_count) const {
	const Size chars = side_count(length(), p_count);
	return chars == 0 ? String() : substr(0, chars);
}

String String::right(Size p_count) const {
	const Size chars = side_count(length(), p_count);
	return chars == 0 ? String() : substr(length() - chars, chars);
}

String String::get_slice(const String &p_splitter, Size p_slice) const {
	return get_slice_impl(*this, p_splitter, p_slice);
}

String String::get_slice(const char *p_splitter, Size p_slice) const {
	return get_slice_impl(*this, String(p_splitter), p_slice);
}

String String::get_slicec(char32_t p_splitter, Size p_slice) const {
	const Size len = length();
	if (len == 0 || p_slice < 0) {
		return String();
	}
	const char32_t *src = get_data();
	Size from = 0;
	Size slice = 0;
	for (Size i = 0; i <= len; i++) {
		if (i == len || src[i] == p_splitter) {
			if (slice == p_slice) {
				return substr(from, i - from);
			}
			slice++;
			from = i + 1;
		}
	}
	return String();
}

String::Size String::get_slice_count(const String &p_splitter) const {
	return get_slice_count_impl(*this, p_splitter);
}

String::Size String::get_slice_count(const char *p_splitter) const {
	return get_slice_count_impl(*this, String(p_splitter));
}

PackedStringArray String::split(const String &p_splitter, bool p_allow_empty, Size p_maxsplit) const {
	return split_impl(*this, p_splitter, p_allow_empty, p_maxsplit);
}

PackedStringArray String::split(const char *p_splitter, bool p_allow_empty, Size p_maxsplit) const {
	return split_impl(*this, String(p_splitter), p_allow_empty, p_maxsplit);
}

PackedStringArray String::rsplit(const String &p_splitter, bool p_allow_empty, Size p_maxsplit) const {
	return rsplit_impl(*this, p_splitter, p_allow_empty, p_maxsplit);
}

PackedStringArray String::rsplit(const char *p_splitter, bool p_allow_empty, Size p_maxsplit) const {
	return rsplit_impl(*this, String(p_splitter), p_allow_empty, p_maxsplit);
}

PackedFloat64Array String::split_floats(const String &p_splitter, bool p_allow_empty) const {
	PackedFloat64Array numbers;
	const char32_t *src = get_data();
	for_each_number_piece(*this, p_splitter, p_allow_empty, [&](Size p_from, Size p_end) {
		numbers.push_back(parse_float(src + p_from, src + p_end));
	});
	return numbers;
}

PackedFloat32Array String::split_floats_any_of(const PackedStringArray &p_splitters, bool p_allow_empty) const {
	// An empty delimiter would match at every place without moving on.
	PackedStringArray splitters;
	for (const String &splitter : p_splitters) {
		if (!splitter.is_empty()) {
			splitters.push_back(splitter);
		}
	}
	PackedFloat32Array numbers;
	const Size len = length();
	const char32_t *src = get_data();
	Size from = 0;
	while (true) {
		Size key = 0;
		Size end = find_any_of(splitters, from, &key);
		const Size splitter_len = end < 0 ? 0 : splitters[key].length();
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || from < end) {
			numbers.push_back(float(parse_float(src + from, src + end)));
		}
		if (end == len) {
			break;
		}
		from = end + splitter_len;
	}
	return numbers;
}

PackedInt32Array String::split_ints(const String &p_splitter, bool p_allow_empty) const {
	PackedInt32Array numbers;
	const char32_t *src = get_data();
	for_each_number_piece(*this, p_splitter, p_allow_empty, [&](Size p_from, Size p_end) {
		numbers.push_back(int32_t(uint32_t(uint64_t(parse_int(src + p_from, src + p_end)))));
	});
	return numbers;
}

String String::join(const PackedStringArray &p_parts) const {
	const Size count = p_parts.size();
	if (count == 0) {
		return String();
	}
	if (count == 1) {
		return p_parts[0];
	}
	const Size separator_len = length();
	Size total = separator_len * (count - 1);
	for (const String &part : p_parts) {
		total += part.length();
	}
	if (total == 0) {
		return String();
	}
	String result;
	if (result.resize(total + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	for (Size i = 0; i < count; i++) {
		if (i > 0) {
			memcpy(w, get_data(), size_t(separator_len) * sizeof(char32_t));
			w += separator_len;
		}
		const Size part_len = p_parts[i].length();
		memcpy(w, p_parts[i].get_data(), size_t(part_len) * sizeof(char32_t));
		w += part_len;
	}
	*w = 0;
	return result;
}

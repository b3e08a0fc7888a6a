// Slicing, splitting and joining of String: substrings by position, single slices at a
// delimiter, full splits from either side, splits into numbers, and join.
//
// Delimiters are found with find and rfind; a C-string delimiter is made a String once, so
// that the searches do not measure it again for every piece. Substrings that cover the whole
// source share its buffer. The number splits read each piece straight out of the source
// with the ranged number readers (built_in_strtod with an end, to_int with a count), so they
// allocate only their result.

#include "core/string/ustring.h"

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
	// The start is checked before the default count is worked out from it: len - p_from
	// overflows for a start near the smallest 64-bit integer.
	if (len == 0 || p_from < 0 || p_from >= len) {
		return String();
	}
	if (p_chars == -1) {
		p_chars = len - p_from;
	}
	if (p_chars <= 0) {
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
		numbers.push_back(built_in_strtod(src + p_from, src + p_end, nullptr));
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
			numbers.push_back(float(built_in_strtod(src + from, src + end, nullptr)));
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
		// The ranged reader counts in int: a longer piece is read up to that count.
		const int count = int(MIN(p_end - p_from, Size(INT32_MAX)));
		numbers.push_back(int32_t(uint32_t(uint64_t(to_int(src + p_from, count, false)))));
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

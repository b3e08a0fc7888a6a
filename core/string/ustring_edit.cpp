// Editing of String: erasing, inserting, repeating, replacing, trimming, stripping,
// padding, indenting, reversing and unquoting. None changes its text; each builds a copy,
// or hands back the text itself (sharing its buffer) when nothing changes.
//
// Where the final size is known before writing, the result is allocated once at that size
// and filled with block copies: repeat and the pads copy their filled prefix onto the free
// part, doubling each time, so they make O(log n) copies for n repetitions; replace first
// finds every occurrence and then writes the result in a single pass.

#include "core/string/ustring.h"

#include "core/os/memory.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// A run of p_count code points to be written somewhere: a String's, or a C string's bytes
// taken as Latin-1.
struct Chars {
	const char32_t *wide = nullptr;
	const char *narrow = nullptr;
	int64_t count = 0;

	static Chars of(const String &p_str) { return { p_str.get_data(), nullptr, p_str.length() }; }
	static Chars of(const char *p_str) { return { nullptr, p_str, p_str ? int64_t(strlen(p_str)) : 0 }; }

	char32_t *copy_to(char32_t *p_dst) const {
		if (wide != nullptr) {
			memcpy(p_dst, wide, size_t(count) * sizeof(char32_t));
		} else {
			for (int64_t i = 0; i < count; i++) {
				p_dst[i] = char32_t(uint8_t(narrow[i]));
			}
		}
		return p_dst + count;
	}
};

// Writes p_times copies of the p_len characters at p_src to p_dst: one copy, then the
// filled part copied onto the free part, doubling until the last copy takes only what is
// still missing.
void fill_repeated(char32_t *p_dst, const char32_t *p_src, int64_t p_len, int64_t p_times) {
	const int64_t total = p_len * p_times;
	if (total == 0) {
		return;
	}
	memcpy(p_dst, p_src, size_t(p_len) * sizeof(char32_t));
	for (int64_t filled = p_len; filled < total;) {
		const int64_t block = MIN(filled, total - filled);
		memcpy(p_dst + filled, p_dst, size_t(block) * sizeof(char32_t));
		filled += block;
	}
}

// A String of p_len characters whose buffer the caller fills (and whose terminator is
// already written). Empty when p_len is 0 or the allocation failed.
String allocate_text(int64_t p_len, char32_t *&r_write) {
	String result;
	r_write = nullptr;
	if (p_len <= 0 || result.resize(p_len + 1) != OK) {
		return String();
	}
	r_write = result.ptrw();
	r_write[p_len] = 0;
	return result;
}

// The positions of the occurrences a replace found. The first ones live on the stack; the
// list moves to the heap, doubling its capacity, only for texts with many occurrences.
class Occurrences {
	static constexpr int64_t LOCAL_CAPACITY = 64;
	int64_t local[LOCAL_CAPACITY];
	int64_t *positions = local;
	int64_t capacity = LOCAL_CAPACITY;

public:
	int64_t count = 0;

	void push(int64_t p_position) {
		if (count == capacity) {
			int64_t *grown = static_cast<int64_t *>(memalloc(size_t(capacity) * 2 * sizeof(int64_t)));
			CRASH_COND_MSG(grown == nullptr, "Out of memory while collecting the occurrences to replace.");
			memcpy(grown, positions, size_t(count) * sizeof(int64_t));
			if (positions != local) {
				memfree(positions);
			}
			positions = grown;
			capacity *= 2;
		}
		positions[count++] = p_position;
	}
	int64_t operator[](int64_t p_index) const { return positions[p_index]; }

	Occurrences() {}
	Occurrences(const Occurrences &) = delete;
	Occurrences &operator=(const Occurrences &) = delete;
	~Occurrences() {
		if (positions != local) {
			memfree(positions);
		}
	}
};

// Replaces every occurrence found by p_find(from), which answers the next position at or
// after from, or -1.
template <typename Find>
String replace_all(const String &p_this, int64_t p_key_len, const Chars &p_with, Find p_find) {
	if (p_key_len == 0 || p_this.is_empty()) {
		return p_this;
	}
	Occurrences found;
	for (int64_t at = p_find(0); at >= 0; at = p_find(at + p_key_len)) {
		found.push(at);
	}
	if (found.count == 0) {
		return p_this;
	}
	const int64_t len = p_this.length();
	const int64_t growth = p_with.count - p_key_len;
	ERR_FAIL_COND_V_MSG(growth > 0 && found.count > (INT64_MAX / 4 - len) / growth, p_this, "The replaced text would be too long.");
	char32_t *w;
	String result = allocate_text(len + found.count * growth, w);
	if (w == nullptr) {
		return result;
	}
	const char32_t *src = p_this.get_data();
	int64_t copied = 0; // Source characters consumed so far.
	for (int64_t i = 0; i < found.count; i++) {
		const int64_t run = found[i] - copied;
		memcpy(w, src + copied, size_t(run) * sizeof(char32_t));
		w = p_with.copy_to(w + run);
		copied = found[i] + p_key_len;
	}
	memcpy(w, src + copied, size_t(len - copied) * sizeof(char32_t));
	return result;
}

String replace_at(const String &p_this, int64_t p_at, int64_t p_key_len, const Chars &p_with) {
	if (p_at < 0) {
		return p_this;
	}
	const int64_t len = p_this.length();
	char32_t *w;
	String result = allocate_text(len - p_key_len + p_with.count, w);
	if (w == nullptr) {
		return result;
	}
	const char32_t *src = p_this.get_data();
	memcpy(w, src, size_t(p_at) * sizeof(char32_t));
	w = p_with.copy_to(w + p_at);
	memcpy(w, src + p_at + p_key_len, size_t(len - p_at - p_key_len) * sizeof(char32_t));
	return result;
}

// The pad repeated p_times next to the text: in front or behind.
String pad_text(const String &p_this, int64_t p_min_length, const String &p_pad, bool p_front) {
	const int64_t len = p_this.length();
	const int64_t times = p_min_length - len;
	const int64_t pad_len = p_pad.length();
	if (times <= 0 || pad_len == 0) {
		return p_this;
	}
	ERR_FAIL_COND_V_MSG(times > (INT64_MAX / 4 - len) / pad_len, p_this, "The padded text would be too long.");
	char32_t *w;
	String result = allocate_text(len + times * pad_len, w);
	if (w == nullptr) {
		return result;
	}
	char32_t *pad_at = p_front ? w : w + len;
	char32_t *text_at = p_front ? w + times * pad_len : w;
	fill_repeated(pad_at, p_pad.get_data(), pad_len, times);
	memcpy(text_at, p_this.get_data(), size_t(len) * sizeof(char32_t));
	return result;
}

// The report text of a rejected argument; built only when the check fails.
String argument_message(const char *p_format, int64_t p_value) {
	char text[160];
	snprintf(text, sizeof(text), p_format, p_value);
	return String(text);
}

constexpr bool is_blank(char32_t p_char) {
	return p_char <= 32;
}

} // namespace

String String::erase(Size p_pos, Size p_chars) const {
	ERR_FAIL_COND_V_MSG(p_pos < 0, String(), argument_message("Invalid starting position for `String.erase()`: %" PRId64 ". Starting position must be positive or zero.", p_pos));
	ERR_FAIL_COND_V_MSG(p_chars < 0, String(), argument_message("Invalid character count for `String.erase()`: %" PRId64 ". Character count must be positive or zero.", p_chars));
	const Size len = length();
	if (p_chars == 0 || p_pos >= len) {
		return *this;
	}
	const Size tail_from = p_chars >= len - p_pos ? len : p_pos + p_chars;
	if (p_pos == 0) {
		return substr(tail_from);
	}
	if (tail_from == len) {
		return substr(0, p_pos);
	}
	char32_t *w;
	String result = allocate_text(p_pos + (len - tail_from), w);
	if (w != nullptr) {
		memcpy(w, get_data(), size_t(p_pos) * sizeof(char32_t));
		memcpy(w + p_pos, get_data() + tail_from, size_t(len - tail_from) * sizeof(char32_t));
	}
	return result;
}

String String::insert(Size p_pos, const String &p_str) const {
	if (p_str.is_empty() || p_pos < 0) {
		return *this;
	}
	const Size len = length();
	const Size pos = MIN(p_pos, len);
	char32_t *w;
	String result = allocate_text(len + p_str.length(), w);
	if (w != nullptr) {
		memcpy(w, get_data(), size_t(pos) * sizeof(char32_t));
		w = Chars::of(p_str).copy_to(w + pos);
		memcpy(w, get_data() + pos, size_t(len - pos) * sizeof(char32_t));
	}
	return result;
}

String String::repeat(Size p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, String(), "Parameter count should be a positive number.");
	if (p_count == 0 || is_empty()) {
		return String();
	}
	if (p_count == 1) {
		return *this;
	}
	const Size len = length();
	ERR_FAIL_COND_V_MSG(p_count > INT64_MAX / 4 / len, String(), "The repeated text would be too long.");
	char32_t *w;
	String result = allocate_text(len * p_count, w);
	if (w != nullptr) {
		fill_repeated(w, get_data(), len, p_count);
	}
	return result;
}

String String::replace(const String &p_key, const String &p_with) const {
	return replace_all(*this, p_key.length(), Chars::of(p_with), [&](Size p_from) { return find(p_key, p_from); });
}

String String::replace(const char *p_key, const char *p_with) const {
	return replace_all(*this, Chars::of(p_key).count, Chars::of(p_with), [&](Size p_from) { return find(p_key, p_from); });
}

String String::replacen(const String &p_key, const String &p_with) const {
	return replace_all(*this, p_key.length(), Chars::of(p_with), [&](Size p_from) { return findn(p_key, p_from); });
}

String String::replace_first(const String &p_key, const String &p_with) const {
	return replace_at(*this, find(p_key, 0), p_key.length(), Chars::of(p_with));
}

String String::replace_first(const char *p_key, const char *p_with) const {
	return replace_at(*this, find(p_key, 0), Chars::of(p_key).count, Chars::of(p_with));
}

String String::trim_prefix(const String &p_prefix) const {
	return (!p_prefix.is_empty() && begins_with(p_prefix)) ? substr(p_prefix.length()) : *this;
}

String String::trim_prefix(const char *p_prefix) const {
	const Size prefix_len = Chars::of(p_prefix).count;
	return (prefix_len > 0 && begins_with(p_prefix)) ? substr(prefix_len) : *this;
}

String String::trim_suffix(const String &p_suffix) const {
	return (!p_suffix.is_empty() && ends_with(p_suffix)) ? left(length() - p_suffix.length()) : *this;
}

String String::trim_suffix(const char *p_suffix) const {
	const Size suffix_len = Chars::of(p_suffix).count;
	return (suffix_len > 0 && ends_with(p_suffix)) ? left(length() - suffix_len) : *this;
}

String String::strip_edges(bool p_left, bool p_right) const {
	const Size len = length();
	const char32_t *src = get_data();
	Size begin = 0;
	Size end = len;
	if (p_left) {
		while (begin < len && is_blank(src[begin])) {
			begin++;
		}
	}
	if (p_right) {
		while (end > begin && is_blank(src[end - 1])) {
			end--;
		}
	}
	return substr(begin, end - begin);
}

String String::lstrip(const String &p_chars) const {
	const Size len = length();
	const char32_t *src = get_data();
	Size begin = 0;
	while (begin < len && p_chars.find_char(src[begin]) != -1) {
		begin++;
	}
	return substr(begin);
}

String String::rstrip(const String &p_chars) const {
	const char32_t *src = get_data();
	Size end = length();
	while (end > 0 && p_chars.find_char(src[end - 1]) != -1) {
		end--;
	}
	return left(end);
}

String String::strip_escapes() const {
	const Size len = length();
	const char32_t *src = get_data();
	Size kept = 0;
	for (Size i = 0; i < len; i++) {
		kept += src[i] >= 32;
	}
	if (kept == len) {
		return *this;
	}
	char32_t *w;
	String result = allocate_text(kept, w);
	if (w != nullptr) {
		for (Size i = 0; i < len; i++) {
			if (src[i] >= 32) {
				*w++ = src[i];
			}
		}
	}
	return result;
}

String String::lpad(Size p_min_length, const String &p_pad) const {
	return pad_text(*this, p_min_length, p_pad, true);
}

String String::rpad(Size p_min_length, const String &p_pad) const {
	return pad_text(*this, p_min_length, p_pad, false);
}

String String::indent(const String &p_prefix) const {
	const Size len = length();
	const Size prefix_len = p_prefix.length();
	if (len == 0 || prefix_len == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	// A line is empty when its line feed comes first; only the others get the prefix.
	Size filled_lines = 0;
	for (Size i = 0; i < len; i++) {
		if ((i == 0 || src[i - 1] == '\n') && src[i] != '\n') {
			filled_lines++;
		}
	}
	char32_t *w;
	String result = allocate_text(len + filled_lines * prefix_len, w);
	if (w == nullptr) {
		return result;
	}
	for (Size i = 0; i < len; i++) {
		if ((i == 0 || src[i - 1] == '\n') && src[i] != '\n') {
			w = Chars::of(p_prefix).copy_to(w);
		}
		*w++ = src[i];
	}
	return result;
}

String String::dedent() const {
	const Size len = length();
	const char32_t *src = get_data();
	String result;
	String indentation;
	bool indentation_known = false;
	bool line_has_text = false;
	Size line_start = 0;
	Size stop = -1; // Where removal stopped on this line; -1 while it goes on.
	for (Size i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '\n') {
			if (line_has_text) {
				result += substr(stop, i - stop);
			}
			result += U'\n';
			line_has_text = false;
			line_start = i + 1;
			stop = -1;
			continue;
		}
		if (line_has_text) {
			continue;
		}
		if (!is_blank(c)) {
			line_has_text = true;
			if (!indentation_known) {
				indentation_known = true;
				indentation = substr(line_start, i - line_start);
				stop = i;
			}
		}
		if (indentation_known && stop < 0) {
			const Size offset = i - line_start;
			if (offset >= indentation.length() || c != indentation[offset]) {
				stop = i;
			}
		}
	}
	if (line_has_text) {
		result += substr(stop, len - stop);
	}
	return result;
}

String String::reverse() const {
	const Size len = length();
	if (len < 2) {
		return *this;
	}
	char32_t *w;
	String result = allocate_text(len, w);
	if (w != nullptr) {
		const char32_t *src = get_data();
		for (Size i = 0; i < len; i++) {
			w[i] = src[len - 1 - i];
		}
	}
	return result;
}

String String::unquote() const {
	// A lone quote is quoted too, and comes out empty.
	return is_quoted() ? substr(1, length() - 2) : *this;
}

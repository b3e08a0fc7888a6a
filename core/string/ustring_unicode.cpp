// Unicode conversions of String: decoding UTF-8 and UTF-16 from the outside world and
// encoding text back to UTF-8, UTF-16 and 8-bit bytes.
//
// Every converter runs two passes over its source. The first validates, reports each
// problem and counts the output; the second writes into a result allocated once at its
// final size. Both passes walk the input with the same rules, so the count of the first is
// exactly what the second writes (asserted in development builds).
//
// The decoders are deliberately forgiving, since text from files and peers must never be
// lost: a broken UTF-8 sequence becomes one U+FFFD, overlong forms decode to their value
// with a warning, and unpaired UTF-16 surrogates are kept as their own code points (Windows
// file names may hold them, and UTF-8 encoding passes them through again). The result code
// tells a strict caller how bad the input was.

#include "core/string/ustring.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Collects what the reports of one conversion amount to.
struct ConversionReports {
	bool warned = false;
	bool critical = false;

	Error result() const { return critical ? ERR_INVALID_DATA : (warned ? ERR_PARSE_ERROR : OK); }

	// Formats one problem (the formats hold only %x and %d of 32-bit values) and prints it.
	void report(bool p_critical, const char *p_format, ...) {
		char text[128];
		va_list args;
		va_start(args, p_format);
		vsnprintf(text, sizeof(text), p_format, args);
		va_end(args);
		String::report_unicode_error(String(text), p_critical);
		(p_critical ? critical : warned) = true;
	}
};

constexpr char32_t REPLACEMENT = 0xfffd;

constexpr bool is_continuation(uint8_t p_byte) {
	return (p_byte & 0xc0) == 0x80;
}

constexpr bool is_surrogate(uint32_t p_code) {
	return p_code >= 0xd800 && p_code <= 0xdfff;
}

constexpr bool is_lead_surrogate(uint32_t p_unit) {
	return p_unit >= 0xd800 && p_unit <= 0xdbff;
}

constexpr bool is_trail_surrogate(uint32_t p_unit) {
	return p_unit >= 0xdc00 && p_unit <= 0xdfff;
}

// Continuation bytes that follow a UTF-8 lead byte, or -1 when the byte cannot lead
// (a stray continuation byte, FE or FF). Five- and six-byte forms are still recognised so
// that they are consumed whole and replaced once.
int utf8_continuations(uint8_t p_lead) {
	if (p_lead < 0x80) {
		return 0;
	}
	if (p_lead >= 0xc0 && p_lead <= 0xdf) {
		return 1;
	}
	if (p_lead >= 0xe0 && p_lead <= 0xef) {
		return 2;
	}
	if (p_lead >= 0xf0 && p_lead <= 0xf7) {
		return 3;
	}
	if (p_lead >= 0xf8 && p_lead <= 0xfb) {
		return 4;
	}
	if (p_lead >= 0xfc && p_lead <= 0xfd) {
		return 5;
	}
	return -1;
}

// True when p_byte, the first continuation byte after p_lead, makes the sequence an
// overlong form (a value that a shorter sequence could hold).
bool is_overlong_start(uint8_t p_lead, uint8_t p_byte) {
	switch (p_lead) {
		case 0xe0:
			return p_byte <= 0x9f;
		case 0xf0:
			return p_byte <= 0x8f;
		case 0xf8:
			return p_byte <= 0x87;
		case 0xfc:
			return p_byte <= 0x83;
		default:
			return false;
	}
}

constexpr bool host_is_little_endian() {
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	return false;
#else
	return true;
#endif
}

constexpr char16_t swap_bytes(char16_t p_unit) {
	return char16_t(((p_unit & 0xff) << 8) | (p_unit >> 8));
}

// Gives p_text a fresh block for p_chars decoded characters, terminator written, and answers
// where they go. The old text is dropped first, so nothing is copied into the new block.
// Null, with the text empty, when there are no characters or the block cannot be had.
char32_t *start_decoded_text(String &p_text, String::Size p_chars) {
	p_text.clear();
	if (p_chars == 0 || p_text.resize(p_chars + 1) != OK) {
		return nullptr;
	}
	char32_t *dst = p_text.ptrw();
	dst[p_chars] = 0;
	return dst;
}

} // namespace

// =======================================================================================
// Decoding
// =======================================================================================

Error String::copy_from_utf8(const char *p_utf8, Size p_len, bool p_skip_cr) {
	if (p_utf8 == nullptr) {
		return ERR_INVALID_DATA;
	}
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_utf8);
	// Taken unsigned, -1 qualifies; the comparisons stop at the first differing byte, so a
	// short NUL-terminated input is never read past its end.
	if (uint64_t(p_len) > 2 && src[0] == 0xef && src[1] == 0xbb && src[2] == 0xbf) {
		src += 3;
		if (p_len > 0) {
			p_len -= 3;
		}
	}
	const uint8_t *end = p_len >= 0 ? src + p_len : nullptr; // No end: read up to the NUL.
	if (src == end) {
		clear();
		return OK;
	}

	ConversionReports reports;

	// Pass 1: validate, count characters and the bytes pass 2 consumes.
	Size chars = 0;
	Size bytes = 0;
	int expected = 0;
	uint8_t lead = 0;
	for (const uint8_t *p = src; p != end && *p != 0; p++) {
		const uint8_t c = *p;
		if (expected > 0) {
			if (expected == utf8_continuations(lead) && is_overlong_start(lead, c)) {
				reports.report(false, "Overlong encoding (%x %x ...)", unsigned(lead), unsigned(c));
			}
			if (!is_continuation(c)) {
				// The byte is consumed by the broken sequence, not read again as a lead.
				reports.report(true, "Invalid UTF-8 continuation byte (%x ... %x ...)", unsigned(lead), unsigned(c));
				expected = 0;
			} else {
				expected--;
			}
			bytes++;
			continue;
		}
		if (p_skip_cr && c == '\r') {
			continue;
		}
		expected = utf8_continuations(c);
		if (expected < 0) {
			reports.report(true, "Invalid UTF-8 leading byte (%x)", unsigned(c));
			expected = 0;
		} else if (expected > 0) {
			lead = c;
			if (expected == 1 && (c & 0x1e) == 0) {
				reports.report(false, "Overlong encoding (%x ...)", unsigned(c));
			}
		}
		chars++;
		bytes++;
	}
	if (expected > 0) {
		reports.report(true, "Missing %d UTF-8 continuation byte(s)", expected);
	}

	char32_t *dst = start_decoded_text(*this, chars);
	if (dst == nullptr) {
		return chars == 0 ? reports.result() : ERR_OUT_OF_MEMORY;
	}

	// Pass 2: decode exactly the counted bytes.
	Size written = 0;
	uint32_t value = 0;
	int pending = 0;
	for (const uint8_t *p = src; bytes > 0; p++) {
		const uint8_t c = *p;
		if (pending == 0 && p_skip_cr && c == '\r') {
			continue;
		}
		bytes--;
		if (pending == 0) {
			const int continuations = utf8_continuations(c);
			if (continuations == 0) {
				dst[written++] = c;
			} else if (continuations > 0) {
				// The lead keeps the bits its length marker leaves free: 5 for two-byte forms,
				// one fewer for each further continuation byte.
				value = c & ((1u << (6 - continuations)) - 1);
				pending = continuations;
			} else {
				dst[written++] = REPLACEMENT;
				value = 0;
			}
			continue;
		}
		if (!is_continuation(c)) {
			dst[written++] = REPLACEMENT;
			pending = 0;
			continue;
		}
		value = (value << 6) | (c & 0x3f);
		if (--pending > 0) {
			continue;
		}
		if (value == 0) {
			reports.report(true, "NUL character");
			value = REPLACEMENT;
		} else if (is_surrogate(value)) {
			reports.report(true, "Unpaired surrogate (%x)", unsigned(value));
			value = REPLACEMENT;
		} else if (value >= 0x110000) {
			reports.report(true, "Invalid unicode codepoint (%x)", unsigned(value));
			value = REPLACEMENT;
		}
		dst[written++] = char32_t(value);
	}
	if (pending > 0) {
		dst[written++] = REPLACEMENT; // The input ended inside a sequence.
	}
	DEV_ASSERT(written == chars);
	return reports.result();
}

String String::utf8(const char *p_utf8, Size p_len) {
	String result;
	result.copy_from_utf8(p_utf8, p_len, false);
	return result;
}

Error String::copy_from_utf16(const char16_t *p_utf16, Size p_len, bool p_default_little_endian) {
	if (p_utf16 == nullptr) {
		return ERR_INVALID_DATA;
	}
	const char16_t *src = p_utf16;
	bool swap = p_default_little_endian != host_is_little_endian();
	if (p_len != 0 && (src[0] == 0xfeff || src[0] == 0xfffe)) {
		swap = src[0] == 0xfffe;
		src++;
		if (p_len > 0) {
			p_len--;
		}
	}
	const char16_t *end = p_len >= 0 ? src + p_len : nullptr; // No end: read up to the 0 unit.
	if (src == end) {
		clear();
		return OK;
	}

	ConversionReports reports;

	// Pass 1: count characters. A lead surrogate waits for its trail; one that gets none is
	// a character of its own.
	Size chars = 0;
	uint32_t previous = 0;
	bool lead_pending = false;
	for (const char16_t *p = src; p != end && *p != 0; p++) {
		const uint32_t c = swap ? swap_bytes(*p) : *p;
		if (is_lead_surrogate(c)) {
			if (lead_pending) {
				reports.report(false, "Unpaired lead surrogate (%x [trail?] %x)", unsigned(previous), unsigned(c));
				chars++;
			}
			lead_pending = true;
		} else if (is_trail_surrogate(c)) {
			if (!lead_pending) {
				reports.report(false, "Unpaired trail surrogate (%x [lead?] %x)", unsigned(previous), unsigned(c));
			}
			lead_pending = false;
			chars++;
		} else {
			chars += lead_pending ? 2 : 1;
			lead_pending = false;
		}
		previous = c;
	}
	if (lead_pending) {
		reports.report(false, "Unpaired lead surrogate (%x [eol])", unsigned(previous));
		chars++;
	}

	char32_t *dst = start_decoded_text(*this, chars);
	if (dst == nullptr) {
		return chars == 0 ? reports.result() : ERR_OUT_OF_MEMORY;
	}

	// Pass 2: pairs combine; every unpaired surrogate is stored as it is.
	Size written = 0;
	uint32_t lead = 0;
	lead_pending = false;
	for (const char16_t *p = src; p != end && *p != 0; p++) {
		const uint32_t c = swap ? swap_bytes(*p) : *p;
		if (lead_pending && is_trail_surrogate(c)) {
			dst[written++] = char32_t(0x10000 + ((lead - 0xd800) << 10) + (c - 0xdc00));
			lead_pending = false;
			continue;
		}
		if (lead_pending) {
			dst[written++] = char32_t(lead);
			lead_pending = false;
		}
		if (is_lead_surrogate(c)) {
			lead = c;
			lead_pending = true;
		} else {
			dst[written++] = char32_t(c);
		}
	}
	if (lead_pending) {
		dst[written++] = char32_t(lead);
	}
	DEV_ASSERT(written == chars);
	return reports.result();
}

String String::utf16(const char16_t *p_utf16, Size p_len) {
	String result;
	result.copy_from_utf16(p_utf16, p_len, true);
	return result;
}

String &String::operator+=(const char16_t *p_str) {
	String decoded;
	decoded.copy_from_utf16(p_str, -1, true);
	return *this += decoded;
}

// =======================================================================================
// Encoding
// =======================================================================================

CharString String::utf8() const {
	const Size len = length();
	if (len == 0) {
		return CharString();
	}
	const char32_t *src = get_data();
	ConversionReports reports;

	Size total = 0;
	for (Size i = 0; i < len; i++) {
		const uint32_t c = src[i];
		if (c < 0x80) {
			total += 1;
		} else if (c < 0x800) {
			total += 2;
		} else if (c < 0x10000) {
			total += 3; // Surrogate values are encoded like any other.
		} else if (c < 0x200000) {
			total += 4;
		} else if (c < 0x4000000) {
			reports.report(false, "Invalid unicode codepoint (%x)", unsigned(c));
			total += 5;
		} else if (c < 0x80000000) {
			reports.report(false, "Invalid unicode codepoint (%x)", unsigned(c));
			total += 6;
		} else {
			reports.report(true, "Invalid unicode codepoint (%x), cannot represent as UTF-8", unsigned(c));
			total += 3; // Written as U+FFFD.
		}
	}

	CharString result;
	if (result.resize(total + 1) != OK) {
		return CharString();
	}
	uint8_t *dst = reinterpret_cast<uint8_t *>(result.ptrw());
	for (Size i = 0; i < len; i++) {
		uint32_t c = src[i];
		int continuations;
		if (c < 0x80) {
			*dst++ = uint8_t(c);
			continue;
		} else if (c < 0x800) {
			*dst++ = uint8_t(0xc0 | (c >> 6));
			continuations = 1;
		} else if (c < 0x10000) {
			*dst++ = uint8_t(0xe0 | (c >> 12));
			continuations = 2;
		} else if (c < 0x200000) {
			*dst++ = uint8_t(0xf0 | (c >> 18));
			continuations = 3;
		} else if (c < 0x4000000) {
			*dst++ = uint8_t(0xf8 | (c >> 24));
			continuations = 4;
		} else if (c < 0x80000000) {
			*dst++ = uint8_t(0xfc | (c >> 30));
			continuations = 5;
		} else {
			reports.report(true, "Non scalar value (%x)", unsigned(c));
			c = REPLACEMENT;
			*dst++ = uint8_t(0xe0 | (c >> 12));
			continuations = 2;
		}
		for (int shift = 6 * (continuations - 1); shift >= 0; shift -= 6) {
			*dst++ = uint8_t(0x80 | ((c >> shift) & 0x3f));
		}
	}
	*dst = 0;
	return result;
}

Char16String String::utf16() const {
	const Size len = length();
	if (len == 0) {
		return Char16String();
	}
	const char32_t *src = get_data();
	ConversionReports reports;

	Size total = 0;
	for (Size i = 0; i < len; i++) {
		const uint32_t c = src[i];
		if (c <= 0xffff) {
			if (is_surrogate(c)) {
				reports.report(false, "Unpaired surrogate (%x)", unsigned(c));
			}
			total += 1;
		} else if (c <= 0x10ffff) {
			total += 2;
		} else {
			reports.report(true, "Invalid unicode codepoint (%x), cannot represent as UTF-16", unsigned(c));
			total += 1;
		}
	}

	Char16String result;
	if (result.resize(total + 1) != OK) {
		return Char16String();
	}
	char16_t *dst = result.ptrw();
	for (Size i = 0; i < len; i++) {
		const uint32_t c = src[i];
		if (c <= 0xffff) {
			*dst++ = char16_t(c);
		} else if (c <= 0x10ffff) {
			*dst++ = char16_t((c >> 10) + 0xd7c0);
			*dst++ = char16_t((c & 0x3ff) | 0xdc00);
		} else {
			*dst++ = char16_t(REPLACEMENT);
		}
	}
	*dst = 0;
	return result;
}

CharString String::to_ascii(bool p_allow_extended) const {
	const Size len = length();
	if (len == 0) {
		return CharString();
	}
	CharString result;
	if (result.resize(len + 1) != OK) {
		return CharString();
	}
	const char32_t *src = get_data();
	char *dst = result.ptrw();
	ConversionReports reports;
	const uint32_t limit = p_allow_extended ? 0xff : 0x7f;
	for (Size i = 0; i < len; i++) {
		const uint32_t c = src[i];
		if (c <= limit) {
			dst[i] = char(uint8_t(c));
		} else {
			reports.report(false, "Invalid unicode codepoint (%x), cannot represent as ASCII/Latin-1", unsigned(c));
			dst[i] = ' ';
		}
	}
	dst[len] = 0;
	return result;
}

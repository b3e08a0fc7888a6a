// Fuzz target for String's readers of outside text: UTF-8 and UTF-16 decoding, which every
// file, pack and network reader goes through, the number readers behind config files and
// scripts, and the encoders that write decoded text back out.
//
// The first byte chooses: its low two bits pick the reader, the other six that reader's
// options; the remaining bytes are the reader's input. Beyond never crashing, each reader is
// held to properties that are cheap to check and that a fault would break:
// - UTF-8: the answer is OK exactly when the input is well-formed (judged here by an
//   independent validator); then the text re-encodes to the input byte for byte. Any decoded
//   text holds only valid characters and survives UTF-8 and UTF-16 round trips.
// - UTF-16: nothing is ever replaced, so re-encoding always gives back the input units; the
//   answer is OK exactly when no surrogate is left unpaired (but for a lead surrogate before
//   a unit that is no surrogate, which the decoder keeps without a report).
// - Numbers: the bounded readers read nothing past their end (their input sits in a buffer
//   of exactly that size, so the address sanitizer sees any overread) and agree with the
//   readers of a terminated copy; integer, hexadecimal and float readers agree with the C
//   library on every text the engine calls valid; the float reader never answers NaN.
// - Encoders, fed raw 32-bit values: decoding what they write gives each valid character
//   back and one U+FFFD for each invalid one.

#include "tests/fuzz/fuzz_support.h"

#include "core/string/ustring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

constexpr char32_t REPLACEMENT = 0xfffd;

bool is_valid_char(uint32_t p_char) {
	return p_char >= 1 && p_char <= 0x10ffff && !(p_char >= 0xd800 && p_char <= 0xdfff);
}

bool is_surrogate(uint32_t p_unit) {
	return p_unit >= 0xd800 && p_unit <= 0xdfff;
}

// Well-formed UTF-8 as the Unicode standard defines it (shortest forms only, no surrogates,
// nothing above U+10FFFF), written from its table of byte ranges rather than from the decoder.
bool is_well_formed_utf8(const uint8_t *p_bytes, size_t p_size) {
	size_t i = 0;
	while (i < p_size) {
		const uint8_t lead = p_bytes[i];
		if (lead < 0x80) {
			i++;
			continue;
		}
		size_t continuations;
		uint8_t low = 0x80;
		uint8_t high = 0xbf;
		if (lead >= 0xc2 && lead <= 0xdf) {
			continuations = 1;
		} else if (lead >= 0xe0 && lead <= 0xef) {
			continuations = 2;
			low = lead == 0xe0 ? 0xa0 : low;
			high = lead == 0xed ? 0x9f : high;
		} else if (lead >= 0xf0 && lead <= 0xf4) {
			continuations = 3;
			low = lead == 0xf0 ? 0x90 : low;
			high = lead == 0xf4 ? 0x8f : high;
		} else {
			return false;
		}
		if (p_size - i - 1 < continuations || p_bytes[i + 1] < low || p_bytes[i + 1] > high) {
			return false;
		}
		for (size_t k = 2; k <= continuations; k++) {
			if ((p_bytes[i + k] & 0xc0) != 0x80) {
				return false;
			}
		}
		i += continuations + 1;
	}
	return true;
}

bool same_chars(const String &p_text, const char32_t *p_chars, size_t p_count) {
	if (size_t(p_text.length()) != p_count) {
		return false;
	}
	return p_count == 0 || memcmp(p_text.get_data(), p_chars, p_count * sizeof(char32_t)) == 0;
}

// Decoding with a byte-order mark in front keeps a text that itself starts with U+FEFF (or,
// in UTF-16, U+FFFE) from being read as one: the decoders skip only the first.
String utf8_round_trip(const String &p_text) {
	const CharString encoded = p_text.utf8();
	std::string marked = "\xef\xbb\xbf";
	marked.append(encoded.get_data(), size_t(encoded.length()));
	String decoded;
	decoded.copy_from_utf8(marked.data(), String::Size(marked.size()));
	return decoded;
}

String utf16_round_trip(const String &p_text) {
	const Char16String encoded = p_text.utf16();
	std::u16string marked(1, char16_t(0xfeff));
	marked.append(encoded.get_data(), size_t(encoded.length()));
	String decoded;
	decoded.copy_from_utf16(marked.data(), String::Size(marked.size()), true);
	return decoded;
}

void fuzz_utf8(uint8_t p_options, const uint8_t *p_bytes, size_t p_size) {
	const bool skip_cr = p_options & 1;
	const bool terminated = p_options & 2;

	String text;
	Error err;
	if (terminated) {
		std::vector<char> copy(p_size + 1);
		memcpy(copy.data(), p_bytes, p_size);
		copy[p_size] = 0;
		err = text.copy_from_utf8(copy.data(), -1, skip_cr);
	} else {
		err = text.copy_from_utf8(reinterpret_cast<const char *>(p_bytes), String::Size(p_size), skip_cr);
	}
	FUZZ_CHECK(err == OK || err == ERR_PARSE_ERROR || err == ERR_INVALID_DATA);
	FUZZ_CHECK(size_t(text.length()) <= p_size);
	// Skipping CR drops CR bytes; a CR written in an overlong form is decoded to its value
	// like any other, with a warning.
	for (String::Size i = 0; i < text.length(); i++) {
		FUZZ_CHECK(is_valid_char(text[i]));
		FUZZ_CHECK(!skip_cr || text[i] != '\r' || err != OK);
	}

	// What the decoder reads: up to the first 0 byte, after a byte-order mark.
	const uint8_t *start = p_bytes;
	size_t count = 0;
	while (count < p_size && start[count] != 0) {
		count++;
	}
	if (count >= 3 && start[0] == 0xef && start[1] == 0xbb && start[2] == 0xbf) {
		start += 3;
		count -= 3;
	}
	FUZZ_CHECK((err == OK) == is_well_formed_utf8(start, count));
	if (err == OK) {
		std::string expected(reinterpret_cast<const char *>(start), count);
		if (skip_cr) {
			expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
		}
		const CharString encoded = text.utf8();
		FUZZ_CHECK(size_t(encoded.length()) == expected.size());
		FUZZ_CHECK(expected.empty() || memcmp(encoded.get_data(), expected.data(), expected.size()) == 0);
	}

	FUZZ_CHECK(utf8_round_trip(text) == text);
	FUZZ_CHECK(utf16_round_trip(text) == text);
}

void fuzz_utf16(uint8_t p_options, const uint8_t *p_bytes, size_t p_size) {
	const bool default_little_endian = p_options & 1;
	const bool terminated = p_options & 2;
	const size_t units = p_size / 2;

	// Exactly the units (and a terminator when asked), so that an overread is seen. Never a
	// null pointer, even for no units: the decoder refuses that.
	std::unique_ptr<char16_t[]> source(new char16_t[units + (terminated ? 1 : 0)]);
	memcpy(source.get(), p_bytes, units * 2);
	if (terminated) {
		source[units] = 0;
	}
	String text;
	const Error err = text.copy_from_utf16(source.get(), terminated ? -1 : String::Size(units), default_little_endian);
	FUZZ_CHECK(err == OK || err == ERR_PARSE_ERROR);

	// The units the decoder reads, in the host's order: up to the first 0 unit, after a
	// byte-order mark, which also decides whether they are swapped.
	size_t count = 0;
	while (count < units && source[count] != 0) {
		count++;
	}
	size_t first = 0;
	bool swap = !default_little_endian; // The host is little-endian.
	if (count > 0 && (source[0] == 0xfeff || source[0] == 0xfffe)) {
		swap = source[0] == 0xfffe;
		first = 1;
	}
	// The reports expected: a lead surrogate after a lead or at the end, a trail surrogate
	// after no lead. A lead before a unit that is no surrogate is kept without a report.
	std::u16string expected;
	bool pending_lead = false;
	bool reported = false;
	for (size_t i = first; i < count; i++) {
		const char16_t unit = swap ? char16_t((source[i] << 8) | (source[i] >> 8)) : source[i];
		expected.push_back(unit);
		const bool lead = unit >= 0xd800 && unit <= 0xdbff;
		const bool trail = unit >= 0xdc00 && unit <= 0xdfff;
		reported = reported || (lead && pending_lead) || (trail && !pending_lead);
		pending_lead = lead;
	}
	reported = reported || pending_lead;
	FUZZ_CHECK((err == OK) == !reported);

	for (String::Size i = 0; i < text.length(); i++) {
		FUZZ_CHECK(text[i] >= 1 && text[i] <= 0x10ffff);
	}
	const Char16String encoded = text.utf16();
	FUZZ_CHECK(size_t(encoded.length()) == expected.size());
	FUZZ_CHECK(expected.empty() || memcmp(encoded.get_data(), expected.data(), expected.size() * 2) == 0);
}

// The text as ASCII bytes for the C library, or false when it holds anything else.
bool to_ascii_text(const String &p_text, std::string &r_ascii) {
	r_ascii.clear();
	for (String::Size i = 0; i < p_text.length(); i++) {
		if (p_text[i] > 0x7f) {
			return false;
		}
		r_ascii.push_back(char(p_text[i]));
	}
	return true;
}

void fuzz_numbers(uint8_t p_options, const uint8_t *p_bytes, size_t p_size) {
	const bool clamp = p_options & 1;
	const String text = String::utf8(reinterpret_cast<const char *>(p_bytes), String::Size(p_size));
	const size_t length = size_t(text.length());
	const char32_t *chars = text.get_data();

	FUZZ_CHECK(!std::isnan(text.to_float()));
	const char32_t *end = nullptr;
	FUZZ_CHECK(!std::isnan(String::to_float(chars, &end)));
	FUZZ_CHECK(end >= chars && end <= chars + length);
	text.hex_to_int();
	text.bin_to_int();
	text.is_numeric();

	// A prefix of the text, alone in a buffer of its exact size and as a terminated copy.
	const size_t cut = std::min(length, size_t(p_options >> 1));
	std::vector<char32_t> terminated(chars, chars + cut);
	terminated.push_back(0);
	std::unique_ptr<char32_t[]> bounded(new char32_t[cut]);
	std::copy(chars, chars + cut, bounded.get());

	const char32_t *bounded_end = nullptr;
	const char32_t *terminated_end = nullptr;
	const double bounded_value = built_in_strtod(bounded.get(), bounded.get() + cut, &bounded_end);
	const double terminated_value = built_in_strtod(terminated.data(), &terminated_end);
	FUZZ_CHECK(memcmp(&bounded_value, &terminated_value, sizeof(double)) == 0);
	FUZZ_CHECK(bounded_end - bounded.get() == terminated_end - terminated.data());
	FUZZ_CHECK(String::to_int(bounded.get(), int(cut), clamp) == String::to_int(terminated.data(), -1, clamp));

	std::string ascii;
	const bool is_ascii = to_ascii_text(text, ascii);
	if (text.is_valid_int()) {
		FUZZ_CHECK(text.is_valid_float());
		FUZZ_CHECK(is_ascii);
		const long long expected = strtoll(ascii.c_str(), nullptr, 10);
		FUZZ_CHECK(text.to_int() == expected);
		FUZZ_CHECK(String::to_int(chars, -1, clamp) == expected);
	}
	// A decimal number reads as the C library's correctly rounded strtod reads it.
	if (text.is_valid_float() && is_ascii) {
		const double expected = strtod(ascii.c_str(), nullptr);
		const double value = text.to_float();
		FUZZ_CHECK(memcmp(&value, &expected, sizeof(double)) == 0);
	}
	// The engine reads no '+' in hexadecimal text, though the validity check allows one.
	if (text.is_valid_hex_number(false) && is_ascii && ascii.find('+') == std::string::npos) {
		FUZZ_CHECK(text.hex_to_int() == strtoll(ascii.c_str(), nullptr, 16));
	}
}

void fuzz_encoders(uint8_t p_options, const uint8_t *p_bytes, size_t p_size) {
	const String::Size count = String::Size(p_size / 4);
	if (count == 0) {
		return;
	}
	// Raw values, bypassing the checks of every constructor: text built in place by other
	// engine code can hold anything. 0 would end the encoded text early, so it becomes 1.
	String text;
	FUZZ_CHECK(text.resize(count + 1) == OK);
	char32_t *chars = text.ptrw();
	bool has_surrogate = false;
	for (String::Size i = 0; i < count; i++) {
		uint32_t value;
		memcpy(&value, p_bytes + 4 * i, 4);
		chars[i] = char32_t(value == 0 ? 1 : value);
		has_surrogate = has_surrogate || is_surrogate(chars[i]);
	}
	chars[count] = 0;

	std::vector<char32_t> repaired(static_cast<size_t>(count));
	for (String::Size i = 0; i < count; i++) {
		repaired[size_t(i)] = is_valid_char(text[i]) ? text[i] : REPLACEMENT;
	}
	const CharString utf8 = text.utf8();
	String decoded;
	decoded.copy_from_utf8(utf8.get_data(), utf8.length());
	// A leading U+FEFF encodes as a byte-order mark, which decoding skips.
	const size_t skipped = text[0] == 0xfeff ? 1 : 0;
	FUZZ_CHECK(same_chars(decoded, repaired.data() + skipped, repaired.size() - skipped));

	// Surrogates written one by one may pair up on the way back; without them each character
	// returns alone.
	const Char16String utf16 = text.utf16();
	decoded.copy_from_utf16(utf16.get_data(), utf16.length(), true);
	if (!has_surrogate && text[0] != 0xfeff && text[0] != 0xfffe) {
		FUZZ_CHECK(same_chars(decoded, repaired.data(), repaired.size()));
	}

	FUZZ_CHECK(text.to_ascii(p_options & 1).length() == count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	const uint8_t selector = input.take_byte();
	const uint8_t options = selector >> 2;
	switch (selector & 3) {
		case 0:
			fuzz_utf8(options, input.rest(), input.rest_size());
			break;
		case 1:
			fuzz_utf16(options, input.rest(), input.rest_size());
			break;
		case 2:
			fuzz_numbers(options, input.rest(), input.rest_size());
			break;
		default:
			fuzz_encoders(options, input.rest(), input.rest_size());
			break;
	}
	return 0;
}

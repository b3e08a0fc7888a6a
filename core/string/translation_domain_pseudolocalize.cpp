// Pseudolocalization: each enabled step rewrites the output of the one before it
// (override, doubled vowels, accents, bidirectional marks), then the text is padded with
// "_" in proportion to its original length and bracketed by the prefix and suffix.
//
// A placeholder is "%" followed by one of s c d o x X f and nothing longer: width,
// precision and "%%" are not recognised, so that the rule stays predictable for testers.
// Each step looks for placeholders in its own input, and copies them unchanged when
// placeholder skipping is on.

#include "core/string/translation_domain.h"

namespace {

// The replacement of each ASCII letter: one code point, or a letter and a combining mark.
struct PseudolocalizationAccent {
	char32_t first;
	char32_t mark; // 0 when the replacement is one code point.
};

constexpr PseudolocalizationAccent pseudolocalization_upper[26] = {
	{ 0x00C5, 0 }, { 0x00DF, 0 }, { 0x00C7, 0 }, { 0x00D0, 0 }, { 0x00C9, 0 }, { U'F', 0x0301 },
	{ 0x011C, 0 }, { 0x0124, 0 }, { 0x0128, 0 }, { 0x0134, 0 }, { 0x0138, 0 }, { 0x0141, 0 },
	{ 0x1E3E, 0 }, { 0x0439, 0 }, { 0x00D6, 0 }, { 0x1E54, 0 }, { U'Q', 0x0301 }, { 0x0158, 0 },
	{ 0x015C, 0 }, { 0x0166, 0 }, { 0x0168, 0 }, { 0x1E7C, 0 }, { 0x0174, 0 }, { U'X', 0x0301 },
	{ 0x0178, 0 }, { 0x017D, 0 }
};

constexpr PseudolocalizationAccent pseudolocalization_lower[26] = {
	{ 0x00E1, 0 }, { 0x1E05, 0 }, { 0x0107, 0 }, { U'd', 0x0301 }, { 0x00E9, 0 }, { U'f', 0x0301 },
	{ 0x01F5, 0 }, { U'h', 0x0300 }, { 0x00ED, 0 }, { 0x01F0, 0 }, { 0x1E31, 0 }, { 0x0142, 0 },
	{ U'm', 0x0300 }, { 0x1F75, 0 }, { 0x00F4, 0 }, { 0x1E55, 0 }, { U'q', 0x0301 }, { 0x0155, 0 },
	{ 0x0161, 0 }, { 0x0167, 0 }, { 0x00FC, 0 }, { 0x1E7D, 0 }, { 0x0175, 0 }, { U'x', 0x0301 },
	{ 0x00FD, 0 }, { 0x017A, 0 }
};

bool pseudolocalization_is_vowel(char32_t p_char) {
	switch (p_char) {
		case U'a':
		case U'e':
		case U'i':
		case U'o':
		case U'u':
		case U'A':
		case U'E':
		case U'I':
		case U'O':
		case U'U':
			return true;
		default:
			return false;
	}
}

constexpr char32_t BIDI_OVERRIDE = 0x202E; // Right-to-left override.
constexpr char32_t BIDI_POP = 0x202C;	   // Pop directional formatting.

} // namespace

bool TranslationDomain::_is_kept_placeholder(const String &p_text, int64_t p_index) const {
	if (!pseudolocalization.skip_placeholders_enabled || p_index >= p_text.length() - 1 || p_text[p_index] != U'%') {
		return false;
	}
	switch (p_text[p_index + 1]) {
		case U's':
		case U'c':
		case U'd':
		case U'o':
		case U'x':
		case U'X':
		case U'f':
			return true;
		default:
			return false;
	}
}

String TranslationDomain::_override_text(const String &p_text) const {
	String result;
	for (int64_t i = 0; i < p_text.length(); i++) {
		if (_is_kept_placeholder(p_text, i)) {
			result += p_text[i];
			result += p_text[i + 1];
			i++;
		} else {
			result += U'*';
		}
	}
	return result;
}

String TranslationDomain::_double_vowels(const String &p_text) const {
	String result;
	for (int64_t i = 0; i < p_text.length(); i++) {
		if (_is_kept_placeholder(p_text, i)) {
			result += p_text[i];
			result += p_text[i + 1];
			i++;
			continue;
		}
		result += p_text[i];
		if (pseudolocalization_is_vowel(p_text[i])) {
			result += p_text[i];
		}
	}
	return result;
}

String TranslationDomain::_accent_letters(const String &p_text) const {
	String result;
	for (int64_t i = 0; i < p_text.length(); i++) {
		if (_is_kept_placeholder(p_text, i)) {
			result += p_text[i];
			result += p_text[i + 1];
			i++;
			continue;
		}
		const char32_t c = p_text[i];
		const PseudolocalizationAccent *accent = nullptr;
		if (c >= U'A' && c <= U'Z') {
			accent = &pseudolocalization_upper[c - U'A'];
		} else if (c >= U'a' && c <= U'z') {
			accent = &pseudolocalization_lower[c - U'a'];
		}
		if (accent == nullptr) {
			result += c;
			continue;
		}
		result += accent->first;
		if (accent->mark != 0) {
			result += accent->mark;
		}
	}
	return result;
}

String TranslationDomain::_wrap_fake_bidi(const String &p_text) const {
	String result;
	result += BIDI_OVERRIDE;
	for (int64_t i = 0; i < p_text.length(); i++) {
		if (p_text[i] == U'\n') {
			result += BIDI_POP;
			result += U'\n';
			result += BIDI_OVERRIDE;
		} else if (_is_kept_placeholder(p_text, i)) {
			result += BIDI_POP;
			result += p_text[i];
			result += p_text[i + 1];
			result += BIDI_OVERRIDE;
			i++;
		} else {
			result += p_text[i];
		}
	}
	result += BIDI_POP;
	return result;
}

String TranslationDomain::_pad(const String &p_text, int64_t p_original_length) const {
	// In 32-bit floats and truncated, so that the count is the same on every platform. A
	// ratio out of range must not make the conversion undefined: NaN pads nothing and huge
	// counts are clamped (repeat then refuses what it cannot allocate; a negative count is
	// reported there).
	const float wanted = float(p_original_length) * pseudolocalization.expansion_ratio / 2.0f;
	int64_t count = 0;
	if (wanted >= 2147483647.0f) {
		count = INT32_MAX;
	} else if (wanted <= -2147483648.0f) {
		count = INT32_MIN;
	} else if (wanted == wanted) {
		count = int64_t(wanted);
	}
	const String padding = String("_").repeat(count);
	return pseudolocalization.prefix + padding + p_text + padding + pseudolocalization.suffix;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	String text = p_message;
	if (text.is_empty()) {
		return p_message;
	}
	const int64_t original_length = text.length();
	if (pseudolocalization.override_enabled) {
		text = _override_text(text);
	}
	if (pseudolocalization.double_vowels_enabled) {
		text = _double_vowels(text);
	}
	if (pseudolocalization.accents_enabled) {
		text = _accent_letters(text);
	}
	if (pseudolocalization.fake_bidi_enabled) {
		text = _wrap_fake_bidi(text);
	}
	return StringName(_pad(text, original_length));
}

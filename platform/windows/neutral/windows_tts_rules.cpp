// Text-to-speech rules. The rate scale is logarithmic because the engine's rate steps are:
// +10 is three times as fast, -10 a third as fast.

#include "platform/windows/neutral/windows_tts_rules.h"

#include <cmath>

namespace tts_windows_internal {

int32_t clamp_volume(int32_t p_volume) {
	return p_volume < 0 ? 0 : (p_volume > 100 ? 100 : p_volume);
}

float clamp_pitch(float p_pitch) {
	return p_pitch < 0.0f ? 0.0f : (p_pitch > 2.0f ? 2.0f : p_pitch);
}

float clamp_rate(float p_rate) {
	// The lower limit stays above zero because engine_rate takes the logarithm of the rate.
	return p_rate < 0.1f ? 0.1f : (p_rate > 10.0f ? 10.0f : p_rate);
}

String pitch_markup_prefix(float p_pitch) {
	// Pitch 1 gives 0, 0 gives -10 and 2 gives 10; the cast drops fractions, so 1.25 gives 2.
	return "<pitch absmiddle=\"" + String::num_int64(int32_t(p_pitch * 10 - 10)) + "\">";
}

String pitch_markup_suffix() {
	return "</pitch>";
}

int32_t engine_rate(float p_rate) {
	// The quotient is the base-3 logarithm times ten, cut toward zero: rate 2 gives 6.3, hence 6,
	// and rate 10 gives 20. The rate must be positive.
	return int32_t(10 * std::log(p_rate) / std::log(3.0));
}

int32_t boundary_char_position(const char16_t *p_spoken, int64_t p_spoken_length, int64_t p_unit_position, int32_t p_markup_length) {
	// A position past the text is cut to its length, so the loop never starts a read beyond the
	// end.
	const int64_t end = p_unit_position < p_spoken_length ? p_unit_position : p_spoken_length;
	int64_t position = 0;
	int32_t count = 0;
	while (position < end) {
		const char16_t unit = p_spoken[position];
		position += (unit >= 0xD800 && unit <= 0xDBFF) ? 2 : 1;
		count++;
	}
	// With 21 characters of markup before an emoji, a space and a word, the word starts at unit
	// 24; 23 characters are counted, so the result is 2. A boundary inside the markup gives a
	// negative result.
	return count - p_markup_length;
}

bool running_state_is_speaking(uint32_t p_running_state) {
	// A state of zero also counts as speaking.
	return (p_running_state & ~uint32_t(2)) == 0;
}

uint32_t parse_voice_language(const String &p_language) {
	uint32_t value = 0;
	// Eight hexadecimal digits fill the 32-bit value, so further ones are ignored. "409;9" stops
	// at the semicolon and gives 0x409.
	for (int64_t i = 0; i < p_language.length() && i < 8; i++) {
		const char32_t c = p_language[i];
		uint32_t digit;
		if (c >= '0' && c <= '9') {
			digit = c - '0';
		} else if (c >= 'a' && c <= 'f') {
			digit = c - 'a' + 10;
		} else if (c >= 'A' && c <= 'F') {
			digit = c - 'A' + 10;
		} else {
			break;
		}
		value = value * 16 + digit;
	}
	return value;
}

String voice_display_name(const String &p_name, const String &p_token_id) {
	if (!p_name.is_empty()) {
		return p_name;
	}
	return p_token_id.replace("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\", "");
}

} // namespace tts_windows_internal

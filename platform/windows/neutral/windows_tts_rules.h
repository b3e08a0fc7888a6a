#pragma once
// The text-to-speech driver's rules that need no speech engine: the limits of an
// utterance's volume, pitch and rate, the markup that carries the pitch, the engine's rate
// scale, word-boundary positions in the caller's characters, the engine's running state,
// and the voice list's language codes and names. The driver (tts_windows) applies them.

#include "core/string/ustring.h"

#include <cstdint>

namespace tts_windows_internal {

int32_t clamp_volume(int32_t p_volume); // 0 … 100
float clamp_pitch(float p_pitch);		// 0 … 2
float clamp_rate(float p_rate);			// 0.1 … 10

// The markup before an utterance's text: its pitch as -10 … 10.
String pitch_markup_prefix(float p_pitch);
// "</pitch>", which closes it.
String pitch_markup_suffix();
// The engine's rate, -20 … 20 for rates 0.1 … 10: ten steps per tripling.
int32_t engine_rate(float p_rate);

// The character position within the caller's text of a word boundary at p_unit_position
// UTF-16 units into the spoken text (markup included), which starts with p_markup_length
// characters of markup. A surrogate pair counts as one character.
int32_t boundary_char_position(const char16_t *p_spoken, int64_t p_spoken_length, int64_t p_unit_position, int32_t p_markup_length);

// Whether the engine's running state means "speaking": no bit other than "is speaking".
bool running_state_is_speaking(uint32_t p_running_state);

// The locale id of a voice's "Language" attribute (its leading hexadecimal digits); 0 when
// it has none.
uint32_t parse_voice_language(const String &p_language);
// A voice's shown name: its own, or its token id without the registry path of the voices.
String voice_display_name(const String &p_name, const String &p_token_id);

} // namespace tts_windows_internal

/*
 * Checks the arithmetic and parsing around the speech engine without starting it. Caller values
 * are clamped first and then converted to engine units. The pitch travels as markup in front of
 * the text, so positions reported by the engine must have that markup taken off again before they
 * mean anything to the caller.
 */
#include "platform/windows/neutral/windows_tts_rules.h"

#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

using namespace tts_windows_internal;

TEST(WindowsTTSRules, ClampsAndScalesVolumePitchAndRate) {
	EXPECT_EQ(clamp_volume(150), 100);
	EXPECT_EQ(clamp_volume(-5), 0);
	EXPECT_EQ(clamp_volume(50), 50);

	const struct {
		float pitch;
		const char *prefix;
	} pitches[] = { { 1.5f, "<pitch absmiddle=\"5\">" }, { 3.0f, "<pitch absmiddle=\"10\">" }, { 0.05f, "<pitch absmiddle=\"-9\">" },
		{ 1.0f, "<pitch absmiddle=\"0\">" }, { -1.0f, "<pitch absmiddle=\"-10\">" } };
	for (const auto &c : pitches) {
		EXPECT_EQ(text(pitch_markup_prefix(clamp_pitch(c.pitch))), c.prefix) << c.pitch;
	}
	EXPECT_EQ(pitch_markup_suffix(), "</pitch>");

	const struct {
		float rate;
		int32_t engine;
	} rates[] = { { 1.0f, 0 }, { 3.0f, 10 }, { 1.0f / 3.0f, -10 }, { 20.0f, 20 }, { 0.01f, -20 } };
	for (const auto &c : rates) {
		EXPECT_EQ(engine_rate(clamp_rate(c.rate)), c.engine) << c.rate;
	}
}

TEST(WindowsTTSRules, CountsBoundaryPositionsInCharactersOfTheCallersText) {
	const String markup = pitch_markup_prefix(1.0f);
	const int32_t markup_length = int32_t(markup.length());
	// "<pitch ...>hello </pitch>": the first word at the end of the markup is position 0.
	const Char16String spoken = (markup + "hello world" + pitch_markup_suffix()).utf16();
	EXPECT_EQ(boundary_char_position(spoken.get_data(), spoken.length(), markup_length, markup_length), 0);
	// The five letters of "hello" and the space put the second word at 6.
	EXPECT_EQ(boundary_char_position(spoken.get_data(), spoken.length(), markup_length + 6, markup_length), 6);
	// A character outside the basic plane is one character of two units.
	const Char16String wide = (markup + String::utf8("\xF0\x9F\x98\x80 hi")).utf16();
	// Three units in, two for the emoji and one for the space, make two characters.
	EXPECT_EQ(boundary_char_position(wide.get_data(), wide.length(), markup_length + 3, markup_length), 2);
	// Positions past the text stop at its end.
	EXPECT_EQ(boundary_char_position(wide.get_data(), wide.length(), 100000, markup_length), 4);
}

TEST(WindowsTTSRules, ReadsTheEnginesStateAndTheVoiceAttributes) {
	// The state is compared as a whole value: 3 and 6 contain the bit of 2 and still do not count
	// as speaking.
	EXPECT_TRUE(running_state_is_speaking(0));
	EXPECT_TRUE(running_state_is_speaking(2));
	EXPECT_FALSE(running_state_is_speaking(1));
	EXPECT_FALSE(running_state_is_speaking(3));
	EXPECT_FALSE(running_state_is_speaking(6));

	EXPECT_EQ(parse_voice_language("409"), 0x409u);
	// The text is hexadecimal and reading stops at the semicolon. Without digits the result is 0,
	// and a number too large for 32 bits stops at the maximum.
	EXPECT_EQ(parse_voice_language("409;9"), 0x409u);
	EXPECT_EQ(parse_voice_language("x"), 0u);
	EXPECT_EQ(parse_voice_language("fffffffff"), 0xFFFFFFFFu);

	EXPECT_EQ(voice_display_name("Anna", "ignored"), "Anna");
	// Without a name, the last part of the registry path stands in.
	EXPECT_EQ(voice_display_name("", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\Voice1"), "Voice1");
}

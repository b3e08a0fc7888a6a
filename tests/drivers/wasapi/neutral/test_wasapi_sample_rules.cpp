/*
 * Pins down how samples and stream settings are adapted between a mixer that works in full-scale
 * signed 32-bit integers and the formats a WASAPI endpoint may use. Single samples are written and
 * read back first, then whole blocks go through convert_frames, which also folds or pads channels.
 * The remaining checks cover the choice of mixer channels and of the period length. Expected
 * values are exact, so a change in rounding or clamping shows up here.
 */
#include "drivers/wasapi/neutral/wasapi_sample_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace wasapi_internal;

TEST(WasapiSampleRules, WritesAndReadsBackEveryEndpointFormat) {
	const struct {
		uint16_t tag;
		uint16_t bits;
		int32_t sample;
		int32_t read_back; // What capture of the written bytes gives.
	} cases[] = {
		{ FORMAT_TAG_PCM, 8, int32_t(0x7F000000), int32_t(0x7F000000) },
		{ FORMAT_TAG_PCM, 8, int32_t(0x80000000), int32_t(0x80000000) },
		{ FORMAT_TAG_PCM, 8, 0x00123456, 0 },
		{ FORMAT_TAG_PCM, 16, 0x12345678, 0x12340000 },
		{ FORMAT_TAG_PCM, 16, -65536, -65536 },
		{ FORMAT_TAG_PCM, 24, 0x12345678, 0x12345600 },
		{ FORMAT_TAG_PCM, 24, -256, -256 },
		{ FORMAT_TAG_PCM, 32, -123456789, -123456789 },
		{ FORMAT_TAG_IEEE_FLOAT, 32, 0x40000000, 0x40000000 },
		{ FORMAT_TAG_IEEE_FLOAT, 32, int32_t(0x80000000), int32_t(0x80000000) },
	};
	for (const auto &c : cases) {
		uint8_t buffer[16] = {};
		ASSERT_TRUE(write_sample(c.tag, c.bits, buffer, 1, c.sample));
		// No row expects 1, so a read that leaves its output untouched fails the comparison.
		int32_t read = 1;
		ASSERT_TRUE(read_sample(c.tag, c.bits, buffer, 1, read));
		EXPECT_EQ(read, c.read_back) << c.tag << "/" << c.bits << " " << c.sample;
	}

	// The byte layouts themselves.
	uint8_t buffer[8] = {};
	write_sample(FORMAT_TAG_PCM, 8, buffer, 0, 0);
	EXPECT_EQ(buffer[0], 128); // Unsigned, midpoint 128.
	// Index 1 counts samples, not bytes, so this one starts at byte 3. The lowest byte, 0x78, is
	// dropped and the rest is stored little-endian.
	write_sample(FORMAT_TAG_PCM, 24, buffer, 1, 0x12345678);
	EXPECT_EQ(buffer[3], 0x56);
	EXPECT_EQ(buffer[4], 0x34);
	EXPECT_EQ(buffer[5], 0x12);
	float value;
	write_sample(FORMAT_TAG_IEEE_FLOAT, 32, buffer, 1, 0x40000000);
	memcpy(&value, buffer + 4, 4);
	EXPECT_EQ(value, 0.5f);
}

TEST(WasapiSampleRules, RefusesUnknownTagsAndClampsWildFloats) {
	uint8_t buffer[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	EXPECT_FALSE(write_sample(2, 16, buffer, 0, 0x7FFF0000));
	EXPECT_EQ(buffer[0], 1);
	// Starts nonzero to show that a refused read still clears its output.
	int32_t read = 5;
	EXPECT_FALSE(read_sample(0xFFFE, 16, buffer, 0, read));
	EXPECT_EQ(read, 0);
	// A known tag with an unhandled size: nothing written, 0 read.
	EXPECT_TRUE(write_sample(FORMAT_TAG_PCM, 12, buffer, 0, 0x7FFF0000));
	EXPECT_EQ(buffer[0], 1);
	EXPECT_TRUE(read_sample(FORMAT_TAG_PCM, 12, buffer, 0, read));
	EXPECT_EQ(read, 0);

	const float wild[] = { 4.0f, -4.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
	// Positive overflow stops at 0x7FFF0000, not INT32_MAX, while NaN lands on the minimum, as
	// -4.0 does.
	const int32_t expected[] = { 32767 << 16, int32_t(0x80000000), int32_t(0x80000000), 32767 << 16 };
	for (int i = 0; i < 4; i++) {
		memcpy(buffer, &wild[i], 4);
		EXPECT_TRUE(read_sample(FORMAT_TAG_IEEE_FLOAT, 32, buffer, 0, read));
		EXPECT_EQ(read, expected[i]) << wild[i];
	}
}

TEST(WasapiSampleRules, ChoosesTheMixerChannelsAndSpeakerMode) {
	// Odd endpoint counts round up to the next even one, e.g. 5 gives 6. Counts of 0 and 10 are
	// reported as unsupported and fall back to stereo.
	const struct {
		uint32_t endpoint;
		int32_t mixer;
		bool supported;
		AudioServer::SpeakerMode mode;
	} cases[] = {
		{ 1, 2, true, AudioServer::SPEAKER_MODE_STEREO },
		{ 2, 2, true, AudioServer::SPEAKER_MODE_STEREO },
		{ 3, 4, true, AudioServer::SPEAKER_SURROUND_31 },
		{ 5, 6, true, AudioServer::SPEAKER_SURROUND_51 },
		{ 6, 6, true, AudioServer::SPEAKER_SURROUND_51 },
		{ 7, 8, true, AudioServer::SPEAKER_SURROUND_71 },
		{ 8, 8, true, AudioServer::SPEAKER_SURROUND_71 },
		{ 0, 2, false, AudioServer::SPEAKER_MODE_STEREO },
		{ 10, 2, false, AudioServer::SPEAKER_MODE_STEREO },
	};
	for (const auto &c : cases) {
		// Starts as the opposite of the expected answer, so the call has to set it.
		bool supported = !c.supported;
		EXPECT_EQ(mixer_channels_for(c.endpoint, supported), c.mixer) << c.endpoint;
		EXPECT_EQ(supported, c.supported) << c.endpoint;
		EXPECT_EQ(speaker_mode_for(c.mixer), c.mode) << c.endpoint;
	}
}

TEST(WasapiSampleRules, ConvertsBlocksForSameFewerAndMoreEndpointChannels) {
	// Mono endpoint: the truncated average of left and right.
	const int32_t stereo[] = { 3 << 16, 4 << 16, -(3 << 16), -(4 << 16) };
	int16_t mono[2] = {};
	ASSERT_TRUE(convert_frames(stereo, 2, 2, reinterpret_cast<uint8_t *>(mono), 1, FORMAT_TAG_PCM, 16));
	EXPECT_EQ(mono[0], 3); // (3 + 4) / 2 of the top halves.
	// The average is -3.5, and it rounds down to -4; integer division would have given -3.
	EXPECT_EQ(mono[1], -4);

	// 5 endpoint channels from 6 mixed: the fifth averages the fifth and sixth.
	const int32_t six[] = { 1, 2, 3, 4, 5, 8 };
	int32_t five[5] = {};
	ASSERT_TRUE(convert_frames(six, 6, 1, reinterpret_cast<uint8_t *>(five), 5, FORMAT_TAG_PCM, 32));
	EXPECT_EQ(std::vector<int32_t>(five, five + 5), (std::vector<int32_t>{ 1, 2, 3, 4, 6 }));
	// The average of two extreme samples does not overflow.
	const int32_t extremes[] = { INT32_MAX, INT32_MAX };
	// The sum of the two samples needs more than 32 bits, so it must be widened before halving.
	int32_t single = 0;
	convert_frames(extremes, 2, 1, reinterpret_cast<uint8_t *>(&single), 1, FORMAT_TAG_PCM, 32);
	EXPECT_EQ(single, INT32_MAX);

	// 10 endpoint channels fed with stereo: channels 3 to 10 silent.
	float ten[20];
	// All bits set is a NaN in every float, which equals nothing, so a channel left unwritten
	// cannot pass as silence.
	memset(ten, 0xFF, sizeof(ten));
	const int32_t two_frames[] = { 0x40000000, -0x40000000, 0, 0x40000000 };
	ASSERT_TRUE(convert_frames(two_frames, 2, 2, reinterpret_cast<uint8_t *>(ten), 10, FORMAT_TAG_IEEE_FLOAT, 32));
	EXPECT_EQ(ten[0], 0.5f);
	EXPECT_EQ(ten[1], -0.5f);
	EXPECT_EQ(ten[11], 0.5f);
	for (int c = 2; c < 10; c++) {
		EXPECT_EQ(ten[c], 0.0f);
		EXPECT_EQ(ten[10 + c], 0.0f);
	}

	EXPECT_FALSE(convert_frames(stereo, 2, 2, reinterpret_cast<uint8_t *>(mono), 1, 0x55, 16));
}

TEST(WasapiSampleRules, PicksThePeriodNearestTheWantedLatency) {
	// 15 ms at 48000 Hz is 720 frames: 480 and 960 are equally far, the lower wins.
	EXPECT_EQ(choose_period_frames(15, 48000, 480, 128, 4800), 480u);
	// 16 ms is 768 frames: 960 is 192 away, 480 is 288 away.
	EXPECT_EQ(choose_period_frames(16, 48000, 480, 128, 4800), 960u);
	EXPECT_EQ(choose_period_frames(16, 48000, 480, 128, 600), 600u); // Capped at the maximum.
	// 1 ms is only 48 frames, and the result is the minimum itself, not a whole 480-frame period.
	EXPECT_EQ(choose_period_frames(1, 48000, 480, 256, 4800), 256u); // Below the minimum.
	EXPECT_EQ(choose_period_frames(15, 48000, 0, 256, 4800), 256u);	 // No fundamental period.
}

// Fuzz target for the Windows layer's readers of what devices and the system hand it: a
// captured audio buffer in any endpoint format, the speech engine's word-boundary positions
// in spoken text, a voice's language attribute and a controller's point-of-view value.
//
// Input: the first byte chooses the reader, the rest is its data.
// - 0: byte 1 the format (tag 1 or 3, 8/16/24/32 bits), byte 2 the endpoint channels, then
//   the captured bytes. Every whole sample is read; integer PCM written back gives the same
//   bytes; a mixed block built from the samples converts for the endpoint without running
//   past its buffer.
// - 1: a 32-bit position, then UTF-16 units: the boundary position counts no more characters
//   than the text has.
// - 2: a language attribute as UTF-8; 3: four bytes of a point-of-view value.

#include "tests/fuzz/fuzz_support.h"

#include "drivers/wasapi/neutral/wasapi_sample_rules.h"
#include "platform/windows/neutral/windows_joypad_rules.h"
#include "platform/windows/neutral/windows_tts_rules.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void fuzz_capture(const uint8_t *p_data, size_t p_size) {
	if (p_size < 2) {
		return;
	}
	static const uint16_t formats[][2] = { { 1, 8 }, { 1, 16 }, { 1, 24 }, { 1, 32 }, { 3, 32 } };
	const uint16_t tag = formats[p_data[0] % 5][0];
	const uint16_t bits = formats[p_data[0] % 5][1];
	const uint32_t channels = 1 + p_data[1] % 12;
	const uint8_t *buffer = p_data + 2;
	const uint32_t sample_count = uint32_t((p_size - 2) / (bits / 8));

	std::vector<int32_t> samples;
	for (uint32_t i = 0; i < sample_count; i++) {
		int32_t sample = 0;
		FUZZ_CHECK(wasapi_internal::read_sample(tag, bits, buffer, i, sample));
		samples.push_back(sample);
		if (tag == wasapi_internal::FORMAT_TAG_PCM) {
			uint8_t written[4] = {};
			wasapi_internal::write_sample(tag, bits, written, 0, sample);
			FUZZ_CHECK(memcmp(written, buffer + size_t(i) * (bits / 8), bits / 8) == 0);
		}
	}

	bool supported = true;
	const int32_t mixer_channels = wasapi_internal::mixer_channels_for(channels, supported);
	const uint32_t frames = uint32_t(samples.size() / uint32_t(mixer_channels));
	std::vector<uint8_t> out(size_t(frames) * channels * (bits / 8) + 1, 0xA5);
	FUZZ_CHECK(wasapi_internal::convert_frames(samples.data(), mixer_channels, frames, out.data(), channels, tag, bits));
	FUZZ_CHECK(out.back() == 0xA5);
}

void fuzz_boundary(const uint8_t *p_data, size_t p_size) {
	if (p_size < 4) {
		return;
	}
	int32_t position;
	memcpy(&position, p_data, 4);
	std::vector<char16_t> units((p_size - 4) / 2 + 1); // One more, so data() is never null.
	memcpy(units.data(), p_data + 4, (units.size() - 1) * 2);
	units.pop_back();
	const int32_t markup = int32_t(units.size() / 3);
	const int32_t result = tts_windows_internal::boundary_char_position(units.data(), int64_t(units.size()), position, markup);
	FUZZ_CHECK(result >= -markup);
	FUZZ_CHECK(result + markup <= int32_t(units.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	if (p_size == 0) {
		return 0;
	}
	const uint8_t *data = p_data + 1;
	const size_t size = p_size - 1;
	switch (p_data[0] % 4) {
		case 0:
			fuzz_capture(data, size);
			break;
		case 1:
			fuzz_boundary(data, size);
			break;
		case 2:
			tts_windows_internal::parse_voice_language(String::utf8(reinterpret_cast<const char *>(data), int64_t(size)));
			break;
		default:
			if (size >= 4) {
				uint32_t pov;
				memcpy(&pov, data, 4);
				const int32_t mask = joypad_windows_internal::pov_to_hat_mask(pov);
				FUZZ_CHECK(mask >= 0 && mask <= 12);
			}
			break;
	}
	return 0;
}

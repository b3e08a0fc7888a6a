#pragma once
// The WASAPI driver's arithmetic, which needs no Windows call: the engine mixes 32-bit
// integer samples with 2, 4, 6 or 8 channels, and an endpoint may want 8-, 16-, 24- or
// 32-bit integers or 32-bit floats with any channel count. These rules convert a mixed
// block into the endpoint's layout, read captured samples back, pick the mixer's channel
// count for an endpoint and the engine period nearest the wanted latency. Both builds
// compile them, so the host tests cover them; the driver (../audio_driver_wasapi) applies them.

#include "servers/audio_server.h"

#include <cstdint>

namespace wasapi_internal {

constexpr uint16_t FORMAT_TAG_PCM = 1;
constexpr uint16_t FORMAT_TAG_IEEE_FLOAT = 3;

// Stores one mixed sample at p_index of an endpoint buffer in its format. 8-bit PCM is
// unsigned with its midpoint at 128, so the top byte of the sample is offset by 128. False
// (and nothing written) for a format tag the driver does not know; a known tag with a size
// it does not handle writes nothing.
bool write_sample(uint16_t p_format_tag, uint16_t p_bits_per_sample, uint8_t *p_buffer, uint32_t p_index, int32_t p_sample);
// Reads the sample at p_index of a captured buffer as a mixer sample; false (and 0) for an
// unknown tag.
bool read_sample(uint16_t p_format_tag, uint16_t p_bits_per_sample, const uint8_t *p_buffer, uint32_t p_index, int32_t &r_sample);

// The channel count the mixer produces for an endpoint's count: 2, 4, 6 and 8 as they are,
// 1, 3, 5 and 7 one more (the last endpoint channel then averages two mixed ones), and 2 for
// anything else, with r_supported false.
int32_t mixer_channels_for(uint32_t p_endpoint_channels, bool &r_supported);
AudioServer::SpeakerMode speaker_mode_for(int32_t p_mixer_channels);

// Converts p_frames frames of mixed samples (p_mixer_channels interleaved, starting at
// p_samples) into p_device_channels channels of the endpoint's format. Returns false when
// the format tag is unknown.
bool convert_frames(const int32_t *p_samples, int32_t p_mixer_channels, uint32_t p_frames, uint8_t *r_buffer,
		uint32_t p_device_channels, uint16_t p_format_tag, uint16_t p_bits_per_sample);

// The engine period in frames for a wanted latency: the multiple of the fundamental period
// nearest the target (the lower one on a tie), then kept within the minimum and maximum.
uint32_t choose_period_frames(int32_t p_target_latency_ms, int32_t p_mix_rate, uint32_t p_fundamental, uint32_t p_min, uint32_t p_max);

} // namespace wasapi_internal

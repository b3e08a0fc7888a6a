// WASAPI sample conversion. Buffers are read and written with memcpy, since an endpoint's
// buffer carries no alignment promise for 24-bit frames and the block may start anywhere.

#include "drivers/wasapi/neutral/wasapi_sample_rules.h"

#include <cstring>

namespace wasapi_internal {

// Translates samples between the mixer's signed 32-bit full scale and an endpoint's own width and
// type, and works out the channel count and period for an endpoint. convert_frames relies on what
// mixer_channels_for answers: the endpoint's own count, one more, or a plain 2 for an unsupported
// layout, each with its own branch. It stores through write_sample; read_sample is the way back
// for capture. The functions keep no state, and p_index counts samples, not frames or bytes.
bool write_sample(uint16_t p_format_tag, uint16_t p_bits_per_sample, uint8_t *p_buffer, uint32_t p_index, int32_t p_sample) {
	if (p_format_tag == FORMAT_TAG_PCM) {
		switch (p_bits_per_sample) {
			case 8:
				p_buffer[p_index] = uint8_t((p_sample >> 24) + 128);
				break;
			case 16: {
				const int16_t value = int16_t(p_sample >> 16);
				memcpy(p_buffer + size_t(p_index) * 2, &value, 2);
			} break;
			case 24: {
				uint8_t *out = p_buffer + size_t(p_index) * 3;
				out[0] = uint8_t(p_sample >> 8);
				out[1] = uint8_t(p_sample >> 16);
				out[2] = uint8_t(p_sample >> 24);
			} break;
			case 32:
				memcpy(p_buffer + size_t(p_index) * 4, &p_sample, 4);
				break;
			default:
				break;
		}
		return true;
	}
	if (p_format_tag == FORMAT_TAG_IEEE_FLOAT) {
		// Only the top 16 bits survive, so the result runs from -1.0 to 32767/32768: 0x40000000
		// becomes 16384 / 32768 = 0.5.
		const float value = float((p_sample >> 16) / 32768.0);
		memcpy(p_buffer + size_t(p_index) * 4, &value, 4);
		return true;
	}
	return false;
}

bool read_sample(uint16_t p_format_tag, uint16_t p_bits_per_sample, const uint8_t *p_buffer, uint32_t p_index, int32_t &r_sample) {
	r_sample = 0;
	if (p_format_tag == FORMAT_TAG_PCM) {
		switch (p_bits_per_sample) {
			case 8:
				// Shifted as unsigned, because a left shift of a negative value is undefined
				// before C++20. Byte 0 gives -128 and ends as 0x80000000, the lowest sample.
				r_sample = int32_t(uint32_t(int32_t(p_buffer[p_index]) - 128) << 24);
				break;
			case 16: {
				int16_t value;
				memcpy(&value, p_buffer + size_t(p_index) * 2, 2);
				r_sample = int32_t(uint32_t(int32_t(value)) << 16);
			} break;
			case 24: {
				const uint8_t *in = p_buffer + size_t(p_index) * 3;
				const uint32_t value = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16);
				// Moves bit 23 up to the sign bit, so no separate sign extension is needed: bytes
				// FF FF FF become 0xFFFFFF00, which is -256.
				r_sample = int32_t(value << 8);
			} break;
			case 32:
				memcpy(&r_sample, p_buffer + size_t(p_index) * 4, 4);
				break;
			default:
				break;
		}
		return true;
	}
	if (p_format_tag == FORMAT_TAG_IEEE_FLOAT) {
		float value;
		memcpy(&value, p_buffer + size_t(p_index) * 4, 4);
		// Out-of-range and non-finite floats are clamped, so the shift below stays defined.
		double scaled = double(value) * 32768.0;
		// Negated so that NaN, which fails the comparison, also lands here and becomes -32768; a
		// plain less-than would let it through to the integer cast.
		if (!(scaled >= -32768.0)) {
			scaled = -32768.0;
		} else if (scaled > 32767.0) {
			scaled = 32767.0;
		}
		r_sample = int32_t(uint32_t(int32_t(scaled)) << 16);
		return true;
	}
	return false;
}

int32_t mixer_channels_for(uint32_t p_endpoint_channels, bool &r_supported) {
	r_supported = true;
	switch (p_endpoint_channels) {
		case 2:
		case 4:
		case 6:
		case 8:
			return int32_t(p_endpoint_channels);
		case 1:
		case 3:
		case 5:
		case 7:
			return int32_t(p_endpoint_channels) + 1;
		default:
			r_supported = false;
			return 2;
	}
}

AudioServer::SpeakerMode speaker_mode_for(int32_t p_mixer_channels) {
	switch (p_mixer_channels) {
		case 4:
			return AudioServer::SPEAKER_SURROUND_31;
		case 6:
			return AudioServer::SPEAKER_SURROUND_51;
		case 8:
			return AudioServer::SPEAKER_SURROUND_71;
		default:
			return AudioServer::SPEAKER_MODE_STEREO;
	}
}

bool convert_frames(const int32_t *p_samples, int32_t p_mixer_channels, uint32_t p_frames, uint8_t *r_buffer,
		uint32_t p_device_channels, uint16_t p_format_tag, uint16_t p_bits_per_sample) {
	// Checked once here, so the results of write_sample below can be ignored.
	if (p_format_tag != FORMAT_TAG_PCM && p_format_tag != FORMAT_TAG_IEEE_FLOAT) {
		return false;
	}
	const uint32_t mixer_channels = uint32_t(p_mixer_channels);
	if (mixer_channels == p_device_channels) {
		for (uint32_t i = 0; i < p_frames * mixer_channels; i++) {
			write_sample(p_format_tag, p_bits_per_sample, r_buffer, i, p_samples[i]);
		}
	} else if (mixer_channels == p_device_channels + 1) {
		// The last endpoint channel takes the average of the last two mixed ones.
		for (uint32_t frame = 0; frame < p_frames; frame++) {
			const int32_t *in = p_samples + size_t(frame) * mixer_channels;
			const uint32_t out = frame * p_device_channels;
			// Stops short of the last endpoint channel: with 5 channels it copies 0 to 3 and the
			// average fills 4; with 1 it copies nothing.
			for (uint32_t c = 0; c + 1 < p_device_channels; c++) {
				write_sample(p_format_tag, p_bits_per_sample, r_buffer, out + c, in[c]);
			}
			// Summed in 64 bits, since two loud samples can exceed the 32-bit range; the halved
			// result fits again.
			const int64_t average = (int64_t(in[p_device_channels - 1]) + int64_t(in[p_device_channels])) / 2;
			write_sample(p_format_tag, p_bits_per_sample, r_buffer, out + p_device_channels - 1, int32_t(average));
		}
	} else {
		// More endpoint channels than the mixer feeds: the rest are silent.
		const uint32_t bytes_per_sample = p_bits_per_sample / 8;
		for (uint32_t frame = 0; frame < p_frames; frame++) {
			const uint32_t out = frame * p_device_channels;
			for (uint32_t c = 0; c < p_device_channels; c++) {
				if (c < mixer_channels) {
					write_sample(p_format_tag, p_bits_per_sample, r_buffer, out + c, p_samples[size_t(frame) * mixer_channels + c]);
				} else {
					memset(r_buffer + size_t(out + c) * bytes_per_sample, 0, bytes_per_sample);
				}
			}
		}
	}
	return true;
}

uint32_t choose_period_frames(int32_t p_target_latency_ms, int32_t p_mix_rate, uint32_t p_fundamental, uint32_t p_min, uint32_t p_max) {
	if (p_fundamental == 0) {
		return p_min;
	}
	const int64_t target = int64_t(p_target_latency_ms) * p_mix_rate / 1000;
	const uint32_t target_frames = target < 0 ? 0 : uint32_t(target);
	// For 10 ms at 48000 Hz the target is 480; with a fundamental of 128, lower is 384 and upper
	// 512, and 512 wins by 32 against 96.
	const uint32_t lower = p_fundamental * (target_frames / p_fundamental);
	const uint32_t upper = lower + p_fundamental;
	const uint32_t nearest = (target_frames - lower) <= (upper - target_frames) ? lower : upper;
	// A limit is returned as it is, not rounded to the fundamental again.
	if (nearest >= p_min) {
		return nearest < p_max ? nearest : p_max;
	}
	return p_min;
}

} // namespace wasapi_internal

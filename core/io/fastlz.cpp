// FastLZ compressor and bounds-checked decoder; see the header for the format's outline.

#include "core/io/fastlz.h"

#include <cstring>

namespace {

constexpr int32_t FASTLZ_HASH_LOG = 13;
constexpr int32_t FASTLZ_HASH_SIZE = 1 << FASTLZ_HASH_LOG;
constexpr int64_t FASTLZ_LITERAL_RUN = 32;
// Level 1 offsets are 13 bits; the compressor stops one short of the decoder's reach.
constexpr int64_t FASTLZ_L1_DISTANCE = 8192;
// Level 2: 8,191 is the escape to a 16-bit far distance added to 8,192.
constexpr int64_t FASTLZ_L2_NEAR = 8191;
constexpr int64_t FASTLZ_L2_FAR_LIMIT = 73725;
constexpr int64_t FASTLZ_L1_MAX_PIECE = 262; // The split a level-1 match longer than 264 gets.
constexpr uint8_t FASTLZ_LONG_MATCH = 7;

uint32_t fastlz_read3(const uint8_t *p_at) {
	return uint32_t(p_at[0]) | uint32_t(p_at[1]) << 8 | uint32_t(p_at[2]) << 16;
}

uint32_t fastlz_hash(uint32_t p_sequence) {
	return (p_sequence * 2654435769u) >> (32 - FASTLZ_HASH_LOG);
}

uint8_t *fastlz_emit_literals(const uint8_t *p_src, int64_t p_count, uint8_t *p_out) {
	while (p_count > 0) {
		const int64_t run = p_count < FASTLZ_LITERAL_RUN ? p_count : FASTLZ_LITERAL_RUN;
		*p_out++ = uint8_t(run - 1);
		memcpy(p_out, p_src, size_t(run));
		p_out += run;
		p_src += run;
		p_count -= run;
	}
	return p_out;
}

// A match as the instruction stores it: code = length - 2 and offset = distance - 1.
uint8_t *fastlz_emit_match_level1(int64_t p_length, int64_t p_distance, uint8_t *p_out) {
	const int64_t offset = p_distance - 1;
	int64_t code = p_length - 2;
	while (code > FASTLZ_L1_MAX_PIECE) {
		*p_out++ = uint8_t((FASTLZ_LONG_MATCH << 5) + (offset >> 8));
		*p_out++ = uint8_t(FASTLZ_L1_MAX_PIECE - 9);
		*p_out++ = uint8_t(offset & 255);
		code -= FASTLZ_L1_MAX_PIECE;
	}
	if (code < FASTLZ_LONG_MATCH) {
		*p_out++ = uint8_t((code << 5) + (offset >> 8));
	} else {
		*p_out++ = uint8_t((FASTLZ_LONG_MATCH << 5) + (offset >> 8));
		*p_out++ = uint8_t(code - FASTLZ_LONG_MATCH);
	}
	*p_out++ = uint8_t(offset & 255);
	return p_out;
}

uint8_t *fastlz_emit_length_bytes(int64_t p_rest, uint8_t *p_out) {
	for (; p_rest >= 255; p_rest -= 255) {
		*p_out++ = 255;
	}
	*p_out++ = uint8_t(p_rest);
	return p_out;
}

uint8_t *fastlz_emit_match_level2(int64_t p_length, int64_t p_distance, uint8_t *p_out) {
	const int64_t code = p_length - 2;
	const bool near = p_distance - 1 < FASTLZ_L2_NEAR;
	const int64_t high = near ? (p_distance - 1) >> 8 : 31;
	if (code < FASTLZ_LONG_MATCH) {
		*p_out++ = uint8_t((code << 5) + high);
	} else {
		*p_out++ = uint8_t((FASTLZ_LONG_MATCH << 5) + high);
		p_out = fastlz_emit_length_bytes(code - FASTLZ_LONG_MATCH, p_out);
	}
	if (near) {
		*p_out++ = uint8_t((p_distance - 1) & 255);
	} else {
		const int64_t far = p_distance - 1 - FASTLZ_L2_NEAR;
		*p_out++ = 255;
		*p_out++ = uint8_t(far >> 8);
		*p_out++ = uint8_t(far & 255);
	}
	return p_out;
}

} // namespace

int64_t FastLZ::get_max_compressed_size(int64_t p_length) {
	return p_length + (p_length + FASTLZ_LITERAL_RUN - 1) / FASTLZ_LITERAL_RUN;
}

int64_t FastLZ::compress_level(int32_t p_level, const uint8_t *p_src, int64_t p_length, uint8_t *p_dst) {
	if (p_level != 1 && p_level != 2) {
		return -1;
	}
	if (p_length <= 0) {
		return 0;
	}
	const bool level2 = p_level == 2;
	const int64_t max_distance = level2 ? FASTLZ_L2_FAR_LIMIT : FASTLZ_L1_DISTANCE;
	// Every bucket starts at position 0, so the first probes compare against the start.
	uint32_t table[FASTLZ_HASH_SIZE] = {};
	const int64_t search_limit = p_length - 13; // No match starts in the last 13 bytes...
	const int64_t extend_limit = p_length - 4;	// ...nor reaches into the last 5.
	int64_t anchor = 0;
	int64_t pos = 2;
	uint8_t *out = p_dst;

	while (pos < search_limit) {
		int64_t ref = 0;
		int64_t distance = 0;
		bool found = false;
		while (pos < search_limit) {
			const uint32_t sequence = fastlz_read3(p_src + pos);
			uint32_t &slot = table[fastlz_hash(sequence)];
			ref = slot;
			slot = uint32_t(pos);
			distance = pos - ref;
			if (distance < max_distance && fastlz_read3(p_src + ref) == sequence) {
				found = true;
				break;
			}
			pos++;
		}
		if (!found || pos + 1 >= search_limit) {
			break;
		}
		// Far matches must cover five bytes to pay for their longer instruction.
		if (level2 && distance >= FASTLZ_L2_NEAR && (p_src[ref + 3] != p_src[pos + 3] || p_src[ref + 4] != p_src[pos + 4])) {
			pos++;
			continue;
		}
		out = fastlz_emit_literals(p_src + anchor, pos - anchor, out);

		int64_t extra = 0;
		bool mismatch = false;
		while (pos + 3 + extra < extend_limit) {
			if (p_src[ref + 3 + extra] != p_src[pos + 3 + extra]) {
				mismatch = true;
				break;
			}
			extra++;
		}
		// The reference counts the mismatching byte's slot too; keeping that quirk keeps the
		// output identical to its.
		const int64_t length = extra + (mismatch ? 3 : 2);
		out = level2 ? fastlz_emit_match_level2(length, distance, out) : fastlz_emit_match_level1(length, distance, out);

		pos += length;
		table[fastlz_hash(fastlz_read3(p_src + pos - 2))] = uint32_t(pos - 2);
		table[fastlz_hash(fastlz_read3(p_src + pos - 1))] = uint32_t(pos - 1);
		anchor = pos;
	}
	out = fastlz_emit_literals(p_src + anchor, p_length - anchor, out);
	if (level2) {
		p_dst[0] |= 1 << 5;
	}
	return out - p_dst;
}

int64_t FastLZ::compress(const uint8_t *p_src, int64_t p_length, uint8_t *p_dst) {
	return compress_level(p_length < 65536 ? 1 : 2, p_src, p_length, p_dst);
}

int64_t FastLZ::decompress(const uint8_t *p_src, int64_t p_length, uint8_t *p_dst, int64_t p_capacity) {
	if (p_src == nullptr || p_length <= 0 || p_capacity < 0 || (p_dst == nullptr && p_capacity > 0)) {
		return -1;
	}
	const int32_t level = (p_src[0] >> 5) + 1;
	if (level > 2) {
		return -1;
	}
	int64_t in = 0;
	int64_t out = 0;
	bool first = true;
	while (in < p_length) {
		uint8_t control = p_src[in++];
		if (first) {
			control &= 31; // The level tag shares the first literal run's byte.
			first = false;
		}
		const int64_t kind = control >> 5;
		const int64_t high = control & 31;
		if (kind == 0) {
			const int64_t run = high + 1;
			if (run > p_length - in || run > p_capacity - out) {
				return -1;
			}
			memcpy(p_dst + out, p_src + in, size_t(run));
			in += run;
			out += run;
			continue;
		}

		int64_t length = kind + 2;
		if (kind == FASTLZ_LONG_MATCH) {
			length = 9;
			if (level == 1) {
				if (in >= p_length) {
					return -1;
				}
				length += p_src[in++];
			} else {
				uint8_t extra = 255;
				while (extra == 255) {
					if (in >= p_length) {
						return -1;
					}
					extra = p_src[in++];
					length += extra;
					if (length > p_capacity - out) {
						return -1; // Also keeps a long run of 255s from overflowing.
					}
				}
			}
		}
		if (in >= p_length) {
			return -1;
		}
		const uint8_t low = p_src[in++];
		int64_t distance = high * 256 + low + 1;
		if (level == 2 && high == 31 && low == 255) {
			if (p_length - in < 2) {
				return -1;
			}
			distance = 8192 + int64_t(p_src[in]) * 256 + p_src[in + 1];
			in += 2;
		}
		if (distance > out || length > p_capacity - out) {
			return -1;
		}
		// Byte by byte: a distance shorter than the length repeats the pattern.
		const uint8_t *from = p_dst + out - distance;
		uint8_t *to = p_dst + out;
		for (int64_t i = 0; i < length; i++) {
			to[i] = from[i];
		}
		out += length;
	}
	return out;
}

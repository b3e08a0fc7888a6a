// BC6H: fourteen modes of half-float RGB blocks. A mode is 2 bits (values 0 and 1) or 5 bits
// (values with the low two bits 10 or 11); four 5-bit values are reserved and decode to
// zeros. Two-region modes store four endpoints and a 5-bit shape of the first 32
// two-subset partitions, one-region modes two endpoints; the endpoint fields are scattered
// over the header in a fixed per-mode order, which the table below lists segment by segment.
//
// Endpoints: in "transformed" modes the first endpoint is stored whole and the others as
// signed deltas from it. Values are sign-extended for the signed format, unquantized to 16
// bits, interpolated with the BC7 weight tables (3-bit indices for two regions, 4-bit for
// one), and finally scaled by 31/64 (unsigned) or 31/32 (signed) into half-float bits.

#include "modules/bcdec/bc_block_decode.h"
#include "modules/bcdec/bptc_common.h"

#include <cstring>

namespace {

using bcdec_internal::BptcBits;

// The twelve endpoint components: w (endpoint 0), x (1), y (2), z (3), each R, G, B.
enum Bc6hField : uint8_t {
	RW,
	GW,
	BW,
	RX,
	GX,
	BX,
	RY,
	GY,
	BY,
	RZ,
	GZ,
	BZ,
	BC6H_FIELD_COUNT,
};

// Stream bits that fill field bits p_first, p_first ± 1, ..., p_last in turn.
struct Bc6hSegment {
	uint8_t field;
	uint8_t first;
	uint8_t last;
};

struct Bc6hMode {
	uint8_t value;	   // The mode bits as read, lowest first.
	uint8_t mode_bits; // 2 or 5.
	bool two_regions;
	bool transformed;
	uint8_t endpoint_bits;
	uint8_t delta_bits[3]; // R, G, B precision of the other endpoints.
	uint8_t segment_count;
	Bc6hSegment segments[24];
};

constexpr Bc6hMode bc6h_modes[14] = {
	{ 0x00, 2, true, true, 10, { 5, 5, 5 }, 19, { { GY, 4, 4 }, { BY, 4, 4 }, { BZ, 4, 4 }, { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 4 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 4 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 } } },
	{ 0x01, 2, true, true, 7, { 6, 6, 6 }, 23, { { GY, 5, 5 }, { GZ, 4, 4 }, { GZ, 5, 5 }, { RW, 0, 6 }, { BZ, 0, 0 }, { BZ, 1, 1 }, { BY, 4, 4 }, { GW, 0, 6 }, { BY, 5, 5 }, { BZ, 2, 2 }, { GY, 4, 4 }, { BW, 0, 6 }, { BZ, 3, 3 }, { BZ, 5, 5 }, { BZ, 4, 4 }, { RX, 0, 5 }, { GY, 0, 3 }, { GX, 0, 5 }, { GZ, 0, 3 }, { BX, 0, 5 }, { BY, 0, 3 }, { RY, 0, 5 }, { RZ, 0, 5 } } },
	{ 0x02, 5, true, true, 11, { 5, 4, 4 }, 18, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 4 }, { RW, 10, 10 }, { GY, 0, 3 }, { GX, 0, 3 }, { GW, 10, 10 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 3 }, { BW, 10, 10 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 } } },
	{ 0x06, 5, true, true, 11, { 4, 5, 4 }, 20, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 3 }, { RW, 10, 10 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 4 }, { GW, 10, 10 }, { GZ, 0, 3 }, { BX, 0, 3 }, { BW, 10, 10 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 3 }, { BZ, 0, 0 }, { BZ, 2, 2 }, { RZ, 0, 3 }, { GY, 4, 4 }, { BZ, 3, 3 } } },
	{ 0x0a, 5, true, true, 11, { 4, 4, 5 }, 20, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 3 }, { RW, 10, 10 }, { BY, 4, 4 }, { GY, 0, 3 }, { GX, 0, 3 }, { GW, 10, 10 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BW, 10, 10 }, { BY, 0, 3 }, { RY, 0, 3 }, { BZ, 1, 1 }, { BZ, 2, 2 }, { RZ, 0, 3 }, { BZ, 4, 4 }, { BZ, 3, 3 } } },
	{ 0x0e, 5, true, true, 9, { 5, 5, 5 }, 19, { { RW, 0, 8 }, { BY, 4, 4 }, { GW, 0, 8 }, { GY, 4, 4 }, { BW, 0, 8 }, { BZ, 4, 4 }, { RX, 0, 4 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 4 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 } } },
	{ 0x12, 5, true, true, 8, { 6, 5, 5 }, 19, { { RW, 0, 7 }, { GZ, 4, 4 }, { BY, 4, 4 }, { GW, 0, 7 }, { BZ, 2, 2 }, { GY, 4, 4 }, { BW, 0, 7 }, { BZ, 3, 3 }, { BZ, 4, 4 }, { RX, 0, 5 }, { GY, 0, 3 }, { GX, 0, 4 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 5 }, { RZ, 0, 5 } } },
	{ 0x16, 5, true, true, 8, { 5, 6, 5 }, 21, { { RW, 0, 7 }, { BZ, 0, 0 }, { BY, 4, 4 }, { GW, 0, 7 }, { GY, 5, 5 }, { GY, 4, 4 }, { BW, 0, 7 }, { GZ, 5, 5 }, { BZ, 4, 4 }, { RX, 0, 4 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 5 }, { GZ, 0, 3 }, { BX, 0, 4 }, { BZ, 1, 1 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 } } },
	{ 0x1a, 5, true, true, 8, { 5, 5, 6 }, 21, { { RW, 0, 7 }, { BZ, 1, 1 }, { BY, 4, 4 }, { GW, 0, 7 }, { BY, 5, 5 }, { GY, 4, 4 }, { BW, 0, 7 }, { BZ, 5, 5 }, { BZ, 4, 4 }, { RX, 0, 4 }, { GZ, 4, 4 }, { GY, 0, 3 }, { GX, 0, 4 }, { BZ, 0, 0 }, { GZ, 0, 3 }, { BX, 0, 5 }, { BY, 0, 3 }, { RY, 0, 4 }, { BZ, 2, 2 }, { RZ, 0, 4 }, { BZ, 3, 3 } } },
	{ 0x1e, 5, true, false, 6, { 6, 6, 6 }, 23, { { RW, 0, 5 }, { GZ, 4, 4 }, { BZ, 0, 0 }, { BZ, 1, 1 }, { BY, 4, 4 }, { GW, 0, 5 }, { GY, 5, 5 }, { BY, 5, 5 }, { BZ, 2, 2 }, { GY, 4, 4 }, { BW, 0, 5 }, { GZ, 5, 5 }, { BZ, 3, 3 }, { BZ, 5, 5 }, { BZ, 4, 4 }, { RX, 0, 5 }, { GY, 0, 3 }, { GX, 0, 5 }, { GZ, 0, 3 }, { BX, 0, 5 }, { BY, 0, 3 }, { RY, 0, 5 }, { RZ, 0, 5 } } },
	{ 0x03, 5, false, false, 10, { 10, 10, 10 }, 6, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 9 }, { GX, 0, 9 }, { BX, 0, 9 } } },
	{ 0x07, 5, false, true, 11, { 9, 9, 9 }, 9, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 8 }, { RW, 10, 10 }, { GX, 0, 8 }, { GW, 10, 10 }, { BX, 0, 8 }, { BW, 10, 10 } } },
	{ 0x0b, 5, false, true, 12, { 8, 8, 8 }, 9, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 7 }, { RW, 11, 10 }, { GX, 0, 7 }, { GW, 11, 10 }, { BX, 0, 7 }, { BW, 11, 10 } } },
	{ 0x0f, 5, false, true, 16, { 4, 4, 4 }, 9, { { RW, 0, 9 }, { GW, 0, 9 }, { BW, 0, 9 }, { RX, 0, 3 }, { RW, 15, 10 }, { GX, 0, 3 }, { GW, 15, 10 }, { BX, 0, 3 }, { BW, 15, 10 } } },
};

// Every mode's segments fill exactly the header bits between its mode bits and its shape
// (two regions) or its indices (one region).
constexpr bool bc6h_modes_fill_their_headers() {
	for (const Bc6hMode &mode : bc6h_modes) {
		int32_t bits = 0;
		for (int32_t s = 0; s < mode.segment_count; s++) {
			const Bc6hSegment &segment = mode.segments[s];
			bits += (segment.last >= segment.first ? segment.last - segment.first : segment.first - segment.last) + 1;
		}
		if (bits + mode.mode_bits != (mode.two_regions ? 77 : 65)) {
			return false;
		}
	}
	return true;
}
static_assert(bc6h_modes_fill_their_headers(), "a BC6H mode's header segments do not add up");

int32_t bc6h_sign_extend(int32_t p_value, int32_t p_bits) {
	const int32_t shift = 32 - p_bits;
	return int32_t(uint32_t(p_value) << shift) >> shift;
}

int32_t bc6h_unquantize(int32_t p_value, int32_t p_bits, bool p_signed) {
	if (!p_signed) {
		if (p_bits >= 15 || p_value == 0) {
			return p_value;
		}
		if (p_value == (1 << p_bits) - 1) {
			return 0xffff;
		}
		return ((p_value << 16) + 0x8000) >> p_bits;
	}
	if (p_bits >= 16) {
		return p_value;
	}
	const bool negative = p_value < 0;
	const int32_t magnitude = negative ? -p_value : p_value;
	int32_t result;
	if (magnitude == 0) {
		result = 0;
	} else if (magnitude >= (1 << (p_bits - 1)) - 1) {
		result = 0x7fff;
	} else {
		result = ((magnitude << 15) + 0x4000) >> (p_bits - 1);
	}
	return negative ? -result : result;
}

// The interpolated 16-bit value scaled into the bits of a half float.
uint16_t bc6h_finish(int32_t p_value, bool p_signed) {
	if (!p_signed) {
		return uint16_t((p_value * 31) >> 6);
	}
	if (p_value < 0) {
		return uint16_t(0x8000 | (((-p_value) * 31) >> 5));
	}
	return uint16_t((p_value * 31) >> 5);
}

void bc6h_decode(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch, bool p_signed) {
	BptcBits bits(p_block);
	uint32_t value = bits.read(2);
	if (value >= 2) {
		value |= bits.read(3) << 2;
	}
	const Bc6hMode *mode = nullptr;
	for (const Bc6hMode &candidate : bc6h_modes) {
		if (candidate.value == value) {
			mode = &candidate;
			break;
		}
	}
	if (mode == nullptr) {
		for (int32_t y = 0; y < 4; y++) {
			memset(p_dst + y * p_pitch, 0, 4 * 3 * sizeof(uint16_t));
		}
		return;
	}

	int32_t fields[BC6H_FIELD_COUNT] = {};
	for (int32_t s = 0; s < mode->segment_count; s++) {
		const Bc6hSegment &segment = mode->segments[s];
		const int32_t step = segment.last >= segment.first ? 1 : -1;
		for (int32_t bit = segment.first;; bit += step) {
			fields[segment.field] |= int32_t(bits.read(1)) << bit;
			if (bit == segment.last) {
				break;
			}
		}
	}
	const int32_t shape = mode->two_regions ? int32_t(bits.read(5)) : 0;
	const int32_t endpoint_count = mode->two_regions ? 4 : 2;
	const int32_t endpoint_bits = mode->endpoint_bits;

	// endpoints[e][c]: endpoint e (w, x, y, z) of channel c, at endpoint precision.
	int32_t endpoints[4][3];
	for (int32_t c = 0; c < 3; c++) {
		int32_t base = fields[RW + c];
		if (p_signed) {
			base = bc6h_sign_extend(base, endpoint_bits);
		}
		endpoints[0][c] = base;
		for (int32_t e = 1; e < endpoint_count; e++) {
			int32_t v = fields[RW + 3 * e + c];
			if (mode->transformed) {
				v = bc6h_sign_extend(v, mode->delta_bits[c]);
				v = (fields[RW + c] + v) & ((1 << endpoint_bits) - 1);
				if (p_signed) {
					v = bc6h_sign_extend(v, endpoint_bits);
				}
			} else if (p_signed) {
				v = bc6h_sign_extend(v, endpoint_bits);
			}
			endpoints[e][c] = v;
		}
		for (int32_t e = 0; e < endpoint_count; e++) {
			endpoints[e][c] = bc6h_unquantize(endpoints[e][c], endpoint_bits, p_signed);
		}
	}

	uint8_t subsets[16];
	bool anchors[16];
	bcdec_internal::bptc_block_layout(mode->two_regions ? 2 : 1, shape, subsets, anchors);
	const int32_t index_bits = mode->two_regions ? 3 : 4;
	const uint8_t *weights = bcdec_internal::bptc_weights(index_bits);
	for (int32_t i = 0; i < 16; i++) {
		const int32_t subset = subsets[i];
		const int32_t weight = weights[bits.read(index_bits - (anchors[i] ? 1 : 0))];
		uint16_t pixel[3];
		for (int32_t c = 0; c < 3; c++) {
			const int32_t e0 = endpoints[2 * subset][c];
			const int32_t e1 = endpoints[2 * subset + 1][c];
			pixel[c] = bc6h_finish((e0 * (64 - weight) + e1 * weight + 32) >> 6, p_signed);
		}
		memcpy(p_dst + (i / 4) * p_pitch + (i % 4) * int64_t(sizeof(pixel)), pixel, sizeof(pixel));
	}
}

} // namespace

void bc6h_decode_block_unsigned(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	bc6h_decode(p_block, p_dst, p_pitch, false);
}

void bc6h_decode_block_signed(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	bc6h_decode(p_block, p_dst, p_pitch, true);
}

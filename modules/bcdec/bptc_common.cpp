// The partition tables of BC6H and BC7. Shapes of two subsets are 16-bit masks (bit i set:
// pixel i is in the second subset); shapes of three subsets hold two bits a pixel, pixel i
// at bits 2i and 2i + 1. BC6H uses the first 32 two-subset shapes, BC7 all 64 of each.

#include "modules/bcdec/bptc_common.h"

namespace {

// Describes how a block's sixteen pixels split into subsets, which pixels are anchors, and how far
// an index moves between two endpoints. One shape number selects the same row of the mask and
// anchor tables, so their orders have to stay in step. The weight lookup is independent of the
// layout, and since all the data is constant, calls share no state and need no order.
constexpr uint16_t bptc_shapes_2[64] = {
	0xcccc, 0x8888, 0xeeee, 0xecc8, 0xc880, 0xfeec, 0xfec8, 0xec80,
	0xc800, 0xffec, 0xfe80, 0xe800, 0xffe8, 0xff00, 0xfff0, 0xf000,
	0xf710, 0x008e, 0x7100, 0x08ce, 0x008c, 0x7310, 0x3100, 0x8cce,
	0x088c, 0x3110, 0x6666, 0x366c, 0x17e8, 0x0ff0, 0x718e, 0x399c,
	0xaaaa, 0xf0f0, 0x5a5a, 0x33cc, 0x3c3c, 0x55aa, 0x9696, 0xa55a,
	0x73ce, 0x13c8, 0x324c, 0x3bdc, 0x6996, 0xc33c, 0x9966, 0x0660,
	0x0272, 0x04e4, 0x4e40, 0x2720, 0xc936, 0x936c, 0x39c6, 0x639c,
	0x9336, 0x9cc6, 0x817e, 0xe718, 0xccf0, 0x0fcc, 0x7744, 0xee22
};

constexpr uint32_t bptc_shapes_3[64] = {
	0xaa685050, 0x6a5a5040, 0x5a5a4200, 0x5450a0a8, 0xa5a50000, 0xa0a05050, 0x5555a0a0, 0x5a5a5050,
	0xaa550000, 0xaa555500, 0xaaaa5500, 0x90909090, 0x94949494, 0xa4a4a4a4, 0xa9a59450, 0x2a0a4250,
	0xa5945040, 0x0a425054, 0xa5a5a500, 0x55a0a0a0, 0xa8a85454, 0x6a6a4040, 0xa4a45000, 0x1a1a0500,
	0x0050a4a4, 0xaaa59090, 0x14696914, 0x69691400, 0xa08585a0, 0xaa821414, 0x50a4a450, 0x6a5a0200,
	0xa9a58000, 0x5090a0a8, 0xa8a09050, 0x24242424, 0x00aa5500, 0x24924924, 0x24499224, 0x50a50a50,
	0x500aa550, 0xaaaa4444, 0x66660000, 0xa5a0a5a0, 0x50a050a0, 0x69286928, 0x44aaaa44, 0x66666600,
	0xaa444444, 0x54a854a8, 0x95809580, 0x96969600, 0xa85454a8, 0x80959580, 0xaa141414, 0x96960000,
	0xaaaa1414, 0xa05050a0, 0xa0a5a5a0, 0x96000000, 0x40804080, 0xa9a8a9a8, 0xaaaaaa44, 0x2a4a5254
};

constexpr uint8_t bptc_anchors_2[64] = {
	15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
	15, 2, 8, 2, 2, 8, 8, 15, 2, 8, 2, 2, 8, 8, 2, 2,
	15, 15, 6, 8, 2, 8, 15, 15, 2, 8, 2, 2, 2, 15, 15, 6,
	6, 2, 6, 8, 15, 15, 2, 2, 15, 15, 15, 15, 15, 2, 2, 15
};

// Anchors of subset 1; the next table holds those of subset 2. They are not sorted by position:
// shape 3 has 15 here and 3 there, as its mask 0x5450a0a8 gives 1 for pixel 15 and 2 for pixel 3.
constexpr uint8_t bptc_anchors_3_second[64] = {
	3, 3, 15, 15, 8, 3, 15, 15, 8, 8, 6, 6, 6, 5, 3, 3,
	3, 3, 8, 15, 3, 3, 6, 10, 5, 8, 8, 6, 8, 5, 15, 15,
	8, 15, 3, 5, 6, 10, 8, 15, 15, 3, 15, 5, 15, 15, 15, 15,
	3, 15, 5, 5, 5, 8, 5, 10, 5, 10, 8, 13, 15, 12, 3, 3
};

constexpr uint8_t bptc_anchors_3_third[64] = {
	15, 8, 8, 3, 15, 15, 3, 8, 15, 15, 15, 15, 15, 15, 15, 8,
	15, 8, 15, 3, 15, 8, 15, 8, 3, 15, 6, 10, 15, 15, 10, 8,
	15, 3, 15, 10, 10, 8, 9, 10, 6, 15, 8, 15, 3, 6, 6, 8,
	15, 3, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 8
};

// In each table an entry and its mirror add up to 64 (21 + 43), so the scale reads the same from
// either endpoint.
constexpr uint8_t bptc_weights_2[4] = { 0, 21, 43, 64 };
constexpr uint8_t bptc_weights_3[8] = { 0, 9, 18, 27, 37, 46, 55, 64 };
constexpr uint8_t bptc_weights_4[16] = { 0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64 };

} // namespace

namespace bcdec_internal {

void bptc_block_layout(int32_t p_subsets, int32_t p_shape, uint8_t r_subsets[16], bool r_anchors[16]) {
	// Keeps the index inside the 64-entry tables; a shape of 64 wraps to 0.
	const int32_t shape = p_shape & 63;
	for (int32_t i = 0; i < 16; i++) {
		r_anchors[i] = false;
		if (p_subsets == 2) {
			// Shape 13 is 0xff00: pixels 0 to 7 get 0, pixels 8 to 15 get 1.
			r_subsets[i] = uint8_t((bptc_shapes_2[shape] >> i) & 1);
		} else if (p_subsets == 3) {
			r_subsets[i] = uint8_t((bptc_shapes_3[shape] >> (2 * i)) & 3);
		} else {
			r_subsets[i] = 0;
		}
	}
	// Pixel 0 lies in subset 0 in every shape, so it needs no table. Anchors are set after the
	// loop because each pass clears a flag.
	r_anchors[0] = true;
	if (p_subsets == 2) {
		r_anchors[bptc_anchors_2[shape]] = true;
	} else if (p_subsets == 3) {
		r_anchors[bptc_anchors_3_second[shape]] = true;
		r_anchors[bptc_anchors_3_third[shape]] = true;
	}
}

const uint8_t *bptc_weights(int32_t p_bits) {
	switch (p_bits) {
		case 2:
			return bptc_weights_2;
		case 3:
			return bptc_weights_3;
		default:
			return bptc_weights_4;
	}
}

} // namespace bcdec_internal

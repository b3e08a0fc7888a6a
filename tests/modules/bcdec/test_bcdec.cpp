// Tests of the bcdec module: blocks built by hand from the formats' definitions (endpoints,
// indices, modes) decode to the pixels worked out beside them; the hook maps every BC format
// to its plain format, aligns odd sizes, reads mipmap chains whose levels are not
// block-aligned into the aligned layout, and refuses other formats untouched.

#include "modules/bcdec/bc_block_decode.h"
#include "modules/bcdec/image_decompress_bcdec.h"
#include "modules/bcdec/register_types.h"

#include "core/os/os.h"
#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Writes fields into a 16-byte block from its lowest bit up, as BC6H and BC7 pack them.
struct BcBitWriter {
	std::array<uint8_t, 16> bytes = {};
	int32_t position = 0;
	void put(uint32_t p_value, int32_t p_count) {
		for (int32_t i = 0; i < p_count; i++, position++) {
			if ((p_value >> i) & 1) {
				bytes[position / 8] |= uint8_t(1 << (position % 8));
			}
		}
	}
};

using Rgba = std::array<uint8_t, 4>;

std::vector<Rgba> bc_decode_rgba(void (*p_decode)(const uint8_t *, uint8_t *, int64_t), const uint8_t *p_block) {
	std::vector<Rgba> pixels(16);
	p_decode(p_block, pixels[0].data(), 16);
	return pixels;
}

// The 48 index bits of an interpolated channel block, three a pixel from the lowest up.
std::array<uint8_t, 6> bc_pack_channel_indices(const std::array<uint8_t, 16> &p_indices) {
	uint64_t bits = 0;
	for (int32_t i = 0; i < 16; i++) {
		bits |= uint64_t(p_indices[i]) << (3 * i);
	}
	std::array<uint8_t, 6> out;
	for (int32_t i = 0; i < 6; i++) {
		out[i] = uint8_t(bits >> (8 * i));
	}
	return out;
}

constexpr std::array<uint8_t, 16> bc_ramp_indices = { 0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0 };

class BcdecModule : public testing::Test {
protected:
	void SetUp() override { initialize_bcdec_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	void TearDown() override {
		uninitialize_bcdec_module(MODULE_INITIALIZATION_LEVEL_SCENE);
		Image::_image_decompress_bc_func = nullptr;
		Image::_image_decompress_bptc_func = nullptr;
	}
};

} // namespace

TEST(BcdecBlocks, ColorBlocksPickTheirPaletteByEndpointOrderAndFamily) {
	// Indices: row 0 counts up, row 1 down, row 2 all 0, row 3 all 3.
	const uint8_t index_rows[4] = { 0xe4, 0x1b, 0x00, 0xff };
	const int32_t grid[16] = { 0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 0, 0, 3, 3, 3, 3 };
	struct Case {
		const char *name;
		void (*decode)(const uint8_t *, uint8_t *, int64_t);
		uint16_t c0, c1;
		Rgba palette[4];
	};
	const Case cases[] = {
		// Red over blue: four colours, thirds rounded to nearest.
		{ "bc1 four colours", bc1_decode_block, 0xf800, 0x001f, { { 255, 0, 0, 255 }, { 0, 0, 255, 255 }, { 170, 0, 85, 255 }, { 85, 0, 170, 255 } } },
		// Green's six bits widen as 63 -> 255 and 1 -> 4.
		{ "bc1 six-bit green", bc1_decode_block, 0x07e0, 0x0020, { { 0, 255, 0, 255 }, { 0, 4, 0, 255 }, { 0, 171, 0, 255 }, { 0, 88, 0, 255 } } },
		// First endpoint not above the second: midpoint and transparent black.
		{ "bc1 three colours", bc1_decode_block, 0x001f, 0xf800, { { 0, 0, 255, 255 }, { 255, 0, 0, 255 }, { 128, 0, 128, 255 }, { 0, 0, 0, 0 } } },
		// BC3's colour block always interpolates four colours (alpha block: constant 255).
		{ "bc3 ignores the order", bc3_decode_block, 0x001f, 0xf800, { { 0, 0, 255, 255 }, { 255, 0, 0, 255 }, { 85, 0, 170, 255 }, { 170, 0, 85, 255 } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::array<uint8_t, 16> block = {};
		uint8_t *color = block.data();
		if (c.decode == bc3_decode_block) {
			block[0] = 255; // Alpha endpoints 255 and 255, all indices 0.
			block[1] = 255;
			color += 8;
		}
		color[0] = uint8_t(c.c0);
		color[1] = uint8_t(c.c0 >> 8);
		color[2] = uint8_t(c.c1);
		color[3] = uint8_t(c.c1 >> 8);
		memcpy(color + 4, index_rows, 4);
		const std::vector<Rgba> pixels = bc_decode_rgba(c.decode, block.data());
		for (int32_t i = 0; i < 16; i++) {
			EXPECT_EQ(pixels[i], c.palette[grid[i]]) << "pixel " << i;
		}
	}
}

TEST(BcdecBlocks, Bc2TakesExplicitAlphaNibbles) {
	std::array<uint8_t, 16> block = {};
	// Row y's nibbles: pixel x holds 4 * y + x, so alpha runs 0, 17, ..., 255.
	for (int32_t y = 0; y < 4; y++) {
		block[2 * y] = uint8_t((4 * y) | ((4 * y + 1) << 4));
		block[2 * y + 1] = uint8_t((4 * y + 2) | ((4 * y + 3) << 4));
	}
	block[8] = 0xe0; // c0 = 0x07e0 (green), c1 = 0: indices all 0.
	block[9] = 0x07;
	const std::vector<Rgba> pixels = bc_decode_rgba(bc2_decode_block, block.data());
	for (int32_t i = 0; i < 16; i++) {
		EXPECT_EQ(pixels[i], (Rgba{ 0, 255, 0, uint8_t(i * 17) })) << "pixel " << i;
	}
}

TEST(BcdecBlocks, ChannelBlocksInterpolateSeventhsOrFifthsWithExtremes) {
	struct Case {
		const char *name;
		uint8_t e0, e1;
		bool is_signed;
		int32_t palette[8];
	};
	const Case cases[] = {
		{ "eight values", 255, 0, false, { 255, 0, 219, 182, 146, 109, 73, 36 } },
		{ "six values and 0, 255", 10, 60, false, { 10, 60, 20, 30, 40, 50, 0, 255 } },
		{ "signed eight values", 100, uint8_t(-100), true, { 100, -100, 71, 43, 14, -14, -43, -71 } },
		// -128 reads as -127; the fixed extremes are -127 and 127.
		{ "signed six values", 0x80, 127, true, { -127, 127, -76, -25, 25, 76, -127, 127 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::array<uint8_t, 8> block = { c.e0, c.e1 };
		const std::array<uint8_t, 6> packed = bc_pack_channel_indices(bc_ramp_indices);
		memcpy(block.data() + 2, packed.data(), 6);
		uint8_t pixels[16];
		(c.is_signed ? bc4_decode_block_signed : bc4_decode_block)(block.data(), pixels, 4);
		for (int32_t i = 0; i < 16; i++) {
			EXPECT_EQ(pixels[i], uint8_t(c.palette[bc_ramp_indices[i]])) << "pixel " << i;
		}

		// BC5 is two such blocks, red first; BC3's alpha is one in front of a colour block.
		std::array<uint8_t, 16> pair = {};
		memcpy(pair.data(), block.data(), 8);
		pair[8] = 42; // Green endpoints 42 and 42: every index gives 42.
		pair[9] = 42;
		uint8_t rg[32];
		(c.is_signed ? bc5_decode_block_signed : bc5_decode_block)(pair.data(), rg, 8);
		for (int32_t i = 0; i < 16; i++) {
			EXPECT_EQ(rg[2 * i], uint8_t(c.palette[bc_ramp_indices[i]])) << "red " << i;
			EXPECT_EQ(rg[2 * i + 1], 42) << "green " << i;
		}
		if (!c.is_signed) {
			std::array<uint8_t, 16> bc3 = {};
			memcpy(bc3.data(), block.data(), 8);
			const std::vector<Rgba> pixels3 = bc_decode_rgba(bc3_decode_block, bc3.data());
			for (int32_t i = 0; i < 16; i++) {
				EXPECT_EQ(pixels3[i][3], uint8_t(c.palette[bc_ramp_indices[i]])) << "alpha " << i;
			}
		}
	}
}

TEST(BcdecBlocks, Bc7ModesDecodeTheirEndpointsIndicesAndRotation) {
	// Mode 6: one subset, 7-bit RGBA endpoints with a p-bit each, 4-bit indices (pixel i
	// has index i). Endpoint 0 (127, 0, 64, 127 | p 1) = (255, 1, 129, 255), endpoint 1
	// (0, 127, 64, 0 | p 0) = (0, 254, 128, 0).
	BcBitWriter mode6;
	mode6.put(1 << 6, 7);
	for (uint32_t v : { 127u, 0u, 0u, 127u, 64u, 64u, 127u, 0u }) {
		mode6.put(v, 7);
	}
	mode6.put(1, 1);
	mode6.put(0, 1);
	mode6.put(0, 3);
	for (uint32_t i = 1; i < 16; i++) {
		mode6.put(i, 4);
	}
	const Rgba expected6[16] = { { 255, 1, 129, 255 }, { 239, 17, 129, 239 }, { 219, 37, 129, 219 }, { 203, 52, 129, 203 },
		{ 187, 68, 129, 187 }, { 171, 84, 129, 171 }, { 151, 104, 129, 151 }, { 135, 120, 129, 135 },
		{ 120, 135, 128, 120 }, { 104, 151, 128, 104 }, { 84, 171, 128, 84 }, { 68, 187, 128, 68 },
		{ 52, 203, 128, 52 }, { 36, 218, 128, 36 }, { 16, 238, 128, 16 }, { 0, 254, 128, 0 } };
	std::vector<Rgba> pixels = bc_decode_rgba(bc7_decode_block, mode6.bytes.data());
	for (int32_t i = 0; i < 16; i++) {
		EXPECT_EQ(pixels[i], expected6[i]) << "mode 6 pixel " << i;
	}

	// Mode 4: rotation 1 (alpha and red swap after decoding) and index selection 1 (colour
	// from the 3-bit set, alpha from the 2-bit set). Colour 5-bit (31, 0, 16) to (0, 31, 16),
	// alpha 6-bit 63 to 0. Pixel i: 2-bit index i % 4, 3-bit index i % 8.
	BcBitWriter mode4;
	mode4.put(1 << 4, 5);
	mode4.put(1, 2);
	mode4.put(1, 1);
	for (uint32_t v : { 31u, 0u, 0u, 31u, 16u, 16u }) {
		mode4.put(v, 5);
	}
	mode4.put(63, 6);
	mode4.put(0, 6);
	for (int32_t i = 0; i < 16; i++) {
		mode4.put(uint32_t(i % 4), i == 0 ? 1 : 2);
	}
	for (int32_t i = 0; i < 16; i++) {
		mode4.put(uint32_t(i % 8), i == 0 ? 2 : 3);
	}
	const Rgba expected4[8] = { { 255, 0, 132, 255 }, { 171, 36, 132, 219 }, { 84, 72, 132, 183 }, { 0, 108, 132, 147 },
		{ 255, 147, 132, 108 }, { 171, 183, 132, 72 }, { 84, 219, 132, 36 }, { 0, 255, 132, 0 } };
	pixels = bc_decode_rgba(bc7_decode_block, mode4.bytes.data());
	for (int32_t i = 0; i < 16; i++) {
		EXPECT_EQ(pixels[i], expected4[i % 8]) << "mode 4 pixel " << i;
	}

	// Mode 1: two subsets of shape 13 (top two rows, bottom two rows), 6-bit colours with a
	// shared p-bit per subset, 3-bit indices; the anchors are pixels 0 and 15.
	BcBitWriter mode1;
	mode1.put(1 << 1, 2);
	mode1.put(13, 6);
	for (uint32_t v : { 63u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 63u }) {
		mode1.put(v, 6);
	}
	mode1.put(1, 1);
	mode1.put(0, 1);
	for (int32_t i = 0; i < 16; i++) {
		const bool anchor = i == 0 || i == 15;
		mode1.put(i == 15 ? 3 : uint32_t(i % 8), anchor ? 2 : 3);
	}
	const Rgba expected1[16] = { { 255, 2, 2, 255 }, { 219, 2, 2, 255 }, { 184, 2, 2, 255 }, { 148, 2, 2, 255 },
		{ 109, 2, 2, 255 }, { 73, 2, 2, 255 }, { 38, 2, 2, 255 }, { 2, 2, 2, 255 },
		{ 0, 0, 0, 255 }, { 0, 0, 36, 255 }, { 0, 0, 71, 255 }, { 0, 0, 107, 255 },
		{ 0, 0, 146, 255 }, { 0, 0, 182, 255 }, { 0, 0, 217, 255 }, { 0, 0, 107, 255 } };
	pixels = bc_decode_rgba(bc7_decode_block, mode1.bytes.data());
	for (int32_t i = 0; i < 16; i++) {
		EXPECT_EQ(pixels[i], expected1[i]) << "mode 1 pixel " << i;
	}

	// No mode bit in the first byte: a reserved block, all zeros.
	std::array<uint8_t, 16> reserved;
	reserved.fill(0xff);
	reserved[0] = 0;
	pixels = bc_decode_rgba(bc7_decode_block, reserved.data());
	for (int32_t i = 0; i < 16; i++) {
		EXPECT_EQ(pixels[i], (Rgba{ 0, 0, 0, 0 })) << "reserved pixel " << i;
	}
}

TEST(BcdecBlocks, Bc6hUnquantizesTransformsAndFinishesHalfFloats) {
	const auto decode = [](void (*p_decode)(const uint8_t *, uint8_t *, int64_t), const BcBitWriter &p_block) {
		std::array<uint16_t, 48> halves;
		p_decode(p_block.bytes.data(), reinterpret_cast<uint8_t *>(halves.data()), 24);
		return halves;
	};
	// One region, 10-bit endpoints stored whole (mode bits 00011); pixel i has index i.
	const auto one_region = [](const std::array<uint32_t, 6> &p_endpoints) {
		BcBitWriter block;
		block.put(0x03, 5);
		for (uint32_t v : p_endpoints) {
			block.put(v, 10);
		}
		block.put(0, 3);
		for (uint32_t i = 1; i < 16; i++) {
			block.put(i, 4);
		}
		return block;
	};

	// Unsigned: red 0 -> 1023 (0 and the top value map to 0 and 0xffff), green 512 -> 0, blue
	// 1023 both; finished by 31/64.
	std::array<uint16_t, 48> halves = decode(bc6h_decode_block_unsigned, one_region({ 0, 512, 1023, 1023, 0, 1023 }));
	const uint16_t unsigned_red[16] = { 0, 1984, 4464, 6448, 8432, 10416, 12896, 14880, 16863, 18847, 21327, 23311, 25295, 27279, 29759, 31743 };
	const uint16_t unsigned_green[16] = { 15887, 14894, 13653, 12660, 11667, 10674, 9433, 8440, 7447, 6454, 5213, 4220, 3227, 2234, 992, 0 };
	for (int32_t i = 0; i < 16; i++) {
		EXPECT_EQ(halves[3 * i], unsigned_red[i]) << "pixel " << i;
		EXPECT_EQ(halves[3 * i + 1], unsigned_green[i]) << "pixel " << i;
		EXPECT_EQ(halves[3 * i + 2], 0x7bff) << "pixel " << i;
	}

	// Signed: red -512 -> 511 (both saturate to ∓0x7fff), green -1 -> 1, blue 100 -> -100;
	// finished by 31/32 with the sign in the top bit.
	halves = decode(bc6h_decode_block_signed, one_region({ 0x200, 0x3ff, 100, 0x1ff, 1, 0x39c }));
	const uint16_t signed_expected[16][3] = { { 0xfbff, 0x805d, 0x1857 }, { 0xec7f, 0x8051, 0x154c }, { 0xd91f, 0x8042, 0x117e },
		{ 0xc99f, 0x8037, 0x0e73 }, { 0xba20, 0x802b, 0x0b68 }, { 0xaaa0, 0x801f, 0x085d }, { 0x9740, 0x8011, 0x0490 },
		{ 0x87c0, 0x8005, 0x0185 }, { 0x07c0, 0x0005, 0x8185 }, { 0x1740, 0x0011, 0x8490 }, { 0x2aa0, 0x001f, 0x885d },
		{ 0x3a20, 0x002b, 0x8b68 }, { 0x499f, 0x0037, 0x8e73 }, { 0x591f, 0x0042, 0x917e }, { 0x6c7f, 0x0051, 0x954c },
		{ 0x7bff, 0x005d, 0x9857 } };
	for (int32_t i = 0; i < 16; i++) {
		for (int32_t c = 0; c < 3; c++) {
			EXPECT_EQ(halves[3 * i + c], signed_expected[i][c]) << "pixel " << i << " channel " << c;
		}
	}

	// Two regions, transformed (mode bits 00): red w = 100 and 5-bit deltas -1, -16, 15 give
	// endpoints 100, 99 (subset 0) and 84, 115 (subset 1); shape 0 puts columns 2 and 3 in
	// subset 1, whose anchor is pixel 15.
	BcBitWriter two;
	two.put(0, 2);
	two.put(0, 3);
	two.put(100, 10);
	two.put(0, 20);
	two.put(0x1f, 5);
	two.put(0, 25);
	two.put(0x10, 5);
	two.put(0, 1);
	two.put(15, 5);
	two.put(0, 1);
	two.put(0, 5);
	for (int32_t i = 0; i < 16; i++) {
		const bool anchor = i == 0 || i == 15;
		two.put(i == 15 ? 3 : uint32_t(i % 8), anchor ? 2 : 3);
	}
	halves = decode(bc6h_decode_block_unsigned, two);
	const uint16_t two_red[16] = { 3115, 3111, 2889, 3024, 3097, 3093, 3445, 3580, 3115, 3111, 2889, 3024, 3097, 3093, 3445, 3024 };
	for (int32_t i = 0; i < 16; i++) {
		EXPECT_EQ(halves[3 * i], two_red[i]) << "pixel " << i;
		EXPECT_EQ(halves[3 * i + 1], 0) << "pixel " << i;
	}

	// A reserved mode (10011) decodes to zeros.
	BcBitWriter reserved;
	reserved.put(0x13, 5);
	reserved.put(0x7ffffff, 27);
	halves = decode(bc6h_decode_block_unsigned, reserved);
	for (uint16_t h : halves) {
		EXPECT_EQ(h, 0);
	}
}

TEST_F(BcdecModule, EveryFormatDecodesToItsPlainFormatAtTheAlignedSize) {
	struct Case {
		Image::Format source;
		Image::Format target;
		int32_t pixel_bytes;
	};
	const Case cases[] = {
		{ Image::FORMAT_DXT1, Image::FORMAT_RGBA8, 4 },
		{ Image::FORMAT_DXT3, Image::FORMAT_RGBA8, 4 },
		{ Image::FORMAT_DXT5, Image::FORMAT_RGBA8, 4 },
		{ Image::FORMAT_DXT5_RA_AS_RG, Image::FORMAT_RGBA8, 4 },
		{ Image::FORMAT_RGTC_R, Image::FORMAT_R8, 1 },
		{ Image::FORMAT_RGTC_RG, Image::FORMAT_RG8, 2 },
		{ Image::FORMAT_BPTC_RGBA, Image::FORMAT_RGBA8, 4 },
		{ Image::FORMAT_BPTC_RGBF, Image::FORMAT_RGBH, 6 },
		{ Image::FORMAT_BPTC_RGBFU, Image::FORMAT_RGBH, 6 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.source).utf8().get_data());
		Ref<Image> image = Image::create_empty(6, 10, false, c.source);
		ASSERT_FALSE(image->is_empty());
		EXPECT_EQ(image->decompress(), OK);
		EXPECT_EQ(image->get_format(), c.target);
		EXPECT_EQ(image->get_size(), Vector2i(8, 12));
		EXPECT_EQ(image->get_data_size(), 8 * 12 * c.pixel_bytes);
	}
}

TEST_F(BcdecModule, EachFormatUsesItsOwnBlockDecoder) {
	// One 4x4 block of fixed bytes that the decoders of the family read differently (its
	// first byte selects BC7 mode 1 and BC6H's transformed mode 00010), so a swapped pair
	// shows.
	const std::vector<uint8_t> block = { 0x22, 0x97, 0xf1, 0x1a, 0xe6, 0x51, 0x07, 0x05, 0x06, 0xa6, 0x8a, 0x02, 0xf0, 0xe1, 0x61, 0xaf };
	struct Case {
		Image::Format format;
		void (*decode)(const uint8_t *, uint8_t *, int64_t);
		int32_t block_bytes;
		int32_t pixel_bytes;
	};
	const Case cases[] = {
		{ Image::FORMAT_DXT1, bc1_decode_block, 8, 4 },
		{ Image::FORMAT_DXT3, bc2_decode_block, 16, 4 },
		{ Image::FORMAT_DXT5, bc3_decode_block, 16, 4 },
		{ Image::FORMAT_RGTC_R, bc4_decode_block, 8, 1 },
		{ Image::FORMAT_RGTC_RG, bc5_decode_block, 16, 2 },
		{ Image::FORMAT_BPTC_RGBA, bc7_decode_block, 16, 4 },
		{ Image::FORMAT_BPTC_RGBF, bc6h_decode_block_signed, 16, 6 },
		{ Image::FORMAT_BPTC_RGBFU, bc6h_decode_block_unsigned, 16, 6 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.format).utf8().get_data());
		Ref<Image> image = image_test_make(4, 4, c.format, std::vector<uint8_t>(block.begin(), block.begin() + c.block_bytes));
		ASSERT_EQ(image->decompress(), OK);
		std::vector<uint8_t> expected(size_t(16 * c.pixel_bytes));
		c.decode(block.data(), expected.data(), 4 * c.pixel_bytes);
		EXPECT_EQ(image_test_data(image), expected);
	}
}

TEST_F(BcdecModule, RedAlphaImagesMoveAlphaIntoGreen) {
	// One DXT5 block: alpha endpoints 200/200 (all 200), colour red.
	Ref<Image> image = image_test_make(4, 4, Image::FORMAT_DXT5_RA_AS_RG, { 200, 200, 0, 0, 0, 0, 0, 0, 0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0 });
	ASSERT_EQ(image->decompress(), OK);
	ASSERT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	for (int32_t i = 0; i < 16; i++) {
		EXPECT_EQ(image_test_pixel(image, i % 4, i / 4), (std::vector<uint8_t>{ 255, 200, 0, 255 }));
	}
}

TEST_F(BcdecModule, MipmapChainsDecodeIntoTheAlignedLayout) {
	// A BC4 block whose every pixel is p_value.
	const auto flat = [](uint8_t p_value) { return std::vector<uint8_t>{ p_value, p_value, 0, 0, 0, 0, 0, 0 }; };
	// 5x5 stores 2x2 blocks, then 2x2 and 1x1 (one block each): three levels where the aligned
	// 8x8 has four. Each stored level lands in the aligned level of its index; the fourth
	// stays zero.
	std::vector<uint8_t> bytes;
	for (uint8_t v : { 10, 11, 12, 13, 20, 30 }) {
		const std::vector<uint8_t> block = flat(v);
		bytes.insert(bytes.end(), block.begin(), block.end());
	}
	Ref<Image> image = image_test_make(5, 5, Image::FORMAT_RGTC_R, bytes, true);
	ASSERT_EQ(image->decompress(), OK);
	ASSERT_EQ(image->get_size(), Vector2i(8, 8));
	ASSERT_TRUE(image->has_mipmaps());
	ASSERT_EQ(image->get_data_size(), 64 + 16 + 4 + 1);
	const uint8_t *p = image->ptr();
	EXPECT_EQ(p[0], 10);
	EXPECT_EQ(p[7], 11);
	EXPECT_EQ(p[4 * 8], 12);
	EXPECT_EQ(p[63], 13);
	for (int32_t i = 64; i < 80; i++) {
		EXPECT_EQ(p[i], 20) << i;
	}
	for (int32_t i = 80; i < 84; i++) {
		EXPECT_EQ(p[i], 30) << i;
	}
	EXPECT_EQ(p[84], 0);

	// 17x17 stores 5x5 blocks, then 8x8 (2x2 blocks); aligned to 20x20, level 1 is 10x10, so
	// its last two rows and columns have no stored pixels and stay zero.
	std::vector<uint8_t> chain(size_t(Image::get_data_size_for(17, 17, Image::FORMAT_RGTC_R, true)), 0);
	for (int64_t b = 0; b < int64_t(chain.size()) / 8; b++) {
		chain[size_t(b * 8)] = b < 25 ? 1 : 2;
		chain[size_t(b * 8 + 1)] = chain[size_t(b * 8)];
	}
	image = image_test_make(17, 17, Image::FORMAT_RGTC_R, chain, true);
	ASSERT_EQ(image->decompress(), OK);
	ASSERT_EQ(image->get_size(), Vector2i(20, 20));
	ASSERT_EQ(image->get_data_size(), Image::get_data_size_for(20, 20, Image::FORMAT_R8, true));
	int64_t offset;
	int64_t size;
	image->get_mipmap_range(1, offset, size);
	ASSERT_EQ(size, 100);
	for (int32_t y = 0; y < 10; y++) {
		for (int32_t x = 0; x < 10; x++) {
			EXPECT_EQ(image->ptr()[offset + y * 10 + x], (x < 8 && y < 8) ? 2 : 0) << x << "," << y;
		}
	}
}

TEST_F(BcdecModule, OtherFormatsAreRefusedUntouched) {
	Ref<Image> image = image_test_make(1, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 4 });
	ErrorCapture capture;
	image_decompress_bcdec(image.ptr());
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "bcdec: Can't decompress unknown format: RGBA8.");
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 1, 2, 3, 4 }));

	Ref<Image> etc = Image::create_empty(4, 4, false, Image::FORMAT_ETC);
	image_decompress_bcdec(etc.ptr());
	EXPECT_EQ(etc->get_format(), Image::FORMAT_ETC);
}

TEST_F(BcdecModule, VerboseOutputNamesTheAlignmentAndTheTiming) {
	OS::get_singleton()->set_stdout_verbose(true);
	PrintCapture printed;
	Ref<Image> image = Image::create_empty(6, 10, false, Image::FORMAT_DXT1);
	image->decompress();
	OS::get_singleton()->set_stdout_verbose(false);
	const std::vector<PrintCapture::Printed> lines = printed.printed();
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[0].text, U"Compressed image's dimensions are not multiples of 4 (6x10), aligning to (8x12)");
	EXPECT_EQ(lines[1].text.rfind(U"bcdec: Decompression of a 8x12 DXT1 RGB8 image with 0 mipmaps took ", 0), 0u);
}

// Tests of the etcpak module: ETC1/ETC2 colour blocks in each of their modes (individual,
// differential, T, H, planar, punch-through alpha) and EAC blocks, built by hand from the
// formats' bit layouts, decode to the pixels worked out beside them; the hook maps each
// format to RGBA8 at the aligned size and refuses the signed ones untouched.

#include "modules/etcpak/etc_block_decode.h"
#include "modules/etcpak/image_decompress_etcpak.h"
#include "modules/etcpak/register_types.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using EtcRgba = std::array<uint8_t, 4>;

// The four index bytes of a colour block whose pixel (x, y) has index p_index(x, y): the
// high bits of all pixels, then the low bits, pixel x * 4 + y at bit x * 4 + y of each half.
template <typename F>
std::array<uint8_t, 4> etc_index_bytes(F p_index) {
	uint32_t high = 0;
	uint32_t low = 0;
	for (int32_t x = 0; x < 4; x++) {
		for (int32_t y = 0; y < 4; y++) {
			const uint32_t index = p_index(x, y);
			high |= ((index >> 1) & 1) << (x * 4 + y);
			low |= (index & 1) << (x * 4 + y);
		}
	}
	return { uint8_t(high >> 8), uint8_t(high), uint8_t(low >> 8), uint8_t(low) };
}

// A colour block from its first four bytes, with pixel (x, y) indexed by its row y.
std::array<uint8_t, 8> etc_row_indexed_block(std::array<uint8_t, 4> p_head) {
	const std::array<uint8_t, 4> indices = etc_index_bytes([](int32_t, int32_t p_y) { return uint32_t(p_y); });
	return { p_head[0], p_head[1], p_head[2], p_head[3], indices[0], indices[1], indices[2], indices[3] };
}

// An EAC block: base, multiplier, table, and pixel (x, y) indexed p_index(x, y).
template <typename F>
std::array<uint8_t, 8> eac_block(uint8_t p_base, uint8_t p_multiplier, uint8_t p_table, F p_index) {
	uint64_t word = (uint64_t(p_base) << 56) | (uint64_t(p_multiplier) << 52) | (uint64_t(p_table) << 48);
	for (int32_t x = 0; x < 4; x++) {
		for (int32_t y = 0; y < 4; y++) {
			word |= uint64_t(p_index(x, y) & 7) << (45 - 3 * (x * 4 + y));
		}
	}
	std::array<uint8_t, 8> block;
	for (int32_t i = 0; i < 8; i++) {
		block[i] = uint8_t(word >> (56 - 8 * i));
	}
	return block;
}

std::vector<EtcRgba> etc_decode(void (*p_decode)(const uint8_t *, uint8_t *, int64_t), const uint8_t *p_block) {
	std::vector<EtcRgba> pixels(16);
	p_decode(p_block, pixels[0].data(), 16);
	return pixels;
}

class EtcpakModule : public testing::Test {
protected:
	void SetUp() override { initialize_etcpak_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	void TearDown() override {
		uninitialize_etcpak_module(MODULE_INITIALIZATION_LEVEL_SCENE);
		Image::_image_decompress_etc1_func = nullptr;
		Image::_image_decompress_etc2_func = nullptr;
	}
};

} // namespace

TEST(EtcpakBlocks, ColorBlocksDecodeEveryMode) {
	struct Case {
		const char *name;
		void (*decode)(const uint8_t *, uint8_t *, int64_t);
		std::array<uint8_t, 4> head;
		// Pixel (x, y) is expected[y][x < 2 ? 0 : 1] for the side-by-side halves, or
		// expected[y][0] when the whole row is one colour.
		EtcRgba expected[4][2];
	};
	const EtcRgba clear = { 0, 0, 0, 0 };
	const Case cases[] = {
		// Individual: 4-bit colours (15, 8, 0) and (0, 4, 15), tables 0 and 7, halves side by side.
		{ "individual", etc_decode_block_rgb, { 0xf0, 0x84, 0x0f, 0x1c },
				{ { { 255, 138, 2, 255 }, { 47, 115, 255, 255 } }, { { 255, 144, 8, 255 }, { 183, 251, 255, 255 } },
						{ { 253, 134, 0, 255 }, { 0, 21, 208, 255 } }, { { 247, 128, 0, 255 }, { 0, 0, 72, 255 } } } },
		// The same with the flip bit: the halves are the top and bottom rows.
		{ "individual flipped", etc_decode_block_rgb, { 0xf0, 0x84, 0x0f, 0x1d },
				{ { { 255, 138, 2, 255 }, { 255, 138, 2, 255 } }, { { 255, 144, 8, 255 }, { 255, 144, 8, 255 } },
						{ { 0, 21, 208, 255 }, { 0, 21, 208, 255 } }, { { 0, 0, 72, 255 }, { 0, 0, 72, 255 } } } },
		// Differential: (16, 31, 0) and deltas (-3, -4, 3), tables 2 and 5.
		{ "differential", etc_decode_block_rgb, { 0x85, 0xfc, 0x03, 0x56 },
				{ { { 141, 255, 9, 255 }, { 131, 246, 48, 255 } }, { { 161, 255, 29, 255 }, { 187, 255, 104, 255 } },
						{ { 123, 246, 0, 255 }, { 83, 198, 0, 255 } }, { { 103, 226, 0, 255 }, { 27, 142, 0, 255 } } } },
		// Punch-through, opaque bit set: as plain ETC2.
		{ "punch-through opaque", etc_decode_block_rgb_a1, { 0x85, 0xfc, 0x03, 0x56 },
				{ { { 141, 255, 9, 255 }, { 131, 246, 48, 255 } }, { { 161, 255, 29, 255 }, { 187, 255, 104, 255 } },
						{ { 123, 246, 0, 255 }, { 83, 198, 0, 255 } }, { { 103, 226, 0, 255 }, { 27, 142, 0, 255 } } } },
		// Opaque bit clear: index 0 is the base colour, index 2 transparent black.
		{ "punch-through transparent", etc_decode_block_rgb_a1, { 0x85, 0xfc, 0x03, 0x54 },
				{ { { 132, 255, 0, 255 }, { 107, 222, 24, 255 } }, { { 161, 255, 29, 255 }, { 187, 255, 104, 255 } },
						{ clear, clear }, { { 103, 226, 0, 255 }, { 27, 142, 0, 255 } } } },
		// T mode (red overflows): colours (14, 0, 15) and (4, 8, 0), distance 32; index 0 is
		// the first colour, 1 to 3 the second plus, at and minus the distance.
		{ "T mode", etc_decode_block_rgb, { 0xfa, 0x0f, 0x48, 0x0b },
				{ { { 238, 0, 255, 255 }, { 238, 0, 255, 255 } }, { { 100, 168, 32, 255 }, { 100, 168, 32, 255 } },
						{ { 68, 136, 0, 255 }, { 68, 136, 0, 255 } }, { { 36, 104, 0, 255 }, { 36, 104, 0, 255 } } } },
		// H mode (green overflows): colours (8, 7, 12) and (2, 15, 1); the first is the larger,
		// which sets the distance index's low bit: distance 32, each colour plus and minus it.
		{ "H mode", etc_decode_block_rgb, { 0x43, 0xfa, 0x17, 0x8e },
				{ { { 168, 151, 236, 255 }, { 168, 151, 236, 255 } }, { { 104, 87, 172, 255 }, { 104, 87, 172, 255 } },
						{ { 66, 255, 49, 255 }, { 66, 255, 49, 255 } }, { { 2, 223, 0, 255 }, { 2, 223, 0, 255 } } } },
		// T mode with punch-through and the opaque bit clear: index 2 is transparent.
		{ "T mode punch-through", etc_decode_block_rgb_a1, { 0xfa, 0x0f, 0x48, 0x09 },
				{ { { 238, 0, 255, 255 }, { 238, 0, 255, 255 } }, { { 100, 168, 32, 255 }, { 100, 168, 32, 255 } },
						{ clear, clear }, { { 36, 104, 0, 255 }, { 36, 104, 0, 255 } } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::array<uint8_t, 8> block = etc_row_indexed_block(c.head);
		const std::vector<EtcRgba> pixels = etc_decode(c.decode, block.data());
		for (int32_t y = 0; y < 4; y++) {
			for (int32_t x = 0; x < 4; x++) {
				EXPECT_EQ(pixels[y * 4 + x], c.expected[y][x < 2 ? 0 : 1]) << "pixel " << x << "," << y;
			}
		}
	}
}

TEST(EtcpakBlocks, PlanarModeInterpolatesOverTheBlock) {
	// Blue overflows: origin (0, 0, 0), horizontal (63, 0, 0), vertical (0, 127, 63), so red
	// follows x and green and blue follow y, each 0, 64, 128, 191; alpha stays opaque even
	// with punch-through and its opaque bit clear.
	const std::array<uint8_t, 8> block = { 0x00, 0x00, 0x04, 0x7f, 0x00, 0x00, 0x1f, 0xff };
	const uint8_t ramp[4] = { 0, 64, 128, 191 };
	std::array<uint8_t, 8> transparent = block;
	transparent[3] = 0x7d;
	for (void (*decode)(const uint8_t *, uint8_t *, int64_t) : { etc_decode_block_rgb, etc_decode_block_rgb_a1 }) {
		const std::vector<EtcRgba> pixels = etc_decode(decode, decode == etc_decode_block_rgb ? block.data() : transparent.data());
		for (int32_t y = 0; y < 4; y++) {
			for (int32_t x = 0; x < 4; x++) {
				EXPECT_EQ(pixels[y * 4 + x], (EtcRgba{ ramp[x], ramp[y], ramp[y], 255 })) << "pixel " << x << "," << y;
			}
		}
	}
}

TEST(EtcpakBlocks, EacBlocksScaleModifiersAndClamp) {
	// Pixel (x, y) takes index (x * 4 + y) % 8: column 0 and 2 indices 0 to 3, 1 and 3 indices 4 to 7.
	const auto index_of = [](int32_t p_x, int32_t p_y) { return uint32_t((p_x * 4 + p_y) % 8); };
	struct Case {
		const char *name;
		uint8_t base, multiplier, table;
		uint8_t alpha[8];  // The 8-bit alpha of ETC2 RGBA.
		uint8_t eleven[8]; // The 11-bit R11 value, narrowed to 8 bits.
	};
	const Case cases[] = {
		// Table 13 is -1, -2, -3, -10, 0, 1, 2, 9.
		{ "scaled", 128, 2, 13, { 126, 124, 122, 108, 128, 130, 132, 146 }, { 126, 124, 122, 108, 128, 130, 132, 146 } },
		// Table 0 is -3, -6, -9, -15, 2, 5, 8, 14: both ends clamp.
		{ "clamped", 255, 15, 0, { 210, 165, 120, 30, 255, 255, 255, 255 }, { 210, 165, 120, 30, 255, 255, 255, 255 } },
		// Multiplier 0: alpha keeps the base; the 11-bit form adds the bare modifier.
		{ "multiplier 0", 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 1, 1, 1, 2 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::array<uint8_t, 8> eac = eac_block(c.base, c.multiplier, c.table, index_of);
		std::array<uint8_t, 16> rgba = {};
		memcpy(rgba.data(), eac.data(), 8);
		memcpy(rgba.data() + 8, etc_row_indexed_block({ 0x00, 0x00, 0x00, 0x02 }).data(), 8); // Differential black.
		const std::vector<EtcRgba> with_alpha = etc_decode(etc_decode_block_rgba, rgba.data());
		const std::vector<EtcRgba> red = etc_decode(eac_decode_block_r11, eac.data());
		std::array<uint8_t, 16> pair = {};
		memcpy(pair.data(), eac.data(), 8);
		memcpy(pair.data() + 8, eac_block(255, 0, 0, [](int32_t, int32_t) { return 4u; }).data(), 8); // Green 2044 + 2.
		const std::vector<EtcRgba> red_green = etc_decode(eac_decode_block_rg11, pair.data());
		for (int32_t y = 0; y < 4; y++) {
			for (int32_t x = 0; x < 4; x++) {
				const uint32_t index = index_of(x, y);
				const int32_t i = y * 4 + x;
				EXPECT_EQ(with_alpha[i][3], c.alpha[index]) << "alpha " << x << "," << y;
				EXPECT_EQ(red[i], (EtcRgba{ c.eleven[index], 0, 0, 255 })) << "r11 " << x << "," << y;
				EXPECT_EQ(red_green[i], (EtcRgba{ c.eleven[index], 255, 0, 255 })) << "rg11 " << x << "," << y;
			}
		}
	}
}

TEST_F(EtcpakModule, EveryUnsignedFormatDecodesToRgba8AtTheAlignedSize) {
	const Image::Format formats[] = { Image::FORMAT_ETC, Image::FORMAT_ETC2_R11, Image::FORMAT_ETC2_RG11, Image::FORMAT_ETC2_RGB8,
		Image::FORMAT_ETC2_RGBA8, Image::FORMAT_ETC2_RGB8A1, Image::FORMAT_ETC2_RA_AS_RG };
	for (Image::Format format : formats) {
		SCOPED_TRACE(Image::get_format_name(format).utf8().get_data());
		// 8x6 aligns to 8x8: only the height changes.
		Ref<Image> image = Image::create_empty(8, 6, true, format);
		ASSERT_FALSE(image->is_empty());
		EXPECT_EQ(image->decompress(), OK);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		EXPECT_EQ(image->get_size(), Vector2i(8, 8));
		EXPECT_TRUE(image->has_mipmaps());
		EXPECT_EQ(image->get_data_size(), Image::get_data_size_for(8, 8, Image::FORMAT_RGBA8, true));
	}
}

TEST_F(EtcpakModule, EachFormatUsesItsOwnBlockDecoder) {
	// Fixed bytes whose differential bit is clear, so that punch-through reads the block
	// otherwise than plain ETC2, and whose EAC halves differ.
	const std::vector<uint8_t> block = { 0x85, 0xfc, 0x03, 0x54, 0x6c, 0x3a, 0x91, 0x0f, 0x43, 0xfa, 0x17, 0x8e, 0x2b, 0xc4, 0x70, 0x19 };
	struct Case {
		Image::Format format;
		void (*decode)(const uint8_t *, uint8_t *, int64_t);
		int32_t block_bytes;
	};
	const Case cases[] = {
		{ Image::FORMAT_ETC, etc_decode_block_rgb, 8 },
		{ Image::FORMAT_ETC2_RGB8, etc_decode_block_rgb, 8 },
		{ Image::FORMAT_ETC2_RGB8A1, etc_decode_block_rgb_a1, 8 },
		{ Image::FORMAT_ETC2_R11, eac_decode_block_r11, 8 },
		{ Image::FORMAT_ETC2_RG11, eac_decode_block_rg11, 16 },
		{ Image::FORMAT_ETC2_RGBA8, etc_decode_block_rgba, 16 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.format).utf8().get_data());
		Ref<Image> image = image_test_make(4, 4, c.format, std::vector<uint8_t>(block.begin(), block.begin() + c.block_bytes));
		ASSERT_EQ(image->decompress(), OK);
		std::vector<uint8_t> expected(64);
		c.decode(block.data(), expected.data(), 16);
		EXPECT_EQ(image_test_data(image), expected);
	}
}

TEST_F(EtcpakModule, RedAlphaImagesMoveAlphaIntoGreen) {
	std::vector<uint8_t> bytes(16, 0);
	const std::array<uint8_t, 8> alpha = eac_block(77, 0, 0, [](int32_t, int32_t) { return 0u; });
	memcpy(bytes.data(), alpha.data(), 8);
	bytes[8] = 0xf0; // Individual red: (255, 0, 0) with table 0, index 0: (255, 2, 2).
	Ref<Image> image = image_test_make(4, 4, Image::FORMAT_ETC2_RA_AS_RG, bytes);
	ASSERT_EQ(image->decompress(), OK);
	EXPECT_EQ(image_test_pixel(image, 1, 2), (std::vector<uint8_t>{ 255, 77, 0, 255 }));
}

TEST_F(EtcpakModule, SignedAndForeignFormatsAreRefusedUntouched) {
	ErrorCapture capture;
	for (Image::Format format : { Image::FORMAT_ETC2_R11S, Image::FORMAT_ETC2_RG11S, Image::FORMAT_DXT1 }) {
		Ref<Image> image = Image::create_empty(4, 4, false, format);
		image->set_path_cache("res://block.image");
		_decompress_etc(image.ptr());
		EXPECT_EQ(image->get_format(), format);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, std::string("etcpak: Can't decompress image res://block.image with an unknown format: ") + Image::get_format_name(format).utf8().get_data() + ".");
	}
}

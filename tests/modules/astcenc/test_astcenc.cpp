// Tests of the astcenc module: constant-colour ("void extent") blocks, whose colour the block
// states outright, decode to that colour in LDR and HDR images of both block sizes, partial
// blocks and every mipmap level included; other formats are refused untouched.

#include "modules/astcenc/image_compress_astcenc.h"
#include "modules/astcenc/register_types.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// A constant-colour block: the void-extent marker, the HDR flag, no extent, then the colour
// as four 16-bit values (UNORM16 for LDR, half floats for HDR).
std::vector<uint8_t> astc_constant_block(bool p_hdr, std::array<uint16_t, 4> p_color) {
	std::vector<uint8_t> block = { 0xfc, uint8_t(p_hdr ? 0xff : 0xfd), 0xff, 0xff, 0xff, 0xff, 0xff, 0xff };
	for (uint16_t c : p_color) {
		block.push_back(uint8_t(c));
		block.push_back(uint8_t(c >> 8));
	}
	return block;
}

std::vector<uint8_t> astc_repeat(const std::vector<uint8_t> &p_block, int32_t p_count) {
	std::vector<uint8_t> out;
	for (int32_t i = 0; i < p_count; i++) {
		out.insert(out.end(), p_block.begin(), p_block.end());
	}
	return out;
}

class AstcencModule : public testing::Test {
protected:
	void SetUp() override { initialize_astcenc_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	void TearDown() override {
		uninitialize_astcenc_module(MODULE_INITIALIZATION_LEVEL_SCENE);
		Image::_image_decompress_astc_func = nullptr;
	}
};

} // namespace

TEST_F(AstcencModule, ConstantBlocksDecodeToTheirColourAtTheImagesOwnSize) {
	struct Case {
		Image::Format format;
		int32_t width, height, blocks;
	};
	// 257 × n in UNORM16 is n in 8 bits.
	const std::vector<uint8_t> ldr = astc_constant_block(false, { 0xffff, 128 * 257, 64 * 257, 0 });
	const Case cases[] = {
		{ Image::FORMAT_ASTC_4x4, 4, 4, 1 },
		{ Image::FORMAT_ASTC_4x4, 6, 5, 4 },
		{ Image::FORMAT_ASTC_8x8, 5, 3, 1 },
		{ Image::FORMAT_ASTC_8x8, 9, 8, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.format).utf8().get_data());
		Ref<Image> image = image_test_make(c.width, c.height, c.format, astc_repeat(ldr, c.blocks));
		ASSERT_EQ(image->decompress(), OK);
		ASSERT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		ASSERT_EQ(image->get_size(), Vector2i(c.width, c.height));
		for (int32_t y = 0; y < c.height; y++) {
			for (int32_t x = 0; x < c.width; x++) {
				EXPECT_EQ(image_test_pixel(image, x, y), (std::vector<uint8_t>{ 255, 128, 64, 0 })) << x << "," << y;
			}
		}
	}

	// HDR: half floats 1.0, 2.0, 0.5, 1.0 come back as they are.
	const std::vector<uint8_t> hdr = astc_constant_block(true, { 0x3c00, 0x4000, 0x3800, 0x3c00 });
	for (Image::Format format : { Image::FORMAT_ASTC_4x4_HDR, Image::FORMAT_ASTC_8x8_HDR }) {
		Ref<Image> image = image_test_make(3, 2, format, hdr);
		ASSERT_EQ(image->decompress(), OK);
		ASSERT_EQ(image->get_format(), Image::FORMAT_RGBAH);
		ASSERT_EQ(image->get_data_size(), 3 * 2 * 8);
		for (int32_t i = 0; i < 6; i++) {
			uint16_t halves[4];
			memcpy(halves, image->ptr() + i * 8, 8);
			EXPECT_EQ(halves[0], 0x3c00);
			EXPECT_EQ(halves[1], 0x4000);
			EXPECT_EQ(halves[2], 0x3800);
			EXPECT_EQ(halves[3], 0x3c00);
		}
	}
}

TEST_F(AstcencModule, EveryMipmapLevelIsDecoded) {
	// 6x6 stores 2x2 blocks, then 3x3 and 1x1 (one block each); each level its own grey.
	std::vector<uint8_t> bytes = astc_repeat(astc_constant_block(false, { 10 * 257, 10 * 257, 10 * 257, 0xffff }), 4);
	for (uint16_t grey : { 20, 30 }) {
		const std::vector<uint8_t> block = astc_constant_block(false, { uint16_t(grey * 257), uint16_t(grey * 257), uint16_t(grey * 257), 0xffff });
		bytes.insert(bytes.end(), block.begin(), block.end());
	}
	Ref<Image> image = image_test_make(6, 6, Image::FORMAT_ASTC_4x4, bytes, true);
	ASSERT_EQ(image->decompress(), OK);
	ASSERT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	ASSERT_TRUE(image->has_mipmaps());
	const uint8_t greys[3] = { 10, 20, 30 };
	for (int32_t level = 0; level <= 2; level++) {
		int64_t offset;
		int64_t size;
		image->get_mipmap_range(level, offset, size);
		for (int64_t i = 0; i < size; i += 4) {
			EXPECT_EQ(image->ptr()[offset + i], greys[level]) << "level " << level << " byte " << i;
			EXPECT_EQ(image->ptr()[offset + i + 3], 255);
		}
	}
}

TEST_F(AstcencModule, LevelsAtAnyByteOffsetAreDecoded) {
	// 3x1 with mipmaps: the RGBA8 level 1 starts at byte 12, which the library writes
	// bytewise like any other.
	std::vector<uint8_t> bytes = astc_constant_block(false, { 0xffff, 0, 0, 0xffff });
	const std::vector<uint8_t> second = astc_constant_block(false, { 0, 0xffff, 0, 0xffff });
	bytes.insert(bytes.end(), second.begin(), second.end());
	Ref<Image> image = image_test_make(3, 1, Image::FORMAT_ASTC_4x4, bytes, true);
	ASSERT_EQ(image->decompress(), OK);
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255 }));
}

TEST_F(AstcencModule, OtherFormatsAreRefusedUntouched) {
	ErrorCapture capture;
	Ref<Image> image = Image::create_empty(4, 4, false, Image::FORMAT_ETC2_RGB8);
	_decompress_astc(image.ptr());
	EXPECT_EQ(image->get_format(), Image::FORMAT_ETC2_RGB8);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "astcenc: Cannot decompress Image with a non-ASTC format: ETC2_RGB8.");
}

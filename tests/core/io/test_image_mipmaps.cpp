// Tests of Image's mipmap chain: the box filter's footprint and rounding per component type,
// renormalised normal maps, the refusals, removal, and halving with and without a chain.

#include "core/io/image.h"

#include "core/math/math_funcs.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

// Returns the bytes of one level alone, so tests need not work out offsets into the chain.
std::vector<uint8_t> mip_level(const Ref<Image> &p_image, int32_t p_level) {
	return image_test_data(p_image->get_mipmap_as_image(p_level));
}

TEST(ImageMipmaps, BoxFilterFootprint) {
	Ref<Image> l8 = image_test_make(2, 2, Image::FORMAT_L8, { 10, 11, 12, 13 });
	EXPECT_EQ(l8->generate_mipmaps(), OK);
	EXPECT_EQ(image_test_data(l8), (std::vector<uint8_t>{ 10, 11, 12, 13, 12 })); // (46 + 2) >> 2

	// One pixel wide: each value counts twice.
	Ref<Image> column = image_test_make(1, 4, Image::FORMAT_L8, { 10, 20, 30, 40 });
	// Level 1 is (10 + 10 + 20 + 20 + 2) >> 2 = 15 and (30 + 30 + 40 + 40 + 2) >> 2 = 35. Level 2
	// is built from those: (15 + 15 + 35 + 35 + 2) >> 2 = 25.
	column->generate_mipmaps();
	EXPECT_EQ(image_test_data(column), (std::vector<uint8_t>{ 10, 20, 30, 40, 15, 35, 25 }));

	// RGBA8 5x3: column 4 and row 2 never reach level 1.
	std::vector<uint8_t> bytes(60, 0);
	for (int32_t i = 0; i < 15; i++) {
		// Only red is set, to 16 times the pixel index. The largest is 14 * 16 = 224, so no value
		// wraps.
		bytes[i * 4] = uint8_t(i * 16);
	}
	Ref<Image> odd = image_test_make(5, 3, Image::FORMAT_RGBA8, bytes);
	odd->generate_mipmaps();
	// 5x3, 2x1 and 1x1 pixels of four bytes: 60 + 8 + 4.
	EXPECT_EQ(odd->get_data_size(), 72);
	const std::vector<uint8_t> level1 = mip_level(odd, 1);
	// Red of pixels 0, 1, 5 and 6, which gives 48; the next block gives 80. Level 1 is a single
	// row, so level 2 counts both values twice and gets 64.
	EXPECT_EQ(level1[0], (0 + 16 + 80 + 96 + 2) >> 2);
	EXPECT_EQ(level1[4], (32 + 48 + 112 + 128 + 2) >> 2);
	EXPECT_EQ(mip_level(odd, 2)[0], (level1[0] + level1[4] + level1[0] + level1[4] + 2) >> 2);

	// An image that had a chain keeps level 0 and gets the rest recomputed.
	l8->ptrw()[4] = 99;
	l8->generate_mipmaps();
	EXPECT_EQ(image_test_data(l8)[4], 12);

	// There is no smaller level to add: the call succeeds and sets the flag, but the data stays at
	// three bytes.
	Ref<Image> single = image_test_make(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 });
	EXPECT_EQ(single->generate_mipmaps(), OK);
	EXPECT_TRUE(single->has_mipmaps());
	EXPECT_EQ(single->get_data_size(), 3);
}

TEST(ImageMipmaps, FloatHalfAndSharedExponentKernels) {
	Ref<Image> rf = Image::create_empty(2, 2, false, Image::FORMAT_RF);
	const float values[] = { 1.0f, 2.0f, 4.0f, 8.0f };
	for (int32_t i = 0; i < 4; i++) {
		rf->set_pixel(i % 2, i / 2, Color(values[i], 0, 0));
	}
	rf->generate_mipmaps(true); // No renormalisation for one channel.
	// 15 / 4 is exact in binary, so the floats can be compared for equality.
	EXPECT_EQ(rf->get_mipmap_as_image(1)->get_pixel(0, 0).r, 3.75f);

	Ref<Image> rh = Image::create_empty(2, 1, false, Image::FORMAT_RH);
	rh->set_pixel(0, 0, Color(1.0f, 0, 0));
	rh->set_pixel(1, 0, Color(1.0029296875f, 0, 0)); // The mean, 1 + 1.5 * 2^-10, truncates.
	rh->generate_mipmaps();
	// 1.0 is 0x3C00 as a half and one step there is 2^-10. The mean lies one and a half steps up
	// and is cut to 0x3C01, stored low byte first.
	EXPECT_EQ(mip_level(rh, 1), (std::vector<uint8_t>{ 0x01, 0x3C }));

	Ref<Image> rgbe = Image::create_empty(2, 1, false, Image::FORMAT_RGBE9995);
	rgbe->set_pixel(0, 0, Color(1, 0, 0.5f));
	rgbe->set_pixel(1, 0, Color(0, 1, 0.5f));
	rgbe->generate_mipmaps();
	// 0.5 fits the shared-exponent format exactly. It stores no alpha, which reads back as 1.
	EXPECT_EQ(rgbe->get_mipmap_as_image(1)->get_pixel(0, 0), Color(0.5f, 0.5f, 0.5f, 1));

	// RGB565 has no kernel of its own; its level must hold the filtered colour, not garbage.
	Ref<Image> packed = Image::create_empty(2, 2, false, Image::FORMAT_RGB565);
	packed->fill(Color(1, 0, 1));
	packed->generate_mipmaps();
	// Full red and blue make 0xF81F, low byte first.
	EXPECT_EQ(mip_level(packed, 1), (std::vector<uint8_t>{ 0x1F, 0xF8 }));
}

TEST(ImageMipmaps, RenormalisesNormalMaps) {
	Ref<Image> normals = image_test_make(2, 2, Image::FORMAT_RGB8, { 255, 128, 128, 255, 128, 128, 128, 128, 255, 128, 128, 255 });
	// Copied before any level is built, so both runs filter the same level 0.
	Ref<Image> plain = normals->duplicate();
	normals->generate_mipmaps(true);
	// The mean bytes are 192, 128, 192, a direction of about (0.506, 0.004, 0.506). Scaled to
	// length 1 it is about (0.707, 0.005, 0.707), and 0.707 maps back to 217.
	EXPECT_EQ(mip_level(normals, 1), (std::vector<uint8_t>{ 217, 128, 217 }));
	plain->generate_mipmaps(false);
	EXPECT_EQ(mip_level(plain, 1), (std::vector<uint8_t>{ 192, 128, 192 }));

	Ref<Image> flat = image_test_make(1, 2, Image::FORMAT_RGBA8, { 128, 128, 255, 10, 128, 128, 255, 30 });
	flat->generate_mipmaps(true);
	// The mean 128, 128, 255 is a vector slightly longer than 1. Scaling shortens it a little and
	// the conversion to bytes truncates, so each colour byte drops by one.
	EXPECT_EQ(mip_level(flat, 1), (std::vector<uint8_t>{ 127, 127, 254, 20 })); // Alpha only averaged.

	Ref<Image> rgbf = Image::create_empty(1, 2, false, Image::FORMAT_RGBF);
	rgbf->set_pixel(0, 0, Color(3, 0, 0));
	rgbf->set_pixel(0, 1, Color(0, 0, 0));
	rgbf->generate_mipmaps(true);
	// The mean is (1.5, 0, 0). Float normals are scaled as they stand, without the shift from the
	// 0 to 1 range that byte formats need.
	EXPECT_EQ(rgbf->get_mipmap_as_image(1)->get_pixel(0, 0), Color(1, 0, 0, 1));

	// The flag means nothing to formats without a renormalising function.
	Ref<Image> rg = image_test_make(2, 1, Image::FORMAT_RG8, { 255, 0, 0, 255 });
	rg->generate_mipmaps(true);
	EXPECT_EQ(mip_level(rg, 1), (std::vector<uint8_t>{ 128, 128 }));
}

TEST(ImageMipmaps, Refusals) {
	struct Row {
		Ref<Image> image;
		Error result;
		const char *error;
		const char *message;
	};
	// Instantiated but given no data, so its width and height are 0.
	Ref<Image> empty;
	empty.instantiate();
	const Row rows[] = {
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT1), ERR_UNAVAILABLE, "Condition \"!_can_modify(format)\" is true. Returning: ERR_UNAVAILABLE", "Cannot generate mipmaps in compressed or custom image formats." },
		{ Image::create_empty(4, 4, false, Image::FORMAT_RGBA4444), ERR_UNAVAILABLE, "Condition \"format == FORMAT_RGBA4444\" is true. Returning: ERR_UNAVAILABLE", "Cannot generate mipmaps from RGBA4444 format." },
		{ empty, ERR_UNCONFIGURED, "Condition \"width == 0 || height == 0\" is true. Returning: ERR_UNCONFIGURED", "Cannot generate mipmaps with width or height equal to 0." },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.message);
		ErrorCapture capture;
		// Taken before the call: a refusal must come before the buffer grows or the mipmap flag is
		// set.
		const int64_t size = row.image->get_data_size();
		EXPECT_EQ(row.image->generate_mipmaps(), row.result);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, row.error);
		EXPECT_EQ(capture.last().message, row.message);
		EXPECT_FALSE(row.image->has_mipmaps());
		EXPECT_EQ(row.image->get_data_size(), size);
	}
}

TEST(ImageMipmaps, ClearMipmaps) {
	Ref<Image> rgba = Image::create_empty(5, 3, true, Image::FORMAT_RGBA8);
	rgba->clear_mipmaps();
	EXPECT_EQ(rgba->get_data_size(), 60);
	EXPECT_FALSE(rgba->has_mipmaps());
	Ref<Image> dxt = Image::create_empty(16, 16, true, Image::FORMAT_DXT1);
	dxt->clear_mipmaps();
	// 16 blocks of 8 bytes. Clearing only drops the lower levels, so it works on compressed data
	// that generate_mipmaps() refuses.
	EXPECT_EQ(dxt->get_data_size(), 128);
}

TEST(ImageMipmaps, ShrinkX2) {
	std::vector<uint8_t> bytes;
	for (int32_t i = 0; i < 16; i++) {
		bytes.insert(bytes.end(), { uint8_t(i * 4), 0, 0, 255 });
	}
	Ref<Image> plain = image_test_make(4, 4, Image::FORMAT_RGBA8, bytes);
	Ref<Image> chained = plain->duplicate();
	chained->generate_mipmaps();
	const std::vector<uint8_t> chain_bytes = image_test_data(chained);
	// Level 0 takes 4 * 4 * 4 = 64 bytes; the 20 that follow are levels 1 and 2.
	const std::vector<uint8_t> lower_levels(chain_bytes.begin() + 64, chain_bytes.end());

	plain->shrink_x2();
	EXPECT_EQ(plain->get_size(), Vector2i(2, 2));
	EXPECT_EQ(image_test_pixel(plain, 0, 0), (std::vector<uint8_t>{ (0 + 4 + 16 + 20 + 2) >> 2, 0, 0, 255 }));

	chained->shrink_x2();
	EXPECT_EQ(chained->get_size(), Vector2i(2, 2));
	EXPECT_TRUE(chained->has_mipmaps());
	// With a chain, halving drops level 0 and keeps the other bytes as they are, without filtering
	// again.
	EXPECT_EQ(image_test_data(chained), lower_levels);

	// Dropping a level needs no access to pixels, so a compressed image can be halved if it has a
	// chain. The one without a chain at the end of this test is refused.
	Ref<Image> dxt = Image::create_empty(8, 8, true, Image::FORMAT_DXT1);
	dxt->shrink_x2();
	EXPECT_EQ(dxt->get_size(), Vector2i(4, 4));
	EXPECT_EQ(dxt->get_data_size(), Image::get_data_size_for(4, 4, Image::FORMAT_DXT1, true));

	Ref<Image> five = Image::create_empty(5, 5, false, Image::FORMAT_L8);
	five->shrink_x2();
	// Odd sizes round down, 5 / 2 = 2.
	EXPECT_EQ(five->get_size(), Vector2i(2, 2));
	EXPECT_EQ(five->get_data_size(), 4);

	ErrorCapture capture;
	Ref<Image> thin = Image::create_empty(1, 4, false, Image::FORMAT_L8);
	// Half of width 1 is 0, which leaves no data for the result, so the image keeps its size.
	thin->shrink_x2();
	EXPECT_EQ(capture.last().error, "Condition \"data.is_empty() || new_data.is_empty()\" is true.");
	EXPECT_EQ(thin->get_size(), Vector2i(1, 4));

	// The mipmap flag is set but level 0 is the only level, so the chain path asks for a level 1
	// that isn't there.
	Ref<Image> tiny = Image::create_empty(1, 1, true, Image::FORMAT_L8);
	tiny->shrink_x2();
	EXPECT_EQ(capture.last().error, "Index p_mipmap = 1 is out of bounds (get_mipmap_count() + 1 = 1).");
	EXPECT_EQ(tiny->get_data_size(), 1);

	Ref<Image> compressed = Image::create_empty(8, 8, false, Image::FORMAT_DXT1);
	compressed->shrink_x2();
	EXPECT_EQ(capture.last().error, "Condition \"!_can_modify(format)\" is true.");
	EXPECT_EQ(compressed->get_size(), Vector2i(8, 8));
}

} // namespace

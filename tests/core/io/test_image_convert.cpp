// Tests of Image's pixel codings and conversions: the stored bytes of single-pixel writes
// (clamping, truncation, half floats, shared exponent), whole-image conversion on the fast
// paths and through Color, the sRGB tables and the shared-exponent to sRGB conversion.

#include "core/io/image.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ImageConvert, SetPixelStoresTheFormatsBytes) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Row {
		Image::Format format;
		Color color;
		// The bytes as they lie in memory, lowest first for packed and float formats: a half 1.0
		// is 0x3C00 and appears as 0x00, 0x3C.
		std::vector<uint8_t> bytes;
	};
	// Eight-bit channels clamp and then truncate: 0.5 * 255 = 127.5 gives 127. RGB565 keeps red in
	// the low five bits, while RGBA4444 keeps it in the top four, with alpha lowest, 0.5 * 15 =
	// 7.5 giving 7. As a half, 70000 is above the largest finite value, 65504, and becomes
	// infinity. In RGBE9995, 1.0 is the mantissa 256 with exponent 16, that is 256 * 2^(16 - 24).
	// Negative colours store as 0.
	const Row rows[] = {
		{ Image::FORMAT_RGBA8, Color(1.5f, -0.2f, 0.5f, 1.0f), { 255, 0, 127, 255 } },
		{ Image::FORMAT_RGBA8, Color(nan, 0.0f, 0.0f, 1.0f), { 0, 0, 0, 255 } },
		{ Image::FORMAT_L8, Color(0.2f, 0.9f, 0.4f, 1.0f), { 229 } }, // The largest channel.
		{ Image::FORMAT_LA8, Color(0.2f, 0.9f, 0.4f, 1.0f), { 229, 255 } },
		{ Image::FORMAT_R8, Color(0.5f, 1.0f, 1.0f, 0.0f), { 127 } },
		{ Image::FORMAT_RGB565, Color(1, 1, 1), { 0xFF, 0xFF } },
		{ Image::FORMAT_RGB565, Color(0, 1, 0), { 0xE0, 0x07 } },
		{ Image::FORMAT_RGB565, Color(1, 0, 0), { 0x1F, 0x00 } },
		{ Image::FORMAT_RGBA4444, Color(1, 0, 0, 0.5f), { 0x07, 0xF0 } },
		{ Image::FORMAT_RH, Color(1.0f, 0, 0), { 0x00, 0x3C } },
		{ Image::FORMAT_RH, Color(0.00001f, 0, 0), { 0, 0 } },
		{ Image::FORMAT_RH, Color(-0.00001f, 0, 0), { 0, 0 } }, // Not -0.
		{ Image::FORMAT_RH, Color(70000.0f, 0, 0), { 0x00, 0x7C } },
		{ Image::FORMAT_RH, Color(65504.0f, 0, 0), { 0xFF, 0x7B } },
		{ Image::FORMAT_RH, Color(1.0019f, 0, 0), { 0x01, 0x3C } }, // Truncated, not rounded.
		{ Image::FORMAT_RGBE9995, Color(1, 1, 1), { 0x00, 0x01, 0x02, 0x84 } },
		{ Image::FORMAT_RGBE9995, Color(0.5f, 0.25f, 0), { 0x00, 0x01, 0x01, 0x78 } },
		{ Image::FORMAT_RGBE9995, Color(0, 0, 0), { 0, 0, 0, 0 } },
		{ Image::FORMAT_RGBE9995, Color(-4, -1, -2), { 0, 0, 0, 0 } },
		{ Image::FORMAT_RGBF, Color(0.25f, -2.0f, 8.0f), { 0, 0, 0x80, 0x3E, 0, 0, 0, 0xC0, 0, 0, 0, 0x41 } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << Image::get_format_name(row.format).utf8().get_data() << " " << row.color.r << "," << row.color.g << "," << row.color.b << "," << row.color.a);
		Ref<Image> image = Image::create_empty(1, 1, false, row.format);
		image->set_pixel(0, 0, row.color);
		// Compares the whole buffer, so the format's bytes per pixel are checked along with the
		// values.
		EXPECT_EQ(image_test_data(image), row.bytes);
	}
}

TEST(ImageConvert, GetPixelDecodes) {
	Ref<Image> rgba = image_test_make(1, 1, Image::FORMAT_RGBA8, { 255, 0, 127, 255 });
	const Color c = rgba->get_pixel(0, 0);
	EXPECT_FLOAT_EQ(c.r, 1.0f);
	EXPECT_FLOAT_EQ(c.b, 127.0f / 255.0f);

	Ref<Image> rgbe = Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995);
	rgbe->set_pixel(0, 0, Color(1, 1, 1));
	// 1.0 survives the shared exponent exactly. The format has no alpha, so 1 is filled in.
	EXPECT_EQ(rgbe->get_pixel(0, 0), Color(1, 1, 1, 1));

	struct Row {
		Image::Format format;
		std::vector<uint8_t> bytes;
		Color color;
	};
	// The inputs are chosen to be easy to check: 51 / 255 is 0.2, 0xF800 has only the top five
	// bits set, which are blue, and the half 0xC000 is -2. Channels the format lacks read as 0 and
	// a missing alpha as 1, but luminance fills all three colours.
	const Row rows[] = {
		{ Image::FORMAT_LA8, { 51, 102 }, Color(0.2f, 0.2f, 0.2f, 0.4f) },
		{ Image::FORMAT_RG8, { 255, 51 }, Color(1.0f, 0.2f, 0.0f, 1.0f) },
		{ Image::FORMAT_RGBA4444, { 0x0F, 0xF0 }, Color(1.0f, 0.0f, 0.0f, 1.0f) },
		{ Image::FORMAT_RGB565, { 0x00, 0xF8 }, Color(0.0f, 0.0f, 1.0f, 1.0f) },
		{ Image::FORMAT_RGH, { 0x00, 0x3C, 0x00, 0xC0 }, Color(1.0f, -2.0f, 0.0f, 1.0f) },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(Image::get_format_name(row.format).utf8().get_data());
		const Color got = image_test_make(1, 1, row.format, row.bytes)->get_pixel(0, 0);
		for (int32_t i = 0; i < 4; i++) {
			// A quotient such as 51 / 255 need not have the same last bit as the literal 0.2f, so
			// the comparison allows a few units in the last place.
			EXPECT_FLOAT_EQ(got.components[i], row.color.components[i]) << i;
		}
	}
}

TEST(ImageConvert, PixelAccessRefusals) {
	ErrorCapture capture;
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	// A refused read returns a default Color, which is opaque black and so looks like a real
	// pixel. Only the report tells the two apart.
	EXPECT_EQ(dxt->get_pixel(0, 0), Color(0, 0, 0, 1));
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.last().message, "Can't get_pixel() on compressed image, sorry.");
	dxt->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_EQ(capture.last().message, "Can't set_pixel() on compressed image, sorry.");
	// A 4x4 DXT1 image is a single block of 8 bytes.
	EXPECT_EQ(image_test_data(dxt), std::vector<uint8_t>(8, 0));

	// Outside level 0 (or on an empty image) nothing is read or written.
	capture.clear();
	Ref<Image> l8 = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	// x = 2 is the first column outside a width of 2. With the two writes below it makes the three
	// reports counted at the end.
	EXPECT_EQ(l8->get_pixel(2, 0), Color(0, 0, 0, 1));
	l8->set_pixel(0, -1, Color(1, 1, 1));
	Ref<Image> empty;
	empty.instantiate();
	empty->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(image_test_data(l8), std::vector<uint8_t>(4, 0));
}

TEST(ImageConvert, EightBitFamilyMovesBytes) {
	struct Row {
		Image::Format from;
		std::vector<uint8_t> pixel;
		Image::Format to;
		std::vector<uint8_t> expected;
	};
	// The luma rows fit the Rec. 709 weights rounded to nearest: 10, 20 and 30 give 2.13 + 14.30 +
	// 2.17 = 18.6, stored as 19. Going up from L8 or LA8 repeats the grey in the colour channels.
	// Going up from R8 or RG8 fills the colours with 0 and alpha with 255.
	const Row rows[] = {
		{ Image::FORMAT_RGB8, { 255, 0, 0 }, Image::FORMAT_L8, { 54 } }, // Luma, not the largest channel.
		{ Image::FORMAT_RGB8, { 255, 0, 0 }, Image::FORMAT_LA8, { 54, 255 } },
		{ Image::FORMAT_RGBA8, { 10, 20, 30, 40 }, Image::FORMAT_LA8, { 19, 40 } },
		{ Image::FORMAT_RG8, { 100, 200 }, Image::FORMAT_L8, { 164 } },
		{ Image::FORMAT_LA8, { 7, 9 }, Image::FORMAT_RGBA8, { 7, 7, 7, 9 } },
		{ Image::FORMAT_L8, { 7 }, Image::FORMAT_RG8, { 7, 7 } },
		{ Image::FORMAT_LA8, { 7, 9 }, Image::FORMAT_R8, { 7 } },
		{ Image::FORMAT_R8, { 5 }, Image::FORMAT_RGBA8, { 5, 0, 0, 255 } },
		{ Image::FORMAT_RG8, { 5, 6 }, Image::FORMAT_RGB8, { 5, 6, 0 } },
		{ Image::FORMAT_RGBA8, { 1, 2, 3, 4 }, Image::FORMAT_RG8, { 1, 2 } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << Image::get_format_name(row.from).utf8().get_data() << " -> " << Image::get_format_name(row.to).utf8().get_data());
		Ref<Image> image = image_test_make(1, 1, row.from, row.pixel);
		image->convert(row.to);
		EXPECT_EQ(image->get_format(), row.to);
		EXPECT_EQ(image_test_data(image), row.expected);
	}
}

TEST(ImageConvert, FloatFamiliesAndCrossFamilyPairs) {
	// Float family: shared channels bit for bit, missing alpha 1.0.
	Ref<Image> rgf = Image::create_empty(1, 1, false, Image::FORMAT_RGF);
	// Infinity would not survive clamping, so finding it later shows that the value was carried
	// over. RGF stores neither blue nor alpha; their values after the conversion are filled in by
	// it.
	rgf->set_pixel(0, 0, Color(1.5f, std::numeric_limits<float>::infinity(), 0, 1));
	rgf->convert(Image::FORMAT_RGBAF);
	const Color c = rgf->get_pixel(0, 0);
	EXPECT_EQ(c.r, 1.5f);
	EXPECT_TRUE(std::isinf(c.g));
	EXPECT_EQ(c.b, 0.0f);
	EXPECT_EQ(c.a, 1.0f);

	Ref<Image> half = image_test_make(1, 1, Image::FORMAT_RH, { 0x01, 0x7E }); // A NaN payload survives.
	half->convert(Image::FORMAT_RGBAH);
	// Compared as bytes, since a NaN never equals itself as a float. The last two bytes are the
	// half 1.0 filled in for alpha.
	EXPECT_EQ(image_test_data(half), (std::vector<uint8_t>{ 0x01, 0x7E, 0, 0, 0, 0, 0x00, 0x3C }));

	// Across families the Color rules apply: L8 stores the largest channel.
	Ref<Image> rgbaf = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	rgbaf->set_pixel(0, 0, Color(0.2f, 0.9f, 0.4f, 1.0f));
	rgbaf->convert(Image::FORMAT_L8);
	// 0.9 * 255 gives 229, whereas the luma used between 8-bit formats would give about 182. The
	// route taken therefore changes the result.
	EXPECT_EQ(image_test_data(rgbaf), (std::vector<uint8_t>{ 229 }));

	Ref<Image> rgba8 = image_test_make(1, 1, Image::FORMAT_RGBA8, { 255, 0, 51, 255 });
	rgba8->convert(Image::FORMAT_RGB565);
	// Blue is 51 / 255 * 31 = 6.2, cut to 6. Shifted up by 11 bits that is 0x3000, and full red
	// adds 0x1F.
	EXPECT_EQ(image_test_data(rgba8), (std::vector<uint8_t>{ 0x1F, 0x30 }));
}

TEST(ImageConvert, ConvertsEveryLevel) {
	Ref<Image> image = Image::create_empty(4, 4, true, Image::FORMAT_RGBA8);
	uint8_t *p = image->ptrw();
	// Writes only the red byte at the start of level 2, so the converted chain shows whether the
	// smallest level was read from its own offset.
	p[image->get_mipmap_offset(2)] = 255; // Red in the 1x1 level.
	image->convert(Image::FORMAT_RGBF);
	EXPECT_TRUE(image->has_mipmaps());
	// The levels hold 16, 4 and 1 pixels, each of them three 4-byte floats.
	EXPECT_EQ(image->get_data_size(), 16 * 12 + 4 * 12 + 1 * 12);
	const Ref<Image> last = image->get_mipmap_as_image(2);
	// The source pixel had alpha 0, but RGBF drops alpha, so it reads back as 1.
	EXPECT_EQ(last->get_pixel(0, 0), Color(1, 0, 0, 1));
}

TEST(ImageConvert, ConvertRefusals) {
	ErrorCapture capture;
	Ref<Image> empty;
	empty.instantiate();
	// An empty image returns silently: its format stays at L8 and nothing is reported. The count
	// is checked before the refusals below add to the same capture.
	empty->convert(Image::FORMAT_RGBA8);
	EXPECT_EQ(empty->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(capture.count(), 0u);

	Ref<Image> image = image_test_make(1, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 4 });
	image->convert(Image::FORMAT_DXT1);
	EXPECT_EQ(capture.last().error, "Condition \"Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format)\" is true.");
	EXPECT_EQ(capture.last().message, "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
	image->convert(Image::Format(40));
	EXPECT_EQ(capture.last().error, "Index p_new_format = 40 is out of bounds (FORMAT_MAX = 39).");
	EXPECT_EQ(capture.last().message, "The Image format specified (40) is out of range. See Image's Format enum.");
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
}

TEST(ImageConvert, SrgbTables) {
	struct Row {
		// Both directions cut the result instead of rounding it. To linear, 12 gives about 0.94
		// and stores 0, while 13 gives about 1.03 and stores 1. To sRGB, 128 gives about 187.9 and
		// stores 187.
		uint8_t in, to_srgb, to_linear;
	};
	const Row rows[] = {
		{ 1, 12, 0 },
		{ 2, 21, 0 },
		{ 12, 61, 0 },
		{ 13, 63, 1 },
		{ 64, 137, 13 },
		{ 128, 187, 55 },
		{ 192, 224, 134 },
		{ 254, 254, 252 },
		{ 255, 255, 255 },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(int(row.in));
		Ref<Image> a = image_test_make(1, 1, Image::FORMAT_RGBA8, { row.in, row.in, row.in, 77 });
		// Copied before either conversion, so both directions start from the same input. The 77 in
		// alpha must come through both unchanged.
		Ref<Image> b = a->duplicate();
		a->linear_to_srgb();
		b->srgb_to_linear();
		EXPECT_EQ(image_test_data(a), (std::vector<uint8_t>{ row.to_srgb, row.to_srgb, row.to_srgb, 77 }));
		EXPECT_EQ(image_test_data(b), (std::vector<uint8_t>{ row.to_linear, row.to_linear, row.to_linear, 77 }));
	}
	// Three different channels show that each is looked up by its own value.
	Ref<Image> mixed = image_test_make(1, 1, Image::FORMAT_RGBA8, { 1, 2, 128, 77 });
	mixed->linear_to_srgb();
	EXPECT_EQ(image_test_data(mixed), (std::vector<uint8_t>{ 12, 21, 187, 77 }));

	ErrorCapture capture;
	Ref<Image> la = image_test_make(1, 1, Image::FORMAT_LA8, { 1, 2 });
	la->linear_to_srgb();
	EXPECT_EQ(capture.last().error, "Condition \"format != FORMAT_RGB8 && format != FORMAT_RGBA8\" is true.");
	EXPECT_EQ(image_test_data(la), (std::vector<uint8_t>{ 1, 2 }));
}

TEST(ImageConvert, RgbeToSrgb) {
	ErrorCapture capture;
	// A wrong format gives a null Ref, so callers have to test the result before using it.
	EXPECT_TRUE(image_test_make(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 })->rgbe_to_srgb().is_null());
	EXPECT_EQ(capture.last().error, "Condition \"format != FORMAT_RGBE9995\" is true. Returning: Ref<Image>()");

	Ref<Image> hdr = Image::create_empty(2, 2, true, Image::FORMAT_RGBE9995);
	hdr->fill(Color(1, 0.5f, 0));
	Ref<Image> srgb = hdr->rgbe_to_srgb();
	ASSERT_TRUE(srgb.is_valid());
	EXPECT_EQ(srgb->get_format(), Image::FORMAT_RGB8);
	EXPECT_TRUE(srgb->has_mipmaps());
	// 1 -> 1.0 -> 255; 0.5 -> 0.7354 -> 187; 0 -> 0.
	EXPECT_EQ(image_test_pixel(srgb, 1, 1), (std::vector<uint8_t>{ 255, 187, 0 }));
	// The conversion returns a new image, and the source keeps its format.
	EXPECT_EQ(hdr->get_format(), Image::FORMAT_RGBE9995);
}

TEST(ImageConvert, RedAlphaToRedGreen) {
	Ref<Image> image = image_test_make(2, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 4, 5, 6, 7, 8 });
	// Taken before the edit, which works in place, to show that the change does not reach a
	// duplicate.
	Ref<Image> shared = image->duplicate();
	image->convert_ra_rgba8_to_rg();
	// Alpha moves into green, blue becomes 0 and alpha 255: 1, 2, 3, 4 turns into 1, 4, 0, 255.
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 1, 4, 0, 255, 5, 8, 0, 255 }));
	EXPECT_EQ(image_test_data(shared), (std::vector<uint8_t>{ 1, 2, 3, 4, 5, 6, 7, 8 }));

	ErrorCapture capture;
	image_test_make(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 })->convert_ra_rgba8_to_rg();
	EXPECT_EQ(capture.last().error, "Condition \"format != FORMAT_RGBA8\" is true.");
}

} // namespace

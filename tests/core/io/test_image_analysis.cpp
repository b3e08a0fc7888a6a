// Tests of Image's read-only scans: the used rectangle, the alpha mode, invisibility, the
// used channels per source kind, and the error metrics with their refusals.

#include "core/io/image.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ImageAnalysis, UsedRect) {
	Ref<Image> image = Image::create_empty(6, 5, false, Image::FORMAT_RGBA8);
	// In a new RGBA8 image no pixel has any alpha, and the result is the empty rectangle.
	EXPECT_EQ(image->get_used_rect(), Rect2i());
	// A faint alpha of 0.1 is enough to count as used, and so is the opaque black below: alpha
	// decides, not colour.
	image->set_pixel(1, 3, Color(1, 1, 1, 0.1f));
	image->set_pixel(4, 2, Color(0, 0, 0, 1));
	// Columns 1 to 4 and rows 2 to 3, both ends included, give position (1, 2) and size (4, 2).
	// Neither pixel sits on the top left corner, so the two have to be combined.
	EXPECT_EQ(image->get_used_rect(), Rect2i(1, 2, 4, 2));

	EXPECT_EQ(Image::create_empty(6, 5, false, Image::FORMAT_RGB8)->get_used_rect(), Rect2i(0, 0, 6, 5));
	EXPECT_EQ(Image::create_empty(6, 5, false, Image::FORMAT_RGB565)->get_used_rect(), Rect2i(0, 0, 6, 5)); // Alpha reads as 1.
	// A compressed image counts as used over its whole area.
	EXPECT_EQ(Image::create_empty(8, 8, false, Image::FORMAT_DXT5)->get_used_rect(), Rect2i(0, 0, 8, 8));
}

TEST(ImageAnalysis, DetectAlphaAndInvisible) {
	struct Row {
		Image::Format format;
		std::vector<uint8_t> bytes;
		Image::AlphaMode alpha;
		bool invisible;
	};
	// Alpha of 254 still passes as opaque and 1 as fully transparent, so neither asks for
	// blending, while 2 and 128 do. A single blended pixel outweighs the transparent ones. The
	// invisible column is a separate scan: RGBA4444 and RGBAF of all zeros are invisible although
	// their alpha mode is none, and zeros in R8 count as invisible but in RGB8 do not.
	const Row rows[] = {
		{ Image::FORMAT_RGBA8, { 1, 2, 3, 255, 1, 2, 3, 254 }, Image::ALPHA_NONE, false },
		{ Image::FORMAT_RGBA8, { 1, 2, 3, 0, 1, 2, 3, 255 }, Image::ALPHA_BIT, false },
		{ Image::FORMAT_RGBA8, { 1, 2, 3, 1, 1, 2, 3, 255 }, Image::ALPHA_BIT, false },
		{ Image::FORMAT_RGBA8, { 1, 2, 3, 0, 1, 2, 3, 128 }, Image::ALPHA_BLEND, false },
		{ Image::FORMAT_RGBA8, { 1, 2, 3, 0, 1, 2, 3, 0 }, Image::ALPHA_BIT, true },
		{ Image::FORMAT_LA8, { 9, 2, 9, 255 }, Image::ALPHA_BLEND, false },
		{ Image::FORMAT_RGBA4444, { 0, 0, 0, 0 }, Image::ALPHA_NONE, true }, // Not examined.
		{ Image::FORMAT_RGB8, { 0, 0, 0, 0, 0, 0 }, Image::ALPHA_NONE, false },
		{ Image::FORMAT_R8, { 0, 0 }, Image::ALPHA_NONE, true },
		{ Image::FORMAT_RGBAF, std::vector<uint8_t>(32, 0), Image::ALPHA_NONE, true },
	};
	for (const Row &row : rows) {
		// The last byte is added to the trace because several rows share the RGBA8 format.
		SCOPED_TRACE(testing::Message() << Image::get_format_name(row.format).utf8().get_data() << " " << int(row.bytes.back()));
		Ref<Image> image = image_test_make(2, 1, row.format, row.bytes);
		EXPECT_EQ(image->detect_alpha(), row.alpha);
		EXPECT_EQ(image->is_invisible(), row.invisible);
	}
	// DXT5 reports blending even for a newly created image, and a new DXT3 image does not count as
	// invisible.
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT5)->detect_alpha(), Image::ALPHA_BLEND);
	EXPECT_FALSE(Image::create_empty(4, 4, false, Image::FORMAT_DXT3)->is_invisible());
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->detect_alpha(), Image::ALPHA_NONE);
	EXPECT_FALSE(empty->is_invisible()); // An empty image reads as L8.
}

TEST(ImageAnalysis, DetectUsedChannels) {
	struct Row {
		Image::Format format;
		std::vector<uint8_t> bytes;
		Image::CompressSource source;
		Image::UsedChannels used;
	};
	// Channels are gathered over both pixels, so green in the first alone is enough for RG. Equal
	// channels give L, or LA when some alpha is below full. Red alone gives R for a generic source
	// but RGB for an sRGB one. An RF image instead stays at R for sRGB and becomes RG for a normal
	// map.
	const Row rows[] = {
		{ Image::FORMAT_RGB8, { 9, 9, 9, 200, 200, 200 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
		{ Image::FORMAT_RGBA8, { 9, 9, 9, 255, 200, 200, 200, 100 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_LA },
		{ Image::FORMAT_RGB8, { 255, 0, 0, 10, 0, 0 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ Image::FORMAT_RGB8, { 255, 0, 0, 10, 0, 0 }, Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_RGB },
		{ Image::FORMAT_RGB8, { 255, 9, 0, 10, 0, 0 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RG },
		{ Image::FORMAT_RGB8, { 255, 9, 1, 10, 0, 0 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGB },
		{ Image::FORMAT_RGB8, { 255, 0, 9, 10, 0, 0 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGBA }, // Red and blue, no green.
		{ Image::FORMAT_RGBA8, { 255, 0, 0, 100, 10, 0, 0, 255 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGBA },
		{ Image::FORMAT_RF, std::vector<uint8_t>(8, 0), Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_R },
		{ Image::FORMAT_RF, std::vector<uint8_t>(8, 0), Image::COMPRESS_SOURCE_NORMAL, Image::USED_CHANNELS_RG },
		{ Image::FORMAT_L8, { 1, 2 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
	};
	for (const Row &row : rows) {
		// The row number comes from the distance between addresses, which works because row is a
		// reference into the array and not a copy.
		SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
		EXPECT_EQ(image_test_make(2, 1, row.format, row.bytes)->detect_used_channels(row.source), row.used);
	}

	ErrorCapture capture;
	// When it cannot look at the pixels, the scan reports an error and returns the widest answer,
	// so no channel would be dropped on its account.
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->detect_used_channels(), Image::USED_CHANNELS_RGBA);
	EXPECT_EQ(capture.last().error, "Condition \"is_compressed()\" is true. Returning: USED_CHANNELS_RGBA");
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->detect_used_channels(), Image::USED_CHANNELS_RGBA);
	EXPECT_EQ(capture.last().error, "Condition \"data.is_empty()\" is true. Returning: USED_CHANNELS_RGBA");
}

TEST(ImageAnalysis, Metrics) {
	Ref<Image> a = Image::create_empty(3, 2, false, Image::FORMAT_RGBA8);
	a->fill(Color::from_rgba8(100, 50, 25, 255));
	const Dictionary same = a->compute_image_metrics(a->duplicate(), false);
	EXPECT_EQ(double(same["max"]), 0.0);
	EXPECT_EQ(double(same["mean"]), 0.0);
	EXPECT_EQ(double(same["mean_squared"]), 0.0);
	EXPECT_EQ(double(same["root_mean_squared"]), 0.0);
	// Without any error the peak ratio would divide by zero; the result is the fixed value 1e10
	// instead.
	EXPECT_EQ(double(same["peak_snr"]), 1e10);

	Ref<Image> b = Image::create_empty(3, 2, false, Image::FORMAT_RGBA8);
	// Red differs by 1 in each pixel and the other three channels by 0. The mean and the mean
	// square are therefore both 1/4, and the root is 0.5.
	b->fill(Color::from_rgba8(101, 50, 25, 255));
	const Dictionary one_step = a->compute_image_metrics(b, false);
	EXPECT_EQ(double(one_step["max"]), 1.0);
	EXPECT_EQ(double(one_step["mean"]), 0.25);
	EXPECT_EQ(double(one_step["mean_squared"]), 0.25);
	EXPECT_EQ(double(one_step["root_mean_squared"]), 0.5);
	// The peak is 255, and 255 / 0.5 = 510, which is about 54.15 decibels. The logarithm is why
	// this check allows a small tolerance.
	EXPECT_NEAR(double(one_step["peak_snr"]), 20.0 * std::log10(510.0), 1e-9);

	// Luma counts one difference a pixel but still divides by four a pixel.
	Ref<Image> c = Image::create_empty(3, 2, false, Image::FORMAT_RGBA8);
	c->fill(Color::from_rgba8(100, 60, 25, 255));
	const Dictionary luma = a->compute_image_metrics(c, true);
	EXPECT_EQ(double(luma["max"]), 7.0); // 46869 * 10 / 65536, rounded.
	// Each of the six pixels adds 7 to the sum, which is divided by 6 * 4 = 24, giving 1.75.
	EXPECT_EQ(double(luma["mean"]), 7.0 / 4.0);
}

TEST(ImageAnalysis, MetricsRefusals) {
	// Recognises the values the result holds before any pixel is compared. An early refusal
	// returns these, while a refusal in the middle of the pixels returns an empty dictionary, so
	// the two can be told apart.
	const auto is_starting_result = [](const Dictionary &p_result) {
		return std::isinf(double(p_result["max"])) && std::isinf(double(p_result["mean"])) && double(p_result["peak_snr"]) == 0.0;
	};
	Ref<Image> rgba = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	Ref<Image> hdr = Image::create_empty(2, 2, false, Image::FORMAT_RGBAF);
	// RGBAF is not in the refused range from RH to RGBE9995, so these images get as far as the
	// pixel check, where a value above 1 stops them.
	hdr->set_pixel(0, 0, Color(2.0f, 0, 0, 1));
	Ref<Image> green_hdr = Image::create_empty(2, 2, false, Image::FORMAT_RGBAF);
	green_hdr->set_pixel(0, 0, Color(0, 2.0f, 0, 1));

	ErrorCapture capture;
	EXPECT_TRUE(is_starting_result(rgba->compute_image_metrics(Ref<Image>(), false)));
	EXPECT_EQ(capture.last().error, "Condition \"p_compared_image.is_null()\" is true. Returning: result");

	EXPECT_TRUE(hdr->compute_image_metrics(rgba, false).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"color_a.r > 1.0f\" is true. Returning: Dictionary()");
	EXPECT_EQ(capture.last().message, "Can't compare HDR colors.");
	// With the HDR image as the argument, the error names color_b instead of color_a; both sides
	// are checked.
	EXPECT_TRUE(rgba->compute_image_metrics(hdr, true).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"color_b.r > 1.0f\" is true. Returning: Dictionary()");
	EXPECT_TRUE(green_hdr->compute_image_metrics(rgba, false).is_empty());
	EXPECT_FALSE(green_hdr->compute_image_metrics(rgba, true).is_empty()); // Luma checks red only.

	// RH is refused by its format alone, before its pixels matter, whichever side of the
	// comparison it is on.
	Ref<Image> rh = Image::create_empty(2, 2, false, Image::FORMAT_RH);
	EXPECT_TRUE(is_starting_result(rh->compute_image_metrics(rgba, false)));
	EXPECT_EQ(capture.last().message, "Metrics on HDR images are not supported.");
	EXPECT_TRUE(is_starting_result(rgba->compute_image_metrics(rh, false)));
	EXPECT_EQ(capture.last().error, "Condition \"(source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= Image::FORMAT_RGBE9995)\" is true. Returning: result");

	// No decompressor is registered in the tests: a compressed image cannot be compared.
	EXPECT_TRUE(is_starting_result(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->compute_image_metrics(rgba, false)));
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: result");
	// After serving on both sides of the comparisons, the image still has the format it was
	// created with.
	EXPECT_EQ(rgba->get_format(), Image::FORMAT_RGBA8);
}

} // namespace

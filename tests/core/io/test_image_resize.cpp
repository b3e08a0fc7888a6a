// Tests of Image resizing: the checks and their order, the worked examples of each kernel,
// uniform images staying uniform under every mode, trilinear level choice and blending,
// mipmaps rebuilt after a resize, the packed formats, and resize_to_po2.

#include "core/io/image.h"

#include "core/math/math_funcs.h"
#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Only for formats made of 32-bit floats. The count comes from the whole data size, so a mipmap
// chain would be included.
std::vector<float> resize_floats(const Ref<Image> &p_image) {
	std::vector<float> out(size_t(p_image->get_data_size() / 4));
	memcpy(out.data(), p_image->ptr(), out.size() * 4);
	return out;
}

Ref<Image> resize_float_row(const std::vector<float> &p_values) {
	std::vector<uint8_t> bytes(p_values.size() * 4);
	memcpy(bytes.data(), p_values.data(), bytes.size());
	return image_test_make(int32_t(p_values.size()), 1, Image::FORMAT_RF, bytes);
}

// A level-0 pattern that differs between levels once mipmaps are built, so a test can tell
// which level a trilinear resize read.
Ref<Image> resize_gradient_with_mipmaps(int32_t p_size) {
	Ref<Image> image = Image::create_empty(p_size, p_size, false, Image::FORMAT_L8);
	uint8_t *w = image->ptrw();
	for (int32_t y = 0; y < p_size; y++) {
		for (int32_t x = 0; x < p_size; x++) {
			// The sum passes 255 in larger images and wraps: at (20, 20) it is 400, stored as 144.
			// Different steps for x and y keep the two axes apart.
			w[y * p_size + x] = uint8_t((x * 7 + y * 13) & 0xFF);
		}
	}
	EXPECT_EQ(image->generate_mipmaps(), OK);
	return image;
}

} // namespace

TEST(ImageResize, RefusesInOrderAndLeavesTheImageUnchanged) {
	struct Row {
		Ref<Image> image;
		int32_t width;
		int32_t height;
		const char *error;
		const char *message;
	};
	// The 0 x 0 row breaks both size rules and must report the width, which fixes the order of
	// those checks. The rows just over a side limit use 1 for the other side, so the pixel limit
	// isn't what refuses them.
	const Row rows[] = {
		{ memnew(Image), 4, 4, "Condition \"data.is_empty()\" is true.", "Cannot resize image before creating it, use set_data() first." },
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT1), 8, 8, "Condition \"!_can_modify(format)\" is true.", "Cannot resize in compressed or custom image formats." },
		{ Image::create_empty(2, 2, false, Image::FORMAT_L8), 0, 0, "Condition \"p_width <= 0\" is true.", "Image width must be greater than 0." },
		{ Image::create_empty(2, 2, false, Image::FORMAT_L8), 3, -1, "Condition \"p_height <= 0\" is true.", "Image height must be greater than 0." },
		{ Image::create_empty(2, 2, false, Image::FORMAT_L8), Image::MAX_WIDTH + 1, 1, "Condition \"p_width > MAX_WIDTH\" is true.", "Image width cannot be greater than 16777216 pixels." },
		{ Image::create_empty(2, 2, false, Image::FORMAT_L8), 1, Image::MAX_HEIGHT + 1, "Condition \"p_height > MAX_HEIGHT\" is true.", "Image height cannot be greater than 16777216 pixels." },
		// 65536 x 65536 wraps to 0 in 32 bits; the check must still see 2^32 pixels.
		{ Image::create_empty(2, 2, false, Image::FORMAT_L8), 65536, 65536, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for image, maximum is 268435456 pixels." },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.error);
		const Vector2i size = row.image->get_size();
		// A copy of the bytes, so it can't change along with the image during the resize.
		const std::vector<uint8_t> before = image_test_data(row.image);
		ErrorCapture capture;
		row.image->resize(row.width, row.height, Image::INTERPOLATE_BILINEAR);
		// Exactly one report: the first failed check must end the call.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "resize");
		EXPECT_EQ(capture.last().error, row.error);
		EXPECT_EQ(capture.last().message, row.message);
		EXPECT_EQ(row.image->get_size(), size);
		EXPECT_EQ(image_test_data(row.image), before);
	}
}

TEST(ImageResize, SameSizeKeepsTheSharedBuffer) {
	Ref<Image> image = resize_gradient_with_mipmaps(8);
	// The same address afterwards means that no new buffer was made. With mipmaps present, an
	// early return must also leave the chain alone.
	const uint8_t *before = image->ptr();
	for (int32_t mode = 0; mode <= Image::INTERPOLATE_LANCZOS; mode++) {
		image->resize(8, 8, Image::Interpolation(mode));
		EXPECT_EQ(image->ptr(), before);
		EXPECT_TRUE(image->has_mipmaps());
	}
}

TEST(ImageResize, KernelExamples) {
	struct Row {
		Image::Interpolation mode;
		int32_t width;
		std::vector<uint8_t> expected;
	};
	// Bilinear samples at pixel centres. From 2 to 4 columns the positions are -0.25, 0.25, 0.75
	// and 1.25, the outer two clamped to the edge; 255 * 64 >> 8 = 63 and 255 * 192 >> 8 = 191. At
	// width 1 the position is 0.5, giving 127.
	const Row rows[] = {
		{ Image::INTERPOLATE_NEAREST, 4, { 0, 0, 255, 255 } },
		{ Image::INTERPOLATE_BILINEAR, 4, { 0, 63, 191, 255 } },
		{ Image::INTERPOLATE_BILINEAR, 1, { 127 } },
		// Cubic: the overshoot at the left clamps to 0; 127.5 rounds to even.
		{ Image::INTERPOLATE_CUBIC, 4, { 0, 0, 128, 255 } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << "mode " << row.mode << " width " << row.width);
		// Built anew for each row, because resize() changes the image in place.
		Ref<Image> image = image_test_make(2, 1, Image::FORMAT_L8, { 0, 255 });
		image->resize(row.width, 1, row.mode);
		EXPECT_EQ(image_test_data(image), row.expected);
	}

	Ref<Image> pixel = image_test_make(1, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 4 });
	// All six pixels must repeat the four bytes in order, which shows that whole pixels are copied
	// and channels don't mix.
	pixel->resize(3, 2, Image::INTERPOLATE_NEAREST);
	EXPECT_EQ(image_test_data(pixel), (std::vector<uint8_t>{ 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4 }));
}

TEST(ImageResize, BilinearPositionsHoldAtTheWidthLimit) {
	// At 2^24 columns the 8.8 position of the last column is just under 2^32.
	Ref<Image> image = Image::create_empty(Image::MAX_WIDTH, 1, false, Image::FORMAT_L8);
	image->ptrw()[Image::MAX_WIDTH - 1] = 200;
	// The width stays the same, so each column should sample itself. The last position is (2^24 -
	// 1) * 256 = 2^32 - 256, which fits unsigned 32 bits but not signed.
	image->resize(Image::MAX_WIDTH, 2, Image::INTERPOLATE_BILINEAR);
	ASSERT_EQ(image->get_size(), Vector2i(Image::MAX_WIDTH, 2));
	EXPECT_EQ(image->ptr()[Image::MAX_WIDTH - 1], 200);
	EXPECT_EQ(image->ptr()[2 * int64_t(Image::MAX_WIDTH) - 1], 200);
	// The neighbour stays 0, so nothing of the 200 leaks sideways through an imprecise position.
	EXPECT_EQ(image->ptr()[Image::MAX_WIDTH - 2], 0);
}

TEST(ImageResize, FloatAndHalfBilinearSampleWhereEightBitDoes) {
	Ref<Image> floats = resize_float_row({ 0.0f, 1.0f });
	floats->resize(4, 1, Image::INTERPOLATE_BILINEAR);
	// The same positions as in the eight-bit case, but with fractions kept: 0.25 and 0.75 are
	// exact in floats.
	EXPECT_EQ(resize_floats(floats), (std::vector<float>{ 0.0f, 0.25f, 0.75f, 1.0f }));

	const uint16_t one = Math::float_to_half_bits(1.0f);
	// The first pixel is 0 and the second is the half value 1.0, written low byte first.
	Ref<Image> halves = image_test_make(2, 1, Image::FORMAT_RH, { 0, 0, uint8_t(one & 0xFF), uint8_t(one >> 8) });
	halves->resize(4, 1, Image::INTERPOLATE_BILINEAR);
	const uint16_t *h = reinterpret_cast<const uint16_t *>(halves->ptr());
	EXPECT_EQ(Math::half_bits_to_float(h[1]), 0.25f);
	EXPECT_EQ(Math::half_bits_to_float(h[2]), 0.75f);
}

TEST(ImageResize, UniformImagesStayUniformUnderEveryMode) {
	// Against the 5x4 source these sizes mix a wider image with a lower one, shrink both sides,
	// reduce to one pixel and enlarge both sides.
	const int32_t sizes[][2] = { { 7, 3 }, { 2, 2 }, { 1, 1 }, { 13, 9 } };
	for (int32_t mode = 0; mode <= Image::INTERPOLATE_LANCZOS; mode++) {
		for (const auto &size : sizes) {
			SCOPED_TRACE(testing::Message() << "mode " << mode << " to " << size[0] << "x" << size[1]);
			Ref<Image> rgb = Image::create_empty(5, 4, false, Image::FORMAT_RGB8);
			// Fractions of 255, so that the fill lands on the bytes 200, 17 and 99.
			rgb->fill(Color(200 / 255.0f, 17 / 255.0f, 99 / 255.0f));
			rgb->resize(size[0], size[1], Image::Interpolation(mode));
			ASSERT_EQ(rgb->get_size(), Vector2i(size[0], size[1]));
			for (int32_t i = 0; i < size[0] * size[1]; i++) {
				// No tolerance here: if the weights of a kernel didn't add up to one, or edge
				// samples were lost, a flat colour would shift.
				ASSERT_EQ(image_test_pixel(rgb, i % size[0], i / size[0]), (std::vector<uint8_t>{ 200, 17, 99 })) << "pixel " << i;
			}
			Ref<Image> rgbaf = Image::create_empty(5, 4, false, Image::FORMAT_RGBAF);
			rgbaf->fill(Color(0.5f, 0.25f, 2.0f, 1.0f));
			rgbaf->resize(size[0], size[1], Image::Interpolation(mode));
			for (int32_t i = 0; i < size[0] * size[1]; i++) {
				const Color c = rgbaf->get_pixel(i % size[0], i / size[0]);
				ASSERT_NEAR(c.r, 0.5f, 1e-5f);
				// A value above 1 must come through, so float results may not be clamped to the 0
				// to 1 range. The tolerance covers rounding in the sums of weights.
				ASSERT_NEAR(c.b, 2.0f, 1e-5f);
			}
		}
	}
}

TEST(ImageResize, LanczosIsSymmetricAndFiltersWhenShrinking) {
	Ref<Image> image = image_test_make(2, 1, Image::FORMAT_L8, { 0, 255 });
	image->resize(4, 1, Image::INTERPOLATE_LANCZOS);
	const std::vector<uint8_t> up = image_test_data(image);
	// The source is its own mirror image with 0 and 255 swapped, so outputs at mirrored places
	// must add up to 255.
	EXPECT_EQ(up[0] + up[3], 255);
	EXPECT_EQ(up[1] + up[2], 255);
	EXPECT_LT(up[1], up[2]);

	// A one-pixel checkerboard averages to grey when shrunk: the widened window filters it.
	Ref<Image> checker = Image::create_empty(64, 64, false, Image::FORMAT_L8);
	uint8_t *w = checker->ptrw();
	for (int32_t i = 0; i < 64 * 64; i++) {
		// White where x + y is odd, so half the pixels are white and the mean is 127.5. Shrinking
		// by eight with a window of fixed width would sample too few of them to be sure of grey.
		w[i] = ((i % 64 + i / 64) & 1) ? 255 : 0;
	}
	checker->resize(8, 8, Image::INTERPOLATE_LANCZOS);
	for (uint8_t v : image_test_data(checker)) {
		EXPECT_NEAR(v, 127.5, 8.0);
	}
}

TEST(ImageResize, TrilinearReadsTheLevelsNearestToTheScale) {
	Ref<Image> plain = image_test_make(2, 1, Image::FORMAT_L8, { 0, 255 });
	plain->resize(4, 1, Image::INTERPOLATE_TRILINEAR);
	// Without a chain there is only level 0 to read, so the result equals the bilinear one.
	EXPECT_EQ(image_test_data(plain), (std::vector<uint8_t>{ 0, 63, 191, 255 }));

	// Half the size: level 1 exactly, then the chain rebuilt from it.
	Ref<Image> image = resize_gradient_with_mipmaps(256);
	// Taken before the resize, which replaces the levels of the image.
	Ref<Image> level1 = image->get_mipmap_as_image(1);
	image->resize(128, 128, Image::INTERPOLATE_TRILINEAR);
	EXPECT_TRUE(image->has_mipmaps());
	// The copy holds a single level. It needs a chain of its own before all bytes can be compared
	// with the resized image.
	level1->generate_mipmaps();
	EXPECT_EQ(image_test_data(image), image_test_data(level1));

	// 90x90: level ~1.508, so levels 1 and 2 blend with alpha floor(0.492 * 256) = 125.
	image = resize_gradient_with_mipmaps(256);
	// Both levels are copied out first and brought to 90x90 separately, which repeats by hand what
	// the trilinear resize does inside.
	Ref<Image> a = image->get_mipmap_as_image(1);
	Ref<Image> b = image->get_mipmap_as_image(2);
	a->resize(90, 90, Image::INTERPOLATE_BILINEAR);
	b->resize(90, 90, Image::INTERPOLATE_BILINEAR);
	image->resize(90, 90, Image::INTERPOLATE_TRILINEAR);
	// 256 / 90 is about 2.844 and its base-2 logarithm about 1.508. The nearer level 1 gets
	// slightly less than half the weight because the level lies just past the middle.
	const float level = std::log(1.0f / (90.0f / 256.0f)) / std::log(2.0f);
	const int32_t alpha = int32_t(std::floor((1.0f - (level - 1.0f)) * 256.0f));
	EXPECT_EQ(alpha, 125);
	for (int32_t y = 0; y < 90; y += 11) {
		for (int32_t x = 0; x < 90; x += 7) {
			// The weights 125 and 131 add up to 256, so the shift by 8 divides by their sum and
			// drops the fraction. Values 100 and 200 would give 38700 >> 8 = 151.
			const int32_t expected = (image_test_pixel(a, x, y)[0] * alpha + image_test_pixel(b, x, y)[0] * (256 - alpha)) >> 8;
			ASSERT_EQ(image_test_pixel(image, x, y)[0], expected) << x << "," << y;
		}
	}

	// Down to 1x1 the level clamps to the last one, the 1x1 level.
	image = resize_gradient_with_mipmaps(1024);
	// Read before the resize frees the chain. From 1024 the level is log2(1024) = 10, which is
	// also the last index, so there is no level after it to blend with.
	const uint8_t last = image->ptr()[image->get_mipmap_offset(image->get_mipmap_count())];
	image->resize(1, 1, Image::INTERPOLATE_TRILINEAR);
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ last }));
}

TEST(ImageResize, PackedFormatsAreScaledNotBlanked) {
	Ref<Image> image = Image::create_empty(3, 3, true, Image::FORMAT_RGBA4444);
	image->fill(Color(1.0f, 0.0f, 1.0f, 1.0f));
	image->resize(6, 5, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA4444);
	EXPECT_EQ(image->get_size(), Vector2i(6, 5));
	// The chain must be rebuilt even though generate_mipmaps() refuses this format when called
	// directly.
	EXPECT_TRUE(image->has_mipmaps());
	// Channels of 0 and 1 are exact in four bits, so equality holds. The pixel checked is the last
	// one, which a partly filled result would leave blank.
	EXPECT_EQ(image->get_pixel(5, 4), Color(1.0f, 0.0f, 1.0f, 1.0f));

	Ref<Image> rgbe = Image::create_empty(2, 2, false, Image::FORMAT_RGBE9995);
	rgbe->fill(Color(0.5f, 1.0f, 0.25f));
	rgbe->resize(3, 3, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(rgbe->get_format(), Image::FORMAT_RGBE9995);
	// The tolerance allows for the limited precision of the shared-exponent format.
	EXPECT_NEAR(rgbe->get_pixel(1, 1).g, 1.0f, 0.01f);
}

TEST(ImageResize, UnknownModeGivesABlankImageOfTheNewSize) {
	Ref<Image> image = image_test_make(2, 1, Image::FORMAT_L8, { 9, 9 });
	// No mode has the value 5. The source holds 9s, so the zeros can only come from the new
	// buffer.
	image->resize(3, 1, Image::Interpolation(5));
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 0, 0, 0 }));
}

TEST(ImageResize, ResizeToPowerOfTwo) {
	Ref<Image> image = Image::create_empty(100, 30, false, Image::FORMAT_L8);
	image->resize_to_po2();
	EXPECT_EQ(image->get_size(), Vector2i(128, 32));
	image = Image::create_empty(100, 30, false, Image::FORMAT_L8);
	image->resize_to_po2(true);
	// Square mode takes the larger rounded side, 128, for both; without it each side is rounded on
	// its own, 100 to 128 and 30 to 32.
	EXPECT_EQ(image->get_size(), Vector2i(128, 128));

	image = Image::create_empty(64, 64, false, Image::FORMAT_L8);
	const uint8_t *before = image->ptr();
	image->resize_to_po2(true);
	// 64 is already a power of two, so the buffer must be kept.
	EXPECT_EQ(image->ptr(), before);

	ErrorCapture capture;
	Ref<Image> empty = memnew(Image);
	empty->resize_to_po2();
	// An empty image is passed over in silence here, whereas resize() reports it.
	EXPECT_EQ(capture.count(), 0u);
	Ref<Image> dxt = Image::create_empty(12, 12, false, Image::FORMAT_DXT1);
	dxt->resize_to_po2();
	// 12 is not a power of two, so the format is refused with the message that resize() also
	// gives.
	EXPECT_EQ(capture.last().message, "Cannot resize in compressed or custom image formats.");
	EXPECT_EQ(dxt->get_size(), Vector2i(12, 12));
}

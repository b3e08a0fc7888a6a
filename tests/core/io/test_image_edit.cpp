// Tests of Image's editing operations: rectangle clipping of blits and blends, masks, fills
// with negative rectangles, crops that pad, mirroring and rotation in place, alpha-edge
// bleeding, colour adjustment, normal maps and premultiplied alpha, and the refusals of
// compressed formats.

#include "core/io/image.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

// An L8 image whose pixel (x, y) holds 10 * y + x + 1, so moved pixels can be named.
Ref<Image> edit_numbered(int32_t p_width, int32_t p_height) {
	// Values are distinct only up to a width of 10, since (10, 0) and (0, 1) would both be 11, and
	// anything above 255 wraps in the byte.
	std::vector<uint8_t> bytes;
	for (int32_t y = 0; y < p_height; y++) {
		for (int32_t x = 0; x < p_width; x++) {
			bytes.push_back(uint8_t(10 * y + x + 1));
		}
	}
	return image_test_make(p_width, p_height, Image::FORMAT_L8, bytes);
}

TEST(ImageEdit, BlitRectClipsBothSides) {
	struct Row {
		Rect2i src_rect;
		// What is cut from the source's left or top moves the destination by as much, and what is
		// cut from the destination's side moves the source start in the same way.
		Vector2i dest;
		std::vector<uint8_t> expected;
	};
	// Source 4x4 numbered; destination 4x4 of zeros.
	const Row rows[] = {
		// The 2x2 at the source's origin lands at (2, 2).
		{ Rect2i(-2, -2, 4, 4), Vector2i(0, 0), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 11, 12 } },
		// Destination x -1: source columns from 1 go to column 0 onwards.
		{ Rect2i(0, 0, 2, 1), Vector2i(-1, 0), { 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ Rect2i(2, 2, 10, 10), Vector2i(0, 0), { 23, 24, 0, 0, 33, 34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ Rect2i(0, 0, -2, 2), Vector2i(0, 0), std::vector<uint8_t>(16, 0) }, // A negative size is nothing.
		{ Rect2i(INT32_MIN, 0, INT32_MAX, 1), Vector2i(INT32_MAX, 0), std::vector<uint8_t>(16, 0) },
	};
	// In the last row the source rectangle ends at INT32_MIN + INT32_MAX = -1, left of the image,
	// and moving the destination by the part cut off would overflow 32 bits. The result must still
	// be no copy at all.
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << row.src_rect.position.x << "," << row.src_rect.position.y << " " << row.src_rect.size.x << "x" << row.src_rect.size.y);
		// A fresh black target for each row, so a pixel left by one case cannot pass for the
		// result of the next.
		Ref<Image> dst = Image::create_empty(4, 4, false, Image::FORMAT_L8);
		dst->blit_rect(edit_numbered(4, 4), row.src_rect, row.dest);
		EXPECT_EQ(image_test_data(dst), row.expected);
	}
}

TEST(ImageEdit, BlitOntoItselfReadsThePixelsAsTheyWere) {
	Ref<Image> image = edit_numbered(3, 1);
	Ref<Image> shared = image->duplicate();
	// The source and target ranges overlap. Copying pixel by pixel from the left would read the 1
	// just written and give 1, 1, 1.
	image->blit_rect(image, Rect2i(0, 0, 2, 1), Vector2i(1, 0));
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 1, 1, 2 }));
	// The duplicate taken before the blit keeps its pixels, so writing to one image must not show
	// in the other.
	EXPECT_EQ(image_test_data(shared), (std::vector<uint8_t>{ 1, 2, 3 }));
}

TEST(ImageEdit, BlitRefusals) {
	struct Row {
		Ref<Image> dst, src;
		const char *error;
		const char *message;
	};
	Ref<Image> empty;
	empty.instantiate();
	// Each row gets past the checks that come before its own. The DXT1 row, for example, has the
	// same format on both sides, so the mismatch test cannot catch it first.
	const Row rows[] = {
		{ edit_numbered(2, 2), Ref<Image>(), "Condition \"p_src.is_null()\" is true.", "Cannot blit_rect an image: invalid source Image object." },
		{ empty, edit_numbered(2, 2), "Condition \"dsize == 0\" is true.", "" },
		{ edit_numbered(2, 2), empty, "Condition \"srcdsize == 0\" is true.", "" },
		{ Image::create_empty(2, 2, false, Image::FORMAT_RGBA8), Image::create_empty(2, 2, false, Image::FORMAT_RGB8), "Condition \"format != p_src->format\" is true.", "" },
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT1), Image::create_empty(4, 4, false, Image::FORMAT_DXT1), "Condition \"!_can_modify(format)\" is true.", "Cannot blit_rect in compressed or custom image formats." },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.error);
		ErrorCapture capture;
		// Taken before the call, so each refusal is also shown to leave the destination's bytes
		// alone.
		const std::vector<uint8_t> before = image_test_data(row.dst);
		row.dst->blit_rect(row.src, Rect2i(0, 0, 2, 2), Vector2i());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, row.error);
		EXPECT_EQ(capture.last().message, row.message);
		EXPECT_EQ(image_test_data(row.dst), before);
	}
}

TEST(ImageEdit, BlitRectMaskCopiesWhereTheMaskIsVisible) {
	// Both mask pixels have luminance 0 and differ only in alpha, so alpha alone decides what is
	// copied.
	Ref<Image> mask = image_test_make(2, 1, Image::FORMAT_LA8, { 0, 255, 0, 0 });
	Ref<Image> dst = Image::create_empty(2, 1, false, Image::FORMAT_L8);
	dst->blit_rect_mask(edit_numbered(2, 1), mask, Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_EQ(image_test_data(dst), (std::vector<uint8_t>{ 1, 0 }));

	ErrorCapture capture;
	// The mask is read at the source's coordinates, so its size must match the source and not the
	// destination.
	dst->blit_rect_mask(edit_numbered(2, 1), Image::create_empty(3, 1, false, Image::FORMAT_LA8), Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_EQ(capture.last().error, "Condition \"p_src->width != p_mask->width\" is true.");
	EXPECT_EQ(capture.last().message, "Source image width is different from mask width.");
	dst->blit_rect_mask(edit_numbered(2, 1), Ref<Image>(), Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_EQ(capture.last().message, "Cannot blit_rect_mask an image: invalid mask Image object.");
	EXPECT_EQ(image_test_data(dst), (std::vector<uint8_t>{ 1, 0 }));
}

TEST(ImageEdit, BlendRectComposites) {
	// Float channels keep the blended values exact; with 8 bits the 0.5 below would be truncated
	// and the comparisons would fail.
	Ref<Image> dst = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	dst->fill(Color(0, 0, 1, 1));
	Ref<Image> src = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	src->set_pixel(0, 0, Color(1, 0, 0, 0.5f));
	src->set_pixel(1, 0, Color(1, 1, 1, 0)); // Fully transparent: leaves the destination.
	dst->blend_rect(src, Rect2i(0, 0, 2, 1), Vector2i());
	// The source covers half: alpha is 0.5 + 1 * 0.5 = 1, red is 1 * 0.5 and blue is the remaining
	// 1 * 0.5.
	EXPECT_EQ(dst->get_pixel(0, 0), Color(0.5f, 0, 0.5f, 1));
	EXPECT_EQ(dst->get_pixel(1, 0), Color(0, 0, 1, 1));

	// Both sides transparent give transparent black.
	Ref<Image> clear = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	// White with alpha 0: the hidden colour must not leak into the result, which has to equal the
	// source pixel.
	clear->set_pixel(0, 0, Color(1, 1, 1, 0));
	Ref<Image> faint = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	faint->set_pixel(0, 0, Color(0.2f, 0.4f, 0.6f, 0.25f));
	clear->blend_rect(faint, Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(clear->get_pixel(0, 0), Color(0.2f, 0.4f, 0.6f, 0.25f));

	Ref<Image> masked = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	// An alpha of 1 out of 255 lets the whole source pixel through. The mask switches pixels on or
	// off and does not scale the blend.
	masked->blend_rect_mask(dst, image_test_make(2, 1, Image::FORMAT_LA8, { 0, 0, 0, 1 }), Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_EQ(masked->get_pixel(0, 0), Color(0, 0, 0, 0));
	EXPECT_EQ(masked->get_pixel(1, 0), Color(0, 0, 1, 1));
}

TEST(ImageEdit, GetRegion) {
	Ref<Image> region = edit_numbered(4, 4)->get_region(Rect2i(1, 2, 2, 2));
	EXPECT_EQ(region->get_size(), Vector2i(2, 2));
	// The region starts at (1, 2), whose number is 10 * 2 + 1 + 1 = 22.
	EXPECT_EQ(image_test_data(region), (std::vector<uint8_t>{ 22, 23, 32, 33 }));
}

TEST(ImageEdit, FillAndFillRect) {
	Ref<Image> image = Image::create_empty(3, 3, false, Image::FORMAT_RGB8);
	image->fill(Color(1, 0, 0.5f));
	for (int32_t i = 0; i < 9; i++) {
		EXPECT_EQ(image_test_pixel(image, i % 3, i / 3), (std::vector<uint8_t>{ 255, 0, 127 }));
	}

	struct Row {
		Rect2i rect;
		// The area expected to change, with its size made positive and clipped to the canvas. From
		// (5, 5) a size of -3 reaches back over columns and rows 2 to 4, so it becomes (2, 2, 3,
		// 3).
		Rect2i filled;
	};
	const Row rows[] = {
		{ Rect2i(-2, -2, 4, 4), Rect2i(0, 0, 2, 2) },
		{ Rect2i(5, 5, -3, -3), Rect2i(2, 2, 3, 3) },
		{ Rect2i(-5, 3, 20, 2), Rect2i(0, 3, 10, 2) }, // Full rows at once.
		{ Rect2i(9, 9, 5, 5), Rect2i(9, 9, 1, 1) },
		{ Rect2i(10, 0, 5, 5), Rect2i() },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << row.rect.position.x << "," << row.rect.position.y << " " << row.rect.size.x << "x" << row.rect.size.y);
		Ref<Image> canvas = Image::create_empty(10, 10, false, Image::FORMAT_L8);
		canvas->fill_rect(row.rect, Color(1, 1, 1));
		for (int32_t y = 0; y < 10; y++) {
			for (int32_t x = 0; x < 10; x++) {
				// Every pixel is checked, so writing outside the rectangle fails as well as
				// missing a part of it. has_point leaves out the far edges, so the empty rectangle
				// contains no pixel.
				EXPECT_EQ(image_test_pixel(canvas, x, y)[0], row.filled.has_point(Point2i(x, y)) ? 255 : 0) << x << "," << y;
			}
		}
	}

	ErrorCapture capture;
	Image::create_empty(4, 4, false, Image::FORMAT_DXT5)->fill(Color());
	EXPECT_EQ(capture.last().message, "Cannot fill in compressed or custom image formats.");
	Image::create_empty(4, 4, false, Image::FORMAT_DXT5)->fill_rect(Rect2i(0, 0, 1, 1), Color());
	EXPECT_EQ(capture.last().message, "Cannot fill rect in compressed or custom image formats.");
}

TEST(ImageEdit, CropPadsAndChecks) {
	Ref<Image> image = edit_numbered(2, 2);
	// Growing keeps the old pixels at their coordinates and pads with zeros on the right and
	// below. A plain copy of the bytes would shift the second row.
	image->crop(3, 3);
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 1, 2, 0, 11, 12, 0, 0, 0, 0 }));
	// Starts at the 12 in the padded 3x3 image, so the second pixel comes from the padding.
	image->crop_from_point(1, 1, 2, 1);
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 12, 0 }));

	Ref<Image> with_mipmaps = Image::create_empty(4, 4, true, Image::FORMAT_L8);
	with_mipmaps->crop(2, 2);
	EXPECT_TRUE(with_mipmaps->has_mipmaps());
	// Four bytes for the 2x2 level and one for 1x1: the chain is rebuilt for the new size.
	EXPECT_EQ(with_mipmaps->get_data_size(), 5);

	struct Row {
		int32_t x, y, w, h;
		const char *error;
		const char *message;
	};
	// 16777200 + 17 is 16777217, one above the limit. In the last row the sum of two INT32_MAX
	// would wrap to -2 in 32 bits and pass the comparison, so it has to be formed in a wider type.
	const Row rows[] = {
		{ -1, 0, 1, 1, "Condition \"p_x < 0\" is true.", "Start x position cannot be smaller than 0." },
		{ 0, 0, 0, 1, "Condition \"p_width <= 0\" is true.", "Width of image must be greater than 0." },
		{ 0, 0, 1, -4, "Condition \"p_height <= 0\" is true.", "Height of image must be greater than 0." },
		{ 16777200, 0, 17, 1, "Condition \"p_x + p_width > MAX_WIDTH\" is true.", "End x position cannot be greater than 16777216." },
		// Would wrap in 32 bits.
		{ 0, INT32_MAX, 1, INT32_MAX, "Condition \"p_y + p_height > MAX_HEIGHT\" is true.", "End y position cannot be greater than 16777216." },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.message);
		ErrorCapture capture;
		Ref<Image> target = edit_numbered(2, 2);
		target->crop_from_point(row.x, row.y, row.w, row.h);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, row.error);
		EXPECT_EQ(capture.last().message, row.message);
		EXPECT_EQ(target->get_size(), Vector2i(2, 2));
	}
}

TEST(ImageEdit, FlipsAndRotations) {
	Ref<Image> image = edit_numbered(3, 2);
	image->flip_x();
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 3, 2, 1, 13, 12, 11 }));
	image->flip_y();
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 13, 12, 11, 3, 2, 1 }));
	// Half a turn equals a flip along both axes, so after the two flips it brings back the
	// original order.
	image->rotate_180();
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 1, 2, 3, 11, 12, 13 }));

	// Rows A B C / D E F: clockwise D A / E B / F C, counter-clockwise C F / B E / A D.
	Ref<Image> cw = edit_numbered(3, 2);
	cw->rotate_90(CLOCKWISE);
	EXPECT_EQ(cw->get_size(), Vector2i(2, 3));
	// The letters A to F stand for 1, 2, 3, 11, 12 and 13, so the first row, D A, is 11, 1.
	EXPECT_EQ(image_test_data(cw), (std::vector<uint8_t>{ 11, 1, 12, 2, 13, 3 }));
	Ref<Image> ccw = edit_numbered(3, 2);
	ccw->rotate_90(COUNTERCLOCKWISE);
	EXPECT_EQ(image_test_data(ccw), (std::vector<uint8_t>{ 3, 13, 2, 12, 1, 11 }));

	// Larger shapes: four turns give the original back, and mipmaps are rebuilt.
	for (const Vector2i size : { Vector2i(4, 4), Vector2i(5, 3), Vector2i(7, 2), Vector2i(1, 6) }) {
		// The shapes cover a square, odd sides, a wide image and a single column.
		SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
		Ref<Image> original = edit_numbered(size.x, size.y);
		Ref<Image> turned = original->duplicate();
		turned->rotate_90(CLOCKWISE);
		// One clockwise turn brings the bottom left pixel to the top left. This fixes the
		// direction, which four turns alone would not, as four the other way also end at the
		// original.
		EXPECT_EQ(turned->get_pixel(0, 0), original->get_pixel(0, size.y - 1));
		for (int32_t i = 0; i < 3; i++) {
			turned->rotate_90(CLOCKWISE);
		}
		EXPECT_EQ(image_test_data(turned), image_test_data(original));
	}
	Ref<Image> mipmapped = Image::create_empty(4, 2, true, Image::FORMAT_RGBA8);
	mipmapped->rotate_90(COUNTERCLOCKWISE);
	EXPECT_TRUE(mipmapped->has_mipmaps());
	// The expected size is worked out for 2x4, with the sides swapped: 8 + 2 + 1 pixels of 4
	// bytes, 44 in all.
	EXPECT_EQ(mipmapped->get_data_size(), Image::get_data_size_for(2, 4, Image::FORMAT_RGBA8, true));

	ErrorCapture capture;
	Ref<Image> one = edit_numbered(1, 1);
	one->rotate_180();
	EXPECT_EQ(image_test_data(one), (std::vector<uint8_t>{ 1 }));
	Ref<Image> empty;
	empty.instantiate();
	// An empty image has width 0 and is refused by the size check, while the 1x1 image above
	// passes and stays as it is.
	empty->rotate_180();
	EXPECT_EQ(capture.last().error, "Condition \"width <= 0\" is true.");
	EXPECT_EQ(capture.last().message, "The Image width specified (0 pixels) must be greater than 0 pixels.");
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->flip_x();
	EXPECT_EQ(capture.last().message, "Cannot flip_x in compressed or custom image formats.");
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->rotate_90(CLOCKWISE);
	EXPECT_EQ(capture.last().message, "Cannot rotate in compressed or custom image formats.");
}

TEST(ImageEdit, FixAlphaEdgesBleedsTheNearestOpaqueColour) {
	// The new image is transparent black throughout, so any colour found later in a pixel with
	// alpha 0 was put there by the bleeding.
	Ref<Image> image = Image::create_empty(12, 12, false, Image::FORMAT_RGBA8);
	image->set_pixel(5, 5, Color(1, 0, 0, 1));
	image->set_pixel(9, 5, Color(0, 1, 0, 1));
	image->fix_alpha_edges();
	// (1, 1) is 4 away from the red pixel on both axes and is still reached, while (0, 0) is 5
	// away and is not. Only the colour is filled in; alpha stays 0.
	EXPECT_EQ(image_test_pixel(image, 1, 1), (std::vector<uint8_t>{ 255, 0, 0, 0 })); // Window edge.
	EXPECT_EQ(image_test_pixel(image, 0, 0), (std::vector<uint8_t>{ 0, 0, 0, 0 }));	  // Outside it.
	EXPECT_EQ(image_test_pixel(image, 6, 5), (std::vector<uint8_t>{ 255, 0, 0, 0 }));
	EXPECT_EQ(image_test_pixel(image, 8, 5), (std::vector<uint8_t>{ 0, 255, 0, 0 }));
	// Both opaque pixels are 2 away. The red one at x = 5 is met first, and an equally near one
	// does not replace it.
	EXPECT_EQ(image_test_pixel(image, 7, 5), (std::vector<uint8_t>{ 255, 0, 0, 0 })); // A tie: first found.
	EXPECT_EQ(image_test_pixel(image, 5, 5), (std::vector<uint8_t>{ 255, 0, 0, 255 }));
}

TEST(ImageEdit, AdjustBcs) {
	Ref<Image> image = image_test_make(2, 1, Image::FORMAT_RGB8, { 10, 128, 250, 0, 0, 255 });
	Ref<Image> same = image->duplicate();
	// Three ones are the neutral setting, but the pixels still pass through floats and back, which
	// can cost one step.
	same->adjust_bcs(1, 1, 1);
	const std::vector<uint8_t> after = image_test_data(same);
	const std::vector<uint8_t> before = image_test_data(image);
	for (size_t i = 0; i < before.size(); i++) {
		EXPECT_NEAR(after[i], before[i], 1) << i; // Up to 8-bit truncation.
	}
	image->adjust_bcs(1, 1, 0);
	EXPECT_EQ(image_test_pixel(image, 0, 0)[0], image_test_pixel(image, 0, 0)[1]);
	EXPECT_EQ(image_test_pixel(image, 0, 0)[1], image_test_pixel(image, 0, 0)[2]);
	// With a third argument of 0 each channel becomes the plain mean, 255 / 3 = 85. A weighted
	// luma would make pure blue far darker, about 18.
	EXPECT_EQ(image_test_pixel(image, 1, 0), (std::vector<uint8_t>{ 85, 85, 85 }));
}

TEST(ImageEdit, NormalMaps) {
	Ref<Image> flat = Image::create_empty(3, 2, true, Image::FORMAT_L8);
	flat->fill(Color(0.5f, 0.5f, 0.5f));
	flat->bump_map_to_normal_map();
	EXPECT_EQ(flat->get_format(), Image::FORMAT_RGBA8);
	EXPECT_FALSE(flat->has_mipmaps());
	// A flat surface has the normal (0, 0, 1). Mapped from -1..1 to bytes, 0 becomes 127.5, cut to
	// 127, and 1 becomes 255.
	EXPECT_EQ(image_test_data(flat), (std::vector<uint8_t>{ 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255 }));

	// A ramp up to the right tilts the first normal towards -x; the right edge wraps to the
	// left, so the second tilts back.
	Ref<Image> ramp = image_test_make(2, 1, Image::FORMAT_RF, { 0, 0, 0, 0, 0, 0, 0x80, 0x3F });
	// The bytes are the float heights 0 and 1. The first normal is (-1, 0, 1) divided by the
	// square root of 2, so x is (-0.707 + 1) / 2 * 255 = 37 and z is 217. The second has x
	// mirrored to 217. With a single row the vertical neighbour is the pixel itself, so y stays at
	// 127.
	ramp->bump_map_to_normal_map();
	EXPECT_EQ(image_test_data(ramp), (std::vector<uint8_t>{ 37, 127, 217, 255, 217, 127, 217, 255 }));

	// Heights that are not finite give NaN normals, stored as 0.
	Ref<Image> infinite = image_test_make(1, 1, Image::FORMAT_RF, { 0, 0, 0x80, 0x7F });
	// The single pixel is its own neighbour on both axes, and infinity minus infinity is NaN.
	infinite->bump_map_to_normal_map();
	EXPECT_EQ(image_test_data(infinite), (std::vector<uint8_t>{ 0, 0, 0, 255 }));

	ErrorCapture capture;
	Ref<Image> empty;
	empty.instantiate();
	empty->bump_map_to_normal_map();
	EXPECT_EQ(capture.last().error, "Parameter \"rp\" is null.");

	Ref<Image> xy = image_test_make(1, 1, Image::FORMAT_RGBA8, { 10, 20, 30, 40 });
	xy->normal_map_to_xy();
	EXPECT_EQ(xy->get_format(), Image::FORMAT_LA8);
	// Green goes to luminance and red to alpha; the 30 and the 40 are dropped.
	EXPECT_EQ(image_test_data(xy), (std::vector<uint8_t>{ 20, 10 }));
}

TEST(ImageEdit, PremultiplyAlpha) {
	Ref<Image> image = image_test_make(2, 1, Image::FORMAT_RGBA8, { 255, 128, 0, 128, 200, 100, 50, 255 }, false);
	image->premultiply_alpha();
	// 128 * 128 / 255 is about 64.25, stored as 64. With alpha 255 the second pixel keeps its
	// colours.
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 128, 64, 0, 128, 200, 100, 50, 255 }));

	Ref<Image> rgb = image_test_make(1, 1, Image::FORMAT_RGB8, { 255, 128, 0 });
	// RGB8 has no alpha to multiply by, so the call changes nothing.
	rgb->premultiply_alpha();
	EXPECT_EQ(image_test_data(rgb), (std::vector<uint8_t>{ 255, 128, 0 }));

	// Only level 0 is touched.
	Ref<Image> chain = Image::create_empty(2, 1, true, Image::FORMAT_RGBA8);
	chain->fill(Color(1, 1, 1, 0.5f));
	// Level 0 is two pixels of 4 bytes, so index 8 is the first byte of level 1. Setting it here
	// keeps the last check independent of what fill left in that level.
	chain->ptrw()[8] = 255; // Level 1 red.
	chain->premultiply_alpha();
	// The alpha of 0.5 is stored as 127, and white multiplied by it becomes 127 as well.
	EXPECT_EQ(image_test_pixel(chain, 0, 0), (std::vector<uint8_t>{ 127, 127, 127, 127 }));
	EXPECT_EQ(chain->get_data()[8], 255);
}

} // namespace

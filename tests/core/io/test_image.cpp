// Tests of Image's data model: the format table, the sizes and offsets of the level walk,
// the creation checks (with the 64-bit pixel limits), shared buffers, the dictionary form
// and the validation of 3D stacks.

#include "core/io/image.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Image, FormatTableColumns) {
	// The size in bytes is pixels * bytes >> shift. A 4x4 DXT1 block gives 16 * 1 >> 1 = 8, and an
	// 8x8 ASTC block gives 64 * 1 >> 2 = 16.
	struct Row {
		Image::Format format;
		const char *name;
		int32_t bytes, shift, edge;
	};
	const Row rows[] = {
		{ Image::FORMAT_L8, "Lum8", 1, 0, 1 },
		{ Image::FORMAT_RG8, "RedGreen", 2, 0, 1 },
		{ Image::FORMAT_RGB565, "RGBA5551", 2, 0, 1 },
		{ Image::FORMAT_RGBAF, "RGBAFloat", 16, 0, 1 },
		{ Image::FORMAT_RGBH, "RGBHalf", 6, 0, 1 },
		{ Image::FORMAT_RGBE9995, "RGBE9995", 4, 0, 1 },
		{ Image::FORMAT_DXT1, "DXT1 RGB8", 1, 1, 4 },
		{ Image::FORMAT_DXT5, "DXT5 RGBA8", 1, 0, 4 },
		{ Image::FORMAT_ETC2_RGB8A1, "ETC2_RGB8A1", 1, 1, 4 },
		{ Image::FORMAT_DXT5_RA_AS_RG, "FORMAT_DXT5_RA_AS_RG", 1, 0, 4 },
		{ Image::FORMAT_ASTC_4x4_HDR, "ASTC_4x4_HDR", 1, 0, 4 },
		{ Image::FORMAT_ASTC_8x8, "ASTC_8x8", 1, 2, 8 },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(Image::get_format_name(row.format), row.name);
		EXPECT_EQ(Image::get_format_pixel_bytes(row.format), row.bytes);
		EXPECT_EQ(Image::get_format_size_shift(row.format), row.shift);
		EXPECT_EQ(Image::get_format_block_edge(row.format), row.edge);
		int32_t w = 0, h = 0;
		// The dimensions come back through the two reference arguments; for a block format they
		// are the sides of one block, otherwise 1x1.
		Image::get_format_min_dims(row.format, w, h);
		EXPECT_EQ(w, row.edge);
		EXPECT_EQ(h, row.edge);
		// This ties the compressed check to the order of the enum: formats after RGBE9995 count as
		// compressed, so where a new format is inserted matters.
		EXPECT_EQ(Image::is_format_compressed(row.format), row.format > Image::FORMAT_RGBE9995);
	}
	// Values outside the enum, above or below, have a size of 0 here.
	EXPECT_EQ(Image::get_format_pixel_bytes(Image::FORMAT_MAX), 0);
	EXPECT_EQ(Image::get_format_pixel_bytes(Image::Format(-3)), 0);

	// The capture starts after the size lookups, so the single error counted below belongs to the
	// name lookup.
	ErrorCapture capture;
	EXPECT_EQ(Image::get_format_name(Image::FORMAT_MAX), "");
	ASSERT_EQ(capture.count(), 1u);
	// The text holds the number of formats, so adding one to the enum changes this line and the
	// format texts of the creation checks.
	EXPECT_EQ(capture.last().error, "Index p_format = 39 is out of bounds (FORMAT_MAX = 39).");
}

TEST(Image, DataSizesFollowTheLevelWalk) {
	struct Row {
		int32_t w, h;
		Image::Format format;
		bool mipmaps;
		int64_t size;
	};
	// Sides halve rounding down but stay at least 1, and block formats round each level up to
	// whole blocks. 4x4 RGBF at 12 bytes a pixel gives 192 + 48 + 12 = 252.
	const Row rows[] = {
		{ 5, 3, Image::FORMAT_RGBA8, true, 72 }, // 5x3, 2x1, 1x1
		{ 5, 3, Image::FORMAT_RGBA8, false, 60 },
		{ 1, 1, Image::FORMAT_RGBA8, true, 4 },	   // No level below 1x1.
		{ 16, 16, Image::FORMAT_DXT1, true, 184 }, // 128 + 32 + 8 + 8 + 8
		{ 1, 1, Image::FORMAT_DXT5, false, 16 },   // One whole block.
		{ 8, 8, Image::FORMAT_ASTC_8x8, false, 16 },
		{ 8, 8, Image::FORMAT_ASTC_8x8_HDR, false, 16 },
		{ 4, 4, Image::FORMAT_RGBF, true, 252 },
		{ 0, 0, Image::FORMAT_RGBA8, true, 4 }, // A zero size halves to 1x1.
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " " << Image::get_format_name(row.format).utf8().get_data());
		EXPECT_EQ(Image::get_data_size_for(row.w, row.h, row.format, row.mipmaps), row.size);
	}
	// The count leaves out the base level: 5x3 halves to 2x1 and then 1x1, which makes 2.
	EXPECT_EQ(Image::get_mipmap_levels_for_size(5, 3), 2);
	EXPECT_EQ(Image::get_mipmap_levels_for_size(1, 1), 0);
	// MAX_WIDTH is 2^24, so it takes 24 halvings to come down to 1.
	EXPECT_EQ(Image::get_mipmap_levels_for_size(Image::MAX_WIDTH, 1), 24);
}

TEST(Image, MipmapOffsetsStaticAndMember) {
	int32_t w = 0, h = 0;
	EXPECT_EQ(Image::get_mipmap_offset_for(5, 3, Image::FORMAT_RGBA8, 0), 0);
	// Level 2 starts after 5 * 3 * 4 = 60 bytes of base and 2 * 1 * 4 = 8 bytes of level 1.
	EXPECT_EQ(Image::get_mipmap_offset_for(5, 3, Image::FORMAT_RGBA8, 2), 68);
	EXPECT_EQ(Image::get_mipmap_offset_and_dims_for(5, 3, Image::FORMAT_RGBA8, 1, w, h), 60);
	EXPECT_EQ(w, 2);
	EXPECT_EQ(h, 1);
	// A level below 0 is treated as the base: offset 0 and the full size.
	EXPECT_EQ(Image::get_mipmap_offset_and_dims_for(5, 3, Image::FORMAT_RGBA8, -1, w, h), 0);
	EXPECT_EQ(w, 5);

	Ref<Image> rgba = Image::create_empty(5, 3, true, Image::FORMAT_RGBA8);
	EXPECT_EQ(rgba->get_data_size(), 72);
	EXPECT_EQ(rgba->get_mipmap_count(), 2);
	EXPECT_EQ(rgba->get_mipmap_offset(1), 60);
	EXPECT_EQ(rgba->get_mipmap_offset(2), 68);
	{
		ErrorCapture capture;
		// With two mipmaps the valid levels are 0 to 2, as the base counts too; that is why the
		// limit in the text is the count plus 1.
		EXPECT_EQ(rgba->get_mipmap_offset(3), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Index p_mipmap = 3 is out of bounds (get_mipmap_count() + 1 = 3).");
	}

	// The member walk clamps to the block, the static one to 1: same offsets, other sizes.
	Ref<Image> dxt = Image::create_empty(16, 16, true, Image::FORMAT_DXT1);
	// Running sums of the level sizes 128, 32, 8 and 8. Levels 3 and 4 are smaller than a block
	// but still take a whole one of 8 bytes.
	const int64_t expected_offsets[] = { 0, 128, 160, 168, 176 };
	for (int32_t level = 0; level <= 4; level++) {
		int64_t ofs = 0, size = 0;
		int32_t lw = 0, lh = 0;
		dxt->get_mipmap_range_and_dims(level, ofs, size, lw, lh);
		EXPECT_EQ(ofs, expected_offsets[level]) << level;
		EXPECT_EQ(ofs, Image::get_mipmap_offset_for(16, 16, Image::FORMAT_DXT1, level)) << level;
		// The sides go 16, 8, 4 and then stay at 4, the edge of a DXT1 block.
		EXPECT_EQ(lw, level < 2 ? 16 >> level : 4) << level;
	}
	// The static walk reports the true 1x1 size for the level whose member form gave 4x4, at the
	// same offset.
	EXPECT_EQ(Image::get_mipmap_offset_and_dims_for(16, 16, Image::FORMAT_DXT1, 4, w, h), 176);
	EXPECT_EQ(w, 1);
	EXPECT_EQ(h, 1);

	// A level past the chain would address bytes past the buffer: refused.
	ErrorCapture capture;
	// The starting value 7 proves that the refused call does write the size to 0 and does not just
	// leave it alone.
	int64_t ofs = 7, size = 7;
	rgba->get_mipmap_range(3, ofs, size);
	EXPECT_EQ(size, 0);
	EXPECT_TRUE(rgba->get_mipmap_as_image(3).is_null());
	Ref<Image> empty;
	empty.instantiate();
	// An image without data has no level at all, so even level 0 is refused.
	EXPECT_TRUE(empty->get_mipmap_as_image(0).is_null());
	// One report for each refusal: the range, the level past the chain, and the level of the empty
	// image.
	EXPECT_EQ(capture.count(), 3u);
}

TEST(Image, CreationChecksRefuseBadShapes) {
	struct Row {
		int32_t w, h;
		Image::Format format;
		const char *error;
		const char *message;
	};
	// At full width a height of 16 gives exactly 2^28 = 268435456 pixels, so 17 is the first
	// height over the limit, although both sides are legal on their own.
	const Row rows[] = {
		{ 0, 10, Image::FORMAT_RGBA8, "Condition \"p_width <= 0\" is true.", "The Image width specified (0 pixels) must be greater than 0 pixels." },
		{ 10, -1, Image::FORMAT_RGBA8, "Condition \"p_height <= 0\" is true.", "The Image height specified (-1 pixels) must be greater than 0 pixels." },
		{ 16777217, 1, Image::FORMAT_L8, "Condition \"p_width > MAX_WIDTH\" is true.", "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 1, 16777217, Image::FORMAT_L8, "Condition \"p_height > MAX_HEIGHT\" is true.", "The Image height specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 16777216, 17, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		// The product wraps to 65536 in 32 bits; it must not pass.
		{ 65537, 65536, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 4, 4, Image::FORMAT_MAX, "Index p_format = 39 is out of bounds (FORMAT_MAX = 39).", "The Image format specified (39) is out of range. See Image's Format enum." },
		{ 4, 4, Image::Format(-1), "Index p_format = -1 is out of bounds (FORMAT_MAX = 39).", "The Image format specified (-1) is out of range. See Image's Format enum." },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.message);
		// A new capture for each row keeps the count at 1 and proves that a bad shape stops at its
		// first failed check.
		ErrorCapture capture;
		Ref<Image> image = Image::create_empty(row.w, row.h, false, row.format);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, row.error);
		EXPECT_EQ(capture.last().message, row.message);
		// A refused shape still returns an image object, not null: empty, 0 wide and in the L8
		// format. Callers have to test is_empty().
		EXPECT_TRUE(image->is_empty());
		EXPECT_EQ(image->get_width(), 0);
		EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	}
}

TEST(Image, SizeArithmeticStaysIn64BitsAtTheLimits) {
	// The largest legal sides in the largest format: 16 bytes times a 2^48-pixel level 0,
	// the chain a third more; any 32-bit step on the way would have wrapped.
	int64_t expected = 0;
	// The sum is built separately from the code under test, over the 25 levels from 2^24 down to
	// 1. The 64-bit loop variable keeps the products in 64 bits; the base level alone is 2^52
	// bytes.
	for (int64_t side = Image::MAX_WIDTH; side >= 1; side /= 2) {
		expected += side * side * 16;
	}
	// The size function accepts this shape although its 2^48 pixels are far over the pixel limit
	// that creation applies; here only the sides are limited.
	EXPECT_EQ(Image::get_data_size_for(Image::MAX_WIDTH, Image::MAX_HEIGHT, Image::FORMAT_RGBAF, true), expected);

	// Past the limits the product could overflow even 64 bits; refused with 0.
	ErrorCapture capture;
	// Two sides near 2^31 at 16 bytes a pixel come to about 2^66 bytes, more than the 2^63 a
	// signed 64-bit value can hold.
	EXPECT_EQ(Image::get_data_size_for(INT32_MAX, INT32_MAX, Image::FORMAT_RGBAF, true), 0);
	// A negative side is refused in the same way, with 0 and one report.
	EXPECT_EQ(Image::get_mipmap_offset_for(-5, 4, Image::FORMAT_RGBA8, 1), 0);
	EXPECT_EQ(capture.count(), 2u);
}

TEST(Image, DataOfTheWrongLengthIsRefusedWithItsShape) {
	ErrorCapture capture;
	// The round brackets make a vector of 15 zero bytes; braces would make a single byte of value
	// 15. The shape needs 2 * 2 * 4 = 16.
	Ref<Image> image = Image::create_from_data(2, 2, false, Image::FORMAT_RGBA8, image_test_bytes(std::vector<uint8_t>(15)));
	EXPECT_TRUE(image->is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Expected Image data size of 2x2x4 (RGBA8 without mipmaps) = 16 bytes, got 15 bytes instead.");

	// The seven levels add up to 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 = 21844 bytes.
	Image::create_from_data(64, 64, true, Image::FORMAT_RGBA8, image_test_bytes({ 1 }));
	EXPECT_EQ(capture.last().message, "Expected Image data size of 64x64x4 (RGBA8 with 6 mipmaps) = 21844 bytes, got 1 bytes instead.");
	// The smallest chain, 2 + 1 bytes, also checks that the text says "mipmap" in the singular.
	Image::create_from_data(2, 1, true, Image::FORMAT_L8, image_test_bytes({ 1 }));
	EXPECT_EQ(capture.last().message, "Expected Image data size of 2x1x1 (Lum8 with 1 mipmap) = 3 bytes, got 1 bytes instead.");
}

TEST(Image, CopiesShareTheBufferUntilOneWrites) {
	Ref<Image> a = image_test_make(2, 1, Image::FORMAT_L8, { 10, 20 });
	Ref<Image> b;
	b.instantiate();
	b->copy_internals_from(a);
	Ref<Image> c = a->duplicate();
	// Equal addresses show that neither way of copying has duplicated the bytes yet.
	EXPECT_EQ(b->ptr(), a->ptr());
	EXPECT_EQ(c->ptr(), a->ptr());

	// The first write gives b a buffer of its own. Its untouched second byte stays 20, so the old
	// content was carried over before the write, and a and c keep theirs.
	b->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_EQ(image_test_data(a), (std::vector<uint8_t>{ 10, 20 }));
	EXPECT_EQ(image_test_data(b), (std::vector<uint8_t>{ 255, 20 }));
	EXPECT_EQ(image_test_data(c), (std::vector<uint8_t>{ 10, 20 }));

	// The level is an image in its own right: 4x2 halves to 2x1, and it has no chain of its own.
	// It also outlives the temporary image it was taken from.
	Ref<Image> level = Image::create_empty(4, 2, true, Image::FORMAT_L8)->get_mipmap_as_image(1);
	EXPECT_EQ(level->get_size(), Vector2i(2, 1));
	EXPECT_FALSE(level->has_mipmaps());

	ErrorCapture capture;
	b->copy_internals_from(Ref<Image>());
	EXPECT_EQ(capture.last().message, "Cannot copy image internals: invalid Image object.");
	// A null source is reported and leaves the target as it was.
	EXPECT_EQ(b->get_width(), 2);
}

TEST(Image, DictionaryFormRoundTrips) {
	Ref<Image> source = image_test_make(2, 1, Image::FORMAT_RGB565, { 1, 2, 3, 4 });
	const Dictionary d = source->_get_data();
	// The dictionary stores the format by its table name, so the names are part of the saved form
	// and changing one would break reading it back.
	EXPECT_EQ(String(d["format"]), "RGBA5551");
	Ref<Image> copy;
	copy.instantiate();
	copy->_set_data(d);
	EXPECT_EQ(copy->get_format(), Image::FORMAT_RGB565);
	EXPECT_EQ(copy->get_size(), Vector2i(2, 1));
	EXPECT_EQ(image_test_data(copy), (std::vector<uint8_t>{ 1, 2, 3, 4 }));

	ErrorCapture capture;
	// Each broken dictionary starts from its own duplicate, so the fault put into one does not
	// carry over to the next.
	Dictionary numbered = d.duplicate();
	// A number is not accepted in place of a format name; the lookup ends at FORMAT_MAX and the
	// image stays empty.
	numbered["format"] = 7;
	Ref<Image> refused;
	refused.instantiate();
	refused->_set_data(numbered);
	EXPECT_EQ(capture.last().error, "Condition \"ddformat == FORMAT_MAX\" is true.");
	EXPECT_TRUE(refused->is_empty());

	Dictionary missing = d.duplicate();
	missing.erase("height");
	refused->_set_data(missing);
	EXPECT_EQ(capture.last().error, "Condition \"!p_data.has(\"height\")\" is true.");
	EXPECT_TRUE(refused->is_empty());
}

TEST(Image, Validate3DStacks) {
	// Builds the flat list the check expects: the slices of the base level first, then those of
	// each smaller level.
	const auto stack = [](std::initializer_list<Ref<Image>> p_images) {
		Vector<Ref<Image>> images;
		for (const Ref<Image> &image : p_images) {
			images.push_back(image);
		}
		return images;
	};
	const auto rgba = [](int32_t p_w, int32_t p_h, bool p_mipmaps = false) { return Image::create_empty(p_w, p_h, p_mipmaps, Image::FORMAT_RGBA8); };
	// 4x4x2, then 2x2x1, then 1x1x1: 2 + 1 + 1 slices.
	const Vector<Ref<Image>> full = stack({ rgba(4, 4), rgba(4, 4), rgba(2, 2), rgba(1, 1) });
	struct Row {
		Vector<Ref<Image>> images;
		Image::Validate3DResult result;
		const char *text;
	};
	// Apart from the first, each row departs from the full stack in one place, so just one result
	// can fit.
	const Row rows[] = {
		{ full, Image::VALIDATE_3D_OK, "Ok" },
		{ stack({ rgba(4, 4), rgba(4, 4), rgba(2, 2), rgba(1, 1), rgba(1, 1) }), Image::VALIDATE_3D_TOO_MANY_IMAGES, "Too many Images" },
		{ stack({ rgba(4, 4), rgba(4, 4), rgba(2, 2) }), Image::VALIDATE_3D_MISSING_IMAGES, "Missing Images" },
		{ stack({ rgba(4, 4), Ref<Image>(), rgba(2, 2), rgba(1, 1) }), Image::VALIDATE_3D_EMPTY_IMAGE_FOUND, "Empty Image found" },
		{ stack({ rgba(4, 4), rgba(4, 4), rgba(2, 1), rgba(1, 1) }), Image::VALIDATE_3D_SIZE_MISMATCH, "Image size mismatch" },
		{ stack({ rgba(4, 4), Image::create_empty(4, 4, false, Image::FORMAT_RGB8), rgba(2, 2), rgba(1, 1) }), Image::VALIDATE_3D_FORMAT_MISMATCH, "Image format mismatch" },
		{ stack({ rgba(4, 4), rgba(4, 4, true), rgba(2, 2), rgba(1, 1) }), Image::VALIDATE_3D_HAS_MIPMAPS, "Image has included mipmaps" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.text);
		// The expected shape is the same for all rows, 4x4x2 in RGBA8 with mipmaps; only the list
		// of images changes.
		const Image::Validate3DResult result = Image::validate_3d_images(Image::FORMAT_RGBA8, 4, 4, 2, true, row.images);
		EXPECT_EQ(result, row.result);
		EXPECT_EQ(Image::get_3d_validation_text(result), row.text);
	}
	// Without mipmaps the two base slices are already a full stack, where the same kind of list
	// above fell short.
	EXPECT_EQ(Image::validate_3d_images(Image::FORMAT_RGBA8, 4, 4, 2, false, stack({ rgba(4, 4), rgba(4, 4) })), Image::VALIDATE_3D_OK);
	// A value that is none of the results has an empty text.
	EXPECT_EQ(Image::get_3d_validation_text(Image::Validate3DResult(7)), "");
}

} // namespace

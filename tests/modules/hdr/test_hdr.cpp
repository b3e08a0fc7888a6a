// Tests of the HDR module: Radiance files built byte by byte load as RGBE9995 through the
// header's comments, format and unknown lines, flat and run-length scanlines decode alike,
// the integer fast path and the float path (extreme exponents, linear colour) pack as
// they should, and damaged files (bad signature, format or resolution line, scanlines
// whose packets pass the width, have no length or end early, sizes past Image's limits)
// are refused with their codes and leave the target image as it was.

#include "modules/hdr/image_loader_hdr.h"
#include "modules/hdr/register_types.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/modules/image_file_builder.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> hdr_file(const std::string &p_resolution, const std::vector<uint8_t> &p_pixels, const std::string &p_header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n") {
	return ImageFileBytes().text(p_header).text(p_resolution).data(p_pixels).bytes;
}

uint32_t hdr_word(const Ref<Image> &p_image, int32_t p_x, int32_t p_y) {
	const std::vector<uint8_t> p = image_test_pixel(p_image, p_x, p_y);
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A run-length scanline of width p_width whose every channel is one run of p_values[c].
std::vector<uint8_t> hdr_rle_runs(int32_t p_width, const uint8_t (&p_values)[4]) {
	ImageFileBytes b;
	b.u8(2).u8(2).u16be(uint32_t(p_width));
	for (uint8_t value : p_values) {
		b.u8(uint32_t(128 + p_width)).u8(value);
	}
	return b.bytes;
}

class HDRModule : public testing::Test {
protected:
	void SetUp() override { initialize_hdr_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	void TearDown() override { uninitialize_hdr_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
};

} // namespace

TEST_F(HDRModule, ReadsTheHeaderAndPacksPixels) {
	// Width 2 is below the run-length minimum: two flat rows.
	const std::vector<uint8_t> pixels = {
		128, 128, 128, 128, // Fast path: 9-bit mantissas of 256, exponent 15.
		0, 0, 0, 0,			// Black: exponent 0 takes the float path.
		255, 0, 64, 143,	// The last exponent of the fast path.
		10, 20, 30, 200,	// Too large for the fast path: packed through floats.
	};
	const std::vector<uint8_t> bytes = hdr_file("-Y 2 +X 2\n", pixels, "#?RGBE\n# made by a test\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.0\n\n");
	Ref<Image> image = image_file_sentinel();
	ErrorCapture capture;
	ASSERT_EQ(image_file_load("picture.hdr", bytes, image), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	EXPECT_EQ(capture.last().error, "Ignoring unsupported header information in HDR: EXPOSURE=1.0.");
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBE9995);
	EXPECT_EQ(image->get_width(), 2);
	EXPECT_EQ(image->get_height(), 2);
	EXPECT_FALSE(image->has_mipmaps());
	EXPECT_EQ(hdr_word(image, 0, 0), 0x7c020100u);
	EXPECT_EQ(hdr_word(image, 1, 0) & 0x07ffffffu, 0u);
	EXPECT_EQ(hdr_word(image, 0, 1), (510u | (0u << 9) | (128u << 18) | (30u << 27)));
	// 2^72 is far beyond RGBE9995's range: every channel saturates at its largest value.
	const Color big = Color::from_rgbe9995(hdr_word(image, 1, 1));
	EXPECT_FLOAT_EQ(big.r, 65408.0f);
	EXPECT_FLOAT_EQ(big.b, 65408.0f);

	// Linear colour sends every pixel through floats, sRGB made linear first.
	Ref<Image> linear = image_file_sentinel();
	ASSERT_EQ(image_file_load("linear.hdr", hdr_file("-Y 1 +X 1\n", { 128, 128, 128, 128 }), linear, ImageFormatLoader::FLAG_FORCE_LINEAR), OK);
	const float expected = std::pow((128.0f / 255.0f + 0.055f) / 1.055f, 2.4f);
	EXPECT_NEAR(Color::from_rgbe9995(hdr_word(linear, 0, 0)).r, expected, expected / 256.0f);
}

TEST_F(HDRModule, DecodesRunLengthScanlinesAsFlatOnes) {
	// 16 pixels of distinct values, stored flat in one file and run-length in another.
	std::vector<uint8_t> flat;
	for (int32_t x = 0; x < 16; x++) {
		flat.insert(flat.end(), { uint8_t(x * 3), uint8_t(x * 5), 7, uint8_t(120 + x) });
	}
	ImageFileBytes rle;
	rle.u8(2).u8(2).u8(0).u8(16);
	// Red: 16 literals in two packets; green: 16 literals; blue: a run of 16; exponent: a
	// literal of 4, then a run that the row's width ends.
	rle.u8(10);
	for (int32_t x = 0; x < 10; x++) {
		rle.u8(uint32_t(x * 3));
	}
	rle.u8(6);
	for (int32_t x = 10; x < 16; x++) {
		rle.u8(uint32_t(x * 3));
	}
	rle.u8(16);
	for (int32_t x = 0; x < 16; x++) {
		rle.u8(uint32_t(x * 5));
	}
	rle.u8(128 + 16).u8(7);
	rle.u8(16);
	for (int32_t x = 0; x < 16; x++) {
		rle.u8(uint32_t(120 + x));
	}
	Ref<Image> from_flat = image_file_sentinel();
	Ref<Image> from_rle = image_file_sentinel();
	ASSERT_EQ(image_file_load("flat.hdr", hdr_file("-Y 1 +X 16\n", flat), from_flat), OK);
	ASSERT_EQ(image_file_load("rle.hdr", hdr_file("-Y 1 +X 16\n", rle.bytes), from_rle), OK);
	EXPECT_EQ(image_test_data(from_rle), image_test_data(from_flat));

	// Two run-length rows stack top to bottom.
	const uint8_t top[4] = { 128, 0, 0, 128 };
	const uint8_t bottom[4] = { 0, 128, 0, 128 };
	std::vector<uint8_t> rows = hdr_rle_runs(8, top);
	const std::vector<uint8_t> second = hdr_rle_runs(8, bottom);
	rows.insert(rows.end(), second.begin(), second.end());
	Ref<Image> image = image_file_sentinel();
	ASSERT_EQ(image_file_load("rows.hdr", hdr_file("-Y 2 +X 8\n", rows), image), OK);
	EXPECT_EQ(hdr_word(image, 7, 0), 0x78000100u);
	EXPECT_EQ(hdr_word(image, 0, 1), 0x78020000u);

	// Below 8 pixels a row is flat even when it starts like a run-length one.
	std::vector<uint8_t> narrow = { 2, 2, 0, 7 };
	narrow.resize(7 * 4, 128);
	ASSERT_EQ(image_file_load("narrow.hdr", hdr_file("-Y 1 +X 7\n", narrow), image), OK);
	EXPECT_EQ(image->get_width(), 7);
	EXPECT_EQ(hdr_word(image, 6, 0), 0x7c020100u);
}

TEST_F(HDRModule, RefusesDamagedFiles) {
	const uint8_t grey[4] = { 128, 128, 128, 128 };
	const std::vector<uint8_t> good_row = hdr_rle_runs(8, grey);
	auto cut = [](std::vector<uint8_t> p_bytes, size_t p_drop) {
		p_bytes.resize(p_bytes.size() - p_drop);
		return p_bytes;
	};
	// Red as 16 literals, green and blue as runs, and the file ends.
	std::vector<uint8_t> no_exponent = { 2, 2, 0, 16, 16 };
	no_exponent.resize(no_exponent.size() + 16, 9);
	no_exponent.insert(no_exponent.end(), { 128 + 16, 1, 128 + 16, 1 });
	const char *scanline_length = "Invalid decoded scanline length, corrupt HDR.";
	const char *ends_early = "The HDR file ends inside its pixel data.";
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		Error error;
		const char *report; // The message, or the condition when there is no message.
	};
	const Case cases[] = {
		{ "unknown signature", hdr_file("-Y 1 +X 1\n", { 1, 2, 3, 4 }, "#?PICTURE\n\n"), ERR_FILE_UNRECOGNIZED, "Unsupported header information in HDR: #?PICTURE." },
		{ "header without its empty line", ImageFileBytes().text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n").bytes, ERR_FILE_UNRECOGNIZED, "Condition \"f->eof_reached()\" is true. Returning: ERR_FILE_UNRECOGNIZED" },
		{ "other pixel format", hdr_file("-Y 1 +X 1\n", { 1, 2, 3, 4 }, "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n"), ERR_FILE_UNRECOGNIZED, "Only 32-bit_rle_rgbe is supported for HDR files." },
		{ "rows from the bottom", hdr_file("+Y 1 +X 1\n", { 1, 2, 3, 4 }), ERR_FILE_CORRUPT, "Condition \"token != \"-Y\"\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "pixels from the right", hdr_file("-Y 1 -X 1\n", { 1, 2, 3, 4 }), ERR_FILE_CORRUPT, "Condition \"token != \"+X\"\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "zero width", hdr_file("-Y 1 +X 0\n", {}), ERR_FILE_CORRUPT, "Invalid HDR image size 0x1" },
		{ "negative height", hdr_file("-Y -5 +X 8\n", good_row), ERR_FILE_CORRUPT, "Invalid HDR image size 8x-5" },
		{ "larger than an image", hdr_file("-Y 100000 +X 100000\n", good_row), ERR_FILE_CORRUPT, "Invalid HDR image size 100000x100000" },
		{ "scanline announcing 15 of 16", hdr_file("-Y 1 +X 16\n", { 2, 2, 0, 15, 143, 1, 0, 0, 0, 0, 0, 0 }), ERR_FILE_CORRUPT, scanline_length },
		{ "run past the width", hdr_file("-Y 1 +X 8\n", { 2, 2, 0, 8, 128 + 9, 1, 0, 0, 0, 0, 0, 0 }), ERR_FILE_CORRUPT, scanline_length },
		{ "literal past the width", hdr_file("-Y 1 +X 8\n", { 2, 2, 0, 8, 4, 1, 1, 1, 1, 5, 1, 1, 1, 1, 1 }), ERR_FILE_CORRUPT, scanline_length },
		{ "zero-length packet", hdr_file("-Y 1 +X 8\n", { 2, 2, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0 }), ERR_FILE_CORRUPT, scanline_length },
		{ "run-length row cut short", hdr_file("-Y 1 +X 8\n", cut(good_row, 1)), ERR_FILE_CORRUPT, ends_early },
		{ "run-length row without its last channel", hdr_file("-Y 1 +X 16\n", no_exponent), ERR_FILE_CORRUPT, scanline_length },
		{ "second run-length row missing", hdr_file("-Y 2 +X 8\n", good_row), ERR_FILE_CORRUPT, ends_early },
		{ "flat row cut short", hdr_file("-Y 1 +X 8\n", std::vector<uint8_t>(31, 100)), ERR_FILE_CORRUPT, ends_early },
		{ "flat picture cut short", hdr_file("-Y 2 +X 2\n", std::vector<uint8_t>(15, 100)), ERR_FILE_CORRUPT, ends_early },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> image = image_file_sentinel();
		ErrorCapture capture;
		EXPECT_EQ(image_file_load("damaged.hdr", c.bytes, image), c.error);
		EXPECT_TRUE(image_file_is_sentinel(image));
		// The loader's report, then ImageLoader's own.
		ASSERT_EQ(capture.count(), 2u);
		const CapturedReport report = capture.reports().at(0);
		const std::string text = report.message.empty() ? report.error : report.message;
		EXPECT_EQ(text.substr(0, strlen(c.report)), c.report);
	}

	List<String> extensions;
	ImageLoader::get_recognized_extensions(&extensions);
	EXPECT_NE(extensions.find("hdr"), nullptr);
}

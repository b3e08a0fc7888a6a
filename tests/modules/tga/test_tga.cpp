// Tests of the TGA module: files built byte by byte in every stored layout (true-colour
// 16/24/32 bits, colour-mapped, grayscale, raw and run-length) load as RGBA8 in the right
// orientation, damaged headers and data are refused with their codes and leave the target
// image as it was, oversized images are refused before their buffers are allocated, and
// the buffer hook gives what a file load gives.

#include "modules/tga/image_loader_tga.h"
#include "modules/tga/register_types.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/modules/image_file_builder.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

// Builds TGA files in memory from header fields and raw bytes, loads them through the file helper,
// and compares either the decoded pixels or the error code. A test changes a few TGAHeaderFields,
// tga_file() turns them into header bytes and appends the rest, and image_file_load() decodes the
// result into a sentinel image. That sentinel shows whether a refused load touched its target. The
// loader must be registered before a load runs, which the TGAModule fixture does around each test.
// Refusal tests keep the rest of the file well formed, so that the code they expect comes from the
// one defect under test.
struct TGAHeaderFields {
	uint8_t id_length = 0;
	uint8_t color_map_type = 0;
	// Type 2 is uncompressed true colour. The tests also use 1 for colour-mapped and 3 for
	// grayscale; adding 8 gives the run-length forms 9, 10 and 11.
	uint8_t image_type = 2;
	uint16_t color_map_length = 0;
	uint8_t color_map_depth = 0;
	uint16_t width = 1;
	uint16_t height = 1;
	uint8_t pixel_depth = 32;
	// 0x28 combines 0x20, a top-left origin, with 8 alpha bits in the low four bits, which fits
	// the default depth of 32.
	uint8_t descriptor = 0x28;
};

// Writes the fields in the order of the format's fixed 18-byte header. The three literal zeros are
// the first colour-map entry and the x and y origin, which these tests leave at zero. The order of
// the calls is the file layout, so a field moved here shifts what follows it.
ImageFileBytes tga_header(const TGAHeaderFields &p_h) {
	ImageFileBytes b;
	b.u8(p_h.id_length).u8(p_h.color_map_type).u8(p_h.image_type);
	b.u16(0).u16(p_h.color_map_length).u8(p_h.color_map_depth);
	b.u16(0).u16(0).u16(p_h.width).u16(p_h.height).u8(p_h.pixel_depth).u8(p_h.descriptor);
	return b;
}

// Appends p_rest unchanged: image id, then colour map, then pixel data, as far as the header
// announces them. Nothing checks that the lengths agree, which is what lets the tests build
// truncated and contradictory files.
std::vector<uint8_t> tga_file(const TGAHeaderFields &p_h, const std::vector<uint8_t> &p_rest) {
	return tga_header(p_h).data(p_rest).bytes;
}

// The module is registered before each test and unregistered after it, so no test depends on
// another having run. The buffer hook and the recognized extension exist here only through this
// registration.
class TGAModule : public testing::Test {
protected:
	void SetUp() override { initialize_tga_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	void TearDown() override { uninitialize_tga_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
};

} // namespace

TEST_F(TGAModule, PlacesPixelsByTheDescriptorsOrigin) {
	// Four 32-bit pixels in file order: blue, green, red, alpha each.
	const std::vector<uint8_t> pixels = { 3, 2, 1, 10, 6, 5, 4, 20, 9, 8, 7, 30, 12, 11, 10, 40 };
	// The same four pixels as RGBA, the order the loaded image uses: file bytes 3, 2, 1, 10 become
	// 1, 2, 3, 10.
	const std::vector<uint8_t> p0 = { 1, 2, 3, 10 }, p1 = { 4, 5, 6, 20 }, p2 = { 7, 8, 9, 30 }, p3 = { 10, 11, 12, 40 };
	struct Case {
		// Bit 0x20 says the first stored row is the top one, and bit 0x10 that rows start at the
		// right. The low four bits stay at 8 in these cases, so only the origin varies.
		uint8_t descriptor;
		std::vector<std::vector<uint8_t>> top_left_to_bottom_right;
	};
	const Case cases[] = {
		{ 0x28, { p0, p1, p2, p3 } }, // Top-left origin: file order.
		{ 0x08, { p2, p3, p0, p1 } }, // Bottom-left: rows swapped.
		{ 0x18, { p3, p2, p1, p0 } }, // Bottom-right: rows swapped and reversed.
		{ 0x38, { p1, p0, p3, p2 } }, // Top-right: each row reversed.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.descriptor));
		TGAHeaderFields h;
		h.width = 2;
		h.height = 2;
		h.descriptor = c.descriptor;
		Ref<Image> image = image_file_sentinel();
		// The load must succeed before the image is inspected; on failure the assertion leaves the
		// test, and the remaining cases do not run.
		ASSERT_EQ(image_file_load("order.tga", tga_file(h, pixels), image), OK);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		EXPECT_FALSE(image->has_mipmaps());
		EXPECT_EQ(image_test_pixel(image, 0, 0), c.top_left_to_bottom_right[0]);
		EXPECT_EQ(image_test_pixel(image, 1, 0), c.top_left_to_bottom_right[1]);
		EXPECT_EQ(image_test_pixel(image, 0, 1), c.top_left_to_bottom_right[2]);
		EXPECT_EQ(image_test_pixel(image, 1, 1), c.top_left_to_bottom_right[3]);
	}
}

TEST_F(TGAModule, DecodesEveryPixelLayout) {
	std::vector<uint8_t> map;
	// Entries differ in each channel, so a wrong index or a swapped channel shows up. Entry 128 is
	// stored as 128, 127, 64 and is expected as RGBA 64, 127, 128, 255.
	for (int32_t i = 0; i < 256; i++) {
		map.insert(map.end(), { uint8_t(i), uint8_t(255 - i), uint8_t(i / 2) }); // Blue, green, red.
	}
	struct Case {
		const char *name;
		TGAHeaderFields header;
		std::vector<uint8_t> rest;
		std::vector<uint8_t> rgba; // Of the 4x1 image, left to right.
	};
	auto header = [](uint8_t p_type, uint8_t p_depth, uint8_t p_descriptor) {
		TGAHeaderFields h;
		h.image_type = p_type;
		h.pixel_depth = p_depth;
		h.descriptor = p_descriptor;
		h.width = 4;
		// The colour-mapped types need a header that describes the map with_map() puts before the
		// pixels: 256 entries of 24 bits, 768 bytes.
		if (p_type == 1 || p_type == 9) {
			h.color_map_type = 1;
			h.color_map_length = 256;
			h.color_map_depth = 24;
		}
		return h;
	};
	// Copies the map, which is captured by reference and so has to be filled before the cases are
	// built.
	auto with_map = [&map](const std::vector<uint8_t> &p_pixels) {
		std::vector<uint8_t> out = map;
		out.insert(out.end(), p_pixels.begin(), p_pixels.end());
		return out;
	};
	// A 16-bit pixel holds red, green and blue from high to low bits: 0x7c00 gives 248, 0, 0. With
	// 16-bit pixels the colour-mapped type takes colours from the pixels and ignores the map:
	// 0x001f gives 0, 0, 248, not entry 31. In run-length data the low seven bits of a packet byte
	// plus one give the count, and the high bit marks a run, so 0x81, 9 is two pixels of 9.
	// Trailing zeros in short cases bring the file to the 24-byte minimum.
	const Case cases[] = {
		{ "24-bit", header(2, 24, 0x20), { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0 }, { 3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 0, 0, 0, 255 } },
		// 5-bit channels widen by a shift alone (31 becomes 248); the alpha bit counts only
		// when the descriptor gives alpha bits.
		{ "16-bit with alpha bits", header(2, 16, 0x21), { 0xff, 0xff, 0xff, 0x7f, 0x1f, 0x80, 0x00, 0x00 }, { 248, 248, 248, 255, 248, 248, 248, 0, 0, 0, 248, 255, 0, 0, 0, 0 } },
		{ "16-bit without alpha bits", header(2, 16, 0x20), { 0xff, 0xff, 0xff, 0x7f, 0xe0, 0x03, 0x00, 0x7c }, { 248, 248, 248, 255, 248, 248, 248, 255, 0, 248, 0, 255, 248, 0, 0, 255 } },
		{ "grayscale", header(3, 8, 0x20), { 0, 100, 200, 255, 0, 0 }, { 0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 255, 255, 255, 255 } },
		{ "colour-mapped", header(1, 8, 0x20), with_map({ 0, 1, 128, 255 }), { 0, 255, 0, 255, 0, 254, 1, 255, 64, 127, 128, 255, 127, 0, 255, 255 } },
		{ "colour-mapped with 16-bit pixels", header(1, 16, 0x20), with_map({ 0x1f, 0x00, 0, 0x7c, 0xe0, 0x03, 0, 0 }), { 0, 0, 248, 255, 248, 0, 0, 255, 0, 248, 0, 255, 0, 0, 0, 255 } },
		// Run of four from 0x83; raw packets copy, runs repeat, and packets cross rows.
		{ "run-length 24-bit", header(10, 24, 0x20), { 0x83, 1, 2, 3, 0, 0 }, { 3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255 } },
		{ "run-length raw then run", header(10, 24, 0x20), { 0x01, 1, 2, 3, 4, 5, 6, 0x81, 7, 8, 9 }, { 3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 9, 8, 7, 255 } },
		{ "run-length grayscale", header(11, 8, 0x20), { 0x81, 9, 0x01, 7, 8, 0, 0, 0, 0, 0, 0 }, { 9, 9, 9, 255, 9, 9, 9, 255, 7, 7, 7, 255, 8, 8, 8, 255 } },
		{ "run-length colour-mapped", header(9, 8, 0x20), with_map({ 0x83, 2 }), { 1, 253, 2, 255, 1, 253, 2, 255, 1, 253, 2, 255, 1, 253, 2, 255 } },
		// Types without their own meaning read as plain true colour.
		{ "unknown type 5", header(5, 32, 0x28), { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }, { 3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> image = image_file_sentinel();
		ASSERT_EQ(image_file_load("layout.tga", tga_file(c.header, c.rest), image), OK);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		EXPECT_EQ(image->get_width(), 4);
		EXPECT_EQ(image->get_height(), 1);
		EXPECT_EQ(image_test_data(image), c.rgba);
	}

	// The image id is skipped.
	TGAHeaderFields h = header(3, 8, 0x20);
	// Three id bytes come before the pixels. Were they read as pixels, the last one would be 1
	// instead of 4.
	h.id_length = 3;
	Ref<Image> image = image_file_sentinel();
	ASSERT_EQ(image_file_load("id.tga", tga_file(h, { 'a', 'b', 'c', 1, 2, 3, 4 }), image), OK);
	EXPECT_EQ(image_test_pixel(image, 3, 0), (std::vector<uint8_t>{ 4, 4, 4, 255 }));
}

TEST_F(TGAModule, RefusesDamagedFilesWithTheirCodes) {
	// Starts from a valid 2x1 image of 24 bits and applies the change last, so a case can override
	// these values too.
	auto h = [](auto p_change) {
		TGAHeaderFields fields;
		fields.width = 2;
		fields.pixel_depth = 24;
		p_change(fields);
		return fields;
	};
	// Exactly the 2 x 3 bytes the base image needs. With the 18-byte header the file reaches 24
	// bytes, so it is not refused for its length.
	const std::vector<uint8_t> two_pixels(6, 1);
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		Error error;
	};
	// The data is sized to reach the intended check. The map of 257 entries is stored whole with
	// both pixels, so its length field is what fails. In "run pixel cut short" the image has 10
	// pixels of 2 bytes; two packets supply one pixel each, then 0x84 announces five more but a
	// single byte follows.
	const Case cases[] = {
		{ "no image data (type 0)", tga_file(h([](TGAHeaderFields &f) { f.image_type = 0; }), two_pixels), FAILED },
		{ "colour map of 32 bits", tga_file(h([](TGAHeaderFields &f) { f.image_type = 1; f.pixel_depth = 8; f.color_map_type = 1; f.color_map_length = 2; f.color_map_depth = 32; }), std::vector<uint8_t>(16, 0)), FAILED },
		{ "colour map of 257 entries", tga_file(h([](TGAHeaderFields &f) { f.image_type = 1; f.pixel_depth = 8; f.color_map_type = 1; f.color_map_length = 257; f.color_map_depth = 24; }), std::vector<uint8_t>(3 * 257 + 2, 0)), FAILED },
		{ "colour-mapped without colour-map type", tga_file(h([](TGAHeaderFields &f) { f.image_type = 1; f.pixel_depth = 8; f.color_map_length = 1; f.color_map_depth = 24; }), std::vector<uint8_t>(8, 0)), FAILED },
		{ "true colour with colour-map type 1", tga_file(h([](TGAHeaderFields &f) { f.color_map_type = 1; }), two_pixels), FAILED },
		{ "colour map beyond the file", tga_file(h([](TGAHeaderFields &f) { f.image_type = 1; f.pixel_depth = 8; f.color_map_type = 1; f.color_map_length = 256; f.color_map_depth = 24; }), std::vector<uint8_t>(100, 0)), FAILED },
		{ "zero width", tga_file(h([](TGAHeaderFields &f) { f.width = 0; }), two_pixels), FAILED },
		{ "zero height", tga_file(h([](TGAHeaderFields &f) { f.height = 0; }), two_pixels), FAILED },
		{ "pixel depth 15", tga_file(h([](TGAHeaderFields &f) { f.pixel_depth = 15; }), two_pixels), FAILED },
		{ "true colour with 8-bit pixels", tga_file(h([](TGAHeaderFields &f) { f.pixel_depth = 8; }), two_pixels), ERR_INVALID_DATA },
		{ "index beyond a short colour map", tga_file(h([](TGAHeaderFields &f) { f.image_type = 1; f.pixel_depth = 8; f.color_map_type = 1; f.color_map_length = 2; f.color_map_depth = 24; }), { 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0 }), ERR_INVALID_DATA },
		{ "uncompressed one byte short", tga_file(h([](TGAHeaderFields &f) { f.height = 2; }), std::vector<uint8_t>(11, 0)), ERR_PARSE_ERROR },
		{ "run past the last pixel", tga_file(h([](TGAHeaderFields &f) { f.image_type = 10; }), { 0x82, 1, 2, 3, 0, 0, 0 }), ERR_PARSE_ERROR },
		{ "raw packet past the last pixel", tga_file(h([](TGAHeaderFields &f) { f.image_type = 10; }), { 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9 }), ERR_PARSE_ERROR },
		{ "run-length data ends early", tga_file(h([](TGAHeaderFields &f) { f.image_type = 10; f.height = 3; }), { 0x80, 1, 2, 3, 0x80, 1, 2, 3 }), ERR_PARSE_ERROR },
		{ "raw packet cut short", tga_file(h([](TGAHeaderFields &f) { f.image_type = 10; f.height = 3; }), { 0x01, 1, 2, 3, 4, 5 }), ERR_PARSE_ERROR },
		{ "run pixel cut short", tga_file(h([](TGAHeaderFields &f) { f.image_type = 11; f.pixel_depth = 16; f.height = 5; }), { 0x80, 1, 2, 0x80, 1, 2, 0x84, 1 }), ERR_PARSE_ERROR },
		{ "colour-mapped run-length index beyond the map", tga_file(h([](TGAHeaderFields &f) { f.image_type = 9; f.pixel_depth = 8; f.color_map_type = 1; f.color_map_length = 1; f.color_map_depth = 24; }), { 0, 0, 0, 0x81, 1, 0, 0, 0 }), ERR_INVALID_DATA },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> image = image_file_sentinel();
		ErrorCapture capture;
		EXPECT_EQ(image_file_load("damaged.tga", c.bytes, image), c.error);
		EXPECT_TRUE(image_file_is_sentinel(image));
	}
}

TEST_F(TGAModule, RefusesFilesShorterThanTheHeaderStructure) {
	// A whole 1x1 grayscale file is 19 bytes: still refused, the minimum is 24.
	TGAHeaderFields gray;
	gray.image_type = 3;
	gray.pixel_depth = 8;
	struct Case {
		std::vector<uint8_t> bytes;
		const char *error;
	};
	// An empty file meets its own check ahead of the size check, so the two cases expect different
	// condition texts under the same code.
	const Case cases[] = {
		{ {}, "Condition \"src_image_len == 0\" is true. Returning: ERR_FILE_CORRUPT" },
		{ tga_file(gray, { 5 }), "Condition \"src_image_len < (int64_t)sizeof(tga_header_s)\" is true. Returning: ERR_FILE_CORRUPT" },
	};
	for (const Case &c : cases) {
		Ref<Image> image = image_file_sentinel();
		ErrorCapture capture;
		EXPECT_EQ(image_file_load("short.tga", c.bytes, image), ERR_FILE_CORRUPT);
		EXPECT_TRUE(image_file_is_sentinel(image));
		ASSERT_GE(capture.count(), 1u);
		// Compares the literal text of the loader's condition, so renaming src_image_len or
		// tga_header_s there also means changing these strings.
		EXPECT_EQ(capture.reports().at(0).error, c.error);
	}
	// Padded to 24 bytes, the same picture loads.
	Ref<Image> image = image_file_sentinel();
	ASSERT_EQ(image_file_load("padded.tga", tga_file(gray, { 5, 0, 0, 0, 0, 0 }), image), OK);
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 5, 5, 5, 255 }));
}

TEST_F(TGAModule, RefusesImagesLargerThanAnImageHoldsBeforeAllocating) {
	// 65535 x 65535 pixels would need 16 GiB of run-length output; it is refused first.
	TGAHeaderFields h;
	h.image_type = 10;
	h.width = 65535;
	h.height = 65535;
	Ref<Image> image = image_file_sentinel();
	ErrorCapture capture;
	// The 6 data bytes bring the file to 24 bytes, so it passes the minimum length and the
	// dimensions decide.
	EXPECT_EQ(image_file_load("huge.tga", tga_file(h, { 0xff, 1, 2, 3, 0, 0 }), image), ERR_INVALID_DATA);
	EXPECT_TRUE(image_file_is_sentinel(image));
	// Within the limits, but 4 bytes of packets cannot fill 16000 x 16000 pixels: refused
	// before the gigabyte of output is allocated, as decoding would refuse it.
	h.width = 16000;
	h.height = 16000;
	// A packet yields at most 128 pixels, and 0xff with one 4-byte pixel already uses 5 of the 6
	// bytes, while 256,000,000 pixels are needed. The code is the one that run-length data ending
	// early gets.
	EXPECT_EQ(image_file_load("sparse.tga", tga_file(h, { 0xff, 1, 2, 3, 0, 0 }), image), ERR_PARSE_ERROR);
	EXPECT_TRUE(image_file_is_sentinel(image));
}

TEST_F(TGAModule, LoadsFromBuffersThroughTheImageHook) {
	TGAHeaderFields h;
	h.width = 2;
	h.height = 2;
	const std::vector<uint8_t> bytes = tga_file(h, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
	Ref<Image> from_file = image_file_sentinel();
	ASSERT_EQ(image_file_load("hook.tga", bytes, from_file), OK);
	Ref<Image> from_buffer;
	from_buffer.instantiate();
	ASSERT_EQ(from_buffer->load_tga_from_buffer(image_test_bytes(bytes)), OK);
	EXPECT_EQ(image_test_data(from_buffer), image_test_data(from_file));

	ErrorCapture capture;
	// Thirty zero bytes pass the length check but have image type 0. A file load returns FAILED
	// for that type, whereas the hook returns ERR_PARSE_ERROR and reports its own message.
	EXPECT_EQ(from_buffer->load_tga_from_buffer(image_test_bytes(std::vector<uint8_t>(30, 0))), ERR_PARSE_ERROR);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports().at(0).message, "Failed to load TGA image.");
	EXPECT_EQ(capture.reports().at(0).error, "Condition \"load_error\" is true. Returning: Ref<Image>()");

	List<String> extensions;
	ImageLoader::get_recognized_extensions(&extensions);
	// find() returns null when the extension is absent, so this fails if registration did not add
	// the loader.
	EXPECT_NE(extensions.find("tga"), nullptr);
}

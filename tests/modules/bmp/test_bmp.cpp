// Tests of the BMP module: bitmaps built byte by byte in every depth (indexed 1, 2, 4 and
// 8 bits through their colour tables, 16 bits with and without bit-field masks, 24 and 32
// bits) load bottom-up as RGBA8; damaged and unsupported files are refused with their
// codes and reports and leave the target image as it was, including depths the loader
// does not decode and sizes past Image's limits; the buffer hook gives what a file load
// gives.

#include "modules/bmp/image_loader_bmp.h"
#include "modules/bmp/register_types.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/modules/image_file_builder.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

// Describes one bitmap for bmp_file, header claims apart from real bytes, so a test can make the
// two disagree. Left as they are, the fields give a 1x1 24-bit uncompressed header with no pixel
// rows, so a loadable file needs at least rows set.
struct BMPFields {
	uint32_t width = 1;
	uint32_t height = 1;
	uint16_t bits = 24;
	uint32_t compression = 0;
	// Goes into the header as given, but bmp_file writes 40 bytes of info header even when this is
	// smaller. A value of 12 therefore changes the claim and not the layout.
	uint32_t info_size = 40;
	uint16_t planes = 1;
	std::vector<uint32_t> masks;	  // Written after the first 40 bytes of the info header.
	std::vector<uint8_t> color_table; // Blue, green, red, unused per entry.
	std::vector<uint8_t> rows;		  // Stored rows, bottom first, padded by the test.
	// Signed and 64 bits wide so that a claimed size of 0xffffffff stays distinct from -1.
	int64_t file_size = -1;			  // The header's file size field; -1 for the real size.
	int64_t data_offset = -1;		  // -1 for right after the colour table.
};

// Lays out the file header (14 bytes), info header, masks, colour table and rows in that order.
// Nothing is checked or corrected here: row padding, table length and contradictory fields are the
// caller's business.
std::vector<uint8_t> bmp_file(const BMPFields &p_f) {
	const uint32_t masks_size = uint32_t(p_f.masks.size() * 4);
	// The table follows whichever is longer, the claimed info header or the bytes really written.
	// A size of 108 with four masks puts it at 14 + 108 = 122, and a size of 56 with four masks at
	// 14 + 56 = 70.
	const uint32_t table_offset = 14 + MAX(p_f.info_size, 40u + masks_size);
	const uint32_t offset = p_f.data_offset >= 0 ? uint32_t(p_f.data_offset) : table_offset + uint32_t(p_f.color_table.size());
	ImageFileBytes b;
	// 0x4d42 stored low byte first spells "BM". The zero after it holds the place of the file
	// size, at byte 2, until the total is known.
	b.u16(0x4d42).u32(0).u32(0).u32(offset);
	b.u32(p_f.info_size).u32(p_f.width).u32(p_f.height).u16(p_f.planes).u16(p_f.bits).u32(p_f.compression);
	b.u32(0).u32(2835).u32(2835).u32(0).u32(0);
	for (uint32_t mask : p_f.masks) {
		b.u32(mask);
	}
	// Fills an info header that claims more than was written: with size 108 and four masks, bytes
	// 70 to 121 become zero.
	if (b.size() < table_offset) {
		b.fill(table_offset - b.size(), 0);
	}
	b.data(p_f.color_table);
	// Only an explicit data_offset past the table needs this gap. One that points lower changes
	// just the header field, and the rows still follow the table.
	if (b.size() < offset) {
		b.fill(offset - b.size(), 0);
	}
	b.data(p_f.rows);
	// This has to come last, since the real size includes the rows.
	b.put_u32(2, p_f.file_size >= 0 ? uint32_t(p_f.file_size) : uint32_t(b.size()));
	return b.bytes;
}

// A table of p_entries entries: entry i is blue i, green 2i, red 3i.
std::vector<uint8_t> bmp_table(uint32_t p_entries) {
	// The casts keep the low byte, so large tables wrap: entry 200 is blue 200, green 144, red 88.
	// Up to entry 85 nothing wraps.
	std::vector<uint8_t> table;
	for (uint32_t i = 0; i < p_entries; i++) {
		table.insert(table.end(), { uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0 });
	}
	return table;
}

// The RGBA pixel expected for entry p_index of bmp_table, with the channel order reversed from the
// table's. Alpha is 255 although the table's fourth byte is 0, so a loader that took alpha from
// that byte would fail the comparison.
std::vector<uint8_t> bmp_entry(uint32_t p_index) {
	return { uint8_t(3 * p_index), uint8_t(2 * p_index), uint8_t(p_index), 255 };
}

std::vector<uint8_t> bmp_join(std::initializer_list<std::vector<uint8_t>> p_pixels) {
	std::vector<uint8_t> out;
	for (const std::vector<uint8_t> &pixel : p_pixels) {
		out.insert(out.end(), pixel.begin(), pixel.end());
	}
	return out;
}

// Registers the module's loader before each test and removes it afterwards, so image_file_load can
// find it by the .bmp extension and no registration outlives the test.
class BMPModule : public testing::Test {
protected:
	void SetUp() override { initialize_bmp_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	void TearDown() override { uninitialize_bmp_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
};

} // namespace

TEST_F(BMPModule, DecodesEveryDepthBottomUp) {
	auto fields = [](uint32_t p_width, uint32_t p_height, uint16_t p_bits, std::vector<uint8_t> p_rows) {
		BMPFields f;
		f.width = p_width;
		f.height = p_height;
		f.bits = p_bits;
		f.rows = std::move(p_rows);
		// The header's count of used colours is 0, which in a BMP means a full table, so 2 to the
		// power of the depth entries are written: 4 for 2 bits, 256 for 8.
		if (p_bits <= 8) {
			f.color_table = bmp_table(1u << p_bits);
		}
		return f;
	};
	const std::vector<uint8_t> white = { 255, 255, 255, 255 };
	const std::vector<uint8_t> clear_white = { 255, 255, 255, 0 };
	struct Case {
		const char *name;
		BMPFields fields;
		std::vector<uint8_t> rgba; // Top row first.
	};
	// The two pixels are 0xf800 and 0x001f, stored low byte first: pure red and pure blue. The
	// alpha mask is 0, and the pixels are expected to be opaque.
	BMPFields masks565 = fields(2, 1, 16, { 0x00, 0xf8, 0x1f, 0x00 });
	masks565.info_size = 108;
	masks565.compression = 3;
	masks565.masks = { 0xf800, 0x07e0, 0x001f, 0 };
	// The pixels are 0xf00f and 0x07f0. Four bits widen by a factor of 17, so the second has red 7
	// * 17 = 119, green 255, blue 0 and alpha 0.
	BMPFields masks4444 = fields(2, 1, 16, { 0x0f, 0xf0, 0xf0, 0x07 });
	masks4444.info_size = 56;
	masks4444.compression = 3;
	masks4444.masks = { 0x0f00, 0x00f0, 0x000f, 0xf000 };
	BMPFields compression4 = fields(1, 1, 24, { 1, 2, 3, 0 });
	compression4.compression = 4;
	// Indexed pixels start at the high bits of each byte: 0xa0 begins 1, 0, 1; 0x1b splits into 0,
	// 1, 2, 3; 0xf1 0x70 gives 15, 1, 7. Each row is padded to a multiple of four bytes, so the
	// 24-bit rows of one pixel carry one spare byte.
	const Case cases[] = {
		{ "24-bit 1x1, the smallest file", fields(1, 1, 24, { 10, 20, 30, 0 }), { 30, 20, 10, 255 } },
		{ "24-bit two rows", fields(1, 2, 24, { 1, 2, 3, 0, 4, 5, 6, 0 }), { 6, 5, 4, 255, 3, 2, 1, 255 } },
		{ "32-bit with alpha 0", fields(2, 1, 32, { 1, 2, 3, 0, 4, 5, 6, 0 }), { 3, 2, 1, 0, 6, 5, 4, 0 } },
		{ "1-bit, 3 wide", fields(3, 1, 1, { 0xa0, 0, 0, 0 }), bmp_join({ bmp_entry(1), bmp_entry(0), bmp_entry(1) }) },
		{ "2-bit", fields(4, 1, 2, { 0x1b, 0, 0, 0 }), bmp_join({ bmp_entry(0), bmp_entry(1), bmp_entry(2), bmp_entry(3) }) },
		{ "4-bit", fields(3, 1, 4, { 0xf1, 0x70, 0, 0 }), bmp_join({ bmp_entry(15), bmp_entry(1), bmp_entry(7) }) },
		{ "8-bit two rows", fields(2, 2, 8, { 5, 6, 0, 0, 70, 80, 0, 0 }), bmp_join({ bmp_entry(70), bmp_entry(80), bmp_entry(5), bmp_entry(6) }) },
		// Without masks: 1-5-5-5, 31 widens to 255, bit 15 is alpha.
		{ "16-bit default", fields(2, 1, 16, { 0xff, 0x7f, 0xff, 0xff }), bmp_join({ clear_white, white }) },
		{ "16-bit 5-6-5 masks", masks565, { 255, 0, 0, 255, 0, 0, 255, 255 } },
		{ "16-bit 4-4-4-4 masks", masks4444, { 0, 0, 255, 255, 119, 255, 0, 0 } },
		{ "compression 4 reads as uncompressed", compression4, { 3, 2, 1, 255 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Starting from a known picture means a load that returns OK without replacing it fails
		// the checks below.
		Ref<Image> image = image_file_sentinel();
		ASSERT_EQ(image_file_load("depth.bmp", bmp_file(c.fields), image), OK);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		EXPECT_EQ(image->get_width(), int32_t(c.fields.width));
		EXPECT_EQ(image->get_height(), int32_t(c.fields.height));
		EXPECT_EQ(image_test_data(image), c.rgba);
	}
	// 14 + 40 header bytes, three colour bytes and one of padding. The refusal test uses the same
	// header without the last four bytes.
	EXPECT_EQ(bmp_file(fields(1, 1, 24, { 10, 20, 30, 0 })).size(), 58u);
}

TEST_F(BMPModule, RefusesDamagedAndUnsupportedFiles) {
	// Starts from a loadable 2x2 24-bit file, two rows of 6 bytes padded to 8, and applies
	// p_change last so it can override anything. A refusal then comes from the change alone.
	auto fields = [](auto p_change) {
		BMPFields f;
		f.width = 2;
		f.height = 2;
		f.rows = std::vector<uint8_t>(16, 9);
		p_change(f);
		return f;
	};
	// The signature is damaged in the finished bytes because bmp_file has no field for it.
	std::vector<uint8_t> wrong_signature = bmp_file(fields([](BMPFields &) {}));
	wrong_signature[0] = 'X';
	const std::vector<uint8_t> header_only = bmp_file(fields([](BMPFields &f) { f.rows.clear(); }));
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		Error error;
		const char *report; // The message, or the condition when there is no message.
	};
	// The size cases work against a data offset of 54: a file size of 20 gives a negative pixel
	// area and 54 an empty one. Height 3 needs 24 bytes where 16 are stored. At 32 bits,
	// 0xffffffff squared times 4 exceeds 64 bits, so a plain product would wrap. The widest case
	// has a row of 16777248 / 8 = 2097156 bytes, already a multiple of four.
	const Case cases[] = {
		{ "54 bytes", header_only, ERR_INVALID_DATA, nullptr },
		{ "not BM", wrong_signature, ERR_INVALID_DATA, nullptr },
		{ "info header of 12 bytes", bmp_file(fields([](BMPFields &f) { f.info_size = 12; })), ERR_FILE_CORRUPT, "Couldn't parse the BMP info header. The file is likely corrupt: " },
		{ "two planes", bmp_file(fields([](BMPFields &f) { f.planes = 2; })), ERR_FILE_CORRUPT, "Couldn't parse the BMP planes. The file is likely corrupt: " },
		{ "run-length 8-bit", bmp_file(fields([](BMPFields &f) { f.compression = 1; })), ERR_UNAVAILABLE, "RLE compressed BMP files are not yet supported: " },
		{ "run-length CMYK", bmp_file(fields([](BMPFields &f) { f.compression = 13; })), ERR_UNAVAILABLE, "RLE compressed BMP files are not yet supported: " },
		{ "3 bits per pixel", bmp_file(fields([](BMPFields &f) { f.bits = 3; })), ERR_FILE_CORRUPT, "Unsupported BMP bit depth 3 (1, 2, 4, 8, 16, 24 and 32 are read): " },
		{ "0 bits per pixel", bmp_file(fields([](BMPFields &f) { f.bits = 0; })), ERR_FILE_CORRUPT, "Unsupported BMP bit depth 0 (1, 2, 4, 8, 16, 24 and 32 are read): " },
		{ "64 bits per pixel", bmp_file(fields([](BMPFields &f) { f.bits = 64; })), ERR_FILE_CORRUPT, "Unsupported BMP bit depth 64 (1, 2, 4, 8, 16, 24 and 32 are read): " },
		{ "file size before the data", bmp_file(fields([](BMPFields &f) { f.file_size = 20; })), ERR_INVALID_PARAMETER, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "file size at the data", bmp_file(fields([](BMPFields &f) { f.file_size = 54; })), FAILED, nullptr },
		{ "zero width", bmp_file(fields([](BMPFields &f) { f.width = 0; })), ERR_BUG, "Couldn't parse the BMP image data." },
		{ "zero height", bmp_file(fields([](BMPFields &f) { f.height = 0; })), ERR_BUG, "Couldn't parse the BMP image data." },
		{ "top-down (negative height)", bmp_file(fields([](BMPFields &f) { f.height = uint32_t(-2); })), ERR_FILE_CORRUPT, "Condition \"line + line_width > end_buffer\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "rows past the pixel area", bmp_file(fields([](BMPFields &f) { f.height = 3; })), ERR_FILE_CORRUPT, "Condition \"line + line_width > end_buffer\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "rows that wrap 64 bits", bmp_file(fields([](BMPFields &f) { f.width = 0xffffffff; f.height = 0xffffffff; f.bits = 32; })), ERR_FILE_CORRUPT, "Condition \"line + line_width > end_buffer\" is true. Returning: ERR_FILE_CORRUPT" },
		// A 4 GiB pixel area the header claims counts only as far as the file goes.
		{ "rows claimed past the file", bmp_file(fields([](BMPFields &f) { f.width = 0x80000000u; f.height = 1; f.bits = 1; f.color_table = bmp_table(2); f.file_size = 0xffffffff; })), ERR_FILE_CORRUPT, "Condition \"line + line_width > end_buffer\" is true. Returning: ERR_FILE_CORRUPT" },
		// Wider than an image can be, with the row in the file: refused before the
		// decoded picture is allocated.
		{ "wider than an image", bmp_file(fields([](BMPFields &f) { f.width = (1u << 24) + 32; f.height = 1; f.bits = 1; f.color_table = bmp_table(2); f.rows = std::vector<uint8_t>(((1u << 24) + 32) / 8, 0); })), ERR_INVALID_DATA, "The BMP image is 16777248x1 pixels, more than an image can hold." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> image = image_file_sentinel();
		// A new capture for each case, so the counts below cover this load only.
		ErrorCapture capture;
		EXPECT_EQ(image_file_load("damaged.bmp", c.bytes, image), c.error);
		EXPECT_TRUE(image_file_is_sentinel(image));
		// ImageLoader adds its own report last.
		if (c.report == nullptr) {
			// A null report marks refusals for which the BMP loader itself reports nothing,
			// leaving ImageLoader's report alone.
			EXPECT_EQ(capture.count(), 1u);
			continue;
		}
		// Must hold before the first report is read. A failed ASSERT also leaves the whole test,
		// so later cases would not run.
		ASSERT_EQ(capture.count(), 2u);
		const CapturedReport report = capture.reports().at(0);
		// A failed condition without a message carries its text in the error field instead.
		const std::string text = report.message.empty() ? report.error : report.message;
		// Compares only the beginning, because the messages that end in a colon continue with text
		// the table leaves out.
		EXPECT_EQ(text.substr(0, strlen(c.report)), c.report);
	}
}

TEST_F(BMPModule, RefusesRowsTheFileDoesNotHold) {
	// The header claims two rows; the file ends inside the second stored (top) row.
	BMPFields f;
	f.width = 1;
	f.height = 2;
	f.rows = { 1, 2, 3, 0, 4 };
	// Two rows of 4 bytes would end at byte 62, but the file stops at 59. The first stored row is
	// complete, so the refusal comes only at the second, and the target must still be unchanged.
	f.file_size = 54 + 8;
	Ref<Image> image = image_file_sentinel();
	ErrorCapture capture;
	EXPECT_EQ(image_file_load("short.bmp", bmp_file(f), image), ERR_FILE_CORRUPT);
	EXPECT_TRUE(image_file_is_sentinel(image));
	EXPECT_EQ(capture.reports().at(0).error, "Condition \"line + line_width > end_buffer\" is true. Returning: ERR_FILE_CORRUPT");
	// With the row there, the same header loads.
	f.rows.resize(8, 0);
	// Uses the same image object, so a refused load must not stop a later one from succeeding. The
	// added zeros complete the top row as blue 4, and the claimed 62 bytes are now real.
	ASSERT_EQ(image_file_load("whole.bmp", bmp_file(f), image), OK);
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 0, 0, 4, 255, 3, 2, 1, 255 }));
}

TEST_F(BMPModule, LoadsFromBuffersThroughTheImageHook) {
	BMPFields f;
	f.width = 2;
	f.height = 2;
	f.bits = 8;
	f.color_table = bmp_table(256);
	f.rows = { 1, 2, 0, 0, 3, 4, 0, 0 };
	const std::vector<uint8_t> bytes = bmp_file(f);
	Ref<Image> from_file = image_file_sentinel();
	ASSERT_EQ(image_file_load("hook.bmp", bytes, from_file), OK);
	Ref<Image> from_buffer;
	// load_bmp_from_buffer is a method of Image, so the reference needs an object before the call.
	from_buffer.instantiate();
	ASSERT_EQ(from_buffer->load_bmp_from_buffer(image_test_bytes(bytes)), OK);
	EXPECT_EQ(image_test_data(from_buffer), image_test_data(from_file));

	ErrorCapture capture;
	// Sixty bytes exceed the smallest loadable file, so length is not the obstacle; the zeros lack
	// the "BM" signature. The hook reports the failure and returns an empty reference, which
	// reaches the caller as ERR_PARSE_ERROR.
	EXPECT_EQ(from_buffer->load_bmp_from_buffer(image_test_bytes(std::vector<uint8_t>(60, 0))), ERR_PARSE_ERROR);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports().at(0).message, "Failed to load BMP image.");
	EXPECT_EQ(capture.reports().at(0).error, "Condition \"load_error\" is true. Returning: Ref<Image>()");
	// The picture from the earlier successful load must survive the failed one.
	EXPECT_EQ(image_test_data(from_buffer), image_test_data(from_file));

	List<String> extensions;
	ImageLoader::get_recognized_extensions(&extensions);
	// find returns null when the extension is absent, so this shows that the loader is registered
	// under "bmp".
	EXPECT_NE(extensions.find("bmp"), nullptr);
}

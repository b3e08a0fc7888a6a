// Tests of the PNG driver: every pixel layout a PNG can store is read into the Image format
// the driver maps it to (from files built here chunk by chunk), damaged files are refused
// with their reports, and images are written, packed and saved and read back unchanged.

#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"
#include "drivers/png/register_png_driver_types.h"
#include "drivers/png/resource_saver_png.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/modules/image_codec_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace {

// Writes the most significant byte first, the byte order of every PNG integer: 20000 (0x4E20)
// becomes 00 00 4E 20. The shift is signed so that the loop can end when it falls below zero.
void png_put_u32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	for (int32_t shift = 24; shift >= 0; shift -= 8) {
		r_out.push_back(uint8_t(p_value >> shift));
	}
}

// Lays out one chunk as length, type, data and checksum. The length counts the data alone, while
// the CRC covers type and data together, which is why both are first joined in one buffer. An
// empty chunk therefore takes 12 bytes.
void png_put_chunk(std::vector<uint8_t> &r_out, const char *p_type, const std::vector<uint8_t> &p_data) {
	png_put_u32(r_out, uint32_t(p_data.size()));
	std::vector<uint8_t> typed(p_type, p_type + 4);
	typed.insert(typed.end(), p_data.begin(), p_data.end());
	r_out.insert(r_out.end(), typed.begin(), typed.end());
	png_put_u32(r_out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A PNG file: the header for the given shape, optional PLTE and tRNS chunks, and the rows
// (each already led by its filter byte) compressed into one IDAT.
std::vector<uint8_t> png_build(uint32_t p_width, uint32_t p_height, uint8_t p_depth, uint8_t p_color_type, const std::vector<uint8_t> &p_rows,
		const std::vector<uint8_t> &p_palette = {}, const std::vector<uint8_t> &p_transparency = {}) {
	// The fixed eight-byte signature that precedes the first chunk.
	std::vector<uint8_t> out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
	std::vector<uint8_t> header;
	png_put_u32(header, p_width);
	png_put_u32(header, p_height);
	// After depth and colour type come the compression method, the filter method and interlacing.
	// Zero means deflate, the standard filter set and no interlacing, so rows are stored plainly
	// from top to bottom.
	header.insert(header.end(), { p_depth, p_color_type, 0, 0, 0 });
	png_put_chunk(out, "IHDR", header);
	// The order matters: a palette has to precede the transparency that refers to its entries, and
	// both have to precede the pixel data.
	if (!p_palette.empty()) {
		png_put_chunk(out, "PLTE", p_palette);
	}
	if (!p_transparency.empty()) {
		png_put_chunk(out, "tRNS", p_transparency);
	}
	// compressBound gives the worst case, so the buffer is large enough for any input. compress
	// then overwrites packed_size with the length really used, and the resize below cuts the
	// buffer to it so that no stray bytes enter the chunk.
	uLongf packed_size = compressBound(uLong(p_rows.size()));
	std::vector<uint8_t> packed(packed_size);
	EXPECT_EQ(compress(packed.data(), &packed_size, p_rows.data(), uLong(p_rows.size())), Z_OK);
	packed.resize(packed_size);
	png_put_chunk(out, "IDAT", packed);
	png_put_chunk(out, "IEND", {});
	return out;
}

// Decodes into a fresh image. A failed decode is only recorded as a test failure and the image is
// still returned, so callers go on to compare whatever it holds.
Ref<Image> png_decode(const std::vector<uint8_t> &p_png, bool p_force_linear = false) {
	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(PNGDriverCommon::png_to_image(p_png.data(), p_png.size(), p_force_linear, image), OK);
	return image;
}

// Encodes into an empty buffer and hands the bytes back as a standard vector, which gtest can
// compare and print.
std::vector<uint8_t> png_encode(const Ref<Image> &p_image) {
	Vector<uint8_t> out;
	EXPECT_EQ(PNGDriverCommon::image_to_png(p_image, out), OK);
	return std::vector<uint8_t>(out.ptr(), out.ptr() + out.size());
}

// The colour type byte of an encoded PNG's header.
uint8_t png_color_type(const std::vector<uint8_t> &p_png) {
	// Offset 25 follows from the fixed start of a PNG: 8 bytes of signature, 4 of length, 4 of
	// type, 4 each of width and height, and 1 of depth. A shorter input gives 0xff, which is no
	// PNG colour type, so comparisons with a real one fail.
	return p_png.size() > 25 ? p_png[25] : 0xff;
}

// Registers the driver before each test and removes it afterwards, so no test relies on a
// registration left by another.
class PNGDriver : public testing::Test {
protected:
	void SetUp() override { register_png_driver_types(); }
	void TearDown() override { unregister_png_driver_types(); }
};

} // namespace

TEST_F(PNGDriver, ReadsEveryLayoutIntoItsImageFormat) {
	struct Case {
		const char *name;
		std::vector<uint8_t> png;
		Image::Format format;
		std::vector<uint8_t> pixels;
	};
	// Two RGB entries, index 0 being 10, 20, 30 and index 1 being 40, 50, 60. In the 2 bit case
	// 0x40 is 01 00 00 00 in binary, so the two pixels read index 1 and then index 0. A
	// transparency list shorter than the palette leaves the remaining entries opaque, hence alpha
	// 100 for index 0 and 255 for index 1.
	const std::vector<uint8_t> palette = { 10, 20, 30, 40, 50, 60 };
	const Case cases[] = {
		// 1 bit per pixel gray: eight pixels in one byte, widened to 0 and 255.
		{ "gray 1 bit", png_build(8, 1, 1, 0, { 0, 0xb0 }), Image::FORMAT_L8, { 255, 0, 255, 255, 0, 0, 0, 0 } },
		{ "gray 8 bit", png_build(2, 2, 8, 0, { 0, 1, 2, 0, 3, 4 }), Image::FORMAT_L8, { 1, 2, 3, 4 } },
		{ "gray with alpha", png_build(2, 1, 8, 4, { 0, 9, 128, 7, 0 }), Image::FORMAT_LA8, { 9, 128, 7, 0 } },
		{ "rgb", png_build(2, 1, 8, 2, { 0, 1, 2, 3, 4, 5, 6 }), Image::FORMAT_RGB8, { 1, 2, 3, 4, 5, 6 } },
		{ "rgba", png_build(1, 2, 8, 6, { 0, 1, 2, 3, 4, 0, 5, 6, 7, 8 }), Image::FORMAT_RGBA8, { 1, 2, 3, 4, 5, 6, 7, 8 } },
		// 16-bit components are reduced to their high byte when taken as sRGB.
		{ "rgb 16 bit", png_build(1, 1, 16, 2, { 0, 0xff, 0xff, 0, 0, 0x80, 0x80 }), Image::FORMAT_RGB8, { 255, 0, 128 } },
		{ "palette", png_build(3, 1, 8, 3, { 0, 1, 0, 1 }, palette), Image::FORMAT_RGB8, { 40, 50, 60, 10, 20, 30, 40, 50, 60 } },
		{ "palette with transparency", png_build(2, 1, 8, 3, { 0, 0, 1 }, palette, { 100 }), Image::FORMAT_RGBA8, { 10, 20, 30, 100, 40, 50, 60, 255 } },
		{ "palette 2 bit", png_build(2, 1, 2, 3, { 0, 0x40 }, palette), Image::FORMAT_RGB8, { 40, 50, 60, 10, 20, 30 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> image = png_decode(c.png);
		EXPECT_EQ(image->get_format(), c.format);
		EXPECT_FALSE(image->has_mipmaps());
		EXPECT_EQ(image_test_data(image), c.pixels);
	}
}

TEST_F(PNGDriver, ForceLinearDropsTheSRGBAssumptionOfSixteenBitImages) {
	// One pixel with red at full, green at zero and blue near the middle. The transfer curve maps
	// both ends of the range to themselves, so only blue can show whether the values were taken as
	// linear.
	const std::vector<uint8_t> wide = png_build(1, 1, 16, 2, { 0, 0xff, 0xff, 0, 0, 0x80, 0x80 });
	const std::vector<uint8_t> linear = image_test_data(png_decode(wide, true));
	ASSERT_EQ(linear.size(), 3u);
	EXPECT_EQ(linear[0], 255);
	EXPECT_EQ(linear[1], 0);
	// Half of full intensity in linear light is brighter than half in sRGB.
	EXPECT_GT(linear[2], 0x80);

	// Eight-bit files must decode the same with or without the flag.
	const std::vector<uint8_t> narrow = png_build(1, 1, 8, 2, { 0, 9, 99, 199 });
	EXPECT_EQ(image_test_data(png_decode(narrow, true)), image_test_data(png_decode(narrow, false)));

	// The file loader passes the flag on.
	CodecTempPath file("wide.png");
	file.write(image_test_bytes(wide));
	Ref<Image> loaded;
	loaded.instantiate();
	ASSERT_EQ(ImageLoader::load_image(file.path, loaded, Ref<FileAccess>(), ImageFormatLoader::FLAG_FORCE_LINEAR), OK);
	EXPECT_EQ(image_test_data(loaded), linear);
}

TEST_F(PNGDriver, RefusesDamagedDataAndLeavesTheImageAsItWas) {
	// Each of the four rows takes 13 bytes: one filter byte and four pixels of three bytes.
	const std::vector<uint8_t> good = png_build(4, 4, 8, 2, std::vector<uint8_t>(4 * 13, 0));
	// The closing IEND chunk takes the last 12 bytes, so cutting 30 also removes 18 bytes from the
	// end of the IDAT chunk.
	std::vector<uint8_t> truncated(good.begin(), good.end() - 30);
	std::vector<uint8_t> bad_crc = good;
	// Offset 29 is the first byte of the stored checksum: 8 bytes of signature, 8 of length and
	// type, and 13 of header data come before it. The header fields themselves stay intact.
	bad_crc[29] ^= 0xff; // Inside the header chunk.
	// Only the header claims 20000 by 20000 pixels; the row data is a single byte. The expected
	// report names the dimensions, so the refusal has to come from the header and not from missing
	// rows.
	std::vector<uint8_t> huge = png_build(20000, 20000, 8, 0, { 0 });
	struct Case {
		const char *name;
		std::vector<uint8_t> png;
		Error error;
		const char *report;
		// When set, exactly two reports are expected, the warning and then the driver's error.
		// When clear, only the last report is checked.
		bool libpng_warning;
	};
	const Case cases[] = {
		{ "truncated", truncated, ERR_FILE_CORRUPT, "Condition \"!success\" is true. Returning: ERR_FILE_CORRUPT", true },
		{ "bad header checksum", bad_crc, ERR_FILE_CORRUPT, "Condition \"!success\" is true. Returning: ERR_FILE_CORRUPT", true },
		{ "no PNG", { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0 }, ERR_FILE_CORRUPT, "Condition \"!success\" is true. Returning: ERR_FILE_CORRUPT", true },
		{ "empty", {}, ERR_FILE_CORRUPT, "Condition \"!success\" is true. Returning: ERR_FILE_CORRUPT", true },
		{ "larger than an image", huge, ERR_INVALID_DATA, "PNG image of 20000x20000 pixels is larger than an image can be.", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The single pixel of 42 is a marker: it must still be there after the failed decode, in
		// an image that was valid beforehand.
		Ref<Image> image = image_test_make(1, 1, Image::FORMAT_L8, { 42 });
		// Created inside the loop, so each case sees only its own reports.
		ErrorCapture capture;
		EXPECT_EQ(PNGDriverCommon::png_to_image(c.png.data(), c.png.size(), false, image), c.error);
		const std::vector<CapturedReport> reports = capture.reports();
		ASSERT_FALSE(reports.empty());
		const CapturedReport &last = reports.back();
		// A failed condition without a text of its own leaves message empty and carries the
		// condition in error, so the comparison falls back to that.
		EXPECT_EQ(last.message.empty() ? last.error : last.message, c.report);
		if (c.libpng_warning) {
			// libpng's own words come first, as a warning.
			ASSERT_EQ(reports.size(), 2u);
			EXPECT_EQ(reports[0].type, REPORT_WARNING);
			EXPECT_FALSE(reports[0].error.empty());
		}
		EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 42 });
	}
}

TEST_F(PNGDriver, WritesTheFourNativeLayoutsAndReadsThemBack) {
	for (Image::Format format : { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8 }) {
		SCOPED_TRACE(Image::get_format_name(format).utf8().get_data());
		// A width of 37 gives rows of 37, 74 and 111 bytes in the first three formats, none a
		// multiple of four, so any row padding left in the data would break the comparison.
		Ref<Image> source = codec_gradient(37, 11, format);
		Ref<Image> decoded = png_decode(png_encode(source));
		EXPECT_EQ(decoded->get_format(), format);
		EXPECT_EQ(decoded->get_width(), 37);
		EXPECT_EQ(image_test_data(decoded), image_test_data(source));
	}
}

TEST_F(PNGDriver, ConvertsOtherFormatsByTheirAlphaAndWritesTheFirstLevelOnly) {
	// The format has an alpha channel, but every pixel is opaque, so the written file is expected
	// to drop it. The choice depends on the pixels, not on the format.
	Ref<Image> opaque_float = Image::create_empty(2, 2, false, Image::FORMAT_RGBAF);
	opaque_float->fill(Color(1, 0.5, 0, 1));
	EXPECT_EQ(png_color_type(png_encode(opaque_float)), 2); // RGB

	Ref<Image> translucent = Image::create_empty(2, 2, false, Image::FORMAT_RGBA4444);
	translucent->fill(Color(1, 1, 1, 1));
	// One pixel that is not opaque is enough to make the whole file RGBA.
	translucent->set_pixel(1, 1, Color(1, 0, 0, 0.4));
	const std::vector<uint8_t> translucent_png = png_encode(translucent);
	EXPECT_EQ(png_color_type(translucent_png), 6); // RGBA
	EXPECT_EQ(png_decode(translucent_png)->get_format(), Image::FORMAT_RGBA8);

	Ref<Image> mipmapped = codec_gradient(8, 8, Image::FORMAT_RGB8);
	// Taken before the mipmaps are generated, so that it holds the first level alone.
	const std::vector<uint8_t> level0 = image_test_data(mipmapped);
	mipmapped->generate_mipmaps();
	ASSERT_TRUE(mipmapped->has_mipmaps());
	Ref<Image> decoded = png_decode(png_encode(mipmapped));
	EXPECT_FALSE(decoded->has_mipmaps());
	EXPECT_EQ(image_test_data(decoded), level0);
	// The caller's image is not touched.
	EXPECT_EQ(translucent->get_format(), Image::FORMAT_RGBA4444);
}

TEST_F(PNGDriver, AppendsAfterTheBytesAlreadyInTheBuffer) {
	Vector<uint8_t> out = image_test_bytes({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
	ASSERT_EQ(PNGDriverCommon::image_to_png(codec_gradient(3, 3, Image::FORMAT_RGB8), out), OK);
	// The 10 old bytes and the 8 of the signature are the least a correct result exceeds. Stopping
	// here on failure keeps the indexing below within the buffer.
	ASSERT_GT(out.size(), 18);
	for (int32_t i = 0; i < 10; i++) {
		EXPECT_EQ(out[i], i);
	}
	// The signature starts at index 10 with 0x89, so its letter P lands at index 11.
	EXPECT_EQ(out[11], 'P');
}

TEST_F(PNGDriver, CannotWriteBlockCompressedImagesWithoutTheirDecompressor) {
	// DXT1 stores each block of 4 by 4 pixels in 8 bytes, so this is exactly one block.
	Ref<Image> compressed = Image::create_from_data(4, 4, false, Image::FORMAT_DXT1, image_test_bytes(std::vector<uint8_t>(8, 0)));
	ASSERT_TRUE(compressed->is_compressed());
	Vector<uint8_t> out = image_test_bytes({ 1, 2 });
	ErrorCapture capture;
	EXPECT_EQ(PNGDriverCommon::image_to_png(compressed, out), FAILED);
	EXPECT_EQ(capture.last().error, "Condition \"source_image->is_compressed()\" is true. Returning: FAILED");
	// A failed write must leave the caller's two bytes alone, with nothing appended.
	EXPECT_EQ(out.size(), 2);
	// This entry has no error code to return, so failure shows as an empty buffer together with a
	// report of its own.
	EXPECT_TRUE(Image::save_png_buffer_func(compressed).is_empty());
	EXPECT_EQ(capture.last().message, "Can't convert image to PNG.");
}

TEST_F(PNGDriver, PacksLosslesslyBehindAPrefix) {
	Ref<Image> source = codec_gradient(5, 6, Image::FORMAT_RGBA8);
	const Vector<uint8_t> packed = Image::png_packer(source);
	ASSERT_GT(packed.size(), 4);
	// The four-byte prefix is followed directly by the PNG signature. The hex escape ends after 89
	// because P is not a hexadecimal digit.
	EXPECT_EQ(memcmp(packed.ptr(), "PNG \x89PNG", 8), 0);
	Ref<Image> unpacked = Image::png_unpacker(packed);
	ASSERT_TRUE(unpacked.is_valid());
	EXPECT_EQ(image_test_data(unpacked), image_test_data(source));

	ErrorCapture capture;
	// Three bytes cannot hold the prefix, so the size has to be checked before the prefix is read.
	EXPECT_TRUE(ImageLoaderPNG::unpack_mem_png(packed.ptr(), 3).is_null());
	EXPECT_EQ(capture.last().error, "Condition \"p_size < 4\" is true. Returning: Ref<Image>()");
	// Altered in a copy, because the intact packed data is used again below.
	Vector<uint8_t> bad_prefix = packed;
	bad_prefix.write[3] = '_';
	EXPECT_TRUE(Image::png_unpacker(bad_prefix).is_null());
	EXPECT_EQ(capture.last().error, "Condition \"p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' '\" is true. Returning: Ref<Image>()");
	// A valid prefix over damaged data fails in the decoder.
	EXPECT_TRUE(ImageLoaderPNG::unpack_mem_png(packed.ptr(), 40).is_null());
	// Of the 40 bytes, 4 are the prefix, 8 the signature and 25 the header chunk. That leaves 3
	// bytes of what follows, so the header is whole but no pixel data can be read.
	EXPECT_EQ(capture.last().error, "Condition \"err\" is true. Returning: Ref<Image>()");

	Ref<Image> empty;
	empty.instantiate();
	EXPECT_TRUE(Image::png_packer(empty).is_empty());
}

TEST_F(PNGDriver, LoadsFromBuffersFilesAndImageResources) {
	Ref<Image> source = codec_gradient(6, 4, Image::FORMAT_LA8);
	const Vector<uint8_t> png = source->save_png_to_buffer();

	Ref<Image> from_buffer;
	from_buffer.instantiate();
	ASSERT_EQ(from_buffer->load_png_from_buffer(png), OK);
	EXPECT_EQ(image_test_data(from_buffer), image_test_data(source));

	// The upper-case extension requires saving and loading to work regardless of letter case.
	CodecTempPath file("picture.PNG");
	ASSERT_EQ(source->save_png(file.path), OK);
	// Saving to a file and saving to a buffer must give identical bytes.
	EXPECT_EQ(file.read(), png);
	Ref<Image> from_file = Image::load_from_file(file.path);
	ASSERT_TRUE(from_file.is_valid());
	EXPECT_EQ(image_test_data(from_file), image_test_data(source));

	// An ".image" file hands its embedded PNG over from the position after its header.
	CodecTempPath resource("picture.image");
	// The header is 11 bytes long: four letters, a little-endian 3 in four bytes, and the three
	// letters of the extension. The PNG thus starts at offset 11, and the decoder must read from
	// there rather than from the start of the file.
	Vector<uint8_t> embedded = image_test_bytes({ 'V', 'X', 'I', 'M', 3, 0, 0, 0, 'p', 'n', 'g' });
	embedded.append_array(png);
	resource.write(embedded);
	Ref<ResourceFormatLoaderImage> image_resources;
	image_resources.instantiate();
	Ref<Image> from_resource = image_resources->load(resource.path);
	ASSERT_TRUE(from_resource.is_valid());
	EXPECT_EQ(image_test_data(from_resource), image_test_data(source));

	List<String> extensions;
	ImageLoader::get_recognized_extensions(&extensions);
	EXPECT_NE(extensions.find("png"), nullptr);
}

TEST_F(PNGDriver, SavesTexturesAndReportsWhatItCannotSave) {
	Ref<ResourceSaverPNG> saver;
	saver.instantiate();
	Ref<Image> image = codec_gradient(3, 2, Image::FORMAT_RGB8);
	Ref<ImageTexture> texture = ImageTexture::create(image);
	EXPECT_TRUE(saver->recognize(texture));
	List<String> extensions;
	saver->get_recognized_extensions(texture, &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "png");

	CodecTempPath file("texture.png");
	// Goes through the general saver rather than the local object, so it also requires the
	// driver's registration to have made PNG saving available for textures.
	ASSERT_EQ(ResourceSaver::save(texture, file.path), OK);
	Ref<Image> saved = Image::load_from_file(file.path);
	ASSERT_TRUE(saved.is_valid());
	EXPECT_EQ(image_test_data(saved), image_test_data(image));

	ErrorCapture capture;
	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_FALSE(saver->recognize(plain));
	List<String> none;
	saver->get_recognized_extensions(plain, &none);
	EXPECT_TRUE(none.is_empty());
	// Calls save directly although recognize has refused this resource: save must check the type
	// itself.
	EXPECT_EQ(saver->save(plain, file.path), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Can't save invalid texture as PNG.");
	// A texture of the right type but without an image passes the type check and is refused by a
	// separate one, with its own message.
	EXPECT_EQ(saver->save(ImageTexture::create(Ref<Image>()), file.path), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Can't save empty texture as PNG.");

	const String missing = OS::get_singleton()->get_temp_dir() + "/vexon_no_such_folder/x.png";
	// The folder does not exist, so the file cannot be created. Any error code is accepted, but
	// the report must name the full path.
	EXPECT_NE(image->save_png(missing), OK);
	EXPECT_EQ(capture.last().message, ("Can't save PNG at path: '" + missing + "'.").utf8().get_data());
}

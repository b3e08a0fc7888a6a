// Tests of the JPEG module: gray and colour JPEGs (written here with libjpeg itself) load
// as L8 and RGB8, CMYK and damaged files are refused with their codes, saving clamps the
// quality, drops alpha and refuses empty images, and a stream or file that stops taking
// bytes makes the save fail instead of leaving a truncated JPEG behind a success.

#include "modules/jpg/image_loader_jpegd.h"
#include "modules/jpg/register_types.h"

#include "core/io/file_access_memory.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/modules/image_codec_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// A JPEG of p_width × p_height pixels of p_components samples each (1 gray, 3 RGB, 4
// CMYK), every sample p_value, written straight through libjpeg.
std::vector<uint8_t> jpg_write_with_libjpeg(int32_t p_width, int32_t p_height, int32_t p_components, uint8_t p_value) {
	// The error manager goes in before jpeg_create_compress, which can already report through it.
	// The standard manager ends the process on a fatal error, so the sizes and component counts
	// passed here must be ones libjpeg accepts.
	jpeg_compress_struct info;
	jpeg_error_mgr errors;
	info.err = jpeg_std_error(&errors);
	jpeg_create_compress(&info);
	// A null buffer of size 0 makes jpeg_mem_dest allocate with malloc and grow the memory as
	// needed. The caller owns the result, so it is copied into the vector and then given to
	// free().
	unsigned char *out = nullptr;
	unsigned long out_size = 0;
	jpeg_mem_dest(&info, &out, &out_size);
	info.image_width = JDIMENSION(p_width);
	info.image_height = JDIMENSION(p_height);
	info.input_components = p_components;
	// This must be set before jpeg_set_defaults, which derives the file's own colour space from
	// it. CMYK input stays four components in the file, and that is what the loader has to refuse.
	info.in_color_space = p_components == 1 ? JCS_GRAYSCALE : (p_components == 3 ? JCS_RGB : JCS_CMYK);
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, 95, TRUE);
	jpeg_start_compress(&info, TRUE);
	// One row serves the whole picture because every sample is equal. 13 pixels of 3 components
	// make 39 bytes.
	std::vector<uint8_t> row(size_t(p_width * p_components), p_value);
	while (info.next_scanline < info.image_height) {
		JSAMPROW rows[1] = { row.data() };
		jpeg_write_scanlines(&info, rows, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	// The pointer and the size hold their final values only once jpeg_finish_compress has flushed
	// the destination.
	std::vector<uint8_t> bytes(out, out + out_size);
	free(out);
	return bytes;
}

// Takes p_budget bytes and refuses the rest.
class JPGLimitedStream : public JPGOutputStream {
public:
	int64_t budget;
	int64_t taken = 0;
	bool put_buf(const uint8_t *, int64_t p_len) override {
		// A chunk that would cross the budget is refused whole and not counted. With a budget of
		// 10 and 8 bytes taken, a chunk of 4 is refused and taken stays 8.
		if (taken + p_len > budget) {
			return false;
		}
		taken += p_len;
		return true;
	}
	explicit JPGLimitedStream(int64_t p_budget) :
		budget(p_budget) {}
};

class JPGModule : public testing::Test {
protected:
	void SetUp() override { initialize_jpg_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	void TearDown() override { uninitialize_jpg_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
};

std::vector<uint8_t> jpg_bytes(const Vector<uint8_t> &p_bytes) {
	return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

} // namespace

TEST_F(JPGModule, LoadsGrayAsL8AndColourAsRGB8AndRefusesCMYK) {
	struct Case {
		int32_t components;
		Error error;
		Image::Format format;
		int32_t pixel_bytes;
	};
	const Case cases[] = {
		{ 1, OK, Image::FORMAT_L8, 1 },
		{ 3, OK, Image::FORMAT_RGB8, 3 },
		{ 4, ERR_FILE_CORRUPT, Image::FORMAT_L8, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.components);
		// 13x5 is no multiple of JPEG's 8x8 blocks, so the coded area is wider and taller than the
		// picture, and the decoder has to cut the rows back to size.
		const std::vector<uint8_t> jpeg = jpg_write_with_libjpeg(13, 5, c.components, 128);
		// The single byte 42 marks the target, which shows whether a refused decode touched it.
		Ref<Image> image = image_test_make(1, 1, Image::FORMAT_L8, { 42 });
		EXPECT_EQ(decode_jpeg_buffer(image.ptr(), jpeg.data(), int64_t(jpeg.size())), c.error);
		if (c.error != OK) {
			EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 42 });
			continue;
		}
		EXPECT_EQ(image->get_format(), c.format);
		EXPECT_EQ(image->get_width(), 13);
		EXPECT_EQ(image->get_height(), 5);
		EXPECT_FALSE(image->has_mipmaps());
		for (uint8_t value : image_test_data(image)) {
			// The encoding is lossy, so a flat 128 may come back a step or two off through
			// rounding.
			EXPECT_NEAR(value, 128, 2);
		}
	}
}

TEST_F(JPGModule, RefusesDamagedFilesWithTheirCodes) {
	const std::vector<uint8_t> good = jpg_write_with_libjpeg(16, 16, 3, 50);
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		Error error;
	};
	// libjpeg writes 2 bytes of start marker and an 18-byte JFIF segment first, so the cut at 30
	// bytes falls inside the first quantisation table, ahead of the frame header that carries the
	// size.
	const Case cases[] = {
		{ "not a JPEG", { 'n', 'o', 't', ' ', 'j', 'p', 'e', 'g' }, ERR_CANT_OPEN },
		{ "cut before the frame header", std::vector<uint8_t>(good.begin(), good.begin() + 30), ERR_CANT_OPEN },
		{ "empty", {}, ERR_FILE_CORRUPT },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		CodecTempPath file("damaged.jpg");
		file.write(image_test_bytes(c.bytes));
		Ref<Image> image = image_test_make(1, 1, Image::FORMAT_L8, { 42 });
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image(file.path, image), c.error);
		EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 42 });
		// Index 0 picks the first report raised, whatever ImageLoader adds after it. The text is
		// compared for the empty file alone.
		if (c.bytes.empty()) {
			EXPECT_EQ(capture.reports().at(0).error, "Condition \"src_image_len == 0\" is true. Returning: ERR_FILE_CORRUPT");
		}
	}

	// Through the memory hook a failure is reported and gives no image.
	ErrorCapture capture;
	Ref<Image> image;
	image.instantiate();
	// The hook signals failure with a null image, which carries no code, so the caller gets
	// ERR_PARSE_ERROR whatever went wrong in the decoder.
	EXPECT_EQ(image->load_jpg_from_buffer(image_test_bytes({ 1, 2, 3 })), ERR_PARSE_ERROR);
	EXPECT_EQ(capture.reports().at(0).error, "Condition \"err\" is true. Returning: Ref<Image>()");
}

TEST_F(JPGModule, SavesAndLoadsBackThroughBuffersAndFiles) {
	Ref<Image> source = codec_gradient(40, 24, Image::FORMAT_RGBA8);
	const Vector<uint8_t> jpeg = source->save_jpg_to_buffer(0.95f);
	Ref<Image> loaded;
	loaded.instantiate();
	ASSERT_EQ(loaded->load_jpg_from_buffer(jpeg), OK);
	// Alpha is dropped; the colours survive within the loss of the encoding.
	EXPECT_EQ(loaded->get_format(), Image::FORMAT_RGB8);
	// Dropping alpha must not convert the caller's image in place.
	EXPECT_EQ(source->get_format(), Image::FORMAT_RGBA8);
	// From here on the source is RGB8, to match the loaded image in the metrics and to feed the
	// saves below.
	source->convert(Image::FORMAT_RGB8);
	const double fine_error = loaded->compute_image_metrics(source, false)["mean"];
	EXPECT_LT(fine_error, 10.0);
	Ref<Image> coarse;
	coarse.instantiate();
	ASSERT_EQ(coarse->load_jpg_from_buffer(source->save_jpg_to_buffer(0.1f)), OK);
	// A quality of 0.1 has to lose more than 0.95 did, which would fail if the quality never
	// reached the encoder.
	EXPECT_GT(double(coarse->compute_image_metrics(source, false)["mean"]), fine_error);

	CodecTempPath file("photo.jpeg");
	ASSERT_EQ(source->save_jpg(file.path, 0.95f), OK);
	// The buffer was encoded from the RGBA8 source and the file from its RGB8 conversion. Equal
	// bytes show both that alpha has no influence and that the two outputs encode alike.
	EXPECT_EQ(file.read(), jpeg);
	Ref<Image> from_file = Image::load_from_file(file.path);
	ASSERT_TRUE(from_file.is_valid());
	EXPECT_EQ(image_test_data(from_file), image_test_data(loaded));

	List<String> extensions;
	ImageLoader::get_recognized_extensions(&extensions);
	EXPECT_NE(extensions.find("jpg"), nullptr);
	EXPECT_NE(extensions.find("jpeg"), nullptr);
}

TEST_F(JPGModule, ClampsTheQualityToOneToAHundred) {
	Ref<Image> source = codec_gradient(32, 32, Image::FORMAT_RGB8);
	// 0.01 is quality 1 and 1.0 is quality 100, the two ends of the range. Comparing whole files
	// works because equal settings give equal bytes: 0.0 and -3.0 must rise to 1, and 1.5 must
	// fall to 100.
	const std::vector<uint8_t> lowest = jpg_bytes(source->save_jpg_to_buffer(0.01f));
	const std::vector<uint8_t> highest = jpg_bytes(source->save_jpg_to_buffer(1.0f));
	EXPECT_LT(lowest.size(), highest.size());
	EXPECT_EQ(jpg_bytes(source->save_jpg_to_buffer(0.0f)), lowest);
	EXPECT_EQ(jpg_bytes(source->save_jpg_to_buffer(-3.0f)), lowest);
	EXPECT_EQ(jpg_bytes(source->save_jpg_to_buffer(1.5f)), highest);
	// Hundredths are truncated: 0.855 encodes as 0.85 does.
	EXPECT_EQ(jpg_bytes(source->save_jpg_to_buffer(0.855f)), jpg_bytes(source->save_jpg_to_buffer(0.85f)));
	EXPECT_NE(jpg_bytes(source->save_jpg_to_buffer(0.5f)), jpg_bytes(source->save_jpg_to_buffer(0.85f)));
}

TEST_F(JPGModule, RefusesEmptyImagesAndReportsFailedWrites) {
	ErrorCapture capture;
	Ref<Image> empty;
	empty.instantiate();
	// The buffer form can show failure only as an empty result, so the reason is read from the
	// report. The file form below returns the code itself.
	EXPECT_TRUE(empty->save_jpg_to_buffer(0.9f).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"p_img.is_null() || p_img->is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
	CodecTempPath file("empty.jpg");
	EXPECT_EQ(empty->save_jpg(file.path, 0.9f), ERR_INVALID_PARAMETER);

	const String missing = OS::get_singleton()->get_temp_dir() + "/vexon_no_such_folder/x.jpg";
	Ref<Image> image = codec_gradient(64, 64, Image::FORMAT_RGB8);
	EXPECT_NE(image->save_jpg(missing, 0.9f), OK);
	EXPECT_EQ(capture.last().message, ("Can't save JPG at path: '" + missing + "'.").utf8().get_data());

	// A stream that stops taking bytes, in the middle or at the very end.
	const int64_t full_size = image->save_jpg_to_buffer(0.9f).size();
	// 0 refuses the first write and half stops the encoder midway. One byte less than needed
	// refuses only the last chunk, so it catches a save that ignores the result of its final
	// flush.
	for (int64_t budget : { int64_t(0), full_size / 2, full_size - 1 }) {
		SCOPED_TRACE(budget);
		JPGLimitedStream stream(budget);
		EXPECT_EQ(_jpgd_save_to_output_stream(&stream, image, 0.9f), ERR_FILE_CANT_WRITE);
	}
	// A budget of exactly the full size must succeed, which proves that the failures above come
	// from the missing bytes alone.
	JPGLimitedStream roomy(full_size);
	EXPECT_EQ(_jpgd_save_to_output_stream(&roomy, image, 0.9f), OK);
	EXPECT_EQ(roomy.taken, full_size);

	// A file that is full: the file stream passes the refusal on.
	std::vector<uint8_t> block(size_t(full_size / 2));
	Ref<FileAccessMemory> memory_file;
	memory_file.instantiate();
	ASSERT_EQ(memory_file->open_custom(block.data(), uint64_t(block.size())), OK);
	ImageLoaderJPGOSFile file_stream(memory_file);
	EXPECT_EQ(_jpgd_save_to_output_stream(&file_stream, image, 0.9f), ERR_FILE_CANT_WRITE);
}

namespace {

// Stands in for the block decompressor: any DXT1 image becomes mid-gray RGBA8.
void jpg_test_fake_decompress(Image *p_image) {
	const int32_t width = p_image->get_width();
	const int32_t height = p_image->get_height();
	Vector<uint8_t> data;
	data.resize(int64_t(width) * height * 4);
	memset(data.ptrw(), 128, size_t(data.size()));
	// This replaces the contents of the image it is handed, so the caller's image survives only if
	// the save passes a copy.
	p_image->set_data(width, height, false, Image::FORMAT_RGBA8, data);
}

} // namespace

TEST_F(JPGModule, SavesACompressedImageThroughADecompressedCopy) {
	// DXT1 stores 8 bytes for each 4x4 block, so 8x8 pixels take 4 blocks, or 32 bytes.
	Ref<Image> compressed = Image::create_from_data(8, 8, false, Image::FORMAT_DXT1, image_test_bytes(std::vector<uint8_t>(32, 0)));
	ASSERT_TRUE(compressed->is_compressed());
	ErrorCapture capture;
	EXPECT_TRUE(compressed->save_jpg_to_buffer(0.9f).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"error != OK\" is true. Returning: error");

	// The hook is a static shared by the whole process. It is cleared right after the save, before
	// an ASSERT can leave the test early and let later tests run with the fake.
	Image::_image_decompress_bc_func = jpg_test_fake_decompress;
	const Vector<uint8_t> jpeg = compressed->save_jpg_to_buffer(0.9f);
	Image::_image_decompress_bc_func = nullptr;
	EXPECT_EQ(compressed->get_format(), Image::FORMAT_DXT1);
	Ref<Image> loaded;
	loaded.instantiate();
	ASSERT_EQ(loaded->load_jpg_from_buffer(jpeg), OK);
	EXPECT_EQ(loaded->get_format(), Image::FORMAT_RGB8);
	for (uint8_t value : image_test_data(loaded)) {
		EXPECT_NEAR(value, 128, 2);
	}
}

// Tests of the WebP module: lossless and lossy packs read back as the layout their alpha
// calls for, the quality and settings are clamped, damaged or foreign data is refused with
// its report, and files and textures are saved and loaded through the registries.

#include "modules/webp/image_loader_webp.h"
#include "modules/webp/register_types.h"
#include "modules/webp/resource_saver_webp.h"
#include "modules/webp/webp_common.h"

#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/core/io/image_test_helpers.h"
#include "tests/modules/image_codec_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

// Each test runs between its own initialize and uninitialize at scene level, so no test relies on
// a registration that another one left behind.
class WebPModule : public testing::Test {
protected:
	void SetUp() override { initialize_webp_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
	void TearDown() override { uninitialize_webp_module(MODULE_INITIALIZATION_LEVEL_SCENE); }
};

// Copies the bytes into a standard vector, which the test framework can compare and print whole.
// An empty input gives an empty vector.
std::vector<uint8_t> webp_bytes(const Vector<uint8_t> &p_bytes) {
	return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

} // namespace

TEST_F(WebPModule, LosslessPacksKeepEveryByteAndPickTheLayoutByAlpha) {
	struct Case {
		Image::Format source;
		Image::Format unpacked;
	};
	// WebP has no grey layout, so the L8 source is expected back as RGB8.
	const Case cases[] = {
		{ Image::FORMAT_RGB8, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RGBA8, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_L8, Image::FORMAT_RGB8 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.source).utf8().get_data());
		// An RGB8 row of 19 pixels is 57 bytes, not a multiple of four, so a mistake in row stride
		// or padding would shift the pixels and fail the comparison.
		Ref<Image> source = codec_gradient(19, 7, c.source);
		const Vector<uint8_t> packed = Image::webp_lossless_packer(source);
		// The RIFF header with its WEBP tag takes 12 bytes. The assertion ends the test on a
		// shorter result, before the comparison below reads the first four.
		ASSERT_GT(packed.size(), 12);
		EXPECT_EQ(memcmp(packed.ptr(), "RIFF", 4), 0);
		Ref<Image> unpacked = Image::webp_unpacker(packed);
		ASSERT_TRUE(unpacked.is_valid());
		EXPECT_EQ(unpacked->get_format(), c.unpacked);
		EXPECT_FALSE(unpacked->has_mipmaps());
		// Converted only after packing, so that the packer still sees the original format. A grey
		// value g becomes g, g, g here and can then be compared with the unpacked RGB8 bytes.
		source->convert(c.unpacked);
		EXPECT_EQ(image_test_data(unpacked), image_test_data(source));
	}

	// Opaque alpha is dropped; the colours under fully transparent pixels are kept.
	Ref<Image> opaque = codec_gradient(4, 4, Image::FORMAT_RGBA8);
	// Alpha 1.0 in every pixel makes the alpha channel redundant, although the source format still
	// has one.
	opaque->fill(Color(0.1, 0.8, 0.3, 1.0));
	EXPECT_EQ(Image::webp_unpacker(Image::webp_lossless_packer(opaque))->get_format(), Image::FORMAT_RGB8);
	// The first pixel is 200, 100, 50 with alpha 0. An encoder left free to rewrite invisible
	// colours could change those three bytes, and the comparison would fail.
	Ref<Image> hidden = image_test_make(2, 1, Image::FORMAT_RGBA8, { 200, 100, 50, 0, 1, 2, 3, 255 });
	EXPECT_EQ(image_test_data(Image::webp_unpacker(Image::webp_lossless_packer(hidden))), image_test_data(hidden));

	// Transparency in a format that is not 8-bit RGBA survives too.
	Ref<Image> floats = Image::create_empty(2, 2, false, Image::FORMAT_RGBAF);
	// Alpha 0.5 makes the image translucent, so the conversion from float to 8 bits has to go to
	// RGBA8. Going to RGB8 would lose the alpha without any error.
	floats->fill(Color(1, 0, 0, 0.5));
	EXPECT_EQ(Image::webp_unpacker(Image::webp_lossless_packer(floats))->get_format(), Image::FORMAT_RGBA8);

	// Only the first level of a mipmapped image is written.
	Ref<Image> mipmapped = codec_gradient(8, 8, Image::FORMAT_RGB8);
	// Taken before the mipmaps exist, so it holds just the base level: 8 x 8 pixels of 3 bytes,
	// 192 in all.
	const std::vector<uint8_t> level0 = image_test_data(mipmapped);
	mipmapped->generate_mipmaps();
	Ref<Image> unpacked = Image::webp_unpacker(Image::webp_lossless_packer(mipmapped));
	EXPECT_EQ(unpacked->get_width(), 8);
	EXPECT_EQ(image_test_data(unpacked), level0);
}

TEST_F(WebPModule, LossyPacksClampTheirQuality) {
	Ref<Image> source = codec_gradient(16, 16, Image::FORMAT_RGB8);
	const std::vector<uint8_t> best = webp_bytes(Image::webp_lossy_packer(source, 1.0f));
	const std::vector<uint8_t> worst = webp_bytes(Image::webp_lossy_packer(source, 0.0f));
	// Without this difference the two clamp checks below would also pass if the quality were
	// ignored altogether.
	EXPECT_NE(best, worst);
	// The same pixels at the same effective quality encode to the same bytes, so equality shows
	// that 1.5 acts as 1.0 and -0.2 as 0.0.
	EXPECT_EQ(webp_bytes(Image::webp_lossy_packer(source, 1.5f)), best);
	EXPECT_EQ(webp_bytes(Image::webp_lossy_packer(source, -0.2f)), worst);
	Ref<Image> unpacked = Image::webp_unpacker(image_test_bytes(best));
	ASSERT_TRUE(unpacked.is_valid());
	// Only the layout and the size are compared, because lossy coding may change the pixel values.
	EXPECT_EQ(unpacked->get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(unpacked->get_size(), source->get_size());
}

TEST_F(WebPModule, ReadsItsSettingsOnEveryPackAndClampsThem) {
	Ref<Image> source = codec_gradient(16, 16, Image::FORMAT_RGBA8);
	// The baseline has to be packed before the settings change.
	const std::vector<uint8_t> defaults = webp_bytes(Image::webp_lossless_packer(source));
	WithProjectSettings settings;
	settings->set("rendering/textures/webp_compression/lossless_compression_factor", 100.0f);
	settings->set("rendering/textures/webp_compression/compression_method", 6);
	// The module is not initialized again between the two packs, so a difference can only come
	// from settings read during the call.
	const std::vector<uint8_t> strongest = webp_bytes(Image::webp_lossless_packer(source));
	EXPECT_NE(strongest, defaults);
	// The encoder's ranges end at factor 100 and method 6. With 250 and 9 clamped to those ends,
	// the output must equal the strongest pack byte for byte.
	settings->set("rendering/textures/webp_compression/lossless_compression_factor", 250.0f);
	settings->set("rendering/textures/webp_compression/compression_method", 9);
	EXPECT_EQ(webp_bytes(Image::webp_lossless_packer(source)), strongest);
	settings.flush_changes();
}

TEST_F(WebPModule, RefusesWhatItCannotPackOrUnpack) {
	ErrorCapture capture;
	// An instantiated image without pixels meets the is_empty() half of the condition. The null
	// reference further down meets the is_null() half.
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_TRUE(Image::webp_lossy_packer(empty, 0.5f).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"p_image.is_null() || p_image->is_empty()\" is true. Returning: Vector<uint8_t>()");
	EXPECT_TRUE(Image::webp_lossless_packer(Ref<Image>()).is_empty());

	// Wider than any WebP can be.
	EXPECT_TRUE(Image::webp_lossless_packer(Image::create_empty(16384, 1, false, Image::FORMAT_RGB8)).is_empty());
	// WebP stores a side in 14 bits, so 16383 is the largest. This image is not empty and passes
	// the first check, then fails in the packing itself.
	EXPECT_EQ(capture.last().message, "WebP packing failed.");

	// A buffer without bytes stops at the size check, before any signature byte is read.
	EXPECT_TRUE(Image::webp_unpacker(Vector<uint8_t>()).is_null());
	EXPECT_EQ(capture.last().error, "Condition \"size <= 0\" is true. Returning: Ref<Image>()");
	// Sixteen bytes cover all the positions that the signature check reads, up to r[11], so the
	// refusal is about their values and not their number.
	const Vector<uint8_t> png_header = image_test_bytes({ 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' });
	EXPECT_TRUE(Image::webp_unpacker(png_header).is_null());
	EXPECT_EQ(capture.last().error, "Condition \"r[0] != 'R' || r[1] != 'I' || r[2] != 'F' || r[3] != 'F' || r[8] != 'W' || r[9] != 'E' || r[10] != 'B' || r[11] != 'P'\" is true. Returning: Ref<Image>()");
	// The first four letters match, but the data ends before the WEBP tag at bytes 8 to 11.
	EXPECT_TRUE(Image::webp_unpacker(image_test_bytes({ 'R', 'I', 'F', 'F' })).is_null());

	Vector<uint8_t> good = Image::webp_lossless_packer(codec_gradient(32, 32, Image::FORMAT_RGB8));
	Vector<uint8_t> header_only = good;
	// Twenty bytes are the 12-byte RIFF header plus one chunk's tag and size. The signature
	// passes, but no image data is left to take the dimensions from.
	header_only.resize(20);
	EXPECT_TRUE(Image::webp_unpacker(header_only).is_null());
	EXPECT_EQ(capture.last().message, "Error unpacking WebP image.");
	Vector<uint8_t> truncated = good;
	// Here the headers are whole and the dimensions can be read, so the failure comes later, in
	// the decoding, and has its own message.
	truncated.resize(good.size() - 20);
	EXPECT_TRUE(Image::webp_unpacker(truncated).is_null());
	EXPECT_EQ(capture.last().message, "Failed decoding WebP image.");

	// The buffer and its size are valid, which leaves the null image as the only reason for the
	// refusal.
	EXPECT_EQ(WebPCommon::webp_load_image_from_buffer(nullptr, good.ptr(), good.size()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Parameter \"p_image\" is null.");
}

TEST_F(WebPModule, LoadsFilesAndBuffersAndLeavesTheImageOnFailure) {
	Ref<Image> source = codec_gradient(9, 5, Image::FORMAT_RGBA8);
	// The false asks for lossless, so the quality of 0.75 must have no effect: the pixels are
	// compared for equality below.
	const Vector<uint8_t> webp = source->save_webp_to_buffer(false, 0.75f);
	Ref<Image> from_buffer;
	from_buffer.instantiate();
	ASSERT_EQ(from_buffer->load_webp_from_buffer(webp), OK);
	EXPECT_EQ(image_test_data(from_buffer), image_test_data(source));

	CodecTempPath file("picture.webp");
	ASSERT_EQ(source->save_webp(file.path), OK);
	// Saving with the default arguments must give the same bytes as the lossless buffer above.
	EXPECT_EQ(file.read(), webp);
	Ref<Image> from_file = Image::load_from_file(file.path);
	ASSERT_TRUE(from_file.is_valid());
	EXPECT_EQ(image_test_data(from_file), image_test_data(source));

	struct Case {
		const char *name;
		Vector<uint8_t> bytes;
		const char *report;
	};
	Vector<uint8_t> truncated = webp;
	truncated.resize(webp.size() / 2);
	const Case cases[] = {
		{ "empty", Vector<uint8_t>(), "Condition \"src_image_len == 0\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "not a WebP", image_test_bytes({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }), "Method/function failed. Returning: ERR_FILE_CORRUPT" },
		{ "truncated", truncated, "Failed decoding WebP image." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		CodecTempPath damaged("damaged.webp");
		damaged.write(c.bytes);
		// The single grey pixel 42 is a marker: a load that touched the image before failing would
		// replace it.
		Ref<Image> image = image_test_make(1, 1, Image::FORMAT_L8, { 42 });
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image(damaged.path, image), ERR_FILE_CORRUPT);
		// Takes the first report of the load, where the other tests take the newest, so reports
		// added afterwards by outer callers do not matter.
		const CapturedReport last = capture.reports().at(0);
		// A check without a message of its own leaves that text empty, and its condition text is
		// compared instead.
		EXPECT_EQ(last.message.empty() ? last.error : last.message, c.report);
		EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 42 });
	}
}

TEST_F(WebPModule, SavesTexturesLosslessAndEmptyImagesAsEmptyFiles) {
	Ref<ResourceSaverWebP> saver;
	saver.instantiate();
	Ref<Image> image = codec_gradient(12, 12, Image::FORMAT_RGB8);
	Ref<ImageTexture> texture = ImageTexture::create(image);
	EXPECT_TRUE(saver->recognize(texture));
	List<String> extensions;
	saver->get_recognized_extensions(texture, &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "webp");

	CodecTempPath file("texture.webp");
	// Goes through the saver registry and not the local saver, so it also depends on the
	// registration done in SetUp.
	ASSERT_EQ(ResourceSaver::save(texture, file.path), OK);
	Ref<Image> saved = Image::load_from_file(file.path);
	ASSERT_TRUE(saved.is_valid());
	EXPECT_EQ(image_test_data(saved), image_test_data(image));

	ErrorCapture capture;
	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_FALSE(saver->recognize(plain));
	// A direct call bypasses recognize(), so save() has to reject a resource that is no texture by
	// itself.
	EXPECT_EQ(saver->save(plain, file.path), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Can't save invalid texture as WebP.");
	// This one is a texture and passes the type check, but it has no image behind it, hence the
	// second message.
	EXPECT_EQ(saver->save(ImageTexture::create(Ref<Image>()), file.path), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Can't save empty texture as WebP.");

	Ref<Image> empty;
	empty.instantiate();
	// The packer reports the empty image and returns no bytes, yet the save succeeds. The file
	// still held the texture saved above, so reading nothing afterwards shows that it was
	// overwritten.
	EXPECT_EQ(ResourceSaverWebP::save_image(file.path, empty), OK);
	EXPECT_EQ(capture.last().error, "Condition \"p_image.is_null() || p_image->is_empty()\" is true. Returning: Vector<uint8_t>()");
	EXPECT_TRUE(file.read().is_empty());

	const String missing = OS::get_singleton()->get_temp_dir() + "/vexon_no_such_folder/x.webp";
	// The folder does not exist, so the file cannot be opened. Only failure is required here, not
	// a particular error code.
	EXPECT_NE(image->save_webp(missing), OK);
	EXPECT_EQ(capture.last().message, ("Can't save WebP at path: '" + missing + "'.").utf8().get_data());
}

// Tests of Image's codec entry points: what each memory load, save and compression answers
// with its hook missing, set, or refusing, and that hooks receive and hand back the data.

#include "core/io/image.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Clears every hook a test sets, so that the others see the engine's defaults.
struct HookReset {
	// Runs on every way out of a test, also when an ASSERT returns early. It clears only the hooks
	// named here, so a test that sets another one must add it to this list.
	~HookReset() {
		Image::_png_mem_loader_func = nullptr;
		Image::_tga_mem_loader_func = nullptr;
		Image::_svg_scalable_mem_loader_func = nullptr;
		Image::save_png_func = nullptr;
		Image::save_webp_func = nullptr;
		Image::save_webp_buffer_func = nullptr;
		Image::_image_compress_bc_func = nullptr;
		Image::_image_compress_bc_gpu_func = nullptr;
		Image::_image_compress_bptc_func = nullptr;
		Image::_image_compress_bptc_gpu_func = nullptr;
		Image::compress_with_gpu = true;
	}
};

Vector<uint8_t> hooks_bytes(std::initializer_list<uint8_t> p_bytes) {
	return image_test_bytes(std::vector<uint8_t>(p_bytes));
}

// A loader that makes a 1x1 L8 image of the first byte, or refuses bytes that start with 0.
Ref<Image> hooks_byte_loader(const uint8_t *p_data, int32_t) {
	// Reads the first byte without looking at the size. That holds because the load methods refuse
	// an empty buffer before they call a hook.
	if (p_data[0] == 0) {
		return Ref<Image>();
	}
	return image_test_make(1, 1, Image::FORMAT_L8, { p_data[0] });
}

// The hooks are plain function pointers and cannot capture anything, so what they receive is
// passed to the test through variables at namespace scope.
float hooks_last_scale = 0.0f;
int32_t hooks_last_size = 0;
Ref<Image> hooks_svg_loader(const uint8_t *p_data, int32_t p_size, float p_scale) {
	hooks_last_scale = p_scale;
	hooks_last_size = p_size;
	return hooks_byte_loader(p_data, p_size);
}

} // namespace

TEST(ImageCodecHooks, MemoryLoadsCheckSizeThenHook) {
	// This test sets no hook. It needs them to be null on entry, which the same guard in the other
	// tests provides.
	HookReset reset;
	struct Row {
		// A pointer to member lets one table drive loads that share a signature. The SVG load
		// takes text instead of bytes and is checked apart, below the loop.
		Error (Image::*load)(const Vector<uint8_t> &);
		Vector<uint8_t> bytes;
		Error result;
		const char *error;
		const char *message;
	};
	const Row rows[] = {
		{ &Image::load_png_from_buffer, Vector<uint8_t>(), ERR_INVALID_PARAMETER, "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER", "" },
		{ &Image::load_png_from_buffer, hooks_bytes({ 1 }), ERR_INVALID_PARAMETER, "Parameter \"p_loader\" is null.", "" },
		{ &Image::load_webp_from_buffer, hooks_bytes({ 1 }), ERR_INVALID_PARAMETER, "Parameter \"p_loader\" is null.", "" },
		// The optional modules name themselves before any look at the bytes.
		{ &Image::load_tga_from_buffer, Vector<uint8_t>(), ERR_UNAVAILABLE, "Parameter \"_tga_mem_loader_func\" is null.", "The TGA module isn't enabled. Recompile the Vexon editor or export template binary with the `module_tga_enabled=yes` SCons option." },
		{ &Image::load_bmp_from_buffer, hooks_bytes({ 1 }), ERR_UNAVAILABLE, "Parameter \"_bmp_mem_loader_func\" is null.", "The BMP module isn't enabled. Recompile the Vexon editor or export template binary with the `module_bmp_enabled=yes` SCons option." },
		{ &Image::load_ktx_from_buffer, hooks_bytes({ 1 }), ERR_UNAVAILABLE, "Parameter \"_ktx_mem_loader_func\" is null.", "The KTX module isn't enabled. Recompile the Vexon editor or export template binary with the `module_ktx_enabled=yes` SCons option." },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.error);
		// The image starts with a known pixel, so a load that failed after changing something
		// would show in the last check of the loop.
		Ref<Image> image = image_test_make(1, 1, Image::FORMAT_L8, { 9 });
		ErrorCapture capture;
		EXPECT_EQ((image.ptr()->*row.load)(row.bytes), row.result);
		// Exactly one report means that the first failing check returns. An empty PNG buffer stops
		// at the size and never gets as far as the missing loader.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, row.error);
		EXPECT_EQ(capture.last().message, row.message);
		EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 9 });
	}
	ErrorCapture capture;
	EXPECT_EQ(Ref<Image>(memnew(Image))->load_svg_from_string("<svg/>"), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().error, "Parameter \"_svg_scalable_mem_loader_func\" is null.");
}

TEST(ImageCodecHooks, MemoryLoadsAdoptTheHooksImage) {
	HookReset reset;
	// Both formats get the same loader, so the differences seen below come from the checks around
	// the hook and not from decoding.
	Image::_png_mem_loader_func = hooks_byte_loader;
	Image::_tga_mem_loader_func = hooks_byte_loader;
	Ref<Image> image = image_test_make(2, 1, Image::FORMAT_L8, { 9, 9 });
	{
		ErrorCapture capture;
		// Two bytes pass the size check, but the leading 0 makes the loader return a null image.
		// That becomes a parse error, and the old pixels stay.
		EXPECT_EQ(image->load_png_from_buffer(hooks_bytes({ 0, 1 })), ERR_PARSE_ERROR);
		EXPECT_EQ(capture.last().error, "Condition \"image.is_null()\" is true. Returning: ERR_PARSE_ERROR");
		EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 9, 9 }));
		// With the hook present the empty buffer gets as far as the size check, so the answer is
		// no longer ERR_UNAVAILABLE as in the table of the test before.
		EXPECT_EQ(image->load_tga_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	}
	EXPECT_EQ(image->load_png_from_buffer(hooks_bytes({ 42 })), OK);
	// The size goes from 2x1 to 1x1, so the image takes over the loaded dimensions as well as the
	// bytes.
	EXPECT_EQ(image->get_size(), Vector2i(1, 1));
	EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 42 });
	EXPECT_EQ(image->load_tga_from_buffer(hooks_bytes({ 43 })), OK);
	EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 43 });

	Image::_svg_scalable_mem_loader_func = hooks_svg_loader;
	EXPECT_EQ(image->load_svg_from_string("<svg/>", 2.5f), OK);
	// 2.5 has an exact float form, so the scale can be compared for equality.
	EXPECT_EQ(hooks_last_scale, 2.5f);
	EXPECT_EQ(hooks_last_size, 6); // The text's UTF-8 bytes, without a terminator.
	EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ '<' });
}

namespace {
int32_t hooks_saved_width = 0;
// Records the width so that the test can tell which image arrived: 3 for the shared one, 2 for the
// one on the stack.
Error hooks_save_png(const String &, const Ref<Image> &p_image) {
	hooks_saved_width = p_image->get_width();
	return OK;
}
// Takes any quality, so a refusal of 1.5 can only come from the check made before the hook is
// called.
Error hooks_save_webp(const String &, const Ref<Image> &, bool, float) {
	return OK;
}
// Returns one byte, so a result of size 1 shows that the buffer hook was reached.
Vector<uint8_t> hooks_save_webp_buffer(const Ref<Image> &, bool, float) {
	return hooks_bytes({ 7 });
}
} // namespace

TEST(ImageCodecHooks, SavesAnswerWithoutTheirHookAndCheckWebPQuality) {
	HookReset reset;
	const Ref<Image> image = image_test_make(3, 1, Image::FORMAT_L8, { 1, 2, 3 });
	{
		ErrorCapture capture;
		EXPECT_EQ(image->save_png("x.png"), ERR_UNAVAILABLE);
		EXPECT_EQ(image->save_jpg("x.jpg"), ERR_UNAVAILABLE);
		EXPECT_EQ(image->save_exr("x.exr"), ERR_UNAVAILABLE);
		EXPECT_EQ(image->save_webp("x.webp", true, 5.0f), ERR_UNAVAILABLE); // The hook is checked first.
		EXPECT_TRUE(image->save_png_to_buffer().is_empty());
		EXPECT_TRUE(image->save_exr_to_buffer().is_empty());
		EXPECT_TRUE(image->save_webp_to_buffer().is_empty());
		// A missing save hook is answered by the return value alone, an error code or an empty
		// buffer. The loads, by contrast, also report an error.
		EXPECT_EQ(capture.count(), 0u);
	}

	Image::save_png_func = hooks_save_png;
	EXPECT_EQ(image->save_png("x.png"), OK);
	EXPECT_EQ(hooks_saved_width, 3);
	// A stack image reaches the hook as a copy: nothing takes ownership of it.
	Image local(2, 2, false, Image::FORMAT_L8);
	EXPECT_EQ(local.save_png("x.png"), OK);
	EXPECT_EQ(hooks_saved_width, 2);

	Image::save_webp_func = hooks_save_webp;
	Image::save_webp_buffer_func = hooks_save_webp_buffer;
	ErrorCapture capture;
	// The quality matters only when the lossy flag is true; the same 1.5 passes further down with
	// the flag false.
	EXPECT_EQ(image->save_webp("x.webp", true, 1.5f), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f)\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "The WebP lossy quality was set to 1.500000, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).");
	// Comparisons with NaN are false, so the negated range test refuses it. A check written as
	// below 0 or above 1 would let it through.
	EXPECT_TRUE(image->save_webp_to_buffer(true, NAN).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f)\" is true. Returning: Vector<uint8_t>()");
	capture.clear();
	EXPECT_EQ(image->save_webp("x.webp", false, 1.5f), OK);
	// 1.0 is the inclusive upper end of the range and must be accepted.
	EXPECT_EQ(image->save_webp_to_buffer(true, 1.0f).size(), 1);
	EXPECT_EQ(capture.count(), 0u);
}

namespace {
// Starts at a value other than the one the test expects, so the later match proves that the hook
// ran.
Image::UsedChannels hooks_channels = Image::USED_CHANNELS_L;
// Returns nothing, so the OK that compress gives with this hook is decided by compress itself.
void hooks_compress_bc(Image *, Image::UsedChannels p_channels) {
	hooks_channels = p_channels;
}
int32_t hooks_gpu_calls = 0;
// Serves as both the S3TC and the BPTC GPU hook, so the counter adds up the calls of the two. Like
// the hook above, it leaves the image as it is, which lets the test compress one image again and
// again.
Error hooks_compress_gpu(Image *, Image::UsedChannels) {
	hooks_gpu_calls++;
	return OK;
}
} // namespace

TEST(ImageCodecHooks, CompressionChecksThenCallsTheModesHook) {
	HookReset reset;
	// The counters outlive the test; a repeated run must start them afresh.
	hooks_channels = Image::USED_CHANNELS_L;
	hooks_gpu_calls = 0;
	// The alpha is 255, so the pixel needs no alpha channel, and its three colours differ.
	// Detection should therefore answer RGB.
	Ref<Image> image = image_test_make(1, 1, Image::FORMAT_RGBA8, { 1, 2, 3, 255 });
	ErrorCapture capture;
	EXPECT_EQ(image->compress(Image::CompressMode(7)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Invalid compress mode.");
	// The sources have the values 0 to 2, so 3 is the first one outside.
	EXPECT_EQ(image->compress(Image::COMPRESS_S3TC, Image::CompressSource(3)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Invalid compress source.");
	EXPECT_EQ(Ref<Image>(memnew(Image))->compress(Image::COMPRESS_S3TC), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().error, "Condition \"data.is_empty()\" is true. Returning: ERR_INVALID_DATA");

	// Indexed by the mode's number, so the order must follow CompressMode. The five entries match
	// COMPRESS_MAX, which is 5.
	const char *null_reports[] = { "Parameter \"_image_compress_bc_func\" is null.", "Parameter \"_image_compress_etc1_func\" is null.",
		"Parameter \"_image_compress_etc2_func\" is null.", "Parameter \"_image_compress_bptc_func\" is null.", "Parameter \"_image_compress_astc_func\" is null." };
	// GPU compression is allowed during this loop but no GPU hook is set, so the S3TC and BPTC
	// modes fall through to the report about their ordinary hook.
	for (int32_t mode = 0; mode < Image::COMPRESS_MAX; mode++) {
		EXPECT_EQ(image->compress(Image::CompressMode(mode)), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.last().error, null_reports[mode]);
	}
	EXPECT_EQ(image->compress_from_channels(Image::COMPRESS_MAX, Image::USED_CHANNELS_RGB), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	capture.clear();
	EXPECT_EQ(image->compress_from_channels(Image::CompressMode(7), Image::USED_CHANNELS_RGB), OK);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);

	// The used channels come from the pixels; the GPU hook goes first when it is allowed.
	Image::_image_compress_bc_func = hooks_compress_bc;
	EXPECT_EQ(image->compress(Image::COMPRESS_S3TC), OK);
	EXPECT_EQ(hooks_channels, Image::USED_CHANNELS_RGB);
	Image::_image_compress_bc_gpu_func = hooks_compress_gpu;
	Image::_image_compress_bptc_gpu_func = hooks_compress_gpu;
	EXPECT_EQ(image->compress(Image::COMPRESS_S3TC), OK);
	// One call and an OK: the GPU hook's success settles the matter.
	EXPECT_EQ(hooks_gpu_calls, 1);
	// The GPU BPTC path takes only the float formats.
	EXPECT_EQ(image->compress(Image::COMPRESS_BPTC), ERR_UNAVAILABLE);
	// The count stays at 1 because RGBA8 skips the GPU hook. ERR_UNAVAILABLE then comes from the
	// BPTC hook that was never set.
	EXPECT_EQ(hooks_gpu_calls, 1);
	Ref<Image> floats = Image::create_empty(1, 1, false, Image::FORMAT_RGBAH);
	EXPECT_EQ(floats->compress(Image::COMPRESS_BPTC), OK);
	EXPECT_EQ(hooks_gpu_calls, 2);
	// Turning the switch off sends S3TC back to the ordinary hook although the GPU hook is still
	// set, so the count stays at 2.
	Image::compress_with_gpu = false;
	EXPECT_EQ(image->compress(Image::COMPRESS_S3TC), OK);
	EXPECT_EQ(hooks_gpu_calls, 2);
}

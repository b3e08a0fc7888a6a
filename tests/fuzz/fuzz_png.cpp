// Fuzz target for the PNG reader: the input is a PNG file, decoded as the loader decodes
// it (once as sRGB, once linear when the first byte says so), and also handed to the
// lossless unpacker behind its "PNG " prefix. A decoded image must be whole and in one of
// the four formats the reader produces, and must survive a write and a second read
// unchanged; a refused one must leave the target image as it was. Files whose header
// claims more than a few million pixels are skipped, so the fuzzer spends its time on
// decoding rather than on allocating (the size limits themselves are unit-tested).

#include "tests/fuzz/fuzz_support.h"

#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

constexpr uint64_t png_fuzz_max_pixels = 4 << 20;

uint32_t png_fuzz_u32(const uint8_t *p_bytes) {
	return (uint32_t(p_bytes[0]) << 24) | (uint32_t(p_bytes[1]) << 16) | (uint32_t(p_bytes[2]) << 8) | uint32_t(p_bytes[3]);
}

bool png_fuzz_whole(const Ref<Image> &p_image) {
	const Image::Format format = p_image->get_format();
	return !p_image->is_empty() && !p_image->has_mipmaps() &&
			(format == Image::FORMAT_L8 || format == Image::FORMAT_LA8 || format == Image::FORMAT_RGB8 || format == Image::FORMAT_RGBA8) &&
			p_image->get_data_size() == Image::get_data_size_for(p_image->get_width(), p_image->get_height(), format, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	if (p_size >= 24 && uint64_t(png_fuzz_u32(p_data + 16)) * png_fuzz_u32(p_data + 20) > png_fuzz_max_pixels) {
		return 0;
	}

	Ref<Image> image = memnew(Image(1, 1, false, Image::FORMAT_L8));
	const Vector<uint8_t> before = image->get_data();
	const bool force_linear = p_size > 0 && (p_data[0] & 1);
	const Error err = PNGDriverCommon::png_to_image(p_data, p_size, force_linear, image);
	if (err != OK) {
		FUZZ_CHECK(image->get_format() == Image::FORMAT_L8 && image->get_data() == before);
		return 0;
	}
	FUZZ_CHECK(png_fuzz_whole(image));

	Vector<uint8_t> written;
	FUZZ_CHECK(PNGDriverCommon::image_to_png(image, written) == OK);
	Ref<Image> again = ImageLoaderPNG::load_mem_png(written.ptr(), int32_t(written.size()));
	FUZZ_CHECK(again.is_valid() && again->get_format() == image->get_format() && again->get_data() == image->get_data());

	// The lossless unpacker reads the same data behind its prefix.
	Vector<uint8_t> packed;
	packed.resize(int64_t(p_size) + 4);
	memcpy(packed.ptrw(), "PNG ", 4);
	if (p_size > 0) {
		memcpy(packed.ptrw() + 4, p_data, p_size);
	}
	Ref<Image> unpacked = ImageLoaderPNG::lossless_unpack_png(packed);
	FUZZ_CHECK(unpacked.is_valid());
	if (!force_linear) {
		FUZZ_CHECK(unpacked->get_data() == image->get_data());
	}
	return 0;
}

// Fuzz target for the WebP reader: the input is a WebP file, decoded through the loader's
// buffer entry and through the unpacker of packed texture data, which must agree. A
// decoded image must be whole, RGB8 or RGBA8 without mipmaps, and must survive a lossless
// pack and unpack unchanged (small ones: no side over the encoder's 16383 pixels); a refused one must leave the target image as it was. Files
// claiming more than a few million pixels are skipped, so the fuzzer spends its time on
// decoding rather than on allocating.

#include "tests/fuzz/fuzz_support.h"

#include "modules/webp/webp_common.h"

#include <webp/decode.h>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	int width = 0;
	int height = 0;
	if (WebPGetInfo(p_data, p_size, &width, &height) && int64_t(width) * height > (4 << 20)) {
		return 0;
	}

	Ref<Image> image = memnew(Image(1, 1, false, Image::FORMAT_L8));
	const Vector<uint8_t> before = image->get_data();
	const Error err = WebPCommon::webp_load_image_from_buffer(image.ptr(), p_data, int64_t(p_size));

	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_size));
	if (p_size > 0) {
		memcpy(bytes.ptrw(), p_data, p_size);
	}
	const Ref<Image> unpacked = WebPCommon::_webp_unpack(bytes);

	if (err != OK) {
		FUZZ_CHECK(image->get_format() == Image::FORMAT_L8 && image->get_data() == before);
		FUZZ_CHECK(unpacked.is_null());
		return 0;
	}
	const Image::Format format = image->get_format();
	FUZZ_CHECK(format == Image::FORMAT_RGB8 || format == Image::FORMAT_RGBA8);
	FUZZ_CHECK(!image->has_mipmaps() && image->get_data_size() == Image::get_data_size_for(image->get_width(), image->get_height(), format, false));
	// The unpacker also wants the RIFF header at the very start.
	if (unpacked.is_valid()) {
		FUZZ_CHECK(unpacked->get_format() == format && unpacked->get_data() == image->get_data());
	}

	// The decoder takes widths one larger than the encoder can write; and encoding large
	// pictures would take the fuzzer's time from the decoder it is here for.
	if (image->get_width() > 16383 || image->get_height() > 16383 || int64_t(image->get_width()) * image->get_height() > 65536) {
		return 0;
	}
	const Ref<Image> round_trip = WebPCommon::_webp_unpack(WebPCommon::_webp_lossless_pack(image));
	FUZZ_CHECK(round_trip.is_valid());
	// Opaque RGBA comes back as RGB; compare in the packed image's own layout.
	Ref<Image> expected = image->duplicate();
	expected->convert(round_trip->get_format());
	FUZZ_CHECK(round_trip->get_data() == expected->get_data());
	return 0;
}

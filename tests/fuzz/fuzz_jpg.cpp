// Fuzz target for the JPEG reader: the input is a JPEG file, decoded as the loader decodes
// it. A decoded image must be whole, L8 or RGB8 without mipmaps, and must encode again; a
// refused one must leave the target image as it was. Files whose frame header claims more
// than a few million pixels are skipped, so the fuzzer spends its time on decoding rather
// than on allocating (the size limits themselves hold in the loader).

#include "tests/fuzz/fuzz_support.h"

#include "modules/jpg/image_loader_jpegd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

// Whether any start-of-frame marker in the data claims a large picture.
bool jpg_fuzz_claims_large_frame(const uint8_t *p_data, size_t p_size) {
	for (size_t i = 0; i + 8 < p_size; i++) {
		const uint8_t marker = p_data[i + 1];
		const bool frame = p_data[i] == 0xff && marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
		if (frame) {
			const uint64_t height = (uint64_t(p_data[i + 5]) << 8) | p_data[i + 6];
			const uint64_t width = (uint64_t(p_data[i + 7]) << 8) | p_data[i + 8];
			if (width * height > (4 << 20)) {
				return true;
			}
		}
	}
	return false;
}

class JPGFuzzDiscard : public JPGOutputStream {
public:
	bool put_buf(const uint8_t *, int64_t) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	if (jpg_fuzz_claims_large_frame(p_data, p_size)) {
		return 0;
	}

	Ref<Image> image = memnew(Image(1, 1, false, Image::FORMAT_RGBA8));
	const Vector<uint8_t> before = image->get_data();
	const Error err = decode_jpeg_buffer(image.ptr(), p_data, int64_t(p_size));
	if (err != OK) {
		FUZZ_CHECK(err == ERR_CANT_OPEN || err == ERR_FILE_CORRUPT);
		FUZZ_CHECK(image->get_format() == Image::FORMAT_RGBA8 && image->get_data() == before);
		return 0;
	}
	const Image::Format format = image->get_format();
	FUZZ_CHECK(format == Image::FORMAT_L8 || format == Image::FORMAT_RGB8);
	FUZZ_CHECK(!image->has_mipmaps() && image->get_data_size() == Image::get_data_size_for(image->get_width(), image->get_height(), format, false));
	JPGFuzzDiscard discard;
	FUZZ_CHECK(_jpgd_save_to_output_stream(&discard, image, 0.75f) == OK);
	return 0;
}

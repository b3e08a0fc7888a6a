// Fuzz target for the Radiance HDR reader: the first byte chooses whether linear colour is
// asked for, the rest is an HDR file read from memory as the loader reads any file. A
// loaded image must be a whole RGBE9995 picture; a refused one must leave the target
// image as it was.

#include "tests/fuzz/fuzz_image_loader.h"

#include "modules/hdr/image_loader_hdr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	const bool force_linear = (input.take_byte() & 1) != 0;

	Ref<Image> image;
	const Error err = fuzz_image_load(Ref<ImageFormatLoader>(memnew(ImageLoaderHDR)), input.rest(), input.rest_size(), force_linear ? ImageFormatLoader::FLAG_FORCE_LINEAR : ImageFormatLoader::FLAG_NONE, image);
	if (err == OK) {
		FUZZ_CHECK(image->get_format() == Image::FORMAT_RGBE9995 && !image->has_mipmaps());
		FUZZ_CHECK(image->get_data_size() == int64_t(image->get_width()) * image->get_height() * 4);
	}
	return 0;
}

// Fuzz target for the TGA reader: the input is a TGA file, read from memory as the loader
// reads any file. A loaded image must be a whole RGBA8 picture of the header's size; a
// refused one must leave the target image as it was. The memory hook must agree with the
// loader on whether the file loads.

#include "tests/fuzz/fuzz_image_loader.h"

#include "modules/tga/image_loader_tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();

	Ref<Image> image;
	const Error err = fuzz_image_load(Ref<ImageFormatLoader>(memnew(ImageLoaderTGA)), p_data, p_size, ImageFormatLoader::FLAG_NONE, image);
	if (err == OK) {
		FUZZ_CHECK(image->get_format() == Image::FORMAT_RGBA8 && !image->has_mipmaps());
		FUZZ_CHECK(p_size >= 18 && image->get_width() == (p_data[12] | (p_data[13] << 8)) && image->get_height() == (p_data[14] | (p_data[15] << 8)));
		FUZZ_CHECK(image->get_data_size() == int64_t(image->get_width()) * image->get_height() * 4);
	}
	fuzz_image_check_hook(_tga_mem_loader_func, p_data, p_size, err, image);
	return 0;
}

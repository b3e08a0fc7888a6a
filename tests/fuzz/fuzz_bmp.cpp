// Fuzz target for the BMP reader: the input is a BMP file, read from memory as the loader
// reads any file. A loaded image must be a whole RGBA8 picture of the header's size; a
// refused one must leave the target image as it was. The memory hook must agree with the
// loader on whether the file loads.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "modules/bmp/image_loader_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();

	Ref<FileAccessMemory> file;
	file.instantiate();
	file->open_custom(p_data, p_size);
	Ref<Image> image = memnew(Image(1, 1, false, Image::FORMAT_L8));
	const Vector<uint8_t> before = image->get_data();
	Ref<ImageLoaderBMP> loader;
	loader.instantiate();
	const Error err = loader->load_image(image, file, ImageFormatLoader::FLAG_NONE, 1.0f);
	if (err != OK) {
		FUZZ_CHECK(image->get_format() == Image::FORMAT_L8 && image->get_data() == before);
	} else {
		FUZZ_CHECK(image->get_format() == Image::FORMAT_RGBA8 && !image->has_mipmaps());
		FUZZ_CHECK(p_size > 54 && image->get_width() == int32_t(p_data[18] | (p_data[19] << 8) | (p_data[20] << 16) | (uint32_t(p_data[21]) << 24)));
		FUZZ_CHECK(image->get_data_size() == int64_t(image->get_width()) * image->get_height() * 4);
	}
	if (p_size <= size_t(INT32_MAX)) {
		const Ref<Image> hooked = _bmp_mem_loader_func(p_data, int32_t(p_size));
		FUZZ_CHECK(hooked.is_valid() == (err == OK));
		FUZZ_CHECK(hooked.is_null() || hooked->get_data() == image->get_data());
	}
	return 0;
}

// Fuzz target for the Radiance HDR reader: the first byte chooses whether linear colour is
// asked for, the rest is an HDR file read from memory as the loader reads any file. A
// loaded image must be a whole RGBE9995 picture; a refused one must leave the target
// image as it was.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "modules/hdr/image_loader_hdr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	const bool force_linear = (input.take_byte() & 1) != 0;

	Ref<FileAccessMemory> file;
	file.instantiate();
	file->open_custom(input.rest(), input.rest_size());
	Ref<Image> image = memnew(Image(1, 1, false, Image::FORMAT_L8));
	const Vector<uint8_t> before = image->get_data();
	Ref<ImageLoaderHDR> loader;
	loader.instantiate();
	const Error err = loader->load_image(image, file, force_linear ? ImageFormatLoader::FLAG_FORCE_LINEAR : ImageFormatLoader::FLAG_NONE, 1.0f);
	if (err != OK) {
		FUZZ_CHECK(image->get_format() == Image::FORMAT_L8 && image->get_data() == before);
	} else {
		FUZZ_CHECK(image->get_format() == Image::FORMAT_RGBE9995 && !image->has_mipmaps());
		FUZZ_CHECK(image->get_data_size() == int64_t(image->get_width()) * image->get_height() * 4);
	}
	return 0;
}

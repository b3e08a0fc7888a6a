// Fuzz target for the KTX reader (KTX 1 and KTX 2, supercompressed levels included): the
// input is a KTX file, read from memory as the loader reads any file, up to its image
// (making the texture resource itself belongs to the scene's classes). A read file must
// give a whole image whose data is exactly what Image stores for its shape, with OK; a
// refused one gives no image and leaves the error value as it was.

#include "tests/fuzz/fuzz_image_loader.h"

#include "modules/ktx/texture_loader_ktx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();

	const Ref<FileAccess> file = fuzz_memory_file(p_data, p_size);
	Error err = ERR_BUG;
	const Ref<Image> image = ResourceFormatKTX::load_from_file_access(file, &err);
	if (image.is_null()) {
		FUZZ_CHECK(err == ERR_BUG);
		return 0;
	}
	FUZZ_CHECK(err == OK && !image->is_empty());
	FUZZ_CHECK(image->get_data_size() == Image::get_data_size_for(image->get_width(), image->get_height(), image->get_format(), image->has_mipmaps()));
	return 0;
}

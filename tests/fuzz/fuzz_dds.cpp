// Fuzz target for the DDS reader: the input is a DDS file, read from memory as the loader
// reads any file, up to the images of its layers (making the texture resource itself
// belongs to the scene's classes). A read file must give at least one layer, every layer
// a whole image of the header's size in one format, mipmapped alike; a refused file must
// give no images.

#include "tests/fuzz/fuzz_image_loader.h"

#include "modules/dds/texture_loader_dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();

	const Ref<FileAccess> file = fuzz_memory_file(p_data, p_size);
	ResourceFormatDDS::Layers layers;
	const Error err = ResourceFormatDDS::load_layers(file, "fuzz.dds", layers);
	if (err != OK) {
		FUZZ_CHECK(layers.images.is_empty());
		return 0;
	}
	FUZZ_CHECK(!layers.images.is_empty());
	FUZZ_CHECK(layers.kind != ResourceFormatDDS::KIND_CUBE || layers.images.size() % 6 == 0);
	const Ref<Image> first = layers.images[0];
	for (int64_t i = 0; i < layers.images.size(); i++) {
		const Ref<Image> &image = layers.images[i];
		FUZZ_CHECK(image.is_valid() && !image->is_empty());
		FUZZ_CHECK(uint32_t(image->get_width()) == layers.width && uint32_t(image->get_height()) == layers.height);
		FUZZ_CHECK(image->get_format() == first->get_format() && image->has_mipmaps() == (layers.mipmaps > 1));
		FUZZ_CHECK(image->get_data_size() == Image::get_data_size_for(image->get_width(), image->get_height(), image->get_format(), image->has_mipmaps()));
	}
	return 0;
}

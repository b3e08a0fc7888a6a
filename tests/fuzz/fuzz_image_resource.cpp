// Fuzz target for the ".image" resource reader: the magic, the length-prefixed extension
// text and the embedded file all come from the input, served from memory by the memory file
// layer. Two format loaders stand in for codecs: "raw" reads a width byte, a height byte, a
// format byte and the pixel bytes into an Image (so the embedded bytes reach Image's own
// checks), and "skip" refuses every file. Beyond never crashing or leaking, a load returns
// a resource exactly when it reports OK, and that resource is a consistent Image.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/io/image_loader.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

class FuzzRawImageLoader : public ImageFormatLoader {
public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<LoaderFlags>, float) override {
		const int32_t width = p_file->get_8() % 33;
		const int32_t height = p_file->get_8() % 33;
		const Image::Format format = Image::Format(p_file->get_8() % (Image::FORMAT_MAX + 2));
		const uint64_t left = p_file->get_length() - p_file->get_position();
		Vector<uint8_t> pixels;
		if (pixels.resize(int64_t(left)) != OK) {
			return ERR_OUT_OF_MEMORY;
		}
		if (left > 0) {
			p_file->get_buffer(pixels.ptrw(), left);
		}
		p_image->set_data(width, height, false, format, pixels);
		return p_image->is_empty() ? ERR_FILE_CORRUPT : OK;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("raw"); }
};

class FuzzSkippingImageLoader : public ImageFormatLoader {
public:
	Error load_image(Ref<Image>, Ref<FileAccess>, BitField<LoaderFlags>, float) override { return ERR_FILE_UNRECOGNIZED; }
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("skip"); }
};

void image_resource_fuzz_stop() {
	ImageLoader::remove_all_format_loaders();
	FileAccessMemory::cleanup();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_FILESYSTEM);
		ImageLoader::add_format_loader(Ref<ImageFormatLoader>(memnew(FuzzRawImageLoader)));
		ImageLoader::add_format_loader(Ref<ImageFormatLoader>(memnew(FuzzSkippingImageLoader)));
		atexit(image_resource_fuzz_stop);
		started = true;
	}
	Vector<uint8_t> bytes;
	bytes.resize(Vector<uint8_t>::Size(p_size));
	for (size_t i = 0; i < p_size; i++) {
		bytes.set(Vector<uint8_t>::Size(i), p_data[i]);
	}
	const String path = "fuzzed.image";
	FileAccessMemory::register_file(path, bytes);

	ResourceFormatLoaderImage reader;
	Error err = ERR_BUG;
	const Ref<Resource> resource = reader.load(path, "", &err);
	FUZZ_CHECK((err == OK) == resource.is_valid());
	if (resource.is_valid()) {
		const Image *image = Object::cast_to<Image>(resource.ptr());
		FUZZ_CHECK(image != nullptr);
		FUZZ_CHECK(image->get_data_size() == Image::get_data_size_for(image->get_width(), image->get_height(), image->get_format(), image->has_mipmaps()));
	}
	return 0;
}

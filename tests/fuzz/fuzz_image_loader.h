#pragma once
// What the fuzz targets of the image and texture loaders share: the input is read from
// memory as a loader reads any file, into a small image that a refused file must leave as
// it was, and a codec's Image buffer hook must agree with its loader on the same bytes.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/io/image_loader.h"

#include <cstdint>

// The input as a file, read in place from its start.
inline Ref<FileAccess> fuzz_memory_file(const uint8_t *p_data, size_t p_size) {
	Ref<FileAccessMemory> file;
	file.instantiate();
	file->open_custom(p_data, p_size);
	return file;
}

// Loads p_size bytes at p_data through p_loader into r_image, a fresh 1x1 L8 image, and
// checks that a refused file left it untouched. Returns the loader's answer.
inline Error fuzz_image_load(const Ref<ImageFormatLoader> &p_loader, const uint8_t *p_data, size_t p_size, BitField<ImageFormatLoader::LoaderFlags> p_flags, Ref<Image> &r_image) {
	const Ref<FileAccess> file = fuzz_memory_file(p_data, p_size);
	r_image = memnew(Image(1, 1, false, Image::FORMAT_L8));
	const Vector<uint8_t> before = r_image->get_data();
	const Error err = p_loader->load_image(r_image, file, p_flags, 1.0f);
	if (err != OK) {
		FUZZ_CHECK(r_image->get_format() == Image::FORMAT_L8 && r_image->get_data() == before);
	}
	return err;
}

// Checks that p_hook gives an image for the same bytes exactly when the loader did
// (p_err), with the loader's pixels. The hook takes a 32-bit size: longer inputs are skipped.
inline void fuzz_image_check_hook(Image::ImageMemLoadFunc p_hook, const uint8_t *p_data, size_t p_size, Error p_err, const Ref<Image> &p_image) {
	if (p_size > size_t(INT32_MAX)) {
		return;
	}
	const Ref<Image> hooked = p_hook(p_data, int32_t(p_size));
	FUZZ_CHECK(hooked.is_valid() == (p_err == OK));
	FUZZ_CHECK(hooked.is_null() || hooked->get_data() == p_image->get_data());
}

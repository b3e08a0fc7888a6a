#pragma once
// Small builders shared by the Image tests: images from literal bytes and their bytes back
// as std::vector, so that a table row can state a whole buffer.

#include "core/io/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

inline Vector<uint8_t> image_test_bytes(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> out;
	out.resize(int64_t(p_bytes.size()));
	if (!p_bytes.empty()) {
		memcpy(out.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return out;
}

inline Ref<Image> image_test_make(int32_t p_width, int32_t p_height, Image::Format p_format, const std::vector<uint8_t> &p_bytes, bool p_mipmaps = false) {
	Ref<Image> image = Image::create_from_data(p_width, p_height, p_mipmaps, p_format, image_test_bytes(p_bytes));
	EXPECT_FALSE(image->is_empty()) << "the test's bytes do not fit the shape";
	return image;
}

inline std::vector<uint8_t> image_test_data(const Ref<Image> &p_image) {
	const Vector<uint8_t> data = p_image->get_data();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

// Pixel bytes of one pixel of level 0.
inline std::vector<uint8_t> image_test_pixel(const Ref<Image> &p_image, int32_t p_x, int32_t p_y) {
	const int32_t size = Image::get_format_pixel_bytes(p_image->get_format());
	const uint8_t *p = p_image->ptr() + (int64_t(p_y) * p_image->get_width() + p_x) * size;
	return std::vector<uint8_t>(p, p + size);
}

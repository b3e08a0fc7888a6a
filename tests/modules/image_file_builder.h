#pragma once
// Builds image files byte by byte for the loader tests (TGA, BMP, HDR, DDS, KTX), so that
// each test states its fixture field by field, and loads such bytes through a scratch file
// the way the engine loads a file from disk.

#include "core/io/image_loader.h"

#include "tests/modules/image_codec_test_helpers.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class ImageFileBytes {
public:
	std::vector<uint8_t> bytes;

	ImageFileBytes &u8(uint32_t p_value) {
		bytes.push_back(uint8_t(p_value));
		return *this;
	}
	ImageFileBytes &u16(uint32_t p_value) {
		return u8(p_value & 0xff).u8((p_value >> 8) & 0xff);
	}
	ImageFileBytes &u16be(uint32_t p_value) {
		return u8((p_value >> 8) & 0xff).u8(p_value & 0xff);
	}
	ImageFileBytes &u32(uint32_t p_value) {
		return u16(p_value & 0xffff).u16(p_value >> 16);
	}
	ImageFileBytes &u64(uint64_t p_value) {
		return u32(uint32_t(p_value)).u32(uint32_t(p_value >> 32));
	}
	ImageFileBytes &data(const std::vector<uint8_t> &p_bytes) {
		bytes.insert(bytes.end(), p_bytes.begin(), p_bytes.end());
		return *this;
	}
	ImageFileBytes &text(const std::string &p_text) {
		bytes.insert(bytes.end(), p_text.begin(), p_text.end());
		return *this;
	}
	ImageFileBytes &fill(size_t p_count, uint8_t p_value) {
		bytes.insert(bytes.end(), p_count, p_value);
		return *this;
	}
	// Overwrites a little-endian 32-bit word at p_offset.
	void put_u32(size_t p_offset, uint32_t p_value) {
		for (int32_t i = 0; i < 4; i++) {
			bytes.at(p_offset + size_t(i)) = uint8_t(p_value >> (8 * i));
		}
	}
	size_t size() const { return bytes.size(); }

	Vector<uint8_t> vector() const {
		Vector<uint8_t> out;
		out.resize(int64_t(bytes.size()));
		if (!bytes.empty()) {
			memcpy(out.ptrw(), bytes.data(), bytes.size());
		}
		return out;
	}
};

// Writes p_bytes to a scratch file named p_name and loads it through ImageLoader into
// p_image, as ImageLoader::load_image does for any path.
inline Error image_file_load(const char *p_name, const std::vector<uint8_t> &p_bytes, Ref<Image> p_image,
		BitField<ImageFormatLoader::LoaderFlags> p_flags = ImageFormatLoader::FLAG_NONE) {
	CodecTempPath file(p_name);
	ImageFileBytes builder;
	builder.bytes = p_bytes;
	file.write(builder.vector());
	return ImageLoader::load_image(file.path, p_image, Ref<FileAccess>(), p_flags);
}

// A 1x1 L8 image holding 42: the target a refused load must leave as it was.
inline Ref<Image> image_file_sentinel() {
	Vector<uint8_t> data;
	data.push_back(42);
	return Image::create_from_data(1, 1, false, Image::FORMAT_L8, data);
}

inline bool image_file_is_sentinel(const Ref<Image> &p_image) {
	return p_image->get_format() == Image::FORMAT_L8 && p_image->get_width() == 1 && p_image->get_data_size() == 1 && p_image->ptr()[0] == 42;
}

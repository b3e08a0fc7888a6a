#pragma once
// Fixtures shared by the tests of the image codecs: a scratch file path that removes its
// file, a gradient image with every channel varying, and a stand-in for the engine's
// ImageTexture (the scene class the savers write), answering the two calls they make.

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/os/os.h"

#include <atomic>
#include <filesystem>
#include <string>

// A path in the temporary folder, unique to the test run; the file is removed at the end.
struct CodecTempPath {
	String path;
	explicit CodecTempPath(const char *p_name) {
		static std::atomic<int32_t> counter(0);
		path = OS::get_singleton()->get_temp_dir() + "/vexon_codec_" + String::num_uint64(OS::get_singleton()->get_ticks_usec()) + "_" + uitos(uint64_t(counter++)) + "_" + p_name;
	}
	~CodecTempPath() {
		std::error_code ec;
		std::filesystem::remove(std::filesystem::u8path(path.utf8().get_data()), ec);
	}
	Vector<uint8_t> read() const { return FileAccess::get_file_as_bytes(path); }
	void write(const Vector<uint8_t> &p_bytes) const {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
		if (f.is_valid()) {
			f->store_buffer(p_bytes);
		}
	}
};

// p_width × p_height pixels of p_format (an 8-bit format) whose bytes follow x, y and the
// channel, so that a swapped channel or row shows.
inline Ref<Image> codec_gradient(int32_t p_width, int32_t p_height, Image::Format p_format) {
	const int32_t channels = Image::get_format_pixel_bytes(p_format);
	Vector<uint8_t> data;
	data.resize(int64_t(p_width) * p_height * channels);
	uint8_t *w = data.ptrw();
	for (int32_t y = 0; y < p_height; y++) {
		for (int32_t x = 0; x < p_width; x++) {
			for (int32_t c = 0; c < channels; c++) {
				*w++ = uint8_t((x * 255 / MAX(p_width - 1, 1) + y * 7 + c * 60) & 0xff);
			}
		}
	}
	return Image::create_from_data(p_width, p_height, false, p_format, data);
}

// The saver-facing face of ImageTexture: its size and its image, through method calls.
class ImageTexture : public Resource {
	VXCLASS(ImageTexture, Resource);
	Ref<Image> image;

protected:
	static void _bind_methods() {
		ClassDB::bind_method("get_width", &ImageTexture::get_width);
		ClassDB::bind_method("get_image", &ImageTexture::get_image);
		ClassDB::bind_method("set_image", &ImageTexture::set_image);
	}

public:
	int32_t get_width() const { return image.is_valid() ? image->get_width() : 0; }
	Ref<Image> get_image() const { return image; }
	// How the texture loaders fill the texture they instantiate by name.
	void set_image(const Ref<Image> &p_image) { image = p_image; }
	static Ref<ImageTexture> create(const Ref<Image> &p_image) {
		ClassDB::register_class<ImageTexture>();
		Ref<ImageTexture> texture;
		texture.instantiate();
		texture->image = p_image;
		return texture;
	}
};

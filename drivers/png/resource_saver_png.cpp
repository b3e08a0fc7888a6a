// Saving PNG files. A texture is written through its image; an image is converted to PNG
// bytes in memory first, so that a conversion failure never leaves a half-written file.
//
// The texture classes live above this driver, so a texture is recognised by its class name
// in the class database and its size and image are asked for through the object's method
// calls ("get_width", "get_image"), the same calls scripts make.

#include "drivers/png/resource_saver_png.h"

#include "drivers/png/png_driver_common.h"

#include "core/io/file_access.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

namespace {

bool png_saver_is_image_texture(const Ref<Resource> &p_resource) {
	return p_resource.is_valid() && p_resource->is_class("ImageTexture");
}

// An ImageTexture as far as saving needs it, reached through its method calls.
class PNGSaverTexture {
	Ref<Resource> resource;

	Variant _call(const char *p_method) const {
		Callable::CallError call_error;
		return resource->callp(StringName(p_method), nullptr, 0, call_error);
	}

public:
	explicit PNGSaverTexture(const Ref<Resource> &p_resource) :
		resource(png_saver_is_image_texture(p_resource) ? p_resource : Ref<Resource>()) {}
	bool is_null() const { return resource.is_null(); }
	const PNGSaverTexture *operator->() const { return this; }
	int32_t get_width() const { return _call("get_width"); }
	Ref<Image> get_image() const { return Ref<Image>(Object::cast_to<Image>(static_cast<Object *>(_call("get_image")))); }
};

} // namespace

Error ResourceSaverPNG::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	(void)p_flags;
	const PNGSaverTexture texture(p_resource);
	ERR_FAIL_COND_V_MSG(texture.is_null(), ERR_INVALID_PARAMETER, "Can't save invalid texture as PNG.");
	ERR_FAIL_COND_V_MSG(!texture->get_width(), ERR_INVALID_PARAMETER, "Can't save empty texture as PNG.");
	return save_image(p_path, texture->get_image());
}

Error ResourceSaverPNG::save_image(const String &p_path, const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	Error err = PNGDriverCommon::image_to_png(p_img, buffer);
	ERR_FAIL_COND_V_MSG(err, err, "Can't convert image to PNG.");
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save PNG at path: '%s'.", p_path));

	// A refused write is a failure too, even when the file keeps no error state for it.
	const bool stored = buffer.is_empty() || file->store_buffer(buffer.ptr(), uint64_t(buffer.size()));
	if (!stored || (file->get_error() != OK && file->get_error() != ERR_FILE_EOF)) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Vector<uint8_t> ResourceSaverPNG::save_image_to_buffer(const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	const Error err = PNGDriverCommon::image_to_png(p_img, buffer);
	ERR_FAIL_COND_V_MSG(err, Vector<uint8_t>(), "Can't convert image to PNG.");
	return buffer;
}

bool ResourceSaverPNG::recognize(const Ref<Resource> &p_resource) const {
	return png_saver_is_image_texture(p_resource);
}

void ResourceSaverPNG::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (png_saver_is_image_texture(p_resource)) {
		p_extensions->push_back("png");
	}
}

ResourceSaverPNG::ResourceSaverPNG() {
	Image::save_png_func = &save_image;
	Image::save_png_buffer_func = &save_image_to_buffer;
}

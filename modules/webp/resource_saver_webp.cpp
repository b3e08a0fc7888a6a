// Saving WebP files. The image is packed in memory first and then written in one piece.
//
// The texture classes live above this module, so a texture is recognised by its class name
// in the class database and its size and image are asked for through the object's method
// calls ("get_width", "get_image"), the same calls scripts make.

#include "modules/webp/resource_saver_webp.h"

#include "modules/webp/webp_common.h"

#include "core/io/file_access.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

namespace {

bool webp_saver_is_image_texture(const Ref<Resource> &p_resource) {
	return p_resource.is_valid() && p_resource->is_class("ImageTexture");
}

// An ImageTexture as far as saving needs it, reached through its method calls.
class WebPSaverTexture {
	Ref<Resource> resource;

	Variant _call(const char *p_method) const {
		Callable::CallError call_error;
		return resource->callp(StringName(p_method), nullptr, 0, call_error);
	}

public:
	explicit WebPSaverTexture(const Ref<Resource> &p_resource) :
		resource(webp_saver_is_image_texture(p_resource) ? p_resource : Ref<Resource>()) {}
	bool is_null() const { return resource.is_null(); }
	const WebPSaverTexture *operator->() const { return this; }
	int32_t get_width() const { return _call("get_width"); }
	Ref<Image> get_image() const { return Ref<Image>(Object::cast_to<Image>(static_cast<Object *>(_call("get_image")))); }
};

} // namespace

Error ResourceSaverWebP::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	(void)p_flags;
	const WebPSaverTexture texture(p_resource);
	ERR_FAIL_COND_V_MSG(texture.is_null(), ERR_INVALID_PARAMETER, "Can't save invalid texture as WebP.");
	ERR_FAIL_COND_V_MSG(!texture->get_width(), ERR_INVALID_PARAMETER, "Can't save empty texture as WebP.");
	return save_image(p_path, texture->get_image(), false, 0.75f);
}

Error ResourceSaverWebP::save_image(const String &p_path, const Ref<Image> &p_img, bool p_lossy, float p_quality) {
	// An empty pack (already reported) is written as an empty file.
	const Vector<uint8_t> buffer = save_image_to_buffer(p_img, p_lossy, p_quality);
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save WebP at path: '%s'.", p_path));

	// A refused write is a failure too, even when the file keeps no error state for it.
	const bool stored = buffer.is_empty() || file->store_buffer(buffer.ptr(), uint64_t(buffer.size()));
	if (!stored || (file->get_error() != OK && file->get_error() != ERR_FILE_EOF)) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Vector<uint8_t> ResourceSaverWebP::save_image_to_buffer(const Ref<Image> &p_img, bool p_lossy, float p_quality) {
	if (p_lossy) {
		return WebPCommon::_webp_lossy_pack(p_img, p_quality);
	}
	return WebPCommon::_webp_lossless_pack(p_img);
}

bool ResourceSaverWebP::recognize(const Ref<Resource> &p_resource) const {
	return webp_saver_is_image_texture(p_resource);
}

void ResourceSaverWebP::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (webp_saver_is_image_texture(p_resource)) {
		p_extensions->push_back("webp");
	}
}

ResourceSaverWebP::ResourceSaverWebP() {
	Image::save_webp_func = &save_image;
	Image::save_webp_buffer_func = &save_image_to_buffer;
}

#pragma once
// ResourceSaverWebP: writes an ImageTexture as a lossless ".webp" file, and fills the WebP
// save hooks of Image (to a file, to a byte buffer; lossy or lossless). Creating the saver
// installs the hooks; they stay installed after it is released.

#include "core/io/image.h"
#include "core/io/resource_saver.h"

class ResourceSaverWebP : public ResourceFormatSaver {
	VXCLASS(ResourceSaverWebP, ResourceFormatSaver);

public:
	// p_quality 0..1 counts only when p_lossy is set.
	static Error save_image(const String &p_path, const Ref<Image> &p_img, bool p_lossy = false, float p_quality = 0.75f);
	static Vector<uint8_t> save_image_to_buffer(const Ref<Image> &p_img, bool p_lossy = false, float p_quality = 0.75f);

	// Always lossless; p_flags are ignored.
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceSaverWebP();
};

#pragma once
// ResourceSaverPNG: writes an ImageTexture as a ".png" file, and fills the PNG save hooks of
// Image (to a file, to a byte buffer). Creating the saver installs the hooks; they stay
// installed after it is released.

#include "core/io/image.h"
#include "core/io/resource_saver.h"

class ResourceSaverPNG : public ResourceFormatSaver {
	VXCLASS(ResourceSaverPNG, ResourceFormatSaver);

public:
	static Error save_image(const String &p_path, const Ref<Image> &p_img);
	static Vector<uint8_t> save_image_to_buffer(const Ref<Image> &p_img);

	// p_flags are ignored.
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceSaverPNG();
};

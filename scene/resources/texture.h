#pragma once
// Texture and Texture2D: the base classes of every texture resource, reduced to what the
// viewport's texture needs today: the size and image queries that concrete textures answer.
// Drawing, the script interface and the other texture kinds come with the texture issue.

#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/math/vector2.h"

class Texture : public Resource {
	VXCLASS(Texture, Resource);
};

class Texture2D : public Texture {
	VXCLASS(Texture2D, Texture);

public:
	virtual int32_t get_width() const { return 0; }
	virtual int32_t get_height() const { return 0; }
	virtual Size2 get_size() const { return Size2(get_width(), get_height()); }
	virtual bool has_alpha() const { return true; }
	virtual Ref<Image> get_image() const { return Ref<Image>(); }
};

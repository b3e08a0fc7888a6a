#pragma once
// CanvasTexture: a texture for 2D drawing that bundles a diffuse texture with an optional
// normal map and specular map, specular shading parameters and its own texture filter and
// repeat. It owns one canvas texture in the rendering server and mirrors every property to
// it as it is set; to the rest of the engine it is a plain Texture2D whose RID is that
// canvas texture and whose size, alpha and image are its diffuse texture's.
//
// Canvas textures never nest: a canvas texture is refused as a channel of another.

#include "core/math/color.h"
#include "scene/main/canvas_item.h"
#include "scene/resources/texture.h"

class CanvasTexture : public Texture2D {
	VXCLASS(CanvasTexture, Texture2D);

	Ref<Texture2D> diffuse_texture;
	Ref<Texture2D> normal_texture;
	Ref<Texture2D> specular_texture;
	Color specular_color = Color(1, 1, 1, 1);
	float specular_shininess = 1.0;
	RID canvas_texture;
	// Sent to the server as they are: PARENT_NODE (0) is the server's DEFAULT.
	CanvasItem::TextureFilter texture_filter = CanvasItem::TEXTURE_FILTER_PARENT_NODE;
	CanvasItem::TextureRepeat texture_repeat = CanvasItem::TEXTURE_REPEAT_PARENT_NODE;

protected:
	static void _bind_methods();

public:
	void set_diffuse_texture(const Ref<Texture2D> &p_diffuse);
	Ref<Texture2D> get_diffuse_texture() const { return diffuse_texture; }
	void set_normal_texture(const Ref<Texture2D> &p_normal);
	Ref<Texture2D> get_normal_texture() const { return normal_texture; }
	void set_specular_texture(const Ref<Texture2D> &p_specular);
	Ref<Texture2D> get_specular_texture() const { return specular_texture; }
	void set_specular_color(const Color &p_color);
	Color get_specular_color() const { return specular_color; }
	void set_specular_shininess(float p_shininess);
	float get_specular_shininess() const { return specular_shininess; }
	void set_texture_filter(CanvasItem::TextureFilter p_filter);
	CanvasItem::TextureFilter get_texture_filter() const { return texture_filter; }
	void set_texture_repeat(CanvasItem::TextureRepeat p_repeat);
	CanvasItem::TextureRepeat get_texture_repeat() const { return texture_repeat; }

	RID get_rid() const override { return canvas_texture; }
	int32_t get_width() const override;
	int32_t get_height() const override;
	bool is_pixel_opaque(int32_t p_x, int32_t p_y) const override;
	bool has_alpha() const override;
	Ref<Image> get_image() const override;

	CanvasTexture();
	~CanvasTexture() override;
};

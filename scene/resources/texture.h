#pragma once
// Texture and Texture2D: the base classes of every texture resource, reduced to what the
// viewport's texture and 2D drawing need today: the size and image queries that concrete
// textures answer, and drawing the texture into a canvas item by its RID. The script
// interface and the other texture kinds come with the texture issue.

#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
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
	virtual bool is_pixel_opaque(int32_t p_x, int32_t p_y) const {
		(void)p_x;
		(void)p_y;
		return true;
	}
	virtual bool has_alpha() const { return true; }
	// Record the texture into a canvas item: whole at a position with its own size,
	// stretched or tiled over a rectangle, or a source region of it into a rectangle.
	virtual void draw(RID p_canvas_item, const Point2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const;
	virtual void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const;
	virtual void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const;
	virtual Ref<Image> get_image() const { return Ref<Image>(); }
};

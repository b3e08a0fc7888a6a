// AtlasTexture: draws its region of the atlas. Without an atlas nothing is drawn.

#include "scene/resources/atlas_texture.h"

void AtlasTexture::draw(RID p_canvas_item, const Point2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	if (atlas.is_valid()) {
		atlas->draw_rect_region(p_canvas_item, Rect2(p_pos, region.size), region, p_modulate, p_transpose);
	}
}

void AtlasTexture::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	(void)p_tile; // A region is stretched, never tiled: the atlas around it would show.
	if (atlas.is_valid()) {
		atlas->draw_rect_region(p_canvas_item, p_rect, region, p_modulate, p_transpose);
	}
}

void AtlasTexture::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	if (atlas.is_valid()) {
		const Rect2 source(region.position + p_src_rect.position, p_src_rect.size);
		atlas->draw_rect_region(p_canvas_item, p_rect, source.intersection(region), p_modulate, p_transpose, p_clip_uv);
	}
}

// Texture2D: drawing by RID. A texture kind that draws differently (an atlas region, an
// animation) overrides these.

#include "scene/resources/texture.h"

#include "servers/rendering_server.h"

// Turns each draw call into one rectangle command on the rendering server, recorded for the given
// canvas item with this texture's RID. Nothing is kept here between calls. This variant takes its
// extent from the virtual get_size, so a texture that leaves width and height at 0 gives an empty
// rectangle.
void Texture2D::draw(RID p_canvas_item, const Point2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, Rect2(p_pos, get_size()), get_rid(), false, p_modulate, p_transpose);
}

void Texture2D::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, p_rect, get_rid(), p_tile, p_modulate, p_transpose);
}

// p_src_rect picks the part of the texture and p_rect where it lands; both are passed on without
// clamping.
void Texture2D::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	RenderingServer::get_singleton()->canvas_item_add_texture_rect_region(p_canvas_item, p_rect, get_rid(), p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

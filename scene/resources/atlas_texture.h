#pragma once
// AtlasTexture: a region of another texture (its atlas) that stands as a texture of its own,
// reduced to what 2D drawing needs today: the atlas, the region, the region's size, and
// drawing the region. Margins, filtering of the edges and the script interface come with the
// texture issue.

#include "scene/resources/texture.h"

class AtlasTexture : public Texture2D {
	VXCLASS(AtlasTexture, Texture2D);

	Ref<Texture2D> atlas;
	Rect2 region; // In pixels of the atlas.

public:
	void set_atlas(const Ref<Texture2D> &p_atlas) { atlas = p_atlas; }
	Ref<Texture2D> get_atlas() const { return atlas; }
	void set_region(const Rect2 &p_region) { region = p_region; }
	Rect2 get_region() const { return region; }

	int32_t get_width() const override { return int32_t(region.size.x); }
	int32_t get_height() const override { return int32_t(region.size.y); }
	// The atlas's server texture: what is drawn is a region of it.
	RID get_rid() const override { return atlas.is_valid() ? atlas->get_rid() : RID(); }
	void draw(RID p_canvas_item, const Point2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const override;
};

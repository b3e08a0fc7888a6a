// Viewport render-target settings: each setter checks its range where it has one, compares
// with the stored value where a repeated set must not reach the server again, stores, and
// forwards the value to the rendering-server viewport. Most values pass unchanged (the
// server's enums have the same numbers); the texture defaults, the VRS modes and the shadow
// atlas subdivisions are translated here.

#include "scene/main/viewport.h"

#include "scene/resources/texture.h"
#include "servers/rendering_server.h"

namespace {
// The server is looked up anew on each call and may be null. A setter then still stores its value
// and only skips the sending.
RenderingServer *viewport_settings_rs() {
	return RenderingServer::get_singleton();
}

// Shadows per quadrant for each subdivision value.
constexpr int32_t viewport_quadrant_cells[Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_MAX] = { 0, 1, 4, 16, 64, 256, 1024 };

// The numbers on the two sides are matched by name here, not by a cast. LINEAR has no case of its
// own: it takes the default branch, as an out-of-range value would.
RS::CanvasItemTextureFilter viewport_texture_filter_to_server(Viewport::DefaultCanvasItemTextureFilter p_filter) {
	switch (p_filter) {
		case Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST:
			return RS::CANVAS_ITEM_TEXTURE_FILTER_NEAREST;
		case Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS:
			return RS::CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS;
		case Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS:
			return RS::CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS;
		default:
			return RS::CANVAS_ITEM_TEXTURE_FILTER_LINEAR;
	}
}

// DISABLED is served by the default branch, so a value without a case turns repeat off instead of
// reaching the server as a raw number.
RS::CanvasItemTextureRepeat viewport_texture_repeat_to_server(Viewport::DefaultCanvasItemTextureRepeat p_repeat) {
	switch (p_repeat) {
		case Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED:
			return RS::CANVAS_ITEM_TEXTURE_REPEAT_ENABLED;
		case Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR:
			return RS::CANVAS_ITEM_TEXTURE_REPEAT_MIRROR;
		default:
			return RS::CANVAS_ITEM_TEXTURE_REPEAT_DISABLED;
	}
}

// Only the modes the server knows pass as themselves; anything else switches VRS off.
int32_t viewport_vrs_to_server(int32_t p_mode) {
	// Both the VRS mode and the VRS update mode go through here: 1 and 2 stay as they are, while 3
	// or -1 becomes 0.
	return p_mode == 1 || p_mode == 2 ? p_mode : 0;
}
} // namespace

// m_call is a whole server call with its arguments, pasted after the arrow, so the arguments are
// evaluated only when a server exists. It expands to a bare if block and the semicolon at each use
// is an empty statement; before an else it would need braces around it.
#define VEXON_VIEWPORT_SEND(m_call)          \
	if (viewport_settings_rs() != nullptr) { \
		viewport_settings_rs()->m_call;      \
	}

void Viewport::set_transparent_background(bool p_enable) {
	// There is no comparison with the old value here, so a repeated set is sent again.
	transparent_bg = p_enable;
	VEXON_VIEWPORT_SEND(viewport_set_transparent_background(viewport_rid, p_enable));
}

void Viewport::set_use_hdr_2d(bool p_enable) {
	use_hdr_2d = p_enable;
	VEXON_VIEWPORT_SEND(viewport_set_use_hdr_2d(viewport_rid, p_enable));
}

void Viewport::set_msaa_2d(MSAA p_msaa) {
	// The range check comes before the store and the cast below: a negative value or MSAA_MAX and
	// above is reported, and both the member and the server keep the old setting.
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	if (msaa_2d == p_msaa) {
		return;
	}
	msaa_2d = p_msaa;
	VEXON_VIEWPORT_SEND(viewport_set_msaa_2d(viewport_rid, RS::ViewportMSAA(p_msaa)));
}

void Viewport::set_msaa_3d(MSAA p_msaa) {
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	if (msaa_3d == p_msaa) {
		return;
	}
	msaa_3d = p_msaa;
	VEXON_VIEWPORT_SEND(viewport_set_msaa_3d(viewport_rid, RS::ViewportMSAA(p_msaa)));
}

void Viewport::set_screen_space_aa(ScreenSpaceAA p_screen_space_aa) {
	ERR_FAIL_INDEX(p_screen_space_aa, SCREEN_SPACE_AA_MAX);
	if (screen_space_aa == p_screen_space_aa) {
		return;
	}
	screen_space_aa = p_screen_space_aa;
	VEXON_VIEWPORT_SEND(viewport_set_screen_space_aa(viewport_rid, RS::ViewportScreenSpaceAA(p_screen_space_aa)));
}

void Viewport::set_use_taa(bool p_use_taa) {
	if (use_taa == p_use_taa) {
		return;
	}
	use_taa = p_use_taa;
	VEXON_VIEWPORT_SEND(viewport_set_use_taa(viewport_rid, p_use_taa));
}

void Viewport::set_use_debanding(bool p_use_debanding) {
	if (use_debanding == p_use_debanding) {
		return;
	}
	use_debanding = p_use_debanding;
	VEXON_VIEWPORT_SEND(viewport_set_use_debanding(viewport_rid, p_use_debanding));
}

void Viewport::set_use_occlusion_culling(bool p_enable) {
	if (use_occlusion_culling == p_enable) {
		return;
	}
	use_occlusion_culling = p_enable;
	VEXON_VIEWPORT_SEND(viewport_set_use_occlusion_culling(viewport_rid, p_enable));
	// Reached only when the value really changed, but also without a server, since the macro
	// guards nothing beyond its own call.
	notify_property_list_changed();
}

void Viewport::set_debug_draw(DebugDraw p_debug_draw) {
	debug_draw = p_debug_draw;
	VEXON_VIEWPORT_SEND(viewport_set_debug_draw(viewport_rid, RS::ViewportDebugDraw(p_debug_draw)));
}

int32_t Viewport::get_render_info(RenderInfoType p_type, RenderInfo p_info) {
	// Render statistics have no copy in the viewport, so without a server there is nothing to
	// return but an error and 0.
	ERR_FAIL_NULL_V(viewport_settings_rs(), 0);
	return viewport_settings_rs()->viewport_get_render_info(viewport_rid, RS::ViewportRenderInfoType(p_type), RS::ViewportRenderInfo(p_info));
}

void Viewport::set_scaling_3d_mode(Scaling3DMode p_scaling_3d_mode) {
	if (scaling_3d_mode == p_scaling_3d_mode) {
		return;
	}
	scaling_3d_mode = p_scaling_3d_mode;
	VEXON_VIEWPORT_SEND(viewport_set_scaling_3d_mode(viewport_rid, RS::ViewportScaling3DMode(p_scaling_3d_mode)));
}

void Viewport::set_scaling_3d_scale(float p_scaling_3d_scale) {
	// The member holds the clamped scale and the same number is sent, so getter and server agree:
	// 3.0 becomes 2.0 and 0.0 becomes 0.1. The clamp works in double to match its two literals.
	scaling_3d_scale = float(CLAMP(double(p_scaling_3d_scale), 0.1, 2.0));
	VEXON_VIEWPORT_SEND(viewport_set_scaling_3d_scale(viewport_rid, scaling_3d_scale));
}

void Viewport::set_fsr_sharpness(float p_fsr_sharpness) {
	// The comparison sees the argument before it is limited. With 0 stored, -1 counts as a change,
	// is raised to 0 below and sent once more.
	if (fsr_sharpness == p_fsr_sharpness) {
		return;
	}
	fsr_sharpness = MAX(0.0f, p_fsr_sharpness);
	VEXON_VIEWPORT_SEND(viewport_set_fsr_sharpness(viewport_rid, fsr_sharpness));
}

void Viewport::set_texture_mipmap_bias(float p_texture_mipmap_bias) {
	// This is an exact float comparison, so even the smallest difference is stored and sent.
	if (texture_mipmap_bias == p_texture_mipmap_bias) {
		return;
	}
	texture_mipmap_bias = p_texture_mipmap_bias;
	VEXON_VIEWPORT_SEND(viewport_set_texture_mipmap_bias(viewport_rid, p_texture_mipmap_bias));
}

void Viewport::set_anisotropic_filtering_level(AnisotropicFiltering p_anisotropic_filtering_level) {
	if (anisotropic_filtering_level == p_anisotropic_filtering_level) {
		return;
	}
	anisotropic_filtering_level = p_anisotropic_filtering_level;
	VEXON_VIEWPORT_SEND(viewport_set_anisotropic_filtering_level(viewport_rid, RS::ViewportAnisotropicFiltering(p_anisotropic_filtering_level)));
}

void Viewport::set_mesh_lod_threshold(float p_pixels) {
	mesh_lod_threshold = p_pixels;
	VEXON_VIEWPORT_SEND(viewport_set_mesh_lod_threshold(viewport_rid, p_pixels));
}

void Viewport::set_positional_shadow_atlas_size(int32_t p_size) {
	positional_shadow_atlas_size = p_size;
	// The server takes atlas size and depth in one call, so this setter and the 16-bit one each
	// send the pair, with the other's half read from its member.
	VEXON_VIEWPORT_SEND(viewport_set_positional_shadow_atlas_size(viewport_rid, positional_shadow_atlas_size, positional_shadow_atlas_16_bits));
}

void Viewport::set_positional_shadow_atlas_16_bits(bool p_16_bits) {
	if (positional_shadow_atlas_16_bits == p_16_bits) {
		return;
	}
	// Must be stored before the call below, which reads the member and not the argument.
	positional_shadow_atlas_16_bits = p_16_bits;
	VEXON_VIEWPORT_SEND(viewport_set_positional_shadow_atlas_size(viewport_rid, positional_shadow_atlas_size, positional_shadow_atlas_16_bits));
}

void Viewport::set_positional_shadow_atlas_quadrant_subdiv(int32_t p_quadrant, PositionalShadowAtlasQuadrantSubdiv p_subdiv) {
	// Both checks protect array accesses: the quadrant, 0 to 3, indexes the stored settings, and
	// the subdivision indexes the table of cell counts.
	ERR_FAIL_INDEX(p_quadrant, 4);
	ERR_FAIL_INDEX(p_subdiv, SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
	if (positional_shadow_atlas_quadrant_subdiv[p_quadrant] == p_subdiv) {
		return;
	}
	positional_shadow_atlas_quadrant_subdiv[p_quadrant] = p_subdiv;
	// The member keeps the enum value while the server gets the number of shadows: subdivision
	// value 3 is sent as 16, value 6 as 1024.
	VEXON_VIEWPORT_SEND(viewport_set_positional_shadow_atlas_quadrant_subdivision(viewport_rid, p_quadrant, viewport_quadrant_cells[p_subdiv]));
}

Viewport::PositionalShadowAtlasQuadrantSubdiv Viewport::get_positional_shadow_atlas_quadrant_subdiv(int32_t p_quadrant) const {
	// A bad quadrant gives the same answer as a disabled one; only the reported error tells them
	// apart.
	ERR_FAIL_INDEX_V(p_quadrant, 4, SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
	return positional_shadow_atlas_quadrant_subdiv[p_quadrant];
}

void Viewport::set_sdf_oversize(SDFOversize p_sdf_oversize) {
	ERR_FAIL_INDEX(p_sdf_oversize, SDF_OVERSIZE_MAX);
	sdf_oversize = p_sdf_oversize;
	// Oversize and scale share one server call, so changing either resends the other from its
	// member.
	VEXON_VIEWPORT_SEND(viewport_set_sdf_oversize_and_scale(viewport_rid, RS::ViewportSDFOversize(sdf_oversize), RS::ViewportSDFScale(sdf_scale)));
}

void Viewport::set_sdf_scale(SDFScale p_sdf_scale) {
	ERR_FAIL_INDEX(p_sdf_scale, SDF_SCALE_MAX);
	sdf_scale = p_sdf_scale;
	VEXON_VIEWPORT_SEND(viewport_set_sdf_oversize_and_scale(viewport_rid, RS::ViewportSDFOversize(sdf_oversize), RS::ViewportSDFScale(sdf_scale)));
}

void Viewport::set_snap_2d_transforms_to_pixel(bool p_enable) {
	snap_2d_transforms_to_pixel = p_enable;
	VEXON_VIEWPORT_SEND(viewport_set_snap_2d_transforms_to_pixel(viewport_rid, p_enable));
}

void Viewport::set_snap_2d_vertices_to_pixel(bool p_enable) {
	snap_2d_vertices_to_pixel = p_enable;
	VEXON_VIEWPORT_SEND(viewport_set_snap_2d_vertices_to_pixel(viewport_rid, p_enable));
}

void Viewport::set_canvas_cull_mask(uint32_t p_canvas_cull_mask) {
	canvas_cull_mask = p_canvas_cull_mask;
	VEXON_VIEWPORT_SEND(viewport_set_canvas_cull_mask(viewport_rid, canvas_cull_mask));
}

void Viewport::set_canvas_cull_mask_bit(uint32_t p_layer, bool p_enable) {
	// Layers count from 0 to 31. Shifting a 32-bit value by 32 or more is undefined in C++, so the
	// check must stay ahead of the shifts.
	ERR_FAIL_UNSIGNED_INDEX(p_layer, 32);
	if (p_enable) {
		// With mask 5 (layers 0 and 2), enabling layer 1 gives 7; disabling it again gives 5.
		// Other layers are untouched.
		canvas_cull_mask |= (1u << p_layer);
	} else {
		canvas_cull_mask &= ~(1u << p_layer);
	}
	// The server takes the whole mask, not one bit, and gets it even when the bit already had the
	// wanted value.
	VEXON_VIEWPORT_SEND(viewport_set_canvas_cull_mask(viewport_rid, canvas_cull_mask));
}

bool Viewport::get_canvas_cull_mask_bit(uint32_t p_layer) const {
	ERR_FAIL_UNSIGNED_INDEX_V(p_layer, 32, false);
	// With mask 5, layer 2 tests 5 & 4 and is true, while layer 1 tests 5 & 2 and is false.
	return (canvas_cull_mask & (1u << p_layer)) != 0;
}

void Viewport::set_default_canvas_item_texture_filter(DefaultCanvasItemTextureFilter p_filter) {
	ERR_FAIL_INDEX(p_filter, DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX);
	if (default_canvas_item_texture_filter == p_filter) {
		return;
	}
	default_canvas_item_texture_filter = p_filter;
	// The setter has already refused the MAX value, so the translation's default branch stands for
	// LINEAR here.
	VEXON_VIEWPORT_SEND(viewport_set_default_canvas_item_texture_filter(viewport_rid, viewport_texture_filter_to_server(p_filter)));
}

void Viewport::set_default_canvas_item_texture_repeat(DefaultCanvasItemTextureRepeat p_repeat) {
	ERR_FAIL_INDEX(p_repeat, DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX);
	if (default_canvas_item_texture_repeat == p_repeat) {
		return;
	}
	default_canvas_item_texture_repeat = p_repeat;
	VEXON_VIEWPORT_SEND(viewport_set_default_canvas_item_texture_repeat(viewport_rid, viewport_texture_repeat_to_server(p_repeat)));
}

void Viewport::set_disable_3d(bool p_disable) {
	disable_3d = p_disable;
	VEXON_VIEWPORT_SEND(viewport_set_disable_3d(viewport_rid, p_disable));
}

void Viewport::set_use_xr(bool p_use_xr) {
	if (use_xr == p_use_xr) {
		return;
	}
	use_xr = p_use_xr;
	RenderingServer *rs = viewport_settings_rs();
	if (rs == nullptr) {
		return;
	}
	// The server learns the new XR state first; the size is sent only afterwards, and only when XR
	// was switched off.
	rs->viewport_set_use_xr(viewport_rid, use_xr);
	if (!use_xr) {
		// Size changes were held back while XR sized the target: send the current one.
		if (size_allocated) {
			rs->viewport_set_size(viewport_rid, size.x, size.y);
		} else {
			// Without an allocated size the server is given 0 by 0, not the stored size, which
			// would claim a target the viewport does not have.
			rs->viewport_set_size(viewport_rid, 0, 0);
		}
		// The XR interface's override textures of the render target are cleared here once
		// the renderer's texture storage offers overrides.
		rs->viewport_get_render_target(viewport_rid);
	}
}

void Viewport::set_vrs_mode(VRSMode p_vrs_mode) {
	// The member keeps the requested number; only the value sent is reduced to what the server
	// knows. A stored 3 therefore reads back as 3 while the server has 0.
	vrs_mode = int32_t(p_vrs_mode);
	VEXON_VIEWPORT_SEND(viewport_set_vrs_mode(viewport_rid, RS::ViewportVRSMode(viewport_vrs_to_server(vrs_mode))));
	// Runs on every call, as an unchanged mode is not filtered out above.
	notify_property_list_changed();
}

void Viewport::set_vrs_update_mode(VRSUpdateMode p_vrs_update_mode) {
	vrs_update_mode = int32_t(p_vrs_update_mode);
	// An update mode other than 1 or 2 is sent as 0, while the member keeps the number it was
	// given.
	VEXON_VIEWPORT_SEND(viewport_set_vrs_update_mode(viewport_rid, RS::ViewportVRSUpdateMode(viewport_vrs_to_server(vrs_update_mode))));
}

void Viewport::set_vrs_texture(const Ref<Texture2D> &p_texture) {
	// Holding the reference keeps the texture alive while the server works with its RID. A null
	// texture is allowed: it drops the old reference and sends an empty RID.
	vrs_texture = p_texture;
	VEXON_VIEWPORT_SEND(viewport_set_vrs_texture(viewport_rid, p_texture.is_valid() ? p_texture->get_rid() : RID()));
}

Ref<Texture2D> Viewport::get_vrs_texture() const {
	return vrs_texture;
}

#undef VEXON_VIEWPORT_SEND

// Viewport render-target settings: which calls reach the rendering server, translated how,
// when a repeated value is sent again, and the range errors.

#include "tests/scene/main/viewport_server_test_helpers.h"

#include <functional>

namespace {

// Each test changes settings on a SubViewport and compares the rendering server calls, recorded as
// text, with the exact lines expected. Reading the record also empties it, so each comparison
// covers only what happened since the last one, and RIDs are numbered anew in each. The viewport
// is created after the base fixture is set up and freed before that is torn down, so it lives
// wholly within it. Calls made while constructing it are forgotten before a test begins.
class ViewportRenderingTest : public ViewportServerTest {
protected:
	SubViewport *viewport = nullptr;

	void SetUp() override {
		ViewportServerTest::SetUp();
		viewport = memnew(SubViewport);
		forget_calls();
	}
	void TearDown() override {
		memdelete(viewport);
		ViewportServerTest::TearDown();
	}
};

// One setter with what it should send. The setter runs twice on the same viewport, so the second
// text tells the two kinds apart: the same line again for a setter that always sends, an empty
// text for one that first compares with the stored value.
struct SettingCase {
	const char *what;
	std::function<void(Viewport *)> set;
	const char *sent;		// The calls of one set; "" when nothing is sent.
	const char *sent_again; // The calls of the same set repeated.
};

TEST_F(ViewportRenderingTest, SettersSendTheirValueAlwaysOrOnChange) {
	// Some rows show a value changed on its way to the server: a sharpness of -1.0 is sent as 0.0,
	// VRSMode(5) as 0, and clearing bit 3 of a full mask gives 4294967295 - 8 = 4294967287. Others
	// show two settings sharing one call, where changing one sends the stored other along: turning
	// 16 bits off sends the atlas size 2048 with it, and the SDF rows each send 1 for the half
	// they don't set. The controls snapping row sends nothing at all.
	const SettingCase cases[] = {
		{ "transparent_bg", [](Viewport *v) { v->set_transparent_background(false); }, "viewport_set_transparent_background(rid1, false)\n", "viewport_set_transparent_background(rid1, false)\n" },
		{ "use_hdr_2d", [](Viewport *v) { v->set_use_hdr_2d(true); }, "viewport_set_use_hdr_2d(rid1, true)\n", "viewport_set_use_hdr_2d(rid1, true)\n" },
		{ "msaa_2d", [](Viewport *v) { v->set_msaa_2d(Viewport::MSAA_4X); }, "viewport_set_msaa_2d(rid1, 2)\n", "" },
		{ "msaa_3d", [](Viewport *v) { v->set_msaa_3d(Viewport::MSAA_8X); }, "viewport_set_msaa_3d(rid1, 3)\n", "" },
		{ "screen_space_aa", [](Viewport *v) { v->set_screen_space_aa(Viewport::SCREEN_SPACE_AA_FXAA); }, "viewport_set_screen_space_aa(rid1, 1)\n", "" },
		{ "use_taa", [](Viewport *v) { v->set_use_taa(true); }, "viewport_set_use_taa(rid1, true)\n", "" },
		{ "use_debanding", [](Viewport *v) { v->set_use_debanding(true); }, "viewport_set_use_debanding(rid1, true)\n", "" },
		{ "use_occlusion_culling", [](Viewport *v) { v->set_use_occlusion_culling(true); }, "viewport_set_use_occlusion_culling(rid1, true)\n", "" },
		{ "debug_draw", [](Viewport *v) { v->set_debug_draw(Viewport::DEBUG_DRAW_OVERDRAW); }, "viewport_set_debug_draw(rid1, 3)\n", "viewport_set_debug_draw(rid1, 3)\n" },
		{ "scaling_3d_mode", [](Viewport *v) { v->set_scaling_3d_mode(Viewport::SCALING_3D_MODE_FSR); }, "viewport_set_scaling_3d_mode(rid1, 1)\n", "" },
		{ "scaling_3d_scale", [](Viewport *v) { v->set_scaling_3d_scale(1.5f); }, "viewport_set_scaling_3d_scale(rid1, 1.5)\n", "viewport_set_scaling_3d_scale(rid1, 1.5)\n" },
		{ "fsr_sharpness", [](Viewport *v) { v->set_fsr_sharpness(-1.0f); }, "viewport_set_fsr_sharpness(rid1, 0.0)\n", "viewport_set_fsr_sharpness(rid1, 0.0)\n" },
		{ "texture_mipmap_bias", [](Viewport *v) { v->set_texture_mipmap_bias(0.5f); }, "viewport_set_texture_mipmap_bias(rid1, 0.5)\n", "" },
		{ "anisotropic_filtering_level", [](Viewport *v) { v->set_anisotropic_filtering_level(Viewport::ANISOTROPY_16X); }, "viewport_set_anisotropic_filtering_level(rid1, 4)\n", "" },
		{ "mesh_lod_threshold", [](Viewport *v) { v->set_mesh_lod_threshold(2.0f); }, "viewport_set_mesh_lod_threshold(rid1, 2.0)\n", "viewport_set_mesh_lod_threshold(rid1, 2.0)\n" },
		{ "positional_shadow_atlas_size", [](Viewport *v) { v->set_positional_shadow_atlas_size(4096); }, "viewport_set_positional_shadow_atlas_size(rid1, 4096, true)\n", "viewport_set_positional_shadow_atlas_size(rid1, 4096, true)\n" },
		{ "positional_shadow_atlas_16_bits", [](Viewport *v) { v->set_positional_shadow_atlas_16_bits(false); }, "viewport_set_positional_shadow_atlas_size(rid1, 2048, false)\n", "" },
		{ "quadrant", [](Viewport *v) { v->set_positional_shadow_atlas_quadrant_subdiv(2, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1024); }, "viewport_set_positional_shadow_atlas_quadrant_subdivision(rid1, 2, 1024)\n", "" },
		{ "sdf_oversize", [](Viewport *v) { v->set_sdf_oversize(Viewport::SDF_OVERSIZE_200_PERCENT); }, "viewport_set_sdf_oversize_and_scale(rid1, 3, 1)\n", "viewport_set_sdf_oversize_and_scale(rid1, 3, 1)\n" },
		{ "sdf_scale", [](Viewport *v) { v->set_sdf_scale(Viewport::SDF_SCALE_25_PERCENT); }, "viewport_set_sdf_oversize_and_scale(rid1, 1, 2)\n", "viewport_set_sdf_oversize_and_scale(rid1, 1, 2)\n" },
		{ "snap_2d_transforms", [](Viewport *v) { v->set_snap_2d_transforms_to_pixel(true); }, "viewport_set_snap_2d_transforms_to_pixel(rid1, true)\n", "viewport_set_snap_2d_transforms_to_pixel(rid1, true)\n" },
		{ "snap_2d_vertices", [](Viewport *v) { v->set_snap_2d_vertices_to_pixel(true); }, "viewport_set_snap_2d_vertices_to_pixel(rid1, true)\n", "viewport_set_snap_2d_vertices_to_pixel(rid1, true)\n" },
		{ "snap_controls", [](Viewport *v) { v->set_snap_controls_to_pixels(false); }, "", "" },
		{ "canvas_cull_mask", [](Viewport *v) { v->set_canvas_cull_mask(5); }, "viewport_set_canvas_cull_mask(rid1, 5)\n", "viewport_set_canvas_cull_mask(rid1, 5)\n" },
		{ "cull_mask_bit", [](Viewport *v) { v->set_canvas_cull_mask_bit(3, false); }, "viewport_set_canvas_cull_mask(rid1, 4294967287)\n", "viewport_set_canvas_cull_mask(rid1, 4294967287)\n" },
		{ "filter nearest mipmaps", [](Viewport *v) { v->set_default_canvas_item_texture_filter(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS); }, "viewport_set_default_canvas_item_texture_filter(rid1, 3)\n", "" },
		{ "filter linear mipmaps", [](Viewport *v) { v->set_default_canvas_item_texture_filter(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS); }, "viewport_set_default_canvas_item_texture_filter(rid1, 4)\n", "" },
		{ "filter nearest", [](Viewport *v) { v->set_default_canvas_item_texture_filter(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST); }, "viewport_set_default_canvas_item_texture_filter(rid1, 1)\n", "" },
		{ "repeat mirror", [](Viewport *v) { v->set_default_canvas_item_texture_repeat(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR); }, "viewport_set_default_canvas_item_texture_repeat(rid1, 3)\n", "" },
		{ "disable_3d", [](Viewport *v) { v->set_disable_3d(true); }, "viewport_set_disable_3d(rid1, true)\n", "viewport_set_disable_3d(rid1, true)\n" },
		{ "vrs_mode out of range", [](Viewport *v) { v->set_vrs_mode(Viewport::VRSMode(5)); }, "viewport_set_vrs_mode(rid1, 0)\n", "viewport_set_vrs_mode(rid1, 0)\n" },
		{ "vrs_mode xr", [](Viewport *v) { v->set_vrs_mode(Viewport::VRS_XR); }, "viewport_set_vrs_mode(rid1, 2)\n", "viewport_set_vrs_mode(rid1, 2)\n" },
		{ "vrs_update_mode", [](Viewport *v) { v->set_vrs_update_mode(Viewport::VRS_UPDATE_ALWAYS); }, "viewport_set_vrs_update_mode(rid1, 2)\n", "viewport_set_vrs_update_mode(rid1, 2)\n" },
		{ "vrs_texture null", [](Viewport *v) { v->set_vrs_texture(Ref<Texture2D>()); }, "viewport_set_vrs_texture(rid1, rid-null)\n", "viewport_set_vrs_texture(rid1, rid-null)\n" },
	};
	for (const SettingCase &setting : cases) {
		// Each row needs its own viewport, because a value stored by an earlier row could silence
		// a setter that sends only on change, and the shared calls would no longer show defaults
		// for the other half. For the same reason, rows for such setters must pick a value that
		// differs from the default.
		SubViewport *fresh = memnew(SubViewport);
		// Drops the calls of the construction, along with anything recorded when the last row's
		// viewport was freed.
		forget_calls();
		setting.set(fresh);
		// The fresh viewport is the first RID of each take.
		EXPECT_EQ(calls(), setting.sent) << setting.what;
		setting.set(fresh);
		EXPECT_EQ(calls(), setting.sent_again) << setting.what;
		memdelete(fresh);
	}
}

TEST_F(ViewportRenderingTest, StoredValuesAnswerTheGetters) {
	// The scale is clamped when stored, not just when sent: 0.05 reads back as 0.1, and 3.0 below
	// as 2.0.
	viewport->set_scaling_3d_scale(0.05f);
	EXPECT_FLOAT_EQ(viewport->get_scaling_3d_scale(), 0.1f);
	viewport->set_scaling_3d_scale(3.0f);
	EXPECT_FLOAT_EQ(viewport->get_scaling_3d_scale(), 2.0f);
	viewport->set_fsr_sharpness(-1.0f);
	EXPECT_FLOAT_EQ(viewport->get_fsr_sharpness(), 0.0f);
	viewport->set_vrs_mode(Viewport::VRSMode(5));
	// Unlike the clamped settings, an unknown VRS mode is stored as given. Only the value sent to
	// the server falls back to 0, so getter and server disagree here.
	EXPECT_EQ(int32_t(viewport->get_vrs_mode()), 5);
	viewport->set_canvas_cull_mask_bit(3, false);
	EXPECT_FALSE(viewport->get_canvas_cull_mask_bit(3));
	// Clearing one bit leaves its neighbour set.
	EXPECT_TRUE(viewport->get_canvas_cull_mask_bit(4));
	viewport->set_positional_shadow_atlas_quadrant_subdiv(2, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1024);
	EXPECT_EQ(viewport->get_positional_shadow_atlas_quadrant_subdiv(2), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1024);
	// Quadrants are stored separately: setting quadrant 2 leaves quadrant 3 at its default.
	EXPECT_EQ(viewport->get_positional_shadow_atlas_quadrant_subdiv(3), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_64);
}

TEST_F(ViewportRenderingTest, OutOfRangeValuesReportTheIndexAndKeepTheSetting) {
	struct RangeCase {
		std::function<void(Viewport *)> set;
		const char *error;
	};
	// Each row passes the limit itself, the smallest value above the valid range, so a check that
	// let the limit through would be caught. The message gives the argument's name and value, then
	// the limit as written in the check and its value. A limit written as a plain number therefore
	// reads "4 = 4" or "32 = 32".
	const RangeCase cases[] = {
		{ [](Viewport *v) { v->set_msaa_2d(Viewport::MSAA_MAX); }, "Index p_msaa = 4 is out of bounds (MSAA_MAX = 4)." },
		{ [](Viewport *v) { v->set_screen_space_aa(Viewport::SCREEN_SPACE_AA_MAX); }, "Index p_screen_space_aa = 2 is out of bounds (SCREEN_SPACE_AA_MAX = 2)." },
		{ [](Viewport *v) { v->set_positional_shadow_atlas_quadrant_subdiv(4, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1); }, "Index p_quadrant = 4 is out of bounds (4 = 4)." },
		{ [](Viewport *v) { v->set_positional_shadow_atlas_quadrant_subdiv(0, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_MAX); }, "Index p_subdiv = 7 is out of bounds (SHADOW_ATLAS_QUADRANT_SUBDIV_MAX = 7)." },
		{ [](Viewport *v) { v->set_sdf_oversize(Viewport::SDF_OVERSIZE_MAX); }, "Index p_sdf_oversize = 4 is out of bounds (SDF_OVERSIZE_MAX = 4)." },
		{ [](Viewport *v) { v->set_sdf_scale(Viewport::SDF_SCALE_MAX); }, "Index p_sdf_scale = 3 is out of bounds (SDF_SCALE_MAX = 3)." },
		{ [](Viewport *v) { v->set_canvas_cull_mask_bit(32, false); }, "Index p_layer = 32 is out of bounds (32 = 32)." },
		{ [](Viewport *v) { v->set_default_canvas_item_texture_filter(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX); }, "Index p_filter = 4 is out of bounds (DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX = 4)." },
		{ [](Viewport *v) { v->set_default_canvas_item_texture_repeat(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX); }, "Index p_repeat = 3 is out of bounds (DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX = 3)." },
	};
	for (const RangeCase &range : cases) {
		// A new capture for each row, so that a setter reporting nothing can't pass on the message
		// of the row before.
		ErrorCapture capture;
		range.set(viewport);
		EXPECT_EQ(capture.last().error, range.error);
		// Nothing is sent, so the range check comes before the call to the server.
		EXPECT_EQ(calls(), "") << range.error;
	}
	// The rejected values left the defaults in place: all rows ran on the same viewport, and a
	// full mask shows that bit 32 didn't wrap round onto another layer.
	EXPECT_EQ(viewport->get_msaa_2d(), Viewport::MSAA_DISABLED);
	EXPECT_EQ(viewport->get_sdf_oversize(), Viewport::SDF_OVERSIZE_120_PERCENT);
	EXPECT_EQ(viewport->get_canvas_cull_mask(), 0xFFFFFFFFu);

	// The getters check their index too. They report the same message and return a fallback, false
	// for the mask bit and DISABLED for the quadrant.
	ErrorCapture capture;
	EXPECT_FALSE(viewport->get_canvas_cull_mask_bit(32));
	EXPECT_EQ(capture.last().error, "Index p_layer = 32 is out of bounds (32 = 32).");
	EXPECT_EQ(viewport->get_positional_shadow_atlas_quadrant_subdiv(4), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
	EXPECT_EQ(capture.last().error, "Index p_quadrant = 4 is out of bounds (4 = 4).");
}

TEST_F(ViewportRenderingTest, LeavingXrResendsTheSize) {
	viewport->set_size(Vector2i(64, 32));
	// Drops the calls made by setting the size, so the size seen later can only come from leaving
	// XR.
	forget_calls();
	viewport->set_use_xr(true);
	EXPECT_EQ(calls(), "viewport_set_use_xr(rid1, true)\n");
	viewport->set_use_xr(true);
	EXPECT_EQ(calls(), "");
	// Leaving XR sends the stored 64 × 32 again after the switch itself, then asks for the render
	// target. Entering it above sent the switch alone.
	viewport->set_use_xr(false);
	EXPECT_EQ(calls(),
			"viewport_set_use_xr(rid1, false)\n"
			"viewport_set_size(rid1, 64, 32)\n"
			"viewport_get_render_target(rid1)\n");
	// A target without memory gets 0 × 0 again.
	viewport->set_size_internal(Vector2i(64, 64), Vector2i(), false);
	// XR has to be entered again first, since setting false twice would send nothing. The calls
	// from this and from the size change are then forgotten.
	viewport->set_use_xr(true);
	forget_calls();
	viewport->set_use_xr(false);
	// Only this one line is looked for, not the whole record. The stored size is 64 × 64, so the
	// zeros come from the false passed as the last argument above.
	EXPECT_TRUE(has_call(calls(), "viewport_set_size(rid1, 0, 0)"));
}

TEST_F(ViewportRenderingTest, VrsModeDecidesWhichPropertiesEditorsShow) {
	// Asks for the property list anew on each call, because the usage flags depend on the VRS mode
	// at that moment.
	const auto usage_of = [&](const char *p_name) {
		List<PropertyInfo> properties;
		viewport->get_property_list(&properties);
		for (const PropertyInfo &property : properties) {
			if (property.name == p_name) {
				return property.usage;
			}
		}
		// Returned when no property has the name. It equals neither of the expected usages, so a
		// missing property fails the test. The cast gives both returns the same type, which the
		// lambda needs to deduce its result.
		return uint32_t(0xFFFFFFFF);
	};
	// With storage usage alone, a property is still saved with the scene but editors don't list
	// it. This is the state before a VRS mode is set.
	EXPECT_EQ(usage_of("vrs_texture"), uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_EQ(usage_of("vrs_update_mode"), uint32_t(PROPERTY_USAGE_STORAGE));
	viewport->set_vrs_mode(Viewport::VRS_TEXTURE);
	EXPECT_EQ(usage_of("vrs_texture"), uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(usage_of("vrs_update_mode"), uint32_t(PROPERTY_USAGE_DEFAULT));
	// The two properties part here: XR mode hides the texture again but keeps the update mode
	// visible, whereas texture mode shows both.
	viewport->set_vrs_mode(Viewport::VRS_XR);
	EXPECT_EQ(usage_of("vrs_texture"), uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_EQ(usage_of("vrs_update_mode"), uint32_t(PROPERTY_USAGE_DEFAULT));
}

} // namespace

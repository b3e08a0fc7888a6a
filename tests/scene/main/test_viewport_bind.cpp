// Viewport's script interface: the methods as scripts see them (order, argument and result
// types, const-ness), the properties in their groups, the signals and the enumerations,
// and calls by name through the indexed quadrant properties.

#include "core/object/class_db.h"
#include "scene/resources/world_2d.h"
#include "tests/scene/main/viewport_server_test_helpers.h"

namespace {

// Turns one argument or return description into the type name used in the expected lists. The
// order of the checks matters, since the most specific name has to win over the basic Variant
// type.
std::string bind_type_text(const PropertyInfo &p_info) {
	// Type NIL has two meanings. With the usage flag set it is a value of any type, as in
	// gui_get_drag_data; without it there is no value at all.
	if (p_info.type == Variant::NIL) {
		return (p_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT) != 0 ? "Variant" : "void";
	}
	// Classes and enumerations both carry their name here. Without this step a World2D argument
	// would read "Object" and a Viewport.MSAA argument would read "int", so a wrong enumeration
	// would go unnoticed.
	if (!String(p_info.class_name).is_empty()) {
		return String(p_info.class_name).utf8().get_data();
	}
	return Variant::get_type_name(p_info.type).utf8().get_data();
}

// "name(type, ...) const -> type" for each method of the class itself, in registration order.
std::vector<std::string> bind_method_signatures(const StringName &p_class) {
	List<MethodInfo> methods;
	// The last argument leaves out inherited methods, so a change in Node or Object does not
	// disturb these lists.
	ClassDB::get_method_list(p_class, &methods, true);
	std::vector<std::string> result;
	for (const MethodInfo &method : methods) {
		std::string text = std::string(method.name.utf8().get_data()) + "(";
		bool first = true;
		for (const PropertyInfo &argument : method.arguments) {
			// The separator goes before each argument except the first, giving for example
			// "set_canvas_cull_mask_bit(int, bool)" and an empty pair of brackets when there are
			// no arguments.
			text += (first ? "" : ", ") + bind_type_text(argument);
			first = false;
		}
		text += ")";
		if ((method.flags & METHOD_FLAG_CONST) != 0) {
			text += " const";
		}
		const std::string returned = bind_type_text(method.return_val);
		// A method without a result gets no arrow, so setters end at the closing bracket.
		if (returned != "void") {
			text += " -> " + returned;
		}
		result.push_back(text);
	}
	return result;
}

using ViewportBindTest = ViewportServerTest;

// The alias gives these tests their own suite name while they run on the same fixture as the
// viewport tests. The comparison covers the order of registration too, so a method bound in
// another place fails even if its signature is right.
TEST_F(ViewportBindTest, MethodsAreBoundInOrderWithTheirTypes) {
	// The texts record the binding exactly as registered. Some getters, such as
	// get_physics_object_picking and is_using_xr, carry no const, and methods with a leading
	// underscore are listed because they are bound as well.
	const std::vector<std::string> expected = {
		"set_world_2d(World2D)",
		"get_world_2d() const -> World2D",
		"find_world_2d() const -> World2D",
		"set_canvas_transform(Transform2D)",
		"get_canvas_transform() const -> Transform2D",
		"set_global_canvas_transform(Transform2D)",
		"get_global_canvas_transform() const -> Transform2D",
		"get_stretch_transform() const -> Transform2D",
		"get_final_transform() const -> Transform2D",
		"get_screen_transform() const -> Transform2D",
		"get_visible_rect() const -> Rect2",
		"set_transparent_background(bool)",
		"has_transparent_background() const -> bool",
		"set_use_hdr_2d(bool)",
		"is_using_hdr_2d() const -> bool",
		"set_msaa_2d(Viewport.MSAA)",
		"get_msaa_2d() const -> Viewport.MSAA",
		"set_msaa_3d(Viewport.MSAA)",
		"get_msaa_3d() const -> Viewport.MSAA",
		"set_screen_space_aa(Viewport.ScreenSpaceAA)",
		"get_screen_space_aa() const -> Viewport.ScreenSpaceAA",
		"set_use_taa(bool)",
		"is_using_taa() const -> bool",
		"set_use_debanding(bool)",
		"is_using_debanding() const -> bool",
		"set_use_occlusion_culling(bool)",
		"is_using_occlusion_culling() const -> bool",
		"set_debug_draw(Viewport.DebugDraw)",
		"get_debug_draw() const -> Viewport.DebugDraw",
		"get_render_info(Viewport.RenderInfoType, Viewport.RenderInfo) -> int",
		"get_texture() const -> ViewportTexture",
		"set_physics_object_picking(bool)",
		"get_physics_object_picking() -> bool",
		"set_physics_object_picking_sort(bool)",
		"get_physics_object_picking_sort() -> bool",
		"set_physics_object_picking_first_only(bool)",
		"get_physics_object_picking_first_only() -> bool",
		"get_viewport_rid() const -> RID",
		"push_text_input(String)",
		"push_input(InputEvent, bool)",
		"push_unhandled_input(InputEvent, bool)",
		"notify_mouse_entered()",
		"notify_mouse_exited()",
		"get_mouse_position() const -> Vector2",
		"warp_mouse(Vector2)",
		"update_mouse_cursor_state()",
		"gui_cancel_drag()",
		"gui_get_drag_data() const -> Variant",
		"gui_is_dragging() const -> bool",
		"gui_is_drag_successful() const -> bool",
		"gui_release_focus()",
		"gui_get_focus_owner() const -> Control",
		"gui_get_hovered_control() const -> Control",
		"set_disable_input(bool)",
		"is_input_disabled() const -> bool",
		"_gui_remove_focus_for_window(Node)",
		"set_positional_shadow_atlas_size(int)",
		"get_positional_shadow_atlas_size() const -> int",
		"set_positional_shadow_atlas_16_bits(bool)",
		"get_positional_shadow_atlas_16_bits() const -> bool",
		"set_snap_controls_to_pixels(bool)",
		"is_snap_controls_to_pixels_enabled() const -> bool",
		"set_snap_2d_transforms_to_pixel(bool)",
		"is_snap_2d_transforms_to_pixel_enabled() const -> bool",
		"set_snap_2d_vertices_to_pixel(bool)",
		"is_snap_2d_vertices_to_pixel_enabled() const -> bool",
		"set_positional_shadow_atlas_quadrant_subdiv(int, Viewport.PositionalShadowAtlasQuadrantSubdiv)",
		"get_positional_shadow_atlas_quadrant_subdiv(int) const -> Viewport.PositionalShadowAtlasQuadrantSubdiv",
		"set_input_as_handled()",
		"is_input_handled() const -> bool",
		"set_handle_input_locally(bool)",
		"is_handling_input_locally() const -> bool",
		"set_default_canvas_item_texture_filter(Viewport.DefaultCanvasItemTextureFilter)",
		"get_default_canvas_item_texture_filter() const -> Viewport.DefaultCanvasItemTextureFilter",
		"set_embedding_subwindows(bool)",
		"is_embedding_subwindows() const -> bool",
		"get_embedded_subwindows() const -> Array",
		"set_canvas_cull_mask(int)",
		"get_canvas_cull_mask() const -> int",
		"set_canvas_cull_mask_bit(int, bool)",
		"get_canvas_cull_mask_bit(int) const -> bool",
		"set_default_canvas_item_texture_repeat(Viewport.DefaultCanvasItemTextureRepeat)",
		"get_default_canvas_item_texture_repeat() const -> Viewport.DefaultCanvasItemTextureRepeat",
		"set_sdf_oversize(Viewport.SDFOversize)",
		"get_sdf_oversize() const -> Viewport.SDFOversize",
		"set_sdf_scale(Viewport.SDFScale)",
		"get_sdf_scale() const -> Viewport.SDFScale",
		"set_mesh_lod_threshold(float)",
		"get_mesh_lod_threshold() const -> float",
		"_process_picking()",
		"set_as_audio_listener_2d(bool)",
		"is_audio_listener_2d() const -> bool",
		"get_audio_listener_2d() const -> AudioListener2D",
		"get_camera_2d() const -> Camera2D",
		"set_world_3d(World3D)",
		"get_world_3d() const -> World3D",
		"find_world_3d() const -> World3D",
		"set_use_own_world_3d(bool)",
		"is_using_own_world_3d() const -> bool",
		"get_audio_listener_3d() const -> AudioListener3D",
		"get_camera_3d() const -> Camera3D",
		"set_as_audio_listener_3d(bool)",
		"is_audio_listener_3d() const -> bool",
		"set_disable_3d(bool)",
		"is_3d_disabled() const -> bool",
		"set_use_xr(bool)",
		"is_using_xr() -> bool",
		"set_scaling_3d_mode(Viewport.Scaling3DMode)",
		"get_scaling_3d_mode() const -> Viewport.Scaling3DMode",
		"set_scaling_3d_scale(float)",
		"get_scaling_3d_scale() const -> float",
		"set_fsr_sharpness(float)",
		"get_fsr_sharpness() const -> float",
		"set_texture_mipmap_bias(float)",
		"get_texture_mipmap_bias() const -> float",
		"set_anisotropic_filtering_level(Viewport.AnisotropicFiltering)",
		"get_anisotropic_filtering_level() const -> Viewport.AnisotropicFiltering",
		"set_vrs_mode(Viewport.VRSMode)",
		"get_vrs_mode() const -> Viewport.VRSMode",
		"set_vrs_update_mode(Viewport.VRSUpdateMode)",
		"get_vrs_update_mode() const -> Viewport.VRSUpdateMode",
		"set_vrs_texture(Texture2D)",
		"get_vrs_texture() const -> Texture2D",
	};
	EXPECT_EQ(bind_method_signatures("Viewport"), expected);
	// Counts the list above, so adding or removing a method means changing this number as well as
	// the entry.
	EXPECT_EQ(expected.size(), 123u);

	// Only the two event-pushing methods carry a default: false for local coordinates.
	List<MethodInfo> methods;
	ClassDB::get_method_list("Viewport", &methods, true);
	for (const MethodInfo &method : methods) {
		const bool pushes = method.name == StringName("push_input") || method.name == StringName("push_unhandled_input");
		// Stops the test on a wrong count, because the next step reads element 0, which must
		// exist. The method name is printed, as the loop alone would not tell which one failed.
		ASSERT_EQ(method.default_arguments.size(), pushes ? 1 : 0) << String(method.name).utf8().get_data();
		if (pushes) {
			// Checks the value and not just the presence: a script that leaves out the second
			// argument passes false.
			EXPECT_EQ(method.default_arguments[0], Variant(false));
		}
	}
}

// Flattens the property list into one text per entry, with group headers kept in place. A property
// that moves to another group therefore changes the sequence and fails, even if its name stays the
// same.
TEST_F(ViewportBindTest, PropertiesStandInTheirGroupsWithTheirUsage) {
	List<PropertyInfo> properties;
	// Inherited properties are left out here as well, so the list starts with the first one
	// Viewport registers itself.
	ClassDB::get_property_list("Viewport", &properties, true);
	std::vector<std::string> listed;
	for (const PropertyInfo &property : properties) {
		std::string entry = String(property.name).utf8().get_data();
		// Group headers are entries of the same list, told apart by a usage flag. Their hint
		// string holds the name prefix of the group, so "[SDF|sdf_]" is followed by sdf_oversize
		// and sdf_scale.
		if ((property.usage & PROPERTY_USAGE_GROUP) != 0) {
			entry = "[" + entry + "|" + std::string(property.hint_string.utf8().get_data()) + "]";
		} else if (property.usage == PROPERTY_USAGE_NONE) {
			// Marks a property that is neither stored in scenes nor shown in the editor. An exact
			// comparison with NONE is needed, since it is the absence of all flags and cannot be
			// tested as a bit.
			entry += " (none)";
		}
		listed.push_back(entry);
	}
	// A header applies to the entries after it until the next header, so the position of each line
	// is part of what is checked, not only its text.
	const std::vector<std::string> expected = {
		"disable_3d",
		"use_xr",
		"own_world_3d",
		"world_3d",
		"world_2d (none)",
		"transparent_bg",
		"handle_input_locally",
		"snap_2d_transforms_to_pixel",
		"snap_2d_vertices_to_pixel",
		"[Rendering|]",
		"msaa_2d",
		"msaa_3d",
		"screen_space_aa",
		"use_taa",
		"use_debanding",
		"use_occlusion_culling",
		"mesh_lod_threshold",
		"debug_draw",
		"use_hdr_2d",
		"[Scaling 3D|]",
		"scaling_3d_mode",
		"scaling_3d_scale",
		"texture_mipmap_bias",
		"anisotropic_filtering_level",
		"fsr_sharpness",
		"[Variable Rate Shading|vrs_]",
		"vrs_mode",
		"vrs_update_mode",
		"vrs_texture",
		"[Canvas Items|canvas_item_]",
		"canvas_item_default_texture_filter",
		"canvas_item_default_texture_repeat",
		"[Audio Listener|audio_listener_]",
		"audio_listener_enable_2d",
		"audio_listener_enable_3d",
		"[Physics|physics_]",
		"physics_object_picking",
		"physics_object_picking_sort",
		"physics_object_picking_first_only",
		"[GUI|gui_]",
		"gui_disable_input",
		"gui_snap_controls_to_pixels",
		"gui_embed_subwindows",
		"[SDF|sdf_]",
		"sdf_oversize",
		"sdf_scale",
		"[Positional Shadow Atlas|positional_shadow_atlas_]",
		"positional_shadow_atlas_size",
		"positional_shadow_atlas_16_bits",
		"positional_shadow_atlas_quad_0",
		"positional_shadow_atlas_quad_1",
		"positional_shadow_atlas_quad_2",
		"positional_shadow_atlas_quad_3",
		"canvas_transform (none)",
		"global_canvas_transform (none)",
		"canvas_cull_mask",
	};
	// The full list as one line, shown only on failure, so the actual order can be read in one
	// piece next to the element-wise difference.
	std::string joined;
	for (const std::string &entry : listed) {
		joined += entry + "; ";
	}
	EXPECT_EQ(listed, expected) << joined;
}

// Goes through set and get with property names, the way scripts and scene files do. A property
// tied to the wrong setter or getter would pass the list checks above but fail here.
TEST_F(ViewportBindTest, PropertiesReachTheirAccessorsByName) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	// Drops the calls from construction and entering the tree, so the exact comparison below sees
	// the one call made through the property.
	forget_calls();
	// The quadrant properties pass their index as the first argument.
	viewport->set("positional_shadow_atlas_quad_2", Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	// The typed getter is asked with the index spelled out, which shows that the property wrote
	// quadrant 2 and not another one.
	EXPECT_EQ(viewport->get_positional_shadow_atlas_quadrant_subdiv(2), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	EXPECT_EQ(int64_t(viewport->get("positional_shadow_atlas_quad_2")), int64_t(Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256));
	// The server gets the number of subdivisions, 256, and not the enumeration value. That
	// enumeration has 8 constants ending at 7, so sending the raw value would show a single digit
	// here.
	EXPECT_EQ(calls(), "viewport_set_positional_shadow_atlas_quadrant_subdivision(rid1, 2, 256)\n");
	// Unsaved properties still read and write by name.
	const Transform2D moved(0.0, Vector2(7, 8));
	viewport->set("global_canvas_transform", moved);
	// Usage NONE only affects storing and showing the property; access by name works as for the
	// others.
	EXPECT_EQ(Transform2D(viewport->get("global_canvas_transform")), moved);
	// Compares the object pointers, so the property must hand out the very world in use and not a
	// copy of it.
	EXPECT_EQ(Object::cast_to<World2D>(viewport->get("world_2d").get_live_object()), viewport->get_world_2d().ptr());
	// A plain integer is accepted for an enumeration property, as a script would pass it; 0 is the
	// value of the nearest filter.
	viewport->set("canvas_item_default_texture_filter", 0);
	EXPECT_EQ(viewport->get_default_canvas_item_texture_filter(), Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST);
	// Input and picking switches with side effects beyond the flag.
	viewport->set("physics_object_picking", true);
	// Switching picking on also puts the viewport into a group, so checking the flag alone would
	// miss half of the effect.
	EXPECT_TRUE(viewport->is_in_group("_picking_viewports"));
	viewport->set("gui_disable_input", true);
	EXPECT_TRUE(viewport->is_input_disabled());
	viewport->set("handle_input_locally", false);
	EXPECT_FALSE(bool(viewport->get("handle_input_locally")));
}

// Pins what scripts can refer to by name: the signals in order, and for each enumeration its size,
// its last name and its last value.
TEST_F(ViewportBindTest, SignalsAndEnumerationsAreDeclared) {
	List<MethodInfo> signals;
	ClassDB::get_signal_list("Viewport", &signals, true);
	std::vector<std::string> names;
	for (const MethodInfo &signal : signals) {
		names.push_back(signal.name.utf8().get_data());
	}
	EXPECT_EQ(names, std::vector<std::string>({ "size_changed", "gui_focus_changed" }));
	// The last signal in the list is gui_focus_changed. Its first argument has to be typed as
	// Control, so that scripts receive the class and not a bare object.
	EXPECT_EQ(String(signals.back()->get().arguments.front()->get().class_name), "Control");

	// One row per enumeration: its name, how many constants it has, and the name of the last one
	// in order of registration.
	struct EnumCase {
		const char *name;
		int32_t count;
		const char *last;
	};
	// The counts include the closing MAX constant where there is one, so MSAA with 5 has 4 usable
	// modes. DebugDraw has no such constant and ends with a real mode.
	const EnumCase enums[] = {
		{ "PositionalShadowAtlasQuadrantSubdiv", 8, "SHADOW_ATLAS_QUADRANT_SUBDIV_MAX" },
		{ "Scaling3DMode", 6, "SCALING_3D_MODE_MAX" },
		{ "MSAA", 5, "MSAA_MAX" },
		{ "AnisotropicFiltering", 6, "ANISOTROPY_MAX" },
		{ "ScreenSpaceAA", 3, "SCREEN_SPACE_AA_MAX" },
		{ "RenderInfo", 4, "RENDER_INFO_MAX" },
		{ "RenderInfoType", 4, "RENDER_INFO_TYPE_MAX" },
		{ "DebugDraw", 27, "DEBUG_DRAW_INTERNAL_BUFFER" },
		{ "DefaultCanvasItemTextureFilter", 5, "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX" },
		{ "DefaultCanvasItemTextureRepeat", 4, "DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX" },
		{ "SDFOversize", 5, "SDF_OVERSIZE_MAX" },
		{ "SDFScale", 4, "SDF_SCALE_MAX" },
		{ "VRSMode", 4, "VRS_MAX" },
		{ "VRSUpdateMode", 4, "VRS_UPDATE_MAX" },
	};
	int32_t total = 0;
	for (const EnumCase &e : enums) {
		List<StringName> constants;
		ClassDB::get_enum_constants("Viewport", e.name, &constants, true);
		// Stops the test on a wrong count, so an empty list never reaches the reads of its last
		// element below.
		ASSERT_EQ(int32_t(constants.size()), e.count) << e.name;
		// The list keeps the order of registration, so a constant appended after the expected last
		// one changes this name as well as the count.
		EXPECT_EQ(String(constants.back()->get()), e.last) << e.name;
		// Each constant's value is its position.
		bool valid = false;
		// Checked on the last constant: values start at 0, so with 8 constants it has to be 7. One
		// skipped value before it would make it 8.
		EXPECT_EQ(ClassDB::get_integer_constant("Viewport", constants.back()->get(), &valid), e.count - 1) << e.name;
		total += e.count;
	}
	// The sum of the counts in the table, 8 + 6 + 5 + 6 + 3 + 4 + 4 + 27 + 5 + 4 + 5 + 4 + 4 + 4.
	// It changes whenever a row is added, removed or edited.
	EXPECT_EQ(total, 89);
}

// Covers what the subclass adds: its own methods, properties whose names differ from their
// accessors, and the class chain that still reaches Viewport.
TEST_F(ViewportBindTest, SubViewportAddsItsOwnInterface) {
	// Inherited methods are left out, so these ten stand alone and none of the Viewport methods
	// appear again.
	EXPECT_EQ(bind_method_signatures("SubViewport"), std::vector<std::string>({
															 "set_size(Vector2i)",
															 "get_size() const -> Vector2i",
															 "set_size_2d_override(Vector2i)",
															 "get_size_2d_override() const -> Vector2i",
															 "set_size_2d_override_stretch(bool)",
															 "is_size_2d_override_stretch_enabled() const -> bool",
															 "set_update_mode(SubViewport.UpdateMode)",
															 "get_update_mode() const -> SubViewport.UpdateMode",
															 "set_clear_mode(SubViewport.ClearMode)",
															 "get_clear_mode() const -> SubViewport.ClearMode",
													 }));
	SubViewport *viewport = make<SubViewport>("vp", root);
	// The property name carries a render_target prefix that the accessors lack, so the link
	// between the two names is worth checking by use.
	viewport->set("render_target_update_mode", SubViewport::UPDATE_ALWAYS);
	EXPECT_EQ(viewport->get_update_mode(), SubViewport::UPDATE_ALWAYS);
	viewport->set("size", Vector2i(30, 40));
	// Both components differ from each other and from the default of 512, so swapped axes or an
	// ignored write would show.
	EXPECT_EQ(Vector2i(viewport->get("size")), Vector2i(30, 40));
	// Asks by class name through the inheritance chain, as a script does, and not by C++ type.
	EXPECT_TRUE(viewport->is_class("Viewport"));

	Ref<ViewportTexture> texture;
	texture.instantiate();
	// This texture belongs to no viewport and no scene. The path is simply kept and read back,
	// although no node of that name exists in this test.
	texture->set("viewport_path", NodePath("somewhere"));
	EXPECT_EQ(String(texture->get_viewport_path_in_scene()), "somewhere");
	EXPECT_TRUE(texture->is_class("Texture2D"));
}

} // namespace

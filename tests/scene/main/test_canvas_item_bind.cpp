// CanvasItem's script interface: methods as scripts see them, default arguments, calls by
// name, the older argument lists, properties in their groups, signals and constants.

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/method_bind_templates.h"
#include "scene/resources/font.h"
#include "tests/scene/main/canvas_item_test_helpers.h"

namespace {
// Turns one argument or return type into the text the expected signatures use. The order of the
// checks matters: a class name goes before the hint and the hint before the bare type, so an
// integer that carries an enum's name reads as "HorizontalAlignment" and not as "int".
std::string canvas_bind_type_text(const PropertyInfo &p_info) {
	// NIL stands both for no value and for a value of any type, and only the usage flag tells them
	// apart: get_instance_shader_parameter returns "Variant", while show() gives "void", which the
	// caller leaves out of the signature.
	if (p_info.type == Variant::NIL) {
		return (p_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT) != 0 ? "Variant" : "void";
	}
	if (!String(p_info.class_name).is_empty()) {
		return String(p_info.class_name).utf8().get_data();
	}
	if (p_info.hint == PROPERTY_HINT_RESOURCE_TYPE) {
		return p_info.hint_string.utf8().get_data();
	}
	return Variant::get_type_name(p_info.type).utf8().get_data();
}

// A font that records what a canvas item asks it to draw.
class CanvasRecordingFont : public Font {
	VXCLASS(CanvasRecordingFont, Font);

protected:
	// Binding puts draw_string in the class database, where it can be found by name. The test that
	// draws with this font registers the class before it creates one.
	static void _bind_methods() {
		ClassDB::bind_method("draw_string", &CanvasRecordingFont::draw_string);
	}

public:
	// Each call overwrites this text, so it holds the last drawn string only and stays empty until
	// something is drawn.
	std::string drawn;
	void draw_string(RID p_item, const Vector2 &p_pos, const String &p_text, int32_t p_alignment, float p_width, int32_t p_size, const Color &p_modulate, int64_t p_jst, int32_t p_direction, int32_t p_orientation) {
		(void)p_item;
		// Position and colour go through Variant to get the engine's own text, while
		// std::to_string writes floats with six decimals, so a width of -1 reads "-1.000000". The
		// explicit std::string is needed because two C strings can't be joined with a plus.
		drawn = String(Variant(p_pos)).utf8().get_data() + std::string(" ") + p_text.utf8().get_data() + " " + std::to_string(p_alignment) + " " + std::to_string(p_width) + " " + std::to_string(p_size) + " " + String(Variant(p_modulate)).utf8().get_data() + " " + std::to_string(p_jst) + " " + std::to_string(p_direction) + " " + std::to_string(p_orientation);
	}
};

// Calls a method by name with only the arguments given, so that missing ones must come from the
// bound defaults. The list is taken by value, which keeps the Variants alive until the call
// returns.
Variant canvas_call(Object *p_object, const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	// The loop variable must be a reference: the address of a copy would dangle after each round.
	// An empty list leaves no pointers and passes a count of 0, as the get_transform call below
	// does.
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return p_object->callp(p_method, pointers.data(), int32_t(pointers.size()), r_error);
}
} // namespace

using CanvasItemBindTest = CanvasItemTest;

// Writes every listed method as one line of text and compares the whole list, so a changed name,
// type, const mark or position fails the test. The last argument of the query keeps inherited Node
// methods out.
TEST_F(CanvasItemBindTest, MethodsAreBoundInOrderWithTheirTypes) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("CanvasItem", &methods, true);
	std::vector<std::string> signatures;
	for (const MethodInfo &method : methods) {
		std::string text = std::string(method.name.utf8().get_data()) + "(";
		for (const PropertyInfo &argument : method.arguments) {
			// A text that still ends in the opening bracket has no argument yet, so the first type
			// gets no comma: "set_visibility_layer_bit(" becomes "set_visibility_layer_bit(int"
			// and then "set_visibility_layer_bit(int, bool".
			text += (text.back() == '(' ? "" : ", ") + canvas_bind_type_text(argument);
		}
		text += ")";
		text += (method.flags & METHOD_FLAG_CONST) != 0 ? " const" : "";
		const std::string returned = canvas_bind_type_text(method.return_val);
		text += returned != "void" ? " -> " + returned : "";
		signatures.push_back(text);
	}
	// Vectors are compared place by place, so a newly bound method belongs here at the position
	// where it is bound, not at the end.
	const std::vector<std::string> expected = {
		"_top_level_raise_self()",
		"get_canvas_item() const -> RID",
		"set_visible(bool)",
		"is_visible() const -> bool",
		"is_visible_in_tree() const -> bool",
		"show()",
		"hide()",
		"queue_redraw()",
		"move_to_front()",
		"set_as_top_level(bool)",
		"is_set_as_top_level() const -> bool",
		"set_light_mask(int)",
		"get_light_mask() const -> int",
		"set_modulate(Color)",
		"get_modulate() const -> Color",
		"set_self_modulate(Color)",
		"get_self_modulate() const -> Color",
		"set_z_index(int)",
		"get_z_index() const -> int",
		"set_z_as_relative(bool)",
		"is_z_relative() const -> bool",
		"set_y_sort_enabled(bool)",
		"is_y_sort_enabled() const -> bool",
		"set_draw_behind_parent(bool)",
		"is_draw_behind_parent_enabled() const -> bool",
		"draw_line(Vector2, Vector2, Color, float, bool)",
		"draw_dashed_line(Vector2, Vector2, Color, float, float, bool, bool)",
		"draw_polyline(PackedVector2Array, Color, float, bool)",
		"draw_polyline_colors(PackedVector2Array, PackedColorArray, float, bool)",
		"draw_arc(Vector2, float, float, float, int, Color, float, bool)",
		"draw_multiline(PackedVector2Array, Color, float, bool)",
		"draw_multiline_colors(PackedVector2Array, PackedColorArray, float, bool)",
		"draw_rect(Rect2, Color, bool, float, bool)",
		"draw_circle(Vector2, float, Color, bool, float, bool)",
		"draw_texture(Texture2D, Vector2, Color)",
		"draw_texture_rect(Texture2D, Rect2, bool, Color, bool)",
		"draw_texture_rect_region(Texture2D, Rect2, Rect2, Color, bool, bool)",
		"draw_msdf_texture_rect_region(Texture2D, Rect2, Rect2, Color, float, float, float)",
		"draw_lcd_texture_rect_region(Texture2D, Rect2, Rect2, Color)",
		"draw_style_box(StyleBox, Rect2)",
		"draw_primitive(PackedVector2Array, PackedColorArray, PackedVector2Array, Texture2D)",
		"draw_polygon(PackedVector2Array, PackedColorArray, PackedVector2Array, Texture2D)",
		"draw_colored_polygon(PackedVector2Array, Color, PackedVector2Array, Texture2D)",
		"draw_string(Font, Vector2, String, HorizontalAlignment, float, int, Color, int, TextServer.Direction, TextServer.Orientation) const",
		"draw_multiline_string(Font, Vector2, String, HorizontalAlignment, float, int, int, Color, int, int, TextServer.Direction, TextServer.Orientation) const",
		"draw_string_outline(Font, Vector2, String, HorizontalAlignment, float, int, int, Color, int, TextServer.Direction, TextServer.Orientation) const",
		"draw_multiline_string_outline(Font, Vector2, String, HorizontalAlignment, float, int, int, int, Color, int, int, TextServer.Direction, TextServer.Orientation) const",
		"draw_char(Font, Vector2, String, int, Color) const",
		"draw_char_outline(Font, Vector2, String, int, int, Color) const",
		"draw_mesh(Mesh, Texture2D, Transform2D, Color)",
		"draw_multimesh(MultiMesh, Texture2D)",
		"draw_set_transform(Vector2, float, Vector2)",
		"draw_set_transform_matrix(Transform2D)",
		"draw_animation_slice(float, float, float, float)",
		"draw_end_animation()",
		"get_transform() const -> Transform2D",
		"get_global_transform() const -> Transform2D",
		"get_global_transform_with_canvas() const -> Transform2D",
		"get_viewport_transform() const -> Transform2D",
		"get_viewport_rect() const -> Rect2",
		"get_canvas_transform() const -> Transform2D",
		"get_screen_transform() const -> Transform2D",
		"get_local_mouse_position() const -> Vector2",
		"get_global_mouse_position() const -> Vector2",
		"get_canvas() const -> RID",
		"get_canvas_layer_node() const -> CanvasLayer",
		"get_world_2d() const -> World2D",
		"set_material(Material)",
		"get_material() const -> Material",
		"set_instance_shader_parameter(StringName, Variant)",
		"get_instance_shader_parameter(StringName) const -> Variant",
		"set_use_parent_material(bool)",
		"get_use_parent_material() const -> bool",
		"set_notify_local_transform(bool)",
		"is_local_transform_notification_enabled() const -> bool",
		"set_notify_transform(bool)",
		"is_transform_notification_enabled() const -> bool",
		"force_update_transform()",
		"make_canvas_position_local(Vector2) const -> Vector2",
		"make_input_local(InputEvent) const -> InputEvent",
		"set_visibility_layer(int)",
		"get_visibility_layer() const -> int",
		"set_visibility_layer_bit(int, bool)",
		"get_visibility_layer_bit(int) const -> bool",
		"set_texture_filter(CanvasItem.TextureFilter)",
		"get_texture_filter() const -> CanvasItem.TextureFilter",
		"set_texture_repeat(CanvasItem.TextureRepeat)",
		"get_texture_repeat() const -> CanvasItem.TextureRepeat",
		"set_clip_children_mode(CanvasItem.ClipChildrenMode)",
		"get_clip_children_mode() const -> CanvasItem.ClipChildrenMode",
	};
	EXPECT_EQ(signatures, expected);
	// A method added or removed on purpose changes this count as well as the list above.
	EXPECT_EQ(signatures.size(), 90u);

	// Defaults stand for the last arguments, each of its argument's own kind; the text
	// methods store theirs as integers.
	const MethodBind *line = ClassDB::get_method("CanvasItem", "draw_line");
	// An assertion that stops the test, since the next lines index into the defaults. With five
	// arguments and two defaults, default 0 belongs to argument 5 - 2 = 3, the float, and default
	// 1 to the bool after it.
	ASSERT_EQ(line->get_default_argument_count(), 2);
	EXPECT_EQ(line->get_default_arguments()[0], Variant(-1.0));
	EXPECT_EQ(line->get_default_arguments()[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(line->get_default_arguments()[1], Variant(false));
	const MethodBind *text = ClassDB::get_method("CanvasItem", "draw_string");
	// Ten arguments with seven defaults put default 0 at argument 3. Default 1 is therefore the
	// float width, here stored as an integer, and default 3 is the colour at argument 6.
	ASSERT_EQ(text->get_default_argument_count(), 7);
	EXPECT_EQ(text->get_default_arguments()[1].get_type(), Variant::INT);
	EXPECT_EQ(text->get_default_arguments()[3], Variant(Color(1, 1, 1, 1)));
}

TEST_F(CanvasItemBindTest, CallsByNameFillDefaultsAndDispatchVirtually) {
	ClassDB::register_class<CanvasRecordingFont>();
	TestItem *a = item("a", vp);
	Ref<CanvasRecordingFont> font;
	font.instantiate();
	Callable::CallError error;
	// The lambda may capture locals by reference because draw_calls runs it during its own flush
	// and clears on_draw before it returns.
	const std::string drawn = draw_calls(a, [&](TestItem *p) {
		canvas_call(p, "draw_line", { Vector2(), Vector2(1, 1), Color(1, 1, 1) }, error);
		// Only the position is given. The default rotation and scale leave the axes at (1, 0) and
		// (0, 1), so just the origin differs from the identity in the recorded call.
		canvas_call(p, "draw_set_transform", { Vector2(2, 3) }, error);
		canvas_call(p, "draw_string", { Variant(static_cast<const Object *>(font.ptr())), Vector2(4, 5), "hi" }, error);
	});
	// One error variable serves all three calls, so the recorded server calls and the font's text
	// are what show that each of them arrived.
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	// The string adds no server call here, because the recording font only stores what it is asked
	// to draw.
	EXPECT_EQ(drawn,
			"canvas_item_clear(rid1)\n"
			"canvas_item_add_line(rid1, (0.0, 0.0), (1.0, 1.0), (1.0, 1.0, 1.0, 1.0), -1.0, false)\n"
			"canvas_item_add_set_transform(rid1, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (2.0, 3.0)])\n");
	// The first two values and the text were passed. The other seven are defaults: alignment 0,
	// width -1, size 16, white, flags 3, then 0 for direction and orientation. The integer default
	// for the width arrives as a float.
	EXPECT_EQ(font->drawn, "(4.0, 5.0) hi 0 -1.000000 16 (1.0, 1.0, 1.0, 1.0) 3 0 0");

	// A bound virtual answers with the subclass's override.
	a->set_local(Transform2D(0.0, Vector2(7, 8)));
	// TestItem binds no method of its own, so the name leads to CanvasItem's binding, and (7, 8)
	// can only come from the override that returns the local transform.
	EXPECT_EQ(Transform2D(canvas_call(a, "get_transform", {}, error)).get_origin(), Vector2(7, 8));
	// An object of another class than the expected one arrives as null.
	ErrorCapture capture;
	// A font is an object but not a Texture2D. The call is made inside a redraw, where drawing is
	// accepted, so the error left in the capture is the one about the texture.
	draw_calls(a, [&](TestItem *p) { canvas_call(p, "draw_texture", { Variant(static_cast<const Object *>(font.ptr())), Vector2() }, error); });
	EXPECT_EQ(capture.last().error, "Condition \"p_texture.is_null()\" is true.");
}

TEST_F(CanvasItemBindTest, OlderArgumentListsStayCallableButUnlisted) {
	// Describes the older draw_circle by its types alone: position, radius and colour. The
	// arguments have empty names, and the hash made from this description picks the older binding.
	MethodInfo older;
	for (Variant::Type type : { Variant::VECTOR2, Variant::FLOAT, Variant::COLOR }) {
		older.arguments.push_back(PropertyInfo(type, String()));
	}
	bool deprecated = false;
	const MethodBind *circle = ClassDB::get_method_with_compatibility("CanvasItem", "draw_circle", older.compatibility_hash(), nullptr, &deprecated);
	// Stops the test here if nothing was found, since the pointer is used below.
	ASSERT_NE(circle, nullptr);
	EXPECT_TRUE(deprecated);
	EXPECT_EQ(circle->get_argument_count(), 3);
	// A lookup by name alone still gives the current method with six arguments, so both versions
	// live under one name.
	EXPECT_EQ(ClassDB::get_method("CanvasItem", "draw_circle")->get_argument_count(), 6);

	TestItem *a = item("a", vp);
	Callable::CallError error;
	ErrorCapture capture;
	// The arguments are passed as pointers, so these Variants must outlive the redraw in which the
	// call is made.
	const Variant position = Vector2(1, 1);
	const Variant radius = 2.0;
	const Variant color = Color(1, 1, 1);
	const Variant *args[] = { &position, &radius, &color };
	// Calls the binding directly, because a call by name would reach the six-argument method.
	// Three arguments are enough and give one filled circle without antialiasing.
	EXPECT_EQ(draw_calls(a, [&](TestItem *p) { circle->call(p, args, 3, error); }),
			"canvas_item_clear(rid1)\ncanvas_item_add_circle(rid1, (1.0, 1.0), 2.0, (1.0, 1.0, 1.0, 1.0), false)\n");
	EXPECT_EQ(capture.count(), 0u);
}

// Flattens each property into one text, so that order, grouping and editor hints are checked in a
// single comparison.
TEST_F(CanvasItemBindTest, PropertiesSignalsAndConstantsAreDeclared) {
	List<PropertyInfo> properties;
	ClassDB::get_property_list("CanvasItem", &properties, true);
	std::vector<std::string> listed;
	for (const PropertyInfo &info : properties) {
		std::string entry = info.name.utf8().get_data();
		// A group is an entry in the same list that applies to the properties after it. Its hint
		// string is the name prefix, so the texture group reads "[Texture|texture_]" and a group
		// without one ends in a bare bar.
		if (info.usage == PROPERTY_USAGE_GROUP) {
			entry = "[" + entry + "|" + std::string(info.hint_string.utf8().get_data()) + "]";
		} else if (info.hint != PROPERTY_HINT_NONE) {
			// Writes the hint's number and its text: the range on z_index gives
			// "z_index=1:-4096,4096,1". Properties without a hint keep just their name.
			entry += "=" + std::to_string(int(info.hint)) + ":" + info.hint_string.utf8().get_data();
		}
		listed.push_back(entry);
	}
	EXPECT_EQ(listed, std::vector<std::string>({
							  "[Visibility|]",
							  "visible",
							  "modulate",
							  "self_modulate",
							  "show_behind_parent",
							  "top_level",
							  "clip_children=2:Disabled,Clip Only,Clip + Draw",
							  "light_mask=7:",
							  "visibility_layer=7:",
							  "[Ordering|]",
							  "z_index=1:-4096,4096,1",
							  "z_as_relative",
							  "y_sort_enabled",
							  "[Texture|texture_]",
							  "texture_filter=2:Inherit,Nearest,Linear,Nearest Mipmap,Linear Mipmap,Nearest Mipmap Anisotropic,Linear Mipmap Anisotropic",
							  "texture_repeat=2:Inherit,Disabled,Enabled,Mirror",
							  "[Material|]",
							  "material=17:CanvasItemMaterial,ShaderMaterial",
							  "use_parent_material",
					  }));

	List<MethodInfo> signals;
	ClassDB::get_signal_list("CanvasItem", &signals, true);
	std::vector<std::string> signal_names;
	for (const MethodInfo &signal : signals) {
		signal_names.push_back(signal.name.utf8().get_data());
		EXPECT_TRUE(signal.arguments.is_empty());
	}
	EXPECT_EQ(signal_names, std::vector<std::string>({ "draw", "visibility_changed", "hidden", "item_rect_changed" }));

	struct Constant {
		const char *name;
		int64_t value;
	};
	for (const Constant &c : { Constant{ "NOTIFICATION_TRANSFORM_CHANGED", 2000 }, Constant{ "NOTIFICATION_LOCAL_TRANSFORM_CHANGED", 35 }, Constant{ "NOTIFICATION_DRAW", 30 },
				 Constant{ "NOTIFICATION_VISIBILITY_CHANGED", 31 }, Constant{ "NOTIFICATION_ENTER_CANVAS", 32 }, Constant{ "NOTIFICATION_EXIT_CANVAS", 33 },
				 Constant{ "NOTIFICATION_WORLD_2D_CHANGED", 36 }, Constant{ "TEXTURE_FILTER_LINEAR", 2 }, Constant{ "TEXTURE_REPEAT_MIRROR", 3 }, Constant{ "CLIP_CHILDREN_AND_DRAW", 2 } }) {
		// Starts out false, so the lookup itself must report the name as known, and a matching
		// number alone is not enough.
		bool valid = false;
		EXPECT_EQ(ClassDB::get_integer_constant("CanvasItem", c.name, &valid), c.value) << c.name;
		EXPECT_TRUE(valid) << c.name;
	}
	// Each count is one more than the choices in the matching property hint above: texture_filter
	// offers seven and its enum has eight constants, texture_repeat four against five,
	// clip_children three against four.
	for (const auto &e : { std::make_pair("TextureFilter", 8), std::make_pair("TextureRepeat", 5), std::make_pair("ClipChildrenMode", 4) }) {
		List<StringName> constants;
		ClassDB::get_enum_constants("CanvasItem", e.first, &constants, true);
		EXPECT_EQ(int32_t(constants.size()), e.second) << e.first;
	}
}

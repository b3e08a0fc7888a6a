// CanvasItem's script interface: its methods in the order scripts and tools list them, its
// properties in their groups, its signals, notification constants and enumerations, and the
// five older argument lists of drawing methods that scripts written against them still call.
//
// Arguments are positional. Defaults are Variants of the argument's own kind, except in the
// six text methods, whose non-colour defaults are stored as integers.

#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/string/ustring.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_item_enum_casts.h"
#include "scene/main/canvas_layer.h"
#include "scene/resources/font.h"
#include "scene/resources/mesh.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/resources/world_2d.h"
#include "servers/rendering_server.h"

// Builds the class record that scripts and tools read, in one pass: methods go in first with their
// trailing defaults, then the properties that name those methods as accessors, then signals and
// constants, and last the older argument lists filed under names already bound. The defaults are
// held in locals and a file constant and handed over with each bind call. These casts let enum
// parameters, as in the text methods, travel through a Variant. They specialise templates, so they
// must stay outside the unnamed namespace and ahead of the first binding that uses them.
VARIANT_ENUM_CAST(HorizontalAlignment);
VARIANT_ENUM_CAST(TextServer::Direction);
VARIANT_ENUM_CAST(TextServer::Orientation);

namespace {
// Opaque white multiplies each channel by 1, so a drawing call that leaves out its modulate
// argument keeps the source colours.
const Color canvas_bind_white(1, 1, 1, 1);

// Files an older argument list among the compatibility forms of its name.
template <typename M, typename... VarArgs>
void canvas_bind_compatibility(const char *p_name, M p_method, VarArgs... p_defaults) {
	// The extra Variant() keeps the array from having zero length when a form has no defaults, as
	// with draw_circle. It is not a default: the count passed below leaves it out.
	const Variant defaults[sizeof...(VarArgs) + 1] = { bind_default_value(p_defaults)..., Variant() };
	const Variant *pointers[sizeof...(VarArgs) + 1];
	// Pointers follow the order of the defaults, so pointers[0] stands for the first optional
	// argument. The slot after the last default is left unset and must not be read.
	for (size_t i = 0; i < sizeof...(VarArgs); i++) {
		pointers[i] = &defaults[i];
	}
	// The flag true marks the bind as a compatibility form, so it can share its name with the
	// current method instead of clashing with it. For draw_rect the count is 2, for draw_circle 0.
	// The pointers refer to arrays on this stack frame, which end with the call.
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_method_bind(p_method), true, p_name, pointers, int32_t(sizeof...(VarArgs)));
}
} // namespace

void CanvasItem::_bind_methods() {
	const StringName canvas_item_class = get_class_static();
	// A null Object pointer gives a Variant of object type, matching the texture parameters it
	// stands in for. A bare Variant() would be of the nil type instead.
	const Variant no_texture = static_cast<const Object *>(nullptr);
	// Passed on empty when a script gives no coordinates; draw_polygon then has nothing to remap,
	// even for an atlas texture.
	const Vector<Vector2> no_uvs;

	ClassDB::bind_method("_top_level_raise_self", &CanvasItem::_top_level_raise_self);
	ClassDB::bind_method("get_canvas_item", &CanvasItem::get_canvas_item);
	ClassDB::bind_method("set_visible", &CanvasItem::set_visible);
	ClassDB::bind_method("is_visible", &CanvasItem::is_visible);
	ClassDB::bind_method("is_visible_in_tree", &CanvasItem::is_visible_in_tree);
	ClassDB::bind_method("show", &CanvasItem::show);
	ClassDB::bind_method("hide", &CanvasItem::hide);
	ClassDB::bind_method("queue_redraw", &CanvasItem::queue_redraw);
	ClassDB::bind_method("move_to_front", &CanvasItem::move_to_front);
	ClassDB::bind_method("set_as_top_level", &CanvasItem::set_as_top_level);
	ClassDB::bind_method("is_set_as_top_level", &CanvasItem::is_set_as_top_level);

	// The property entries further down refer to these accessors by string, so renaming one here
	// means changing it there too. The names do not always follow the property: show_behind_parent
	// goes through set_draw_behind_parent, and z_as_relative is read through is_z_relative.
	ClassDB::bind_method("set_light_mask", &CanvasItem::set_light_mask);
	ClassDB::bind_method("get_light_mask", &CanvasItem::get_light_mask);
	ClassDB::bind_method("set_modulate", &CanvasItem::set_modulate);
	ClassDB::bind_method("get_modulate", &CanvasItem::get_modulate);
	ClassDB::bind_method("set_self_modulate", &CanvasItem::set_self_modulate);
	ClassDB::bind_method("get_self_modulate", &CanvasItem::get_self_modulate);
	ClassDB::bind_method("set_z_index", &CanvasItem::set_z_index);
	ClassDB::bind_method("get_z_index", &CanvasItem::get_z_index);
	ClassDB::bind_method("set_z_as_relative", &CanvasItem::set_z_as_relative);
	ClassDB::bind_method("is_z_relative", &CanvasItem::is_z_relative);
	ClassDB::bind_method("set_y_sort_enabled", &CanvasItem::set_y_sort_enabled);
	ClassDB::bind_method("is_y_sort_enabled", &CanvasItem::is_y_sort_enabled);
	ClassDB::bind_method("set_draw_behind_parent", &CanvasItem::set_draw_behind_parent);
	ClassDB::bind_method("is_draw_behind_parent_enabled", &CanvasItem::is_draw_behind_parent_enabled);

	// Defaults fill the last parameters. draw_line takes five arguments, so -1.0 and false belong
	// to the width and the antialiasing flag, and a script must give the first three. Adding a
	// parameter to a drawing method therefore means extending this list in the same order, and
	// keeping the old form below if scripts still use it.
	ClassDB::bind_method("draw_line", &CanvasItem::draw_line, -1.0, false);
	ClassDB::bind_method("draw_dashed_line", &CanvasItem::draw_dashed_line, -1.0, 2.0, true, false);
	ClassDB::bind_method("draw_polyline", &CanvasItem::draw_polyline, -1.0, false);
	ClassDB::bind_method("draw_polyline_colors", &CanvasItem::draw_polyline_colors, -1.0, false);
	ClassDB::bind_method("draw_arc", &CanvasItem::draw_arc, -1.0, false);
	ClassDB::bind_method("draw_multiline", &CanvasItem::draw_multiline, -1.0, false);
	ClassDB::bind_method("draw_multiline_colors", &CanvasItem::draw_multiline_colors, -1.0, false);
	// The width default has to stay exactly -1.0 here and for draw_circle: both methods compare
	// against that value to tell whether a width was given along with a filled shape, and warn
	// otherwise.
	ClassDB::bind_method("draw_rect", &CanvasItem::draw_rect, true, -1.0, false);
	ClassDB::bind_method("draw_circle", &CanvasItem::draw_circle, true, -1.0, false);
	ClassDB::bind_method("draw_texture", &CanvasItem::draw_texture, canvas_bind_white);
	// The tiling flag comes before the modulate colour and has no default, so it must be given;
	// only the colour and the transpose flag may be left out.
	ClassDB::bind_method("draw_texture_rect", &CanvasItem::draw_texture_rect, canvas_bind_white, false);
	ClassDB::bind_method("draw_texture_rect_region", &CanvasItem::draw_texture_rect_region, canvas_bind_white, false, true);
	ClassDB::bind_method("draw_msdf_texture_rect_region", &CanvasItem::draw_msdf_texture_rect_region, canvas_bind_white, 0.0, 4.0, 1.0);
	ClassDB::bind_method("draw_lcd_texture_rect_region", &CanvasItem::draw_lcd_texture_rect_region, canvas_bind_white);
	ClassDB::bind_method("draw_style_box", &CanvasItem::draw_style_box);
	ClassDB::bind_method("draw_primitive", &CanvasItem::draw_primitive, no_texture);
	ClassDB::bind_method("draw_polygon", &CanvasItem::draw_polygon, no_uvs, no_texture);
	ClassDB::bind_method("draw_colored_polygon", &CanvasItem::draw_colored_polygon, no_uvs, no_texture);
	// In order: alignment, width, font size, colour, justification flags, direction and
	// orientation. The multiline form adds a line limit of -1 after the font size and break flags
	// before the justification flags. The outline forms add their outline size just before the
	// colour, after the line limit where there is one.
	ClassDB::bind_method("draw_string", &CanvasItem::draw_string, 0, -1, 16, canvas_bind_white, 3, 0, 0);
	ClassDB::bind_method("draw_multiline_string", &CanvasItem::draw_multiline_string, 0, -1, 16, -1, canvas_bind_white, 3, 3, 0, 0);
	ClassDB::bind_method("draw_string_outline", &CanvasItem::draw_string_outline, 0, -1, 16, 1, canvas_bind_white, 3, 0, 0);
	ClassDB::bind_method("draw_multiline_string_outline", &CanvasItem::draw_multiline_string_outline, 0, -1, 16, -1, 1, canvas_bind_white, 3, 3, 0, 0);
	ClassDB::bind_method("draw_char", &CanvasItem::draw_char, 16, canvas_bind_white);
	// The outline size defaults to -1 here but to 1 in the string outline methods, so the two are
	// not interchangeable.
	ClassDB::bind_method("draw_char_outline", &CanvasItem::draw_char_outline, 16, -1, canvas_bind_white);
	// Unlike in the polygon methods, the texture has no default here, so a script must pass one,
	// or null, before it can give a transform.
	ClassDB::bind_method("draw_mesh", &CanvasItem::draw_mesh, Transform2D(), canvas_bind_white);
	ClassDB::bind_method("draw_multimesh", &CanvasItem::draw_multimesh);
	ClassDB::bind_method("draw_set_transform", &CanvasItem::draw_set_transform, 0.0, Vector2(1, 1));
	ClassDB::bind_method("draw_set_transform_matrix", &CanvasItem::draw_set_transform_matrix);
	ClassDB::bind_method("draw_animation_slice", &CanvasItem::draw_animation_slice, 0.0);
	ClassDB::bind_method("draw_end_animation", &CanvasItem::draw_end_animation);

	ClassDB::bind_method("get_transform", &CanvasItem::get_transform);
	ClassDB::bind_method("get_global_transform", &CanvasItem::get_global_transform);
	ClassDB::bind_method("get_global_transform_with_canvas", &CanvasItem::get_global_transform_with_canvas);
	ClassDB::bind_method("get_viewport_transform", &CanvasItem::get_viewport_transform);
	ClassDB::bind_method("get_viewport_rect", &CanvasItem::get_viewport_rect);
	ClassDB::bind_method("get_canvas_transform", &CanvasItem::get_canvas_transform);
	ClassDB::bind_method("get_screen_transform", &CanvasItem::get_screen_transform);
	ClassDB::bind_method("get_local_mouse_position", &CanvasItem::get_local_mouse_position);
	ClassDB::bind_method("get_global_mouse_position", &CanvasItem::get_global_mouse_position);
	ClassDB::bind_method("get_canvas", &CanvasItem::get_canvas);
	ClassDB::bind_method("get_canvas_layer_node", &CanvasItem::get_canvas_layer_node);
	ClassDB::bind_method("get_world_2d", &CanvasItem::get_world_2d);

	ClassDB::bind_method("set_material", &CanvasItem::set_material);
	ClassDB::bind_method("get_material", &CanvasItem::get_material);
	ClassDB::bind_method("set_instance_shader_parameter", &CanvasItem::set_instance_shader_parameter);
	ClassDB::bind_method("get_instance_shader_parameter", &CanvasItem::get_instance_shader_parameter);
	ClassDB::bind_method("set_use_parent_material", &CanvasItem::set_use_parent_material);
	ClassDB::bind_method("get_use_parent_material", &CanvasItem::get_use_parent_material);

	ClassDB::bind_method("set_notify_local_transform", &CanvasItem::set_notify_local_transform);
	ClassDB::bind_method("is_local_transform_notification_enabled", &CanvasItem::is_local_transform_notification_enabled);
	ClassDB::bind_method("set_notify_transform", &CanvasItem::set_notify_transform);
	ClassDB::bind_method("is_transform_notification_enabled", &CanvasItem::is_transform_notification_enabled);
	ClassDB::bind_method("force_update_transform", &CanvasItem::force_update_transform);

	ClassDB::bind_method("make_canvas_position_local", &CanvasItem::make_canvas_position_local);
	ClassDB::bind_method("make_input_local", &CanvasItem::make_input_local);

	ClassDB::bind_method("set_visibility_layer", &CanvasItem::set_visibility_layer);
	ClassDB::bind_method("get_visibility_layer", &CanvasItem::get_visibility_layer);
	ClassDB::bind_method("set_visibility_layer_bit", &CanvasItem::set_visibility_layer_bit);
	ClassDB::bind_method("get_visibility_layer_bit", &CanvasItem::get_visibility_layer_bit);

	ClassDB::bind_method("set_texture_filter", &CanvasItem::set_texture_filter);
	ClassDB::bind_method("get_texture_filter", &CanvasItem::get_texture_filter);
	ClassDB::bind_method("set_texture_repeat", &CanvasItem::set_texture_repeat);
	ClassDB::bind_method("get_texture_repeat", &CanvasItem::get_texture_repeat);
	ClassDB::bind_method("set_clip_children_mode", &CanvasItem::set_clip_children_mode);
	ClassDB::bind_method("get_clip_children_mode", &CanvasItem::get_clip_children_mode);

	// Gives each property the default usage, which both stores it with the scene and shows it in
	// the inspector. The class name is captured by reference, so the lambda must not outlive this
	// function.
	const auto property = [&](Variant::Type p_type, const char *p_name, PropertyHint p_hint, const String &p_hint_string, const char *p_setter, const char *p_getter) {
		ClassDB::add_property(canvas_item_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string, PROPERTY_USAGE_DEFAULT), p_setter, p_getter);
	};
	// A group takes in the properties added after it until the next group starts, so the order of
	// these calls decides where a property appears.
	ClassDB::add_property_group(canvas_item_class, "Visibility", "");
	property(Variant::BOOL, "visible", PROPERTY_HINT_NONE, "", "set_visible", "is_visible");
	property(Variant::COLOR, "modulate", PROPERTY_HINT_NONE, "", "set_modulate", "get_modulate");
	property(Variant::COLOR, "self_modulate", PROPERTY_HINT_NONE, "", "set_self_modulate", "get_self_modulate");
	property(Variant::BOOL, "show_behind_parent", PROPERTY_HINT_NONE, "", "set_draw_behind_parent", "is_draw_behind_parent_enabled");
	property(Variant::BOOL, "top_level", PROPERTY_HINT_NONE, "", "set_as_top_level", "is_set_as_top_level");
	// Labels are matched to values by position, counting from 0, so their order must follow the
	// enumeration. CLIP_CHILDREN_MAX, bound below, is a bound and gets no label.
	property(Variant::INT, "clip_children", PROPERTY_HINT_ENUM, "Disabled,Clip Only,Clip + Draw", "set_clip_children_mode", "get_clip_children_mode");
	property(Variant::INT, "light_mask", PROPERTY_HINT_LAYERS_2D_RENDER, "", "set_light_mask", "get_light_mask");
	property(Variant::INT, "visibility_layer", PROPERTY_HINT_LAYERS_2D_RENDER, "", "set_visibility_layer", "get_visibility_layer");
	ClassDB::add_property_group(canvas_item_class, "Ordering", "");
	// Joins the server's two limits and a step of 1 into a "min,max,step" hint, so the range
	// offered in the inspector follows the server constants without being written out twice.
	const String z_range = String::num_int64(RenderingServer::CANVAS_ITEM_Z_MIN) + "," + String::num_int64(RenderingServer::CANVAS_ITEM_Z_MAX) + ",1";
	property(Variant::INT, "z_index", PROPERTY_HINT_RANGE, z_range, "set_z_index", "get_z_index");
	property(Variant::BOOL, "z_as_relative", PROPERTY_HINT_NONE, "", "set_z_as_relative", "is_z_relative");
	property(Variant::BOOL, "y_sort_enabled", PROPERTY_HINT_NONE, "", "set_y_sort_enabled", "is_y_sort_enabled");
	// With a prefix, the group takes only properties whose names begin with it, and the inspector
	// drops it from their labels: texture_filter shows as Filter. A property without the prefix
	// would fall outside the group.
	ClassDB::add_property_group(canvas_item_class, "Texture", "texture_");
	// Seven labels for the seven filters bound before TEXTURE_FILTER_MAX; a new filter needs a
	// label at the same position. Inherit stands for TEXTURE_FILTER_PARENT_NODE.
	property(Variant::INT, "texture_filter", PROPERTY_HINT_ENUM, "Inherit,Nearest,Linear,Nearest Mipmap,Linear Mipmap,Nearest Mipmap Anisotropic,Linear Mipmap Anisotropic", "set_texture_filter", "get_texture_filter");
	property(Variant::INT, "texture_repeat", PROPERTY_HINT_ENUM, "Inherit,Disabled,Enabled,Mirror", "set_texture_repeat", "get_texture_repeat");
	ClassDB::add_property_group(canvas_item_class, "Material", "");
	// The hint lists the resource classes the inspector offers for this slot, separated by a
	// comma.
	property(Variant::OBJECT, "material", PROPERTY_HINT_RESOURCE_TYPE, "CanvasItemMaterial,ShaderMaterial", "set_material", "get_material");
	property(Variant::BOOL, "use_parent_material", PROPERTY_HINT_NONE, "", "set_use_parent_material", "get_use_parent_material");

	// Signals are declared with a name alone, so handlers receive no arguments. Functions
	// connected to draw may issue drawing commands, as the message of the drawing check says.
	ClassDB::add_signal(canvas_item_class, MethodInfo("draw"));
	ClassDB::add_signal(canvas_item_class, MethodInfo("visibility_changed"));
	ClassDB::add_signal(canvas_item_class, MethodInfo("hidden"));
	ClassDB::add_signal(canvas_item_class, MethodInfo("item_rect_changed"));

// Turns the identifier itself into the script-visible name, so renaming an enumerator also renames
// it for scripts. Its value is taken from the same token and the two cannot drift apart.
#define VEXON_CANVAS_ITEM_CONSTANT(m_enum, m_name) ClassDB::bind_integer_constant(canvas_item_class, m_enum, #m_name, m_name)
	// Holds the enumeration name that the following binds are filed under. The notifications come
	// before its first assignment and so become plain class constants.
	StringName e;
	VEXON_CANVAS_ITEM_CONSTANT(e, NOTIFICATION_TRANSFORM_CHANGED);
	VEXON_CANVAS_ITEM_CONSTANT(e, NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	VEXON_CANVAS_ITEM_CONSTANT(e, NOTIFICATION_DRAW);
	VEXON_CANVAS_ITEM_CONSTANT(e, NOTIFICATION_VISIBILITY_CHANGED);
	VEXON_CANVAS_ITEM_CONSTANT(e, NOTIFICATION_ENTER_CANVAS);
	VEXON_CANVAS_ITEM_CONSTANT(e, NOTIFICATION_EXIT_CANVAS);
	VEXON_CANVAS_ITEM_CONSTANT(e, NOTIFICATION_WORLD_2D_CHANGED);
	// Must be reassigned before each group of enumerators; without this line the filters would be
	// bound as constants of no enumeration, and a later group would join the one before it.
	e = "CanvasItem.TextureFilter";
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_FILTER_PARENT_NODE);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_FILTER_NEAREST);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_FILTER_LINEAR);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_FILTER_NEAREST_WITH_MIPMAPS);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_FILTER_MAX);
	e = "CanvasItem.TextureRepeat";
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_REPEAT_PARENT_NODE);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_REPEAT_DISABLED);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_REPEAT_ENABLED);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_REPEAT_MIRROR);
	VEXON_CANVAS_ITEM_CONSTANT(e, TEXTURE_REPEAT_MAX);
	e = "CanvasItem.ClipChildrenMode";
	VEXON_CANVAS_ITEM_CONSTANT(e, CLIP_CHILDREN_DISABLED);
	VEXON_CANVAS_ITEM_CONSTANT(e, CLIP_CHILDREN_ONLY);
	VEXON_CANVAS_ITEM_CONSTANT(e, CLIP_CHILDREN_AND_DRAW);
	VEXON_CANVAS_ITEM_CONSTANT(e, CLIP_CHILDREN_MAX);
#undef VEXON_CANVAS_ITEM_CONSTANT

	// Registered once with the class, right after its own methods.
	_register_compatibility_methods();
}

// The older lists all lack the antialiasing flag, and draw_circle's lacks the fill flag and width
// as well. Each wrapper supplies the missing values and calls the current method, so checks and
// geometry stay in one place.
void CanvasItem::_register_compatibility_methods() {
	canvas_bind_compatibility("draw_circle", &CanvasItem::_draw_circle_bind_compat);
	// The two defaults belong to the fill flag and the width, the last of the older form's four
	// parameters. They equal the current method's defaults, so a short call means the same through
	// either form.
	canvas_bind_compatibility("draw_rect", &CanvasItem::_draw_rect_bind_compat, true, -1.0);
	// Width, dash length and alignment, the same values as in the current form without its final
	// antialiasing flag.
	canvas_bind_compatibility("draw_dashed_line", &CanvasItem::_draw_dashed_line_bind_compat, -1.0, 2.0, true);
	canvas_bind_compatibility("draw_multiline", &CanvasItem::_draw_multiline_bind_compat, -1.0);
	canvas_bind_compatibility("draw_multiline_colors", &CanvasItem::_draw_multiline_colors_bind_compat, -1.0);
}

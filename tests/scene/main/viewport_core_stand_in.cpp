// The viewport's core (construction, entering and leaving the tree, transforms) as far as
// the input and GUI tests need it, for as long as the core's own source is not in this
// checkout. Once it is, this file compiles to nothing.

#if !__has_include("scene/main/viewport.cpp")

#include "scene/main/viewport.h"

#include "scene/gui/control.h"
#include "scene/main/scene_tree_timer.h"

// The resources the viewport holds by reference, as empty shells: the core's destructor
// releases them.
class World2D : public RefCounted {};
class World3D : public RefCounted {};
class Texture2D : public RefCounted {};
class ViewportTexture : public Texture2D {};

Viewport::GUI::GUI() {}
Viewport::GUI::~GUI() {}

Viewport::Viewport() {
	const String id = String::num_uint64(uint64_t(get_instance_id()));
	input_group = "_vp_input" + id;
	unhandled_input_group = "_vp_unhandled_input" + id;
	shortcut_input_group = "_vp_shortcut_input" + id;
	unhandled_key_input_group = "_vp_unhandled_key_input" + id;
	gui.tooltip_delay = 0.5;
}

Viewport::~Viewport() {}

void Viewport::_notification(int32_t p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			parent = get_parent() != nullptr ? get_parent()->get_viewport() : nullptr;
			add_to_group("_viewports");
			break;
		case NOTIFICATION_EXIT_TREE:
			_gui_clear_tooltip();
			remove_from_group("_viewports");
			break;
		case NOTIFICATION_VP_MOUSE_ENTER:
			gui.mouse_in_viewport = true;
			break;
		case NOTIFICATION_VP_MOUSE_EXIT:
			gui.mouse_in_viewport = false;
			break;
	}
}

Transform2D Viewport::get_final_transform() const {
	return stretch_transform * global_canvas_transform;
}

Transform2D Viewport::get_screen_transform_internal(bool p_absolute_position) const {
	(void)p_absolute_position;
	return get_final_transform();
}

void Viewport::handle_mouse_leave() {
	if (!is_inside_tree() || disable_input) {
		return;
	}
	if (gui.mouse_over != nullptr) {
		drop_mouse_over(nullptr);
	}
	notification(NOTIFICATION_VP_MOUSE_EXIT);
}

#endif

// The viewport operations that input routing and the GUI hover code own, as empty stand-ins
// for as long as their sources are not in this checkout, so that the viewport links without
// them. Each compiles to nothing once its owner's source is here.

#include "scene/main/viewport.h"

#if !__has_include("scene/main/viewport_gui_hover.cpp")
void Viewport::update_mouse_over(Vector2 p_position) {
	(void)p_position;
}

void Viewport::on_canvas_item_top_level_changed() {
}
#endif

#if !__has_include("scene/main/viewport_input.cpp")
void Viewport::update_mouse_cursor_state() {
}
#endif

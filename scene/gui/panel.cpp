// Panel: offsets and the "panel" style box.

#include "scene/gui/panel.h"

#include "scene/resources/style_box.h"

// Stores four edge offsets and one style box without acting on them: no setter moves or redraws
// the panel, so its owner has to read the offsets and set position and size.
Panel::Panel() {}

Panel::~Panel() {}

void Panel::set_offset(Side p_side, float p_value) {
	ERR_FAIL_INDEX((int)p_side, 4);
	offsets[p_side] = p_value;
}

float Panel::get_offset(Side p_side) const {
	ERR_FAIL_INDEX_V((int)p_side, 4, 0.0f);
	return offsets[p_side];
}

void Panel::reset_offsets_to_full_rect() {
	for (float &offset : offsets) {
		offset = 0.0f;
	}
}

void Panel::add_theme_stylebox_override(const StringName &p_name, const Ref<StyleBox> &p_style) {
	if (p_name == StringName("panel")) {
		panel_style = p_style;
	}
}

Ref<StyleBox> Panel::get_panel_style() const {
	return panel_style;
}

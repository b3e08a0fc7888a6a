// StyleBox: effective margins, content offset and minimum size of a style box.

#include "scene/resources/style_box.h"

// Keeps one content margin per side and works out how much room each edge takes. The setters store
// values as given and emit a change; reads that matter for layout go through get_margin. Offset
// and minimum size are both built on it, so overriding get_style_margin shifts both.
float StyleBox::get_style_margin(int32_t p_side) const {
	(void)p_side;
	return 0.0f;
}

void StyleBox::set_content_margin(int32_t p_side, float p_value) {
	// A side outside 0 to 3 is refused before the array is touched, and no change is emitted.
	ERR_FAIL_INDEX((int)p_side, 4);
	content_margin[p_side] = p_value;
	emit_changed();
}

void StyleBox::set_content_margin_all(float p_value) {
	// Writing all four sides first means listeners get one change, not four.
	for (float &margin : content_margin) {
		margin = p_value;
	}
	emit_changed();
}

void StyleBox::set_content_margins(float p_left, float p_top, float p_right, float p_bottom) {
	content_margin[MARGIN_SIDE_LEFT] = p_left;
	content_margin[MARGIN_SIDE_TOP] = p_top;
	content_margin[MARGIN_SIDE_RIGHT] = p_right;
	content_margin[MARGIN_SIDE_BOTTOM] = p_bottom;
	emit_changed();
}

float StyleBox::get_content_margin(int32_t p_side) const {
	ERR_FAIL_INDEX_V((int)p_side, 4, 0.0f);
	// Raw value: an unset side reads as -1 here, unlike in get_margin.
	return content_margin[p_side];
}

float StyleBox::get_margin(int32_t p_side) const {
	ERR_FAIL_INDEX_V((int)p_side, 4, 0.0f);
	// Zero counts as set: 0 gives no margin, while -1 falls through to the style.
	if (content_margin[p_side] < 0.0f) {
		return get_style_margin(p_side);
	}
	return content_margin[p_side];
}

Vector2 StyleBox::get_offset() const {
	return Vector2(get_margin(MARGIN_SIDE_LEFT), get_margin(MARGIN_SIDE_TOP));
}

Vector2 StyleBox::get_minimum_size() const {
	return Vector2(get_margin(MARGIN_SIDE_LEFT) + get_margin(MARGIN_SIDE_RIGHT), get_margin(MARGIN_SIDE_TOP) + get_margin(MARGIN_SIDE_BOTTOM));
}

#pragma once
// StyleBox: the resource that user-interface elements draw as a background or frame. This
// base answers how much room each edge takes and where content starts: a side's content
// margin when it is set (0 or more), else the margin the concrete style needs for itself
// (`get_style_margin`, 0 here). Drawing, the mask test and the script interface come with
// the themes issue.

#include "core/io/resource.h"
#include "core/math/vector2.h"

class StyleBox : public Resource {
	VXCLASS(StyleBox, Resource);

	// Left, top, right, bottom; negative means "the style's own margin".
	float content_margin[4] = { -1.0f, -1.0f, -1.0f, -1.0f };

public:
	enum MarginSide {
		MARGIN_SIDE_LEFT,
		MARGIN_SIDE_TOP,
		MARGIN_SIDE_RIGHT,
		MARGIN_SIDE_BOTTOM,
	};

	virtual float get_style_margin(int32_t p_side) const;

	void set_content_margin(int32_t p_side, float p_value);
	void set_content_margin_all(float p_value);
	void set_content_margins(float p_left, float p_top, float p_right, float p_bottom);
	float get_content_margin(int32_t p_side) const;
	// The content margin of the side, or the style's own margin when that is negative.
	float get_margin(int32_t p_side) const;
	// Where content starts inside the box: the left and top margins.
	Vector2 get_offset() const;
	// The sum of the margins on each axis.
	virtual Vector2 get_minimum_size() const;
};

#pragma once
// StyleBoxFlat: a style box drawn as a flat rectangle. Only its shadow is here today, which
// popup panels read to grow their window around it; colors, borders, corners and the
// drawing come with the style boxes issue.

#include "scene/resources/style_box.h"

class StyleBoxFlat : public StyleBox {
	VXCLASS(StyleBoxFlat, StyleBox);

	int32_t shadow_size = 0;
	Vector2 shadow_offset;

public:
	void set_shadow_size(int32_t p_size);
	int32_t get_shadow_size() const { return shadow_size; }
	void set_shadow_offset(const Vector2 &p_offset);
	Vector2 get_shadow_offset() const { return shadow_offset; }
};

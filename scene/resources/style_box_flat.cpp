// StyleBoxFlat: the shadow settings.

#include "scene/resources/style_box_flat.h"

// Stores the shadow settings and emits a change on every write, even when the value is equal.
void StyleBoxFlat::set_shadow_size(int32_t p_size) {
	shadow_size = p_size;
	emit_changed();
}

void StyleBoxFlat::set_shadow_offset(const Vector2 &p_offset) {
	shadow_offset = p_offset;
	emit_changed();
}

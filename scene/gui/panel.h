#pragma once
// Panel: a control that draws its style box "panel" over its whole rectangle.
//
// This is the least that popup panels need while Control has neither anchors and offsets
// nor theme overrides: the four offsets from a full-rectangle placement in its parent and
// the "panel" style box override, both under the names Control will give them. The parent
// lays the panel out from its offsets. Drawing comes with style box drawing; the rest of
// Panel with the buttons and containers issue.

#include "scene/gui/control.h"

class StyleBox;

class Panel : public Control {
	VXCLASS(Panel, Control);

	float offsets[4] = {}; // By Side: left, top, right, bottom.
	Ref<StyleBox> panel_style;

public:
	void set_offset(Side p_side, float p_value);
	float get_offset(Side p_side) const;
	// Fills the parent: all offsets 0.
	void reset_offsets_to_full_rect();

	// Only "panel" is a style box this control draws; other names are not stored.
	void add_theme_stylebox_override(const StringName &p_name, const Ref<StyleBox> &p_style);
	Ref<StyleBox> get_panel_style() const;

	Panel();
	~Panel() override;
};

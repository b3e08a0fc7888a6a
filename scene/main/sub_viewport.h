#pragma once
// SubViewport: the viewport that is not a window. It renders off screen at a size it is
// given, with an optional 2D size override that can stretch the 2D content, and hands its
// update and clear policies to the rendering server. It is active in the server only while
// inside the tree.
//
// A parent that dictates the size (a stretching container) comes with the container class;
// until then no parent takes the size over, and screen queries treat the sub-viewport as
// placed at the origin of the screen (with a one-time warning).

#include "scene/main/viewport.h"

class SubViewport : public Viewport {
	VXCLASS(SubViewport, Viewport);

public:
	// The numbers are the rendering server's own and pass to it unchanged.
	enum ClearMode : int32_t {
		CLEAR_MODE_ALWAYS,
		CLEAR_MODE_NEVER,
		CLEAR_MODE_ONCE,
	};
	enum UpdateMode : int32_t {
		UPDATE_DISABLED,
		UPDATE_ONCE,
		UPDATE_WHEN_VISIBLE,
		UPDATE_WHEN_PARENT_VISIBLE,
		UPDATE_ALWAYS,
	};

private:
	UpdateMode update_mode = UPDATE_WHEN_VISIBLE;
	ClearMode clear_mode = CLEAR_MODE_ALWAYS;
	bool size_2d_override_stretch = false;

protected:
	static void _bind_methods();
	void _notification(int32_t p_what);

public:
	void set_size(const Vector2i &p_size) { apply_size(p_size, false); }
	Vector2i get_size() const { return get_effective_size(); }
	// The size setter of the parent that stretches this viewport, which forces its size.
	void apply_size(const Vector2i &p_size, bool p_force);
	void set_size_2d_override(const Vector2i &p_size);
	Vector2i get_size_2d_override() const { return get_size_2d_override_internal(); }
	void set_size_2d_override_stretch(bool p_enable);

	// Stored and forwarded on every call, unchecked: the server keeps its own copy.
	void set_update_mode(UpdateMode p_mode);
	UpdateMode get_update_mode() const { return update_mode; }
	void set_clear_mode(ClearMode p_mode);
	ClearMode get_clear_mode() const { return clear_mode; }

	int32_t get_window_id() const override { return -1; } // Never a display-server window.
	bool is_size_2d_override_stretch_enabled() const override { return size_2d_override_stretch; }
	Transform2D get_screen_transform_internal(bool p_absolute_position = false) const override;
	Transform2D get_popup_anchor_transform() const override;
	Viewport *get_container_root_viewport() const override;
	bool is_embedded_in_parent() const override { return false; }
	bool is_sub_viewport() const override { return true; }

	SubViewport();
};

#pragma once
// Control: the user-interface node that receives GUI input from its viewport.
//
// This is the part of Control that the viewport's GUI code calls today: mouse filter, focus
// mode, the virtuals a control answers (point test, cursor, drag data, drop, tooltip) and
// the entry points that forward to the viewport (focus, accept_event, drags). The Control
// issue grows it into the full class (layout, anchors, themes, minimum size).
//
// Control is a CanvasItem: visibility, the top-level flag and the global transforms are the
// canvas item's; a control supplies its local transform from its position and scale, and
// its own rectangle (origin zero, its size) as the rectangle child controls anchor to. The
// GUI code asks for the parent item as a control.
//
// Threads: main thread only, like every node in a tree.

#include "core/input/input.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/templates/list.h"
#include "scene/main/canvas_item.h"

class Control : public CanvasItem {
	VXCLASS(Control, CanvasItem);

public:
	enum MouseFilter {
		MOUSE_FILTER_STOP,
		MOUSE_FILTER_PASS,
		MOUSE_FILTER_IGNORE,
	};
	enum FocusMode {
		FOCUS_NONE,
		FOCUS_CLICK,
		FOCUS_ALL,
	};
	enum Side {
		SIDE_LEFT,
		SIDE_TOP,
		SIDE_RIGHT,
		SIDE_BOTTOM,
	};
	enum {
		NOTIFICATION_MOUSE_ENTER = 41,
		NOTIFICATION_MOUSE_EXIT = 42,
		NOTIFICATION_FOCUS_ENTER = 43,
		NOTIFICATION_FOCUS_EXIT = 44,
		NOTIFICATION_MOUSE_ENTER_SELF = 60,
		NOTIFICATION_MOUSE_EXIT_SELF = 61,
	};

private:
	// The layout the Control issue grows into anchors and offsets.
	Vector2 position;
	Vector2 scale = Vector2(1, 1);
	Vector2 size;
	bool clip_contents = false;

	MouseFilter mouse_filter = MOUSE_FILTER_STOP;
	FocusMode focus_mode = FOCUS_NONE;
	bool force_pass_scroll_events = true;
	String tooltip_text;
	// The element of the viewport's GUI roots list while this control is a root.
	List<Control *>::Element *root_element = nullptr;
	ObjectID root_parent; // Whose child order it follows while a root.
	// Focus neighbours by side, then next and previous; stale ids resolve to nothing.
	ObjectID focus_neighbors[4];
	ObjectID focus_next;
	ObjectID focus_prev;

	void _register_as_root_if_needed();
	void _unregister_as_root();

protected:
	// The signals the GUI code emits; the Control issue binds the rest.
	static void _bind_methods();
	void _notification(int p_what);
	// A control that becomes or stops being top level becomes or stops being a GUI root;
	// its children's standing does not change with it.
	void on_top_level_changed() override;
	void on_parent_top_level_changed() override {}

public:
	// --- Layout (position, scale and size until anchors exist) ---
	// The keep-offsets flag matters once anchors exist.
	void set_position(const Vector2 &p_position, bool p_keep_offsets = false);
	Vector2 get_position() const { return position; }
	void set_scale(const Vector2 &p_scale);
	Vector2 get_scale() const { return scale; }
	void set_size(const Vector2 &p_size);
	Vector2 get_size() const { return size; }
	Rect2 get_rect() const { return Rect2(position, size); }
	// Local to the parent item.
	Transform2D get_transform() const override;
	Rect2 get_anchoring_rect() const override { return Rect2(Vector2(), size); }
	// The parent item when it is a control.
	Control *get_parent_item() const { return Object::cast_to<Control>(CanvasItem::get_parent_item()); }

	// --- GUI state read by the viewport ---
	Control *get_parent_control() const;
	Control *get_outermost_parent_control() const;
	// The entry of the viewport's GUI roots list this control holds; null when not a root.
	const List<Control *>::Element *_get_root_element() const { return root_element; }
	void set_mouse_filter(MouseFilter p_filter);
	MouseFilter get_mouse_filter() const { return mouse_filter; }
	void set_focus_mode(FocusMode p_mode);
	FocusMode get_focus_mode() const { return focus_mode; }
	void set_force_pass_scroll_events(bool p_force) { force_pass_scroll_events = p_force; }
	bool is_force_pass_scroll_events() const { return force_pass_scroll_events; }
	void set_clip_contents(bool p_clip) { clip_contents = p_clip; }
	bool is_clipping_contents() const { return clip_contents; }
	void set_tooltip_text(const String &p_text) { tooltip_text = p_text; }
	String get_tooltip_text() const { return tooltip_text; }

	// --- What a control answers, each at a point local to it ---
	virtual bool has_point(const Vector2 &p_point) const;
	virtual Input::CursorShape get_cursor_shape(const Vector2 &p_pos = Vector2()) const;
	virtual Variant get_drag_data(const Vector2 &p_pos);
	virtual bool can_drop_data(const Vector2 &p_pos, const Variant &p_data) const;
	virtual void drop_data(const Vector2 &p_pos, const Variant &p_data);
	virtual String get_tooltip(const Vector2 &p_pos) const;
	// The control's own handler of the events delivered to it.
	virtual void gui_input(const Ref<InputEvent> &p_event) { (void)p_event; }

	// The GUI input entry: the "gui_input" signal (not for the engine's internal device),
	// then the own handler while the viewport has not marked the event handled. Script
	// callbacks join when the Control issue binds them.
	void _deliver_gui_input(const Ref<InputEvent> &p_event);
	void accept_event();

	// --- Focus ---
	void grab_focus();
	bool has_focus() const;
	void release_focus();
	void grab_click_focus();
	void set_focus_neighbor(Side p_side, Control *p_control);
	void set_focus_next(Control *p_control);
	void set_focus_previous(Control *p_control);
	Control *find_next_valid_focus() const;
	Control *find_prev_valid_focus() const;
	Control *_get_focus_neighbor(Side p_side, int32_t p_count = 0) const;

	// --- Drag and drop ---
	void force_drag(const Variant &p_data, Control *p_control);
	void set_drag_preview(Control *p_control);
};

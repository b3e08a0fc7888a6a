#pragma once
// Popup and PopupPanel: short-lived windows.
//
// A Popup is a borderless, unresizable, transient window flagged as a popup, hidden until
// shown. It closes itself (always deferred, so the current event or frame code finishes
// first) when the user cancels, when a close is requested, when the application loses
// focus, and, drawn inside another viewport, when one of the windows it sits on takes
// focus. Every hiding emits "popup_hide" once, and `get_hide_cause` tells a cancelled popup
// from one that closed otherwise. Before it is placed, its rectangle is kept inside the
// usable area around it.
//
// A PopupPanel draws the theme's "panel" style box behind its content through an internal
// Panel child and lays every other child control out inside that style box. When the style
// box is flat with a shadow, the window grows by the shadow so that the shadow is drawn
// inside the (transparent) window, and the panel is inset by the same margins; the
// rectangle the popup had before growing is kept and restored when it hides.
//
// Threads: main thread only.

#include "core/templates/local_vector.h"
#include "scene/main/window.h"

class Panel;
class StyleBox;

class Popup : public Window {
	VXCLASS(Popup, Window);

public:
	enum HideCause {
		HIDE_CAUSE_NONE,	  // Not closed since it last got focus.
		HIDE_CAUSE_CANCELED,  // Cancelled, or hidden while no other cause was set.
		HIDE_CAUSE_UNFOCUSED, // Close request, application focus lost, or a parent took focus.
	};

private:
	// The visible ancestor windows of an embedded popup, watched while it is shown; not owned.
	LocalVector<Window *> visible_parent_windows;
	bool shown_as_popup = false;
	HideCause hide_cause = HIDE_CAUSE_NONE;

	void _watch_visible_parents();
	void _release_visible_parents();
	Callable _parent_focus_entered_callable();
	Callable _release_visible_parents_callable();
	void _call_parent_focus_entered() { _on_parent_focus_entered(); }

protected:
	static void _bind_methods();
	void _notification(int32_t p_what);
	void _validate_property(PropertyInfo &p_property) const;

	void _close_popup();
	Rect2i _popup_adjust_rect() const override;
	void _after_popup() override { shown_as_popup = true; }
	void _input_from_window(const Ref<InputEvent> &p_event) override;
	virtual void _on_parent_focus_entered();

public:
	HideCause get_hide_cause() const { return hide_cause; }
	bool is_shown_as_popup() const { return shown_as_popup; }
	// The windows watched now, in the order they were found.
	const LocalVector<Window *> &get_visible_parent_windows() const { return visible_parent_windows; }

	Popup();
	~Popup() override;
};

class PopupPanel : public Popup {
	VXCLASS(PopupPanel, Popup);

	Panel *background_panel = nullptr; // Internal first child; owned as a child node.
	Ref<StyleBox> panel_style;		   // The theme item "panel".
	Rect2i adjusted_rect;			   // Where the popup was placed before the shadow margins were added.

	// Horizontal inset: left - right offset of the panel; vertical: top - bottom.
	Vector2 _panel_insets() const;
	// Places the panel from its offsets over the window's content.
	void _place_background_panel();

protected:
	static void _bind_methods();
	void _notification(int32_t p_what);

	void _layout_children();
	void _apply_shadow_offsets();
	void _reset_panel_offsets();
	Rect2i _popup_adjust_rect() const override;
	void _input_from_window(const Ref<InputEvent> &p_event) override;

public:
	Vector2 _compute_contents_minimum_size() override;

	Panel *get_background_panel() const { return background_panel; }
	Ref<StyleBox> get_panel_style() const;
	Rect2i get_adjusted_rect() const { return adjusted_rect; }

	PopupPanel();
	~PopupPanel() override;
};

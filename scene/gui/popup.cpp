// Popup and PopupPanel: closing rules, placement inside the parent area, and the panel with
// its shadow margins.

#include "scene/gui/popup.h"

#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/gui/panel.h"
#include "scene/resources/style_box_flat.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"

namespace {
// Control's layout-direction notification, which Window::set_layout_direction also sends.
constexpr int32_t POPUP_NOTIFICATION_LAYOUT_DIRECTION_CHANGED = 49;

// The nearest window above p_window that is shown: the first visible window among the
// enclosing viewports, else the outermost viewport examined when it is a window.
Window *popup_nearest_visible_window(const Window *p_window) {
	// Starts from the parent because a window is itself a viewport, and the search must lead
	// upwards.
	const Node *parent = p_window->get_parent();
	// A window without a parent gives null, which is what ends the walk in _watch_visible_parents.
	if (parent == nullptr) {
		return nullptr;
	}
	Viewport *viewport = parent->get_viewport();
	while (viewport != nullptr) {
		Window *window = Object::cast_to<Window>(viewport);
		if (window != nullptr && window->is_visible()) {
			return window;
		}
		const Node *viewport_parent = viewport->get_parent();
		if (viewport_parent == nullptr || viewport_parent->get_viewport() == nullptr) {
			return window;
		}
		viewport = viewport_parent->get_viewport();
	}
	return nullptr;
}
} // namespace

// --- Popup ---

Popup::Popup() {
	set_wrap_controls(true);
	set_visible(false);
	set_transient(true);
	set_flag(FLAG_BORDERLESS, true);
	set_flag(FLAG_RESIZE_DISABLED, true);
	set_flag(FLAG_POPUP, true);
}

Popup::~Popup() {
	// Windows still on the list hold connections that call into this popup, so they must go before
	// it does.
	_release_visible_parents();
}

void Popup::_bind_methods() {
	ClassDB::add_signal(get_class_static(), MethodInfo("popup_hide"));
}

void Popup::_validate_property(PropertyInfo &p_property) const {
	// Fixed by the popup itself: stored, but not offered for editing.
	if (p_property.name == "transient" || p_property.name == "exclusive" || p_property.name == "popup_window" || p_property.name == "unfocusable") {
		p_property.usage = PROPERTY_USAGE_STORAGE;
	}
}

Callable Popup::_parent_focus_entered_callable() {
	// Each call makes a new callable. Connecting and disconnecting match only because callables
	// with the same object and method compare equal.
	return Callable(memnew((CallableCustomMethodPointer<Popup, void>)(this, &Popup::_call_parent_focus_entered)));
}

Callable Popup::_release_visible_parents_callable() {
	return Callable(memnew((CallableCustomMethodPointer<Popup, void>)(this, &Popup::_release_visible_parents)));
}

void Popup::_watch_visible_parents() {
	if (!is_embedded()) {
		return;
	}
	// Watching twice would connect twice: start from an empty list.
	_release_visible_parents();
	// Each window found is the starting point of the next search. A popup opened from a dialog
	// inside a main window watches the dialog first, then the main window.
	for (Window *window = popup_nearest_visible_window(this); window != nullptr; window = popup_nearest_visible_window(window)) {
		visible_parent_windows.push_back(window);
		window->connect("focus_entered", _parent_focus_entered_callable());
		// The list holds plain pointers, so when one watched window leaves the tree the whole list
		// is dropped before any pointer in it can go stale.
		window->connect("tree_exited", _release_visible_parents_callable());
	}
}

void Popup::_release_visible_parents() {
	// Released whether or not the popup is still embedded, so that no watched window (which
	// may be freed next) stays listed or connected.
	const Callable focus_entered = _parent_focus_entered_callable();
	const Callable release = _release_visible_parents_callable();
	for (Window *window : visible_parent_windows) {
		if (window->is_connected("focus_entered", focus_entered)) {
			window->disconnect("focus_entered", focus_entered);
		}
		if (window->is_connected("tree_exited", release)) {
			window->disconnect("tree_exited", release);
		}
	}
	// Emptying the list makes further calls harmless, and they do occur: closing, hiding, leaving
	// the tree and destruction all come here.
	visible_parent_windows.clear();
}

void Popup::_on_parent_focus_entered() {
	// shown_as_popup is set when the popup itself gains focus and cleared on closing, so a
	// parent's focus event during a close already under way does not start another.
	if (shown_as_popup && get_flag(FLAG_POPUP)) {
		if (hide_cause == HIDE_CAUSE_NONE) {
			hide_cause = HIDE_CAUSE_UNFOCUSED;
		}
		_close_popup();
	}
}

void Popup::_close_popup() {
	// Cleared before the deferred hide runs, because a parent may gain focus in between.
	shown_as_popup = false;
	_release_visible_parents();
	// Deferred: the event or frame code that closes the popup finishes first.
	Callable(memnew((CallableCustomMethodPointer<Window, void>)(this, &Window::hide))).call_deferredp(nullptr, 0);
}

void Popup::_notification(int32_t p_what) {
	switch (p_what) {
		case NOTIFICATION_VISIBILITY_CHANGED:
			if (is_visible()) {
				_watch_visible_parents();
			} else {
				_release_visible_parents();
				// No cause so far means that the popup was hidden directly, which counts as
				// canceled. It is settled before popup_hide is emitted so that listeners can
				// already rely on it.
				if (hide_cause == HIDE_CAUSE_NONE) {
					hide_cause = HIDE_CAUSE_CANCELED;
				}
				emit_signal("popup_hide");
				shown_as_popup = false;
			}
			break;
		case NOTIFICATION_EXIT_TREE:
		case NOTIFICATION_UNPARENTED:
			_release_visible_parents();
			break;
		case NOTIFICATION_WM_WINDOW_FOCUS_IN:
			if (has_focus()) {
				shown_as_popup = true;
				// Forgets the cause of the previous closing; otherwise the next one would keep it,
				// as most paths set a cause only when there is none.
				hide_cause = HIDE_CAUSE_NONE;
			}
			break;
		case NOTIFICATION_APPLICATION_FOCUS_OUT:
			// Losing application focus closes only windows that still have the popup flag, whereas
			// a close request, which shares the code below, closes either kind.
			if (!get_flag(FLAG_POPUP)) {
				break;
			}
			[[fallthrough]];
		case NOTIFICATION_WM_CLOSE_REQUEST:
			if (hide_cause == HIDE_CAUSE_NONE) {
				hide_cause = HIDE_CAUSE_UNFOCUSED;
			}
			_close_popup();
			break;
		default:
			break;
	}
}

Rect2i Popup::_popup_adjust_rect() const {
	if (!is_inside_tree()) {
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!is_inside_tree()\" is true. Returning: Rect2()", "", false, REPORT_ERROR);
		return Rect2i();
	}
	const Rect2i parent = get_usable_parent_rect();
	if (parent == Rect2i()) {
		return Rect2i(); // Placed as requested.
	}
	Rect2i r(get_position(), get_size());
	// The far edge is corrected before the near one, so the near edge wins when both cannot fit.
	// In a parent from 0 to 800, a popup at 700 with width 200 moves to 600. With width 1000 it
	// moves to -200, then back to 0, and is later cut to 800.
	if (r.position.x + r.size.x > parent.position.x + parent.size.x) {
		r.position.x = parent.position.x + parent.size.x - r.size.x;
	}
	if (r.position.x < parent.position.x) {
		r.position.x = parent.position.x;
	}
	if (r.position.y + r.size.y > parent.position.y + parent.size.y) {
		r.position.y = parent.position.y + parent.size.y - r.size.y;
	}
	if (r.position.y < parent.position.y) {
		r.position.y = parent.position.y;
	}
	// Shrunk after moving: the position is not corrected again.
	r.size.y = MIN(r.size.y, parent.size.y);
	r.size.x = MIN(r.size.x, parent.size.x);
	// A lexicographic comparison: a maximum of (0, 300) counts as set.
	const Vector2i max_size = get_max_size();
	if (max_size > Vector2i()) {
		r.size = Vector2i(MIN(r.size.x, max_size.x), MIN(r.size.y, max_size.y));
	}
	return r;
}

void Popup::_input_from_window(const Ref<InputEvent> &p_event) {
	if (p_event.is_null() || !get_flag(FLAG_POPUP)) {
		return;
	}
	if (p_event->is_action_pressed("ui_cancel", false, true)) {
		// An explicit cancel replaces any cause noted earlier, unlike the focus paths, which keep
		// the first.
		hide_cause = HIDE_CAUSE_CANCELED;
		_close_popup();
	}
}

// --- PopupPanel ---

PopupPanel::PopupPanel() {
	// The shadow falls in a margin between the panel and the window's edge, and that margin has to
	// let the background through.
	set_flag(FLAG_TRANSPARENT, true);
	background_panel = memnew(Panel);
	background_panel->reset_offsets_to_full_rect();
	// As an internal child the panel is left out of ordinary child listings. The loops below ask
	// for internal children too and therefore skip it by pointer.
	add_child(background_panel, false, INTERNAL_MODE_FRONT);
}

PopupPanel::~PopupPanel() {}

void PopupPanel::_bind_methods() {
	ThemeDB *theme_db = ThemeDB::get_singleton();
	// With no theme database nothing is bound; the layout code accepts a null style and counts its
	// margins as zero.
	if (theme_db == nullptr) {
		return;
	}
	theme_db->bind_class_item(Theme::DATA_TYPE_STYLEBOX, get_class_static(), "panel_style", "panel", [](Node *p_node, const StringName &p_item, const StringName &p_type) {
		PopupPanel *panel = static_cast<PopupPanel *>(p_node);
		panel->panel_style = Ref<StyleBox>(Object::cast_to<StyleBox>(panel->get_theme_item(Theme::DATA_TYPE_STYLEBOX, p_item, p_type).operator Object *()));
	});
}

Ref<StyleBox> PopupPanel::get_panel_style() const {
	return panel_style;
}

Vector2 PopupPanel::_panel_insets() const {
	// Right and bottom offsets are negative when they point inwards, so subtracting them adds up
	// both margins. A left of 6 and a right of -10 give 16.
	return Vector2(background_panel->get_offset(Control::SIDE_LEFT) - background_panel->get_offset(Control::SIDE_RIGHT),
			background_panel->get_offset(Control::SIDE_TOP) - background_panel->get_offset(Control::SIDE_BOTTOM));
}

void PopupPanel::_place_background_panel() {
	// Anchored to the whole content; the offsets move its edges.
	const Vector2 content = Vector2(get_size()) / get_content_scale_factor();
	const Vector2 begin(background_panel->get_offset(Control::SIDE_LEFT), background_panel->get_offset(Control::SIDE_TOP));
	// With content 200 wide, a left offset of 6 and a right offset of -10, the panel runs from 6
	// to 190: 184 wide, which is 200 less the insets of 16.
	const Vector2 end = content + Vector2(background_panel->get_offset(Control::SIDE_RIGHT), background_panel->get_offset(Control::SIDE_BOTTOM));
	background_panel->set_position(begin);
	background_panel->set_size(end - begin);
}

void PopupPanel::_reset_panel_offsets() {
	background_panel->reset_offsets_to_full_rect();
	_place_background_panel();
}

void PopupPanel::_apply_shadow_offsets() {
	DisplayServer *display_server = DisplayServer::get_singleton();
	const bool transparency = display_server != nullptr && display_server->is_window_transparency_available();
	const Ref<StyleBoxFlat> flat = Ref<StyleBoxFlat>(Object::cast_to<StyleBoxFlat>(panel_style.ptr()));
	// The margins exist only to show a shadow. A separate window without transparency would show
	// them as a solid border, and without a flat style box or a shadow size there is nothing to
	// make room for.
	if ((!transparency && !is_embedded()) || flat.is_null() || flat->get_shadow_size() == 0) {
		_reset_panel_offsets();
		return;
	}
	const float shadow = flat->get_shadow_size();
	const Vector2 offset = flat->get_shadow_offset();
	// Right-to-left layout mirrors the horizontal shadow offset. For shadow 8 and offset 2, left
	// and right are 6 and -10 normally, 10 and -6 mirrored; the sum of the margins stays 16.
	if (is_layout_rtl()) {
		background_panel->set_offset(Control::SIDE_LEFT, shadow + offset.x);
		background_panel->set_offset(Control::SIDE_RIGHT, offset.x - shadow);
	} else {
		background_panel->set_offset(Control::SIDE_LEFT, shadow - offset.x);
		background_panel->set_offset(Control::SIDE_RIGHT, -shadow - offset.x);
	}
	background_panel->set_offset(Control::SIDE_TOP, shadow - offset.y);
	background_panel->set_offset(Control::SIDE_BOTTOM, -shadow - offset.y);
	_place_background_panel();
}

void PopupPanel::_layout_children() {
	_place_background_panel();
	const Vector2 style_offset = panel_style.is_valid() ? panel_style->get_offset() : Vector2();
	const Vector2 style_minimum = panel_style.is_valid() ? panel_style->get_minimum_size() : Vector2();
	const Vector2 insets = _panel_insets();
	Vector2 position = style_offset;
	// Right-to-left takes the margin from the right offset with its sign turned: -6 gives 6, the
	// same distance that the left offset gives in the other direction.
	position.x += is_layout_rtl() ? -background_panel->get_offset(Control::SIDE_RIGHT) : background_panel->get_offset(Control::SIDE_LEFT);
	position.y += background_panel->get_offset(Control::SIDE_TOP);
	// Worked out in content units. A window 400 wide at factor 2 has 200; less a style minimum of
	// 10 and insets of 16, the children get 174.
	const Vector2 size = Vector2(get_size()) / get_content_scale_factor() - style_minimum - insets;
	for (int32_t i = 0; i < get_child_count(true); i++) {
		Control *child = Object::cast_to<Control>(get_child(i, true));
		if (child == nullptr || child == background_panel || child->is_set_as_top_level()) {
			continue;
		}
		// Every child handled here gets the same rectangle, so several children lie on top of each
		// other.
		child->set_position(position);
		child->set_size(size);
	}
}

Rect2i PopupPanel::_popup_adjust_rect() const {
	Rect2i r = Popup::_popup_adjust_rect();
	// An empty rectangle is the base's answer for "no adjustment", so no margins may be added to
	// it.
	if (r == Rect2i()) {
		return r;
	}
	// Placing the popup is an update of the panel, though the window hook is const.
	PopupPanel *self = const_cast<PopupPanel *>(this);
	// Kept without the margins, so that hiding the popup can restore this size and position.
	self->adjusted_rect = r;
	// Must run before the origin and insets are read below, as it sets the offsets they come from.
	self->_apply_shadow_offsets();
	self->_layout_children();
	const float factor = get_content_scale_factor();
	const Vector2 origin((is_layout_rtl() ? Math::abs(background_panel->get_offset(Control::SIDE_RIGHT)) : background_panel->get_offset(Control::SIDE_LEFT)) * factor,
			background_panel->get_offset(Control::SIDE_TOP) * factor);
	// Moves the window out by the margin so that the panel, not the shadow, lands on the requested
	// place. At factor 1 with left and top offsets of 6 and insets of 16, (100, 100) sized 200 by
	// 100 becomes (94, 94) sized 216 by 116.
	r.position -= Vector2i(origin);
	r.size += Vector2i(_panel_insets() * factor);
	return r;
}

void PopupPanel::_input_from_window(const Ref<InputEvent> &p_event) {
	if (p_event.is_null()) {
		WARN_PRINT_ONCE("PopupPanel has received an invalid InputEvent. Consider filtering out invalid events.");
	} else if (get_flag(FLAG_POPUP)) {
		const Ref<InputEventMouseButton> button = p_event;
		if (button.is_valid() && button->is_pressed() && button->get_button_index() == MouseButton::LEFT) {
			const float factor = get_content_scale_factor();
			// The panel is laid out in content units, so its rectangle is scaled by the factor
			// before being compared with the event's position.
			const Rect2 panel_rect(background_panel->get_position() * factor, background_panel->get_size() * factor);
			const Vector2 point = button->get_position();
			// A press on the margin counts as outside. The right and bottom edges are outside too:
			// for a panel from 6 to 190, x = 189 keeps the popup open and x = 190 closes it.
			if (point.x < panel_rect.position.x || point.y < panel_rect.position.y || point.x >= panel_rect.position.x + panel_rect.size.x || point.y >= panel_rect.position.y + panel_rect.size.y) {
				_close_popup();
			}
		}
	}
	// Called in every case: the base ignores a null event and handles the cancel action.
	Popup::_input_from_window(p_event);
}

Vector2 PopupPanel::_compute_contents_minimum_size() {
	Vector2 minimum;
	for (int32_t i = 0; i < get_child_count(true); i++) {
		Control *child = Object::cast_to<Control>(get_child(i, true));
		if (child == nullptr || child == background_panel || child->is_set_as_top_level()) {
			continue;
		}
		// Controls do not report minimum sizes natively yet; ask by name so that the control
		// issue's minimum size counts as soon as it is bound.
		Callable::CallError error;
		const Variant size = child->callp("get_combined_minimum_size", nullptr, 0, error);
		// A child without this method, or one returning another type, adds nothing to the minimum.
		if (error.error == Callable::CallError::CALL_OK && size.get_type() == Variant::VECTOR2) {
			const Vector2 child_minimum = size;
			// The larger value per axis is enough because the children share one rectangle: (100,
			// 20) and (60, 50) need (100, 50).
			minimum = Vector2(MAX(minimum.x, child_minimum.x), MAX(minimum.y, child_minimum.y));
		}
	}
	minimum += _panel_insets();
	return minimum + (panel_style.is_valid() ? panel_style->get_minimum_size() : Vector2());
}

void PopupPanel::_notification(int32_t p_what) {
	switch (p_what) {
		case NOTIFICATION_VISIBILITY_CHANGED:
			if (!is_visible()) {
				// Margins are dropped while hidden. Together with the restored rectangle this
				// keeps the window from growing by the insets each time it is shown.
				_reset_panel_offsets();
				_layout_children();
				if (adjusted_rect != Rect2i()) {
					const Rect2i restore = adjusted_rect;
					// Cleared before the setters so that anything they set off finds no adjustment
					// in force; the copy supplies the values.
					adjusted_rect = Rect2i();
					set_position(restore.position);
					set_size(restore.size);
				}
			} else if (adjusted_rect == Rect2i()) {
				// No adjusted rectangle means that _popup_adjust_rect has not prepared the margins
				// for this showing, so they are set here.
				_apply_shadow_offsets();
				_layout_children();
			}
			break;
		case NOTIFICATION_THEME_CHANGED:
			background_panel->add_theme_stylebox_override("panel", panel_style);
			// A hidden popup keeps its zero offsets; they are computed when it is next shown.
			if (is_visible()) {
				_apply_shadow_offsets();
			}
			_layout_children();
			break;
		case POPUP_NOTIFICATION_LAYOUT_DIRECTION_CHANGED:
			if (is_visible()) {
				_apply_shadow_offsets();
			}
			break;
		case NOTIFICATION_WM_SIZE_CHANGED:
			_layout_children();
			if (is_visible() && Vector2i(Vector2(adjusted_rect.size) + _panel_insets()) != get_size()) {
				adjusted_rect = Rect2i(); // Resized by something else: the rectangle no longer applies.
			}
			break;
		default:
			break;
	}
}

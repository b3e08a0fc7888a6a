// Window: the record, the choice between embedded and native, making and clearing the
// native window, visibility, the lifecycle notifications and the plain properties.
//
// A window is in one of five states (outside the tree; in the tree hidden; shown embedded;
// shown native; the root bound to the main window). Entering and leaving the tree and
// set_visible move between them; the viewport's update mode and activity follow the state.
// The root never makes or clears a native window: it takes over the main window on entry
// and keeps it (and the main window's callbacks) when it leaves.
//
// Without a display server (tools and tests that run none) a window that would be native
// stays shown without a window, as when the display server fails to make one.

#include "scene/main/window.h"

#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window_internal.h"
#include "servers/rendering_server.h"

// Keeps a window's record in step with whatever displays it: a viewport that embeds it, held in
// `embedder`, or a native window, held in `window_id`. Setters such as set_title and set_mode
// write the record first and then pass the change to whichever of the two is set. _find_embedder
// makes the choice when a window enters the tree or changes visibility, and _make_window and
// _clear_window open and close the native side. _notification drives the lifecycle by calling
// _enter_tree and _exit_tree. The theme hooks are one table shared by all windows, and a null
// entry is skipped.
Window::ThemeHooks Window::theme_hooks;
int32_t Window::root_layout_direction = 0;

namespace {

DisplayServer *window_ds() {
	return DisplayServer::get_singleton();
}

Vector2i window_max_viewport_size() {
	RenderingServer *rs = RenderingServer::get_singleton();
	return rs != nullptr ? Vector2i(rs->get_maximum_viewport_size()) : Vector2i();
}

} // namespace

Window::Window() {
	max_size = window_max_viewport_size();
	effective_max_size = max_size;
	// Nothing is rendered until _enter_tree or set_visible shows the window and picks an update
	// mode.
	_set_update_mode(RS::VIEWPORT_UPDATE_DISABLED);
}

Window::~Window() {
	if (theme_hooks.destroy != nullptr) {
		theme_hooks.destroy(this);
	}
	// A window freed while an embedder still lists it (freed outside the usual exit) must
	// not stay in that list.
	if (embedder != nullptr && embedder->_sub_window_index(this) != -1) {
		// The pointer is cleared before the removal, so if the embedder calls back into the window
		// it already finds it detached. set_visible and _exit_tree use the same order.
		Viewport *from = embedder;
		embedder = nullptr;
		from->_sub_window_remove(this);
	}
}

void Window::_set_update_mode(int32_t p_mode) {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs != nullptr) {
		rs->viewport_set_update_mode(get_viewport_rid(), RS::ViewportUpdateMode(p_mode));
	}
}

void Window::_set_viewport_active(bool p_active) {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs != nullptr) {
		rs->viewport_set_active(get_viewport_rid(), p_active);
	}
}

// --- Identity ---

int32_t Window::get_window_id() const {
	if (embedder != nullptr) {
		// The viewport that holds the window's parent node answers for it.
		Node *parent = get_parent();
		Viewport *outer = parent != nullptr ? parent->get_viewport() : nullptr;
		return outer != nullptr ? outer->get_window_id() : DisplayServer::INVALID_WINDOW_ID;
	}
	return window_id;
}

Viewport *Window::_find_embedder() const {
	DisplayServer *ds = window_ds();
	// force_native counts only where the display server supports several windows; elsewhere the
	// search for an embedder goes on as usual.
	if (force_native && ds != nullptr && ds->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		return nullptr;
	}
	Node *parent = get_parent();
	Viewport *vp = parent != nullptr ? parent->get_viewport() : nullptr;
	// Climbs from the viewport around the parent to the nearest one that embeds. With a window
	// inside a non-embedding viewport inside an embedding root, the first step fails and the
	// second returns the root. The window itself is not considered, and null means it must be
	// native.
	while (vp != nullptr) {
		if (vp->is_embedding_subwindows()) {
			return vp;
		}
		Node *vp_parent = vp->get_parent();
		vp = vp_parent != nullptr ? vp_parent->get_viewport() : nullptr;
	}
	return nullptr;
}

bool Window::is_embedded() const {
	// Answers from the tree, not from `embedder`: a hidden window below an embedding viewport
	// counts as embedded although its `embedder` is null.
	return _find_embedder() != nullptr;
}

Window *Window::find_window_by_id(DisplayServer::WindowID p_window_id) {
	DisplayServer *ds = window_ds();
	if (p_window_id == DisplayServer::INVALID_WINDOW_ID || ds == nullptr) {
		return nullptr;
	}
	// Relies on the instance id attached in _make_window or, for the root, in _enter_tree. An id
	// whose object is gone or is not a Window gives null.
	return Object::cast_to<Window>(ObjectDB::get_instance(ds->window_get_attached_instance_id(p_window_id)));
}

Window *Window::get_host_window() const {
	for (Node *node = get_parent(); node != nullptr; node = node->get_parent()) {
		Window *window = Object::cast_to<Window>(node);
		// Hidden windows are passed over, so the result is the nearest visible ancestor window.
		if (window != nullptr && window->visible) {
			return window;
		}
	}
	return nullptr;
}

// --- The native window ---

void Window::_make_window() {
	// A second native window would overwrite the id of the first, which could then no longer be
	// deleted.
	ERR_FAIL_COND(window_id != DisplayServer::INVALID_WINDOW_ID);
	// This kind of parent depends on which window has focus at the moment of showing, so it is
	// linked here; other transient windows are linked in _enter_tree.
	if (transient && transient_to_focused) {
		_link_transient_parent();
	}
	DisplayServer *ds = window_ds();
	if (ds == nullptr) {
		return;
	}

	uint32_t flag_mask = 0;
	for (int32_t i = 0; i < FLAG_MAX; i++) {
		if (flags[i]) {
			// Bit i stands for flag i, so flags 1 and 3 give 2 + 8 = 10. This, like the casts to
			// DisplayServer::WindowFlags elsewhere, needs both enums to keep the same order.
			flag_mask |= 1u << i;
		}
	}
	// A new window takes over the vsync mode of the main window.
	const DisplayServer::VSyncMode vsync = ds->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID);

	Rect2i rect;
	int32_t screen = DisplayServer::SCREEN_OF_MAIN_WINDOW;
	bool centred = true;
	switch (initial_position) {
		case WINDOW_INITIAL_POSITION_ABSOLUTE:
			rect = Rect2i(position, size);
			centred = false;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN:
			screen = DisplayServer::SCREEN_PRIMARY;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN:
			screen = DisplayServer::SCREEN_OF_MAIN_WINDOW;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN:
			screen = current_screen;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS:
			screen = DisplayServer::SCREEN_WITH_MOUSE_FOCUS;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS:
			screen = DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS;
			break;
		default:
			centred = false;
			break;
	}
	if (centred) {
		// Written back to `position` only when the display server reports the real place.
		rect = Rect2i(ds->screen_get_position(screen) + (ds->screen_get_size(screen) - size) / 2, size);
	}

	// Reads the parent's own `window_id` rather than get_window_id(), so an embedded parent gives
	// no native parent instead of the id of the window around it.
	const DisplayServer::WindowID parent_id = transient_parent != nullptr ? transient_parent->window_id : DisplayServer::INVALID_WINDOW_ID;
	window_id = ds->create_sub_window(DisplayServer::WindowMode(mode), vsync, flag_mask, rect, exclusive, parent_id);
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	if (window_id == DisplayServer::MAIN_WINDOW_ID) {
		// Binding it would take the main window and its callbacks from the root.
		window_id = DisplayServer::INVALID_WINDOW_ID;
		ERR_FAIL_MSG("The display server gave a new window the main window's id; the window stays without one.");
	}
	ds->window_set_max_size(Size2i(), window_id);
	ds->window_set_min_size(Size2i(), window_id);
	ds->window_set_mouse_passthrough(mouse_passthrough_polygon, window_id);
	ds->window_set_title(tr_title, window_id);
	ds->window_attach_instance_id(get_instance_id(), window_id);

	_apply_window_size();

	// Children shown while this window had no native window were created without a native parent,
	// so they are attached now.
	for (Window *child : transient_children) {
		if (child->window_id != DisplayServer::INVALID_WINDOW_ID) {
			ds->window_set_transient(child->window_id, window_id);
		}
	}
	_register_window_callbacks();
	_set_update_mode(RS::VIEWPORT_UPDATE_WHEN_VISIBLE);
	// Shown last, so the window appears with its title and size in place, and events raised by
	// showing it find the callbacks registered.
	ds->show_window(window_id);
}

void Window::_clear_window() {
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = window_ds();
	ERR_FAIL_NULL(ds);

	// Asked before the deletion, because afterwards the id no longer names a window.
	const bool had_focus = ds->window_is_focused(window_id);
	if (transient_parent != nullptr && transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID) {
		ds->window_set_transient(window_id, DisplayServer::INVALID_WINDOW_ID);
	}
	// Native children outlive this window, so their link to its id is cut before the id goes away.
	// The children stay in transient_children and are attached again if _make_window runs later.
	for (Window *child : transient_children) {
		if (child->window_id != DisplayServer::INVALID_WINDOW_ID) {
			ds->window_set_transient(child->window_id, DisplayServer::INVALID_WINDOW_ID);
		}
	}
	// Saves the mode and flags while the window still exists; _make_window reads them, so a window
	// the user maximized comes back maximized.
	_update_from_window();
	ds->delete_sub_window(window_id);
	window_id = DisplayServer::INVALID_WINDOW_ID;

	// Focus goes back to the transient parent, through its embedder if it is embedded or through
	// the display server if it is native.
	if (had_focus && transient_parent != nullptr) {
		if (transient_parent->embedder != nullptr) {
			transient_parent->embedder->_sub_window_grab_focus(transient_parent);
		} else if (transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID) {
			ds->window_move_to_foreground(transient_parent->window_id);
		}
	}
	_apply_content_scale();
	_set_update_mode(RS::VIEWPORT_UPDATE_DISABLED);

	// A link made by focus lasts for one showing, since the next _make_window may find another
	// window focused. Links made on entering the tree stay until the window leaves it.
	if (transient && transient_to_focused && transient_parent != nullptr) {
		transient_parent->transient_children.erase(this);
		if (transient_parent->exclusive_child == this) {
			transient_parent->exclusive_child = nullptr;
		}
		transient_parent = nullptr;
	}
}

void Window::_update_from_window() {
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = window_ds();
	ERR_FAIL_NULL(ds);
	mode = Mode(ds->window_get_mode(window_id));
	for (int32_t i = 0; i < FLAG_MAX; i++) {
		flags[i] = ds->window_get_flag(DisplayServer::WindowFlags(i), window_id);
	}
}

void Window::_register_window_callbacks() {
	DisplayServer *ds = window_ds();
	ERR_FAIL_NULL(ds);
	using window_internal::method;
	ds->window_set_rect_changed_callback(method(this, &Window::_on_rect_changed), window_id);
	ds->window_set_window_event_callback(method(this, &Window::_on_window_event), window_id);
	ds->window_set_input_event_callback(method(this, &Window::_on_input_event), window_id);
	ds->window_set_input_text_callback(method(this, &Window::_on_input_text), window_id);
	ds->window_set_drop_files_callback(method(this, &Window::_on_files_dropped), window_id);
}

void Window::_refresh_embedded_frame() {
	if (!embedded_frame_refresh_pending) {
		return;
	}
	// The call is deferred, so the window may have been hidden since it was queued and have no
	// embedder left to redraw it.
	if (embedder != nullptr) {
		embedder->_sub_window_update(this);
	}
	embedded_frame_refresh_pending = false;
}

void Window::_update_theme_item_cache() {
	// The hook refreshes the theme items first, so that what follows works with the new values.
	if (theme_hooks.update_theme_item_cache != nullptr) {
		theme_hooks.update_theme_item_cache(this);
	}
	if (wrap_controls) {
		child_controls_changed();
	} else if (embedder != nullptr && !embedded_frame_refresh_pending) {
		// Only an embedded frame has anything to redraw; registering draws it anyway.
		embedded_frame_refresh_pending = true;
		window_internal::call_deferred(this, &Window::_refresh_embedded_frame);
	}
}

// --- Visibility ---

void Window::_center_in_embedder(Viewport *p_embedder) {
	if (initial_position != WINDOW_INITIAL_POSITION_ABSOLUTE) {
		// With a visible area of 1152x648 and a window of 400x300 this gives (376, 174). An
		// absolute initial position keeps the stored one.
		position = Vector2i((p_embedder->get_visible_rect().size - Vector2(size)) / 2);
	}
}

void Window::set_visible(bool p_visible) {
	// Setting the same value sends no notification or signal.
	if (visible == p_visible) {
		return;
	}
	// Outside the tree only the wish is recorded; _enter_tree acts on it later.
	if (!is_inside_tree()) {
		visible = p_visible;
		return;
	}
	// Inside the tree only the root has no parent, and its main window cannot be hidden this way.
	ERR_FAIL_NULL_MSG(get_parent(), "Can't change visibility of main window.");

	visible = p_visible;
	// Drops a queued size update, because the embedded branch and _make_window apply the size
	// themselves.
	child_controls_update_pending = false;

	Viewport *embedder_vp = _find_embedder();
	if (embedder_vp != nullptr) {
		if (visible) {
			embedder = embedder_vp;
			// The position is set before registering, so the embedder receives the window already
			// in place.
			_center_in_embedder(embedder);
			embedder->_sub_window_register(this);
			_set_update_mode(RS::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE);
		} else if (embedder != nullptr) {
			Viewport *from = embedder;
			embedder = nullptr;
			from->_sub_window_remove(this);
			_set_update_mode(RS::VIEWPORT_UPDATE_DISABLED);
		}
		_apply_window_size();
	} else if (visible && window_id == DisplayServer::INVALID_WINDOW_ID) {
		_make_window();
	} else if (!visible && window_id != DisplayServer::INVALID_WINDOW_ID) {
		_clear_window();
	}

	if (!visible) {
		focused = false;
	}
	// Sent after the switch is done, so handlers see the final `embedder` and `window_id`.
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	emit_signal("visibility_changed");
	_set_viewport_active(visible);

	// Tested only now because the notification can take a hidden window out of the tree when
	// unparent_when_invisible is set, and that changes the transient links.
	if (transient_parent != nullptr) {
		_set_transient_exclusive_child(true);
	}
}

// --- Title ---

void Window::_update_tr_title() {
	// `title` keeps the untranslated text, so a change of language can translate it again.
	tr_title = can_auto_translate() ? String(tr(title)) : title;
}

void Window::_check_title_fits() {
	if (!keep_title_visible || window_id == DisplayServer::INVALID_WINDOW_ID) {
		return;
	}
	const Size2i title_size = window_ds()->window_get_title_size(tr_title, window_id);
	const Vector2i limit = Vector2i(get_effective_min_size());
	// One axis is enough: a title of 300x30 against a minimum of 200x100 applies the size again
	// because 300 > 200.
	if (title_size.x > limit.x || title_size.y > limit.y) {
		_apply_window_size();
	}
}

void Window::set_title(const String &p_title) {
	title = p_title;
	_update_tr_title();
	if (embedder != nullptr) {
		// The embedder draws the title as part of the frame, so it is asked to update the window.
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		window_ds()->window_set_title(tr_title, window_id);
		_check_title_fits();
	}
	emit_signal("title_changed");
}

// --- Plain properties ---

void Window::set_mode(Mode p_mode) {
	mode = p_mode;
	if (embedder != nullptr) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		window_ds()->window_set_mode(DisplayServer::WindowMode(p_mode), window_id);
	}
}

Window::Mode Window::get_mode() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		// The user can change the mode through the window manager, so the display server is asked
		// and the record brought up to date even in this const getter. get_flag and
		// get_current_screen do the same.
		const_cast<Window *>(this)->mode = Mode(window_ds()->window_get_mode(window_id));
	}
	return mode;
}

void Window::set_flag(Flags p_flag, bool p_enabled) {
	ERR_FAIL_INDEX(p_flag, FLAG_MAX);
	flags[p_flag] = p_enabled;
	if (p_flag == FLAG_TRANSPARENT) {
		// The viewport's background must be transparent as well, or it would cover what a
		// transparent window should let through.
		set_transparent_background(p_enabled);
	}
	if (embedder != nullptr) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		window_ds()->window_set_flag(DisplayServer::WindowFlags(p_flag), p_enabled, window_id);
	}
}

bool Window::get_flag(Flags p_flag) const {
	ERR_FAIL_INDEX_V(p_flag, FLAG_MAX, false);
	if (window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		const_cast<Window *>(this)->flags[p_flag] = window_ds()->window_get_flag(DisplayServer::WindowFlags(p_flag), window_id);
	}
	return flags[p_flag];
}

void Window::set_current_screen(int32_t p_screen) {
	current_screen = p_screen;
	// Otherwise the value is only stored; _make_window uses it when the initial position asks for
	// the centre of another screen.
	if (embedder == nullptr && window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		window_ds()->window_set_current_screen(p_screen, window_id);
	}
}

int32_t Window::get_current_screen() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		const_cast<Window *>(this)->current_screen = window_ds()->window_get_current_screen(window_id);
	}
	return current_screen;
}

void Window::set_mouse_passthrough_polygon(const Vector<Vector2> &p_region) {
	// Stored in every case, since _make_window applies it to each native window it creates.
	mouse_passthrough_polygon = p_region;
	if (embedder == nullptr && window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		window_ds()->window_set_mouse_passthrough(mouse_passthrough_polygon, window_id);
	}
}

void Window::set_initial_position(WindowInitialPosition p_initial_position) {
	// A window already on display is not moved; the value is read the next time the window is
	// placed.
	initial_position = p_initial_position;
	notify_property_list_changed();
}

void Window::set_force_native(bool p_force_native) {
	if (force_native == p_force_native) {
		return;
	}
	// _find_embedder reads force_native, so changing it on a shown window could make is_embedded
	// disagree with how the window is really displayed, and hiding or leaving the tree would take
	// the wrong branch.
	if (visible) {
		ERR_FAIL_MSG("Can't change \"force_native\" while a window is displayed. Consider hiding window before changing this value.");
	}
	force_native = p_force_native;
}

void Window::set_use_font_oversampling(bool p_oversampling) {
	// Outside the tree the setter accepts the value for any window, because the root gets the main
	// window's id only when it enters.
	if (is_inside_tree() && window_id != DisplayServer::MAIN_WINDOW_ID) {
		ERR_FAIL_MSG("Only the root window can set and use font oversampling.");
	}
	use_font_oversampling = p_oversampling;
	_apply_content_scale();
}

void Window::set_unparent_when_invisible(bool p_unparent) {
	unparent_when_invisible = p_unparent;
}

bool Window::is_maximize_allowed() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		return window_ds()->window_is_maximize_allowed(window_id);
	}
	// Without a native window there is nobody to ask, so maximizing counts as allowed.
	return true;
}

void Window::request_attention() {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
		window_ds()->window_request_attention(window_id);
	}
}

// --- Lifecycle ---

void Window::_enter_tree() {
	embedder = _find_embedder();
	if (embedder != nullptr) {
		if (!visible) {
			// `embedder` is set only while the window is shown, so a hidden window drops it until
			// set_visible finds it again.
			embedder = nullptr;
		} else {
			_center_in_embedder(embedder);
			embedder->_sub_window_register(this);
			_set_update_mode(RS::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE);
			_apply_window_size();
		}
	} else if (get_parent() == nullptr) {
		// The root takes over the main window, which the display server made before the tree.
		visible = true;
		window_id = DisplayServer::MAIN_WINDOW_ID;
		DisplayServer *ds = window_ds();
		if (ds != nullptr) {
			ds->window_attach_instance_id(get_instance_id(), window_id);
			// Here the record follows the window: mode, flags, position, size and focus are read
			// from the main window, which already exists, before the size is applied.
			_update_from_window();
			position = ds->window_get_position(window_id);
			size = ds->window_get_size(window_id);
			focused = ds->window_is_focused(window_id);
		}
		_apply_window_size();
		_apply_content_scale();
		if (ds != nullptr) {
			_register_window_callbacks();
			// A mouse already over the window when the callbacks are registered may cause no enter
			// event, so one is delivered by hand.
			if (!mouse_inside && Rect2i(position, size).has_point(ds->mouse_get_position())) {
				_on_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
			}
		}
		_set_update_mode(RS::VIEWPORT_UPDATE_WHEN_VISIBLE);
		// The main window may have been created transparent, and the viewport's background has to
		// match.
		if (ds != nullptr && ds->window_get_flag(DisplayServer::WINDOW_FLAG_TRANSPARENT, window_id)) {
			set_transparent_background(true);
		}
	} else if (visible) {
		_make_window();
	}

	// Comes after the native window has been made, so both the link and the window exist from here
	// on. Windows that follow focus were linked in _make_window.
	if (transient && !transient_to_focused) {
		_link_transient_parent();
	}
	// A window that enters the tree hidden sends nothing and leaves its viewport's activity as it
	// was.
	if (visible) {
		notification(NOTIFICATION_VISIBILITY_CHANGED);
		emit_signal("visibility_changed");
		_set_viewport_active(true);
	}
}

void Window::_exit_tree() {
	// The root's record of the window under the mouse must not outlive the window.
	SceneTree *tree = get_tree();
	Viewport *tree_root = tree != nullptr ? Object::cast_to<Viewport>(tree->get_root()) : nullptr;
	if (tree_root != nullptr && tree_root->get_native_window_over() == this) {
		tree_root->set_native_window_over(nullptr);
	}
	// Reset so that a root entering the tree again can deliver the enter event again.
	mouse_inside = false;
	if (transient) {
		_unlink_transient_parent();
	}
	// is_embedded walks up through the parents, so this needs the window to be still attached to
	// its parent while it leaves the tree.
	if (!is_embedded() && window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (window_id == DisplayServer::MAIN_WINDOW_ID) {
			// The main window and its callbacks stay bound to the root.
			_set_update_mode(RS::VIEWPORT_UPDATE_DISABLED);
			if (window_ds() != nullptr) {
				_register_window_callbacks();
			}
		} else {
			_clear_window();
		}
	} else {
		if (embedder != nullptr) {
			Viewport *from = embedder;
			embedder = nullptr;
			from->_sub_window_remove(this);
			_set_update_mode(RS::VIEWPORT_UPDATE_DISABLED);
		}
		_apply_content_scale();
	}
	_set_viewport_active(false);
	// Children linked by focus need not be below this window: they must not keep a parent
	// that left the tree (and may be freed).
	for (Window *child : transient_children) {
		child->transient_parent = nullptr;
	}
	transient_children.clear();
	exclusive_child = nullptr;
}

void Window::add_child_notify(Node *p_child) {
	(void)p_child;
	// Outside the tree, or without wrap_controls, a new child does not affect the window's size.
	if (is_inside_tree() && wrap_controls) {
		child_controls_changed();
	}
}

void Window::remove_child_notify(Node *p_child) {
	(void)p_child;
	if (is_inside_tree() && wrap_controls) {
		child_controls_changed();
	}
}

void Window::_notification(int32_t p_what) {
	// The hook sees each notification before the window acts on it; on leaving the tree, for
	// example, the native window or the embedder's entry still exists.
	if (theme_hooks.notification != nullptr) {
		theme_hooks.notification(this, p_what);
	}
	switch (p_what) {
		case NOTIFICATION_POSTINITIALIZE:
			// This notification arrives once the object is fully constructed, which makes it the
			// first point where the theme items can be fetched.
			initialized = true;
			_update_theme_item_cache();
			break;
		case NOTIFICATION_ENTER_TREE:
			_enter_tree();
			break;
		case NOTIFICATION_EXIT_TREE:
			_exit_tree();
			break;
		case NOTIFICATION_READY:
			// Size updates requested while the children were still entering are settled here in
			// one go.
			if (wrap_controls && child_controls_update_pending) {
				_apply_window_size();
				child_controls_update_pending = false;
			}
			break;
		case NOTIFICATION_VISIBILITY_CHANGED:
			if (unparent_when_invisible && !visible && get_parent() != nullptr) {
				// Removing the window runs _exit_tree from within this notification, so code after
				// the notification must expect a window outside the tree.
				get_parent()->remove_child(this);
			}
			break;
		case NOTIFICATION_THEME_CHANGED:
			emit_signal("theme_changed");
			_update_theme_item_cache();
			break;
		case NOTIFICATION_VP_MOUSE_ENTER:
			emit_signal("mouse_entered");
			break;
		case NOTIFICATION_VP_MOUSE_EXIT:
			emit_signal("mouse_exited");
			break;
		case NOTIFICATION_TRANSLATION_CHANGED:
			// For an embedded window without wrap_controls this queues a deferred redraw, which
			// runs after tr_title is updated below and so shows the new title. A native window
			// needs its title passed on explicitly.
			_update_theme_item_cache();
			_update_tr_title();
			if (embedder == nullptr && window_id != DisplayServer::INVALID_WINDOW_ID && window_ds() != nullptr) {
				window_ds()->window_set_title(tr_title, window_id);
				_check_title_fits();
			}
			break;
		default:
			break;
	}
}

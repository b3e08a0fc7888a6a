// StatusIndicator: keeping the display server's indicator in step with the node.

#include "scene/main/status_indicator.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

namespace {
// Mirrors the node into at most one display-server indicator. Entering the tree or being shown
// there creates it, leaving or being hidden removes it, and indicator_id records whether one
// exists. The setters store their value first and call the server only while the id is valid, so a
// value set earlier is picked up at creation. The menu node is reached by method name: binding it
// yields a RID for the server, and it is detached before the path changes or the indicator is
// deleted.
const StringNameConstant status_indicator_popup_menu("PopupMenu");
const StringNameConstant status_indicator_bind_global_menu("bind_global_menu");
const StringNameConstant status_indicator_detach_global_menu("detach_global_menu");

// Calls the method without arguments and judges it by the type of its result: anything but a RID
// turns into the empty RID, the value used elsewhere to take the menu off. The detach calls ignore
// the result.
RID status_indicator_call_menu(Node *p_menu, const StringName &p_method) {
	Callable::CallError error;
	const Variant result = p_menu->callp(p_method, nullptr, 0, error);
	return result.get_type() == Variant::RID ? RID(result) : RID();
}
} // namespace

// False also when there is no display server at all. _create_indicator() and _remove_indicator()
// use the singleton without a null check, so they may run only after this has returned true.
bool StatusIndicator::_supported() {
	const DisplayServer *server = DisplayServer::get_singleton();
	return server != nullptr && server->has_feature(DisplayServer::FEATURE_STATUS_INDICATOR);
}

// Looks the path up on every call instead of keeping a pointer, so a menu node that has been freed
// or moved away gives null rather than a dangling pointer. A node of another class counts as no
// menu.
Node *StatusIndicator::_get_menu_node() const {
	if (menu.is_empty()) {
		return nullptr;
	}
	Node *node = get_node_or_null(menu);
	return node != nullptr && node->is_class(status_indicator_popup_menu.get()) ? node : nullptr;
}

// Call only while indicator_id is invalid: the id is overwritten here, and an indicator still held
// would lose its only handle and never be deleted.
void StatusIndicator::_create_indicator() {
	DisplayServer *server = DisplayServer::get_singleton();
	// The callable holds the node's id: a click after the node is gone reaches nothing.
	const Callable pressed(memnew((CallableCustomMethodPointer<StatusIndicator, void, int32_t, const Vector2i &>)(this, &StatusIndicator::emit_pressed)));
	indicator_id = server->create_status_indicator(icon, tooltip, pressed);
	Node *menu_node = _get_menu_node();
	// The server may fail to create the indicator and return the invalid id. The menu is then left
	// unbound, and a later tree entry can try again because the id still reads as none.
	if (menu_node != nullptr && indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
		server->status_indicator_set_menu(indicator_id, status_indicator_call_menu(menu_node, status_indicator_bind_global_menu));
	}
}

void StatusIndicator::_remove_indicator() {
	DisplayServer *server = DisplayServer::get_singleton();
	// The menu comes off while the id is still valid; after the deletion there would be no
	// indicator to take it from.
	Node *menu_node = _get_menu_node();
	if (menu_node != nullptr) {
		status_indicator_call_menu(menu_node, status_indicator_detach_global_menu);
		server->status_indicator_set_menu(indicator_id, RID());
	}
	server->delete_status_indicator(indicator_id);
	// Marks the node as having no indicator, which stops the setters from using a deleted id and
	// lets the next entry or show create a new one.
	indicator_id = DisplayServer::INVALID_INDICATOR_ID;
}

void StatusIndicator::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			// visible is checked here because set_visible() outside the tree only stores the flag.
			if (_supported() && visible && indicator_id == DisplayServer::INVALID_INDICATOR_ID) {
				_create_indicator();
			}
			break;
		case NOTIFICATION_EXIT_TREE:
			if (_supported() && indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
				_remove_indicator();
			}
			break;
		default:
			break;
	}
}

// Target of the callable made in _create_indicator(). The argument order has to match the signal
// declared in _bind_methods(): button first, then position.
void StatusIndicator::emit_pressed(int32_t p_button, const Vector2i &p_position) {
	emit_signal("pressed", p_button, p_position);
}

void StatusIndicator::set_tooltip(const String &p_tooltip) {
	tooltip = p_tooltip;
	// A valid id implies that a display server exists and created the indicator, so the singleton
	// needs no check of its own.
	if (indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
		DisplayServer::get_singleton()->status_indicator_set_tooltip(indicator_id, tooltip);
	}
}

void StatusIndicator::set_icon(const Ref<Resource> &p_icon) {
	icon = p_icon;
	if (indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
		DisplayServer::get_singleton()->status_indicator_set_icon(indicator_id, icon);
	}
}

void StatusIndicator::set_visible(bool p_visible) {
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;
	if (!is_inside_tree() || !_supported()) {
		return; // Applies at the next entry.
	}
	if (visible && indicator_id == DisplayServer::INVALID_INDICATOR_ID) {
		_create_indicator();
	} else if (!visible && indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
		_remove_indicator();
	}
}

void StatusIndicator::set_menu(const NodePath &p_menu) {
	// The old node must be resolved before menu is overwritten, since the lookup goes through that
	// member.
	Node *old_menu = _get_menu_node();
	if (old_menu != nullptr) {
		status_indicator_call_menu(old_menu, status_indicator_detach_global_menu);
		if (indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
			DisplayServer::get_singleton()->status_indicator_set_menu(indicator_id, RID());
		}
	}
	menu = p_menu;
	// Without an indicator the path is only stored; _create_indicator() binds the menu later.
	if (indicator_id == DisplayServer::INVALID_INDICATOR_ID) {
		return;
	}
	Node *new_menu = _get_menu_node();
	if (new_menu != nullptr) {
		DisplayServer::get_singleton()->status_indicator_set_menu(indicator_id, status_indicator_call_menu(new_menu, status_indicator_bind_global_menu));
	}
}

Rect2 StatusIndicator::get_rect() const {
	if (indicator_id == DisplayServer::INVALID_INDICATOR_ID) {
		return Rect2();
	}
	return DisplayServer::get_singleton()->status_indicator_get_rect(indicator_id);
}

void StatusIndicator::_bind_methods() {
	const StringName indicator_class = get_class_static();
	ClassDB::bind_method("set_tooltip", &StatusIndicator::set_tooltip);
	ClassDB::bind_method("get_tooltip", &StatusIndicator::get_tooltip);
	ClassDB::bind_method("set_icon", &StatusIndicator::set_icon);
	ClassDB::bind_method("get_icon", &StatusIndicator::get_icon);
	ClassDB::bind_method("set_visible", &StatusIndicator::set_visible);
	ClassDB::bind_method("is_visible", &StatusIndicator::is_visible);
	ClassDB::bind_method("set_menu", &StatusIndicator::set_menu);
	ClassDB::bind_method("get_menu", &StatusIndicator::get_menu);
	ClassDB::bind_method("get_rect", &StatusIndicator::get_rect);

	ClassDB::add_signal(indicator_class, MethodInfo("pressed", PropertyInfo(Variant::INT, "mouse_button"), PropertyInfo(Variant::VECTOR2I, "mouse_position")));

	ClassDB::add_property(indicator_class, PropertyInfo(Variant::STRING, "tooltip", PROPERTY_HINT_MULTILINE_TEXT), "set_tooltip", "get_tooltip");
	// The setter accepts any Resource; the Texture2D restriction is only this property hint.
	ClassDB::add_property(indicator_class, PropertyInfo(Variant::OBJECT, "icon", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_icon", "get_icon");
	ClassDB::add_property(indicator_class, PropertyInfo(Variant::NODE_PATH, "menu", PROPERTY_HINT_NODE_PATH_VALID_TYPES, "PopupMenu"), "set_menu", "get_menu");
	ClassDB::add_property(indicator_class, PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
}

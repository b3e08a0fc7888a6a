#pragma once
// StatusIndicator: a node that puts an icon into the operating system's status area through
// the display server. It owns at most one indicator there, and only while it is inside the
// tree, visible and the display server supports indicators; its icon, tooltip and menu follow
// the node's, and a click on the indicator becomes the node's "pressed" signal.
//
// The menu is a node path to a popup menu; until popup menus exist the node resolves the
// path and asks the node found, when it is of class "PopupMenu", by method name for its
// global menu ("bind_global_menu", "detach_global_menu").
//
// Threads: the main thread, like every node.

#include "core/math/rect2.h"
#include "core/string/node_path.h"
#include "scene/main/node.h"
#include "servers/display_server.h"

class StatusIndicator : public Node {
	VXCLASS(StatusIndicator, Node);

	Ref<Resource> icon; // A texture once textures exist.
	String tooltip;
	bool visible = true;
	DisplayServer::IndicatorID indicator_id = DisplayServer::INVALID_INDICATOR_ID;
	NodePath menu; // Relative to this node.

	static bool _supported();
	// The popup menu the path names, or null.
	Node *_get_menu_node() const;
	void _create_indicator();
	void _remove_indicator();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Emits "pressed" with the button and the position of the click.
	void emit_pressed(int32_t p_button, const Vector2i &p_position);

	void set_tooltip(const String &p_tooltip);
	String get_tooltip() const { return tooltip; }
	void set_icon(const Ref<Resource> &p_icon);
	Ref<Resource> get_icon() const { return icon; }
	// Inside the tree, creates or removes the indicator at once.
	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	void set_menu(const NodePath &p_menu);
	NodePath get_menu() const { return menu; }
	// The indicator's rectangle on the screen; zero without an indicator.
	Rect2 get_rect() const;

	// For tests: the display server's indicator this node owns, or -1.
	DisplayServer::IndicatorID get_indicator_id() const { return indicator_id; }
};

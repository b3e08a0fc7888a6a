#pragma once
// ThemeOwner: answers the theme questions of one window (its holder) and keeps the holder's
// theme relations up to date.
//
// The owner node is the nearest control or window, the holder included, whose own theme
// governs the holder; the owner chain runs from it to the owner node of its parent, and so
// on, ending at a parent that is neither a control nor a window (such a node breaks theme
// inheritance for everything below it). Lookups walk that chain, then the themes of the
// owner context (the nearest registered theme context, else ThemeDB's default one), then
// ask the context's fallback theme. Nothing is cached here: the holder caches answers and
// drops them on its theme-changed notification, which every change of owner node, context
// or theme that can alter an answer sends.
//
// Controls do not carry a theme or a ThemeOwner yet. Until they do, a control counts as an
// unthemed link of the chain: its owner node is its parent's, and propagation passes
// through it (sending it its theme-changed notification) to the windows below.
//
// Threads: main thread only; holds no lock.

#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/templates/vector.h"
#include "scene/resources/theme.h"

class Control;
class Node;
class ThemeContext;
class Window;

class ThemeOwner : public Object {
	VXCLASS(ThemeOwner, Object);

	Node *holder = nullptr; // The window this owner works for; not owned.
	// The owner node, stored by kind; at most one is set. Held by id: until the host is told
	// when it is unparented, an owner node could be freed while still recorded here, and a
	// freed owner then reads as none instead of a dangling pointer.
	ObjectID owner_control;
	ObjectID owner_window;
	ThemeContext *owner_context = nullptr; // Null: ThemeDB's default context.

	Callable _owner_context_changed_callable();
	void _owner_context_changed();
	// The owner context, or the default one when none is set (null before themes exist).
	ThemeContext *_get_active_owner_context() const;

public:
	void set_owner_node(Node *p_node);
	Node *get_owner_node() const;
	bool has_owner_node() const;

	// Moves the "changed" connection to the new context (the default one for null) and, with
	// p_notify, tells the holder at once.
	void set_owner_context(ThemeContext *p_context, bool p_notify = false);

	// Makes p_owner_node the owner node of p_to_node's subtree (with p_assign; a node with its
	// own theme keeps its owner node and so does its subtree) and sends each control and
	// window of it the theme-changed notification (with p_notify). Nodes that are neither
	// controls nor windows end the walk.
	void propagate_theme_changed(Node *p_to_node, Node *p_owner_node, bool p_notify, bool p_assign);
	// The owner node of p_for_node's parent when that parent is a control or window, else null.
	static Node *get_parent_owner_node(const Node *p_for_node);
	void assign_theme_on_parented(Node *p_for_node);
	void clear_theme_on_unparented(Node *p_for_node);

	// The theme types that apply to p_for_node for p_theme_type: its variation chain (as the
	// first theme that declares the variation has it), then its class chain.
	void get_theme_type_dependencies(const Node *p_for_node, const StringName &p_theme_type, Vector<StringName> &r_list) const;
	Variant get_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types);
	bool has_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types);

	float get_theme_default_base_scale();
	Ref<Font> get_theme_default_font();
	int32_t get_theme_default_font_size();

	explicit ThemeOwner(Node *p_holder = nullptr) :
		holder(p_holder) {}
};

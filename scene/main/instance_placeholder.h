#pragma once
// InstancePlaceholder: a plain node standing where a scene instance would stand, so that
// the scene is loaded and instantiated only when asked for.
//
// It keeps every property value set on it (those that Node itself does not take) as a list
// in order of arrival, a repeated name included, instead of applying them; create_instance
// later instantiates the scene beside the placeholder and carries the values over, turning
// stored node paths into nodes where the target property wants nodes. The values are listed
// as stored properties, so packing the scene again keeps them with the node.
//
// Threads: as a node; no lock of its own.

#include "scene/main/node.h"

class PackedScene;

class InstancePlaceholder : public Node {
	VXCLASS(InstancePlaceholder, Node);

public:
	struct PropSet {
		StringName name;
		Variant value;
	};

private:
	String path; // The scene file to instance.
	List<PropSet> stored_values;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	void set_instance_path(const String &p_path) { path = p_path; }
	String get_instance_path() const { return path; }

	// Name to value (a repeated name keeps its last value); with p_with_order, ".order" lists
	// the names in arrival order, repeats included.
	Dictionary get_stored_values(bool p_with_order = false);
	// Instantiates the scene (p_custom_scene, else the one at the path) as a sibling at this
	// node's position; with p_replace this node leaves the tree and is queued for deletion.
	Node *create_instance(bool p_replace = false, const Ref<PackedScene> &p_custom_scene = Ref<PackedScene>());
	// Applies one stored value to a new instance, converting node paths to nodes where the
	// instance's property wants nodes.
	static void set_value_on_instance(InstancePlaceholder *p_placeholder, Node *p_instance, const PropSet &p_set);
};

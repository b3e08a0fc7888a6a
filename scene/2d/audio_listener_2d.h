#pragma once
// AudioListener2D: marks where sound is heard in its viewport. A viewport has at most one
// current 2D listener; the node keeps its wish to be current and registers with, or
// withdraws from, its viewport as it enters and leaves the tree. The 2D audio players read
// the listener's global position and rotation; the node itself draws nothing.
//
// "current" is served through the property hooks rather than registered, so that a scene
// that stores it restores the role on load: the flag is stored first, and entering the tree
// registers it.
//
// Threads: none; the node runs on the thread that processes the scene tree.

#include "scene/2d/node_2d.h"

class AudioListener2D : public Node2D {
	VXCLASS(AudioListener2D, Node2D);

	bool current = false; // Wants to be, or is, the viewport's current listener.

protected:
	void _notification(int32_t p_what);
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	// Inside the tree, takes the role from the viewport's previous listener.
	void make_current();
	// Also called by the viewport when another listener takes the role.
	void clear_current();
	bool is_current() const;

	AudioListener2D();
};

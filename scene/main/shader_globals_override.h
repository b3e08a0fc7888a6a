#pragma once
// ShaderGlobalsOverride: a node that replaces the values of the rendering server's global
// shader parameters while it is in the scene tree.
//
// Each override is a stored property named "params/<parameter>", handled by the object-model
// hooks rather than registered, since the parameters are whatever the project declares. The
// node keeps every override it has seen in an insertion-ordered map, so a scene saved with
// it carries them and they reach the server in a stable order.
//
// At most one node of this class per tree is active: the one in the group
// "_shader_overrides_group_active_". Only the active node's overrides are in the server.
// Every node of the class inside a tree is in "_shader_overrides_group_"; when any of them
// leaves, the rest are asked by a deferred group call to try to activate, and the first to
// run takes the role; a node that has left the tree by then ignores the call. Textures reach
// the server as their RIDs, never as objects.
//
// Threads: the main thread, like every node.

#include "core/templates/hash_map.h"
#include "scene/main/node.h"

class ShaderGlobalsOverride : public Node {
	VXCLASS(ShaderGlobalsOverride, Node);

	struct Override {
		// Whether the last value set was not nil: only such overrides reach the server.
		bool has_value = false;
		// A texture stays the texture object here; it is turned into its RID when sent.
		Variant override_value;
	};

	// Whether this node's overrides are the ones in the rendering server.
	bool override_active = false;
	// Hand-over calls queued for this node and not yet run. One that arrives after the node
	// left the tree is dropped quietly: leaving is no misuse, unlike calling _activate
	// outside a tree.
	uint32_t pending_handovers = 0;
	// Keyed by parameter name. Listing the properties fills in entries for the parameters
	// the server knows, so the list (a const query) may add to it.
	mutable HashMap<StringName, Override> parameter_overrides;
	// Property name to parameter name, so that a property is parsed once.
	mutable HashMap<StringName, StringName> parameter_name_cache;

	// The parameter a property name stands for ("params/" + name), or null.
	const StringName *_find_parameter_name(const StringName &p_property) const;
	// Hands one override to the rendering server, an object as its RID.
	static void _send_override(const StringName &p_parameter, const Variant &p_value);

protected:
	static void _bind_methods();
	void _notification(int p_what);
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	// Becomes the active node of its tree unless another one is; then pushes every override
	// with a value. Run on entering the tree and, by name, by the tree's group calls.
	void _activate();

	PackedStringArray get_configuration_warnings() const override;
};

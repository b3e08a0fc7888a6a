#pragma once
// MissingNode: the stand-in for a node that a stored scene describes but that cannot be
// made here, because its class is not in this engine or its instanced scene did not load.
//
// It remembers what it replaces (the class name or the scene path) and keeps every stored
// property that nothing else on the node takes, so that the scene can be saved again
// without losing data; the kept values carry the default usage and are stored again.
// Recording is switched on only while the loader applies the stored properties: afterwards
// the set of kept names is fixed and only their values change, so a typo in a script does
// not grow the stored data. The node's own properties (its name, for one) are served by the
// class levels above this hook and never reach the record.
//
// Threads: as a node; no lock of its own.

#include "scene/main/node.h"

class MissingNode : public Node {
	VXCLASS(MissingNode, Node);

	HashMap<StringName, Variant> recorded_values; // In the order the names were first set.
	String original_class;
	String original_scene;
	bool recording_properties = false; // While true, every name offered to the hook is kept.

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }
	void set_original_scene(const String &p_scene) { original_scene = p_scene; }
	String get_original_scene() const { return original_scene; }
	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }

	// Explains what this node stands in for.
	PackedStringArray get_configuration_warnings() const override;
};

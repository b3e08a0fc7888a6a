#pragma once
// ResourcePreloader: a node that keeps a named collection of resources, stored with its
// scene so that they load with it and stay referenced while the node lives.
//
// The collection is an insertion-ordered map from name to a counted reference; a name that
// is taken gets " 2", " 3", ... appended instead of replacing the resource under it. Its
// stored form (the "resources" property) is a pair of parallel arrays, names sorted by code
// point so that saving the same collection twice gives the same file whatever the order of
// additions. Loading replaces the collection whole; a malformed stored value leaves it
// empty rather than half filled.
//
// Threads: as a node; no lock of its own.

#include "core/io/resource.h"
#include "scene/main/node.h"

class ResourcePreloader : public Node {
	VXCLASS(ResourcePreloader, Node);

	HashMap<StringName, Ref<Resource>> resources; // Never holds a null reference.

	// The first of p_name, "p_name 2", "p_name 3", ... that is not taken.
	StringName _free_name(const StringName &p_name) const;

protected:
	static void _bind_methods();

public:
	// The stored form: [PackedStringArray names, Array resources].
	void _set_resources(const Array &p_data);
	Array _get_resources() const;

	void add_resource(const StringName &p_name, const Ref<Resource> &p_resource);
	void remove_resource(const StringName &p_name);
	void rename_resource(const StringName &p_from_name, const StringName &p_to_name);
	bool has_resource(const StringName &p_name) const { return resources.has(p_name); }
	Ref<Resource> get_resource(const StringName &p_name) const;
	// The names in insertion order.
	PackedStringArray get_resource_list() const;

	~ResourcePreloader() override;
};

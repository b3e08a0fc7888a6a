#pragma once
// MissingResource: the stand-in for a resource whose class this engine does not have.
//
// It keeps the name of the class the data was written for and every property offered to
// it while recording, so that a file can be loaded and saved again without losing what the
// engine cannot interpret: savers record it under its original class, and every held
// property carries the storage usage. Outside recording the set of held names is fixed and
// only their values change, so a script typo does not grow the stored data.

#include "core/io/resource.h"
#include "core/templates/hash_map.h"

class MissingResource : public Resource {
	VXCLASS(MissingResource, Resource);

	HashMap<StringName, Variant> property_values; // In the order the names were first set.
	String original_class;
	bool recording_properties = false; // While true, any property name offered is held.

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }
	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }

	// Saved under the class the data was written for.
	String get_save_class() const override { return original_class; }
};

#pragma once
// PropertyListHelper: exposes a variable-length array of elements as ordinary named
// properties, "<prefix><index>/<name>" (item_0/text, item_0/icon, item_1/text, ...), so
// that scenes store the elements, the editor lists and reverts them and scripts read and
// write them by name. The elements stay in the owner; the helper knows the prefix, how to
// ask the owner for the element count and, per element property, its description, default
// value and the owner's indexed setter and getter. The owner's generic property hooks then
// reduce to one call each.
//
// Each user class keeps a base helper, filled once while the class binds its methods and
// entered in the list of base helpers, and every object keeps an instance helper copied
// from it (`setup_for_instance`). The method binds belong to the base helper: instance
// helpers share the pointers and never free them; `free_base_helpers` frees them all once,
// at shutdown. The element count is asked anew on every lookup, so the valid names follow
// the owner without notification.
//
// A name is split at its last "/" only, so a prefix may contain "/" ("popup/item_"); the
// index is decimal text with an optional sign, and leading zeros are allowed (item_01 is
// element 1). Malformed names are refused silently: owners pass every name they see.
//
// Threads: a base helper is filled before use and read-only afterwards; an instance helper
// is used on its owner's thread.

#include "core/object/property_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class MethodBind;
class Object;

// The binders that wrap a member function (core/object/method_bind_templates.h); the
// registration templates below are instantiated only in files that include it.
template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...));
template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const);

class PropertyListHelper {
public:
	// One element property.
	struct Property {
		PropertyInfo info;			  // Named by the bare property name ("text").
		Variant default_value;		  // For reverting, and to leave values at their default unsaved.
		MethodBind *setter = nullptr; // Owner's (int index, value); null with the getter.
		MethodBind *getter = nullptr; // Owner's const (int index) -> value.
	};

private:
	static Vector<PropertyListHelper *> base_helper_list;

	String prefix;
	MethodBind *count_getter = nullptr;		// Owner's const () -> int.
	HashMap<String, Property> property_map; // By bare name, in the order added.
	Object *object = nullptr;				// The owner; null in a base helper.
	// Binds of records replaced by a later registration of the same name: instances made in
	// between may still call them, so they are freed with the rest at shutdown.
	LocalVector<MethodBind *> replaced_binds;
	// Set while a property without a getter is read back through the owner, so that an owner
	// that forwards every name here cannot recurse without end.
	mutable bool reading_through_owner = false;

	void _add_element_property(const PropertyInfo &p_info, const Variant &p_default, MethodBind *p_setter, MethodBind *p_getter);
	// Splits a name into element index and property record; p_check_range also requires an
	// existing element. False when the name does not parse; r_property is then untouched.
	bool _parse_name(const String &p_name, bool p_check_range, int32_t *r_index, const Property **r_property) const;

	int32_t get_element_count() const;
	const Property *find_element_property(const String &p_name, int32_t *r_index) const;
	Variant read_element_value(const Property &p_property, int32_t p_index) const;

public:
	// --- Registration, on a base helper ---
	void set_prefix(const String &p_prefix) { prefix = p_prefix; }
	// p_getter is a const owner member without arguments returning the count.
	template <typename G>
	void set_count_getter(G p_getter) {
		count_getter = create_method_bind(p_getter);
	}
	// p_setter is an owner member taking (int index, value), p_getter a const owner member
	// taking (int index) and returning the value.
	template <typename S, typename G>
	void add_element_property(const PropertyInfo &p_info, const Variant &p_default, S p_setter, G p_getter) {
		_add_element_property(p_info, p_default, create_method_bind(p_setter), create_method_bind(p_getter));
	}
	// A property the owner reads and writes itself by its full name.
	void add_element_property(const PropertyInfo &p_info, const Variant &p_default) {
		_add_element_property(p_info, p_default, nullptr, nullptr);
	}
	bool has_properties() const { return !property_map.is_empty(); }
	static void register_base_helper(PropertyListHelper *p_helper);
	// Frees the method binds of every registered base helper and forgets the helpers; once,
	// at engine shutdown.
	static void free_base_helpers();

	// --- Per object ---
	void setup_for_instance(const PropertyListHelper &p_base, Object *p_object);

	// Appends every element property of every element, element by element; values at their
	// default lose the storage usage.
	void get_property_list(List<PropertyInfo> *p_list) const;
	// Whether the name has the element form with a known property; the element need not
	// exist. The index goes to r_index when given.
	bool is_property_valid(const String &p_name, int32_t *r_index = nullptr) const;
	bool property_get_value(const String &p_name, Variant &r_ret) const;
	// Calls the owner's setter; false for names it does not serve, and for properties that
	// the owner writes itself.
	bool property_set_value(const String &p_name, const Variant &p_value) const;
	bool property_can_revert(const String &p_name) const { return is_property_valid(p_name); }
	bool property_get_revert(const String &p_name, Variant &r_value) const;
};

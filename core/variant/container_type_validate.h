#pragma once
// ContainerTypeValidate: the element-type record of a typed Array or Dictionary (one per
// array body, one each for the keys and values of a dictionary body), and the check that
// every value passes before a container stores it or searches for it.
//
// An untyped record (type NIL) accepts every value at once. A typed one accepts a value of
// its type (an object also has to be of its class), a NIL into an OBJECT container, and
// converts three pairs in place: a StringName into a STRING container becomes its String, a
// String into a STRING_NAME container becomes a StringName, and an INT into a FLOAT
// container becomes a FLOAT by way of a 32-bit float. That last step is kept on purpose for
// what stored containers and scripts expect, although it loses precision: integers beyond
// 2^24 in magnitude are rounded to 24 significant bits (16777217 is stored as 16777216.0).
// Anything else is rejected with a report that names the operation, the value's type, the
// container kind and the element type; the value is then left as it was. Callers check a
// private copy of their argument, so a conversion never changes the caller's own value.
//
// Objects of a required class are recognised by their own class chain; when the record also
// names a script, an object's own script must be that script or inherit from it. Script sits
// above this layer, so the inheritance question goes through Object's script hooks.
//
// Threads: a record is set only while its container body has a single user and is read-only
// afterwards; the check reads nothing else that another thread may change.

#include "core/string/string_name.h"
#include "core/variant/variant.h"

struct ContainerTypeValidate {
	int32_t type = 0; // A Variant::Type; NIL (0) means untyped.
	// For OBJECT elements: the class that objects must be or derive from; empty for any.
	StringName class_name;
	// For OBJECT elements with a class name: an OBJECT holding the Script (a counted
	// reference) that objects' scripts must be or inherit from; NIL for any script or none.
	Variant script;
	// The container kind named in messages: "container" until typed, then "TypedArray",
	// "TypedDictionary.Key" or "TypedDictionary.Value".
	const char *context_name = "container";

	// Untyped records accept every value as it is, so callers skip the check and the private
	// copy it needs.
	bool is_typed() const { return type != Variant::NIL; }

	// True when the value may be stored, perhaps after converting it in place; false after
	// reporting why not (the value is then unchanged). p_operation is the verb the report
	// uses ("push_back", "use 'has'", ...).
	bool validate(Variant &r_variant, const char *p_operation) const;
	// The object part of the check: a null object passes, a freed one is refused, and a live
	// one must be of class_name or derive from it, and carry a script that is or inherits
	// the record's script when it names one.
	bool validate_object(const Variant &p_variant, const char *p_operation) const;

	// The Script object of the record; null when it names none.
	Object *get_script_object() const { return script.get_type() == Variant::OBJECT ? script.get_live_object() : nullptr; }
	// p_script as the record stores it: an OBJECT holding the Script when p_script holds a
	// Script, else NIL (any other value counts as no script).
	static Variant script_from(const Variant &p_script);

	// The same element type: type, class name and script (the context name is not compared).
	bool operator==(const ContainerTypeValidate &p_type) const { return type == p_type.type && class_name == p_type.class_name && get_script_object() == p_type.get_script_object(); }
	bool operator!=(const ContainerTypeValidate &p_type) const { return !(*this == p_type); }
	// For two OBJECT records: every object the other record accepts is accepted by this one,
	// so a container of the other's type may be taken over without checking its elements.
	bool admits_type_of(const ContainerTypeValidate &p_other) const;
};

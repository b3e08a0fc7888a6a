#pragma once
// The run-time form of a declared script type: the type of a parameter, a return value, a
// member or a typed container's elements. It is a plain value so that the compiler can copy
// it into every record that needs one; a script type keeps a counted reference only where the
// compiler asks for it (`script_type_ref`), because a type naming its own script would
// otherwise keep that script alive forever.
//
// `is_type` answers whether a value may be stored under the type, with or without the strict
// implicit conversions (int and bool to float, StringName to String, ...). Typed containers
// compare their element types exactly; only the typed parts of a Dictionary are compared.

#include "core/object/ref_counted.h"
#include "core/object/script.h"
#include "core/string/string_name.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class VXScriptDataType {
public:
	enum Kind : int32_t {
		UNINITIALIZED = 0,
		BUILTIN = 1,
		NATIVE = 2,
		SCRIPT = 3,
		VXSCRIPT = 4,
	};

	// Array: [element]; Dictionary: [key, value]; empty otherwise.
	Vector<VXScriptDataType> container_element_types;
	Kind kind = UNINITIALIZED;
	bool has_type = false; // False: untyped, accepts any value.
	Variant::Type builtin_type = Variant::NIL;
	StringName native_type;		   // NATIVE: the class; script kinds: the script's native base.
	Script *script_type = nullptr; // SCRIPT and VXSCRIPT; not counted.
	Ref<Script> script_type_ref;   // Keeps script_type alive where the compiler sets it.

	bool is_type(const Variant &p_variant, bool p_allow_implicit_conversion = false) const;

	bool has_container_element_type(int32_t p_index) const { return p_index >= 0 && p_index < container_element_types.size(); }
	bool has_container_element_types() const { return !container_element_types.is_empty(); }
	// A copy of the element type; an index outside the list is reported and gives an untyped type.
	VXScriptDataType get_container_element_type(int32_t p_index) const;
	// The element type, or an untyped type when there is none at the index; never reports.
	VXScriptDataType get_container_element_type_or_variant(int32_t p_index) const;
	// Pads the list with untyped entries up to the index.
	void set_container_element_type(int32_t p_index, const VXScriptDataType &p_type);

	// Shorthands for the compiler and the tests.
	static VXScriptDataType make_builtin(Variant::Type p_type);
	static VXScriptDataType make_native(const StringName &p_class);
	static VXScriptDataType make_script(Script *p_script, const StringName &p_native_base);

	// The element type of a packed array type (what iterating it yields); NIL for other types.
	static Variant::Type get_packed_array_element_type(Variant::Type p_type);

	// The (built-in type, class name, script) triple that typed containers use for an element.
	Variant::Type get_element_builtin() const;
	StringName get_element_class_name() const;
	Variant get_element_script() const;

private:
	// The comparison of one typed-container element type against this element type.
	bool _matches_container_element(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script) const;
};

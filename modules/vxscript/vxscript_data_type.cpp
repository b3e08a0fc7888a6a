// Type tests compare a typed container's element type exactly, in the order a typed
// container itself resolves it: a script first, then a class name, then the built-in type.
// Object tests resolve the id, so that a freed object never passes for a live one.

#include "modules/vxscript/vxscript_data_type.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/os/error_macros.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {
// Whether the object's script, or one of its base scripts, is p_script.
bool data_type_object_has_script(Object *p_object, const Script *p_script) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance == nullptr) {
		return false;
	}
	// Starts with the object's own script and climbs through the base scripts, so an instance of a
	// derived script passes for its base. The loop stops at the first null reference, so a null
	// p_script matches nothing.
	for (Ref<Script> script = instance->get_script(); script.is_valid(); script = script->get_base_script()) {
		if (script.ptr() == p_script) {
			return true;
		}
	}
	return false;
}
} // namespace

bool VXScriptDataType::_matches_container_element(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script) const {
	// A script element that does not resolve to a live object counts as no script, and the class
	// name decides instead.
	const Object *element_script = p_script.get_type() == Variant::OBJECT ? p_script.get_live_object() : nullptr;
	if (element_script != nullptr) {
		// Identity, not inheritance: if B extends A, an array typed with B does not match an
		// element type of A, although a single B object would pass is_type for A.
		return (kind == SCRIPT || kind == VXSCRIPT) && script_type == element_script;
	}
	if (!p_class_name.is_empty()) {
		return kind == NATIVE && native_type == p_class_name;
	}
	// An untyped element type has kind UNINITIALIZED and so fails all three tests; it does not act
	// as a wildcard here.
	return kind == BUILTIN && uint32_t(builtin_type) == p_builtin;
}

bool VXScriptDataType::is_type(const Variant &p_variant, bool p_allow_implicit_conversion) const {
	if (!has_type) {
		return true;
	}
	switch (kind) {
		case BUILTIN: {
			const Variant::Type type = p_variant.get_type();
			if (type != builtin_type) {
				// A differing type is settled here, before any container test, so element types
				// are not examined on this path. The answer only says that a strict conversion
				// exists; nothing is converted.
				return p_allow_implicit_conversion && Variant::can_convert_strict(type, builtin_type);
			}
			// Without a declared element type any Array passes, typed or not. With one, an untyped
			// Array fails even when its present contents would fit.
			if (type == Variant::ARRAY && has_container_element_type(0)) {
				const Array array = p_variant;
				if (!array.is_typed()) {
					return false;
				}
				return container_element_types[0]._matches_container_element(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script());
			}
			if (type == Variant::DICTIONARY && has_container_element_types()) {
				const Dictionary dictionary = p_variant;
				if (!dictionary.is_typed()) {
					return false;
				}
				// At least one side is typed here, and an untyped side is skipped. For a declared
				// [String, int], a dictionary typed only by String keys passes, while one with
				// String keys and float values fails on the value.
				bool valid = true;
				if (dictionary.is_typed_key()) {
					valid = get_container_element_type_or_variant(0)._matches_container_element(dictionary.get_typed_key_builtin(),
							dictionary.get_typed_key_class_name(), dictionary.get_typed_key_script());
				}
				if (valid && dictionary.is_typed_value()) {
					valid = get_container_element_type_or_variant(1)._matches_container_element(dictionary.get_typed_value_builtin(),
							dictionary.get_typed_value_class_name(), dictionary.get_typed_value_script());
				}
				return valid;
			}
			return true;
		}
		case NATIVE:
		case SCRIPT:
		case VXSCRIPT: {
			// Nil is a legal value for every object kind, as is an object Variant that holds null
			// (below).
			if (p_variant.get_type() == Variant::NIL) {
				return true;
			}
			if (p_variant.get_type() != Variant::OBJECT) {
				return false;
			}
			bool freed = false;
			Object *object = p_variant.get_live_object_checked(freed);
			// Must come before the null test, which accepts: a freed object is refused, a plain
			// null is not.
			if (freed) {
				return false;
			}
			if (object == nullptr) {
				return true;
			}
			// Native types accept derived classes through ClassDB. Script kinds go by the script
			// chain alone and do not consult native_type.
			if (kind == NATIVE) {
				return ClassDB::is_parent_class(object->get_class_name(), native_type);
			}
			return data_type_object_has_script(object, script_type);
		}
		// Reached only when has_type is set without a kind; such a type accepts nothing.
		case UNINITIALIZED:
			break;
	}
	return false;
}

VXScriptDataType VXScriptDataType::get_container_element_type(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, container_element_types.size(), VXScriptDataType());
	return container_element_types[p_index];
}

VXScriptDataType VXScriptDataType::get_container_element_type_or_variant(int32_t p_index) const {
	if (!has_container_element_type(p_index)) {
		return VXScriptDataType();
	}
	return container_element_types[p_index];
}

void VXScriptDataType::set_container_element_type(int32_t p_index, const VXScriptDataType &p_type) {
	ERR_FAIL_COND(p_index < 0);
	// Setting index 1 on an empty list appends two untyped entries and then overwrites the second,
	// so a Dictionary's value type can be set before its key type.
	while (p_index >= container_element_types.size()) {
		container_element_types.push_back(VXScriptDataType());
	}
	container_element_types.write[p_index] = p_type;
}

VXScriptDataType VXScriptDataType::make_builtin(Variant::Type p_type) {
	VXScriptDataType type;
	type.kind = BUILTIN;
	type.has_type = true;
	type.builtin_type = p_type;
	return type;
}

VXScriptDataType VXScriptDataType::make_native(const StringName &p_class) {
	VXScriptDataType type;
	type.kind = NATIVE;
	type.has_type = true;
	// Class types report OBJECT as their built-in type, which get_element_builtin hands on for the
	// element triple.
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class;
	return type;
}

// script_type_ref is left empty, so the result does not keep p_script alive; whoever holds the
// type must see to that.
VXScriptDataType VXScriptDataType::make_script(Script *p_script, const StringName &p_native_base) {
	VXScriptDataType type;
	type.kind = VXSCRIPT;
	type.has_type = true;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_native_base;
	type.script_type = p_script;
	return type;
}

Variant::Type VXScriptDataType::get_element_builtin() const {
	return has_type ? builtin_type : Variant::NIL;
}

StringName VXScriptDataType::get_element_class_name() const {
	return has_type && kind != BUILTIN ? native_type : StringName();
}

Variant VXScriptDataType::get_element_script() const {
	// No script gives a nil Variant, which _matches_container_element reads as "compare the class
	// name or built-in type".
	return script_type != nullptr ? Variant(static_cast<Object *>(script_type)) : Variant();
}

// Element widths collapse because Variant has a single INT and a single FLOAT type: iterating a
// PACKED_BYTE_ARRAY and a PACKED_INT64_ARRAY both yield INT.
Variant::Type VXScriptDataType::get_packed_array_element_type(Variant::Type p_type) {
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			return Variant::INT;
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant::FLOAT;
		case Variant::PACKED_STRING_ARRAY:
			return Variant::STRING;
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant::VECTOR2;
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant::VECTOR3;
		case Variant::PACKED_COLOR_ARRAY:
			return Variant::COLOR;
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant::VECTOR4;
		default:
			return Variant::NIL;
	}
}

// The parser's static type descriptor: copying, element access, its text form for messages
// and the property description that publishes a variable of the type.
//
// The parser leaves every descriptor unresolved; the analyzer fills them. Element types are
// held by value in a copy-on-write vector, so copying a descriptor is cheap until one side
// changes its elements.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

// Copies field by field, so a field added to the descriptor must be added here too or assignment
// will silently leave the old value in place. class_type is copied as a pointer, so both
// descriptors then refer to the same class node.
VXScriptParser::DataType &VXScriptParser::DataType::operator=(const DataType &p_other) {
	// Without this test, assigning a descriptor to itself would clear enum_values below and then
	// copy from the map it had just emptied.
	if (this == &p_other) {
		return *this;
	}
	container_element_types = p_other.container_element_types;
	kind = p_other.kind;
	type_source = p_other.type_source;
	is_constant = p_other.is_constant;
	is_read_only = p_other.is_read_only;
	is_meta_type = p_other.is_meta_type;
	is_pseudo_type = p_other.is_pseudo_type;
	is_coroutine = p_other.is_coroutine;
	builtin_type = p_other.builtin_type;
	native_type = p_other.native_type;
	enum_type = p_other.enum_type;
	script_type = p_other.script_type;
	script_path = p_other.script_path;
	class_type = p_other.class_type;
	method_info = p_other.method_info;
	// Cleared first because the loop only adds or overwrites keys; values of the enum held before
	// would otherwise survive.
	enum_values.clear();
	for (const auto &E : p_other.enum_values) {
		enum_values[E.key] = E.value;
	}
	return *this;
}

VXScriptParser::DataType VXScriptParser::DataType::make_variant() {
	DataType variant;
	variant.kind = VARIANT;
	variant.type_source = INFERRED_WEAK;
	return variant;
}

// An index out of range logs an error and yields Variant. Code that merely wants to know whether
// an element type exists should ask has_container_element_type first, as to_string does.
VXScriptParser::DataType VXScriptParser::DataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, container_element_types.size(), make_variant());
	return container_element_types[p_index];
}

namespace {

// The name of a class type's script, where "class_name" gave one.
String parser_class_global_name(const VXScriptParser::ClassNode *p_class) {
	// An inner class has an identifier too, but that name is not global, so it gives an empty
	// string like an unnamed class does. Callers take the empty result as the sign to fall back to
	// the native base type.
	if (p_class == nullptr || p_class->outer != nullptr || p_class->identifier == nullptr) {
		return String();
	}
	return String(p_class->identifier->name);
}

// How an element type is named in a typed collection's hint string.
String parser_element_hint_name(const VXScriptParser::DataType &p_type) {
	typedef VXScriptParser::DataType DataType;
	switch (p_type.kind) {
		case DataType::BUILTIN:
			return Variant::get_type_name(p_type.builtin_type);
		case DataType::NATIVE:
			return String(p_type.native_type);
		case DataType::SCRIPT:
			// A script without a global name is described by its native base, so the hint is then
			// less exact than the type itself.
			if (p_type.script_type.is_valid() && !String(p_type.script_type->get_global_name()).is_empty()) {
				return String(p_type.script_type->get_global_name());
			}
			return String(p_type.native_type);
		case DataType::CLASS: {
			const String global_name = parser_class_global_name(p_type.class_type);
			return global_name.is_empty() ? String(p_type.native_type) : global_name;
		}
		case DataType::ENUM:
			return String(p_type.native_type).replace("::", ".");
		default:
			// Covers Variant and the unresolved kinds. A dictionary typed on one side relies on
			// it: an int key with a Variant value gives "int;Variant".
			return "Variant";
	}
}

} // namespace

// Text for people to read, not a key: two different scripts or enums may give the same string.
// Typed collections recurse into their elements, so an array of int becomes "Array[int]".
String VXScriptParser::DataType::to_string() const {
	switch (kind) {
		case BUILTIN:
			if (builtin_type == Variant::NIL) {
				return "null";
			}
			if (builtin_type == Variant::ARRAY && has_container_element_type(0)) {
				return vformat("Array[%s]", container_element_types[0].to_string());
			}
			if (builtin_type == Variant::DICTIONARY && has_container_element_type(0)) {
				// A dictionary that carries a key type alone is shown with Variant as its value
				// type, for example "Dictionary[int, Variant]".
				const DataType value = has_container_element_type(1) ? container_element_types[1] : make_variant();
				return vformat("Dictionary[%s, %s]", container_element_types[0].to_string(), value.to_string());
			}
			return Variant::get_type_name(builtin_type);
		case NATIVE:
			if (is_meta_type) {
				return "VXScriptNativeClass";
			}
			return String(native_type);
		case SCRIPT: {
			if (is_meta_type) {
				return script_type.is_valid() ? String(script_type->get_class()) : String();
			}
			// Tried from most to least specific: the script's own name, then its path, then the
			// native base.
			if (script_type.is_valid() && !script_type->get_name().is_empty()) {
				return script_type->get_name();
			}
			if (!script_path.is_empty()) {
				return script_path;
			}
			return String(native_type);
		}
		case CLASS:
			if (class_type == nullptr) {
				return String();
			}
			if (class_type->identifier != nullptr) {
				return String(class_type->identifier->name);
			}
			return class_type->qualified_name;
		case ENUM: {
			const String name = native_type;
			const int slash = MAX(name.rfind("/"), name.rfind("\\"));
			return slash < 0 ? name : name.substr(slash + 1);
		}
		case VARIANT:
			return "Variant";
		case RESOLVING:
		case UNRESOLVED:
			return "<unresolved type>";
	}
	// The switch has no default case, so a compiler can warn when a new kind is left out. This
	// line is reached when kind holds a value that is not an enumerator.
	ERR_FAIL_V_MSG("<unresolved type>", "Kind set outside the enum range.");
}

PropertyInfo VXScriptParser::DataType::to_property_info(const String &p_name) const {
	PropertyInfo result;
	result.name = p_name;
	// PropertyInfo starts with the default usage flags; they are cleared so that the result
	// carries just the flags set below.
	result.usage = PROPERTY_USAGE_NONE;
	// A type that is not hard is no promise about the value, so the property is published as
	// Variant: type NIL plus the flag that tells NIL here means "any value" rather than null.
	if (!is_hard_type()) {
		result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		return result;
	}
	switch (kind) {
		case BUILTIN:
			result.type = builtin_type;
			if (builtin_type == Variant::ARRAY && has_container_element_type(0)) {
				const DataType &element = container_element_types[0];
				// An array whose element is Variant gets no hint and is published like an untyped
				// array.
				if (!element.is_variant()) {
					result.hint = PROPERTY_HINT_ARRAY_TYPE;
					result.hint_string = parser_element_hint_name(element);
				}
			} else if (builtin_type == Variant::DICTIONARY && has_container_element_type(0)) {
				const DataType &key = container_element_types[0];
				const DataType value = has_container_element_type(1) ? container_element_types[1] : make_variant();
				// One typed side is enough for a hint, since the other can be written as
				// "Variant". With both sides Variant the hint would say nothing more than a plain
				// dictionary does.
				const bool both_variant = key.kind == VARIANT && value.kind == VARIANT;
				if (!both_variant && key.is_set() && value.is_set()) {
					result.hint = PROPERTY_HINT_DICTIONARY_TYPE;
					result.hint_string = parser_element_hint_name(key) + ";" + parser_element_hint_name(value);
				}
			}
			break;
		case NATIVE:
			result.type = Variant::OBJECT;
			result.class_name = is_meta_type ? StringName("VXScriptNativeClass") : native_type;
			break;
		case SCRIPT:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = script_type.is_valid() ? StringName(script_type->get_class()) : StringName("Script");
			} else if (script_type.is_valid() && script_type->get_global_name() != StringName()) {
				result.class_name = script_type->get_global_name();
			} else {
				result.class_name = native_type;
			}
			break;
		case CLASS:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = "VXScript";
			} else {
				const String global_name = parser_class_global_name(class_type);
				// An inner or unnamed class cannot be found by a global name, so the property
				// names its native base instead.
				result.class_name = global_name.is_empty() ? native_type : StringName(global_name);
			}
			break;
		case ENUM:
			// The enum itself, used as a value, is a dictionary; a variable of the enum type is an
			// int whose class_name tells which enum it belongs to, with "::" written as ".".
			if (is_meta_type) {
				result.type = Variant::DICTIONARY;
			} else {
				result.type = Variant::INT;
				result.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				result.class_name = String(native_type).replace("::", ".");
			}
			break;
		case VARIANT:
		case RESOLVING:
		case UNRESOLVED:
			result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			break;
	}
	return result;
}

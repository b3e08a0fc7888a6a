#pragma once
// Small data type builders shared by the analyzer's expression, call and statement steps.

#include "modules/vxscript/vxscript_parser.h"

namespace vxscript_analyzer {

// A built-in type with the given source and every other field at its default.
inline VXScriptParser::DataType builtin_type(Variant::Type p_type, VXScriptParser::DataType::TypeSource p_source = VXScriptParser::DataType::EXPLICIT) {
	VXScriptParser::DataType type;
	type.kind = VXScriptParser::DataType::BUILTIN;
	type.builtin_type = p_type;
	type.type_source = p_source;
	return type;
}

// Any value; UNDETERMINED unless a caller needs a weak Variant that still counts as typed.
inline VXScriptParser::DataType variant_type(VXScriptParser::DataType::TypeSource p_source = VXScriptParser::DataType::UNDETERMINED) {
	VXScriptParser::DataType type;
	type.kind = VXScriptParser::DataType::VARIANT;
	type.type_source = p_source;
	return type;
}

// The type of a value of the given type: not the type itself used as a value, and an enum's
// values are ints.
inline VXScriptParser::DataType instance_type(const VXScriptParser::DataType &p_type) {
	VXScriptParser::DataType type = p_type;
	type.is_meta_type = false;
	type.is_pseudo_type = false;
	if (type.kind == VXScriptParser::DataType::ENUM) {
		type.builtin_type = Variant::INT;
	} else {
		type.is_constant = false;
	}
	return type;
}

// The built-in type a script names, VARIANT_MAX for none: Nil and Object are written as null
// and as a class, never as built-in type names.
inline Variant::Type builtin_type_from_name(const StringName &p_name) {
	const String name = p_name;
	if (name == "Nil" || name == "Object") {
		return Variant::VARIANT_MAX;
	}
	return Variant::type_from_name(name);
}

} // namespace vxscript_analyzer

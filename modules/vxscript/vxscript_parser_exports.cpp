// Export annotations: they turn a script variable into a published property with a hint
// that tells an editor which values make sense, and the standalone group marks that order
// those properties into categories, groups and subgroups.
//
// One handler template serves the twenty hint-giving annotations; its two parameters are
// the hint and the Variant type the annotation stands for. It runs when the analyzer
// applies the annotation, so the variable's data type and the argument values are resolved
// by then. Typed collections export their element's description in the element format
// ("<type>[/<hint>]:<hint string>", a dictionary as key part ";" value part) under
// PROPERTY_HINT_TYPE_STRING, which is what readers of exported properties parse.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/vxscript/vxscript_data_type.h"

namespace {

typedef VXScriptParser::DataType ExportDataType;

// Builds the message for a rejected variable type by expanding every expected type into the
// spellings it covers: the type itself, its typed array and its packed arrays. This mirrors
// export_annotations, which tests the element type of a collection. NODE_PATH gives "NodePath" or
// "Array[NodePath]"; COLOR gives "Color", "Array[Color]", or "PackedColorArray".
String export_type_error_message(const StringName &p_annotation, const Vector<Variant::Type> &p_expected, const ExportDataType &p_given) {
	Vector<String> names;
	for (int i = 0; i < p_expected.size(); i++) {
		const Variant::Type expected = p_expected[i];
		const String name = Variant::get_type_name(expected);
		names.push_back(name);
		names.push_back("Array[" + name + "]");
		// One element type can have several packed forms, so INT contributes five names in all. A
		// type that has none falls to the default and keeps its two names.
		switch (expected) {
			case Variant::INT:
				names.push_back("PackedByteArray");
				names.push_back("PackedInt32Array");
				names.push_back("PackedInt64Array");
				break;
			case Variant::FLOAT:
				names.push_back("PackedFloat32Array");
				names.push_back("PackedFloat64Array");
				break;
			case Variant::STRING:
				names.push_back("PackedStringArray");
				break;
			case Variant::VECTOR2:
				names.push_back("PackedVector2Array");
				break;
			case Variant::VECTOR3:
				names.push_back("PackedVector3Array");
				break;
			case Variant::COLOR:
				names.push_back("PackedColorArray");
				break;
			case Variant::VECTOR4:
				names.push_back("PackedVector4Array");
				break;
			default:
				break;
		}
	}
	String list;
	for (int i = 0; i < names.size(); i++) {
		// The size is tested before the position, because with two names the second one is also
		// the last and would otherwise get the comma that belongs to longer lists.
		if (i > 0) {
			if (names.size() == 2) {
				list += " or ";
			} else if (i == names.size() - 1) {
				list += ", or ";
			} else {
				list += ", ";
			}
		}
		list += "\"" + names[i] + "\"";
	}
	return vformat(R"("%s" annotation requires a variable of type %s, but type "%s" was given instead.)", p_annotation, list, p_given.to_string());
}

// Finds the class name that goes into a resource or node hint: the nearest class of the
// inheritance chain that can be named globally, or else the native class beneath it. Callers must
// pass a NATIVE, SCRIPT or CLASS type; a different kind logs an error and yields an empty name.
StringName export_narrowest_class(const ExportDataType &p_type) {
	switch (p_type.kind) {
		case ExportDataType::NATIVE:
			return p_type.is_meta_type ? StringName("Object") : p_type.native_type;
		case ExportDataType::SCRIPT: {
			Ref<Script> script = p_type.script_type;
			// A script type may be known by its path alone, so this lookup can trigger a load. If
			// that fails, the result falls back to the native type, or to "Script" for a meta
			// type.
			if (script.is_null() && !p_type.script_path.is_empty()) {
				script = ResourceLoader::load(p_type.script_path, "Script");
			}
			if (p_type.is_meta_type) {
				return script.is_valid() ? StringName(script->get_class()) : StringName("Script");
			}
			if (script.is_null()) {
				return p_type.native_type;
			}
			// Climb to the first script of the chain that has a global name.
			for (int guard = 0; guard < 1024 && script.is_valid(); guard++) {
				// An unnamed script that extends a script named Weapon returns Weapon: the first
				// round finds an empty global name and moves on to the base.
				if (script->get_global_name() != StringName()) {
					return script->get_global_name();
				}
				Ref<Script> base = script->get_base_script();
				// With no base script left, no script of the chain has a name, so the native class
				// under them is the closest one that can be given.
				if (base.is_null()) {
					return script->get_instance_base_type();
				}
				script = base;
			}
			// Reached only after 1024 steps without a name or an end of the chain; the bound keeps
			// a circular chain from looping forever.
			return p_type.native_type;
		}
		case ExportDataType::CLASS: {
			if (p_type.is_meta_type) {
				return "VXScript";
			}
			// Walk the parsed bases up to a script class with a global name.
			const ExportDataType *type = &p_type;
			for (int guard = 0; guard < 1024; guard++) {
				if (type->kind == ExportDataType::NATIVE) {
					return type->native_type;
				}
				// The chain can leave the parsed classes, for instance when a base is a SCRIPT
				// type. The recursion then continues with the branch for that kind.
				if (type->kind != ExportDataType::CLASS) {
					return export_narrowest_class(*type);
				}
				const VXScriptParser::ClassNode *class_node = type->class_type;
				if (class_node == nullptr) {
					return type->native_type;
				}
				// Only an outermost class counts. An inner class is passed over although it has an
				// identifier, since that name is not global: an inner class Bullet that extends
				// Node2D is reported as Node2D.
				if (class_node->outer == nullptr && class_node->identifier != nullptr) {
					return class_node->identifier->name;
				}
				type = &class_node->base_type;
			}
			return p_type.native_type;
		}
		default:
			ERR_FAIL_V(StringName());
	}
}

// Accepts the class itself as well as its descendants. ClassDB knows native classes, not script
// names, so callers pass a native type or first reduce a script class to its native base.
bool export_inherits_or_is(const StringName &p_class, const char *p_base) {
	const StringName base = p_base;
	return p_class == base || ClassDB::is_parent_class(p_class, base);
}

// The slash and hint number appear only if there is a hint, but the colon is always written, so a
// plain int element becomes the number of INT followed by a colon. The result can itself serve as
// a hint string, which is how nested collections are described.
String export_element_format(const PropertyInfo &p_info) {
	String prefix = String::num_int64(p_info.type);
	if (p_info.hint != PROPERTY_HINT_NONE) {
		prefix += "/" + String::num_int64(p_info.hint);
	}
	return prefix + ":" + p_info.hint_string;
}

} // namespace

// Ties each annotation name to a handler, a target and a parameter list. The second template
// argument is the type a variable should have, or NIL for @export and @export_enum, which work the
// type out themselves. The names matter beyond this table: export_annotations compares
// p_annotation->name with several of them as text, so renaming one here alone would drop its
// special treatment.
void VXScriptParser::register_export_annotations() {
	typedef VXScriptParser P;
	const Variant::Type STRING = Variant::STRING;
	const Variant::Type FLOAT = Variant::FLOAT;
	auto argument = [](Variant::Type p_type, const char *p_name) { return PropertyInfo(p_type, p_name); };
	Vector<Variant> empty_string_default;
	empty_string_default.push_back("");
	const Vector<Variant> none;

	register_annotation(MethodInfo("@export"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_NONE, Variant::NIL>);
	// There is no default for the names, so at least one has to be given. The final true lets the
	// last parameter repeat, and each repeat becomes one entry of the hint string.
	register_annotation(MethodInfo("@export_enum", argument(STRING, "names")), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_ENUM, Variant::NIL>, none, true);
	register_annotation(MethodInfo("@export_file", argument(STRING, "filter")), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_FILE, Variant::STRING>, empty_string_default, true);
	register_annotation(MethodInfo("@export_dir"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_DIR, Variant::STRING>);
	register_annotation(MethodInfo("@export_global_file", argument(STRING, "filter")), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_GLOBAL_FILE, Variant::STRING>, empty_string_default, true);
	register_annotation(MethodInfo("@export_global_dir"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_GLOBAL_DIR, Variant::STRING>);
	register_annotation(MethodInfo("@export_multiline"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_MULTILINE_TEXT, Variant::STRING>);
	register_annotation(MethodInfo("@export_placeholder", argument(STRING, "placeholder")), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_PLACEHOLDER_TEXT, Variant::STRING>);
	Vector<Variant> range_defaults;
	// Two defaults for four parameters: they belong to the trailing ones, step and extra_hints,
	// which leaves min and max mandatory.
	range_defaults.push_back(1.0);
	range_defaults.push_back("");
	register_annotation(MethodInfo("@export_range", argument(FLOAT, "min"), argument(FLOAT, "max"), argument(FLOAT, "step"), argument(STRING, "extra_hints")), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_RANGE, Variant::FLOAT>, range_defaults, true);
	register_annotation(MethodInfo("@export_exp_easing", argument(STRING, "hints")), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_EXP_EASING, Variant::FLOAT>, empty_string_default, true);
	register_annotation(MethodInfo("@export_color_no_alpha"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_COLOR_NO_ALPHA, Variant::COLOR>);
	register_annotation(MethodInfo("@export_node_path", argument(STRING, "type")), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_NODE_PATH_VALID_TYPES, Variant::NODE_PATH>, empty_string_default, true);
	register_annotation(MethodInfo("@export_flags", argument(STRING, "names")), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_FLAGS, Variant::INT>, none, true);
	register_annotation(MethodInfo("@export_flags_2d_render"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_LAYERS_2D_RENDER, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_2d_physics"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_LAYERS_2D_PHYSICS, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_2d_navigation"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_LAYERS_2D_NAVIGATION, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_render"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_LAYERS_3D_RENDER, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_physics"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_LAYERS_3D_PHYSICS, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_navigation"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_LAYERS_3D_NAVIGATION, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_avoidance"), TARGET_VARIABLE, &P::export_annotations<PROPERTY_HINT_LAYERS_AVOIDANCE, Variant::INT>);
	register_annotation(MethodInfo("@export_storage"), TARGET_VARIABLE, &P::export_storage_annotation);
	Vector<Variant> custom_defaults;
	// The single default belongs to usage, so hint and hint_string stay mandatory;
	// export_custom_annotation checks for those two again.
	custom_defaults.push_back(PROPERTY_USAGE_DEFAULT);
	PropertyInfo hint_argument = argument(Variant::INT, "hint");
	hint_argument.class_name = "PropertyHint";
	PropertyInfo usage_argument = argument(Variant::INT, "usage");
	usage_argument.class_name = "PropertyUsageFlags";
	register_annotation(MethodInfo("@export_custom", hint_argument, argument(STRING, "hint_string"), usage_argument), TARGET_VARIABLE, &P::export_custom_annotation, custom_defaults);
	// This annotation does not pass through export_annotations, so none of the argument and type
	// checks made there apply to it.
	register_annotation(MethodInfo("@export_tool_button", argument(STRING, "text"), argument(STRING, "icon")), TARGET_VARIABLE, &P::no_op_annotation, empty_string_default);
	// The three marks below take a standalone target because they sit between members and not on a
	// variable. A category has no prefix parameter, unlike the other two.
	register_annotation(MethodInfo("@export_category", argument(STRING, "name")), TARGET_STANDALONE, &P::export_group_annotations<PROPERTY_USAGE_CATEGORY>);
	register_annotation(MethodInfo("@export_group", argument(STRING, "name"), argument(STRING, "prefix")), TARGET_STANDALONE, &P::export_group_annotations<PROPERTY_USAGE_GROUP>, empty_string_default);
	register_annotation(MethodInfo("@export_subgroup", argument(STRING, "name"), argument(STRING, "prefix")), TARGET_STANDALONE, &P::export_group_annotations<PROPERTY_USAGE_SUBGROUP>, empty_string_default);
}

// Fills the variable's export_info in stages: refuse bad targets, check the arguments and join
// them into the hint string, unwrap a collection to its element type, test or describe that type,
// and wrap the result again for an array. The stages overwrite the same export_info, so their
// order matters. After a false result it may be only partly filled.
template <PropertyHint t_hint, Variant::Type t_type>
bool VXScriptParser::export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_NULL_V(p_class, false);
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	// A second annotation would overwrite export_info, so a variable takes one at most. The
	// storage and custom handlers test and set the same flag, which makes the rule hold for any
	// mix of the three.
	if (variable->exported) {
		push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}
	// Raised before the arguments are checked, so a variable whose annotation fails still counts
	// as exported and a second annotation on it is refused as well.
	variable->exported = true;
	variable->export_info.type = t_type;
	variable->export_info.hint = t_hint;

	const String name = p_annotation->name;
	String hint_string;
	for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
		const String argument = p_annotation->resolved_arguments[i];
		// Errors point at the written argument where there is one, and at the annotation itself if
		// the resolved list is longer than the written list.
		const Node *origin = i < p_annotation->arguments.size() ? static_cast<const Node *>(p_annotation->arguments[i]) : p_annotation;
		// Commas separate the entries of the hint string, so an argument containing one would
		// split in two, and an empty argument would leave a blank entry. A placeholder is a single
		// piece of free text and skips both tests.
		if (name != "@export_placeholder") {
			if (argument.is_empty()) {
				push_error(vformat(R"(Argument %d of annotation "%s" is empty.)", i + 1, p_annotation->name), origin);
				return false;
			}
			if (argument.contains(",")) {
				push_error(vformat(R"(Argument %d of annotation "%s" contains a comma. Use separate arguments instead.)", i + 1, p_annotation->name), origin);
				return false;
			}
		}
		if (name == "@export_flags") {
			// Splits at the first colon only and keeps empty parts: "Fire:4" gives "Fire" and "4",
			// ":4" gives an empty name, and "Fire:" gives an empty value, so each mistake gets its
			// own message.
			const PackedStringArray parts = argument.split(":", true, 1);
			if (parts[0].is_empty()) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag name.)", i + 1), origin);
				return false;
			}
			if (parts.size() > 1) {
				const String value = parts[1];
				if (value.is_empty()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag value.)", i + 1), origin);
					return false;
				}
				if (!value.is_valid_int()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be a valid integer.)", i + 1), origin);
					return false;
				}
				const int64_t number = value.to_int();
				// The number is held in 64 bits, so one just above the limit is seen as too large
				// instead of wrapping. Values from 1 to 4294967295 pass; zero is refused, as it
				// would set no bit.
				if (number < 1 || number > int64_t(UINT32_MAX)) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be at least 1 and at most 2 ** %d - 1.)", i + 1, 32), origin);
					return false;
				}
			} else if (i >= 32) {
				// A flag without a value stands for the bit at its own position, and there are 32
				// of them. Index 31 is the last that can go without a value, so the 33rd argument
				// needs one.
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Starting from argument %d, the flag value must be specified explicitly.)", i + 1, 33), origin);
				return false;
			}
		} else if (name == "@export_node_path") {
			StringName checked = argument;
			// A global script class is checked through its native base, because that is what
			// ClassDB can look up. The hint string still receives the name as written.
			if (ScriptServer::is_global_class(checked)) {
				checked = ScriptServer::get_global_class_native_base(checked);
			}
			if (!ClassDB::class_exists(checked)) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" was not found in the global scope.)", i + 1, argument), origin);
				return false;
			}
			if (!export_inherits_or_is(checked, "Node")) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" does not inherit "Node".)", i + 1, argument), origin);
				return false;
			}
		}
		if (i > 0) {
			hint_string += ",";
		}
		hint_string += argument;
	}
	variable->export_info.hint_string = hint_string;

	DataType export_type = variable->get_datatype();
	// An untyped variable takes its type from the initializer, so a variable set to 5 is published
	// as an int. The weak source marks the type as inferred and keeps describe from treating it as
	// UNDETERMINED.
	if (export_type.is_variant() && variable->initializer != nullptr && variable->initializer->datatype.is_set()) {
		export_type = variable->initializer->get_datatype();
		export_type.type_source = DataType::INFERRED_WEAK;
	}
	// Saved before unwrapping, because the last stage publishes the collection type: for
	// Array[int], export_type becomes int while this stays ARRAY.
	const Variant::Type outer_type = export_type.builtin_type;

	bool is_array = false;
	bool is_dictionary = false;
	DataType dictionary_value;
	// Typed and packed arrays end in the same form, is_array plus an element type. An untyped
	// Array is not unwrapped and goes on as a plain built-in type.
	if (export_type.builtin_type == Variant::ARRAY && export_type.has_container_element_type(0)) {
		is_array = true;
		export_type = export_type.get_container_element_type(0);
	} else if (export_type.kind == DataType::BUILTIN && VXScriptDataType::get_packed_array_element_type(export_type.builtin_type) != Variant::NIL) {
		is_array = true;
		const Variant::Type element = VXScriptDataType::get_packed_array_element_type(export_type.builtin_type);
		export_type = DataType();
		export_type.kind = DataType::BUILTIN;
		export_type.builtin_type = element;
		export_type.type_source = variable->datatype.type_source;
	}
	// A separate test and not an else, because the element just unwrapped may itself be a typed
	// dictionary, as in Array[Dictionary[String, int]].
	if (export_type.builtin_type == Variant::DICTIONARY && !export_type.container_element_types.is_empty()) {
		is_dictionary = true;
		dictionary_value = export_type.has_container_element_type(1) ? export_type.container_element_types[1] : DataType::make_variant();
		export_type = export_type.container_element_types[0];
	}

	bool type_accepted = true;
	Vector<Variant::Type> expected;
	if (name == "@export") {
		if (variable->datatype_specifier == nullptr && variable->initializer == nullptr) {
			push_error(R"(Cannot use simple "@export" annotation with variable without type or initializer, since type can't be inferred.)", p_annotation);
			return false;
		}
		// Describes one exported type (the variable's, or a dictionary's key or value).
		auto describe = [&](DataType &r_type, bool p_variant_is_nil) -> bool {
			// A dictionary may leave its key or value type open, so there a Variant passes as a
			// built-in type without a hint. For a lone variable or an array element it is an
			// error.
			if (r_type.is_variant() || r_type.type_source == DataType::UNDETERMINED) {
				if (!p_variant_is_nil) {
					push_error(R"(Cannot use simple "@export" annotation because the type of the initialized value can't be inferred.)", p_annotation);
					return false;
				}
				r_type.kind = DataType::BUILTIN;
			}
			PropertyInfo &info = variable->export_info;
			switch (r_type.kind) {
				case DataType::BUILTIN:
					info.type = r_type.builtin_type;
					// Reset explicitly, because a dictionary's value is described after its key
					// and would otherwise inherit the key's hint.
					info.hint = PROPERTY_HINT_NONE;
					info.hint_string = String();
					break;
				case DataType::NATIVE:
				case DataType::SCRIPT:
				case DataType::CLASS: {
					const StringName class_name = export_narrowest_class(r_type);
					// The native type decides between resource and node, which works for script
					// classes too, while the hint string carries the narrowest name: a global
					// script class Sword based on Resource is a resource with the hint "Sword".
					if (export_inherits_or_is(r_type.native_type, "Resource")) {
						info.type = Variant::OBJECT;
						info.hint = PROPERTY_HINT_RESOURCE_TYPE;
						info.hint_string = class_name;
					} else if (export_inherits_or_is(r_type.native_type, "Node")) {
						info.type = Variant::OBJECT;
						info.hint = PROPERTY_HINT_NODE_TYPE;
						info.hint_string = class_name;
					} else {
						push_error("Export type can only be built-in, a resource, a node, or an enum.", p_annotation);
						return false;
					}
					break;
				}
				case DataType::ENUM:
					if (r_type.is_meta_type) {
						info.type = Variant::DICTIONARY;
					} else {
						info.type = Variant::INT;
						info.hint = PROPERTY_HINT_ENUM;
						String names;
						for (const auto &E : r_type.enum_values) {
							if (!names.is_empty()) {
								names += ",";
							}
							// Each entry pairs a readable name with its number: FIRST_ITEM with
							// the value 3 becomes "First Item:3". The number is written out
							// because enum values need not count up from zero.
							names += String(E.key).capitalize().xml_escape(false) + ":" + String::num_int64(E.value).xml_escape(false);
						}
						info.hint_string = names;
						// Together these tie the int to its enum, with the name in dotted form:
						// "Player::State" becomes "Player.State".
						info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
						info.class_name = String(r_type.native_type).replace("::", ".");
					}
					break;
				default:
					push_error("Export type can only be built-in, a resource, a node, or an enum.", p_annotation);
					return false;
			}
			// Placed after the switch so that it covers array elements, dictionary keys and
			// dictionary values as well as plain variables.
			if (info.hint == PROPERTY_HINT_NODE_TYPE && !export_inherits_or_is(p_class->base_type.native_type, "Node")) {
				push_error(vformat(R"(Node export is only supported in Node-derived classes, but the current class inherits "%s".)", p_class->base_type.to_string()), p_annotation);
				return false;
			}
			return true;
		};
		if (!describe(export_type, is_dictionary)) {
			return false;
		}
		if (is_dictionary) {
			// The key has to become text before the second call, since describe writes both parts
			// into the same export_info. Dictionary[String, int] ends as the number of STRING and
			// a colon, a semicolon, then the number of INT and a colon.
			const String key_part = export_element_format(variable->export_info);
			if (!describe(dictionary_value, true)) {
				return false;
			}
			const String value_part = export_element_format(variable->export_info);
			variable->export_info.type = Variant::DICTIONARY;
			variable->export_info.hint = PROPERTY_HINT_TYPE_STRING;
			variable->export_info.hint_string = key_part + ";" + value_part;
			// An enum key or value leaves its usage bit and class name behind, and these must not
			// describe the dictionary as a whole.
			variable->export_info.usage = PROPERTY_USAGE_DEFAULT;
			variable->export_info.class_name = StringName();
		}
	} else if (name == "@export_multiline") {
		if (export_type.builtin_type == Variant::DICTIONARY) {
			variable->export_info.type = Variant::DICTIONARY;
		} else if (export_type.builtin_type != Variant::STRING) {
			type_accepted = false;
			expected.push_back(Variant::STRING);
			expected.push_back(Variant::DICTIONARY);
		}
	} else if (name == "@export_enum") {
		// Choices are stored as text only for a String variable; otherwise, an untyped variable
		// included, the type is INT. A float variable thus compares FLOAT with INT below and is
		// refused.
		const Variant::Type enum_type = (export_type.kind == DataType::BUILTIN && export_type.builtin_type == Variant::STRING) ? Variant::STRING : Variant::INT;
		variable->export_info.type = enum_type;
		if (!export_type.is_variant() && !(export_type.kind == DataType::BUILTIN && export_type.builtin_type == enum_type)) {
			type_accepted = false;
			expected.push_back(Variant::INT);
			expected.push_back(Variant::STRING);
		}
	} else {
		if (name == "@export_range" && export_type.builtin_type == Variant::INT) {
			variable->export_info.type = Variant::INT;
		}
		// Int and float are accepted for each other, so @export_range takes an int and
		// @export_flags a float. A variable that is still a Variant passes and is published with
		// the template's type.
		const bool accepted = export_type.is_variant() || (export_type.kind == DataType::BUILTIN && export_type.builtin_type == t_type) ||
				(t_type == Variant::FLOAT && export_type.builtin_type == Variant::INT) || (t_type == Variant::INT && export_type.builtin_type == Variant::FLOAT);
		if (!accepted) {
			type_accepted = false;
			expected.push_back(t_type);
		}
	}
	if (!type_accepted) {
		// The message names the variable's own type, not the element type left after unwrapping.
		push_error(export_type_error_message(p_annotation->name, expected, variable->get_datatype()), p_annotation);
		return false;
	}

	if (is_array) {
		// The hint string comes first, because it packs the element's type and hint, which the
		// next lines replace. @export_enum("A", "B") on Array[int] gives the number of INT, a
		// slash, the number of PROPERTY_HINT_ENUM and then ":A,B".
		variable->export_info.hint_string = export_element_format(variable->export_info);
		variable->export_info.type = outer_type;
		variable->export_info.hint = PROPERTY_HINT_TYPE_STRING;
		variable->export_info.usage = PROPERTY_USAGE_DEFAULT;
		variable->export_info.class_name = StringName();
	}
	return true;
}

// Takes the whole description from the data type instead of a hint, so no type is refused here.
bool VXScriptParser::export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	(void)p_class;
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	if (variable->exported) {
		push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}
	variable->exported = true;
	variable->export_info = variable->get_datatype().to_property_info(variable->identifier->name);
	// Added after the assignment above, which replaces export_info completely and would wipe out a
	// bit set earlier.
	variable->export_info.usage |= PROPERTY_USAGE_STORAGE;
	return true;
}

// Takes hint, hint string and usage from the script without judging whether they suit the
// variable. Collections are not unwrapped, so for typed elements the script has to write the
// element format into the hint string itself.
bool VXScriptParser::export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	(void)p_class;
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_COND_V_MSG(p_annotation->resolved_arguments.size() < 2, false, R"(Annotation "@export_custom" requires 2 arguments.)");
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	if (variable->exported) {
		push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}
	variable->exported = true;
	// Unlike in export_annotations, the initializer is not consulted.
	variable->export_info.type = variable->get_datatype().builtin_type;
	variable->export_info.hint = PropertyHint(int32_t(p_annotation->resolved_arguments[0].operator int64_t()));
	variable->export_info.hint_string = p_annotation->resolved_arguments[1];
	// Without a third argument, usage keeps the value export_info already has.
	if (p_annotation->resolved_arguments.size() >= 3) {
		variable->export_info.usage = uint32_t(p_annotation->resolved_arguments[2].operator int64_t());
	}
	return true;
}

// Stores the mark in the annotation node's own export_info, since a standalone annotation has no
// variable to write to. The name becomes the property name, and the usage value tells the three
// kinds apart.
template <PropertyUsageFlags t_usage>
bool VXScriptParser::export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	(void)p_target;
	(void)p_class;
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);
	p_annotation->export_info.name = p_annotation->resolved_arguments[0];
	p_annotation->export_info.usage = t_usage;
	if (t_usage != PROPERTY_USAGE_CATEGORY && p_annotation->resolved_arguments.size() == 2) {
		p_annotation->export_info.hint_string = p_annotation->resolved_arguments[1];
	}
	return true;
}

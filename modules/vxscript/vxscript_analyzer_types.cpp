// Written types: a chain of names (A.B.C) with optional bracketed element types becomes a
// data type, by looking the first name up in a fixed order (local constants, Variant,
// built-in types, engine classes, global script classes, autoloads, enums, then the
// classes in scope) and the rest as nested names. Every failure is reported at a node and
// yields a weak Variant, so analysis always goes on. Also the builders of enum and script
// types.

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_language.h"

#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "scene/main/node.h"

namespace {

// Gives the word for a local's kind that goes into the message when resolve_datatype meets a local
// that is no type. That caller passes only kinds other than CONSTANT, so the default case is there
// to give every path a value.
const char *analyzer_local_kind_text(VXScriptParser::SuiteNode::Local::Type p_type) {
	switch (p_type) {
		case VXScriptParser::SuiteNode::Local::VARIABLE:
			return "variable";
		case VXScriptParser::SuiteNode::Local::PARAMETER:
			return "parameter";
		case VXScriptParser::SuiteNode::Local::FOR_VARIABLE:
			return "for loop iterator";
		case VXScriptParser::SuiteNode::Local::PATTERN_BIND:
			return "pattern bind";
		default:
			return "constant";
	}
}

} // namespace

// Turns a type used as a name into the type of the values it describes, by copying it and clearing
// the two flags that mark the type itself. Call it on whatever resolve_datatype returns before
// typing a value, because that result may or may not be a meta type.
VXScriptParser::DataType VXScriptAnalyzer::type_from_metatype(const DataType &p_meta_type) {
	DataType result = p_meta_type;
	result.is_meta_type = false;
	result.is_pseudo_type = false;
	// An enum's meta type has DICTIONARY or NIL as its built-in type, while its values are ints,
	// so the built-in type has to be replaced here. The enum keeps is_constant; other kinds lose
	// it, because an instance is not a constant just because its type name is one.
	if (p_meta_type.kind == DataType::ENUM) {
		result.builtin_type = Variant::INT;
	} else {
		result.is_constant = false;
	}
	return result;
}

// Base of the three enum builders below. The full name goes into native_type: enum "Axis" with
// base "Vector3" gives "Vector3.Axis", and an empty base leaves just the enum name. With p_meta
// the built-in type is DICTIONARY, otherwise INT. The enum_values map is not filled here, so a
// caller that needs the names must add them.
VXScriptParser::DataType VXScriptAnalyzer::make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta) {
	DataType type;
	type.kind = DataType::ENUM;
	type.type_source = DataType::EXPLICIT;
	type.is_constant = true;
	type.is_meta_type = p_meta;
	type.builtin_type = p_meta ? Variant::DICTIONARY : Variant::INT;
	type.enum_type = p_enum_name;
	type.native_type = p_base_name.is_empty() ? p_enum_name : StringName(p_base_name + "." + String(p_enum_name));
	return type;
}

VXScriptParser::DataType VXScriptAnalyzer::make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, Variant::get_type_name(p_type), p_meta);
	// The enum of a built-in type is not offered as a dictionary value, so the DICTIONARY set by
	// make_enum_type gives way to NIL and the type is marked as pseudo. The value names below are
	// filled in either way.
	if (p_meta) {
		type.builtin_type = Variant::NIL;
		type.is_pseudo_type = true;
	}
	List<StringName> names;
	Variant::get_enumerations_for_enum(p_type, p_enum_name, &names);
	for (const StringName &name : names) {
		type.enum_values[name] = Variant::get_enum_value(p_type, p_enum_name, name);
	}
	return type;
}

// Walks up from the given class to the one that declares the enum itself, so the same enum reached
// through different subclasses gets the same native_type. Asking for ProcessMode on Node2D, for
// example, ends at Node and gives "Node.ProcessMode". If no class declares it, the owner ends up
// empty, and the type has a bare name and no values.
VXScriptParser::DataType VXScriptAnalyzer::make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta) {
	StringName owner = p_native_class;
	while (owner != StringName() && !ClassDB::has_enum(owner, p_enum_name, true)) {
		owner = ClassDB::get_parent_class_or_empty(owner);
	}
	DataType type = make_enum_type(p_enum_name, owner, p_meta);
	if (p_meta) {
		type.builtin_type = Variant::NIL;
		type.is_pseudo_type = true;
	}
	if (owner != StringName()) {
		List<StringName> names;
		ClassDB::get_enum_constants(owner, p_enum_name, &names, true);
		for (const StringName &name : names) {
			type.enum_values[name] = ClassDB::get_integer_constant(owner, name);
		}
	}
	return type;
}

VXScriptParser::DataType VXScriptAnalyzer::make_global_enum_type(const StringName &p_enum_name, const StringName &p_base, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, p_base, p_meta);
	if (p_meta) {
		type.builtin_type = Variant::NIL;
		type.is_pseudo_type = true;
	}
	// The lookup key is the full name built by make_enum_type, not p_enum_name: with base
	// "Variant" and enum "Type" it is "Variant.Type". Passing the bare name would miss the enums
	// registered under Variant.
	CoreConstants::get_enum_values(type.native_type, &type.enum_values);
	return type;
}

// A null script is accepted and still gives a SCRIPT meta type, but without native base, script or
// path. Callers that need to tell a failed load apart must test the script before calling.
VXScriptParser::DataType VXScriptAnalyzer::make_script_meta_type(const Ref<Script> &p_script) {
	DataType type;
	type.kind = DataType::SCRIPT;
	type.type_source = DataType::EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.is_constant = true;
	type.is_meta_type = true;
	if (p_script.is_valid()) {
		type.native_type = p_script->get_instance_base_type();
		type.script_type = p_script;
		type.script_path = p_script->get_path();
	}
	return type;
}

Ref<VXScript> VXScriptAnalyzer::get_depended_shallow_script(const String &p_path, Error &r_error) {
	// A uid reference is turned into a path first, so that the parser and the script cache are
	// both asked with the same spelling.
	const String path = ResourceUID::ensure_path(p_path);
	get_depended_parser_for(path);
	if (VXScriptCache::get_singleton() == nullptr) {
		r_error = ERR_UNCONFIGURED;
		return Ref<VXScript>();
	}
	// The declared script is the shell that can stand as a type before it is compiled.
	return VXScriptCache::get_declared_script(path, r_error, parser->script_path);
}

// Raises the other file to INHERITANCE_DONE before reading its head class, so that its base type
// is known when the type is handed out. On failure r_type is left untouched and nothing is
// reported here; both callers push their own error with the name or path they know.
bool VXScriptAnalyzer::head_type_of(const String &p_path, DataType &r_type) {
	Ref<VXScriptParserRef> ref = get_depended_parser_for(p_path);
	if (ref.is_null() || ref->raise_status(VXScriptParserRef::INHERITANCE_DONE) != OK) {
		return false;
	}
	r_type = ref->ensure_parser()->head->get_datatype();
	return true;
}

// Has three outcomes. False means the value holds no script, and the caller decides what to
// report. True with r_failed set means it is a script whose type could not be read, with the error
// already pushed. True without r_failed means r_type is ready to use.
bool VXScriptAnalyzer::type_from_constant_script(const Variant &p_value, const Node *p_error_node, DataType &r_type, bool &r_failed) {
	r_failed = false;
	Ref<Script> script = Ref<Script>(Object::cast_to<Script>(p_value.operator Object *()));
	if (script.is_null()) {
		return false;
	}
	Ref<VXScript> vx_script = script;
	// A script of another language has no parser here, so its type is built from the script object
	// alone. A VXScript goes through its parser instead, which gives the class type with its
	// members.
	if (vx_script.is_null()) {
		r_type = make_script_meta_type(script);
		return true;
	}
	if (!head_type_of(vx_script->get_path(), r_type)) {
		push_error(vformat("Could not parse script from \"%s\".", vx_script->get_path()), p_error_node);
		r_failed = true;
	}
	return true;
}

// Resolves the first name by the branches below, then lets resolve_nested_type_names follow the
// rest of the chain. A null node means that no type was written and gives a weak Variant without
// an error, which the element loop below relies on for a missing element type.
VXScriptParser::DataType VXScriptAnalyzer::resolve_datatype(TypeNode *p_type) {
	const DataType fallback = DataType::make_variant();
	if (p_type == nullptr) {
		return fallback;
	}
	const DataType stored = p_type->get_datatype();
	// The node is marked RESOLVING further down before any lookup starts. Meeting that mark here
	// means the type led back to itself, for example through a constant that names it, and this
	// check ends what would otherwise be endless recursion.
	if (stored.kind == DataType::RESOLVING) {
		push_error("Could not resolve datatype: Cyclic reference.", p_type);
		return fallback;
	}
	if (stored.type_source != DataType::UNDETERMINED) {
		return stored;
	}
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	p_type->set_datatype(resolving);

	DataType result;
	result.type_source = DataType::EXPLICIT;
	// A type node without any name stands for built-in NIL. It has to be handled before the chain
	// is indexed, since type_chain[0] does not exist here.
	if (p_type->type_chain.is_empty()) {
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::NIL;
		p_type->set_datatype(result);
		return result;
	}

	const int chain = p_type->type_chain.size();
	IdentifierNode *first_id = p_type->type_chain[0];
	const StringName first = first_id->name;
	// Tells whether the names after the first still have to be followed. The Variant, built-in and
	// global enum branches judge the chain's length themselves and leave this false.
	bool nested_allowed = false;

	// Locals come first, so a local constant hides an engine or global class of the same name.
	// Finding a local also ends the search: a variable called like a class is an error here, not a
	// reason to look further.
	if (first_id->suite != nullptr && first_id->suite->has_local(first)) {
		const SuiteNode::Local &local = first_id->suite->get_local(first);
		if (local.type != SuiteNode::Local::CONSTANT) {
			push_error(vformat("Local %s \"%s\" cannot be used as a type.", analyzer_local_kind_text(local.type), first), first_id);
			return fallback;
		}
		const DataType local_type = local.get_datatype();
		if (!local_type.is_set()) {
			push_error(vformat("Local constant \"%s\" is not resolved at this point.", first), first_id);
			return fallback;
		}
		// A constant that holds a type already carries a meta type and is used as it is. Otherwise
		// the folded value may still be a script, for instance a preloaded one, so the value is
		// looked at instead of the constant's type.
		if (local_type.is_meta_type) {
			result = local_type;
		} else {
			bool failed = false;
			const Variant value = local.constant->initializer != nullptr ? local.constant->initializer->reduced_value : Variant();
			if (!type_from_constant_script(value, first_id, result, failed)) {
				push_error(vformat("Local constant \"%s\" is not a valid type.", first), first_id);
				return fallback;
			}
			if (failed) {
				return fallback;
			}
		}
		nested_allowed = true;
	} else if (first == StringName("Variant")) {
		// The longer chain is tested first so that the message points at the name that is too
		// much: in Variant.Type.X it is X. With two names, "Variant." plus the second is looked up
		// among the global enums.
		if (chain > 2) {
			push_error("Variant only contains enum types, which do not have nested types.", p_type->type_chain[2]);
			return fallback;
		}
		if (chain == 2) {
			const StringName enum_name = p_type->type_chain[1]->name;
			if (CoreConstants::has_global_enum(StringName("Variant." + String(enum_name)))) {
				return make_global_enum_type(enum_name, "Variant", true);
			}
			push_error(vformat("Name \"%s\" is not a nested type of \"Variant\".", enum_name), p_type->type_chain[1]);
			return fallback;
		}
		// Unlike the fallback, this Variant keeps the EXPLICIT source set above, so a Variant the
		// script wrote itself counts as a declared type.
		result.kind = DataType::VARIANT;
	} else if (get_builtin_type(first) < Variant::VARIANT_MAX) {
		const Variant::Type builtin = get_builtin_type(first);
		if (chain == 2) {
			const StringName enum_name = p_type->type_chain[1]->name;
			if (Variant::has_enum(builtin, enum_name)) {
				return make_builtin_enum_type(enum_name, builtin, true);
			}
			push_error(vformat("Name \"%s\" is not a nested type of \"%s\".", enum_name, first), p_type->type_chain[1]);
			return fallback;
		}
		if (chain > 2) {
			push_error("Built-in types only contain enum types, which do not have nested types.", p_type->type_chain[2]);
			return fallback;
		}
		result.kind = DataType::BUILTIN;
		result.builtin_type = builtin;
		// An Array has one element type and a Dictionary has two; other built-in types have none
		// and skip the loop. Element types that were not written resolve to Variant through a null
		// node.
		const int element_count = builtin == Variant::ARRAY ? 1 : (builtin == Variant::DICTIONARY ? 2 : 0);
		for (int i = 0; i < element_count; i++) {
			TypeNode *element_node = p_type->container_types.size() > i ? p_type->container_types[i] : nullptr;
			DataType element = type_from_metatype(resolve_datatype(element_node));
			// Variant elements are not stored, and a gap is padded only when a later element needs
			// its place. Dictionary[Variant, int] skips the key, then at i = 1 pushes a Variant
			// and the int. Dictionary[String, Variant] stores only String, and Array[Variant]
			// stores nothing, just like a plain Array.
			if (element.kind != DataType::VARIANT) {
				element.is_constant = false;
				while (result.container_element_types.size() < i) {
					result.container_element_types.push_back(DataType::make_variant());
				}
				result.container_element_types.push_back(element);
			}
		}
		if (!p_type->container_types.is_empty() && !check_container_count(p_type, result)) {
			return fallback;
		}
		p_type->set_datatype(result);
		return result;
	} else if (class_exists(first)) {
		// This branch, like the built-in one, does not set is_meta_type, while the enum and script
		// branches hand over meta types. Users of the result should pass it through
		// type_from_metatype rather than rely on the flag.
		result.kind = DataType::NATIVE;
		result.builtin_type = Variant::OBJECT;
		result.native_type = first;
		nested_allowed = true;
	} else if (ScriptServer::is_global_class(first)) {
		const String path = ScriptServer::get_global_class_path(first);
		// A global class declared in the very file being analyzed takes the type of its own head,
		// without asking for a second parser. Both paths are canonicalized so that two spellings
		// of one file compare equal.
		if (VXScript::canonicalize_path(path) == VXScript::canonicalize_path(parser->script_path)) {
			result = parser->head->get_datatype();
		} else if (path.get_extension() == "vx" || path.get_extension() == "vxc") {
			if (!head_type_of(path, result)) {
				push_error(vformat("Could not parse global class \"%s\" from \"%s\".", first, path), p_type);
				return fallback;
			}
		} else {
			result = make_script_meta_type(ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE));
		}
		nested_allowed = true;
	} else if (ProjectSettings::get_singleton() != nullptr && ProjectSettings::get_singleton()->has_autoload(first) && ProjectSettings::get_singleton()->get_autoload(first).singleton) {
		if (!resolve_autoload_type(first, p_type, result)) {
			return fallback;
		}
		nested_allowed = true;
	} else if (parser->current_class != nullptr && ClassDB::has_enum(parser->current_class->base_type.native_type, first)) {
		// The enums of the current class's native base come before the global ones, so an enum of
		// the base hides a global enum of the same name. A further name after it is rejected later
		// in resolve_nested_type_names, which has no case for enums.
		result = make_native_enum_type(first, parser->current_class->base_type.native_type, true);
		nested_allowed = true;
	} else if (CoreConstants::has_global_enum(first)) {
		if (chain > 1) {
			push_error("Enums cannot contain nested types.", p_type->type_chain[1]);
			return fallback;
		}
		result = make_global_enum_type(first, StringName(), true);
	} else if (parser->current_class != nullptr) {
		if (!resolve_type_in_scope(first, p_type, result)) {
			return fallback;
		}
		nested_allowed = true;
	}

	// Catches the case where resolve_type_in_scope returned true without finding anything, as well
	// as a name that no branch accepted because there is no current class.
	if (!result.is_set()) {
		push_error(vformat("Could not find type \"%s\" in the current scope.", first), p_type);
		return fallback;
	}

	if (chain > 1 && nested_allowed) {
		if (!resolve_nested_type_names(p_type, result)) {
			return fallback;
		}
	}
	// Arrays and dictionaries named directly have returned by now. This check is for the other
	// branches, so that brackets after a class name, as in Node[int], are reported.
	if (!p_type->container_types.is_empty() && !check_container_count(p_type, result)) {
		return fallback;
	}
	p_type->set_datatype(result);
	return result;
}

// Both kind and built-in type are tested, because the built-in type alone is not enough: the meta
// type from make_enum_type also has DICTIONARY there, and without the kind test an enum would
// accept two element types.
bool VXScriptAnalyzer::check_container_count(TypeNode *p_type, const DataType &p_result) {
	const int count = p_type->container_types.size();
	if (p_result.builtin_type == Variant::ARRAY && p_result.kind == DataType::BUILTIN) {
		if (count != 1) {
			push_error("Typed arrays require exactly one collection element type.", p_type);
			return false;
		}
		return true;
	}
	if (p_result.builtin_type == Variant::DICTIONARY && p_result.kind == DataType::BUILTIN) {
		if (count != 2) {
			push_error("Typed dictionaries require exactly two collection element types.", p_type);
			return false;
		}
		return true;
	}
	push_error("Only arrays and dictionaries can specify collection element types.", p_type);
	return false;
}

bool VXScriptAnalyzer::resolve_autoload_type(const StringName &p_name, TypeNode *p_type, DataType &r_type) {
	const ProjectSettings::AutoloadInfo autoload = ProjectSettings::get_singleton()->get_autoload(p_name);
	String script_path;
	const String resource_type = ResourceLoader::get_resource_type(autoload.path);
	// For a scene the resource does not name a script, so the type comes from the script on the
	// node that the language holds under the autoload's name. The scene node is written ::Node
	// because plain Node means the parser's syntax node inside this class.
	if (resource_type == "PackedScene") {
		VXScriptLanguage *language = VXScriptLanguage::get_singleton();
		if (language != nullptr && language->has_any_global_constant(p_name)) {
			::Node *node = Object::cast_to<::Node>(language->get_any_global_constant(p_name).operator Object *());
			if (node != nullptr) {
				Ref<VXScript> script = Ref<VXScript>(Object::cast_to<VXScript>(node->get_script().operator Object *()));
				if (script.is_valid()) {
					script_path = script->get_path();
				}
			}
		}
	} else if (resource_type == "VXScript") {
		script_path = autoload.path;
	}
	if (script_path.is_empty()) {
		return false;
	}
	Ref<VXScriptParserRef> ref = get_depended_parser_for(script_path);
	if (ref.is_null()) {
		push_error(vformat("The referenced autoload \"%s\" (from \"%s\") could not be loaded.", p_name, script_path), p_type);
		return false;
	}
	if (ref->raise_status(VXScriptParserRef::INHERITANCE_DONE) != OK) {
		push_error(vformat("Could not parse singleton \"%s\" from \"%s\".", p_name, script_path), p_type);
		return false;
	}
	r_type = ref->ensure_parser()->head->get_datatype();
	return true;
}

// Goes through the classes in scope and lets the first one that knows the name decide. False means
// an error was pushed. True with r_type untouched means no class has the name, so the caller must
// test is_set() afterwards.
bool VXScriptAnalyzer::resolve_type_in_scope(const StringName &p_name, TypeNode *p_type, DataType &r_type) {
	List<ClassNode *> scope;
	get_class_node_current_scope_classes(parser->current_class, &scope, p_type);
	for (ClassNode *c : scope) {
		if (c->identifier != nullptr && c->identifier->name == p_name) {
			r_type = c->get_datatype();
			return true;
		}
		if (!c->has_member(p_name)) {
			continue;
		}
		// The member is resolved before it is fetched, because its datatype is read right after.
		// In the other order a class, enum or constant declared further down could still be
		// without a type.
		resolve_class_member(c, p_name, p_type);
		const ClassNode::Member member = c->get_member(p_name);
		const DataType member_type = member.get_datatype();
		if (member.type == ClassNode::Member::CLASS || member.type == ClassNode::Member::ENUM) {
			r_type = member_type;
			return true;
		}
		if (member.type == ClassNode::Member::CONSTANT) {
			if (member_type.is_meta_type) {
				r_type = member_type;
				return true;
			}
			bool failed = false;
			const Variant value = member.constant->initializer != nullptr ? member.constant->initializer->reduced_value : Variant();
			if (type_from_constant_script(value, p_type, r_type, failed)) {
				return !failed;
			}
		}
		// A variable, function or constant without a type ends the search with an error, even if a
		// later class in the list has a real type of that name. The nearer member hides the
		// farther one.
		push_error(vformat("\"%s\" is a %s but does not contain a type.", p_name, member.get_type_name()), p_type);
		return false;
	}
	return true; // Nothing found: the caller reports it.
}

// Follows the chain from its second name on, with r_type as both the starting base and the result.
// Script classes may nest to any depth, an engine class offers only its enums, and other bases
// have no nested types. The chain must have at least two names, as the caller checks.
bool VXScriptAnalyzer::resolve_nested_type_names(TypeNode *p_type, DataType &r_type) {
	IdentifierNode *second = p_type->type_chain[1];
	if (r_type.kind == DataType::CLASS) {
		// Each round uses the type found in the last one as its base. For A.B.C, r_type starts as
		// A; the round for i = 1 finds B in A, and the round for i = 2 finds C in B.
		for (int i = 1; i < p_type->type_chain.size(); i++) {
			DataType base = r_type;
			IdentifierNode *id = p_type->type_chain[i];
			reduce_identifier_from_base(id, &base);
			const DataType found = id->get_datatype();
			if (!found.is_set()) {
				push_error(vformat("Could not find type \"%s\" under base \"%s\".", id->name, base.to_string()), second);
				return false;
			}
			// The lookup also finds ordinary members, such as a variable with a known type. Only a
			// meta type may stand in a written type, so these are turned away here.
			if (!found.is_meta_type) {
				push_error(vformat("Member \"%s\" under base \"%s\" is not a valid type.", id->name, base.to_string()), second);
				return false;
			}
			r_type = found;
		}
		return true;
	}
	if (r_type.kind == DataType::NATIVE) {
		if (ClassDB::has_enum(r_type.native_type, second->name)) {
			if (p_type->type_chain.size() > 2) {
				push_error("Enums cannot contain nested types.", p_type->type_chain[2]);
				return false;
			}
			r_type = make_native_enum_type(second->name, r_type.native_type, true);
			return true;
		}
		push_error(vformat("Could not find type \"%s\" in \"%s\".", second->name, p_type->type_chain[0]->name), second);
		return false;
	}
	push_error(vformat("Could not find nested type \"%s\" under base \"%s\".", second->name, r_type.to_string()), second);
	return false;
}

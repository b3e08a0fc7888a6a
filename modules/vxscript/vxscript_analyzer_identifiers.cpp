// Identifier resolution: what a name written in a script refers to.
//
// A bare name is looked up nearest first: the values of the enum being computed, the locals
// the parser already bound, the members of the class and of the classes in scope, and last
// the globals (built-in types, engine classes, global script classes, engine constants and
// enums, utility functions). A name after a dot is looked up only in its base's type. The
// identifier records its source and declaring node for the compiler, and folds to a value
// where the name is a constant.
//
// Two side effects belong here because only name lookup sees them: a lambda that names a
// member must keep the object alive (`use_self`), and one that names a local of an enclosing
// function captures it, once per lambda between the use and the declaration.

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_analyzer_type_helpers.h"

#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_language.h"
#include "modules/vxscript/vxscript_utility_callable.h"
#include "modules/vxscript/vxscript_utility_functions.h"
#include "scene/main/node.h"

using DataType = VXScriptParser::DataType;

namespace {

// Describes a name that stands for a type, not for a value of it. For an engine class the caller
// must still fill in native_type, since the kind alone does not say which class is meant.
DataType identifier_meta_type(DataType::Kind p_kind, Variant::Type p_builtin) {
	DataType type;
	type.kind = p_kind;
	type.type_source = DataType::EXPLICIT;
	type.builtin_type = p_builtin;
	type.is_constant = true;
	type.is_meta_type = true;
	return type;
}

// Whether a source names something that belongs to an instance: static code cannot use it
// and a lambda that uses it holds the object.
const char *instance_member_word(const VXScriptParser::IdentifierNode *p_identifier) {
	switch (p_identifier->source) {
		case VXScriptParser::IdentifierNode::SOURCE_MEMBER_VARIABLE:
		// Engine methods and signals also carry SOURCE_INHERITED_VARIABLE, so an error about one
		// of them calls it a non-static variable too.
		case VXScriptParser::IdentifierNode::SOURCE_INHERITED_VARIABLE:
			return "non-static variable";
		case VXScriptParser::IdentifierNode::SOURCE_MEMBER_FUNCTION:
			return p_identifier->function_is_static ? nullptr : "non-static function";
		case VXScriptParser::IdentifierNode::SOURCE_MEMBER_SIGNAL:
			return "signal";
		default:
			return nullptr;
	}
}

// The type of a singleton autoload: a Node, or the class of its script when that is one of
// this language.
DataType autoload_type(VXScriptAnalyzer &p_analyzer, const StringName &p_name, const String &p_path) {
	// Begins with plain Node, which remains the answer when a later step fails: a resource of
	// another kind, a scene whose root has no VXScript, or a script that cannot be parsed.
	DataType type;
	type.kind = DataType::NATIVE;
	type.type_source = DataType::EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = StringName("Node");
	String script_path;
	const String resource_type = ResourceLoader::get_resource_type(p_path);
	if (resource_type == "VXScript") {
		script_path = p_path;
	} else if (resource_type == "PackedScene") {
		// A scene autoload is known by its root node, which the language keeps as a global.
		VXScriptLanguage *language = VXScriptLanguage::get_singleton();
		if (language != nullptr && language->has_any_global_constant(p_name)) {
			// This path needs the live root node to be registered already; without it script_path
			// stays empty and the autoload is typed as Node.
			Node *node = Object::cast_to<Node>(language->get_any_global_constant(p_name).get_live_object());
			Ref<VXScript> script = node != nullptr ? Ref<VXScript>(Object::cast_to<VXScript>(node->get_script().get_live_object())) : Ref<VXScript>();
			if (script.is_valid()) {
				script_path = script->get_path();
			}
		}
	}
	if (!script_path.is_empty()) {
		Ref<VXScriptParserRef> ref = p_analyzer.get_depended_parser_for(script_path);
		// The inheritance stage is enough, since only the type of the head class is read and not
		// its members or bodies.
		if (ref.is_valid() && ref->raise_status(VXScriptParserRef::INHERITANCE_DONE) == OK && ref->ensure_parser() != nullptr && ref->ensure_parser()->head != nullptr) {
			// The head's datatype names the class, while the autoload is an object of it, hence
			// the turn from meta type to instance type.
			type = VXScriptAnalyzer::type_from_metatype(ref->ensure_parser()->head->get_datatype());
		}
	}
	// Set last because the assignment above replaces the whole type, flags included.
	type.is_constant = true;
	return type;
}

} // namespace

DataType VXScriptAnalyzer::make_callable_type(const MethodInfo &p_info) {
	DataType type = vxscript_analyzer::builtin_type(Variant::CALLABLE);
	// This marks the type only. The identifier's own is_constant is left to the caller, so a
	// method name has a constant type without being folded to a value.
	type.is_constant = true;
	type.method_info = p_info;
	return type;
}

DataType VXScriptAnalyzer::make_signal_type(const MethodInfo &p_info) {
	DataType type = vxscript_analyzer::builtin_type(Variant::SIGNAL);
	type.is_constant = true;
	type.method_info = p_info;
	return type;
}

// Scripts with the vx extension are typed from their parse tree, others by loading the resource. A
// failure that is reported here returns Variant, so the use of the class does not raise a second
// error about its type.
DataType VXScriptAnalyzer::make_global_class_meta_type(const StringName &p_class_name, const Node *p_source) {
	const String path = ScriptServer::get_global_class_path(p_class_name);
	if (path.get_extension() != "vx") {
		Ref<Script> script = ResourceLoader::load(path, "Script");
		return make_script_meta_type(script);
	}
	Ref<VXScriptParserRef> ref = get_depended_parser_for(path);
	if (ref.is_null()) {
		push_error(vformat("Could not find script for class \"%s\".", p_class_name), p_source);
		return vxscript_analyzer::variant_type();
	}
	if (ref->raise_status(VXScriptParserRef::INHERITANCE_DONE) != OK) {
		push_error(vformat("Could not resolve class \"%s\", because of a parser error.", p_class_name), p_source);
		return vxscript_analyzer::variant_type();
	}
	VXScriptParser *class_parser = ref->ensure_parser();
	if (class_parser == nullptr || class_parser->head == nullptr) {
		return vxscript_analyzer::variant_type();
	}
	// Handed on as a meta type, because the bare class name means the class and not an object of
	// it.
	return class_parser->head->get_datatype();
}

// Types the identifier first and folds it second, so the type survives when the script cannot be
// fetched. The source is not touched: callers set SOURCE_MEMBER_CLASS themselves when the class is
// a nested one.
void VXScriptAnalyzer::reduce_identifier_from_base_set_class(IdentifierNode *p_identifier, DataType p_identifier_datatype) {
	ERR_FAIL_NULL(p_identifier);
	p_identifier->set_datatype(p_identifier_datatype);
	Error error = OK;
	Ref<VXScript> script = get_depended_shallow_script(p_identifier_datatype.script_path, error);
	if (error != OK) {
		push_error(vformat("Error while getting cache for script \"%s\".", p_identifier_datatype.script_path), p_identifier);
		return;
	}
	if (script.is_null() || p_identifier_datatype.class_type == nullptr) {
		return;
	}
	p_identifier->is_constant = true;
	// Looked up by qualified name because the class may be nested inside the script rather than be
	// the script itself.
	p_identifier->reduced_value = script->find_class(p_identifier_datatype.class_type->qualified_name);
}

// Looks a name up in one type; a null p_base means a bare name, searched from an instance of the
// current class. There is no return value: success shows as a datatype or a source on the
// identifier, and a miss is often silent so that the caller can go on to the globals or report it
// in its own words.
void VXScriptAnalyzer::reduce_identifier_from_base(IdentifierNode *p_identifier, DataType *p_base) {
	// A name that already has a type is left alone, which keeps a second call from counting its
	// usages again.
	if (p_identifier->get_datatype().type_source != DataType::UNDETERMINED) {
		return;
	}
	DataType base = p_base != nullptr ? *p_base : vxscript_analyzer::instance_type(parser->current_class->get_datatype());
	const StringName name = p_identifier->name;
	// "Thing.new" names the constructor when used as a value.
	const StringName member_name = base.is_meta_type && name == StringName("new") ? StringName("_init") : name;

	if (base.kind == DataType::ENUM) {
		if (!base.is_meta_type) {
			push_error("Cannot get property from enum value.", p_identifier);
			return;
		}
		// An unknown enum value raises no error here; the identifier just stays untyped.
		if (base.enum_values.has(name)) {
			// The base is the enum itself, so its instance type is that of a single value.
			p_identifier->set_datatype(vxscript_analyzer::instance_type(base));
			p_identifier->is_constant = true;
			p_identifier->reduced_value = base.enum_values[name];
		}
		return;
	}

	if (base.kind == DataType::BUILTIN) {
		const Variant::Type builtin = base.builtin_type;
		if (!base.is_meta_type) {
			if (builtin == Variant::NIL) {
				if (base.is_hard_type()) {
					push_error(vformat("Cannot get property \"%s\" on a null object.", name), p_identifier);
				}
				return;
			}
			// The name is a key whose value is known only when the script runs. This comes before
			// the property and method searches, so a key is not mistaken for a method of
			// Dictionary.
			if (builtin == Variant::DICTIONARY) {
				p_identifier->set_datatype(vxscript_analyzer::variant_type());
				return;
			}
			Variant value;
			Callable::CallError error;
			// Properties can only be listed from a value, so a default one is built: for Vector2
			// its list contains x, and the identifier takes the type of that property.
			Variant::construct(builtin, value, nullptr, 0, error);
			List<PropertyInfo> properties;
			value.get_property_list(&properties);
			for (const PropertyInfo &property : properties) {
				if (property.name == String(name)) {
					p_identifier->set_datatype(type_from_property(property, false));
					return;
				}
			}
			if (Variant::has_builtin_method(builtin, name)) {
				p_identifier->set_datatype(make_callable_type(Variant::get_builtin_method_info(builtin, name)));
				return;
			}
			// A weak base may turn out to hold another type at run time, so a missing member is
			// reported only for a hard one.
			if (base.is_hard_type()) {
				push_error(vformat("Cannot find member \"%s\" in base \"%s\".", name, base.to_string()), p_identifier);
			}
			return;
		}
		if (Variant::has_constant(builtin, name)) {
			p_identifier->is_constant = true;
			p_identifier->reduced_value = Variant::get_constant_value(builtin, name);
			p_identifier->set_datatype(type_from_variant(p_identifier->reduced_value, p_identifier));
			return;
		}
		// A name such as AXIS_X is found through the enum that owns it and typed as a value of
		// that enum, not as a plain int, so it fits where the enum is expected.
		const StringName enum_name = Variant::get_enum_for_enumeration(builtin, name);
		if (enum_name != StringName()) {
			p_identifier->is_constant = true;
			p_identifier->reduced_value = int32_t(Variant::get_enum_value(builtin, enum_name, name));
			p_identifier->set_datatype(make_builtin_enum_type(enum_name, builtin, false));
			return;
		}
		if (Variant::has_enum(builtin, name)) {
			p_identifier->set_datatype(make_builtin_enum_type(name, builtin, true));
			return;
		}
		if (base.is_hard_type()) {
			push_error(vformat("Cannot find member \"%s\" in base \"%s\".", name, base.to_string()), p_identifier);
		}
		return;
	}

	if (base.class_type != nullptr) {
		List<ClassNode *> scope;
		get_class_node_current_scope_classes(base.class_type, &scope, p_identifier);
		// True while the search is still on the inheritance chain. Past its end, functions,
		// signals and variables no longer match, because an inner class holds no outer object,
		// while classes, constants and enums still do.
		bool reachable = true;
		for (ClassNode *scope_class : scope) {
			// A bare name may be that of an enclosing class itself; after a dot only its members
			// count. For the outermost class the source stays undefined, and reduce_identifier
			// recognises the hit by its datatype.
			if (p_base == nullptr && scope_class->identifier != nullptr && scope_class->identifier->name == name) {
				reduce_identifier_from_base_set_class(p_identifier, scope_class->get_datatype());
				if (scope_class->outer != nullptr) {
					p_identifier->source = IdentifierNode::SOURCE_MEMBER_CLASS;
				}
				return;
			}
			if (scope_class->has_member(member_name)) {
				// Resolving must come before the copy below, which would otherwise hold an enum
				// value, or a type, that has not been computed yet.
				resolve_class_member(scope_class, member_name, p_identifier);
				const ClassNode::Member member = scope_class->get_member(member_name);
				switch (member.type) {
					case ClassNode::Member::CLASS:
						reduce_identifier_from_base_set_class(p_identifier, member.get_datatype());
						p_identifier->source = IdentifierNode::SOURCE_MEMBER_CLASS;
						return;
					case ClassNode::Member::CONSTANT:
						p_identifier->set_datatype(member.get_datatype());
						if (member.constant->initializer != nullptr) {
							p_identifier->is_constant = true;
							p_identifier->reduced_value = member.constant->initializer->reduced_value;
						}
						p_identifier->source = IdentifierNode::SOURCE_MEMBER_CONSTANT;
						p_identifier->constant_source = member.constant;
						return;
					case ClassNode::Member::FUNCTION:
						// An unusable match does not end the search: the switch is left and the
						// next class is tried. A class as base offers only static functions, plus
						// the constructor that "new" was mapped to.
						if (reachable && (!base.is_meta_type || member.function->is_static || member_name == StringName("_init"))) {
							p_identifier->set_datatype(make_callable_type(member.function->info));
							p_identifier->function_is_static = member.function->is_static;
							p_identifier->source = IdentifierNode::SOURCE_MEMBER_FUNCTION;
							p_identifier->function_source = member.function;
							return;
						}
						break;
					case ClassNode::Member::SIGNAL:
						if (reachable && !base.is_meta_type) {
							p_identifier->set_datatype(member.get_datatype());
							p_identifier->source = IdentifierNode::SOURCE_MEMBER_SIGNAL;
							p_identifier->signal_source = member.signal;
							member.signal->usages++;
							return;
						}
						break;
					case ClassNode::Member::VARIABLE:
						// Through a class only static variables are visible. They get a source of
						// their own so that instance_member_word lets static code and lambdas use
						// them without an object.
						if (reachable && (!base.is_meta_type || member.variable->is_static)) {
							p_identifier->set_datatype(member.get_datatype());
							p_identifier->source = member.variable->is_static ? IdentifierNode::SOURCE_STATIC_VARIABLE : IdentifierNode::SOURCE_MEMBER_VARIABLE;
							p_identifier->variable_source = member.variable;
							member.variable->usages++;
							return;
						}
						break;
					case ClassNode::Member::ENUM:
						p_identifier->set_datatype(member.get_datatype());
						p_identifier->is_constant = true;
						p_identifier->reduced_value = member.m_enum->dictionary;
						p_identifier->source = IdentifierNode::SOURCE_MEMBER_CONSTANT;
						return;
					case ClassNode::Member::ENUM_VALUE:
						p_identifier->set_datatype(member.get_datatype());
						p_identifier->is_constant = true;
						p_identifier->reduced_value = member.enum_value.value;
						p_identifier->source = IdentifierNode::SOURCE_MEMBER_CONSTANT;
						return;
					default:
						break;
				}
			}
			if (reachable) {
				// With a list of Inner, its base Base and then Outer, this stays true after Inner
				// and turns false after Base, whose own base is an engine class. A dotted lookup
				// stops there; a bare name goes on to Outer.
				reachable = scope_class->base_type.class_type != nullptr;
				if (!reachable && p_base != nullptr) {
					break;
				}
			}
		}
	}

	// For scripts known only as a loaded resource, with no class node to search. Their own members
	// are tried before those of the engine class they extend.
	if (base.class_type == nullptr && base.script_type.is_valid()) {
		Ref<Script> script = base.script_type;
		List<PropertyInfo> properties;
		script->get_script_property_list(&properties);
		for (const PropertyInfo &property : properties) {
			if (property.name == String(name)) {
				p_identifier->set_datatype(type_from_property(property, false));
				p_identifier->source = IdentifierNode::SOURCE_MEMBER_VARIABLE;
				return;
			}
		}
		const MethodInfo method = script->get_method_info(name);
		// A method that is not found is recognised by its name not matching, since get_method_info
		// returns a MethodInfo either way.
		if (method.name == String(name)) {
			p_identifier->set_datatype(make_callable_type(method));
			p_identifier->source = IdentifierNode::SOURCE_MEMBER_FUNCTION;
			p_identifier->function_is_static = (method.flags & METHOD_FLAG_STATIC) != 0;
			return;
		}
		List<MethodInfo> signals;
		script->get_script_signal_list(&signals);
		for (const MethodInfo &signal : signals) {
			if (signal.name == String(name)) {
				p_identifier->set_datatype(make_signal_type(signal));
				p_identifier->source = IdentifierNode::SOURCE_MEMBER_SIGNAL;
				return;
			}
		}
		HashMap<StringName, Variant> constants;
		script->get_constants(&constants);
		if (constants.has(name)) {
			p_identifier->set_datatype(identifier_meta_type(DataType::BUILTIN, constants[name].get_type()));
			p_identifier->source = IdentifierNode::SOURCE_MEMBER_CONSTANT;
			return;
		}
	}

	// Also reached by script classes whose own members did not match, so a script member is found
	// before an engine member of the same name.
	const StringName native = base.native_type;
	if (native == StringName() || !ClassDB::class_exists(native) || !ClassDB::is_class_exposed(native)) {
		return;
	}
	PropertyInfo property;
	if (ClassDB::get_property_info(native, name, &property)) {
		const StringName getter = ClassDB::get_property_getter(native, name);
		MethodInfo getter_info;
		if (getter != StringName() && ClassDB::get_method_info(native, getter, &getter_info)) {
			// The type comes from the getter's return value instead of the property entry, and a
			// property without a setter becomes read-only.
			DataType type = type_from_property(getter_info.return_val, false);
			type.is_read_only = ClassDB::get_property_setter(native, name) == StringName();
			p_identifier->set_datatype(type);
			p_identifier->source = IdentifierNode::SOURCE_INHERITED_VARIABLE;
		}
		return;
	}
	MethodInfo method;
	if (ClassDB::get_method_info(native, member_name, &method)) {
		p_identifier->set_datatype(make_callable_type(method));
		// The same source as for a property, so naming an engine method in a lambda makes the
		// lambda hold the object and static code is refused it.
		p_identifier->source = IdentifierNode::SOURCE_INHERITED_VARIABLE;
		return;
	}
	MethodInfo signal;
	if (ClassDB::get_signal(native, name, &signal)) {
		p_identifier->set_datatype(make_signal_type(signal));
		p_identifier->source = IdentifierNode::SOURCE_INHERITED_VARIABLE;
		return;
	}
	if (ClassDB::has_enum(native, name)) {
		p_identifier->set_datatype(make_native_enum_type(name, native, true));
		p_identifier->source = IdentifierNode::SOURCE_MEMBER_CONSTANT;
		return;
	}
	if (ClassDB::has_integer_constant(native, name)) {
		p_identifier->is_constant = true;
		p_identifier->reduced_value = ClassDB::get_integer_constant(native, name);
		p_identifier->source = IdentifierNode::SOURCE_MEMBER_CONSTANT;
		const StringName enum_name = ClassDB::get_integer_constant_enum(native, name);
		if (enum_name != StringName()) {
			p_identifier->set_datatype(make_native_enum_type(enum_name, native, false));
		} else {
			p_identifier->set_datatype(type_from_variant(p_identifier->reduced_value, p_identifier));
		}
	}
}

// Works in stages that each end the search: the enum being computed, what the parser bound, the
// class scopes, then the globals. Names found before the globals also pass the static check and
// the capture step. p_can_be_builtin is true where a type name may stand; plain expressions pass
// false, and a builtin type or global enum is then an error.
void VXScriptAnalyzer::reduce_identifier(IdentifierNode *p_identifier, bool p_can_be_builtin) {
	const StringName name = p_identifier->name;

	if (current_enum != nullptr) {
		for (const EnumNode::Value &value : current_enum->values) {
			if (value.identifier == nullptr || value.identifier->name != name) {
				continue;
			}
			const StringName enum_name = current_enum->identifier != nullptr ? current_enum->identifier->name : StringName("<anonymous enum>");
			DataType type = make_enum_type(enum_name, parser->current_class->qualified_name, false);
			type.class_type = parser->current_class;
			type.script_path = parser->script_path;
			if (value.parent_enum != nullptr && value.parent_enum->identifier != nullptr) {
				type.enum_type = value.parent_enum->identifier->name;
			}
			p_identifier->set_datatype(type);
			// Only earlier values can be read. In enum { A, B = A + 1 } with A at 0, A folds to 0
			// and B becomes 1, whereas A = B would reach B before it is resolved and raise the
			// error.
			if (value.resolved) {
				p_identifier->is_constant = true;
				p_identifier->reduced_value = value.value;
			} else {
				push_error("Cannot use another enum element before it was declared.", p_identifier);
			}
			return;
		}
	}

	bool resolved = false;
	switch (p_identifier->source) {
		case IdentifierNode::SOURCE_FUNCTION_PARAMETER:
			p_identifier->set_datatype(p_identifier->parameter_source->get_datatype());
			resolved = true;
			break;
		case IdentifierNode::SOURCE_LOCAL_VARIABLE:
		case IdentifierNode::SOURCE_STATIC_VARIABLE:
			p_identifier->set_datatype(p_identifier->variable_source->get_datatype());
			resolved = true;
			break;
		case IdentifierNode::SOURCE_LOCAL_ITERATOR:
			p_identifier->set_datatype(p_identifier->bind_source->get_datatype());
			resolved = true;
			break;
		case IdentifierNode::SOURCE_LOCAL_CONSTANT:
		case IdentifierNode::SOURCE_MEMBER_CONSTANT:
			// Enum values and engine constants carry this source without a constant node. They
			// stay unresolved here and are looked up in the class below.
			if (p_identifier->constant_source != nullptr) {
				p_identifier->set_datatype(p_identifier->constant_source->get_datatype());
				if (p_identifier->constant_source->initializer != nullptr) {
					p_identifier->is_constant = true;
					p_identifier->reduced_value = p_identifier->constant_source->initializer->reduced_value;
				}
				resolved = true;
			}
			break;
		case IdentifierNode::SOURCE_LOCAL_BIND: {
			DataType type = p_identifier->bind_source->get_datatype();
			type.is_constant = true;
			p_identifier->set_datatype(type);
			resolved = true;
		} break;
		case IdentifierNode::SOURCE_MEMBER_VARIABLE:
			if (p_identifier->variable_source != nullptr) {
				mark_lambda_use_self();
				p_identifier->variable_source->usages++;
				p_identifier->set_datatype(p_identifier->variable_source->get_datatype());
				resolved = true;
			}
			break;
		// No type is set and resolved stays false on purpose: the lookup in the class below
		// supplies the type of the signal, as it does for inherited members.
		case IdentifierNode::SOURCE_MEMBER_SIGNAL:
			if (p_identifier->signal_source != nullptr) {
				p_identifier->signal_source->usages++;
			}
			mark_lambda_use_self();
			break;
		case IdentifierNode::SOURCE_INHERITED_VARIABLE:
			mark_lambda_use_self();
			break;
		default:
			break;
	}

	if (!resolved) {
		reduce_identifier_from_base(p_identifier);
		// Either sign counts as found. The name of the outermost class sets only a type, and a
		// source bound by the parser stands even if no type was found.
		resolved = p_identifier->source != IdentifierNode::SOURCE_UNDEFINED || p_identifier->get_datatype().is_set();
	}

	if (resolved) {
		const char *word = instance_member_word(p_identifier);
		if (word != nullptr && static_context) {
			FunctionNode *function = parser->current_function;
			// Steps out of nested lambdas, which have no useful name for the message, to the
			// function that contains them. With no function at all, the code belongs to the
			// initializer of a static variable.
			while (function != nullptr && function->source_lambda != nullptr) {
				function = function->source_lambda->parent_function;
			}
			if (function != nullptr && function->identifier != nullptr) {
				push_error(vformat("Cannot access %s \"%s\" from the static function \"%s()\".", word, name, function->identifier->name), p_identifier);
			} else {
				push_error(vformat("Cannot access %s \"%s\" from a static variable initializer.", word, name), p_identifier);
			}
		}
		if (current_lambda != nullptr) {
			switch (p_identifier->source) {
				case IdentifierNode::SOURCE_FUNCTION_PARAMETER:
				case IdentifierNode::SOURCE_LOCAL_VARIABLE:
				case IdentifierNode::SOURCE_LOCAL_ITERATOR:
				case IdentifierNode::SOURCE_LOCAL_BIND: {
					FunctionNode *function = current_lambda->function;
					// Walks outwards until it meets the function that owns the local. If f
					// declares x and a lambda inside another lambda uses it, the inner one
					// captures x first, then the outer one, and the walk stops at f. A lambda that
					// already has the name ends it early, since the first capture served the
					// lambdas further out.
					while (function != nullptr && function != p_identifier->source_function && function->source_lambda != nullptr && !function->source_lambda->captures_indices.has(name)) {
						LambdaNode *lambda = function->source_lambda;
						// The index must be taken before the push: the first capture gets 0, the
						// second 1, matching its place in captures.
						lambda->captures_indices[name] = lambda->captures.size();
						lambda->captures.push_back(p_identifier);
						function = lambda->parent_function;
					}
				} break;
				default:
					// Static members and constants have no word and need no object, so naming them
					// does not make the lambda hold self.
					if (word != nullptr) {
						mark_lambda_use_self();
					}
					break;
			}
		}
		return;
	}

	p_identifier->source = IdentifierNode::SOURCE_UNDEFINED;
	const Variant::Type builtin = vxscript_analyzer::builtin_type_from_name(name);
	// VARIANT_MAX means that the name is not a builtin type. These global checks run after the
	// class scopes, so a member hides a global of the same name.
	if (builtin < Variant::VARIANT_MAX) {
		if (p_can_be_builtin) {
			p_identifier->set_datatype(identifier_meta_type(DataType::BUILTIN, builtin));
		} else {
			push_error("Builtin type cannot be used as a name on its own.", p_identifier);
		}
		return;
	}
	if (ClassDB::class_exists(name) && ClassDB::is_class_exposed(name)) {
		DataType type = identifier_meta_type(DataType::NATIVE, Variant::OBJECT);
		type.native_type = name;
		p_identifier->set_datatype(type);
		return;
	}
	if (ScriptServer::is_global_class(name)) {
		p_identifier->set_datatype(make_global_class_meta_type(name, p_identifier));
		return;
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	// An autoload that is not a singleton gets no global name and falls through to the later
	// checks.
	if (settings != nullptr && settings->has_autoload(name) && settings->get_autoload(name).singleton) {
		p_identifier->set_datatype(autoload_type(*this, name, settings->get_autoload(name).path));
		return;
	}
	if (CoreConstants::has_global_constant(name)) {
		const int32_t index = CoreConstants::get_global_constant_index(name);
		p_identifier->is_constant = true;
		p_identifier->reduced_value = CoreConstants::global_constant_value_at(index);
		const StringName enum_name = CoreConstants::global_constant_enum_at(index);
		// A constant that belongs to an enum is typed as a value of it, so it fits where that enum
		// is expected; any other takes the type of its value.
		if (enum_name != StringName()) {
			p_identifier->set_datatype(make_global_enum_type(enum_name, StringName(), false));
		} else {
			p_identifier->set_datatype(type_from_variant(p_identifier->reduced_value, p_identifier));
		}
		return;
	}
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language != nullptr && language->has_any_global_constant(name)) {
		p_identifier->is_constant = true;
		p_identifier->reduced_value = language->get_any_global_constant(name);
		p_identifier->set_datatype(type_from_variant(p_identifier->reduced_value, p_identifier));
		return;
	}
	if (CoreConstants::has_global_enum(name)) {
		// The type is set even when the error follows, so the identifier does not stay unresolved.
		p_identifier->set_datatype(make_global_enum_type(name, StringName(), true));
		if (!p_can_be_builtin) {
			push_error(vformat("Global enum \"%s\" cannot be used on its own.", name), p_identifier);
		}
		return;
	}
	const bool language_function = VXScriptUtilityFunctions::function_exists(name);
	if (Variant::has_utility_function(name) || language_function) {
		p_identifier->is_constant = true;
		// A function named without a call becomes a Callable value, which takes ownership of the
		// newly allocated object.
		p_identifier->reduced_value = Callable(memnew(VXScriptUtilityCallable(name)));
		p_identifier->set_datatype(make_callable_type(language_function ? VXScriptUtilityFunctions::get_function_info(name) : info_from_utility_func(name)));
		return;
	}
	// Accepted only where a type may stand; elsewhere the word ends in the undeclared error below.
	if (p_can_be_builtin && String(name) == "Variant") {
		DataType type;
		type.kind = DataType::VARIANT;
		type.type_source = DataType::EXPLICIT;
		type.is_meta_type = true;
		type.is_pseudo_type = true;
		p_identifier->set_datatype(type);
		return;
	}
	push_error(vformat("Identifier \"%s\" not declared in the current scope.", name), p_identifier);
	// Typing the unknown name as Variant keeps later checks from adding type errors to this one.
	p_identifier->set_datatype(vxscript_analyzer::variant_type());
}

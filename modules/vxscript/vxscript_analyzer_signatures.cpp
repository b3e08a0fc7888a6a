// Signatures of called methods, and the check of a call's arguments against one.
//
// A call's base may be a built-in value (or an enum, which behaves as a Dictionary), an engine
// class, a script resource, a class of a parsed script with its bases, or a class or script
// named as a value. Each answers with the same record: return type, parameter types, how many
// trailing parameters have defaults, and the method flags, so that one argument check serves
// all of them, the engine's utility functions included.

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_analyzer_type_helpers.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

using DataType = VXScriptParser::DataType;

namespace {

// The file part of a path or qualified name, for messages about abstract bases.
String last_path_component(const String &p_text) {
	const int slash = MAX(p_text.rfind("/"), p_text.rfind("\\"));
	return slash < 0 ? p_text : p_text.substr(slash + 1);
}

} // namespace

// Describes the type itself used as a value, not an instance of it, hence both the meta and the
// constant flag.
DataType VXScriptAnalyzer::make_builtin_meta_type(Variant::Type p_type) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.builtin_type = p_type;
	type.type_source = DataType::EXPLICIT;
	type.is_meta_type = true;
	type.is_constant = true;
	return type;
}

DataType VXScriptAnalyzer::make_native_meta_type(const StringName &p_class_name) {
	DataType type;
	type.kind = DataType::NATIVE;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class_name;
	type.type_source = DataType::EXPLICIT;
	type.is_meta_type = true;
	type.is_constant = true;
	return type;
}

// Parameter types are appended and the list is not cleared, so it must arrive empty. The result is
// always true, which lets get_function_signature return this call directly.
bool VXScriptAnalyzer::get_signature_from_method_info(const MethodInfo &p_info, DataType &r_return_type, List<DataType> &r_parameter_types, int &r_default_count, uint32_t &r_method_flags) {
	r_return_type = type_from_property(p_info.return_val, false, false);
	r_default_count = p_info.default_arguments.size();
	r_method_flags = p_info.flags;
	for (const PropertyInfo &argument : p_info.arguments) {
		r_parameter_types.push_back(type_from_property(argument, true, false));
	}
	return true;
}

// Searches from the most specific source to the most general: parsed classes, script resources,
// the script object's own methods, then the engine class. Built-in types take the separate path at
// the end. False does not imply that an error was pushed: a method that is simply not found
// returns false silently, and reporting it is left to the caller.
bool VXScriptAnalyzer::get_function_signature(const Node *p_source, bool p_is_constructor, DataType p_base_type, const StringName &p_function_name, DataType &r_return_type, List<DataType> &r_parameter_types, int &r_default_count, uint32_t &r_method_flags, StringName *r_native_class) {
	r_method_flags = METHOD_FLAG_NORMAL;
	r_default_count = 0;
	StringName function_name = p_function_name;
	bool from_enum = false;

	// Only the enum itself can be called on, not one of its values. The base type is a by-value
	// parameter, so turning it into a built-in here leaves the caller's type unchanged. from_enum
	// remembers the origin for the const check at the end.
	if (p_base_type.kind == DataType::ENUM) {
		if (!p_base_type.is_meta_type) {
			push_error("Cannot call function on enum value.", p_source);
			return false;
		}
		p_base_type.kind = DataType::BUILTIN;
		p_base_type.is_meta_type = false;
		from_enum = true;
	}

	if (p_base_type.kind != DataType::BUILTIN) {
		const StringName native = p_base_type.native_type;
		// Without a native type there is nothing to check in ClassDB. In both branches a
		// constructor is looked up as "_init", whatever name was passed, and is marked static
		// because it is called on the class.
		if (native == StringName()) {
			if (p_is_constructor) {
				function_name = StringName("_init");
				r_method_flags |= METHOD_FLAG_STATIC;
			}
		} else if (ClassDB::class_exists(native) && ClassDB::is_class_exposed(native)) {
			if (p_is_constructor) {
				// Checked before the walk, so a script's own "_init" cannot make an abstract
				// engine base constructible. The three messages differ only in naming what the
				// user tried to construct.
				if (ClassDB::is_abstract(native)) {
					if (p_base_type.kind == DataType::CLASS) {
						const String class_name = p_base_type.class_type != nullptr ? p_base_type.class_type->qualified_name : String();
						push_error(vformat("Class \"%s\" cannot be constructed as it is based on abstract native class \"%s\".", last_path_component(class_name), native), p_source);
					} else if (p_base_type.kind == DataType::SCRIPT) {
						push_error(vformat("Script \"%s\" cannot be constructed as it is based on abstract native class \"%s\".", last_path_component(p_base_type.script_path), native), p_source);
					} else {
						push_error(vformat("Native class \"%s\" cannot be constructed as it is abstract.", native), p_source);
					}
					return false;
				}
				function_name = StringName("_init");
				r_method_flags |= METHOD_FLAG_STATIC;
			}
		} else {
			push_error(vformat("Native class %s used in script doesn't exist or isn't exposed.", native), p_source);
			return false;
		}

		// Walks from the class towards its bases and stops at the first match, so an override
		// hides the method it replaces. A variable or other non-function member of that name also
		// stops the walk, with an error, even if a base has a matching function.
		for (VXScriptParser::ClassNode *class_node = p_base_type.class_type; class_node != nullptr;) {
			VXScriptParser::FunctionNode *found = nullptr;
			if (class_node->has_member(function_name)) {
				const VXScriptParser::ClassNode::Member member = class_node->get_member(function_name);
				if (member.type != VXScriptParser::ClassNode::Member::FUNCTION) {
					push_error(vformat("Member \"%s\" is not a function.", function_name), p_source);
					return false;
				}
				// Parameter and return types are read from the node below, so the member has to be
				// resolved first. The member was copied before this call, but it points to the
				// same function node.
				resolve_class_member(class_node, function_name, p_source);
				found = member.function;
			}
			// The base's inheritance must be known before the walk can move to it.
			resolve_class_inheritance(class_node, p_source);
			if (found != nullptr) {
				if (p_is_constructor || found->is_static) {
					r_method_flags |= METHOD_FLAG_STATIC;
				}
				// Defaults are only counted. For f(a, b = 1) this gives two types and a default
				// count of 1, so a call needs at least one argument.
				for (VXScriptParser::ParameterNode *parameter : found->parameters) {
					r_parameter_types.push_back(parameter->get_datatype());
					if (parameter->initializer != nullptr) {
						r_default_count++;
					}
				}
				// A constructor yields the class it was called on, not the type of "_init".
				// Clearing the meta flag turns that class into an instance of it.
				r_return_type = p_is_constructor ? p_base_type : found->get_datatype();
				r_return_type.is_meta_type = false;
				r_return_type.is_coroutine = found->is_coroutine;
				return true;
			}
			class_node = class_node->base_type.class_type;
		}

		for (Ref<Script> script = p_base_type.script_type; script.is_valid() && script->has_method(function_name); script = script->get_base_script()) {
			const MethodInfo info = script->get_method_info(function_name);
			// An info with neither name nor id counts as no answer, and the search moves on to the
			// base script.
			if (!info.name.is_empty() || info.id != 0) {
				return get_signature_from_method_info(info, r_return_type, r_parameter_types, r_default_count, r_method_flags);
			}
		}

		if (!p_is_constructor && p_base_type.is_meta_type && (p_base_type.kind == DataType::SCRIPT || p_base_type.kind == DataType::CLASS)) {
			// A class used as a value is a script object with methods of its own.
			StringName script_class = StringName("VXScript");
			if (p_base_type.kind == DataType::SCRIPT && p_base_type.script_type.is_valid()) {
				script_class = p_base_type.script_type->get_class();
			}
			MethodInfo info;
			if (ClassDB::get_method_info(script_class, function_name, &info)) {
				return get_signature_from_method_info(info, r_return_type, r_parameter_types, r_default_count, r_method_flags);
			}
		}

		// Reached only when no parsed class or script resource supplied an "_init".
		if (p_is_constructor) {
			// An engine class without a script constructor: "new()" takes nothing.
			r_return_type = p_base_type;
			r_return_type.type_source = DataType::EXPLICIT;
			r_return_type.is_meta_type = false;
			return true;
		}
		MethodInfo info;
		if (!ClassDB::get_method_info(native, function_name, &info)) {
			return false;
		}
		// Set only when the engine class itself has the method. On every other path the caller's
		// variable keeps its old value, so it should be initialised before the call.
		if (r_native_class != nullptr) {
			*r_native_class = native;
		}
		get_signature_from_method_info(info, r_return_type, r_parameter_types, r_default_count, r_method_flags);
		// The name of an engine singleton stands for its one instance, so its methods can be
		// called through the class name like static ones.
		if ((Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(native))) {
			r_method_flags |= METHOD_FLAG_STATIC;
		}
		return true;
	}

	// The method list is read from a value, so a default one of the type is built first.
	Variant base;
	Callable::CallError error;
	Variant::construct(p_base_type.builtin_type, base, nullptr, 0, error);
	if (error.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Could not construct base Variant type.");
		return false;
	}
	List<MethodInfo> methods;
	base.get_method_list(&methods);
	for (const MethodInfo &method : methods) {
		if (method.name != String(function_name)) {
			continue;
		}
		get_signature_from_method_info(method, r_return_type, r_parameter_types, r_default_count, r_method_flags);
		// An enum's entries are fixed, so methods that could change the Dictionary are refused:
		// keys() passes, clear() is an error. The signature is still returned, so the arguments
		// and the result type can be checked as usual.
		if (from_enum && !(r_method_flags & METHOD_FLAG_STATIC) && !(r_method_flags & METHOD_FLAG_CONST)) {
			push_error(vformat("Cannot call non-const Dictionary function \"%s()\" on enum \"%s\".", function_name, p_base_type.enum_type), p_source);
		}
		return true;
	}
	return false;
}

// Puts a utility function into the same record as a method, so validate_call_arguments can serve
// both. No defaults are recorded, so each listed argument is required.
MethodInfo VXScriptAnalyzer::info_from_utility_func(const StringName &p_function) {
	ERR_FAIL_COND_V(!Variant::has_utility_function(p_function), MethodInfo());
	MethodInfo info;
	info.name = p_function;
	if (Variant::has_utility_function_return_value(p_function)) {
		info.return_val.type = Variant::get_utility_function_return_type(p_function);
		// The function does return something, so NIL here means a value of any type. Without the
		// flag it would look the same as returning nothing.
		if (info.return_val.type == Variant::NIL) {
			info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	// A vararg function lists no parameters, so its arguments are checked neither for number nor
	// for type.
	if (Variant::is_utility_function_vararg(p_function)) {
		info.flags |= METHOD_FLAG_VARARG;
	} else {
		for (int i = 0; i < Variant::get_utility_function_argument_count(p_function); i++) {
			PropertyInfo argument;
			argument.name = "arg" + String::num_int64(i + 1);
			argument.type = Variant::get_utility_function_argument_type(p_function, i);
			info.arguments.push_back(argument);
		}
	}
	return info;
}

void VXScriptAnalyzer::validate_call_arguments(const MethodInfo &p_method, VXScriptParser::CallNode *p_call) {
	List<DataType> parameter_types;
	for (const PropertyInfo &argument : p_method.arguments) {
		parameter_types.push_back(type_from_property(argument, true, false));
	}
	validate_call_arguments(parameter_types, p_method.default_arguments.size(), (p_method.flags & METHOD_FLAG_VARARG) != 0, p_call);
}

// A wrong argument count does not end the check: the arguments that do have a parameter are still
// compared, so one call can report several errors. Extra arguments of a vararg call have no
// parameter and are not compared.
void VXScriptAnalyzer::validate_call_arguments(const List<DataType> &p_parameter_types, int p_default_count, bool p_is_vararg, VXScriptParser::CallNode *p_call) {
	const int argument_count = p_call->arguments.size();
	const int parameter_count = p_parameter_types.size();
	// With three parameters, one of them with a default, at least 3 - 1 = 2 arguments are needed.
	if (argument_count < parameter_count - p_default_count) {
		push_error(vformat("Too few arguments for \"%s()\" call. Expected at least %d but received %d.", p_call->function_name, parameter_count - p_default_count, argument_count), p_call);
	}
	if (!p_is_vararg && argument_count > parameter_count) {
		// The error is placed on the first surplus argument. That index exists because there are
		// more arguments than parameters.
		push_error(vformat("Too many arguments for \"%s()\" call. Expected at most %d but received %d.", p_call->function_name, parameter_count, argument_count), p_call->arguments[parameter_count]);
	}

	int index = 0;
	for (const DataType &parameter : p_parameter_types) {
		if (index >= argument_count) {
			break;
		}
		VXScriptParser::ExpressionNode *argument = p_call->arguments[index];
		// Advanced before the checks, so that messages count arguments from 1 and a null argument
		// still uses up its parameter.
		index++;
		if (argument == nullptr) {
			continue;
		}
		// Has to come before the argument's type is read below, so that the comparison sees any
		// change made to the constant.
		if (parameter.is_hard_type() && argument->is_constant) {
			update_const_expression_builtin_type(argument, parameter, "pass", false);
		}
		const DataType argument_type = argument->get_datatype();
		// Without a hard type on both sides there is nothing certain to compare, so the pair is
		// passed over without an error.
		if (argument_type.is_variant() || !argument_type.is_hard_type() || !parameter.is_hard_type()) {
			continue;
		}
		// A supertype of the parameter passes: the value itself is checked when the call runs.
		if (!check_type_compatibility(parameter, argument_type, true) && !check_type_compatibility(argument_type, parameter, false)) {
			push_error(vformat("Invalid argument for \"%s()\" function: argument %d should be \"%s\" but is \"%s\".", p_call->function_name, index, parameter.to_string(), argument_type.to_string()), argument);
		}
	}
}

// Call resolution: what a call expression calls, whether its arguments fit, and its result.
//
// A call is, in the order tried: a built-in type's constructor ("Vector2(1, 2)"), one of the
// language's own utility functions, one of the engine's utility functions, or a method of a
// base (the script itself, "super", a value, a class or a built-in type name). Calls of pure
// functions on constant arguments are evaluated now and become constants, so the compiled
// script carries their value; the random-number utilities and the reference types' constructors
// are never folded, since each call must give a fresh result.

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_analyzer_type_helpers.h"

#include "core/config/engine.h"
#include "core/templates/hash_map.h"
#include "core/variant/vformat.h"
#include "modules/vxscript/vxscript_utility_functions.h"

using DataType = VXScriptParser::DataType;

namespace {

// Constructors whose result must be a new value every call: the reference types.
bool is_foldable_constructor(Variant::Type p_type) {
	// Folding leaves one Variant in the call node's reduced_value, which would then serve each
	// evaluation of that call. The default branch answers true, so a type missing from this list
	// is folded as soon as its arguments are constant.
	switch (p_type) {
		case Variant::OBJECT:
		case Variant::DICTIONARY:
		case Variant::ARRAY:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY:
			return false;
		default:
			return true;
	}
}

// Builds the signature quoted in constructor errors from the arguments' types, not their values.
// If two arguments have types that print as int and String, a Vector2 call reads "Vector2(int,
// String)". A null argument keeps its place through a placeholder text, so the argument count
// still shows.
String call_signature_text(const String &p_type_name, const VXScriptParser::CallNode *p_call) {
	String text = p_type_name + "(";
	for (int i = 0; i < p_call->arguments.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += p_call->arguments[i] != nullptr ? p_call->arguments[i]->get_datatype().to_string() : String("<unresolved type>");
	}
	return text + ")";
}

// The type for anything the analyzer can't determine: an unresolved call result, or the value type
// of a dictionary parameter that has only a key type.
DataType call_variant() {
	DataType type;
	type.kind = DataType::VARIANT;
	return type;
}

// Turns the outcome of a utility function that was run during analysis into either a constant node
// or an error message. CALL_OK is the single branch that makes the call constant; after the others
// the node stays an ordinary call.
void report_utility_call_error(VXScriptAnalyzer &p_analyzer, VXScriptParser::CallNode *p_call, const Callable::CallError &p_error, const Variant &p_result) {
	const String name = p_call->function_name;
	switch (p_error.error) {
		case Callable::CallError::CALL_OK:
			// The flag and the value are set together, because readers such as
			// reduce_enum_custom_value test is_constant before they use reduced_value.
			p_call->is_constant = true;
			p_call->reduced_value = p_result;
			break;
		case Callable::CallError::CALL_ERROR_INVALID_METHOD:
			p_analyzer.push_error(vformat("Invalid call for function \"%s\".", name), p_call);
			break;
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			const int index = p_error.argument;
			// The index comes from the function that was run, so it is checked against the
			// argument list first. Out of range, the error is placed on the whole call.
			const VXScriptParser::Node *at = index >= 0 && index < p_call->arguments.size() ? p_call->arguments[index] : p_call;
			// A failing utility function can leave a text in its result that explains the failure.
			// That text is preferred to the general message built from the expected type.
			if (p_result.get_type() == Variant::STRING && !String(p_result).is_empty()) {
				p_analyzer.push_error(vformat("Invalid argument for \"%s()\" function: %s", name, p_result), at);
			} else {
				const String given = index >= 0 && index < p_call->arguments.size() && p_call->arguments[index] != nullptr ? p_call->arguments[index]->get_datatype().to_string() : String("<unresolved type>");
				// For this error "expected" holds a Variant::Type, while in the two count errors
				// below it holds a number of arguments. The index counts from 0 and the message
				// from 1, so index 0 is shown as argument 1.
				p_analyzer.push_error(vformat("Invalid argument for \"%s()\" function: argument %d should be \"%s\" but is \"%s\".", name, index + 1, Variant::get_type_name(Variant::Type(p_error.expected)), given), at);
			}
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			p_analyzer.push_error(vformat("Too many arguments for \"%s()\" call. Expected at most %d but received %d.", name, p_error.expected, p_call->arguments.size()), p_call);
			break;
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			p_analyzer.push_error(vformat("Too few arguments for \"%s()\" call. Expected at least %d but received %d.", name, p_error.expected, p_call->arguments.size()), p_call);
			break;
		default:
			break;
	}
}

// Works in three stages: fold a constant call by running the constructor, accept a single argument
// whose type leaves the conversion open, or search the constructor list for a fit. Each path sets
// a datatype, even after an error, so the expressions around the call can still be checked.
void reduce_builtin_constructor_call(VXScriptAnalyzer &p_analyzer, VXScriptParser::CallNode *p_call, Variant::Type p_type, bool p_all_is_constant) {
	DataType result;
	result.kind = DataType::BUILTIN;
	result.type_source = DataType::EXPLICIT;
	result.builtin_type = p_type;
	const String type_name = Variant::get_type_name(p_type);

	// p_all_is_constant also promises that no argument is null, since reduce_call clears it for a
	// null one; the loop below dereferences without a test for that reason. The flag is true for
	// an empty argument list too, so "Vector2()" is folded.
	if (p_all_is_constant && is_foldable_constructor(p_type)) {
		Vector<const Variant *> arguments;
		for (VXScriptParser::ExpressionNode *argument : p_call->arguments) {
			arguments.push_back(&argument->reduced_value);
		}
		Variant value;
		Callable::CallError error;
		// The outcome arrives in error, and value is used only after CALL_OK.
		Variant::construct(p_type, value, arguments.ptrw(), arguments.size(), error);
		switch (error.error) {
			case Callable::CallError::CALL_OK:
				p_call->is_constant = true;
				p_call->reduced_value = value;
				break;
			case Callable::CallError::CALL_ERROR_INVALID_METHOD:
				p_analyzer.push_error(vformat("No constructor of \"%s\" matches the signature \"%s\".", type_name, call_signature_text(type_name, p_call)), p_call->callee);
				break;
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
				const int index = error.argument;
				const VXScriptParser::Node *at = index >= 0 && index < p_call->arguments.size() ? p_call->arguments[index] : p_call;
				const String given = index >= 0 && index < p_call->arguments.size() ? p_call->arguments[index]->get_datatype().to_string() : String("<unresolved type>");
				p_analyzer.push_error(vformat("Invalid argument for \"%s()\" constructor: argument %d should be \"%s\" but is \"%s\".", type_name, index + 1, Variant::get_type_name(Variant::Type(error.expected)), given), at);
			} break;
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
				p_analyzer.push_error(vformat("Too many arguments for \"%s()\" constructor. Received %d but expected %d.", type_name, p_call->arguments.size(), error.expected), p_call);
				break;
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
				p_analyzer.push_error(vformat("Too few arguments for \"%s()\" constructor. Received %d but expected %d.", type_name, p_call->arguments.size(), error.expected), p_call);
				break;
			default:
				break;
		}
		// Set after a failed construction as well. The return keeps the list search below from
		// reporting the same call a second time.
		p_call->set_datatype(result);
		return;
	}

	if (p_call->arguments.size() == 1 && p_call->arguments[0] != nullptr) {
		// A conversion from one value: any value not known to be of another type may convert.
		const DataType argument_type = p_call->arguments[0]->get_datatype();
		// An argument that already has the target type needs no search. An int given to Vector2 is
		// known and different, so it goes on to the constructor list; an argument of unknown type
		// is accepted here without looking at the list.
		const bool same_type = argument_type.kind == DataType::BUILTIN && argument_type.builtin_type == p_type;
		if (argument_type.is_variant() || !argument_type.is_hard_type() || same_type) {
			p_call->set_datatype(result);
			return;
		}
	}

	List<MethodInfo> constructors;
	// The first constructor that fits wins, so the order of this list decides between several
	// candidates.
	Variant::get_constructor_list(p_type, &constructors);
	bool matched = false;
	const int argument_count = p_call->arguments.size();
	for (const MethodInfo &constructor : constructors) {
		const int parameter_count = constructor.arguments.size();
		// The argument count must lie between the parameters without defaults and all the
		// parameters. With 3 parameters and 1 default, 2 or 3 arguments pass; 1 is refused because
		// 3 - 1 = 2 is greater than 1, and 4 because it is greater than 3.
		if (parameter_count - constructor.default_arguments.size() > argument_count || argument_count > parameter_count) {
			continue;
		}
		Vector<DataType> parameter_types;
		bool fits = true;
		int index = 0;
		for (const PropertyInfo &parameter : constructor.arguments) {
			// The remaining parameters take their defaults. A constructor that fits therefore
			// leaves exactly argument_count entries in parameter_types, which the loop over the
			// constant arguments relies on when it indexes that vector.
			if (index >= argument_count) {
				break;
			}
			const DataType parameter_type = p_analyzer.type_from_property(parameter, true, false);
			VXScriptParser::ExpressionNode *argument = p_call->arguments[index];
			// A null argument rules out the constructor, so the code after the fits test can
			// dereference each argument.
			if (argument == nullptr || !p_analyzer.check_type_compatibility(parameter_type, argument->get_datatype(), true)) {
				fits = false;
				break;
			}
			parameter_types.push_back(parameter_type);
			index++;
		}
		if (!fits) {
			continue;
		}
		for (int i = 0; i < argument_count; i++) {
			// Constant arguments are handled only once the whole constructor has fitted. Done
			// during the comparison, this could alter an argument for a candidate that is then
			// dropped, and the next candidate would see the altered one.
			if (p_call->arguments[i]->is_constant) {
				p_analyzer.update_const_expression_builtin_type(p_call->arguments[i], parameter_types[i], "pass", false);
			}
		}
		// The chosen constructor's declared return type replaces the type prepared at the top,
		// which stays in place only when nothing matched.
		result = p_analyzer.type_from_property(constructor.return_val, false, false);
		matched = true;
		break;
	}
	if (!matched) {
		p_analyzer.push_error(vformat("No constructor of \"%s\" matches the signature \"%s\".", type_name, call_signature_text(type_name, p_call)), p_call);
	}
	p_call->set_datatype(result);
}

// Serves both the language's utility functions and the engine's. A foldable call is run, and its
// CallError takes the place of validate_call_arguments; any other call is only checked against
// p_info. The caller must pass p_can_fold as true only when each argument is constant and not
// null.
void reduce_utility_call(VXScriptAnalyzer &p_analyzer, VXScriptParser::CallNode *p_call, const MethodInfo &p_info, bool p_can_fold, bool p_is_await, bool p_is_root) {
	// A NIL return type has two meanings: with PROPERTY_USAGE_NIL_IS_VARIANT the function returns
	// a value of any type, without it nothing. Only the second is an error here, and only where
	// the call is neither awaited nor the root expression.
	const bool returns_void = p_info.return_val.type == Variant::NIL && !(p_info.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	if (!p_is_await && !p_is_root && returns_void) {
		p_analyzer.push_error(vformat("Cannot get return value of call to \"%s()\" because it returns \"void\".", p_call->function_name), p_call);
	}

	if (p_can_fold) {
		Vector<const Variant *> arguments;
		for (VXScriptParser::ExpressionNode *argument : p_call->arguments) {
			arguments.push_back(&argument->reduced_value);
		}
		Variant value;
		Callable::CallError error;
		// The language's own function is looked up first, in the same order as in reduce_call.
		// Another order could run a different function from the one p_info describes when both
		// sets hold the name.
		VXScriptUtilityFunctions::UtilityFunctionPtr function = VXScriptUtilityFunctions::function_exists(p_call->function_name) ? VXScriptUtilityFunctions::get_function(p_call->function_name) : nullptr;
		if (function != nullptr) {
			function(&value, arguments.ptrw(), arguments.size(), error);
		} else {
			Variant::call_utility_function(p_call->function_name, &value, arguments.ptrw(), arguments.size(), error);
		}
		report_utility_call_error(p_analyzer, p_call, error, value);
	} else {
		p_analyzer.validate_call_arguments(p_info, p_call);
	}
	p_call->set_datatype(p_analyzer.type_from_property(p_info.return_val, false, false));
}

} // namespace

// Reduces the arguments, tries the targets a plain name can have, then works out base_type and
// asks get_function_signature for the method. When no signature is found, the last branches look
// for the most helpful error. Each way out sets the call's datatype first, so callers can read it
// after an error too.
void VXScriptAnalyzer::reduce_call(VXScriptParser::CallNode *p_call, bool p_is_await, bool p_is_root) {
	bool all_is_constant = true;
	// Array and dictionary literals are remembered by argument position, because the parameter
	// types that give them their element types are known only after the signature has been found.
	HashMap<int, VXScriptParser::ArrayNode *> array_arguments;
	HashMap<int, VXScriptParser::DictionaryNode *> dictionary_arguments;
	for (int i = 0; i < p_call->arguments.size(); i++) {
		VXScriptParser::ExpressionNode *argument = p_call->arguments[i];
		reduce_expression(argument);
		if (argument == nullptr) {
			// A null argument makes the call non-constant, which is what lets the folding code
			// above dereference its arguments without a test.
			all_is_constant = false;
			continue;
		}
		if (argument->type == Node::ARRAY) {
			array_arguments.insert(i, static_cast<VXScriptParser::ArrayNode *>(argument));
		} else if (argument->type == Node::DICTIONARY) {
			dictionary_arguments.insert(i, static_cast<VXScriptParser::DictionaryNode *>(argument));
		}
		all_is_constant = all_is_constant && argument->is_constant;
	}

	const StringName function_name = p_call->function_name;
	// Only a plain name reaches the built-in targets, and they are tried before the script's
	// methods. For a method that shares a utility function's name, "name()" calls the utility,
	// while "self.name()" has a subscript as callee and goes on to the method lookup.
	if (!p_call->is_super && p_call->callee != nullptr && p_call->callee->type == Node::IDENTIFIER) {
		if (String(function_name) == "Object") {
			push_error("Invalid constructor \"Object()\", use \"Object.new()\" instead.", p_call);
			p_call->set_datatype(DataType());
			return;
		}
		const Variant::Type builtin = vxscript_analyzer::builtin_type_from_name(function_name);
		// VARIANT_MAX is the answer for a name that is no built-in type.
		if (builtin < Variant::VARIANT_MAX) {
			reduce_builtin_constructor_call(*this, p_call, builtin, all_is_constant);
			return;
		}
		if (VXScriptUtilityFunctions::function_exists(function_name)) {
			const bool can_fold = all_is_constant && VXScriptUtilityFunctions::is_function_constant(function_name);
			reduce_utility_call(*this, p_call, VXScriptUtilityFunctions::get_function_info(function_name), can_fold, p_is_await, p_is_root);
			return;
		}
		if (Variant::has_utility_function(function_name)) {
			// Only the math category is folded. A constant call from another category, such as the
			// random functions, has its arguments checked but isn't run here.
			const bool can_fold = all_is_constant && Variant::get_utility_function_category(function_name) == Variant::UTILITY_MATH;
			reduce_utility_call(*this, p_call, info_from_utility_func(function_name), can_fold, p_is_await, p_is_root);
			return;
		}
	}

	// A method call.
	DataType result = call_variant();
	DataType base_type;
	// True when the method belongs to the running script's own instance: a plain name,
	// "self.name()" or a super call. It selects between the two static checks below and the
	// wording of the "not found" error.
	bool is_self = false;
	VXScriptParser::IdentifierNode *called_identifier = nullptr;
	if (p_call->is_super) {
		base_type = parser->current_class->base_type;
		// The class datatype stands for the class itself. Clearing the flag makes the lookup treat
		// the base as an instance, as the plain-name branch below does too.
		base_type.is_meta_type = false;
		is_self = true;
		if (p_call->callee == nullptr && current_lambda != nullptr) {
			push_error("Cannot use `super()` inside a lambda.", p_call);
		}
	} else if (p_call->callee != nullptr && p_call->callee->type == Node::IDENTIFIER) {
		base_type = parser->current_class->get_datatype();
		base_type.is_meta_type = false;
		is_self = true;
		called_identifier = static_cast<VXScriptParser::IdentifierNode *>(p_call->callee);
	} else if (p_call->callee != nullptr && p_call->callee->type == Node::SUBSCRIPT && static_cast<VXScriptParser::SubscriptNode *>(p_call->callee)->is_attribute && static_cast<VXScriptParser::SubscriptNode *>(p_call->callee)->base != nullptr && static_cast<VXScriptParser::SubscriptNode *>(p_call->callee)->attribute != nullptr) {
		// A dotted call: in "v.length()" the base is v and the attribute is length. An indexed
		// callee such as "a[0]()" isn't an attribute and takes the last branch.
		VXScriptParser::SubscriptNode *subscript = static_cast<VXScriptParser::SubscriptNode *>(p_call->callee);
		called_identifier = subscript->attribute;
		Variant::Type builtin = Variant::VARIANT_MAX;
		if (subscript->base->type == Node::IDENTIFIER) {
			builtin = vxscript_analyzer::builtin_type_from_name(static_cast<VXScriptParser::IdentifierNode *>(subscript->base)->name);
		}
		// A built-in type name such as the one in "Vector2.from_angle(x)" isn't a value, so it
		// gets a meta type directly instead of being reduced as an expression.
		if (builtin < Variant::VARIANT_MAX) {
			base_type = make_builtin_meta_type(builtin);
		} else {
			reduce_expression(subscript->base);
			base_type = subscript->base->get_datatype();
		}
		is_self = subscript->base->type == Node::SELF;
	} else {
		// Nothing is known about such a callee, so the call is accepted with a Variant result and
		// its arguments are not compared with any signature.
		p_call->set_datatype(call_variant());
		return;
	}

	// "new" builds an object when it is called on a class or by its plain name. On an instance, as
	// in "x.new()", it is looked up like an ordinary method.
	const bool is_constructor = (base_type.is_meta_type || (p_call->callee != nullptr && p_call->callee->type == Node::IDENTIFIER)) && String(function_name) == "new";
	if (is_constructor && (Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(base_type.native_type))) {
		push_error(vformat("Cannot construct native class \"%s\" because it is an engine singleton.", base_type.native_type), p_call);
		p_call->set_datatype(call_variant());
		return;
	}

	DataType return_type;
	List<DataType> parameter_types;
	int default_count = 0;
	uint32_t method_flags = METHOD_FLAG_NORMAL;
	if (get_function_signature(p_call, is_constructor, base_type, function_name, return_type, parameter_types, default_count, method_flags)) {
		const bool is_static = ((method_flags & METHOD_FLAG_STATIC) != 0);
		p_call->is_static = is_static;
		if (p_call->is_super && ((method_flags & METHOD_FLAG_VIRTUAL) != 0)) {
			push_error(vformat("Cannot call the parent class' virtual function \"%s()\" because it hasn't been defined.", function_name), p_call);
		}

		// Copied into a Vector because the two maps below look parameters up by argument position.
		Vector<DataType> parameters;
		for (const DataType &parameter : parameter_types) {
			parameters.push_back(parameter);
		}
		for (const auto &entry : array_arguments) {
			// The position can lie past the last parameter, in a vararg call or one with too many
			// arguments, hence the bounds test. The literals get their element types before
			// validate_call_arguments, so that [1, 2] passed to an Array[int] parameter is
			// compared as a typed array.
			if (entry.key < parameters.size() && parameters[entry.key].is_hard_type() && parameters[entry.key].has_container_element_type(0)) {
				update_array_literal_element_type(entry.value, parameters[entry.key].get_container_element_type(0));
			}
		}
		for (const auto &entry : dictionary_arguments) {
			if (entry.key < parameters.size() && parameters[entry.key].is_hard_type() && !parameters[entry.key].container_element_types.is_empty()) {
				const DataType &parameter = parameters[entry.key];
				const DataType value_type = parameter.has_container_element_type(1) ? parameter.get_container_element_type(1) : call_variant();
				update_dictionary_literal_element_type(entry.value, parameter.get_container_element_type(0), value_type);
			}
		}
		validate_call_arguments(parameter_types, default_count, ((method_flags & METHOD_FLAG_VARARG) != 0), p_call);

		// The methods of an enum are those of its Dictionary, called on a value. Without this, the
		// next check would refuse "MyEnum.keys()" as a non-static call on a class.
		if (base_type.kind == DataType::ENUM) {
			base_type.is_meta_type = false;
		}
		if (!is_self) {
			if (base_type.is_meta_type && !is_static) {
				DataType instance = base_type;
				instance.is_meta_type = false;
				push_error(vformat("Cannot call non-static function \"%s()\" on the class \"%s\" directly. Make an instance instead.", function_name, instance.to_string()), p_call);
			}
		} else if (!is_static) {
			if (!static_context) {
				mark_lambda_use_self();
			} else {
				// Climbs from nested lambdas to the function that holds them, to name it in the
				// error. A lambda inside a lambda inside "f" takes two steps to reach f. Ending on
				// null means that no function encloses the call, as in a variable's initializer.
				VXScriptParser::FunctionNode *function = parser->current_function;
				while (function != nullptr && function->source_lambda != nullptr) {
					function = function->source_lambda->parent_function;
				}
				if (function != nullptr) {
					const String enclosing = function->identifier != nullptr ? String(function->identifier->name) : String("<anonymous lambda>");
					push_error(vformat("Cannot call non-static function \"%s()\" from the static function \"%s()\".", function_name, enclosing), p_call);
				} else {
					push_error(vformat("Cannot call non-static function \"%s()\" from a static variable initializer.", function_name), p_call);
				}
			}
		}
		if (!p_is_await && !p_is_root && return_type.is_hard_type() && return_type.kind == DataType::BUILTIN && return_type.builtin_type == Variant::NIL) {
			push_error(vformat("Cannot get return value of call to \"%s()\" because it returns \"void\".", function_name), p_call);
		}
		result = return_type;
	} else if (base_type.kind == DataType::ENUM && base_type.is_meta_type) {
		const String enum_name = base_type.enum_type != StringName() ? String(base_type.enum_type) : base_type.to_string();
		if (base_type.builtin_type == Variant::DICTIONARY) {
			push_error(vformat("Enums only have Dictionary built-in methods. Function \"%s()\" does not exist for enum \"%s\".", function_name, enum_name), p_call->callee);
		} else {
			push_error(vformat("The native enum \"%s\" does not behave like Dictionary and does not have methods of its own.", enum_name), p_call->callee);
		}
	} else {
		// No signature was found, so the name is looked up again as a member of any kind. For a
		// variable "cb" known to hold a Callable, the error then suggests "cb.call()" instead of
		// saying that the function doesn't exist.
		bool named_something_else = false;
		if (!p_call->is_super && called_identifier != nullptr) {
			reduce_identifier_from_base(called_identifier, &base_type);
			const DataType called_type = called_identifier->get_datatype();
			if (!called_type.is_variant()) {
				named_something_else = true;
				if (called_type.builtin_type == Variant::CALLABLE) {
					push_error(vformat("Name \"%s\" is a Callable. You can call it with \"%s.call()\" instead.", function_name, function_name), p_call->callee);
				} else {
					push_error(vformat("Name \"%s\" called as a function but is a \"%s\".", function_name, called_type.to_string()), p_call->callee);
				}
			}
		}
		if (!named_something_else) {
			// A base that matches none of these branches, such as one of unknown type, gets no
			// error; the call keeps its Variant result. For super the error sits on the call
			// itself, because a bare "super()" has no callee.
			if (is_self) {
				const String base_text = p_call->is_super ? base_type.to_string() : String("self");
				push_error(vformat("Function \"%s()\" not found in base %s.", function_name, base_text), p_call->is_super ? static_cast<const Node *>(p_call) : static_cast<const Node *>(p_call->callee));
			} else if (base_type.is_hard_type() && base_type.kind == DataType::BUILTIN) {
				push_error(vformat("Function \"%s()\" not found in base %s.", function_name, base_type.to_string()), p_call->callee);
			} else if (base_type.is_hard_type() && base_type.is_meta_type) {
				push_error(vformat("Static function \"%s()\" not found in base \"%s\".", function_name, base_type.to_string()), p_call);
			}
		}
	}

	// Only a signature that was found can set is_coroutine. A root expression may start a
	// coroutine without waiting, since its value isn't used.
	if (result.is_coroutine && !p_is_await && !p_is_root) {
		push_error(vformat("Function \"%s()\" is a coroutine, so it must be called with \"await\".", function_name), p_call);
	}
	p_call->set_datatype(result);
}

// The body step: function bodies, inline property accessors, group annotations and the
// accessor functions that properties name; and the function-level work the other steps
// share: signatures, bodies with their inferred return type, and lambdas, whose bodies wait
// until the code around them is resolved so that they see every local they capture.

#include "modules/vxscript/vxscript_analyzer.h"

namespace {

// The member's kind matters too: a property whose accessor name belongs to a variable or a signal
// gets the "not found" error.
bool analyzer_class_has_function(const VXScriptParser::ClassNode *p_class, const StringName &p_name) {
	return p_class->has_member(p_name) && p_class->get_member(p_name).type == VXScriptParser::ClassNode::Member::FUNCTION;
}

// Void is represented as the built-in type NIL. The kind has to be compared as well, because
// builtin_type alone says nothing about a class or a Variant.
bool analyzer_is_void(const VXScriptParser::DataType &p_type) {
	return p_type.kind == VXScriptParser::DataType::BUILTIN && p_type.builtin_type == Variant::NIL;
}

} // namespace

// Resolves the interface, then the base class's body, then the members in two passes. A class that
// belongs to another parser is handed to resolve_external_class_step and left unmarked here.
void VXScriptAnalyzer::resolve_class_body(ClassNode *p_class, const Node *p_source) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	Ref<VXScriptParserRef> ref = find_external_parser_for_class(p_class, nullptr, "Trying to resolve class body", p_source);
	if (p_class->resolved_body) {
		return;
	}
	if (!parser->has_class(p_class)) {
		resolve_external_class_step(p_class, ref, p_source, EXTERNAL_BODY);
		return;
	}
	// Marked before the work starts, so a chain of bodies that leads back to this class returns
	// instead of recursing without end.
	p_class->resolved_body = true;
	ClassNode *previous_class = parser->current_class;
	parser->current_class = p_class;
	resolve_class_interface(p_class, p_source);
	if (p_class->base_type.kind == DataType::CLASS && p_class->base_type.class_type != nullptr) {
		resolve_class_body(p_class->base_type.class_type, static_cast<const Node *>(p_class));
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member &member = p_class->members[i];
		if (member.type == ClassNode::Member::FUNCTION) {
			// Each annotation needs its arguments resolved before it is applied, and both happen
			// before the body is visited.
			for (AnnotationNode *annotation : member.function->annotations) {
				resolve_annotation(annotation);
				annotation->apply(parser, member.function, p_class);
			}
			resolve_function_body(member.function);
		} else if (member.type == ClassNode::Member::VARIABLE && member.variable->property == VariableNode::PROP_INLINE) {
			VariableNode *variable = member.variable;
			// Inline accessors have no types of their own to write, so they borrow the property's:
			// the getter returns it and the setter's first parameter takes it. This must precede
			// resolve_function_body, which reads the function type when it checks for missing
			// returns.
			if (variable->getter != nullptr) {
				variable->getter->return_type = variable->datatype_specifier;
				variable->getter->set_datatype(variable->get_datatype());
				resolve_function_body(variable->getter);
			}
			if (variable->setter != nullptr) {
				// A setter without parameters is reported and skipped, because the next lines
				// write to its first parameter.
				ERR_CONTINUE(member.variable->setter->parameters.is_empty());
				variable->setter->parameters[0]->datatype_specifier = variable->datatype_specifier;
				variable->setter->parameters[0]->set_datatype(variable->get_datatype());
				resolve_function_body(variable->setter);
			}
		} else if (member.type == ClassNode::Member::GROUP) {
			resolve_annotation(member.annotation);
			member.annotation->apply(parser, nullptr, p_class);
		}
	}

	// A separate pass, since an accessor may be declared after its property, and a getter without
	// a written return type gets its type only when its body is resolved in the loop above.
	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member &member = p_class->members[i];
		if (member.type == ClassNode::Member::VARIABLE && member.variable->property == VariableNode::PROP_SETGET) {
			check_property_accessors(p_class, member.variable);
		}
	}

	// The list is expected to be empty by now. Leftover bodies are still resolved, and this
	// happens before current_class is restored so that they see the class they were written in.
	if (pending_lambdas != nullptr && !pending_lambdas->is_empty()) {
		ERR_PRINT("VXScript bug (please report): Not all pending lambda bodies were resolved in time.");
		resolve_pending_lambda_bodies();
	}
	parser->current_class = previous_class;
}

void VXScriptAnalyzer::check_property_accessors(ClassNode *p_class, VariableNode *p_variable) {
	const DataType property_type = p_variable->get_datatype();
	FunctionNode *getter = nullptr;
	FunctionNode *setter = nullptr;
	bool getter_valid = false;
	bool setter_valid = false;

	if (p_variable->getter_pointer != nullptr) {
		const StringName name = p_variable->getter_pointer->name;
		if (analyzer_class_has_function(p_class, name)) {
			getter = p_class->get_member(name).function;
		}
		if (getter == nullptr) {
			push_error(vformat("Getter \"%s\" not found.", name), p_variable);
		} else {
			// A written return type takes precedence over the function's own type. The specifier
			// describes the type itself, so the meta flag is dropped to compare it as the type of
			// a returned value.
			DataType getter_type = getter->get_datatype();
			if (getter->return_type != nullptr) {
				getter_type = getter->return_type->get_datatype();
				getter_type.is_meta_type = false;
			}
			if (!getter->parameters.is_empty() || getter_type.type_source == DataType::UNDETERMINED) {
				push_error(vformat("Function \"%s\" cannot be used as getter because of its signature.", name), p_variable);
			} else if (check_type_compatibility(property_type, getter_type, true)) {
				getter_valid = true;
			} else {
				push_error(vformat("Function with return type \"%s\" cannot be used as getter for a property of type \"%s\".", getter_type.to_string(), property_type.to_string()), p_variable);
			}
		}
	}

	if (p_variable->setter_pointer != nullptr) {
		const StringName name = p_variable->setter_pointer->name;
		if (analyzer_class_has_function(p_class, name)) {
			setter = p_class->get_member(name).function;
		}
		if (setter == nullptr) {
			push_error(vformat("Setter \"%s\" not found.", name), p_variable);
		} else if (setter->parameters.size() != 1) {
			push_error(vformat("Function \"%s\" cannot be used as setter because of its signature.", name), p_variable);
		} else if (check_type_compatibility(property_type, setter->parameters[0]->get_datatype(), true)) {
			setter_valid = true;
		} else {
			push_error(vformat("Function with argument type \"%s\" cannot be used as setter for a property of type \"%s\".", setter->parameters[0]->get_datatype().to_string(), property_type.to_string()), p_variable);
		}
	}

	// With an untyped property each accessor fits on its own, so the two must be compared with
	// each other. A getter returning Vector2 beside a setter taking String is only caught here.
	if (property_type.is_variant() && getter_valid && setter_valid) {
		const DataType getter_type = getter->get_datatype();
		const DataType setter_type = setter->parameters[0]->get_datatype();
		if (!check_type_compatibility(getter_type, setter_type, true)) {
			push_error(vformat("Getter with type \"%s\" cannot be used along with setter of type \"%s\".", getter_type.to_string(), setter_type.to_string()), p_variable);
		}
	}
}

void VXScriptAnalyzer::resolve_function_signature(FunctionNode *p_function, const Node *p_source, bool p_is_lambda) {
	const String function_name = p_function->identifier != nullptr ? String(p_function->identifier->name) : String();
	// The marker is in place while a signature is being worked out, so meeting it means a
	// parameter or return type led back here, as in func f(a = f()). The test must come before the
	// resolved_signature one, which is already true by then and would hide the cycle.
	if (p_function->get_datatype().kind == DataType::RESOLVING) {
		push_error(vformat("Could not resolve function \"%s\": Cyclic reference.", function_name), p_source != nullptr ? p_source : p_function);
		return;
	}
	if (p_function->resolved_signature) {
		return;
	}
	p_function->resolved_signature = true;

	FunctionNode *previous_function = parser->current_function;
	parser->current_function = p_function;
	const bool previous_static = static_context;
	// A lambda inherits static or not from the code around it, while a named function imposes its
	// own setting on its parameters and defaults. The old context is restored at the end.
	if (p_is_lambda) {
		p_function->is_static = static_context;
	} else {
		static_context = p_function->is_static;
	}

	const DataType previous_type = p_function->get_datatype();
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	p_function->set_datatype(resolving);

	for (ParameterNode *parameter : p_function->parameters) {
		resolve_assignable(parameter, "parameter");
		// Only parameters with a default add an entry, and a default that isn't constant adds null
		// to hold its place. For f(a, b = 2, c = g()) with a non-constant g() the list is [2,
		// null].
		if (parameter->initializer != nullptr) {
			p_function->default_arg_values.push_back(parameter->initializer->is_constant ? parameter->initializer->reduced_value : Variant());
		}
	}

	if (!p_is_lambda && function_name == "_init") {
		// Constructing yields an object, so the function's type is an instance of the class, not
		// void. A written return type is accepted only if it is void.
		DataType instance = parser->current_class != nullptr ? parser->current_class->get_datatype() : DataType::make_variant();
		instance.is_meta_type = false;
		p_function->set_datatype(instance);
		if (p_function->return_type != nullptr && !analyzer_is_void(resolve_datatype(p_function->return_type))) {
			push_error("Constructor cannot have an explicit return type.", p_function->return_type);
		}
	} else if (!p_is_lambda && function_name == "_static_init") {
		// The explicit NIL type counts as void, which exempts this function from the
		// missing-return check in resolve_function_body.
		DataType nil_type;
		nil_type.kind = DataType::BUILTIN;
		nil_type.type_source = DataType::EXPLICIT;
		p_function->set_datatype(nil_type);
		if (p_function->return_type != nullptr && !analyzer_is_void(resolve_datatype(p_function->return_type))) {
			push_error("Static constructor cannot have an explicit return type.", p_function->return_type);
		}
	} else if (p_function->return_type != nullptr) {
		p_function->set_datatype(type_from_metatype(resolve_datatype(p_function->return_type)));
	} else {
		p_function->set_datatype(DataType::make_variant());
	}

	// The marker must not outlive this call, or each later lookup of the function would be
	// reported as a cycle.
	if (p_function->get_datatype().kind == DataType::RESOLVING) {
		p_function->set_datatype(previous_type);
	}
	parser->current_function = previous_function;
	static_context = previous_static;
}

void VXScriptAnalyzer::resolve_function_body(FunctionNode *p_function, bool p_is_lambda) {
	if (p_function->resolved_body) {
		return;
	}
	// Set first, so a function that reaches its own body again while it is being resolved does not
	// start over.
	p_function->resolved_body = true;
	FunctionNode *previous_function = parser->current_function;
	parser->current_function = p_function;
	const bool previous_static = static_context;
	static_context = p_function->is_static;

	if (p_function->body != nullptr) {
		resolve_suite(p_function->body);
		const DataType function_type = p_function->get_datatype();
		const DataType body_type = p_function->body->get_datatype();
		// A constructor carries its class's instance type, which is not void, so without this
		// exception a body with no return statement would be an error.
		const bool is_constructor = !p_is_lambda && p_function->identifier != nullptr && p_function->identifier->name == StringName("_init");
		// Without a hard type the function takes whatever type its body settled on. This is where
		// the return type of an unannotated function or lambda is inferred.
		if (!function_type.is_hard_type() && body_type.is_set()) {
			p_function->set_datatype(body_type);
		} else if (function_type.is_hard_type() && !analyzer_is_void(function_type) && !p_function->body->has_return && !is_constructor) {
			push_error("Not all code paths return a value.", p_function);
		}
	}

	parser->current_function = previous_function;
	static_context = previous_static;
}

void VXScriptAnalyzer::resolve_pending_lambda_bodies() {
	if (pending_lambdas == nullptr || pending_lambdas->is_empty()) {
		return;
	}
	LambdaNode *previous_lambda = current_lambda;
	const bool previous_static = static_context;
	// The batch is copied and the shared list emptied before the loop, so a lambda nested in one
	// of these bodies is queued in the emptied list and does not disturb the one being walked.
	List<LambdaNode *> lambdas = *pending_lambdas;
	pending_lambdas->clear();

	for (LambdaNode *lambda : lambdas) {
		current_lambda = lambda;
		static_context = lambda->function->is_static;
		resolve_function_body(lambda->function, true);
		// Has to follow the body, because the captures are collected while the body's identifiers
		// are resolved.
		convert_captures_to_parameters(lambda);
	}
	current_lambda = previous_lambda;
	static_context = previous_static;
}

// Puts the captures in front of the declared parameters. A lambda with parameter x that captures a
// and b ends up with a at 0, b at 1 and x at 2, and parameters_indices is rewritten to match.
void VXScriptAnalyzer::convert_captures_to_parameters(LambdaNode *p_lambda) {
	const int capture_count = p_lambda->captures.size();
	if (capture_count == 0) {
		return;
	}
	FunctionNode *function = p_lambda->function;
	const int old_count = function->parameters.size();
	function->parameters.resize(old_count + capture_count);
	// Runs from the last parameter down so that none is overwritten before it is moved. With three
	// parameters and one capture the moves are 2 to 3, 1 to 2, 0 to 1; going upwards, the first
	// move would destroy parameter 1.
	for (int i = old_count - 1; i >= 0; i--) {
		ParameterNode *parameter = function->parameters[i];
		function->parameters.write[i + capture_count] = parameter;
		function->parameters_indices[parameter->identifier->name] = i + capture_count;
	}
	for (int k = 0; k < capture_count; k++) {
		IdentifierNode *capture = p_lambda->captures[k];
		ParameterNode *parameter = parser->alloc_node<ParameterNode>();
		// The node was not built from tokens, so no extents are still growing for it.
		parser->complete_extents(parameter);
		parameter->identifier = capture;
		parameter->usages = capture->usages;
		parameter->set_datatype(capture->get_datatype());
		function->parameters.write[k] = parameter;
		function->parameters_indices[capture->name] = k;
	}
}

void VXScriptAnalyzer::add_pending_lambda(LambdaNode *p_lambda) {
	// The list is created on first use, so a null pointer means the same as an empty list, and the
	// code that reads it tests for both.
	if (pending_lambdas == nullptr) {
		pending_lambdas = memnew(List<LambdaNode *>);
	}
	pending_lambdas->push_back(p_lambda);
}

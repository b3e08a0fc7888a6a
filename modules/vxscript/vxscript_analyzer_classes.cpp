// The interface step: every member of a class gets its data type, once. Members are also
// resolved on demand, from any other step that meets one whose type is not known yet; a
// member met again while it is being resolved is a cyclic reference. Before a member gets
// its type its name is checked against the base classes and the engine base class.

#include "modules/vxscript/vxscript_analyzer.h"

#include "core/object/class_db.h"

// Resolves the inheritance, then the base class's interface, then the class's members in order. A
// class that belongs to another script is handed to that script's analyzer. p_source is the node
// on which errors are placed; it may be null for a class of this script, which then stands for
// itself.
void VXScriptAnalyzer::resolve_class_interface(ClassNode *p_class, const Node *p_source) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	Ref<VXScriptParserRef> ref = find_external_parser_for_class(p_class, nullptr, "Trying to resolve class interface", p_source);
	if (p_class->resolved_interface) {
		return;
	}
	if (!parser->has_class(p_class)) {
		resolve_external_class_step(p_class, ref, p_source, EXTERNAL_INTERFACE);
		return;
	}
	// Set before the work starts, so that a class reached again through its base or its members
	// returns at once instead of recursing without end. It also means that a failed attempt isn't
	// repeated.
	p_class->resolved_interface = true;
	if (resolve_class_inheritance(p_class, static_cast<const Node *>(nullptr)) != OK) {
		return;
	}
	// The base goes first, so its members have been through their own resolution before those of
	// this class are.
	if (p_class->base_type.kind == DataType::CLASS && p_class->base_type.class_type != nullptr) {
		resolve_class_interface(p_class->base_type.class_type, static_cast<const Node *>(p_class));
	}
	for (int i = 0; i < p_class->members.size(); i++) {
		// Members already resolved on demand are passed over inside the call, as their type is no
		// longer UNRESOLVED.
		resolve_class_member(p_class, i);
	}
}

// Runs one step in the analyzer that owns the class. Errors found there are stored in the other
// parser, so this one compares the error count before and after and adds a single error at
// p_source, where the class was used.
void VXScriptAnalyzer::resolve_external_class_step(ClassNode *p_class, const Ref<VXScriptParserRef> &p_ref, const Node *p_source, ExternalStep p_step) {
	if (p_ref.is_null()) {
		return;
	}
	const Error raised = p_ref->raise_status(VXScriptParserRef::SYNTAX_DONE);
	VXScriptAnalyzer *other = get_analyzer_of(p_ref);
	if (raised != OK || other == nullptr) {
		// When raising the status worked but no analyzer is available, there is no error code to
		// describe, so ERR_UNAVAILABLE stands in.
		push_error(vformat("Could not parse script \"%s\": %s.", p_class->get_datatype().script_path, VXScriptCache::describe_error(raised != OK ? raised : ERR_UNAVAILABLE)), p_source);
		return;
	}
	const int before = other->parser->errors.size();
	if (p_step == EXTERNAL_INTERFACE) {
		other->resolve_class_interface(p_class, static_cast<const Node *>(nullptr));
	} else {
		other->resolve_class_body(p_class, static_cast<const Node *>(nullptr));
	}
	// Only new errors count: going from 2 to 3 reports a failure here, while 2 before and 2 after
	// reports nothing, although the other script has errors.
	if (other->parser->errors.size() > before) {
		push_error(vformat("Could not resolve class \"%s\".", p_class->qualified_name), p_source);
	}
}

void VXScriptAnalyzer::resolve_class_member(ClassNode *p_class, const StringName &p_name, const Node *p_source) {
	ERR_FAIL_COND(!p_class->has_member(p_name));
	resolve_class_member(p_class, p_class->member_indices[p_name], p_source);
}

// A member's datatype records its progress: UNRESOLVED, then RESOLVING, then its final type. Only
// an UNRESOLVED member is worked on, which makes repeated calls cheap and gives each member its
// type once.
void VXScriptAnalyzer::resolve_class_member(ClassNode *p_class, int p_index, const Node *p_source) {
	ERR_FAIL_INDEX(p_index, p_class->members.size());
	ClassNode::Member &member = p_class->members.write[p_index];
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = member.get_source_node();
	}
	Ref<VXScriptParserRef> ref = find_external_parser_for_class(p_class, nullptr, "Trying to resolve class member", p_source);

	const DataType current = member.get_datatype();
	// With "const A = B" and "const B = A", resolving A marks it and reduces B, whose value asks
	// for A again and arrives here.
	if (current.kind == DataType::RESOLVING) {
		push_error(vformat("Could not resolve member \"%s\": Cyclic reference.", member.get_name()), p_source);
	} else if (current.kind == DataType::UNRESOLVED) {
		// A base that is still being resolved is let through, because resolving it again from here
		// would lead back into the step in progress.
		const bool inheritance_ok = p_class->base_type.kind == DataType::RESOLVING || resolve_class_inheritance(p_class, static_cast<const Node *>(nullptr)) == OK;
		if (inheritance_ok) {
			if (!parser->has_class(p_class)) {
				resolve_external_member(p_class, p_index, ref, p_source);
			} else {
				// Names and calls are looked up from parser->current_class, as reduce_call does
				// for self and super. It is restored because an on-demand request can arrive in
				// the middle of another class.
				ClassNode *previous_class = parser->current_class;
				parser->current_class = p_class;
				resolve_own_member(p_class, p_index, p_source);
				parser->current_class = previous_class;
			}
		}
	}
	// Runs after each outcome, cyclic and failed ones included, and reads the member again by its
	// index.
	cache_member_type_parsers(p_class, p_class->members[p_index], p_source);
}

void VXScriptAnalyzer::resolve_external_member(ClassNode *p_class, int p_index, const Ref<VXScriptParserRef> &p_ref, const Node *p_source) {
	if (p_ref.is_null()) {
		return;
	}
	const String name = p_class->members[p_index].get_name();
	const Error raised = p_ref->raise_status(VXScriptParserRef::SYNTAX_DONE);
	VXScriptAnalyzer *other = get_analyzer_of(p_ref);
	if (raised != OK || other == nullptr) {
		push_error(vformat("Could not parse script \"%s\": %s (While resolving external class member \"%s\").", p_class->get_datatype().script_path, VXScriptCache::describe_error(raised != OK ? raised : ERR_UNAVAILABLE), name), p_source);
		return;
	}
	const int before = other->parser->errors.size();
	// No source is passed, so the other analyzer places its errors on the member's own node; the
	// error below marks the place of use in this script.
	other->resolve_class_member(p_class, p_index, nullptr);
	if (other->parser->errors.size() > before) {
		push_error(vformat("Could not resolve external class member \"%s\".", name), p_source);
	}
}

// Must run before the member's value or type is reduced, since the RESOLVING mark is what exposes
// a cycle. A name conflict is reported but doesn't stop the member from getting its type.
void VXScriptAnalyzer::mark_member_resolving(ClassNode *p_class, Node *p_node, IdentifierNode *p_identifier) {
	check_class_member_name_conflict(p_class, p_identifier->name, p_node);
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	p_node->set_datatype(resolving);
}

// Each annotation is resolved before it is applied, so that apply can work with finished
// arguments. The skip flag passes over @warning_ignore alone; variables set it.
void VXScriptAnalyzer::apply_member_annotations(Node *p_node, ClassNode *p_class, bool p_skip_warning_ignore) {
	for (AnnotationNode *annotation : p_node->annotations) {
		if (p_skip_warning_ignore && annotation->name == StringName("@warning_ignore")) {
			continue;
		}
		resolve_annotation(annotation);
		annotation->apply(parser, p_node, p_class);
	}
}

void VXScriptAnalyzer::resolve_own_member(ClassNode *p_class, int p_index, const Node *p_source) {
	ClassNode::Member &member = p_class->members.write[p_index];
	switch (member.type) {
		case ClassNode::Member::UNDEFINED:
			ERR_PRINT("Trying to resolve undefined member.");
			break;
		case ClassNode::Member::CLASS: {
			ClassNode *inner = member.m_class;
			check_class_member_name_conflict(p_class, inner->identifier->name, inner);
			// Only the inheritance of an inner class is resolved here, not its members. One whose
			// base is being resolved right now is left alone, to avoid entering that step twice.
			if (inner->base_type.kind != DataType::RESOLVING) {
				resolve_class_inheritance(inner, p_source);
			}
		} break;
		case ClassNode::Member::CONSTANT:
			mark_member_resolving(p_class, member.constant, member.constant->identifier);
			resolve_assignable(member.constant, "constant");
			apply_member_annotations(member.constant, p_class, false);
			break;
		case ClassNode::Member::FUNCTION:
			apply_member_annotations(member.function, p_class, false);
			resolve_function_signature(member.function, p_source);
			break;
		case ClassNode::Member::SIGNAL:
			mark_member_resolving(p_class, member.signal, member.signal->identifier);
			resolve_signal(member.signal);
			apply_member_annotations(member.signal, p_class, false);
			break;
		case ClassNode::Member::VARIABLE: {
			const bool previous_static = static_context;
			// reduce_call reads static_context to refuse non-static calls in a static variable's
			// initializer. The old value is put back at the end because this variable may have
			// been requested while another member was being resolved.
			static_context = member.variable->is_static;
			mark_member_resolving(p_class, member.variable, member.variable->identifier);
			resolve_assignable(member.variable, "variable");
			// Must come before static_context is restored, so that lambdas written in the
			// initializer are checked in this variable's context.
			resolve_pending_lambda_bodies();
			apply_member_annotations(member.variable, p_class, true);
			static_context = previous_static;
		} break;
		case ClassNode::Member::ENUM:
			mark_member_resolving(p_class, member.m_enum, member.m_enum->identifier);
			resolve_enum(p_class, member.m_enum);
			apply_member_annotations(member.m_enum, p_class, false);
			break;
		case ClassNode::Member::ENUM_VALUE:
			resolve_enum_value(p_class, member.enum_value);
			break;
		case ClassNode::Member::GROUP:
			break;
	}
}

void VXScriptAnalyzer::resolve_signal(SignalNode *p_signal) {
	MethodInfo info;
	info.name = p_signal->identifier->name;
	for (ParameterNode *parameter : p_signal->parameters) {
		// The specifier names a type, while the parameter holds a value of it, hence the step from
		// metatype to plain type. The same type goes to the parameter node and, in parameter
		// order, into the signal's MethodInfo.
		const DataType type = type_from_metatype(resolve_datatype(parameter->datatype_specifier));
		parameter->set_datatype(type);
		info.arguments.push_back(type.to_property_info(parameter->identifier->name));
	}
	DataType signal_type;
	signal_type.kind = DataType::BUILTIN;
	signal_type.type_source = DataType::EXPLICIT;
	signal_type.is_constant = true;
	signal_type.builtin_type = Variant::SIGNAL;
	signal_type.method_info = info;
	p_signal->method_info = info;
	p_signal->set_datatype(signal_type);
}

// Accepts only a constant whose type is exactly INT, so 2.0 is refused. On failure it leaves value
// and resolved as they were.
bool VXScriptAnalyzer::reduce_enum_custom_value(EnumNode::Value &r_value) {
	reduce_expression(r_value.custom_value);
	if (!r_value.custom_value->is_constant) {
		push_error("Enum values must be constant.", r_value.custom_value);
		return false;
	}
	if (r_value.custom_value->reduced_value.get_type() != Variant::INT) {
		push_error("Enum values must be integers.", r_value.custom_value);
		return false;
	}
	r_value.value = r_value.custom_value->reduced_value;
	r_value.resolved = true;
	return true;
}

void VXScriptAnalyzer::resolve_enum(ClassNode *p_class, EnumNode *p_enum) {
	DataType enum_type = make_class_enum_type(p_enum->identifier->name, p_class, parser->script_path, true);
	EnumNode *previous_enum = current_enum;
	// Set while the values are reduced and restored afterwards, since reducing a custom value can
	// lead to another enum.
	current_enum = p_enum;
	Dictionary dictionary;
	for (int i = 0; i < p_enum->values.size(); i++) {
		EnumNode::Value &value = p_enum->values.write[i];
		if (value.custom_value != nullptr) {
			reduce_enum_custom_value(value);
		} else {
			// A value without an expression continues from the one before it: { A, B = 5, C }
			// gives 0, 5 and 6. The values must therefore be handled in order.
			value.value = i == 0 ? 0 : p_enum->values[i - 1].value + 1;
			value.resolved = true;
		}
		enum_type.enum_values[value.identifier->name] = value.value;
		dictionary[String(value.identifier->name)] = value.value;
	}
	current_enum = previous_enum;
	// A Dictionary is shared by reference, so it is locked before it is stored, and no holder can
	// change the enum's contents.
	dictionary.make_read_only();
	p_enum->set_datatype(enum_type);
	p_enum->dictionary = dictionary;
}

// Resolves one value of an unnamed enum, where each value is a class member of its own and can be
// requested in any order. The identifier carries the RESOLVING mark, so a value that depends on
// itself is caught in resolve_class_member.
void VXScriptAnalyzer::resolve_enum_value(ClassNode *p_class, EnumNode::Value &r_value) {
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	r_value.identifier->set_datatype(resolving);
	EnumNode *parent = r_value.parent_enum;

	if (r_value.custom_value != nullptr) {
		check_class_member_name_conflict(p_class, r_value.identifier->name, r_value.custom_value);
		EnumNode *previous_enum = current_enum;
		current_enum = parent;
		reduce_enum_custom_value(r_value);
		current_enum = previous_enum;
	} else {
		check_class_member_name_conflict(p_class, r_value.identifier->name, parent);
		if (r_value.index <= 0) {
			r_value.value = 0;
		} else {
			const EnumNode::Value &previous = parent->values[r_value.index - 1];
			// Resolves the previous value first, which can go back through the whole enum. In { A
			// = 3, B, C }, a request for C resolves B, which resolves A, giving 3, 4 and 5. The
			// number is then read from the parent's list again, because that call writes it there.
			resolve_class_member(p_class, previous.identifier->name, r_value.identifier);
			r_value.value = parent->values[r_value.index - 1].value + 1;
		}
		r_value.resolved = true;
	}
	if (r_value.index >= 0 && r_value.index < parent->values.size()) {
		// The parent enum keeps its own entry for the value. Without this copy, the next value
		// would add 1 to an outdated number.
		parent->values.write[r_value.index] = r_value;
	}

	DataType value_type = make_enum_type("<anonymous enum>", p_class->qualified_name, false);
	value_type.class_type = p_class;
	value_type.script_path = parser->script_path;
	r_value.identifier->set_datatype(value_type);
}

// Walks up from the base class, so it doesn't compare the name with other members of p_class
// itself. The walk ends at the first conflict, at the engine class, or at a base that is neither,
// which counts as no conflict.
Error VXScriptAnalyzer::check_class_member_name_conflict(const ClassNode *p_class, const StringName &p_member_name, const Node *p_member_node) {
	const DataType *base = &p_class->base_type;
	// Bounded: a refused cycle of classes must not make this walk endless.
	for (int steps = 0; steps < 1024; steps++) {
		if (base->kind == DataType::CLASS && base->class_type != nullptr) {
			const ClassNode *base_class = base->class_type;
			if (base_class->has_member(p_member_name)) {
				const ClassNode::Member::Type kind = base_class->get_member(p_member_name).type;
				// A function may override a function of the base class; any other pairing of named
				// members is a conflict. With "func run()" in the base, "var run" is refused and
				// another "func run()" passes.
				const bool conflicts = kind != ClassNode::Member::UNDEFINED && kind != ClassNode::Member::GROUP && (kind != ClassNode::Member::FUNCTION || p_member_node->type != Node::FUNCTION);
				if (conflicts) {
					const String base_name = base_class->identifier != nullptr ? String(base_class->identifier->name) : base_class->qualified_name;
					push_error(vformat("The member \"%s\" already exists in parent class %s.", p_member_name, base_name), p_member_node);
					return ERR_PARSE_ERROR;
				}
			}
			base = &base_class->base_type;
			continue;
		}
		if (base->kind == DataType::NATIVE && base->native_type != StringName()) {
			return check_native_member_name_conflict(p_member_name, p_member_node, base->native_type);
		}
		return OK;
	}
	return OK;
}

Error VXScriptAnalyzer::check_native_member_name_conflict(const StringName &p_member_name, const Node *p_member_node, const StringName &p_native_type_string) {
	// Signals, properties and constants of the engine class are compared, but not its methods.
	// "script" is refused whatever the engine class is.
	if (ClassDB::has_signal(p_native_type_string, p_member_name) || ClassDB::has_property(p_native_type_string, p_member_name) || ClassDB::has_integer_constant(p_native_type_string, p_member_name) || p_member_name == StringName("script")) {
		push_error(vformat("Member \"%s\" redefined (original in native class '%s')", p_member_name, p_native_type_string), p_member_node);
		return ERR_PARSE_ERROR;
	}
	if (class_exists(p_member_name)) {
		push_error(vformat("The member \"%s\" shadows a native class.", p_member_name), p_member_node);
		return ERR_PARSE_ERROR;
	}
	if (get_builtin_type(p_member_name) < Variant::VARIANT_MAX) {
		push_error(vformat("The member \"%s\" cannot have the same name as a builtin type.", p_member_name), p_member_node);
		return ERR_PARSE_ERROR;
	}
	return OK;
}

VXScriptParser::DataType VXScriptAnalyzer::make_class_enum_type(const StringName &p_enum_name, const ClassNode *p_class, const String &p_script_path, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, p_class->qualified_name, p_meta);
	// DataType holds a pointer to a non-const class; nothing is changed through it here.
	type.class_type = const_cast<ClassNode *>(p_class);
	type.script_path = p_script_path;
	return type;
}

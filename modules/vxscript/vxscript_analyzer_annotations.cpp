// Two steps every declaration passes through: the conversion of an annotation's arguments
// to the constant values its registry entry declares, and the data type of a constant,
// variable or parameter, from its written type, its initializer, or both.

#include "modules/vxscript/vxscript_analyzer.h"

void VXScriptAnalyzer::resolve_annotation(AnnotationNode *p_annotation) {
	const HashMap<StringName, VXScriptParser::AnnotationInfo> &registry = VXScriptParser::get_valid_annotations();
	ERR_FAIL_COND_MSG(!registry.has(p_annotation->name), vformat("Annotation \"%s\" not found to validate.", p_annotation->name));
	if (p_annotation->is_resolved) {
		return;
	}
	// Set before any argument is reduced, so a second call returns at once even when the first one
	// failed. Without it the values would be appended twice and the same error reported again.
	p_annotation->is_resolved = true;

	const List<PropertyInfo> &declared = registry[p_annotation->name].info.arguments;
	const List<PropertyInfo>::Element *argument_info = declared.front();
	for (int i = 0; i < p_annotation->arguments.size(); i++) {
		ExpressionNode *argument = p_annotation->arguments[i];
		const int position = i + 1;
		reduce_expression(argument);
		if (!argument->is_constant) {
			push_error(vformat("Argument %d of annotation \"%s\" isn't a constant expression.", position, p_annotation->name), argument);
			return;
		}
		Variant value = argument->reduced_value;
		// A value whose type already matches is kept as it is. Otherwise it needs a strict
		// conversion: where a float is declared, the integer 3 is stored as 3.0. With no declared
		// arguments argument_info is null and the value passes unconverted.
		if (argument_info != nullptr && value.get_type() != argument_info->get().type) {
			const Variant::Type expected = argument_info->get().type;
			if (!Variant::can_convert_strict(value.get_type(), expected)) {
				push_error(vformat("Invalid argument for annotation \"%s\": argument %d should be \"%s\" but is \"%s\".", p_annotation->name, position, Variant::get_type_name(expected), argument->get_datatype().to_string()), argument);
				return;
			}
			Callable::CallError error;
			const Variant *args[] = { &value };
			Variant converted;
			Variant::construct(expected, converted, args, 1, error);
			if (error.error != Callable::CallError::CALL_OK) {
				push_error(vformat("Cannot convert argument %d of annotation \"%s\" from \"%s\" to \"%s\".", position, p_annotation->name, Variant::get_type_name(value.get_type()), Variant::get_type_name(expected)), argument);
				return;
			}
			value = converted;
		}
		p_annotation->resolved_arguments.push_back(value);
		// The last declared entry stays current for further arguments: with two entries and four
		// arguments, arguments 2, 3 and 4 are all held against the second entry. The number of
		// arguments is not checked here.
		if (argument_info != nullptr && argument_info->next() != nullptr) {
			argument_info = argument_info->next();
		}
	}
}

void VXScriptAnalyzer::resolve_assignable(AssignableNode *p_assignable, const char *p_kind) {
	const bool is_constant = p_assignable->type == Node::CONSTANT;
	const String name = p_assignable->identifier != nullptr ? String(p_assignable->identifier->name) : String();
	DataType declared;
	DataType result;
	result.kind = DataType::VARIANT;

	if (p_assignable->datatype_specifier != nullptr) {
		declared = type_from_metatype(resolve_datatype(p_assignable->datatype_specifier));
		result = declared;
	}

	ExpressionNode *initializer = p_assignable->initializer;
	if (initializer != nullptr) {
		reduce_expression(initializer);
		const bool has_specifier = p_assignable->datatype_specifier != nullptr;
		if (has_specifier && initializer->type == Node::ARRAY && declared.has_container_element_type(0)) {
			update_array_literal_element_type(static_cast<ArrayNode *>(initializer), declared.get_container_element_type(0));
		}
		if (has_specifier && initializer->type == Node::DICTIONARY && !declared.container_element_types.is_empty()) {
			const DataType key = declared.has_container_element_type(0) ? declared.get_container_element_type(0) : DataType::make_variant();
			const DataType value = declared.has_container_element_type(1) ? declared.get_container_element_type(1) : DataType::make_variant();
			update_dictionary_literal_element_type(static_cast<DictionaryNode *>(initializer), key, value);
		}
		// An initializer that reduce_expression left non-constant gets a second try here. Success
		// marks the node constant, so the conversion to the declared type just below applies to it
		// too.
		if (is_constant && !initializer->is_constant) {
			bool reduced = false;
			const Variant value = make_expression_reduced_value(initializer, reduced);
			if (reduced) {
				initializer->is_constant = true;
				initializer->reduced_value = value;
			} else {
				push_error(vformat("Assigned value for %s \"%s\" isn't a constant expression.", p_kind, name), initializer);
			}
		}
		if (has_specifier && initializer->is_constant) {
			update_const_expression_builtin_type(initializer, declared, "assign");
		}

		const DataType value_type = initializer->get_datatype();
		const bool value_is_nil = value_type.kind == DataType::BUILTIN && value_type.builtin_type == Variant::NIL;
		if (p_assignable->infer_datatype) {
			// The inferred type becomes hard further down, so a soft or missing value type can't
			// serve as its source. A null value is refused for variables and parameters but
			// accepted for constants.
			if (!value_type.is_set() || !value_type.is_hard_type()) {
				push_error(vformat("Cannot infer the type of \"%s\" %s because the value doesn't have a set type.", name, p_kind), initializer);
			} else if (value_is_nil && !is_constant) {
				push_error(vformat("Cannot infer the type of \"%s\" %s because the value is \"null\".", name, p_kind), initializer);
			}
		} else if (!value_type.is_set()) {
			push_error(vformat("Could not resolve type for %s \"%s\".", p_kind, name), initializer);
		}

		if (!has_specifier) {
			result = value_type;
			// A hard null type would leave a variable that accepts little else, so it becomes a
			// Variant instead.
			if (!result.is_set() || (result.is_hard_type() && value_is_nil && !is_constant)) {
				result.kind = DataType::VARIANT;
			}
			// The weak source lets reduce_assignment make the variable untyped on a later
			// mismatch, where a hard one would lead to an error.
			result.type_source = (p_assignable->infer_datatype || is_constant) ? DataType::INFERRED_HARD : DataType::INFERRED_WEAK;
		} else if (!declared.is_variant()) {
			if (value_type.is_variant() || !value_type.is_hard_type()) {
				p_assignable->use_conversion_assign = true;
				if (value_type.is_set() && value_type.kind != DataType::VARIANT && !check_type_compatibility(declared, value_type, true, initializer)) {
					forget_inferred_source_type(initializer);
				}
			} else if (!check_type_compatibility(declared, value_type, true, initializer)) {
				// The reversed check lets through a value that may turn out to fit: a Node value
				// for a Node2D variable fails the first check and passes this one, so it is left
				// to the conversion at run time. A constant is refused instead.
				if (is_constant || !check_type_compatibility(value_type, declared, false)) {
					push_error(vformat("Cannot assign a value of type %s to %s \"%s\" with specified type %s.", value_type.to_string(), p_kind, name, declared.to_string()), initializer);
				} else {
					p_assignable->use_conversion_assign = true;
				}
			}
		}
	}

	// The result may be a copy of the initializer's type, so both flags are set afresh. A variable
	// initialized from a constant could otherwise count as constant itself.
	result.is_constant = is_constant;
	result.is_read_only = false;
	p_assignable->set_datatype(result);
}

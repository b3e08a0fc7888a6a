// Subscripts ("a[i]" and "a.b"), the get-node shorthand ("$Path", "%Name"), preload() and
// lambdas.
//
// Indexing a built-in value is checked against what the run time accepts for that type, and
// its result type comes from a fixed table, so "v[0]" of a Vector2 is a float before the
// script runs. An attribute of an engine object, a script or a class that is not found is not
// an error when the base is only an instance (the object may have it at run time), but is
// one on a built-in value or a class name, whose members are all known now.

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_analyzer_type_helpers.h"

#include "core/core_constants.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"
#include "modules/vxscript/vxscript.h"

using DataType = VXScriptParser::DataType;

namespace {

// Finds the type, and where possible the constant value, of expressions that reach into other
// values. reduce_subscript settles the base first and then follows either the index path, which
// uses the lookup tables here, or the attribute path, which relies on reduce_identifier_from_base.
// reduce_preload loads its resource during analysis, so the result can be used as a constant.
// reduce_lambda resolves the signature at once and queues the body in pending_lambdas, to be
// resolved after the statement that holds it. Failed lookups generally yield Variant, so the code
// around them can still be analyzed.
bool index_type_accepted(Variant::Type p_base, Variant::Type p_index) {
	const bool number = p_index == Variant::INT || p_index == Variant::FLOAT;
	const bool text = p_index == Variant::STRING || p_index == Variant::STRING_NAME;
	switch (p_base) {
		case Variant::STRING:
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
			return number;
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
			return number || text;
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::OBJECT:
			return text;
		case Variant::COLOR:
			return p_index == Variant::INT || text;
		default:
			return true;
	}
}

// Tells whether an index can serve as a key of a typed dictionary. The relation is not symmetric:
// an int index is accepted for float keys, but a float index is not accepted for int keys. String
// and StringName stand in for each other in both directions.
bool typed_dictionary_accepts(VXScriptAnalyzer &p_analyzer, const DataType &p_key, const DataType &p_index) {
	const Variant::Type key = p_key.builtin_type;
	switch (p_index.builtin_type) {
		case Variant::NIL:
			// A null index is a possible key only where keys are objects, since an object
			// reference can be null.
			return key == Variant::OBJECT;
		case Variant::INT:
			return key == Variant::INT || key == Variant::FLOAT;
		case Variant::STRING:
		case Variant::STRING_NAME:
			return key == Variant::STRING || key == Variant::STRING_NAME;
		case Variant::OBJECT:
			// Being an object is not enough for object keys; its class must also fit the declared
			// key class.
			return (key == Variant::OBJECT && p_analyzer.check_type_compatibility(p_key, p_index, false)) || key == Variant::NIL;
		default:
			return p_index.builtin_type == key;
	}
}

// The element type of indexing a built-in value; VARIANT_MAX means Variant, NIL means the
// type cannot be indexed.
Variant::Type index_result(Variant::Type p_base) {
	// Serves bases whose element type is not declared. reduce_subscript handles typed arrays and
	// typed dictionaries before it asks this table.
	switch (p_base) {
		case Variant::STRING:
		case Variant::PACKED_STRING_ARRAY:
			return Variant::STRING;
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::VECTOR4:
		case Variant::QUATERNION:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant::FLOAT;
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			return Variant::INT;
		case Variant::RECT2:
		case Variant::TRANSFORM2D:
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant::VECTOR2;
		case Variant::RECT2I:
			return Variant::VECTOR2I;
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant::VECTOR3;
		case Variant::PACKED_COLOR_ARRAY:
			return Variant::COLOR;
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant::VECTOR4;
		// The result here depends on which element is asked for, so no single type fits. A Plane,
		// for example, gives a Vector3 for "normal" but a float for "d".
		case Variant::ARRAY:
		case Variant::DICTIONARY:
		case Variant::PLANE:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
		case Variant::COLOR:
		case Variant::OBJECT:
			return Variant::VARIANT_MAX;
		default:
			return Variant::NIL;
	}
}

} // namespace

// p_can_be_pseudo_type tells whether the result may be a bare type name, such as an enum. That is
// fine as the base of a further access but not as a value on its own, so the recursive call passes
// true.
void VXScriptAnalyzer::reduce_subscript(SubscriptNode *p_subscript, bool p_can_be_pseudo_type) {
	ExpressionNode *base = p_subscript->base;
	if (base == nullptr) {
		return;
	}
	// Names and nested subscripts are reduced directly, because reduce_expression has no way here
	// to say that a type name is allowed. In A.B.C the part A.B may be an enum, which is valid
	// only because C follows. The reduced flag and the Variant fallback therefore have to be
	// handled in both branches.
	if (base->type == Node::IDENTIFIER) {
		if (!base->reduced) {
			base->reduced = true;
			reduce_identifier(static_cast<IdentifierNode *>(base), true);
			if (base->get_datatype().kind == DataType::UNRESOLVED) {
				base->set_datatype(DataType::make_variant());
			}
		}
	} else if (base->type == Node::SUBSCRIPT) {
		if (!base->reduced) {
			base->reduced = true;
			reduce_subscript(static_cast<SubscriptNode *>(base), true);
			if (base->get_datatype().kind == DataType::UNRESOLVED) {
				base->set_datatype(DataType::make_variant());
			}
		}
	} else {
		reduce_expression(base);
	}

	DataType result;
	const DataType base_type = base->get_datatype();

	if (!p_subscript->is_attribute && p_subscript->index != nullptr) {
		ExpressionNode *index = p_subscript->index;
		reduce_expression(index);
		// With both sides constant the lookup is done now: a constant [10, 20] indexed with 1
		// folds to 20 and the type is read from that value. An index that is out of range or of
		// the wrong type is reported here and not at run time.
		if (base->is_constant && index->is_constant) {
			bool valid = false;
			const Variant value = base->reduced_value.get(index->reduced_value, &valid);
			if (valid) {
				p_subscript->is_constant = true;
				p_subscript->reduced_value = value;
				result = type_from_variant(value, p_subscript);
			} else {
				push_error(vformat("Cannot get index \"%s\" from \"%s\".", index->reduced_value, base->reduced_value), index);
				result = vxscript_analyzer::variant_type();
			}
		} else {
			const DataType index_type = index->get_datatype();
			if (base_type.is_variant()) {
				result = vxscript_analyzer::variant_type();
			} else {
				// Objects of any kind are indexed by property name, so an index known to be
				// something other than text is an error.
				if (base_type.kind != DataType::BUILTIN) {
					if (!index_type.is_variant() && index_type.builtin_type != Variant::STRING && index_type.builtin_type != Variant::STRING_NAME) {
						push_error(vformat("Only \"String\" or \"StringName\" can be used as index for type \"%s\", but received \"%s\".", base_type.to_string(), index_type.to_string()), index);
					}
				} else if (!index_type.is_variant() && (index_type.kind == DataType::BUILTIN || base_type.builtin_type == Variant::DICTIONARY)) {
					bool accepted = true;
					if (base_type.builtin_type == Variant::DICTIONARY) {
						if (base_type.has_container_element_type(0)) {
							accepted = typed_dictionary_accepts(*this, base_type.get_container_element_type(0), index_type);
						}
					} else {
						accepted = index_type_accepted(base_type.builtin_type, index_type.builtin_type);
					}
					if (!accepted) {
						push_error(vformat("Invalid index type \"%s\" for a base of type \"%s\".", index_type.to_string(), base_type.to_string()), index);
					}
				}

				// The result is no more certain than the base: a weakly typed base gives a weakly
				// typed element. An index error above does not stop this step, so the surrounding
				// expression still gets the element type.
				const DataType::TypeSource source = base_type.is_hard_type() ? DataType::INFERRED_HARD : DataType::INFERRED_WEAK;
				const Variant::Type base_builtin = base_type.kind == DataType::BUILTIN ? base_type.builtin_type : Variant::OBJECT;
				// Declared element types take precedence over the table, so indexing an Array[int]
				// gives int and not Variant. For a dictionary the value type is entry 1, since
				// entry 0 is the key.
				if (base_builtin == Variant::ARRAY && base_type.has_container_element_type(0)) {
					result = base_type.get_container_element_type(0);
					result.type_source = base_type.type_source;
				} else if (base_builtin == Variant::DICTIONARY && base_type.has_container_element_type(1)) {
					result = base_type.get_container_element_type(1);
					result.type_source = base_type.type_source;
				} else {
					const Variant::Type element = index_result(base_builtin);
					// The two special answers must be told apart before the element is used as a
					// type: NIL, as for an int base, is an error, while VARIANT_MAX is a valid
					// index with an unknown result.
					if (element == Variant::NIL) {
						push_error(vformat("Cannot use subscript operator on a base of type \"%s\".", base_type.to_string()), base);
						result = vxscript_analyzer::variant_type();
					} else if (element == Variant::VARIANT_MAX) {
						result = vxscript_analyzer::variant_type(source);
					} else {
						result = vxscript_analyzer::builtin_type(element, source);
					}
				}
			}
		}
		p_subscript->set_datatype(result);
		return;
	}

	IdentifierNode *attribute = p_subscript->attribute;
	if (attribute == nullptr) {
		return;
	}
	bool found = false;
	// The member lookup reports unknown members of built-in values itself; one message is
	// enough.
	bool lookup_reported = false;
	// A constant base can be read right away. Type names are excluded, because their members come
	// from the type lookup below and not from a stored value.
	if (base->is_constant && !base_type.is_meta_type) {
		Object *object = base->reduced_value.get_type() == Variant::OBJECT ? base->reduced_value.get_live_object() : nullptr;
		VXScript *script = Object::cast_to<VXScript>(object);
		if (script != nullptr) {
			DataType script_type = type_from_variant(base->reduced_value, base);
			// The constant is a script, so its members are looked up as those of a class. The
			// attribute brings its own constant value along, if it has one.
			reduce_identifier_from_base(attribute, &script_type);
			const DataType attribute_type = attribute->get_datatype();
			if (attribute_type.is_set()) {
				found = !attribute_type.is_pseudo_type || p_can_be_pseudo_type;
				result = attribute_type;
				p_subscript->is_constant = attribute->is_constant;
				p_subscript->reduced_value = attribute->reduced_value;
			}
			if (!found) {
				// The lookup below decides by whether the attribute has a type, so a rejected
				// result must be cleared first.
				attribute->set_datatype(DataType());
			}
		} else {
			bool valid = false;
			// Other constants are asked by name: x of a constant Vector2(3, 4) folds to 3.0. A
			// failure is not reported here, since the type lookup below gets its turn first.
			const Variant value = base->reduced_value.get_named(attribute->name, valid);
			if (valid) {
				found = true;
				p_subscript->is_constant = true;
				p_subscript->reduced_value = value;
				result = type_from_variant(value, p_subscript);
			}
		}
	}

	if (!found) {
		if (!base_type.is_variant() && base_type.is_hard_type()) {
			DataType lookup_base = base_type;
			const int errors_before = parser->errors.size();
			reduce_identifier_from_base(attribute, &lookup_base);
			lookup_reported = parser->errors.size() > errors_before;
			const DataType attribute_type = attribute->get_datatype();
			if (!attribute_type.is_set()) {
				// Without a type for the attribute, the kind of the base decides. For an object
				// instance the result is Variant and counts as found; for a built-in value it
				// stays not found. A constant type name skips this block and is not found either.
				if (!(base_type.is_meta_type && base_type.is_constant)) {
					result = vxscript_analyzer::variant_type();
					found = base_type.kind != DataType::BUILTIN;
				}
			} else if (base_type.builtin_type == Variant::DICTIONARY && !base_type.container_element_types.is_empty()) {
				// Writing d.name on a typed dictionary looks up a text key, so the declared key
				// type has to be String, StringName or NIL. The result is then the declared value
				// type, or Variant if there is none.
				const Variant::Type key = base_type.get_container_element_type(0).builtin_type;
				found = key == Variant::NIL || key == Variant::STRING || key == Variant::STRING_NAME;
				if (base_type.has_container_element_type(1)) {
					result = base_type.get_container_element_type(1);
					result.type_source = base_type.type_source;
				} else {
					result = vxscript_analyzer::variant_type();
				}
			} else {
				found = !attribute_type.is_pseudo_type || p_can_be_pseudo_type;
				result = attribute_type;
				// Passing the constant value on lets a longer chain fold step by step, because the
				// next subscript outwards sees this one as a constant base.
				p_subscript->is_constant = attribute->is_constant;
				p_subscript->reduced_value = attribute->reduced_value;
			}
		} else {
			// Nothing certain is known about this base, so the attribute is accepted with a
			// Variant result unless the base is a type name that may not stand alone.
			found = !base_type.is_pseudo_type || p_can_be_pseudo_type;
			result = vxscript_analyzer::variant_type();
			if (base_type.kind == DataType::VARIANT && base_type.is_hard_type() && base_type.is_meta_type && base_type.is_pseudo_type) {
				// "Variant.Type" and the like: the global enums reached through "Variant".
				found = false;
				if (base->type == Node::IDENTIFIER) {
					const String enum_name = String(static_cast<IdentifierNode *>(base)->name) + "." + String(attribute->name);
					if (CoreConstants::has_global_enum(enum_name)) {
						result = make_global_enum_type(enum_name, StringName(), true);
						found = !result.is_pseudo_type || p_can_be_pseudo_type;
					}
				}
			}
		}
	}

	// Two failures are told apart: a member that exists but is only a type name, used where a
	// value is needed, and a member that was not found.
	if (!found && !lookup_reported) {
		const String base_text = vxscript_analyzer::instance_type(base_type).to_string();
		if (!p_can_be_pseudo_type && (attribute->get_datatype().is_pseudo_type || result.is_pseudo_type)) {
			push_error(vformat("Type \"%s\" in base \"%s\" cannot be used on its own.", attribute->name, base_text), attribute);
		} else {
			push_error(vformat("Cannot find member \"%s\" in base \"%s\".", attribute->name, base_text), attribute);
		}
	}
	if (!found) {
		// An already reported failure becomes Variant, which keeps the enclosing expression from
		// complaining about the same mistake.
		result = vxscript_analyzer::variant_type();
	}
	p_subscript->set_datatype(result);
}

// The result starts as Variant and becomes Node only when the class derives from Node and the
// context is not static. The path itself is not examined, so a more specific class is not known
// here.
void VXScriptAnalyzer::reduce_get_node(GetNodeNode *p_get_node) {
	DataType result = DataType::make_variant();
	const StringName native = parser->current_class->base_type.native_type;
	const char shorthand = p_get_node->use_dollar ? '$' : '%';
	if (native == StringName("Node") || ClassDB::is_parent_class(native, StringName("Node"))) {
		if (!static_context) {
			// The path is looked up from self, so a lambda containing the shorthand has to capture
			// self.
			mark_lambda_use_self();
			result.kind = DataType::NATIVE;
			result.builtin_type = Variant::OBJECT;
			result.native_type = StringName("Node");
			result.type_source = DataType::EXPLICIT;
		} else {
			push_error(vformat("Cannot use shorthand \"get_node()\" notation (\"%c\") in a static function.", String::chr(shorthand)), p_get_node);
		}
	} else {
		push_error(vformat("Cannot use shorthand \"get_node()\" notation (\"%c\") on a class that isn't a node.", String::chr(shorthand)), p_get_node);
	}
	p_get_node->set_datatype(result);
}

void VXScriptAnalyzer::reduce_preload(PreloadNode *p_preload) {
	if (p_preload->path == nullptr) {
		return;
	}
	reduce_expression(p_preload->path);
	if (!p_preload->path->is_constant) {
		push_error("Preloaded path must be a constant string.", p_preload->path);
		return;
	}

	if (p_preload->path->reduced_value.get_type() == Variant::STRING) {
		String path = p_preload->path->reduced_value;
		if (path.is_relative_path()) {
			path = parser->script_path.get_base_dir().path_join(path);
		}
		p_preload->resolved_path = path.simplify_path();
		if (ResourceLoader::exists(p_preload->resolved_path)) {
			if (ResourceLoader::get_resource_type(p_preload->resolved_path) == "VXScript") {
				Error error = OK;
				// Scripts go through get_depended_shallow_script and not ResourceLoader::load. The
				// result is stored before the error is tested, so the node keeps whatever was
				// returned even when a message follows.
				Ref<VXScript> script = get_depended_shallow_script(p_preload->resolved_path, error);
				p_preload->resource = script;
				if (error != OK) {
					push_error(vformat("Could not preload resource script \"%s\".", p_preload->resolved_path), p_preload->path);
				}
			} else {
				Error error = OK;
				p_preload->resource = ResourceLoader::load(p_preload->resolved_path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &error);
				// ERR_BUSY means that the resource is already being loaded further out, as when a
				// scene loads a script that preloads the same scene. A reference tied to that
				// outer load is taken instead, and only a reference that is still null is
				// reported.
				if (error == ERR_BUSY) {
					p_preload->resource = ResourceLoader::ensure_resource_ref_override_for_outer_load(p_preload->resolved_path, "");
				}
				if (p_preload->resource.is_null()) {
					push_error(vformat("Could not preload resource file \"%s\".", p_preload->resolved_path), p_preload->path);
				}
			}
		} else if (FileAccess::exists(p_preload->resolved_path)) {
			push_error(vformat("Preload file \"%s\" has no resource loaders (unrecognized file extension).", p_preload->resolved_path), p_preload->path);
		} else {
			push_error(vformat("Preload file \"%s\" does not exist.", p_preload->resolved_path), p_preload->path);
		}
	} else {
		push_error("Preloaded path must be a constant string.", p_preload->path);
	}

	// Also reached after a failed load. The node is then a constant null, which lets later code
	// treat it like other constants.
	p_preload->is_constant = true;
	p_preload->reduced_value = Variant(p_preload->resource.ptr());
	p_preload->set_datatype(type_from_variant(p_preload->reduced_value, p_preload));
	find_external_parser_for_class(p_preload->get_datatype().class_type, nullptr, "Trying to resolve preload", p_preload);
}

void VXScriptAnalyzer::reduce_lambda(LambdaNode *p_lambda) {
	// The type is set before the null check, so a lambda without a function still counts as a
	// Callable.
	p_lambda->set_datatype(vxscript_analyzer::builtin_type(Variant::CALLABLE, DataType::INFERRED_HARD));
	if (p_lambda->function == nullptr) {
		return;
	}
	// The signature can contain expressions, such as default values, and these must be tied to
	// this lambda. The previous one is restored and not cleared, because lambdas can be nested.
	LambdaNode *previous_lambda = current_lambda;
	current_lambda = p_lambda;
	resolve_function_signature(p_lambda->function, p_lambda, true);
	current_lambda = previous_lambda;
	// The list is created on first use. The body is not resolved here, so at this point only the
	// signature of the lambda is known.
	if (pending_lambdas == nullptr) {
		pending_lambdas = memnew(List<LambdaNode *>);
	}
	pending_lambdas->push_back(p_lambda);
}

// Types learned from elsewhere than a written type: engine and script property records,
// folded constant values, and the place a constant or a collection literal is used, where a
// constant is converted to the built-in type expected and a literal takes the element types
// of the typed collection it is stored into. Folded constant collections are typed and
// read-only, so no script can change a constant through them.

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

namespace {

// The element type a property hint's text names; false when it names nothing known.
bool analyzer_element_from_hint(const String &p_name, VXScriptParser::DataType &r_type) {
	typedef VXScriptParser::DataType DataType;
	// Starts from a fresh type, so nothing the caller left in r_type survives. When no name
	// matches, r_type is left with no kind, and the false return must be respected.
	r_type = DataType();
	r_type.type_source = DataType::EXPLICIT;
	const Variant::Type builtin = VXScriptAnalyzer::get_builtin_type(p_name);
	if (builtin < Variant::VARIANT_MAX) {
		r_type.kind = DataType::BUILTIN;
		r_type.builtin_type = builtin;
		return true;
	}
	if (VXScriptAnalyzer::class_exists(p_name)) {
		r_type.kind = DataType::NATIVE;
		r_type.builtin_type = Variant::OBJECT;
		r_type.native_type = p_name;
		return true;
	}
	if (ScriptServer::is_global_class(p_name)) {
		r_type.kind = DataType::SCRIPT;
		r_type.builtin_type = Variant::OBJECT;
		// The name counts as known even if its script fails to load. The type then stays a SCRIPT
		// without script or native base.
		Ref<Script> script = ResourceLoader::load(ScriptServer::get_global_class_path(p_name), "", ResourceFormatLoader::CACHE_MODE_REUSE);
		r_type.script_type = script;
		if (script.is_valid()) {
			r_type.native_type = script->get_instance_base_type();
		}
		return true;
	}
	return false;
}

} // namespace

// Maps an engine or script property record to a type. The record's class name, hint and usage
// flags refine the plain Variant type: a class for objects, element types for collections and an
// enum for ints. When a hint can't be understood, the unrefined type is returned.
VXScriptParser::DataType VXScriptAnalyzer::type_from_property(const PropertyInfo &p_property, bool p_is_arg, bool p_is_readonly) const {
	DataType result;
	result.type_source = DataType::EXPLICIT;
	result.is_read_only = p_is_readonly;
	// NIL has two meanings. An argument of type NIL accepts any value, and so does another
	// property with the NIL_IS_VARIANT flag. Without either it falls through and becomes built-in
	// NIL, as for a method that returns nothing.
	if (p_property.type == Variant::NIL && (p_is_arg || (p_property.usage & PROPERTY_USAGE_NIL_IS_VARIANT))) {
		result.kind = DataType::VARIANT;
		return result;
	}
	result.builtin_type = p_property.type;
	if (p_property.type == Variant::OBJECT) {
		if (ScriptServer::is_global_class(p_property.class_name)) {
			result.kind = DataType::SCRIPT;
			// Path and native base come from the global class list, so they are filled in even
			// when the script itself can't be loaded and script_type stays empty.
			result.script_path = ScriptServer::get_global_class_path(p_property.class_name);
			result.native_type = ScriptServer::get_global_class_native_base(p_property.class_name);
			Ref<Script> script = ResourceLoader::load(result.script_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
			if (script.is_valid()) {
				result.script_type = script;
			}
		} else {
			result.kind = DataType::NATIVE;
			result.native_type = p_property.class_name == StringName() ? StringName("Object") : p_property.class_name;
		}
		return result;
	}
	result.kind = DataType::BUILTIN;
	if (p_property.type == Variant::ARRAY && p_property.hint == PROPERTY_HINT_ARRAY_TYPE) {
		DataType element;
		// On an unknown hint the macro prints the message and returns the result as built so far,
		// which is an untyped array. The dictionary case below does the same.
		ERR_FAIL_COND_V_MSG(!analyzer_element_from_hint(p_property.hint_string, element), result, "Could not find element type from property hint of a typed array.");
		result.container_element_types.push_back(element);
	} else if (p_property.type == Variant::DICTIONARY && p_property.hint == PROPERTY_HINT_DICTIONARY_TYPE) {
		DataType key;
		DataType value;
		// The hint holds key and value types separated by a semicolon: "String;int" gives String
		// for slice 0 and int for slice 1. Both must be known, otherwise neither is stored.
		const bool found = analyzer_element_from_hint(p_property.hint_string.get_slice(";", 0), key) && analyzer_element_from_hint(p_property.hint_string.get_slice(";", 1), value);
		ERR_FAIL_COND_V_MSG(!found, result, "Could not find element type from property hint of a typed dictionary.");
		result.container_element_types.push_back(key);
		result.container_element_types.push_back(value);
	} else if (p_property.type == Variant::INT && (p_property.usage & PROPERTY_USAGE_CLASS_IS_ENUM) && p_property.class_name != StringName()) {
		// Global enums are tried first, including dotted names such as "Variant.Type", which would
		// otherwise be split below and lose their list of values. The constant flag set by the
		// enum builder is cleared, because the property's value may change.
		if (CoreConstants::has_global_enum(p_property.class_name)) {
			result = make_global_enum_type(p_property.class_name, StringName(), false);
			result.is_constant = false;
		} else {
			// A class enum comes as "Class.Enum": "Node.ProcessMode" gives base "Node" and enum
			// "ProcessMode". With any other number of pieces the result stays a plain int.
			const Vector<String> pieces = String(p_property.class_name).split(".");
			if (pieces.size() == 2) {
				result = make_enum_type(pieces[1], pieces[0], false);
				result.is_constant = false;
			}
		}
		// The enum builders replaced the whole result, and with it the flag set at the top, so it
		// has to be set again.
		result.is_read_only = p_is_readonly;
	}
	return result;
}

// Tries the most specific record first. A collection typed by a script also carries a native class
// and the OBJECT built-in type, as element_type_args fills them in, so testing in the other order
// would lose the script. With none of them set, the type returned has the UNRESOLVED kind that
// type_from_variant tests for.
VXScriptParser::DataType VXScriptAnalyzer::element_type_of(const Variant &p_script, const StringName &p_class_name, uint32_t p_builtin) {
	Ref<Script> script = Ref<Script>(Object::cast_to<Script>(p_script.operator Object *()));
	if (script.is_valid()) {
		return type_from_metatype(make_script_meta_type(script));
	}
	if (p_class_name != StringName()) {
		return type_from_metatype(make_native_meta_type(p_class_name));
	}
	if (Variant::Type(p_builtin) != Variant::NIL) {
		return type_from_metatype(make_builtin_meta_type(Variant::Type(p_builtin)));
	}
	return DataType();
}

// Describes a value that is already known. Typed collections pass on their element types, and
// objects are told apart as a script used as a type, an instance with a script, or a plain engine
// object. A null object gives an unset type, so callers should test is_set().
VXScriptParser::DataType VXScriptAnalyzer::type_from_variant(const Variant &p_value, const Node *p_source) {
	DataType result;
	result.kind = DataType::BUILTIN;
	result.type_source = DataType::EXPLICIT;
	result.is_constant = true;
	result.builtin_type = p_value.get_type();

	if (p_value.get_type() == Variant::ARRAY) {
		const Array array = p_value;
		if (array.is_typed()) {
			const DataType element = element_type_of(array.get_typed_script(), array.get_typed_class_name(), array.get_typed_builtin());
			if (element.kind != DataType::UNRESOLVED) {
				result.container_element_types.push_back(element);
			}
		}
	} else if (p_value.get_type() == Variant::DICTIONARY) {
		const Dictionary dictionary = p_value;
		if (dictionary.is_typed()) {
			const DataType key = element_type_of(dictionary.get_typed_key_script(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_builtin());
			const DataType value = element_type_of(dictionary.get_typed_value_script(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_builtin());
			// Element types are stored by position, so a value type can't be stored without a key.
			// A dictionary typed only by value gets Variant and then the value type; one typed
			// only by key gets a single entry.
			if (key.kind != DataType::UNRESOLVED || value.kind != DataType::UNRESOLVED) {
				result.container_element_types.push_back(key.kind != DataType::UNRESOLVED ? key : DataType::make_variant());
				if (value.kind != DataType::UNRESOLVED) {
					result.container_element_types.push_back(value);
				}
			}
		}
	} else if (p_value.get_type() == Variant::OBJECT) {
		Object *object = p_value;
		if (object == nullptr) {
			return DataType();
		}
		result.kind = DataType::NATIVE;
		result.native_type = object->get_class_name();
		// If the object is itself a script, the value is a type and is marked as a meta type.
		// Otherwise its attached script, if it has one, tells which class it is an instance of.
		Ref<Script> script = Ref<Script>(Object::cast_to<Script>(object));
		if (script.is_valid()) {
			result.is_meta_type = true;
		} else {
			script = Ref<Script>(Object::cast_to<Script>(object->get_script().operator Object *()));
			result.is_meta_type = false;
		}
		if (script.is_null()) {
			// An object without a script is an instance of its engine class, except for the
			// wrapper that stands for an engine class itself, which counts as a type.
			result.is_meta_type = result.native_type == StringName("VXScriptNativeClass");
			return result;
		}
		Ref<VXScript> vx_script = script;
		if (vx_script.is_valid()) {
			return type_from_vxscript(vx_script, result, p_source);
		}
		result.kind = DataType::SCRIPT;
		result.native_type = script->get_instance_base_type();
		result.script_path = script->get_path();
		result.script_type = script;
	}
	return result;
}

// Builds the class type for a VXScript from its parser instead of the script object. p_start is
// kept as the base of the result, so the caller's choice between type and instance in is_meta_type
// is preserved. Failures push an error and give a Variant.
VXScriptParser::DataType VXScriptAnalyzer::type_from_vxscript(const Ref<VXScript> &p_script, const DataType &p_start, const Node *p_source) {
	DataType failed;
	failed.kind = DataType::VARIANT;
	const String path = p_script->get_script_path();
	Ref<VXScriptParserRef> ref = get_depended_parser_for(path);
	if (ref.is_null()) {
		push_error(vformat("Could not find script \"%s\".", path), p_source);
		return failed;
	}
	ClassNode *found = nullptr;
	VXScriptAnalyzer *other = get_analyzer_of(ref);
	if (ref->raise_status(VXScriptParserRef::INHERITANCE_DONE) == OK && other != nullptr) {
		// The script object does not publish its qualified name; an outermost script's
		// class is the head of its file.
		found = other->parser->head;
	}
	// When found is set, other is known to be valid, so the call through it is reached only then.
	// Resolving the inheritance must come before the native type is copied from the class below.
	if (found == nullptr || other->resolve_class_inheritance(found, static_cast<const Node *>(nullptr)) != OK) {
		push_error(vformat("Could not resolve script \"%s\".", path), p_source);
		return failed;
	}
	DataType result = p_start;
	result.kind = DataType::CLASS;
	result.native_type = found->get_datatype().native_type;
	result.class_type = found;
	result.script_path = other->parser->script_path;
	return result;
}

// Fits a constant expression to the built-in or enum type expected where it is used, and changes
// both its folded value and its type. For 1 used as a float, the types are compatible but INT
// differs from FLOAT, so 1.0 is constructed and stored. The expression must already be folded,
// since reduced_value is read; on an error it is left unchanged.
void VXScriptAnalyzer::update_const_expression_builtin_type(ExpressionNode *p_expression, const DataType &p_type, const char *p_usage, bool p_is_cast) {
	const DataType expression_type = p_expression->get_datatype();
	if (expression_type == p_type || (p_type.kind != DataType::BUILTIN && p_type.kind != DataType::ENUM)) {
		return;
	}
	// An explicit cast from int to an enum skips both compatibility checks. INT is also the
	// built-in type of an enum's values, so such an expression reaches the step that only replaces
	// the type.
	const bool enum_cast = p_is_cast && p_type.kind == DataType::ENUM && !p_type.is_meta_type && expression_type.builtin_type == Variant::INT;
	if (!enum_cast && expression_type.is_set() && !check_type_compatibility(p_type, expression_type, true)) {
		push_error(vformat("Cannot %s a value of type \"%s\" as \"%s\".", p_usage, expression_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	const DataType value_type = type_from_variant(p_expression->reduced_value, p_expression);
	// An expression without a type, or typed as Variant, says nothing about what it holds. In that
	// case the type of the folded value itself is checked instead.
	const bool own_type_known = expression_type.is_set() && expression_type.kind != DataType::VARIANT;
	if (!own_type_known && !enum_cast && value_type.is_set() && !check_type_compatibility(p_type, value_type, true)) {
		push_error(vformat("Cannot %s a value of type \"%s\" as \"%s\".", p_usage, value_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	// The value already has the right built-in type, so only the label changes, as when an int
	// becomes an enum value.
	if (value_type.builtin_type == p_type.builtin_type) {
		p_expression->set_datatype(p_type);
		return;
	}
	Callable::CallError error;
	const Variant *args[] = { &p_expression->reduced_value };
	Variant converted;
	Variant::construct(p_type.builtin_type, converted, args, 1, error);
	if (error.error != Callable::CallError::CALL_OK) {
		push_error(vformat("Failed to convert a value of type \"%s\" to \"%s\".", value_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	p_expression->reduced_value = converted;
	p_expression->set_datatype(p_type);
}

bool VXScriptAnalyzer::literal_element_fits(ExpressionNode *p_element, const DataType &p_expected) {
	// The constant is converted before its type is read below. Reading the type first would judge
	// an int in a float array by its old type.
	if (p_element->is_constant) {
		update_const_expression_builtin_type(p_element, p_expected, "include");
	}
	const DataType element_type = p_element->get_datatype();
	// Nothing certain is known about such an element, so it can't be ruled out here and is let
	// through.
	if (!element_type.is_set() || element_type.kind == DataType::VARIANT || !element_type.is_hard_type()) {
		return true;
	}
	// The second test, with the sides swapped, accepts an element whose declared type is wider
	// than expected. A variable typed Node may hold a Node2D, so it is allowed in an array of
	// Node2D.
	return check_type_compatibility(p_expected, element_type, true) || check_type_compatibility(element_type, p_expected, false);
}

// Gives an array literal the element type of the place it is stored into, once every element fits.
// The first misfit is reported and leaves the literal's own type as it was, though constants
// before it may already have been converted. An empty literal has nothing to check and always
// takes the type.
void VXScriptAnalyzer::update_array_literal_element_type(ArrayNode *p_array, const DataType &p_element_type) {
	DataType expected = p_element_type;
	// An element type has no element types of its own in the result, so an expected Array[int] is
	// reduced to a plain Array before the elements are compared.
	expected.container_element_types.clear();
	for (ExpressionNode *element : p_array->elements) {
		if (element == nullptr) {
			continue;
		}
		if (!literal_element_fits(element, expected)) {
			push_error(vformat("Cannot have an element of type \"%s\" in an array of type \"Array[%s]\".", element->get_datatype().to_string(), expected.to_string()), element);
			return;
		}
	}
	DataType array_type = p_array->get_datatype();
	array_type.container_element_types.clear();
	array_type.container_element_types.push_back(expected);
	p_array->set_datatype(array_type);
}

// Same steps as for arrays, with keys and values checked pair by pair. The new type is set only
// after the last pair, so a literal never ends up with a typed key and an unchecked value.
void VXScriptAnalyzer::update_dictionary_literal_element_type(DictionaryNode *p_dictionary, const DataType &p_key_element_type, const DataType &p_value_element_type) {
	DataType expected_key = p_key_element_type;
	expected_key.container_element_types.clear();
	DataType expected_value = p_value_element_type;
	expected_value.container_element_types.clear();
	for (const DictionaryNode::Pair &pair : p_dictionary->elements) {
		if (pair.key != nullptr && !literal_element_fits(pair.key, expected_key)) {
			push_error(vformat("Cannot have a key of type \"%s\" in a dictionary of type \"Dictionary[%s, %s]\".", pair.key->get_datatype().to_string(), expected_key.to_string(), expected_value.to_string()), pair.key);
			return;
		}
		if (pair.value != nullptr && !literal_element_fits(pair.value, expected_value)) {
			push_error(vformat("Cannot have a value of type \"%s\" in a dictionary of type \"Dictionary[%s, %s]\".", pair.value->get_datatype().to_string(), expected_key.to_string(), expected_value.to_string()), pair.value);
			return;
		}
	}
	DataType dictionary_type = p_dictionary->get_datatype();
	dictionary_type.container_element_types.clear();
	dictionary_type.container_element_types.push_back(expected_key);
	dictionary_type.container_element_types.push_back(expected_value);
	p_dictionary->set_datatype(dictionary_type);
}

// Computes the value of an expression made only of constants, going down through nested literals
// and subscripts. A null return may be a real value, so only r_is_reduced tells success. It is set
// to true but never to false here, so callers must pass it in as false.
Variant VXScriptAnalyzer::make_expression_reduced_value(ExpressionNode *p_expression, bool &r_is_reduced) {
	if (p_expression == nullptr) {
		return Variant();
	}
	if (p_expression->is_constant) {
		r_is_reduced = true;
		return p_expression->reduced_value;
	}
	const DataType type = p_expression->get_datatype();
	switch (p_expression->type) {
		case Node::ARRAY: {
			const ArrayNode *literal = static_cast<const ArrayNode *>(p_expression);
			// The array gets its element type before it is filled, taken from the type the literal
			// has by now. If [1, 2] was fitted to a float array, its constants are already 1.0 and
			// 2.0 and go into an array typed as float.
			Array array = type.has_container_element_type(0) ? create_typed_array(type.get_container_element_type(0), nullptr) : Array();
			array.resize(literal->elements.size());
			for (int i = 0; i < literal->elements.size(); i++) {
				bool element_reduced = false;
				const Variant element = make_expression_reduced_value(literal->elements[i], element_reduced);
				// One element that can't be folded makes the whole literal not constant; the
				// partly filled array is dropped.
				if (!element_reduced) {
					return Variant();
				}
				array[i] = element;
			}
			// Locking comes last, because a read-only array refuses writes, including the ones in
			// the loop above.
			array.make_read_only();
			r_is_reduced = true;
			return array;
		}
		case Node::DICTIONARY: {
			const DictionaryNode *literal = static_cast<const DictionaryNode *>(p_expression);
			Dictionary dictionary;
			// A list with one entry types only the key, so the value falls back to Variant. This
			// matches how type_from_variant and resolve_datatype leave out a trailing Variant.
			if (!type.container_element_types.is_empty()) {
				const DataType key = type.has_container_element_type(0) ? type.get_container_element_type(0) : DataType::make_variant();
				const DataType value = type.has_container_element_type(1) ? type.get_container_element_type(1) : DataType::make_variant();
				dictionary = create_typed_dictionary(key, value, nullptr);
			}
			for (const DictionaryNode::Pair &pair : literal->elements) {
				bool key_reduced = false;
				const Variant key = make_expression_reduced_value(pair.key, key_reduced);
				if (!key_reduced) {
					return Variant();
				}
				bool value_reduced = false;
				const Variant value = make_expression_reduced_value(pair.value, value_reduced);
				if (!value_reduced) {
					return Variant();
				}
				// If two keys fold to the same value, the later pair replaces the earlier one.
				dictionary[key] = value;
			}
			dictionary.make_read_only();
			r_is_reduced = true;
			return dictionary;
		}
		case Node::SUBSCRIPT: {
			const SubscriptNode *subscript = static_cast<const SubscriptNode *>(p_expression);
			if (subscript->base == nullptr || subscript->index == nullptr) {
				return Variant();
			}
			bool base_reduced = false;
			const Variant base = make_expression_reduced_value(subscript->base, base_reduced);
			if (!base_reduced) {
				return Variant();
			}
			bool valid = false;
			Variant value;
			if (subscript->is_attribute) {
				value = base.get_named(subscript->attribute->name, valid);
			} else {
				bool index_reduced = false;
				const Variant index = make_expression_reduced_value(subscript->index, index_reduced);
				if (!index_reduced) {
					return Variant();
				}
				value = base.get(index, &valid);
			}
			// A missing key, an index out of range or an unknown attribute is not reported here;
			// the expression just counts as not constant.
			if (!valid) {
				return Variant();
			}
			r_is_reduced = true;
			return value;
		}
		default:
			return Variant();
	}
}

// Splits an element type into the three values that set_typed takes. A type other than an object
// needs only its built-in type, so class and script stay empty. For objects the native class is
// always given, and the script is added when the type has one. False means that the script could
// not be fetched and an error was pushed.
bool VXScriptAnalyzer::element_type_args(const DataType &p_type, const Node *p_source, uint32_t &r_builtin, StringName &r_class, Variant &r_script) {
	r_builtin = p_type.builtin_type;
	r_class = StringName();
	r_script = Variant();
	if (p_type.builtin_type != Variant::OBJECT) {
		return true;
	}
	r_class = p_type.native_type;
	if (p_type.script_type.is_valid()) {
		r_script = Variant(static_cast<const Object *>(p_type.script_type.ptr()));
	} else if (p_type.kind == DataType::CLASS && p_type.class_type != nullptr) {
		Error error = OK;
		// A class known only from its syntax tree has no script object yet, so the declared script
		// of its file is fetched, which exists before compiling. The element may be an inner
		// class, so its own script is then looked up by qualified name.
		Ref<VXScript> script = get_depended_shallow_script(p_type.script_path, error);
		if (error != OK || script.is_null()) {
			push_error(vformat("Error while getting cache for script \"%s\".", p_type.script_path), p_source);
			return false;
		}
		r_script = Variant(static_cast<const Object *>(script->find_class(p_type.class_type->qualified_name)));
	}
	return true;
}

Array VXScriptAnalyzer::create_typed_array(const DataType &p_element_type, const Node *p_source) {
	Array array;
	uint32_t builtin = 0;
	StringName class_name;
	Variant script;
	// If the element type can't be worked out, the array is returned untyped rather than not at
	// all. The type is set while the array is still empty, as set_typed requires; callers fill it
	// afterwards.
	if (element_type_args(p_element_type, p_source, builtin, class_name, script)) {
		array.set_typed(builtin, class_name, script);
	}
	return array;
}

Dictionary VXScriptAnalyzer::create_typed_dictionary(const DataType &p_key_type, const DataType &p_value_type, const Node *p_source) {
	Dictionary dictionary;
	uint32_t key_builtin = 0;
	StringName key_class;
	Variant key_script;
	uint32_t value_builtin = 0;
	StringName value_class;
	Variant value_script;
	// Both sides are worked out before either result is tested, so errors in the key and in the
	// value type are both reported. If one fails, the dictionary stays untyped on both sides.
	const bool key_ok = element_type_args(p_key_type, p_source, key_builtin, key_class, key_script);
	const bool value_ok = element_type_args(p_value_type, p_source, value_builtin, value_class, value_script);
	if (key_ok && value_ok) {
		dictionary.set_typed(key_builtin, key_class, key_script, value_builtin, value_class, value_script);
	}
	return dictionary;
}

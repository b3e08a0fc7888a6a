// The display text of Variants and the texts of failed calls.
//
// Inside a container's text, string-like elements are quoted and escaped (&"name" for a
// StringName, ^"path" for a NodePath), so that the text of a container is unambiguous.
// Containers recurse with a count; one that meets a count above 100 is written as "[...]"
// or "{ ... }" and reported once. A container met again inside itself is written the same
// way at once (container_path.h), so that one holding itself many times costs no more than
// one holding itself once.

#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/variant/container_path.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

namespace {

// Only elements come through here; a String stringified on its own stays bare. So the text hi is
// written hi alone but "hi" in an array. Nested containers take the default branch, since their
// own text already has brackets.
String stringify_container_element(const Variant &p_value, int p_recursion_count) {
	const String text = p_value.stringify(p_recursion_count);
	switch (p_value.get_type()) {
		// Escaping comes before quoting, so that a quote mark inside the text cannot be taken for
		// the closing one.
		case Variant::STRING:
			return text.c_escape().quote();
		case Variant::STRING_NAME:
			return "&" + text.c_escape().quote();
		case Variant::NODE_PATH:
			return "^" + text.c_escape().quote();
		default:
			return text;
	}
}

// Elements are written as the Variant type they widen to (int, float, String, vector,
// colour), with the container's count passed on unchanged: packed arrays hold no containers.
template <typename T>
Variant element_value(const T &p_element) {
	// Relies on a Variant constructor for T, which widens the small integers: a byte of a packed
	// byte array becomes an int Variant.
	return Variant(p_element);
}

// Being an exact non-template match, this is chosen over the template for float elements and does
// their widening to double explicitly.
Variant element_value(float p_element) {
	return Variant(double(p_element));
}

// Elements go through stringify_container_element, so a packed string array is quoted like an
// ordinary array: ["a", "b"]. An empty array gives [].
template <typename T>
String stringify_packed_array(const Vector<T> &p_array, int p_recursion_count) {
	String text = "[";
	for (int64_t i = 0; i < p_array.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += stringify_container_element(element_value(p_array[i]), p_recursion_count);
	}
	text += "]";
	return text;
}

// The stored pointer may dangle, so it is followed only once the id has shown that the object
// still exists. The id can be examined without touching the object.
String stringify_object(const Variant::ObjData &p_data) {
	if (p_data.obj == nullptr) {
		return "<Object#null>";
	}
	// A counted object is kept alive by the Variant's own reference.
	if (p_data.id.is_ref_counted() || ObjectDB::get_instance(p_data.id) != nullptr) {
		return p_data.obj->to_string();
	}
	return "<Freed Object>";
}

String stringify_dictionary(const Dictionary &p_dictionary, int recursion_count) {
	// path marks this dictionary as being written for as long as the function runs, so it must be
	// a named local that outlives the loop below. The same dictionary met again deeper down is
	// then seen as a cycle.
	const ContainerPath path(ContainerPath::TEXT, p_dictionary.id());
	if (unlikely(path.is_cycle())) {
		// take_report decides whether this cycle is still to be reported. If not, the cut text is
		// returned without an error message.
		if (!path.take_report()) {
			return "{ ... }";
		}
		recursion_count = ContainerPath::PAST_LIMIT; // Cut and reported as the limit does.
	}
	// The outermost container has count 0 and each level adds 1, so a container at count 100 is
	// still written and one at 101 is cut.
	ERR_FAIL_COND_V_MSG(recursion_count > 100, "{ ... }", "Maximum dictionary recursion reached!");
	struct _VariantStrPair {
		String key;
		String value;
	};
	// The keys are copied into a list first, and the loop then looks each value up by its key.
	List<Variant> keys;
	p_dictionary.get_key_list(&keys);
	Vector<_VariantStrPair> pairs;
	for (const Variant &key : keys) {
		_VariantStrPair pair;
		// Keys get the same quoting as values, so the String key "1" and the int key 1 stay
		// distinct in the text.
		pair.key = stringify_container_element(key, recursion_count + 1);
		pair.value = stringify_container_element(p_dictionary[key], recursion_count + 1);
		pairs.push_back(pair);
	}
	// The spaces belong to the opening and closing marks: one entry gives { "a": 1 }, and an empty
	// dictionary gives the braces with two spaces between them.
	String text = "{ ";
	for (int64_t i = 0; i < pairs.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += pairs[i].key + ": " + pairs[i].value;
	}
	text += " }";
	return text;
}

String stringify_array(const Array &p_array, int recursion_count) {
	// Guards against cycles as in stringify_dictionary: path has to live until the last element is
	// written.
	const ContainerPath path(ContainerPath::TEXT, p_array.id());
	if (unlikely(path.is_cycle())) {
		if (!path.take_report()) {
			return "[...]";
		}
		recursion_count = ContainerPath::PAST_LIMIT; // Cut and reported as the limit does.
	}
	ERR_FAIL_COND_V_MSG(recursion_count > 100, "[...]", "Maximum array recursion reached!");
	// Array is a shared handle, so this copy duplicates no elements. It keeps the storage alive
	// while the elements are written, which can run an object's to_string.
	const Array array = p_array;
	String text = "[";
	// The size is read again on each pass, so the loop stays in bounds if the array shrinks
	// meanwhile.
	for (int32_t i = 0; i < array.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += stringify_container_element(array[i], recursion_count + 1);
	}
	text += "]";
	return text;
}

} // namespace

// p_recursion_count matters only to containers: dictionaries and arrays add 1 for their elements,
// and the scalar types ignore it. Many of the math types return their value directly and rely on
// its conversion to String.
String Variant::stringify(int p_recursion_count) const {
	const Variant *v = this;
	switch (type) {
		case NIL:
			return "<null>";
		case BOOL:
			return _data._bool ? "true" : "false";
		case INT:
			return String::num_int64_base10(_data._int);
		case FLOAT:
			return String::num_real(_data._float, true);
		case STRING:
			return *VariantInternal::get_string(v);
		case VECTOR2:
			return *VariantInternal::get_vector2(v);
		case VECTOR2I:
			return *VariantInternal::get_vector2i(v);
		case RECT2:
			return *VariantInternal::get_rect2(v);
		case RECT2I:
			return *VariantInternal::get_rect2i(v);
		case VECTOR3:
			return *VariantInternal::get_vector3(v);
		case VECTOR3I:
			return *VariantInternal::get_vector3i(v);
		case TRANSFORM2D:
			return *VariantInternal::get_transform2d(v);
		case VECTOR4:
			return *VariantInternal::get_vector4(v);
		case VECTOR4I:
			return *VariantInternal::get_vector4i(v);
		case PLANE:
			return *VariantInternal::get_plane(v);
		case QUATERNION:
			return *VariantInternal::get_quaternion(v);
		case AABB:
			return *VariantInternal::get_aabb(v);
		case BASIS:
			return *VariantInternal::get_basis(v);
		case TRANSFORM3D:
			return *VariantInternal::get_transform3d(v);
		case PROJECTION:
			return *VariantInternal::get_projection(v);
		case COLOR:
			return *VariantInternal::get_color(v);
		case STRING_NAME:
			return *VariantInternal::get_string_name(v);
		case NODE_PATH:
			return *VariantInternal::get_node_path(v);
		case RID:
			// The id is printed as a signed number, so one with the top bit set would come out
			// negative.
			return "RID(" + String::num_int64_base10(int64_t(VariantInternal::get_rid(v)->get_id())) + ")";
		case OBJECT:
			return stringify_object(_get_obj());
		case CALLABLE:
			return *VariantInternal::get_callable(v);
		case SIGNAL:
			return *VariantInternal::get_signal(v);
		case DICTIONARY:
			return stringify_dictionary(*VariantInternal::get_dictionary(v), p_recursion_count);
		case ARRAY:
			return stringify_array(*VariantInternal::get_array(v), p_recursion_count);
		case PACKED_BYTE_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<uint8_t>(v), p_recursion_count);
		case PACKED_INT32_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<int32_t>(v), p_recursion_count);
		case PACKED_INT64_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<int64_t>(v), p_recursion_count);
		case PACKED_FLOAT32_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<float>(v), p_recursion_count);
		case PACKED_FLOAT64_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<double>(v), p_recursion_count);
		case PACKED_STRING_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<String>(v), p_recursion_count);
		case PACKED_VECTOR2_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<Vector2>(v), p_recursion_count);
		case PACKED_VECTOR3_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<Vector3>(v), p_recursion_count);
		case PACKED_COLOR_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<Color>(v), p_recursion_count);
		case PACKED_VECTOR4_ARRAY:
			return stringify_packed_array(*VariantInternal::get_packed_array<Vector4>(v), p_recursion_count);
		default:
			// Types without a case of their own show only their type name in angle brackets.
			return "<" + get_type_name(type) + ">";
	}
}

Variant::operator String() const {
	// Starts a new text at depth 0. Code already inside a container must call stringify with its
	// count instead, or the depth limit would start over.
	return stringify(0);
}

// Builds the method's name in quotes, prefixed by the class when there is a base object, then the
// reason. A missing method foo without a base gives 'foo': Method not found. p_base must be null
// or alive, since its class is asked for.
String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	String error_text;
	switch (p_error.error) {
		case Callable::CallError::CALL_OK:
			return "Call OK";
		case Callable::CallError::CALL_ERROR_INVALID_METHOD:
			error_text = "Method not found";
			break;
		// The index counts from 0 and the text from 1, so argument 0 is reported as argument 1.
		// Here expected holds a Variant type, whereas in the count errors below it holds a number
		// of arguments.
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			// The caller guarantees that the index names one of the given arguments.
			const String from = p_argptrs != nullptr ? get_type_name(p_argptrs[p_error.argument]->get_type()) : String("[missing argptr, type unknown]");
			error_text = "Cannot convert argument " + String::num_int64_base10(p_error.argument + 1) + " from " + from + " to " + get_type_name(Type(p_error.expected));
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			error_text = "Method expected " + String::num_int64_base10(p_error.expected) + " arguments, but called with " + String::num_int64_base10(p_argcount);
			break;
		case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			error_text = "Instance is null";
			break;
		case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
			error_text = "Method not const in const instance";
			break;
		// An unknown error code leaves the reason empty, so the text ends after the colon.
		default:
			break;
	}
	String base_text;
	if (p_base != nullptr) {
		base_text = p_base->get_class() + p_base->get_script_text_suffix(false) + "::";
	}
	return "'" + base_text + String(p_method) + "': " + error_text;
}

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, p_error);
}

// Rebuilds the argument list the method itself was given, so that the index and count in the error
// match it: the caller's arguments without the unbound ones at the end, followed by the bound
// ones.
String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	Vector<Variant> bound;
	p_callable.fill_bound_arguments(bound);
	const int unbound = p_callable.get_unbound_arguments_count();
	// With fewer arguments than the callable drops, given would be negative and could not size the
	// array, so this case gets its own text.
	if (p_argcount - unbound < 0) {
		return "Callable unbinds " + String::num_int64_base10(unbound) + " arguments, but called with " + String::num_int64_base10(p_argcount);
	}
	// For example 3 arguments with 1 unbound and 2 bound give 2 passed on and 4 in all.
	const int given = p_argcount - unbound;
	Vector<const Variant *> argptrs;
	argptrs.resize(given + bound.size());
	for (int i = 0; i < given; i++) {
		argptrs.write[i] = p_argptrs[i];
	}
	for (int64_t i = 0; i < bound.size(); i++) {
		// These pointers lead into bound, which must neither change nor go away before the text is
		// built.
		argptrs.write[given + i] = &bound[i];
	}
	return get_call_error_text(p_callable.get_object(), p_callable.get_method(), argptrs.ptrw(), int(argptrs.size()), p_error);
}

// Declared beside print_line so that printing a Variant needs no Variant header there.
String stringify_variant(const Variant &p_variant) {
	return p_variant.stringify();
}

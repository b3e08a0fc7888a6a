// The constructor lists of the callable, signal and container types: CALLABLE, SIGNAL,
// DICTIONARY, ARRAY and the ten packed arrays, with the bodies of the typed-container kinds.
//
// Copies share: an Array or Dictionary built from one is the same body, a packed array gets
// a new holder whose vector shares the buffer until either side writes. The typed
// constructors always build a new container, typed first and then filled from the base by
// the containers' own assign, which converts or refuses (and reports) element by element.

#include "core/variant/variant_construct.h"

using variant_construct_internal::arg_names;

namespace {

// The three constructors of a packed array of element type E, and the Array's from it.
template <typename E>
void register_packed_array() {
	add_constructor<VariantConstructDefault<Vector<E>>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Vector<E>, Vector<E>>>(arg_names({ "from" }));
	add_constructor<VariantConstructPackedFromArray<E>>(arg_names({ "from" }));
}

// Calls F::template run<E>() for the element type of every packed array, in type order.
template <typename F>
void for_each_packed_element() {
	F::template run<uint8_t>();
	F::template run<int32_t>();
	F::template run<int64_t>();
	F::template run<float>();
	F::template run<double>();
	F::template run<String>();
	F::template run<Vector2>();
	F::template run<Vector3>();
	F::template run<Color>();
	F::template run<Vector4>();
}

struct RegisterArrayFromPacked {
	template <typename E>
	static void run() { add_constructor<VariantConstructArrayFromPacked<E>>(arg_names({ "from" })); }
};

struct RegisterPackedArray {
	template <typename E>
	static void run() { register_packed_array<E>(); }
};

bool is_string_like(const Variant *p_arg) {
	return p_arg->get_type() == Variant::STRING || p_arg->get_type() == Variant::STRING_NAME;
}

// The typed containers take the 32-bit element types as unsigned words: a value outside
// the 39 types is refused by their set_typed, never used as a table index.
uint32_t element_type(int64_t p_type) {
	return uint32_t(p_type);
}

} // namespace

void variant_construct_internal::register_container_constructors() {
	add_constructor<VariantConstructDefault<Callable>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Callable, Callable>>(arg_names({ "from" }));
	add_constructor<VariantConstructCallableFromMethod>(arg_names({ "object", "method" }));

	add_constructor<VariantConstructDefault<Signal>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Signal, Signal>>(arg_names({ "from" }));
	add_constructor<VariantConstructSignalFromName>(arg_names({ "object", "signal" }));

	add_constructor<VariantConstructDefault<Dictionary>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Dictionary, Dictionary>>(arg_names({ "from" }));
	add_constructor<VariantConstructTypedDictionary>(arg_names({ "base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script" }));

	add_constructor<VariantConstructDefault<Array>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Array, Array>>(arg_names({ "from" }));
	add_constructor<VariantConstructTypedArray>(arg_names({ "base", "type", "class_name", "script" }));
	for_each_packed_element<RegisterArrayFromPacked>();

	for_each_packed_element<RegisterPackedArray>();
}

// ---------------------------------------------------------------------------------------
// Typed Array
// ---------------------------------------------------------------------------------------

void VariantConstructTypedArray::construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
	if (p_args[0]->get_type() != Variant::ARRAY) {
		variant_construct_internal::refuse(r_error, 0, Variant::ARRAY);
		return;
	}
	if (p_args[1]->get_type() != Variant::INT) {
		variant_construct_internal::refuse(r_error, 1, Variant::INT);
		return;
	}
	if (!is_string_like(p_args[2])) {
		variant_construct_internal::refuse(r_error, 2, Variant::STRING_NAME);
		return;
	}
	const Array &base = *VariantInternal::get_array(p_args[0]);
	const uint32_t type = element_type(*VariantInternal::get_int(p_args[1]));
	r_base = Variant(Array(base, type, p_args[2]->operator StringName(), *p_args[3]));
}

void VariantConstructTypedArray::validated_construct(Variant *r_base, const Variant **p_args) {
	const Array &base = *VariantInternal::get_array(p_args[0]);
	const uint32_t type = element_type(*VariantInternal::get_int(p_args[1]));
	*r_base = Variant(Array(base, type, *VariantInternal::get_string_name(p_args[2]), *p_args[3]));
}

void VariantConstructTypedArray::ptr_construct(void *r_base, const void **p_args) {
	const Array base = *static_cast<const Array *>(p_args[0]);
	const uint32_t type = element_type(*static_cast<const int64_t *>(p_args[1]));
	new (r_base) Array(base, type, *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3]));
}

Variant::Type VariantConstructTypedArray::get_argument_type(int32_t p_arg) {
	static constexpr Variant::Type types[] = { Variant::ARRAY, Variant::INT, Variant::STRING_NAME, Variant::NIL };
	return p_arg >= 0 && p_arg < 4 ? types[p_arg] : Variant::NIL;
}

// ---------------------------------------------------------------------------------------
// Typed Dictionary
// ---------------------------------------------------------------------------------------

namespace {

Dictionary typed_dictionary(const Dictionary &p_base, int64_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script,
		int64_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	return Dictionary(p_base, element_type(p_key_type), p_key_class_name, p_key_script, element_type(p_value_type), p_value_class_name, p_value_script);
}

} // namespace

void VariantConstructTypedDictionary::construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
	// The arguments that must have exactly their declared type, in the order they are tested.
	static constexpr int32_t checked[] = { 0, 1, 2, 4, 5 };
	for (const int32_t arg : checked) {
		const Variant::Type expected = get_argument_type(arg);
		if (p_args[arg]->get_type() != expected) {
			variant_construct_internal::refuse(r_error, arg, expected);
			return;
		}
	}
	validated_construct(&r_base, p_args);
}

void VariantConstructTypedDictionary::validated_construct(Variant *r_base, const Variant **p_args) {
	*r_base = Variant(typed_dictionary(*VariantInternal::get_dictionary(p_args[0]),
			*VariantInternal::get_int(p_args[1]), *VariantInternal::get_string_name(p_args[2]), *p_args[3],
			*VariantInternal::get_int(p_args[4]), *VariantInternal::get_string_name(p_args[5]), *p_args[6]));
}

void VariantConstructTypedDictionary::ptr_construct(void *r_base, const void **p_args) {
	const Dictionary base = *static_cast<const Dictionary *>(p_args[0]);
	new (r_base) Dictionary(typed_dictionary(base,
			*static_cast<const int64_t *>(p_args[1]), *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3]),
			*static_cast<const int64_t *>(p_args[4]), *static_cast<const StringName *>(p_args[5]), *static_cast<const Variant *>(p_args[6])));
}

Variant::Type VariantConstructTypedDictionary::get_argument_type(int32_t p_arg) {
	static constexpr Variant::Type types[] = { Variant::DICTIONARY, Variant::INT, Variant::STRING_NAME, Variant::NIL, Variant::INT, Variant::STRING_NAME, Variant::NIL };
	return p_arg >= 0 && p_arg < 7 ? types[p_arg] : Variant::NIL;
}

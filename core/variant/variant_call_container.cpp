// The built-in methods of Array (50) and Dictionary (33).
//
// Nearly every method binds the container's own member: its constness decides the method's,
// and its 32-bit positions, counts and results are what scripts see (an INT argument keeps
// its low 32 bits, a 32-bit result widens by its own signedness). Only element access by
// index has bodies here: they take the full 64-bit index, so that an index beyond 32 bits
// is reported as out of bounds instead of wrapping onto a valid element, and a negative
// index is an error rather than a count from the end.

#include "core/variant/variant_call.h"

namespace {

using ArrayBase = BuiltinBaseValue<Array>;
using DictionaryBase = BuiltinBaseValue<Dictionary>;

// The index check's expressions are what its report shows, hence the pointer.
Variant container_array_get(const Array &p_self, int64_t p_index) {
	const Array *p_instance = &p_self;
	ERR_FAIL_INDEX_V(p_index, p_instance->size(), Variant());
	return p_instance->get(int32_t(p_index));
}

// Array's element store applies the typed-array and read-only checks.
void container_array_set(Array &p_self, int64_t p_index, const Variant &p_value) {
	Array *p_instance = &p_self;
	ERR_FAIL_INDEX(p_index, p_instance->size());
	p_instance->set(int32_t(p_index), p_value);
}

Vector<Variant> container_defaults(std::initializer_list<Variant> p_values) {
	Vector<Variant> values;
	for (const Variant &value : p_values) {
		values.push_back(value);
	}
	return values;
}

template <typename Kind>
void container_bind(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<Kind>(p_name, Vector<String>(), p_defaults);
}

template <auto F>
void bind_array_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	container_bind<BuiltinMethod<ArrayBase, F>>(p_name, p_defaults);
}

template <auto F>
void bind_dictionary_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	container_bind<BuiltinMethod<DictionaryBase, F>>(p_name, p_defaults);
}

// A body taking the array first that changes it.
template <auto F>
using ArrayMutatingBody = BuiltinMethodBody<ArrayBase, decltype(F), F, 0>;

} // namespace

void variant_call_internal::register_dictionary_methods() {
	bind_dictionary_method<&Dictionary::size>("size");
	bind_dictionary_method<&Dictionary::is_empty>("is_empty");
	bind_dictionary_method<&Dictionary::clear>("clear");
	bind_dictionary_method<&Dictionary::assign>("assign");
	bind_dictionary_method<&Dictionary::sort>("sort");
	bind_dictionary_method<&Dictionary::merge>("merge", container_defaults({ false }));
	bind_dictionary_method<&Dictionary::merged>("merged", container_defaults({ false }));
	bind_dictionary_method<&Dictionary::has>("has");
	bind_dictionary_method<&Dictionary::has_all>("has_all");
	bind_dictionary_method<&Dictionary::find_key>("find_key");
	bind_dictionary_method<&Dictionary::erase>("erase");
	bind_dictionary_method<&Dictionary::hash>("hash");
	bind_dictionary_method<&Dictionary::keys>("keys");
	bind_dictionary_method<&Dictionary::values>("values");
	bind_dictionary_method<&Dictionary::duplicate>("duplicate", container_defaults({ false }));
	bind_dictionary_method<&Dictionary::get>("get", container_defaults({ Variant() }));
	bind_dictionary_method<&Dictionary::get_or_add>("get_or_add", container_defaults({ Variant() }));
	bind_dictionary_method<&Dictionary::set>("set");
	bind_dictionary_method<&Dictionary::is_typed>("is_typed");
	bind_dictionary_method<&Dictionary::is_typed_key>("is_typed_key");
	bind_dictionary_method<&Dictionary::is_typed_value>("is_typed_value");
	bind_dictionary_method<&Dictionary::is_same_typed>("is_same_typed");
	bind_dictionary_method<&Dictionary::is_same_typed_key>("is_same_typed_key");
	bind_dictionary_method<&Dictionary::is_same_typed_value>("is_same_typed_value");
	bind_dictionary_method<&Dictionary::get_typed_key_builtin>("get_typed_key_builtin");
	bind_dictionary_method<&Dictionary::get_typed_value_builtin>("get_typed_value_builtin");
	bind_dictionary_method<&Dictionary::get_typed_key_class_name>("get_typed_key_class_name");
	bind_dictionary_method<&Dictionary::get_typed_value_class_name>("get_typed_value_class_name");
	bind_dictionary_method<&Dictionary::get_typed_key_script>("get_typed_key_script");
	bind_dictionary_method<&Dictionary::get_typed_value_script>("get_typed_value_script");
	bind_dictionary_method<&Dictionary::make_read_only>("make_read_only");
	bind_dictionary_method<&Dictionary::is_read_only>("is_read_only");
	bind_dictionary_method<&Dictionary::recursive_equal>("recursive_equal");
}

void variant_call_internal::register_array_methods() {
	bind_array_method<&Array::size>("size");
	bind_array_method<&Array::is_empty>("is_empty");
	bind_array_method<&Array::clear>("clear");
	bind_array_method<&Array::hash>("hash");
	bind_array_method<&Array::assign>("assign");
	bind_array_method<&container_array_get>("get");
	container_bind<ArrayMutatingBody<&container_array_set>>("set");
	// append is push_back under a second name: the same kind, so the same three entries.
	bind_array_method<&Array::push_back>("push_back");
	bind_array_method<&Array::push_front>("push_front");
	bind_array_method<&Array::push_back>("append");
	bind_array_method<&Array::append_array>("append_array");
	bind_array_method<&Array::resize>("resize");
	bind_array_method<&Array::insert>("insert");
	bind_array_method<&Array::remove_at>("remove_at");
	bind_array_method<&Array::fill>("fill");
	bind_array_method<&Array::erase>("erase");
	bind_array_method<&Array::front>("front");
	bind_array_method<&Array::back>("back");
	bind_array_method<&Array::pick_random>("pick_random");
	bind_array_method<&Array::find>("find", container_defaults({ 0 }));
	bind_array_method<&Array::find_custom>("find_custom", container_defaults({ 0 }));
	bind_array_method<&Array::rfind>("rfind", container_defaults({ -1 }));
	bind_array_method<&Array::rfind_custom>("rfind_custom", container_defaults({ -1 }));
	bind_array_method<&Array::count>("count");
	bind_array_method<&Array::has>("has");
	bind_array_method<&Array::pop_back>("pop_back");
	bind_array_method<&Array::pop_front>("pop_front");
	bind_array_method<&Array::pop_at>("pop_at");
	bind_array_method<&Array::sort>("sort");
	bind_array_method<&Array::sort_custom>("sort_custom");
	bind_array_method<&Array::shuffle>("shuffle");
	bind_array_method<&Array::bsearch>("bsearch", container_defaults({ true }));
	bind_array_method<&Array::bsearch_custom>("bsearch_custom", container_defaults({ true }));
	bind_array_method<&Array::reverse>("reverse");
	bind_array_method<&Array::duplicate>("duplicate", container_defaults({ false }));
	bind_array_method<&Array::slice>("slice", container_defaults({ INT32_MAX, 1, false }));
	bind_array_method<&Array::filter>("filter");
	bind_array_method<&Array::map>("map");
	bind_array_method<&Array::reduce>("reduce", container_defaults({ Variant() }));
	bind_array_method<&Array::any>("any");
	bind_array_method<&Array::all>("all");
	bind_array_method<&Array::max>("max");
	bind_array_method<&Array::min>("min");
	bind_array_method<&Array::is_typed>("is_typed");
	bind_array_method<&Array::is_same_typed>("is_same_typed");
	bind_array_method<&Array::get_typed_builtin>("get_typed_builtin");
	bind_array_method<&Array::get_typed_class_name>("get_typed_class_name");
	bind_array_method<&Array::get_typed_script>("get_typed_script");
	bind_array_method<&Array::make_read_only>("make_read_only");
	bind_array_method<&Array::is_read_only>("is_read_only");
}

// MethodBind: the fields and operations every bind shares; the argument filling that every
// fixed-argument bind's call() runs before it converts and calls.

#include "core/object/method_bind.h"

#include <atomic>

namespace {
// Ids of binds in creation order. Binds are made while classes register, under the
// engine-wide lock, but a bind made elsewhere must not race it.
std::atomic<int32_t> last_method_id{ 0 };
} // namespace

// Ids count up from 0, since fetch_add returns the value before the increment. Relaxed order is
// enough because the atomic only hands out distinct numbers and publishes no other data.
MethodBind::MethodBind() :
	method_id(last_method_id.fetch_add(1, std::memory_order_relaxed)) {}

MethodBind::~MethodBind() {
	if (argument_types != nullptr) {
		memdelete_arr(argument_types);
	}
}

// Starts numbering at 0 again. Binds that already exist keep their ids, so one made after this can
// share an id with one still alive.
void MethodBind::_reset_method_id_counter() {
	last_method_id.store(0, std::memory_order_relaxed);
}

// The count is cached here because the argument arithmetic below reads it, so the two must change
// together.
void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
	default_arguments = p_defargs;
	default_argument_count = int32_t(default_arguments.size());
}

// Defaults belong to the last arguments. With 5 arguments and 2 defaults, argument 3 gives index
// 0, argument 4 gives index 1, and argument 2 gives -1, which has none.
bool MethodBind::has_default_argument(int32_t p_arg) const {
	const int32_t index = p_arg - (argument_count - default_argument_count);
	return index >= 0 && index < default_argument_count;
}

Variant MethodBind::get_default_argument(int32_t p_arg) const {
	const int32_t index = p_arg - (argument_count - default_argument_count);
	if (index < 0 || index >= default_argument_count) {
		return Variant();
	}
	return default_arguments[index];
}

// Index -1, which the type tables use for the return value, is refused here with an empty
// PropertyInfo.
PropertyInfo MethodBind::get_argument_info(int32_t p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
	return argument_type_info_at(p_argument);
}

// Must run from a derived constructor, once the data that argument_type_at() reads is in place:
// during MethodBind's own constructor the derived override cannot be reached yet.
void MethodBind::generate_argument_types(int32_t p_count) {
	// Set before the loop below, because a fixed bind's argument_type_at() checks its index
	// against this count.
	set_argument_count(p_count);
	if (argument_types != nullptr) {
		memdelete_arr(argument_types);
	}
	argument_types = memnew_arr(Variant::Type, size_t(p_count) + 1);
	if (argument_types == nullptr) {
		return; // Reported by the allocation; the type queries answer NIL.
	}
	// Slot 0 holds the return type (index -1) and argument i sits in slot i + 1, hence the extra
	// element allocated.
	for (int32_t i = -1; i < p_count; i++) {
		argument_types[i + 1] = argument_type_at(i);
	}
}

// Rebuilds the signature as a MethodInfo and hashes that. The method's name is not filled in, so
// it cannot affect the result.
uint32_t MethodBind::get_hash() const {
	MethodInfo info;
	info.return_val = get_return_info();
	info.flags = hint_flags;
	if (is_const()) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg()) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	if (is_static()) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	for (int32_t i = 0; i < get_argument_count(); i++) {
		info.arguments.push_back(get_argument_info(i));
	}
	info.default_arguments = default_arguments;
	return info.compatibility_hash();
}

// Copies pointers, not values. Those for omitted arguments point into default_arguments, so r_args
// must have argument_count slots and must not be used after the defaults are replaced.
bool MethodBind::_fill_arguments(const Variant **p_args, int32_t p_arg_count, const Variant **r_args, Callable::CallError &r_error) const {
	r_error.error = Callable::CallError::CALL_OK;
	const int32_t required = argument_count - default_argument_count;
	if (p_arg_count < required) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = argument_count;
		return false;
	}
	// Extra arguments are ignored.
	const int32_t given = MIN(p_arg_count, argument_count);
	for (int32_t i = 0; i < given; i++) {
		r_args[i] = p_args[i];
	}
	// With 4 arguments, 2 defaults and 3 given, required is 2, so argument 3 takes
	// default_arguments[1].
	for (int32_t i = given; i < argument_count; i++) {
		r_args[i] = &default_arguments[i - required];
	}
	return true;
}

// --- Fixed-argument binds ------------------------------------------------------------------

MethodBindFixed::MethodBindFixed(const Variant::Type *p_types, const TypeInfoFunc *p_infos, int32_t p_argument_count, bool p_returns) :
	types(p_types), infos(p_infos) {
	set_returns(p_returns);
	// Reads types through argument_type_at(), which the initializer list has already set.
	generate_argument_types(p_argument_count);
}

// Both tables keep the return value at index 0, and an index outside the arguments falls back to
// it.
Variant::Type MethodBindFixed::argument_type_at(int32_t p_arg) const {
	if (p_arg >= 0 && p_arg < get_argument_count()) {
		return types[p_arg + 1];
	}
	return types[0];
}

PropertyInfo MethodBindFixed::argument_type_info_at(int32_t p_arg) const {
	if (p_arg >= 0 && p_arg < get_argument_count()) {
		return infos[p_arg + 1]();
	}
	return infos[0]();
}

// The instance is checked first, so a null object is reported even when arguments are missing too,
// and r_args stays unwritten.
bool MethodBindFixed::_prepare_call(const Object *p_object, bool p_static, const Variant **p_args, int32_t p_arg_count, const Variant **r_args, Callable::CallError &r_error) const {
	if (!p_static && p_object == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return false;
	}
	return _fill_arguments(p_args, p_arg_count, r_args, r_error);
}

// --- Variable-argument binds ---------------------------------------------------------------

MethodBindVarArgCommon::MethodBindVarArgCommon(const MethodInfo &p_info, bool p_return_nil_is_variant, const PropertyInfo &p_result_info, bool p_returns) :
	method_info(p_info), result_info(p_result_info) {
	if (p_return_nil_is_variant) {
		method_info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	set_returns(p_returns);
	generate_argument_types(int32_t(method_info.arguments.size()));
}

// Writes r_error only on failure; the caller cannot rely on it being set to CALL_OK here.
bool MethodBindVarArgCommon::_check_instance(const Object *p_object, Callable::CallError &r_error) {
	if (p_object == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return false;
	}
	return true;
}

Variant::Type MethodBindVarArgCommon::argument_type_at(int32_t p_arg) const {
	return argument_type_info_at(p_arg).type;
}

// Index -1 answers with result_info, not with method_info.return_val, which the constructor may
// have flagged separately.
PropertyInfo MethodBindVarArgCommon::argument_type_info_at(int32_t p_arg) const {
	if (p_arg < 0) {
		return result_info;
	}
	if (p_arg < int32_t(method_info.arguments.size())) {
		return method_info.arguments.get(p_arg);
	}
	// Past the declared arguments anything is accepted: index 5 of a method declaring 2 becomes
	// "arg_5", a NIL type flagged as meaning any Variant.
	return PropertyInfo(Variant::NIL, "arg_" + String::num_int64(p_arg), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
}

// Reports an error and leaves r_ret untouched.
void MethodBindVarArgCommon::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	(void)p_object;
	(void)p_args;
	(void)r_ret;
	ERR_FAIL_MSG("Validated call can't be used with vararg methods. This is a bug.");
}

void MethodBindVarArgCommon::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	(void)p_object;
	(void)p_args;
	(void)r_ret;
	ERR_FAIL_MSG("ptrcall can't be used with vararg methods. This is a bug.");
}

// --- Type descriptions ---------------------------------------------------------------------

PropertyInfo method_bind_internal::enumeration(const char *p_declared_name, bool p_bitfield) {
	const String declared(p_declared_name);
	const PackedStringArray parts = declared.split("::");
	// Keeps the last two parts, joined by a dot: "A::B::C" becomes "B.C", while a name without
	// "::" stays as it is.
	const String qualified = parts.size() >= 2 ? parts[parts.size() - 2] + "." + parts[parts.size() - 1] : declared;
	const uint32_t usage = PROPERTY_USAGE_DEFAULT | (p_bitfield ? PROPERTY_USAGE_CLASS_IS_BITFIELD : PROPERTY_USAGE_CLASS_IS_ENUM);
	return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), usage, StringName(qualified));
}

PropertyInfo method_bind_internal::object(const char *p_class) {
	return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, StringName(p_class));
}

// Unlike object(), the class travels in the hint string, under the resource type hint.
PropertyInfo method_bind_internal::resource(const char *p_class) {
	return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, String(p_class));
}

// The usage flag is what distinguishes a value of any type from no value, since both have type
// NIL.
PropertyInfo method_bind_internal::variant() {
	return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
}

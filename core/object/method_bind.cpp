// MethodBind: the fields and operations every bind shares; the argument filling that every
// fixed-argument bind's call() runs before it converts and calls.

#include "core/object/method_bind.h"

#include <atomic>

namespace {
// Ids of binds in creation order. Binds are made while classes register, under the
// engine-wide lock, but a bind made elsewhere must not race it.
std::atomic<int32_t> last_method_id{ 0 };
} // namespace

MethodBind::MethodBind() :
	method_id(last_method_id.fetch_add(1, std::memory_order_relaxed)) {}

MethodBind::~MethodBind() {
	if (argument_types != nullptr) {
		memdelete_arr(argument_types);
	}
}

void MethodBind::_reset_method_id_counter() {
	last_method_id.store(0, std::memory_order_relaxed);
}

void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
	default_arguments = p_defargs;
	default_argument_count = int32_t(default_arguments.size());
}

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

PropertyInfo MethodBind::get_argument_info(int32_t p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
	return argument_type_info_at(p_argument);
}

void MethodBind::generate_argument_types(int32_t p_count) {
	set_argument_count(p_count);
	if (argument_types != nullptr) {
		memdelete_arr(argument_types);
	}
	argument_types = memnew_arr(Variant::Type, size_t(p_count) + 1);
	if (argument_types == nullptr) {
		return; // Reported by the allocation; the type queries answer NIL.
	}
	for (int32_t i = -1; i < p_count; i++) {
		argument_types[i + 1] = argument_type_at(i);
	}
}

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
	for (int32_t i = given; i < argument_count; i++) {
		r_args[i] = &default_arguments[i - required];
	}
	return true;
}

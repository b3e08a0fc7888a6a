// Bound and unbound callables: argument forwarding and the counting through nested wrappers.

#include "core/variant/callable_bind.h"

#include "core/variant/call_arguments.h"

namespace {

// Counts are 32-bit, but an unbind count can be anything up to the largest int: sums of
// counts through a chain saturate instead of overflowing.
int clamp_count(int64_t p_count) {
	// Callers do their arithmetic in 64 bits and narrow only here. Two nested unbinds of
	// 2147483647 add up to 4294967294 and come out as 2147483647, where a 32-bit sum would
	// overflow.
	return int(CLAMP(p_count, int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

// -1, 0 or 1 as the first callable orders before, with or after the second.
int order_of(const Callable &p_a, const Callable &p_b) {
	// Only a strict order is available, so a tie shows as neither side being less. The less
	// functions need to see that tie before they compare their own counts.
	if (p_a < p_b) {
		return -1;
	}
	return p_b < p_a ? 1 : 0;
}

// The given arguments followed by the bound ones.
void append_binds(CallArguments &r_arguments, const Variant **p_arguments, int p_argcount, const Vector<Variant> &p_binds) {
	for (int i = 0; i < p_argcount; i++) {
		// Only pointers are stored, for both halves of the list, so the caller's values and the
		// bound vector must stay in place until the call returns.
		r_arguments[i] = p_arguments[i];
	}
	for (int i = 0; i < int(p_binds.size()); i++) {
		r_arguments[p_argcount + i] = &p_binds[i];
	}
}

} // namespace

// --- CallableCustomWrapper -----------------------------------------------------------------

uint32_t CallableCustomWrapper::hash() const {
	// The bound arguments and the dropped count take no part, so wrappers that compare equal hash
	// alike when their wrapped callables do. Wrappers of one callable with different counts
	// collide, and the equal functions tell them apart.
	return callable.hash();
}

String CallableCustomWrapper::get_as_text() const {
	return String(callable);
}

bool CallableCustomWrapper::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomWrapper::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomWrapper::get_object() const {
	return callable.get_object_id();
}

const Callable *CallableCustomWrapper::get_comparison_base() const {
	// A wrapped wrapper answers in the same way, so the query descends the whole chain. The result
	// can point into a member of one of these wrappers and must not be kept beyond its lifetime.
	return callable.get_comparison_base();
}

// --- CallableCustomBind --------------------------------------------------------------------

bool CallableCustomBind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	// The casts are unchecked: both callables must already be known to be of this kind, which is
	// established by comparing their equal functions. The same holds for the less functions.
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	return a->callable == b->callable && a->binds.size() == b->binds.size();
}

bool CallableCustomBind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	const int order = order_of(a->callable, b->callable);
	return order != 0 ? order < 0 : a->binds.size() < b->binds.size();
}

CallableCustom::CompareEqualFunc CallableCustomBind::get_equal_function() const {
	return &_equal_func;
}

CallableCustom::CompareLessFunc CallableCustomBind::get_less_function() const {
	return &_less_func;
}

void CallableCustomBind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// In nested binds the outer arguments come first: with a bound first and b bound on top, a
	// call with x becomes x, b here and x, b, a in the wrapped bind.
	CallArguments arguments(p_argcount + int(binds.size()));
	append_binds(arguments, p_arguments, p_argcount, binds);
	// The error record is passed on unchanged, so an argument index in it can refer to a bound
	// argument that the caller never gave.
	callable.callp(arguments.ptr(), arguments.size(), r_return_value, r_call_error);
}

Error CallableCustomBind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	CallArguments arguments(p_argcount + int(binds.size()));
	append_binds(arguments, p_arguments, p_argcount, binds);
	return callable.rpcp(p_peer_id, arguments.ptr(), arguments.size(), r_call_error);
}

int CallableCustomBind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	if (!r_is_valid) {
		return 0;
	}
	return clamp_count(int64_t(count) - binds.size());
}

int CallableCustomBind::get_bound_arguments_count() const {
	// The wrapped unbinds consume our arguments from the end. For bind(a), unbind(1), bind(b, c)
	// the wrapped chain reports one bound and one dropped, so the total is 1 + (2 - 1) = 2.
	return clamp_count(int64_t(callable.get_bound_arguments_count()) + MAX(int64_t(0), binds.size() - callable.get_unbound_arguments_count()));
}

void CallableCustomBind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	Vector<Variant> wrapped_binds;
	callable.fill_bound_arguments(wrapped_binds);
	const int wrapped_unbinds = callable.get_unbound_arguments_count();
	if (wrapped_binds.is_empty() && wrapped_unbinds == 0) {
		// With nothing bound or dropped further down, our own list is already the answer.
		r_arguments = binds;
		return;
	}
	// The wrapped callable's unbinds drop the last of our arguments; the first ones reach
	// the target, ahead of the wrapped callable's own.
	const int64_t reaching = MAX(int64_t(0), binds.size() - wrapped_unbinds);
	if (reaching == 0) {
		r_arguments = wrapped_binds;
		return;
	}
	// For bind(a), unbind(1), bind(b, c) one of our two arguments survives, and the result is b,
	// a.
	r_arguments.resize(reaching + wrapped_binds.size());
	// The write pointer is taken after the resize, which may move the storage.
	Variant *w = r_arguments.ptrw();
	for (int64_t i = 0; i < reaching; i++) {
		w[i] = binds[i];
	}
	for (int64_t i = 0; i < wrapped_binds.size(); i++) {
		w[reaching + i] = wrapped_binds[i];
	}
}

int CallableCustomBind::get_unbound_arguments_count() const {
	// Our arguments sit at the end of the list, so the wrapped unbinds drop them before any of the
	// caller's. With unbind(3) below a bind of one argument, two of the caller's are still
	// dropped.
	return int(MAX(int64_t(0), callable.get_unbound_arguments_count() - binds.size()));
}

CallableCustomBind::CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds) :
	CallableCustomWrapper(p_callable), binds(p_binds) {}

CallableCustomBind::~CallableCustomBind() {}

// --- CallableCustomUnbind ------------------------------------------------------------------

bool CallableCustomUnbind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	// Unbinding a different number from the same callable gives a different callable.
	return a->callable == b->callable && a->argcount == b->argcount;
}

bool CallableCustomUnbind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	const int order = order_of(a->callable, b->callable);
	return order != 0 ? order < 0 : a->argcount < b->argcount;
}

CallableCustom::CompareEqualFunc CallableCustomUnbind::get_equal_function() const {
	return &_equal_func;
}

CallableCustom::CompareLessFunc CallableCustomUnbind::get_less_function() const {
	return &_less_func;
}

void CallableCustomUnbind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// Without this check the wrapped callable would receive a negative count. The return value is
	// left as the caller passed it.
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return;
	}
	// The dropped arguments are at the end, so the same pointer array serves with a shorter count:
	// five arguments with two dropped pass on the first three.
	callable.callp(p_arguments, p_argcount - argcount, r_return_value, r_call_error);
}

Error CallableCustomUnbind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	// The failure is given twice here, in the error record and as the returned code.
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return ERR_UNCONFIGURED;
	}
	return callable.rpcp(p_peer_id, p_arguments, p_argcount - argcount, r_call_error);
}

int CallableCustomUnbind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	if (!r_is_valid) {
		return 0;
	}
	// The caller must supply the dropped arguments as well: a target taking two behind unbind(1)
	// takes three.
	return clamp_count(int64_t(count) + argcount);
}

int CallableCustomUnbind::get_bound_arguments_count() const {
	// Arguments are dropped before the wrapped callable appends its own, so this unbind can't
	// remove any that are bound below it.
	return callable.get_bound_arguments_count();
}

void CallableCustomUnbind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	callable.fill_bound_arguments(r_arguments);
}

int CallableCustomUnbind::get_unbound_arguments_count() const {
	// Nested drops add up, less what a bind between them absorbs: unbind(3), a bind of one
	// argument, then unbind(1) gives 2 + 1 = 3.
	return clamp_count(int64_t(callable.get_unbound_arguments_count()) + argcount);
}

CallableCustomUnbind::CallableCustomUnbind(const Callable &p_callable, int p_argcount) :
	CallableCustomWrapper(p_callable), argcount(p_argcount) {}

CallableCustomUnbind::~CallableCustomUnbind() {}

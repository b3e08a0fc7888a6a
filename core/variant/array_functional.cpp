// Array: searching, ordering, random picks and the methods that call a Callable per element.
//
// Equality here is the String-like key equality, so a String finds a StringName of the same
// text (unlike `erase`). Order is the Variant OP_LESS operator through one helper, so `sort`,
// `bsearch`, `min` and `max` follow whatever the operator table holds; a pair of types
// without an evaluator is unordered (false both ways), which SortArray tolerates because its
// scans are bounded.
//
// Callables may run arbitrary code, including code that changes this very array. So each one
// gets a copy of the element (never a reference into the storage, which the call could
// reallocate), the loops read the size again before every step, and `sort_custom` and
// `bsearch_custom` work on storage of their own that no call can free under them.

#include "core/variant/array.h"

#include "core/math/math_funcs.h"
#include "core/templates/sort_array.h"
#include "core/variant/array_body.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

namespace {

// The order of `sort` and `bsearch`: OP_LESS, false when the pair has no evaluator. OP_LESS
// never refuses its operands, so the cell's validated entry gives what Variant::evaluate
// would, without building and moving a result Variant per comparison. The cell of the last
// pair of types is kept: arrays mostly hold one type, and the table lookup is out of line.
struct VariantLessComparator {
	mutable Variant::Type cached_left = Variant::VARIANT_MAX;
	mutable Variant::Type cached_right = Variant::VARIANT_MAX;
	mutable Variant::ValidatedOperatorEvaluator cached_less = nullptr;

	bool operator()(const Variant &p_left, const Variant &p_right) const {
		const Variant::Type left_type = p_left.get_type();
		const Variant::Type right_type = p_right.get_type();
		if (left_type != cached_left || right_type != cached_right) {
			cached_less = Variant::get_validated_operator_evaluator(Variant::OP_LESS, left_type, right_type);
			cached_left = left_type;
			cached_right = right_type;
		}
		if (cached_less == nullptr) {
			return false;
		}
		Variant result = false;
		cached_less(&p_left, &p_right, &result);
		return result.get_type() == Variant::BOOL ? *VariantInternal::get_bool(&result) : result.booleanize();
	}
};

// OP_LESS of two INTs and of two FLOATs, read in place: what their cells compute, for the
// arrays that hold nothing else.
struct ArraySortIntLess {
	bool operator()(const Variant &p_left, const Variant &p_right) const {
		return *VariantInternal::get_int(&p_left) < *VariantInternal::get_int(&p_right);
	}
};

struct ArraySortFloatLess {
	bool operator()(const Variant &p_left, const Variant &p_right) const {
		return *VariantInternal::get_float(&p_left) < *VariantInternal::get_float(&p_right);
	}
};

// The one type every element has, or VARIANT_MAX for a mix.
Variant::Type array_sort_common_type(const Variant *p_elements, int64_t p_count) {
	const Variant::Type type = p_elements[0].get_type();
	for (int64_t i = 1; i < p_count; i++) {
		if (p_elements[i].get_type() != type) {
			return Variant::VARIANT_MAX;
		}
	}
	return type;
}

// Calls the method with the arguments into r_result. On a failed call answers false with the
// report's message for the named method in r_failure.
bool call_method(const char *p_method, const Callable &p_callable, const Variant **p_arguments, int p_count, Variant &r_result, String &r_failure) {
	Callable::CallError err;
	r_result = Variant();
	p_callable.callp(p_arguments, p_count, r_result, err);
	if (err.error == Callable::CallError::CALL_OK) {
		return true;
	}
	r_failure = String("Error calling method from '") + p_method + "': " +
			Variant::get_callable_error_text(p_callable, p_arguments, p_count, err) + ".";
	return false;
}

// The same with one element, of which the method gets a copy.
bool call_with_element(const char *p_method, const Callable &p_callable, const Variant &p_element, Variant &r_result, String &r_failure) {
	const Variant element = p_element;
	const Variant *arguments[1] = { &element };
	return call_method(p_method, p_callable, arguments, 1, r_result, r_failure);
}

// The first index at which the value may be inserted keeping the order: before the elements
// equal to it, or after them.
template <typename Less>
int32_t binary_search(const Vector<Variant> &p_elements, const Variant &p_value, bool p_before, const Less &p_less) {
	const Variant *elements = p_elements.ptr();
	int64_t lo = 0;
	int64_t hi = p_elements.size();
	while (lo < hi) {
		const int64_t mid = (lo + hi) / 2;
		const bool go_right = p_before ? p_less(elements[mid], p_value) : !p_less(p_value, elements[mid]);
		if (go_right) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return int32_t(lo);
}

// rfind's start: negative counts from the end, and anything out of range starts at the end.
int32_t reverse_start(int32_t p_from, int32_t p_size) {
	int64_t from = p_from;
	if (from < 0) {
		from += p_size;
	}
	if (from < 0 || from >= p_size) {
		from = p_size - 1;
	}
	return int32_t(from);
}

} // namespace

// --- Searches ---

int32_t Array::find(const Variant &p_value, int32_t p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);
	if (p_from < 0) {
		return -1;
	}
	for (int32_t i = p_from; i < _p->array.size(); i++) {
		if (StringLikeVariantComparator::compare(_p->array[i], value)) {
			return i;
		}
	}
	return -1;
}

int32_t Array::rfind(const Variant &p_value, int32_t p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);
	for (int32_t i = reverse_start(p_from, size()); i >= 0; i--) {
		if (StringLikeVariantComparator::compare(_p->array[i], value)) {
			return i;
		}
	}
	return -1;
}

int32_t Array::find_custom(const Callable &p_callable, int32_t p_from) const {
	int32_t ret = -1;
	if (p_from < 0 || _p->array.is_empty()) {
		return ret;
	}
	for (int32_t i = p_from; i < _p->array.size(); i++) {
		Variant res;
		String failure;
		if (!call_with_element("find_custom", p_callable, _p->array[i], res, failure)) {
			ERR_FAIL_V_MSG(ret, failure);
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, ret,
				"Error on method from 'find_custom': Return type of callable must be boolean.");
		if (res.booleanize()) {
			return i;
		}
	}
	return ret;
}

int32_t Array::rfind_custom(const Callable &p_callable, int32_t p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	for (int32_t i = reverse_start(p_from, size()); i >= 0; i--) {
		// A call may have shrunk the array below the index this loop keeps.
		if (i >= _p->array.size()) {
			continue;
		}
		Variant res;
		String failure;
		if (!call_with_element("rfind_custom", p_callable, _p->array[i], res, failure)) {
			ERR_FAIL_V_MSG(-1, failure);
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1,
				"Error on method from 'rfind_custom': Return type of callable must be boolean.");
		if (res.booleanize()) {
			return i;
		}
	}
	return -1;
}

int32_t Array::count(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);
	int32_t amount = 0;
	for (int32_t i = 0; i < _p->array.size(); i++) {
		if (StringLikeVariantComparator::compare(_p->array[i], value)) {
			amount++;
		}
	}
	return amount;
}

bool Array::has(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);
	return find(value, 0) != -1;
}

int32_t Array::bsearch(const Variant &p_value, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
	return binary_search(_p->array, value, p_before, VariantLessComparator());
}

int32_t Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);
	// Our own handle on the storage: the comparator may change the array meanwhile.
	const Vector<Variant> elements = _p->array;
	return binary_search(elements, value, p_before, CallableComparator{ p_callable });
}

// --- Order and randomness ---

void Array::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return;
	}
	// No script code runs here, so the storage may be sorted in place.
	Variant *elements = _p->array.ptrw();
	const int64_t count = _p->array.size();
	switch (array_sort_common_type(elements, count)) {
		case Variant::INT: {
			SortArray<Variant, ArraySortIntLess> sorter;
			sorter.sort(elements, count);
		} break;
		case Variant::FLOAT: {
			SortArray<Variant, ArraySortFloatLess> sorter;
			sorter.sort(elements, count);
		} break;
		default: {
			SortArray<Variant, VariantLessComparator> sorter;
			sorter.sort(elements, count);
		} break;
	}
}

void Array::sort_custom(const Callable &p_callable) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return;
	}
	// The comparator may change or clear the array: sort a private copy of the elements, so
	// that no call can free the storage being sorted, and store the result afterwards.
	Vector<Variant> elements = _p->array;
	SortArray<Variant, CallableComparator, true> sorter{ CallableComparator{ p_callable } };
	sorter.sort(elements.ptrw(), elements.size());
	_p->array = elements;
}

void Array::shuffle() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int64_t n = _p->array.size();
	if (n < 2) {
		return;
	}
	Variant *data = _p->array.ptrw();
	for (int64_t i = n - 1; i >= 1; i--) {
		const int64_t j = int64_t(Math::rand() % uint32_t(i + 1));
		SWAP(data[i], data[j]);
	}
}

Variant Array::pick_random() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[int32_t(Math::rand() % uint32_t(_p->array.size()))];
}

// --- Functional methods ---

Array Array::filter(const Callable &p_callable) const {
	Vector<Variant> kept;
	for (int32_t i = 0; i < _p->array.size(); i++) {
		Variant res;
		String failure;
		const Variant element = _p->array[i]; // Kept: the call may remove it from the array.
		if (!call_with_element("filter", p_callable, element, res, failure)) {
			ERR_FAIL_V_MSG(Array(), failure);
		}
		if (res.booleanize()) {
			kept.push_back(element);
		}
	}
	Array result;
	result._p->typed = _p->typed;
	result._p->array = kept;
	return result;
}

Array Array::map(const Callable &p_callable) const {
	Vector<Variant> mapped;
	for (int32_t i = 0; i < _p->array.size(); i++) {
		Variant res;
		String failure;
		if (!call_with_element("map", p_callable, _p->array[i], res, failure)) {
			ERR_FAIL_V_MSG(Array(), failure);
		}
		mapped.push_back(res);
	}
	Array result;
	result._p->array = mapped;
	return result;
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accumulator) const {
	Variant ret = p_accumulator;
	int32_t start = 0;
	if (ret.hash_compare(Variant()) && !_p->array.is_empty()) {
		ret = _p->array[0];
		start = 1;
	}
	for (int32_t i = start; i < _p->array.size(); i++) {
		const Variant element = _p->array[i];
		const Variant *arguments[2] = { &ret, &element };
		Variant res;
		String failure;
		if (!call_method("reduce", p_callable, arguments, 2, res, failure)) {
			ERR_FAIL_V_MSG(Variant(), failure);
		}
		ret = res;
	}
	return ret;
}

bool Array::any(const Callable &p_callable) const {
	for (int32_t i = 0; i < _p->array.size(); i++) {
		Variant res;
		String failure;
		if (!call_with_element("any", p_callable, _p->array[i], res, failure)) {
			ERR_FAIL_V_MSG(false, failure);
		}
		if (res.booleanize()) {
			return true;
		}
	}
	return false;
}

bool Array::all(const Callable &p_callable) const {
	for (int32_t i = 0; i < _p->array.size(); i++) {
		Variant res;
		String failure;
		if (!call_with_element("all", p_callable, _p->array[i], res, failure)) {
			ERR_FAIL_V_MSG(false, failure);
		}
		if (!res.booleanize()) {
			return false;
		}
	}
	return true;
}

namespace {

// The element that wins every comparison "element OP extreme"; NIL when a pair has no
// evaluator.
Variant extreme(const Vector<Variant> &p_elements, Variant::Operator p_op) {
	if (p_elements.is_empty()) {
		return Variant();
	}
	Variant best = p_elements[0];
	for (int64_t i = 1; i < p_elements.size(); i++) {
		Variant result;
		bool valid = false;
		Variant::evaluate(p_op, p_elements[i], best, result, valid);
		if (!valid) {
			return Variant();
		}
		if (result.booleanize()) {
			best = p_elements[i];
		}
	}
	return best;
}

} // namespace

Variant Array::min() const {
	return extreme(_p->array, Variant::OP_LESS);
}

Variant Array::max() const {
	return extreme(_p->array, Variant::OP_GREATER);
}

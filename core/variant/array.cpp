// Array: the shared body, the handle's sharing and release, element access, editing,
// read-only state, slicing, duplication, equality, order and hash. Typing and `assign` are
// in array_typed.cpp.

#include "core/variant/array.h"

#include "core/os/memory.h"
#include "core/templates/murmur3.h"
#include "core/variant/array_body.h"
#include "core/variant/container_path.h"
#include "core/variant/container_values.h"
#include "core/variant/variant_internal.h"

namespace {

// Takes one count on a body, unless it is being destroyed (count 0) or the count would
// wrap to 0.
bool take_body(SafeNumeric<uint32_t> &p_count) {
	return p_count.conditional_increment() != 0;
}

// The slot an access with a bad index returns: NIL again at every such access, and what is
// written to it is lost.
Variant &bad_index_slot(ArrayBody *p_body) {
	if (p_body->bad_index == nullptr) {
		p_body->bad_index = memnew(Variant);
	}
	*p_body->bad_index = Variant();
	return *p_body->bad_index;
}

// Writes through the scratch slots (the read-only slot, the bad-index slot) are refused by
// being lost, but what was written stays in the slot until the next access. When that is the
// array itself (ro[0] = ro) and every handle is gone, the slot's reference is the last one
// and would keep the body alive forever; let it go. Only non-const access writes the slots,
// and an array is not written from two threads at once, so the slot is read here while no
// other thread may write it.
void release_self_references(ArrayBody *p_body) {
	Variant *slots[] = { p_body->read_only, p_body->bad_index };
	for (Variant *slot : slots) {
		if (slot != nullptr && slot->get_type() == Variant::ARRAY && VariantInternal::get_array(slot)->id() == p_body) {
			// Cleared through a local copy: the copy's release frees the body, slot included.
			const Variant last = *slot;
			*slot = Variant();
			return;
		}
	}
}

const Variant &nil_value() {
	static const Variant nil;
	return nil;
}

} // namespace

void Array::_ref(const Array &p_from) const {
	ArrayBody *_fp = p_from._p;
	ERR_FAIL_NULL(_fp);
	if (_fp == _p) {
		return;
	}
	const bool success = take_body(_fp->refcount);
	ERR_FAIL_COND(!success);
	_unref();
	_p = _fp;
}

void Array::_unref() const {
	if (_p == nullptr) {
		return;
	}
	ArrayBody *body = _p;
	_p = nullptr;
	const uint32_t left = body->refcount.decrement();
	if (left == 1) {
		release_self_references(body);
	} else if (left == 0) {
		if (body->read_only != nullptr) {
			memdelete(body->read_only);
			body->read_only = nullptr;
		}
		if (body->bad_index != nullptr) {
			memdelete(body->bad_index);
			body->bad_index = nullptr;
		}
		memdelete(body);
	}
}

Array::Array() {
	_p = memnew(ArrayBody);
}

Array::Array(const Array &p_from) {
	_ref(p_from);
	if (unlikely(_p == nullptr)) {
		// The source's body was being destroyed: never leave a handle without a body.
		_p = memnew(ArrayBody);
	}
}

Array::~Array() {
	_unref();
}

Array &Array::operator=(const Array &p_array) {
	if (this != &p_array) {
		_ref(p_array);
	}
	return *this;
}

const Array &Array::get_empty_read_only() {
	static const Array empty = []() {
		Array array;
		array.make_read_only();
		return array;
	}();
	return empty;
}

uint32_t Array::get_reference_count() const {
	return _p->refcount.get();
}

// ---------------------------------------------------------------------------------------
// Element access
// ---------------------------------------------------------------------------------------

Array::Iterator Array::begin() {
	return Iterator(_p->array.ptrw(), _p->read_only);
}

Array::Iterator Array::end() {
	return Iterator(_p->array.ptrw() + _p->array.size(), _p->read_only);
}

Array::ConstIterator Array::begin() const {
	return ConstIterator(_p->array.ptr(), nullptr);
}

Array::ConstIterator Array::end() const {
	return ConstIterator(_p->array.ptr() + _p->array.size(), nullptr);
}

int32_t Array::size() const {
	return int32_t(_p->array.size());
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

Variant &Array::operator[](int32_t p_index) {
	ERR_FAIL_INDEX_V(p_index, _p->array.size(), bad_index_slot(_p));
	if (unlikely(_p->read_only != nullptr)) {
		*_p->read_only = _p->array[p_index];
		return *_p->read_only;
	}
	return _p->array.write[p_index];
}

// A const reference cannot write, so a read-only array hands out its elements directly: a
// copy through the shared scratch slot would be a data race between readers and would
// change a reference the caller still holds.
const Variant &Array::operator[](int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, _p->array.size(), nil_value());
	return _p->array[p_index];
}

Variant Array::get(int32_t p_index) const {
	return operator[](p_index);
}

void Array::set(int32_t p_index, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (!_p->typed.is_typed()) {
		ERR_FAIL_INDEX(p_index, _p->array.size());
		_p->array.set(p_index, p_value);
		return;
	}
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "set"));
	ERR_FAIL_INDEX(p_index, _p->array.size());
	_p->array.set(p_index, value);
}

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](0);
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](size() - 1);
}

// ---------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (!_p->typed.is_typed()) {
		// Vector::push_back copies a value that lives in this very array before it grows.
		_p->array.push_back(p_value);
		return;
	}
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
	_p->array.push_back(std::move(value));
}

void Array::push_front(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (!_p->typed.is_typed()) {
		_p->array.insert(0, p_value);
		return;
	}
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
	_p->array.insert(0, value);
}

void Array::append_array(const Array &p_array) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	// Shares the other's storage; only a typed array writes (converts) into its copy.
	Vector<Variant> validated_array = p_array._p->array;
	if (_p->typed.type != Variant::NIL) {
		for (int64_t i = 0; i < validated_array.size(); ++i) {
			ERR_FAIL_COND(!_p->typed.validate(validated_array.write[i], "append_array"));
		}
	}
	_p->array.append_array(validated_array);
}

Error Array::insert(int32_t p_pos, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const int64_t new_size = _p->array.size() + 1;
	if (!_p->typed.is_typed()) {
		ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
		return _p->array.insert(p_pos, p_value);
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
	return _p->array.insert(p_pos, value);
}

void Array::remove_at(int32_t p_index) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_INDEX(p_index, size());
	_p->array.remove_at(p_index);
}

void Array::erase(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (!_p->typed.is_typed()) {
		_p->array.erase(p_value);
		return;
	}
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "erase"));
	_p->array.erase(value);
}

Error Array::resize(int32_t p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const int64_t old_size = _p->array.size();
	const Error err = _p->array.resize(p_new_size);
	if (err != OK) {
		return err;
	}
	const Variant::Type type = Variant::Type(_p->typed.type);
	if (type != Variant::NIL && type != Variant::OBJECT && p_new_size > old_size) {
		// One default each: container elements must not share one body.
		Variant *elements = _p->array.ptrw();
		for (int64_t i = old_size; i < p_new_size; i++) {
			elements[i] = container_type_default(type);
		}
	}
	return OK;
}

void Array::fill(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (!_p->typed.is_typed()) {
		_p->array.fill(p_value); // Vector::fill holds its own copy of the value.
		return;
	}
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "fill"));
	_p->array.fill(value);
}

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.clear();
}

void Array::reverse() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.reverse();
}

Variant Array::pop_back() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int64_t last = _p->array.size() - 1;
	// Moved out, not copied: the storage is made private first, so no other array sees it.
	Variant value = std::move(_p->array.ptrw()[last]);
	_p->array.resize(last);
	return value;
}

Variant Array::pop_front() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const Variant value = _p->array[0];
	_p->array.remove_at(0);
	return value;
}

Variant Array::pop_at(int32_t p_pos) {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	if (p_pos < 0) {
		p_pos += size();
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size(), Variant(),
			"The calculated index " + String::num_int64_base10(p_pos) + " is out of bounds (the array has " + String::num_int64_base10(_p->array.size()) +
					" elements). Leaving the array untouched and returning `null`.");
	const Variant value = _p->array[p_pos];
	_p->array.remove_at(p_pos);
	return value;
}

// ---------------------------------------------------------------------------------------
// Read-only state, slices and duplicates
// ---------------------------------------------------------------------------------------

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

Array Array::slice(int32_t p_begin, int32_t p_end, int32_t p_step, bool p_deep) const {
	Array result;
	result._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

	const int64_t s = size();
	if (s == 0 || (p_begin < -s && p_step < 0) || (p_begin >= s && p_step > 0)) {
		return result;
	}
	// An end of -s - 1 becomes -1, so that a negative step can run down to index 0.
	int64_t begin = CLAMP(int64_t(p_begin), -s, s - 1);
	int64_t end = CLAMP(int64_t(p_end), -s - 1, s);
	if (begin < 0) {
		begin += s;
	}
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
	ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

	const int64_t span = end - begin;
	const int64_t result_size = span / p_step + (span % p_step != 0 ? 1 : 0);
	if (result.resize(int32_t(result_size)) != OK) {
		return result;
	}
	const Variant *source = _p->array.ptr();
	Variant *target = result._p->array.ptrw();
	for (int64_t k = 0; k < result_size; k++) {
		const Variant &element = source[begin + k * p_step];
		target[k] = p_deep ? container_duplicate_value(element, true, 0) : element;
	}
	return result;
}

Array Array::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0);
}

Array Array::recursive_duplicate(bool p_deep, int p_recursion_count) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;
	if (unlikely(p_recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return new_arr;
	}
	if (!p_deep) {
		new_arr._p->array = _p->array;
		return new_arr;
	}
	const ContainerPath path(ContainerPath::DUPLICATE, _p);
	if (unlikely(path.is_cycle())) {
		if (path.take_report()) {
			ERR_PRINT("Max recursion reached");
		}
		return new_arr;
	}
	const int64_t element_count = _p->array.size();
	if (new_arr._p->array.resize(element_count) != OK) {
		return new_arr;
	}
	const Variant *source = _p->array.ptr();
	Variant *target = new_arr._p->array.ptrw();
	for (int64_t i = 0; i < element_count; i++) {
		target[i] = container_duplicate_value(source[i], true, p_recursion_count + 1);
	}
	return new_arr;
}

// ---------------------------------------------------------------------------------------
// Equality, order and hash
// ---------------------------------------------------------------------------------------

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
	if (_p == p_array._p) {
		return true;
	}
	const Vector<Variant> &a = _p->array;
	const Vector<Variant> &b = p_array._p->array;
	if (a.size() != b.size()) {
		return false;
	}
	if (unlikely(p_recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return true;
	}
	p_recursion_count++;
	for (int64_t i = 0; i < a.size(); i++) {
		if (!a[i].hash_compare(b[i], p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

uint32_t Array::recursive_hash(int p_recursion_count) const {
	if (unlikely(p_recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}
	const ContainerPath path(ContainerPath::HASH, _p);
	if (unlikely(path.is_cycle())) {
		if (path.take_report()) {
			ERR_PRINT("Max recursion reached");
		}
		return 0;
	}
	uint32_t h = hash_murmur3_one_32(Variant::ARRAY);
	p_recursion_count++;
	const Vector<Variant> &elements = _p->array; // Read through const: no private copy.
	for (const Variant &element : elements) {
		h = hash_murmur3_one_32(element.recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}

int32_t Array::_compare(const Array &p_array, int p_recursion_count) const {
	if (_p == p_array._p) {
		return 0;
	}
	if (unlikely(p_recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}
	const Vector<Variant> &a = _p->array;
	const Vector<Variant> &b = p_array._p->array;
	const int64_t common = MIN(a.size(), b.size());
	for (int64_t i = 0; i < common; i++) {
		const Variant &left = a[i];
		const Variant &right = b[i];
		if (left.get_type() == Variant::ARRAY && right.get_type() == Variant::ARRAY) {
			// Both directions in one walk: asking "less" twice per level would double the
			// work at every level of nesting.
			const int32_t order = VariantInternal::get_array(&left)->_compare(*VariantInternal::get_array(&right), p_recursion_count + 1);
			if (order != 0) {
				return order;
			}
			continue;
		}
		if (left < right) {
			return -1;
		}
		if (right < left) {
			return 1;
		}
	}
	return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Array: the shared body and the handle's sharing, release, element access, equality and
// hash.

#include "core/variant/array.h"

#include "core/os/memory.h"
#include "core/templates/murmur3.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

struct ArrayBody {
	SafeNumeric<uint32_t> refcount{ 1 }; // Handles sharing the body.
	Vector<Variant> array;
	// Non-null once the array is read-only: the scratch slot through which elements are
	// handed out.
	Variant *read_only = nullptr;
	ContainerTypeValidate typed;
};

namespace {

// Takes one count on a body, unless it is being destroyed (count 0) or the count would
// wrap to 0.
bool take_body(SafeNumeric<uint32_t> &p_count) {
	return p_count.conditional_increment() != 0;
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
	if (_p->refcount.decrement() == 0) {
		if (_p->read_only != nullptr) {
			memdelete(_p->read_only);
			_p->read_only = nullptr;
		}
		memdelete(_p);
	}
	_p = nullptr;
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

int32_t Array::size() const {
	return int32_t(_p->array.size());
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

void Array::clear() {
	_p->array.clear();
}

Error Array::resize(int32_t p_new_size) {
	ERR_FAIL_COND_V(p_new_size < 0, ERR_INVALID_PARAMETER);
	return _p->array.resize(p_new_size);
}

void Array::push_back(const Variant &p_value) {
	_p->array.push_back(p_value);
}

Variant Array::get(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, _p->array.size(), Variant());
	return _p->array[p_index];
}

void Array::set(int32_t p_index, const Variant &p_value) {
	ERR_FAIL_INDEX(p_index, _p->array.size());
	_p->array.set(p_index, p_value);
}

Variant &Array::operator[](int32_t p_index) {
	return _p->array.write[p_index];
}

const Variant &Array::operator[](int32_t p_index) const {
	return _p->array[p_index];
}

uint32_t Array::get_reference_count() const {
	return _p->refcount.get();
}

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
	uint32_t h = hash_murmur3_one_32(Variant::ARRAY);
	p_recursion_count++;
	for (const Variant &element : _p->array) {
		h = hash_murmur3_one_32(element.recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}

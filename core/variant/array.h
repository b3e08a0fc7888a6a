#pragma once
// Array: the shared container of Variants. An Array is a handle on a reference-counted body
// (ArrayBody) that holds the elements in copy-on-write storage; copying or assigning an
// Array shares the body, so every handle sees the others' changes. A default-constructed
// Array has a body of its own: it is never a null handle.
//
// The body also carries the read-only scratch slot and the element-type record of typed
// arrays; the operations that use them (typed checks, read-only state, searching, sorting,
// duplication) arrive with the rest of the Array API and build on the handle here.
//
// Threads: the body's count is atomic and a copy taken while another thread drops the last
// reference is refused (the handle keeps its previous body), so handles sharing one body may
// be copied and released on different threads. The elements are not locked.

#include <cstdint>

#include "core/os/error_list.h"

class Variant;
struct ArrayBody;

class Array {
	mutable ArrayBody *_p = nullptr;

	// Shares another handle's body (refused, with a report, when it is being destroyed).
	void _ref(const Array &p_from) const;
	// Drops this handle's count; the last one frees the body and its elements.
	void _unref() const;

public:
	int32_t size() const;
	bool is_empty() const;
	void clear();
	// New elements are NIL.
	Error resize(int32_t p_new_size);
	void push_back(const Variant &p_value);
	// Reported and NIL (or ignored) for an index out of range.
	Variant get(int32_t p_index) const;
	void set(int32_t p_index, const Variant &p_value);
	// Writable element access; the index must be in range.
	Variant &operator[](int32_t p_index);
	const Variant &operator[](int32_t p_index) const;

	// Elementwise equality (hash_compare, NaN unequal to NaN); nesting deeper than 100 levels
	// is reported and answers equal.
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;
	uint32_t recursive_hash(int p_recursion_count) const;
	uint32_t hash() const { return recursive_hash(0); }
	bool operator==(const Array &p_array) const { return recursive_equal(p_array, 0); }
	bool operator!=(const Array &p_array) const { return !recursive_equal(p_array, 0); }
	// True when both handles share one body.
	bool is_same_instance(const Array &p_array) const { return _p == p_array._p; }
	// The body's address: identifies the shared array.
	const void *id() const { return _p; }
	// The number of handles sharing the body.
	uint32_t get_reference_count() const;

	Array &operator=(const Array &p_array);
	Array(const Array &p_from);
	Array();
	~Array();
};

static_assert(sizeof(Array) == sizeof(void *), "Array is one pointer to its body");

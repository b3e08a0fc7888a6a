#pragma once
// Array: the shared container of Variants. An Array is a handle on a reference-counted body
// (ArrayBody) that holds the elements in copy-on-write storage; copying or assigning an
// Array shares the body (one atomic increment, never a copy of the elements), so every
// handle sees the others' changes. A default-constructed Array has a body of its own: it is
// never a null handle. A shallow duplicate is a new body sharing the element storage until
// either side writes.
//
// Typed arrays: a body may be given an element type once, while it is empty and has a single
// handle. Every value stored or searched for is then checked on a private copy first
// (ContainerTypeValidate): an INT becomes a FLOAT in a FLOAT array, a StringName a String in a
// String array, and anything else of the wrong type is refused with two reports, the
// check's and the method's.
//
// Read-only arrays: make_read_only() gives the body a scratch slot for good. Writers then
// refuse with "Array is in read-only state.", and reads hand out copies through that one
// slot, so a write through a returned reference is lost and a later read changes what an
// earlier reference shows. `assign` is the exception: it replaces the elements of a
// read-only array as of any other.
//
// Threads: the body's count is atomic and a copy taken while another thread drops the last
// reference is refused (the handle keeps its previous body), so handles sharing one body may
// be copied and released on different threads. The elements and the scratch slots are not
// locked: one array must not be changed by one thread while another uses it.

#include <cstdint>

#include "core/os/error_list.h"

class Variant;
class StringName;
class Callable;
struct ArrayBody;
struct ContainerElementType;

class Array {
	mutable ArrayBody *_p = nullptr;

	// Shares another handle's body (refused, with a report, when it is being destroyed).
	void _ref(const Array &p_from) const;
	// Drops this handle's count; the last one frees the body and its elements.
	void _unref() const;
	// The order of two arrays (negative, 0, positive), nested arrays compared at the next
	// depth.
	int32_t _compare(const Array &p_array, int p_recursion_count) const;

public:
	// An element position that yields the element, or on a read-only array its copy in the
	// scratch slot (so writes through the writable form are lost). A template only so that
	// its bodies are compiled where Variant is complete.
	template <typename V>
	class IteratorOf {
		V *element_ptr = nullptr;
		Variant *read_only = nullptr;

	public:
		V &operator*() const {
			if (read_only != nullptr) {
				*read_only = *element_ptr;
				return *read_only;
			}
			return *element_ptr;
		}
		V *operator->() const { return &operator*(); }
		IteratorOf &operator++() {
			element_ptr++;
			return *this;
		}
		IteratorOf &operator--() {
			element_ptr--;
			return *this;
		}
		bool operator==(const IteratorOf &p_other) const { return element_ptr == p_other.element_ptr; }
		bool operator!=(const IteratorOf &p_other) const { return element_ptr != p_other.element_ptr; }
		operator IteratorOf<const V>() const { return IteratorOf<const V>(element_ptr, read_only); }

		IteratorOf() {}
		IteratorOf(V *p_element, Variant *p_read_only) :
			element_ptr(p_element), read_only(p_read_only) {}
	};
	typedef IteratorOf<Variant> Iterator;
	typedef IteratorOf<const Variant> ConstIterator;

	// The writable forms make the element storage private first.
	Iterator begin();
	Iterator end();
	ConstIterator begin() const;
	ConstIterator end() const;

	int32_t size() const;
	bool is_empty() const;

	// Element access. A read-only array hands out a copy in its scratch slot (writes to it are
	// lost). An index out of range is reported and yields a NIL scratch value instead.
	Variant &operator[](int32_t p_index);
	const Variant &operator[](int32_t p_index) const;
	// A copy of the element; NIL (reported) out of range.
	Variant get(int32_t p_index) const;
	// Checks a copy of the value with "set" and stores it.
	void set(int32_t p_index, const Variant &p_value);
	// Copies of the first and last elements; an empty array reports and gives NIL.
	Variant front() const;
	Variant back() const;

	// Editing. Each refuses on a read-only array; each value is checked on a private copy.
	void push_back(const Variant &p_value);
	void push_front(const Variant &p_value);
	// Appends every element of the other array, or none when one of them is refused.
	void append_array(const Array &p_array);
	// Before the element at the position, 0 to size (a negative position is refused, not
	// counted from the end). OK, ERR_LOCKED or ERR_INVALID_PARAMETER.
	Error insert(int32_t p_pos, const Variant &p_value);
	void remove_at(int32_t p_index);
	// Removes the first element structurally equal to the value (NaN equal to NaN).
	void erase(const Variant &p_value);
	// New elements are NIL, or the element type's default in a typed array (NIL for
	// objects); each new container element is a container of its own.
	Error resize(int32_t p_new_size);
	// Every element becomes the value (containers in it are shared, not copied).
	void fill(const Variant &p_value);
	void clear();
	void reverse();
	// Remove and return an element; NIL without a report for an empty array.
	Variant pop_back();
	Variant pop_front();
	// A negative position counts from the end; out of range is reported and gives NIL.
	Variant pop_at(int32_t p_pos);
	// Replaces the elements by the other's, converted to this array's element type; on any
	// refusal this array is left as it was. Ignores the read-only state.
	void assign(const Array &p_array);

	// Typing: once, on an empty, unshared, writable, untyped body. A class name only with
	// OBJECT. The script argument is kept for the script-typed arrays that come with scripts.
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	void set_typed(const ContainerElementType &p_element_type);
	bool is_typed() const;
	// Element type and class both identical.
	bool is_same_typed(const Array &p_array) const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	// An OBJECT holding the required script; holding null when there is none.
	Variant get_typed_script() const;
	ContainerElementType get_typed() const;

	// For good: there is no way back, but a duplicate is writable.
	void make_read_only();
	bool is_read_only() const;

	// The elements from begin (included) to end (excluded) every step elements; negative
	// bounds count from the end, a negative step walks down. Typed like this array; deep
	// duplicates the elements.
	Array slice(int32_t p_begin, int32_t p_end = 0x7FFFFFFF, int32_t p_step = 1, bool p_deep = false) const;

	// --- Search, order and functional methods (array_functional.cpp) ---
	// Values searched for are checked on a private copy first. Equality is the String-like
	// key equality (a String finds a StringName of the same text). Order is the Variant
	// OP_LESS operator; pairs without an evaluator are unordered. Each callable gets a copy
	// of the element, and a failed call is reported and ends the method with its failure
	// value.

	// From `from` upwards (a negative `from` finds nothing); -1 when absent.
	int32_t find(const Variant &p_value, int32_t p_from = 0) const;
	// From `from` downwards (a negative `from` counts from the end); -1 when absent.
	int32_t rfind(const Variant &p_value, int32_t p_from = -1) const;
	// The first element, from `from` upwards, for which the method returns true; a result
	// that is not a bool is reported and answers -1.
	int32_t find_custom(const Callable &p_callable, int32_t p_from = 0) const;
	int32_t rfind_custom(const Callable &p_callable, int32_t p_from = -1) const;
	int32_t count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;
	// Insertion index in an array sorted ascending: before the equal elements when
	// p_before, after them otherwise.
	int32_t bsearch(const Variant &p_value, bool p_before = true) const;
	// The same with the method as the "less than" (called with two elements).
	int32_t bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;
	// In place, ascending; refused on a read-only array.
	void sort();
	// In place by the method as "less than". A method that is no consistent order is
	// reported; every element is still present exactly once afterwards.
	void sort_custom(const Callable &p_callable);
	// Through the engine's global random source; refused on a read-only array.
	void shuffle();
	// A copy of an element drawn from the global random source; reported NIL when empty.
	Variant pick_random() const;
	// The elements for which the method returns true; typed like this array.
	Array filter(const Callable &p_callable) const;
	// The method's results, one per element; untyped.
	Array map(const Callable &p_callable) const;
	// Folds the method (accumulator, element) over the elements; a NIL accumulator starts
	// with the first element.
	Variant reduce(const Callable &p_callable, const Variant &p_accumulator) const;
	// Whether the method returns true for some element / for every element.
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;
	// The smallest / largest element (the earlier one on ties); NIL when empty or when two
	// elements cannot be compared.
	Variant min() const;
	Variant max() const;

	// A new writable array typed like this one; deep duplicates nested containers.
	Array duplicate(bool p_deep = false) const;
	Array recursive_duplicate(bool p_deep, int p_recursion_count) const;

	// Elementwise equality (hash_compare, NaN unequal to NaN); nesting deeper than 100 levels
	// is reported and answers equal.
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;
	uint32_t recursive_hash(int p_recursion_count) const;
	uint32_t hash() const { return recursive_hash(0); }
	bool operator==(const Array &p_array) const { return recursive_equal(p_array, 0); }
	bool operator!=(const Array &p_array) const { return !recursive_equal(p_array, 0); }
	// Lexicographic; elements of different types order by type id, nesting deeper than 100
	// levels is reported and answers false.
	bool operator<(const Array &p_array) const { return _compare(p_array, 0) < 0; }
	bool operator<=(const Array &p_array) const { return !(p_array < *this); }
	bool operator>(const Array &p_array) const { return p_array < *this; }
	bool operator>=(const Array &p_array) const { return !(*this < p_array); }

	// True when both handles share one body.
	bool shares_body(const Array &p_array) const { return _p == p_array._p; }
	bool is_same_instance(const Array &p_array) const { return _p == p_array._p; }
	// The body's address: identifies the shared array.
	const void *id() const { return _p; }
	// The number of handles sharing the body.
	uint32_t get_reference_count() const;

	// The process's one empty read-only array, made on first use and released at exit;
	// copies share its body.
	static const Array &get_empty_read_only();

	Array &operator=(const Array &p_array);
	Array(const Array &p_from);
	// A new array typed with the arguments (see set_typed), then given the base's elements
	// through assign.
	Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array();
	~Array();
};

static_assert(sizeof(Array) == sizeof(void *), "Array is one pointer to its body");

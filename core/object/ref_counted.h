#pragma once
// RefCounted: the base of objects whose lifetime is governed by counted references; Ref<T>,
// the counted handle that holds them; and WeakRef, which names an object by its ObjectID
// only and hands out a new counted reference on request, or nothing once it is gone.
//
// Every holder (Ref, a Variant holding the object, a script variable) follows one protocol:
// a holder that takes the object from a plain pointer calls init_ref(), a holder that copies
// another holder's reference calls reference(), and a holder that lets go calls
// unreference() and, when that answers true, deletes the object through memdelete (whose
// pre-delete step may still cancel). A new object starts with count 1 although nobody holds
// it yet; the first init_ref() compensates once, so that from then on the count equals the
// number of holders. A count that has reached 0 never rises again, so a holder racing a
// deletion ends up holding nothing instead of reviving the object.
//
// Threads: both counts are atomic; the change reports (to script instances, extensions and
// instance bindings, once those exist) run on the thread that changed the count.

#include "core/object/object.h"
#include "core/templates/safe_refcount.h"

#include <atomic>

class RefCounted : public Object {
	VXCLASS(RefCounted, Object);

	SafeRefCount refcount;
	// 1 until the first holder's init_ref(), then 0 for good.
	std::atomic<uint32_t> refcount_init{ 1 };

public:
	// The first take of a holder that starts from a pointer; false when the object is dying.
	bool init_ref();
	// Takes one more reference; false when the object is already dying (count 0).
	bool reference();
	// Releases one reference; true when the caller must now delete the object.
	bool unreference();
	int32_t get_reference_count() const { return int32_t(refcount.get()); }
	// True while a holder holds the object, or while it is being deleted. An object that no
	// holder has taken yet answers false: deleting it leaves nobody with a dangling pointer.
	bool is_held() const;

	RefCounted();
};

template <typename T>
class Ref {
	T *reference = nullptr;

	// Shares another holder's object (taking a reference) and drops the current one.
	void _ref(const Ref &p_from) {
		if (p_from.reference == reference) {
			return;
		}
		T *taken = p_from.reference;
		if (taken != nullptr && !taken->reference()) {
			taken = nullptr;
		}
		unref();
		reference = taken;
	}

	// Takes an object from a pointer (first reference through init_ref) and drops the
	// current one.
	void _ref_pointer(T *p_ref) {
		if (p_ref == reference) {
			return;
		}
		T *taken = p_ref;
		if (taken != nullptr && !taken->init_ref()) {
			taken = nullptr;
		}
		unref();
		reference = taken;
	}

public:
	bool is_valid() const { return reference != nullptr; }
	bool is_null() const { return reference == nullptr; }
	T *ptr() const { return reference; }
	T *operator->() const { return reference; }
	T &operator*() const { return *reference; }

	bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	bool operator==(const Ref &p_ref) const { return reference == p_ref.reference; }
	bool operator!=(const Ref &p_ref) const { return reference != p_ref.reference; }
	bool operator<(const Ref &p_ref) const { return reference < p_ref.reference; }
	// Keys of hash tables by identity: the held object's address, hashed as pointers are.
	uint32_t hash() const { return HashMapHasherDefault::hash(reference); }

	// Releases the held object (deleting it when this was the last reference and the
	// pre-delete step agrees) and empties the handle.
	void unref() {
		if (reference != nullptr && reference->unreference()) {
			memdelete(reference);
		}
		reference = nullptr;
	}

	// Holds a new T.
	void instantiate() { _ref_pointer(memnew(T)); }

	Ref &operator=(const Ref &p_from) {
		_ref(p_from);
		return *this;
	}
	// From a handle of another class: holds the object when it is a T, else nothing.
	template <typename T_Other>
	Ref &operator=(const Ref<T_Other> &p_from) {
		_ref_pointer(Object::cast_to<T>(p_from.ptr()));
		return *this;
	}

	Ref(const Ref &p_from) { _ref(p_from); }
	template <typename T_Other>
	Ref(const Ref<T_Other> &p_from) { _ref_pointer(Object::cast_to<T>(p_from.ptr())); }
	Ref(T *p_reference) { _ref_pointer(p_reference); }
	Ref() {}
	~Ref() { unref(); }
};

class WeakRef : public RefCounted {
	VXCLASS(WeakRef, RefCounted);

	ObjectID ref; // The referenced object; null until set.

public:
	// NIL for an empty or stale identifier; an OBJECT holding nothing for a counted object
	// that is being deleted; else an OBJECT of the object (holding a reference when counted).
	Variant get_ref() const;
	void set_object(Object *p_object);
	void set_reference(const Ref<RefCounted> &p_reference);
};

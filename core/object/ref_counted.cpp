// RefCounted: the counting protocol.

#include "core/object/ref_counted.h"

#include "core/object/script_instance.h"

RefCounted::RefCounted() :
	Object(true) {
	refcount.init();
}

bool RefCounted::reference() {
	const uint32_t count = refcount.refval();
	if (count == 0) {
		return false; // Dying, or the count wrapped around.
	}
	if (count == 2) {
		// The native extension and the instance bindings hear of the second reference here
		// too once they exist.
		ScriptInstance *instance = get_script_instance();
		if (instance != nullptr) {
			instance->refcount_incremented();
		}
	}
	return true;
}

bool RefCounted::unreference() {
	// Read while this holder still counts: once the count is down, another thread's holder
	// may free the object at any moment, so an object without a script is not touched after
	// the decrement. (One with a script is still told of its last two references, as its
	// language needs; sharing such an object's last references across threads stays racy.)
	ScriptInstance *instance = get_script_instance();
	const uint32_t count = refcount.unrefval();
	bool die = count == 0;
	if (count <= 1 && instance != nullptr) {
		// The native extension and the instance bindings hear of the last two references here
		// too once they exist, and may keep the object alive as the script may.
		die = instance->refcount_decremented() && die;
	}
	return die;
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	// Undo the count the object was born with, exactly once even when two holders take it
	// at the same time.
	uint32_t expected = 1;
	if (refcount_init.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
		unreference();
	}
	return true;
}

bool RefCounted::is_held() const {
	return refcount_init.load(std::memory_order_acquire) == 0 || refcount.get() != 1;
}

Variant WeakRef::get_ref() const {
	if (ref.is_null()) {
		return Variant();
	}
	Object *object = ObjectDB::get_instance(ref);
	if (object == nullptr) {
		return Variant();
	}
	RefCounted *counted = Object::cast_to<RefCounted>(object);
	if (counted == nullptr) {
		return Variant(object);
	}
	// Hold it while the answer takes its own reference, so it cannot go in between.
	if (!counted->init_ref()) {
		return Variant(static_cast<Object *>(nullptr));
	}
	Variant result(object);
	if (counted->unreference()) {
		memdelete(counted);
	}
	return result;
}

void WeakRef::set_object(Object *p_object) {
	ref = p_object != nullptr ? p_object->get_instance_id() : ObjectID();
}

void WeakRef::set_reference(const Ref<RefCounted> &p_reference) {
	ref = p_reference.is_valid() ? p_reference->get_instance_id() : ObjectID();
}

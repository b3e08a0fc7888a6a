// RefCounted: the counting protocol.

#include "core/object/ref_counted.h"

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
		// The script instance, the native extension and the instance bindings hear of the
		// second reference here once they exist.
	}
	return true;
}

bool RefCounted::unreference() {
	const uint32_t count = refcount.unrefval();
	const bool die = count == 0;
	if (count <= 1) {
		// The script instance, the native extension and the instance bindings hear of the
		// last two references here once they exist, and may keep the object alive.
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

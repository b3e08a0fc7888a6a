// Object: instance bindings, the per-object slots in which native extensions keep their own
// wrapper of the object, keyed by the extension's token. The array is searched linearly
// (objects carry one or two bindings); its capacity is not stored but follows from the
// count: the smallest power of two not below it, so an append reallocates exactly when the
// count before it is 0 or a power of two. Freeing an entry shifts the rest down and never
// shrinks the array.

#include "core/object/object.h"

void Object::set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks) {
	ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
	if (_instance_bindings == nullptr) {
		_instance_bindings = static_cast<InstanceBinding *>(memalloc(sizeof(InstanceBinding)));
		*_instance_bindings = InstanceBinding();
	}
	// An array left empty by free_instance_binding keeps its memory but counts no entry:
	// counting the first one again keeps the new binding visible to lookups and freed by
	// the destructor.
	if (instance_binding_count == 0) {
		instance_binding_count = 1;
	}
	InstanceBinding &entry = _instance_bindings[0];
	entry.binding = p_binding;
	entry.free_callback = p_callbacks != nullptr ? p_callbacks->free_callback : nullptr;
	entry.reference_callback = p_callbacks != nullptr ? p_callbacks->reference_callback : nullptr;
	entry.token = p_token;
}

void *Object::get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks) {
	MutexLock lock(binding_lock);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token && _instance_bindings[i].binding != nullptr) {
			return _instance_bindings[i].binding;
		}
	}
	if (p_callbacks == nullptr) {
		return nullptr;
	}
	ERR_FAIL_NULL_V(p_callbacks->create_callback, nullptr);
	const uint32_t count = instance_binding_count;
	if (count == 0 || (count & (count - 1)) == 0) {
		const uint64_t capacity = next_power_of_2(uint64_t(count) + 1);
		_instance_bindings = static_cast<InstanceBinding *>(memrealloc(_instance_bindings, size_t(capacity) * sizeof(InstanceBinding)));
	}
	InstanceBinding &entry = _instance_bindings[count];
	entry = InstanceBinding();
	entry.free_callback = p_callbacks->free_callback;
	entry.reference_callback = p_callbacks->reference_callback;
	entry.token = p_token;
	entry.binding = p_callbacks->create_callback(p_token, this);
	instance_binding_count = count + 1;
	return entry.binding;
}

bool Object::has_instance_binding(void *p_token) {
	MutexLock lock(binding_lock);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			return true;
		}
	}
	return false;
}

void Object::free_instance_binding(void *p_token) {
	MutexLock lock(binding_lock);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		InstanceBinding &entry = _instance_bindings[i];
		if (entry.token != p_token) {
			continue;
		}
		if (entry.free_callback != nullptr) {
			entry.free_callback(entry.token, this, entry.binding);
		}
		for (uint32_t j = i + 1; j < instance_binding_count; j++) {
			_instance_bindings[j - 1] = _instance_bindings[j];
		}
		_instance_bindings[instance_binding_count - 1] = InstanceBinding();
		instance_binding_count--;
		return;
	}
}

void Object::_free_instance_bindings() {
	if (_instance_bindings == nullptr) {
		return;
	}
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		const InstanceBinding &entry = _instance_bindings[i];
		if (entry.free_callback != nullptr) {
			entry.free_callback(entry.token, this, entry.binding);
		}
	}
	memfree(_instance_bindings);
	_instance_bindings = nullptr;
	instance_binding_count = 0;
}

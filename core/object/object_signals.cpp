// Object's signals: user signals, connecting and disconnecting, emission and the clean-up of
// both sides of every connection when either object dies.
//
// Each connection is recorded twice: in the emitter's signal_map (keyed by the comparison
// base of the callable) and, when the callable has a target object, as a copy in the
// target's incoming_connections, whose element the slot keeps for direct removal. An
// emission works on a snapshot of the connections taken when it starts, so targets may
// connect, disconnect or even destroy the emitter while it runs.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include <new>

bool Object::Connection::operator<(const Connection &p_connection) const {
	if (signal == p_connection.signal) {
		return callable < p_connection.callable;
	}
	return signal < p_connection.signal;
}

Object::Connection::operator Variant() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = int64_t(flags);
	return d;
}

bool Object::_is_declared_signal(const StringName &p_signal) const {
	const Object *attached = get_script_object();
	if (attached != nullptr && get_script_hooks()->has_script_signal(attached, p_signal)) {
		return true;
	}
	return ClassDB::has_signal(get_class_name(), p_signal);
}

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	ERR_FAIL_COND_MSG(ClassDB::has_signal(get_class_name(), p_signal.name), vformat("User signal's name conflicts with a built-in signal of '%s'.", get_class_name()));
	ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), vformat("Trying to add already existing signal '%s'.", p_signal.name));
	SignalData data;
	data.user_signal = p_signal;
	signal_map.insert(p_signal.name, data);
}

bool Object::has_user_signal(const StringName &p_name) const {
	const SignalData *s = signal_map.getptr(p_name);
	return s != nullptr && !s->user_signal.name.is_empty();
}

void Object::_add_user_signal(const String &p_name, const Array &p_arguments) {
	MethodInfo mi;
	mi.name = p_name;
	for (int32_t i = 0; i < p_arguments.size(); i++) {
		const Dictionary d = p_arguments[i];
		PropertyInfo param;
		if (d.has("name")) {
			param.name = d["name"];
		}
		if (d.has("type")) {
			// A type code outside the enumeration would index the type tables out of range
			// wherever the description is read: such an argument stays untyped, reported.
			const int64_t type = d["type"];
			if (type >= 0 && type < Variant::VARIANT_MAX) {
				param.type = Variant::Type(type);
			} else {
				ERR_PRINT(vformat("Invalid type %d for argument '%s' of signal '%s'.", type, param.name, p_name));
			}
		}
		mi.arguments.push_back(param);
	}
	add_user_signal(mi);
	SignalData *s = signal_map.getptr(p_name);
	if (s != nullptr) {
		s->removable = true;
	}
}

void Object::_remove_user_signal(const StringName &p_name) {
	SignalData *s = signal_map.getptr(p_name);
	ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
	ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");
	_pin_emissions_of_this();
	for (const auto &slot : s->slot_map) {
		Object *target = slot.value.connection.callable.get_object();
		if (target != nullptr && slot.value.target_entry != nullptr) {
			target->incoming_connections.erase(slot.value.target_entry);
		}
	}
	signal_map.erase(p_name);
}

bool Object::has_signal(const StringName &p_name) const {
	return _is_declared_signal(p_name) || has_user_signal(p_name);
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	const Object *attached = get_script_object();
	if (attached != nullptr) {
		get_script_hooks()->get_script_signal_list(attached, p_signals);
	}
	ClassDB::get_signal_list(get_class_name(), p_signals);
	for (const auto &E : signal_map) {
		if (!E.value.user_signal.name.is_empty()) {
			p_signals->push_back(E.value.user_signal);
		}
	}
}

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s': the provided callable is null.", p_signal));
	if (p_callable.is_standard()) {
		ERR_FAIL_NULL_V_MSG(p_callable.get_object(), ERR_INVALID_PARAMETER,
				vformat("Cannot connect to '%s' to callable '%s': the callable object is null.", p_signal, p_callable));
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER,
				vformat("Cannot connect to '%s': the provided callable is not valid: '%s'.", p_signal, p_callable));
	}

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = _is_declared_signal(p_signal);
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER,
				vformat("In Object of type '%s': Attempt to connect nonexistent signal '%s' to callable '%s'.", get_class(), p_signal, p_callable));
		signal_map.insert(p_signal, SignalData());
		s = signal_map.getptr(p_signal);
	}

	const Callable &key = *p_callable.get_comparison_base();
	SignalData::Slot *existing = s->slot_map.getptr(key);
	if (existing != nullptr) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			existing->reference_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("Signal '%s' is already connected to given callable '%s' in that object.", p_signal, p_callable));
	}

	SignalData::Slot slot;
	slot.connection.signal = ::Signal(this, p_signal);
	slot.connection.callable = p_callable;
	slot.connection.flags = p_flags;
	Object *target = p_callable.get_object();
	if (target != nullptr) {
		slot.target_entry = target->incoming_connections.push_back(slot.connection);
	}
	slot.reference_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	s->slot_map.insert(key, slot);
	return OK;
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot disconnect from '%s': the provided callable is null.", p_signal));

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = _is_declared_signal(p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false,
				vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, p_callable));
	}
	ERR_FAIL_NULL_V_MSG(s, false, vformat("Disconnecting nonexistent signal '%s' in '%s'.", p_signal, to_string()));

	// The report names the lookup by the engine's documented text of this check.
	_ERR_CHECK(!s->slot_map.has(*p_callable.get_comparison_base()),
			_ERR_AT(_ERR_COND_TEXT("!s->slot_map.has(*p_callable.get_base_comparator())") _ERR_RET("false"),
					vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, p_callable), false, REPORT_ERROR),
			return false);

	// Copies: the caller's arguments may live inside the slot that is about to go.
	const Callable key = *p_callable.get_comparison_base();
	const StringName signal = p_signal;
	SignalData::Slot *slot = s->slot_map.getptr(key);
	if (!p_force) {
		slot->reference_count--;
		if (slot->reference_count > 0) {
			return false;
		}
	}

	_pin_emissions_of_this();
	if (slot->target_entry != nullptr) {
		Object *target = key.get_object();
		if (target != nullptr) {
			target->incoming_connections.erase(slot->target_entry);
		}
	}
	s->slot_map.erase(key);

	if (s->slot_map.is_empty() && ClassDB::has_signal(get_class_name(), signal)) {
		// Class signals keep an entry only while connected; user signals keep theirs.
		signal_map.erase(signal);
	}
	return true;
}

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot determine if connected to '%s': the provided callable is null.", p_signal));
	const SignalData *s = signal_map.getptr(p_signal);
	if (s != nullptr) {
		return s->slot_map.has(*p_callable.get_comparison_base());
	}
	if (_is_declared_signal(p_signal)) {
		return false;
	}
	ERR_FAIL_V_MSG(false, vformat("Nonexistent signal: '%s'.", p_signal));
}

bool Object::has_connections(const StringName &p_signal) const {
	const SignalData *s = signal_map.getptr(p_signal);
	if (s != nullptr) {
		return !s->slot_map.is_empty();
	}
	if (_is_declared_signal(p_signal)) {
		return false;
	}
	ERR_FAIL_V_MSG(false, vformat("Nonexistent signal: '%s'.", p_signal));
}

// An emission in progress on this thread, innermost first.
//
// The emission calls the connections as they stood when it began, but copying them would
// take two atomic reference operations per connection on every emission. So it keeps
// pointers to the slots' own callables instead (slot records never move) and copies them
// only when it must: whatever is about to destroy a slot of the emitter first "pins" the
// emitter's emissions on this thread, which then copy every callable they still need.
// A handler may also free a non-counted emitter: its destructor marks that emitter's
// emissions as over, so they stop touching it, without an identifier look-up (and its lock)
// after every call. Both rely on an object being emitted from, changed and freed on the
// thread that owns it.
struct Object::EmissionGuard {
	Object *emitter = nullptr;
	EmissionGuard *outer = nullptr;
	// Each connection's callable: a slot's own until pinned, then `owned`.
	const Callable **callables = nullptr;
	int32_t count = 0;
	Callable *owned = nullptr; // The pinned copies (heap), null until pinned.
	bool alive = true;		   // False once the emitter is freed.
};

namespace {

// Connections an emission snapshots on the stack; larger signals use one heap block.
constexpr int32_t EMISSION_LOCAL_SLOTS = 16;

// Per thread: an object is emitted from and freed on the thread that owns it.
thread_local Object::EmissionGuard *signal_emissions_on_thread = nullptr;

} // namespace

void Object::_end_emissions_of_this() {
	for (EmissionGuard *guard = signal_emissions_on_thread; guard != nullptr; guard = guard->outer) {
		if (guard->emitter == this) {
			guard->alive = false;
		}
	}
}

void Object::_pin_emissions_of_this() {
	for (EmissionGuard *guard = signal_emissions_on_thread; guard != nullptr; guard = guard->outer) {
		if (guard->emitter != this || guard->owned != nullptr || guard->count == 0) {
			continue;
		}
		guard->owned = static_cast<Callable *>(Memory::alloc_static(sizeof(Callable) * size_t(guard->count)));
		for (int32_t i = 0; i < guard->count; i++) {
			new (&guard->owned[i]) Callable(*guard->callables[i]);
			guard->callables[i] = &guard->owned[i];
		}
	}
}

void Object::notify_property_list_changed() {
	static const StringNameConstant property_list_changed("property_list_changed");
	emit_signalp(property_list_changed, nullptr, 0);
}

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (signals_blocked) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}
	SignalData *s = signal_map.getptr(p_name);
	if (s == nullptr) {
		return ERR_UNAVAILABLE;
	}

	// A counted emitter cannot go away under its own emission: it holds itself until the end.
	RefCounted *self_ref = nullptr;
	if (reference_counted) {
		RefCounted *rc = static_cast<RefCounted *>(this);
		if (rc->init_ref()) {
			self_ref = rc;
		}
	}

	// Bounded stack storage: an unbounded stack array could overflow the stack for a signal
	// with very many connections.
	const int32_t count = s->slot_map.size();
	const Callable *local_callables[EMISSION_LOCAL_SLOTS];
	uint32_t local_flags[EMISSION_LOCAL_SLOTS];
	void *heap_block = nullptr;
	const Callable **callables = local_callables;
	uint32_t *flags = local_flags;
	if (count > EMISSION_LOCAL_SLOTS) {
		heap_block = Memory::alloc_static((sizeof(Callable *) + sizeof(uint32_t)) * size_t(count));
		callables = static_cast<const Callable **>(heap_block);
		flags = reinterpret_cast<uint32_t *>(static_cast<unsigned char *>(heap_block) + sizeof(Callable *) * size_t(count));
	}
	EmissionGuard guard;
	guard.emitter = this;
	guard.callables = callables;
	uint32_t any_flags = 0;
	for (const auto &slot : s->slot_map) {
		callables[guard.count] = &slot.value.connection.callable;
		flags[guard.count] = slot.value.connection.flags;
		any_flags |= slot.value.connection.flags;
		guard.count++;
	}
	guard.outer = signal_emissions_on_thread;
	signal_emissions_on_thread = &guard;
	const int32_t taken = guard.count;

	// One-shot connections are gone before any target runs, so a target sees them removed.
	// (Each removal pins the snapshot first: read callables[i] afresh after any of them.)
	for (int32_t i = 0; (any_flags & CONNECT_ONE_SHOT) && i < taken; i++) {
		if (flags[i] & CONNECT_ONE_SHOT) {
			_disconnect(p_name, *callables[i], false);
		}
	}

	Error result = OK;
	for (int32_t i = 0; i < taken; i++) {
		if (flags[i] & CONNECT_DEFERRED) {
			if (!callables[i]->is_valid()) {
				continue;
			}
			// Without any queue there is nowhere to put the call: reported, not dereferenced.
			CallQueue *queue = MessageQueue::get_singleton();
			ERR_CONTINUE_MSG(queue == nullptr, "No deferred-call queue to take a deferred signal call.");
			queue->push_callablep(*callables[i], p_args, p_argcount, true);
			continue;
		}
		// A direct call may destroy a non-counted emitter: from then on it is not touched again.
		if (guard.alive) {
			emitting = true;
		}
		Callable::CallError ce;
		// Detached: the handler may disconnect this very connection, destroying the slot's
		// callable while the call runs.
		const bool called = callables[i]->call_if_valid_detached(p_args, p_argcount, ce);
		if (guard.alive) {
			emitting = false;
		}
		if (!called) {
			continue; // A target freed since the connection (or without the method) is skipped.
		}
		if (ce.error != Callable::CallError::CALL_OK) {
			const Callable &callable = *callables[i];
			Object *target = callable.get_object();
			if (ce.error == Callable::CallError::CALL_ERROR_INVALID_METHOD && target != nullptr && !ClassDB::class_exists(target->get_class_name())) {
				continue;
			}
			ERR_PRINT(vformat("Error calling from signal '%s' to callable: %s.", p_name, Variant::get_callable_error_text(callable, p_args, p_argcount, ce)));
			result = ERR_METHOD_NOT_FOUND;
		}
	}

	signal_emissions_on_thread = guard.outer;
	if (guard.owned != nullptr) {
		for (int32_t i = 0; i < taken; i++) {
			guard.owned[i].~Callable();
		}
		Memory::free_static(guard.owned);
	}
	if (heap_block != nullptr) {
		Memory::free_static(heap_block);
	}

	if (self_ref != nullptr && self_ref->unreference()) {
		memdelete(self_ref);
	}
	return result;
}

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	if (p_args[0]->get_type() != Variant::STRING_NAME && p_args[0]->get_type() != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName signal = *p_args[0];
	return emit_signalp(signal, p_argcount > 1 ? p_args + 1 : nullptr, p_argcount - 1);
}

void Object::get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const {
	const SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		return;
	}
	for (const auto &slot : s->slot_map) {
		p_connections->push_back(slot.value.connection);
	}
}

void Object::get_outgoing_connections(List<Connection> *p_connections) const {
	for (const auto &E : signal_map) {
		for (const auto &slot : E.value.slot_map) {
			p_connections->push_back(slot.value.connection);
		}
	}
}

void Object::get_incoming_connections(List<Connection> *p_connections) const {
	for (const Connection &c : incoming_connections) {
		p_connections->push_back(c);
	}
}

void Object::_clear_connections() {
	// Outgoing: the targets only lose their copies; nobody is notified.
	if (!signal_map.is_empty()) {
		_pin_emissions_of_this();
	}
	while (!signal_map.is_empty()) {
		SignalData &s = signal_map.begin()->value;
		for (const auto &slot : s.slot_map) {
			if (slot.value.target_entry == nullptr) {
				continue;
			}
			Object *target = slot.value.connection.callable.get_object();
			if (target != nullptr && !target->incoming_connections.is_empty()) {
				target->incoming_connections.erase(slot.value.target_entry);
			}
		}
		const StringName name = signal_map.begin()->key;
		signal_map.erase(name);
	}

	// Incoming: each emitter drops its connection to this object; an entry nobody removes
	// is dropped here, so the loop always ends.
	while (!incoming_connections.is_empty()) {
		const Connection c = incoming_connections.front()->get();
		bool removed = false;
		if (c.callable.get_object() != nullptr) {
			Object *emitter = ObjectDB::get_instance(c.signal.get_object_id());
			if (emitter != nullptr) {
				removed = emitter->_disconnect(c.signal.get_name(), c.callable, true);
			}
		}
		if (!removed) {
			incoming_connections.pop_front();
		}
	}
}

// Object: construction and registration, the initialisation and deletion steps, the
// notification dispatch, the calls by name and the text form.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/string/message_translation.h"

namespace {
std::atomic<const Object::ScriptHooks *> object_script_hooks{ nullptr };

// Call errors after which an object goes on from its script instance to its class: the
// script does not have the method, or has no instance to run it on.
bool script_call_passes_on(const Callable::CallError &p_error) {
	return p_error.error == Callable::CallError::CALL_ERROR_INVALID_METHOD || p_error.error == Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
}
// A call of "free". Out of line: every call by name passes here, and this path would crowd
// it.
[[gnu::noinline]] void free_by_call(Object *p_object) {
	// Deleting a counted object under its holders would leave them pointing at freed
	// memory: such an object goes when its last holder lets go.
	if (p_object->is_ref_counted() && static_cast<RefCounted *>(p_object)->is_held()) {
		ERR_FAIL_MSG("Can't free a RefCounted object that is still referenced; release its references instead.");
	}
	// The object is gone afterwards (unless a pre-delete handler cancelled); the caller must
	// not use it again.
	memdelete(p_object);
}
} // namespace

void Object::set_script_hooks(const ScriptHooks *p_hooks) {
	object_script_hooks.store(p_hooks, std::memory_order_release);
}

const Object::ScriptHooks *Object::get_script_hooks() {
	return object_script_hooks.load(std::memory_order_acquire);
}

Object *Object::get_script_object() const {
	// set_script and set_script_instance store nothing but Scripts as objects.
	return script.get_type() == Variant::OBJECT ? script.get_live_object() : nullptr;
}

String Object::get_script_text_suffix(bool p_global_name) const {
	const Object *attached = get_script_object();
	if (attached == nullptr) {
		return String();
	}
	const String name = get_script_hooks()->get_text_name(attached, p_global_name);
	return name.is_empty() ? String() : "(" + name + ")";
}

Object::Object(bool p_reference_counted) :
	reference_counted(p_reference_counted) {
	instance_id = ObjectDB::add_instance(this);
}

Object::Object() :
	Object(false) {}

Object::~Object() {
	_end_emissions_of_this();
	// The native-extension instance goes here too, once it exists.
	if (script_instance != nullptr) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	if (emitting) {
		// The signals of this object are being emitted: whoever emits them will find it gone.
		ERR_PRINT("Object '" + to_string() + "' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.");
	}
	// Both sides of every connection go while this object can still be looked up, so that
	// targets and emitters are found by identifier.
	_clear_connections();
	if (instance_id.is_valid()) {
		ObjectDB::remove_instance(this);
		instance_id = ObjectID();
	}
	_free_instance_bindings();
}

std::atomic<uint32_t> Object::class_db_generation{ 1 };
const StringNameConstant Object::method_name_free("free");

void Object::initialize_class() {
	ClassRecordSlot &slot = get_class_record_slot_static();
	if (slot.generation.load(std::memory_order_acquire) != get_class_db_generation()) {
		_initialize_class_level(slot, nullptr, "Object", "", &Object::_bind_methods);
	}
}

const StringName *Object::get_class_name_ptr() const {
	static const StringNameConstant name("Object");
	return &name.get();
}

String Object::get_class() const {
	return String("Object");
}

bool Object::is_class(const String &p_class) const {
	return p_class == "Object";
}

StringName Object::get_class_name() const {
	// The record's name is a copy of an interned name: no text is hashed or looked up.
	const ClassDB::ClassInfo *record = ClassDB::_record_of(this);
	if (record != nullptr) {
		return record->name;
	}
	return *get_class_name_ptr();
}

void Object::initialize() {
	initialize_class_chain();
}

void Object::notify_postinitialize() {
	notification(NOTIFICATION_POSTINITIALIZE);
}

void Object::postinitialize() {
	initialize();
	notify_postinitialize();
}

bool Object::predelete() {
	predelete_state = 1;
	notification(NOTIFICATION_PREDELETE, true);
	if (predelete_state == 0) {
		return false;
	}
	notification(NOTIFICATION_PREDELETE_CONFIRMED, true);
	return predelete_state != 0;
}

void Object::notification(int p_notification, bool p_reversed) {
	// The native-extension instance receives it between the two once it exists.
	if (p_reversed && script_instance != nullptr) {
		script_instance->notification(p_notification, true);
	}
	notification_chain(p_notification, p_reversed);
	if (!p_reversed && script_instance != nullptr) {
		script_instance->notification(p_notification, false);
	}
}

void Object::leave_object_db() {
	if (instance_id.is_valid()) {
		ObjectDB::remove_instance(this);
		instance_id = ObjectID();
	}
}

String Object::to_string() {
	// A native extension's own text follows the script's once extensions exist.
	if (script_instance != nullptr) {
		bool valid = false;
		String text = script_instance->to_string(&valid);
		if (valid) {
			return text;
		}
	}
	return "<" + get_class() + "#" + String::num_int64(int64_t(uint64_t(instance_id))) + ">";
}

Variant Object::call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	(void)p_args;
	(void)p_argcount;
	r_error.error = Callable::CallError::CALL_OK;
	if (unlikely(p_method == method_name_free.get())) {
		free_by_call(this);
		return Variant();
	}
	// The script's result stands unless it has no such method or no instance.
	Variant script_result;
	if (script_instance != nullptr) {
		script_result = script_instance->callp(p_method, p_args, p_argcount, r_error);
		if (!script_call_passes_on(r_error)) {
			return script_result;
		}
	}
	MethodBind *method = ClassDB::get_method_of(this, p_method);
	if (method != nullptr) {
		return method->call(this, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return script_result;
}

MethodBind *Object::get_direct_method_bind(const StringName &p_method) const {
	if (script_instance != nullptr || p_method == method_name_free.get()) {
		return nullptr;
	}
	const ClassRecordSlot &slot = _get_class_record_slot();
	if (!slot.calls_by_name_plainly) {
		return nullptr;
	}
	// ClassDB::get_method_of's sealed case, inlined: every signal emission and callable
	// call passes here.
	if (ClassDB::is_sealed() && slot.generation.load(std::memory_order_acquire) == get_class_db_generation()) {
		return ClassDB::_method_in_chain(static_cast<const ClassDB::ClassInfo *>(slot.record.load(std::memory_order_relaxed)), p_method);
	}
	return ClassDB::get_method_of(this, p_method);
}

Variant Object::call_if_has_method(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error, bool &r_has_method) {
	r_has_method = true;
	// The common target of signals and callables is a plain bound method: the bind found
	// once answers both has_method and what call_by_name would call.
	MethodBind *method = get_direct_method_bind(p_method);
	if (method != nullptr) {
		r_error.error = Callable::CallError::CALL_OK;
		return method->call(this, p_args, p_argcount, r_error);
	}
	if (!has_method(p_method)) {
		r_has_method = false;
		return Variant();
	}
	return call_by_name(p_method, p_args, p_argcount, r_error);
}

Variant Object::call_const_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const {
	r_error.error = Callable::CallError::CALL_OK;
	if (p_method == method_name_free.get()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}
	if (script_instance != nullptr) {
		Variant script_result = script_instance->call_const(p_method, p_args, p_argcount, r_error);
		// Unlike a plain call, a script method that is not const lets the class try.
		if (!script_call_passes_on(r_error) && r_error.error != Callable::CallError::CALL_ERROR_METHOD_NOT_CONST) {
			return script_result;
		}
	}
	MethodBind *method = ClassDB::get_method_of(this, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	if (!method->is_const()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}
	// A const bind does not change the object.
	return method->call(const_cast<Object *>(this), p_args, p_argcount, r_error);
}

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	// The translation server installs itself in the slot; until it exists every message is
	// its own translation.
	const MessageTranslation::TranslateFunc translate = MessageTranslation::translate.load(std::memory_order_acquire);
	if (!message_translation || translate == nullptr) {
		return String(p_message);
	}
	return translate(get_translation_domain(), p_message, p_context);
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	const MessageTranslation::TranslatePluralFunc translate = MessageTranslation::translate_plural.load(std::memory_order_acquire);
	if (!message_translation || translate == nullptr) {
		return String(p_n == 1 ? p_message : p_message_plural);
	}
	return translate(get_translation_domain(), p_message, p_message_plural, p_n, p_context);
}

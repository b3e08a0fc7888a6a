// Instancing a script class (attaching it, or "new"), static calls on the script object, and
// the script object's own properties: its constants, static variables, static functions,
// inner classes and source text.

#include "modules/vxscript/vxscript.h"

#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_instance.h"
#include "modules/vxscript/vxscript_rpc_callable.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

namespace {

// Builds instances and serves the script object's static side. Attaching and "new" both end in
// _create_instance, which links instance and owner, runs the implicit initialisers from the base
// down and then one constructor; on failure _abandon_instance undoes the links. Static calls and
// properties walk from this script to its bases, and a static variable lives in the class that
// declares it. The set of owners is shared between threads and is changed only under the language
// mutex.
const StringNameConstant name_script_source("script/source");

// The root script is the one asked for the native class, which decides what kind of object the
// whole chain can sit on.
VXScript *last_of_chain(VXScript *p_script) {
	while (p_script->base_ptr != nullptr) {
		p_script = p_script->base_ptr;
	}
	return p_script;
}

} // namespace

void VXScript::_bind_methods() {
	// Bound as vararg because the arguments are those of the script's own constructor, which
	// differ from class to class.
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "new", &VXScript::_new, MethodInfo("new"));
}

ScriptInstance *VXScript::instance_create(Object *p_this) {
	ERR_FAIL_COND_V_MSG(!valid, nullptr, "Script is invalid!");
	VXScript *last = last_of_chain(this);
	if (last->native.is_valid()) {
		const StringName object_class = p_this->get_class();
		const StringName native_class = last->native->get_name();
		// The object may be of the native class or derive from it: a chain rooted in RefCounted
		// fits any counted object but not a plain Object.
		if (!ClassDB::is_parent_class(object_class, native_class)) {
			// The debugger break on this error comes with the language's debugger services.
			ERR_FAIL_V_MSG(nullptr, "Script inherits from native type '" + String(native_class) + "', so it can't be assigned to an object of type '" + String(object_class) + "'" + ".");
		}
	}
	Callable::CallError unread;
	// Attaching passes no arguments, so a constructor that requires some makes it fail. The error
	// text is printed inside, which is why the code is not read here.
	return _create_instance(nullptr, 0, p_this, unread);
}

Variant VXScript::_new(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	if (!valid) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	VXScript *_baseptr = last_of_chain(this);
	ERR_FAIL_COND_V(_baseptr->native.is_null(), Variant());
	Object *owner = ClassDB::instantiate(_baseptr->native->get_name());
	ERR_FAIL_NULL_V_MSG(owner, Variant(), "Can't inherit from a virtual class.");

	RefCounted *counted = Object::cast_to<RefCounted>(owner);
	Ref<RefCounted> reference;
	if (counted != nullptr) {
		// Taken before any script code runs. Without it, a temporary reference made and dropped in
		// the constructor would bring the count to zero and destroy the object.
		reference = Ref<RefCounted>(counted);
	}
	if (_create_instance(p_args, p_argcount, owner, r_error) == nullptr) {
		if (counted == nullptr) {
			memdelete(owner);
		}
		// A counted owner goes with `reference`.
		return Variant();
	}
	if (counted != nullptr) {
		// The returned Variant takes its own reference before the local one goes. An object that
		// is not counted is returned bare, and freeing it falls to whoever receives it.
		return Variant(reference.ptr());
	}
	return owner;
}

void VXScript::_abandon_instance(VXScriptInstance *p_instance, Object *p_owner) {
	// The script link goes first so that the instance's destructor skips its own removal from the
	// owner set; the removal below does it instead.
	p_instance->script = Ref<VXScript>();
	p_owner->set_script_instance(nullptr);
	{
		MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
		instances.erase(p_owner);
	}
}

VXScriptInstance *VXScript::_create_instance(const Variant **p_args, int32_t p_argcount, Object *p_owner, Callable::CallError &r_error) {
	VXScriptInstance *instance = memnew(VXScriptInstance);
	// One slot for each member, inherited ones included; they hold null until the initialisers
	// run.
	instance->members.resize(member_indices.size());
	instance->script = Ref<VXScript>(this);
	instance->owner = p_owner;
	instance->owner_id = p_owner->get_instance_id();
	// Attached before any script code runs, so that code which reaches the object from an
	// initialiser or constructor already finds its instance.
	p_owner->set_script_instance(instance);
	{
		MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
		instances.insert(p_owner);
	}

	_super_implicit_constructor(this, instance, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		const String error = Variant::get_call_error_text(p_owner, "@implicit_new", nullptr, 0, r_error);
		_abandon_instance(instance, p_owner);
		ERR_FAIL_V_MSG(nullptr, "Error constructing a VXScriptInstance: " + error);
	}

	// A negative count makes the object without its constructor (restoring saved state).
	if (p_argcount < 0) {
		return instance;
	}
	// A class without a constructor of its own uses the nearest one up the chain. Only that one is
	// called here.
	initializer = find_constructor(this);
	if (initializer != nullptr) {
		initializer->call(instance, p_args, p_argcount, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			const String error = Variant::get_call_error_text(p_owner, "_init", p_args, p_argcount, r_error);
			_abandon_instance(instance, p_owner);
			ERR_FAIL_V_MSG(nullptr, "Error constructing a VXScriptInstance: " + error);
		}
	}
	return instance;
}

void VXScript::_super_implicit_constructor(VXScript *p_script, VXScriptInstance *p_instance, Callable::CallError &r_error) {
	if (p_script->base_ptr != nullptr) {
		// Base first, so a derived initialiser can rely on inherited members. The first error ends
		// the descent, and one invalid class anywhere in the chain makes the creation fail.
		_super_implicit_constructor(p_script->base_ptr, p_instance, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			return;
		}
	}
	ERR_FAIL_NULL(p_script->implicit_initializer);
	if (p_script->valid) {
		p_script->implicit_initializer->call(p_instance, nullptr, 0, r_error);
	} else {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	}
}

VXScriptFunction *VXScript::find_constructor(VXScript *p_script) {
	for (VXScript *s = p_script; s != nullptr; s = s->base_ptr) {
		if (s->valid && s->initializer != nullptr) {
			return s->initializer;
		}
	}
	return nullptr;
}

Variant VXScript::call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	for (VXScript *s = this; s != nullptr; s = s->base_ptr) {
		if (!s->valid) {
			continue;
		}
		VXScriptFunction *const *found = s->member_functions.getptr(p_method);
		if (found != nullptr) {
			// The nearest valid class that defines the name decides. A non-static function there
			// ends the search, even if a base has a static one of that name.
			ERR_FAIL_COND_V_MSG(!(*found)->is_static, Variant(), "Can't call non-static function '" + String(p_method) + "' in script.");
			return (*found)->call(nullptr, p_args, p_argcount, r_error);
		}
	}
	return Script::call_by_name(p_method, p_args, p_argcount, r_error);
}

bool VXScript::_get(const StringName &p_name, Variant &r_value) const {
	if (p_name == name_script_source.get()) {
		r_value = get_source_code();
		return true;
	}
	for (const VXScript *s = this; s != nullptr; s = s->base_ptr) {
		const Variant *constant = s->constants.getptr(p_name);
		if (constant != nullptr) {
			r_value = *constant;
			return true;
		}
		const MemberInfo *static_member = s->static_variable_indices.getptr(p_name);
		if (static_member != nullptr) {
			if (s->valid && !static_member->getter.is_empty()) {
				Callable::CallError ce;
				// The search for the getter starts at this script, not at the declaring class, so
				// a derived class's static function of the same name is used first.
				const Variant value = const_cast<VXScript *>(this)->call_by_name(static_member->getter, nullptr, 0, ce);
				r_value = ce.error == Callable::CallError::CALL_OK ? value : Variant();
			} else {
				ERR_FAIL_INDEX_V(static_member->index, s->static_variables.size(), false);
				r_value = s->static_variables[static_member->index];
			}
			return true;
		}
		if (s->valid) {
			VXScriptFunction *const *found = s->member_functions.getptr(p_name);
			// A script object has no instance to run on, so a non-static function is passed over
			// and the search continues.
			if (found != nullptr && (*found)->is_static) {
				// The script is no Node, so a remote-callable static can be called, not sent.
				if (s->rpc_config.has(p_name)) {
					r_value = Callable(memnew(VXScriptRPCCallable(const_cast<VXScript *>(s), p_name)));
				} else {
					// Bound to the class that defines the function, not to the derived script
					// through which it was asked for.
					r_value = Callable(s, p_name);
				}
				return true;
			}
		}
		const Ref<VXScript> *inner = s->subclasses.getptr(p_name);
		if (inner != nullptr) {
			r_value = Variant(inner->ptr());
			return true;
		}
	}
	return false;
}

bool VXScript::_set(const StringName &p_name, const Variant &p_value) {
	if (p_name == name_script_source.get()) {
		set_source_code(p_value);
		// New source text has no effect on the class until it is compiled, so the assignment
		// reloads at once.
		reload(true);
		return true;
	}
	for (VXScript *s = this; s != nullptr; s = s->base_ptr) {
		const MemberInfo *static_member = s->static_variable_indices.getptr(p_name);
		// Only static variables can be assigned; the name of a constant or function ends in false.
		if (static_member == nullptr) {
			continue;
		}
		Variant value = p_value;
		if (static_member->data_type.has_type && !static_member->data_type.is_type(value)) {
			const Variant *args[1] = { &p_value };
			Callable::CallError ce;
			Variant::construct(static_member->data_type.builtin_type, value, args, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK || !static_member->data_type.is_type(value)) {
				return false;
			}
		}
		if (s->valid && !static_member->setter.is_empty()) {
			const Variant *args[1] = { &value };
			Callable::CallError ce;
			call_by_name(static_member->setter, args, 1, ce);
			return ce.error == Callable::CallError::CALL_OK;
		}
		ERR_FAIL_INDEX_V(static_member->index, s->static_variables.size(), false);
		// Written in the declaring class, so a value set through a derived script is seen by the
		// base and by every other class derived from it.
		s->static_variables.write[static_member->index] = value;
		return true;
	}
	return false;
}

void VXScript::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::STRING, "script/source", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	LocalVector<const VXScript *> chain;
	for (const VXScript *s = this; s != nullptr; s = s->base_ptr) {
		chain.push_back(s);
	}
	// The index is signed so that it can pass below zero and end the loop. Walking backwards lists
	// the root's variables first.
	for (int64_t i = int64_t(chain.size()) - 1; i >= 0; i--) {
		const VXScript *s = chain[i];
		LocalVector<const MemberInfo *> statics;
		for (const auto &E : s->static_variable_indices) {
			statics.push_back(&E.value);
		}
		// Insertion sort by slot, since the map has no useful order. Slots 2, 0, 1 become 0, 2, 1
		// after the first pass and 0, 1, 2 after the second.
		for (uint32_t a = 1; a < statics.size(); a++) {
			for (uint32_t b = a; b > 0 && statics[b]->index < statics[b - 1]->index; b--) {
				SWAP(statics[b], statics[b - 1]);
			}
		}
		for (const MemberInfo *member : statics) {
			p_list->push_back(member->property_info);
		}
	}
}

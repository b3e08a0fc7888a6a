// The script instance: property access, calls and notifications along the script chain.

#include "modules/vxscript/vxscript_instance.h"

#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_function_state.h"

#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {

// Answers the object's property, method and notification requests by walking from the attached
// script through base_ptr. Member variables come first, from the attached script's own table, and
// their values sit in members by slot. Other names are tried class by class, with a class's script
// hooks asked before its base is looked at. Functions are taken from valid classes only, whether
// through valid_function, callp or the cached route for direct calls. The destructor ends the
// calls still suspended on the instance and removes the owner from the script's set.
const StringNameConstant name_set("_set");
const StringNameConstant name_get("_get");
const StringNameConstant name_get_property_list("_get_property_list");
const StringNameConstant name_validate_property("_validate_property");
const StringNameConstant name_property_can_revert("_property_can_revert");
const StringNameConstant name_property_get_revert("_property_get_revert");
const StringNameConstant name_notification("_notification");
const StringNameConstant name_ready("_ready");
const StringNameConstant name_to_string("_to_string");

// Sorts members by slot, because the order in which the hash map yields them says nothing about
// their declaration.
struct InstanceMemberSort {
	int32_t index = 0;
	StringName name;
	bool operator<(const InstanceMemberSort &p_other) const { return index < p_other.index; }
};

// The function of that name in a valid script; null otherwise.
VXScriptFunction *valid_function(const VXScript *p_script, const StringName &p_name) {
	if (!p_script->valid) {
		return nullptr;
	}
	VXScriptFunction *const *found = p_script->member_functions.getptr(p_name);
	return found != nullptr ? *found : nullptr;
}

// The value to store in a typed slot, converted by construction where the type asks for it;
// false when the value cannot become the declared type.
bool typed_store_value(const VXScript::MemberInfo &p_member, const Variant &p_value, Variant &r_value) {
	r_value = p_value;
	if (!p_member.data_type.has_type || p_member.data_type.is_type(p_value)) {
		return true;
	}
	const Variant *args[1] = { &p_value };
	// Construction knows only the builtin type, so the result is checked against the full declared
	// type again. For example, a value of another type for an int member is rebuilt as an int if
	// Variant has such a conversion, and refused otherwise.
	Callable::CallError ce;
	Variant::construct(p_member.data_type.builtin_type, r_value, args, 1, ce);
	return ce.error == Callable::CallError::CALL_OK && p_member.data_type.is_type(r_value);
}

} // namespace

VXScriptInstance *VXScriptInstance::of(Object *p_object) {
	if (p_object == nullptr) {
		return nullptr;
	}
	ScriptInstance *instance = p_object->get_script_instance();
	// A placeholder is a different class of instance, so the cast at the end would be wrong for
	// it.
	if (instance == nullptr || instance->is_placeholder()) {
		return nullptr;
	}
	// Only a VXScript makes instances whose script is a VXScript.
	const Variant script = p_object->get_script();
	if (Object::cast_to<VXScript>(script.get_live_object()) == nullptr) {
		return nullptr;
	}
	return static_cast<VXScriptInstance *>(instance);
}

// Runs exactly the given function, with no lookup by name, so a base class's hook can be run even
// when a derived class defines the same one. The const_cast lets const queries run script code,
// which may change the instance.
bool VXScriptInstance::_call_function(VXScriptFunction *p_function, const Variant **p_args, int32_t p_argcount, Variant &r_ret) const {
	Callable::CallError ce;
	r_ret = p_function->call(const_cast<VXScriptInstance *>(this), p_args, p_argcount, ce);
	return ce.error == Callable::CallError::CALL_OK;
}

bool VXScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	// The attached script's table holds inherited members too, so one lookup covers the whole
	// chain.
	const VXScript::MemberInfo *member = script->member_indices.getptr(p_name);
	if (member != nullptr) {
		Variant value;
		if (!typed_store_value(*member, p_value, value)) {
			return false;
		}
		// With a setter, nothing is stored here; storing is up to the setter. It is called by
		// name, so an override in a derived class is the one that runs. An invalid script cannot
		// run it, and the slot is written directly.
		if (script->valid && !member->setter.is_empty()) {
			const Variant *args[1] = { &value };
			Callable::CallError ce;
			callp(member->setter, args, 1, ce);
			return ce.error == Callable::CallError::CALL_OK;
		}
		// An instance made before its class was rebuilt may lack the slot.
		ERR_FAIL_INDEX_V(member->index, members.size(), false);
		members.write[member->index] = value;
		return true;
	}

	// Each class is finished before its base, so a derived _set is asked before a base's static
	// variable of the same name is found.
	for (VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		const VXScript::MemberInfo *static_member = s->static_variable_indices.getptr(p_name);
		if (static_member != nullptr) {
			Variant value;
			if (!typed_store_value(*static_member, p_value, value)) {
				return false;
			}
			if (s->valid && !static_member->setter.is_empty()) {
				const Variant *args[1] = { &value };
				Callable::CallError ce;
				callp(static_member->setter, args, 1, ce);
				return ce.error == Callable::CallError::CALL_OK;
			}
			ERR_FAIL_INDEX_V(static_member->index, s->static_variables.size(), false);
			s->static_variables.write[static_member->index] = value;
			return true;
		}
		if (VXScriptFunction *handler = valid_function(s, name_set)) {
			const Variant name = p_name;
			const Variant *args[2] = { &name, &p_value };
			Variant ret;
			// Only a real bool true counts as handled. A hook that returns nothing, or the int 1,
			// lets the search go on to the base.
			if (_call_function(handler, args, 2, ret) && ret.get_type() == Variant::BOOL && ret.operator bool()) {
				return true;
			}
		}
	}
	return false;
}

bool VXScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	const VXScript::MemberInfo *member = script->member_indices.getptr(p_name);
	if (member != nullptr) {
		if (script->valid && !member->getter.is_empty()) {
			Callable::CallError ce;
			const Variant value = const_cast<VXScriptInstance *>(this)->callp(member->getter, nullptr, 0, ce);
			// A failing getter reads as null but still reports the property as found, so the
			// search does not go on to something else of that name.
			r_ret = ce.error == Callable::CallError::CALL_OK ? value : Variant();
			return true;
		}
		ERR_FAIL_INDEX_V(member->index, members.size(), false);
		r_ret = members[member->index];
		return true;
	}

	// Within one class the order is constant, static variable, signal, method, inner class, then
	// _get. The hook therefore sees only names that neither this class nor a more derived one has
	// declared.
	for (VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		const Variant *constant = s->constants.getptr(p_name);
		if (constant != nullptr) {
			r_ret = *constant;
			return true;
		}
		const VXScript::MemberInfo *static_member = s->static_variable_indices.getptr(p_name);
		if (static_member != nullptr) {
			if (s->valid && !static_member->getter.is_empty()) {
				Callable::CallError ce;
				const Variant value = s->call_by_name(static_member->getter, nullptr, 0, ce);
				r_ret = ce.error == Callable::CallError::CALL_OK ? value : Variant();
			} else {
				ERR_FAIL_INDEX_V(static_member->index, s->static_variables.size(), false);
				r_ret = s->static_variables[static_member->index];
			}
			return true;
		}
		if (s->signals.has(p_name)) {
			r_ret = Signal(owner, p_name);
			return true;
		}
		if (valid_function(s, p_name) != nullptr) {
			// Remote-callable methods get their own callable once remote calls exist; until
			// then every method is a plain callable of the owner.
			r_ret = Callable(owner, p_name);
			return true;
		}
		const Ref<VXScript> *inner = s->subclasses.getptr(p_name);
		if (inner != nullptr) {
			r_ret = Variant(inner->ptr());
			return true;
		}
		if (VXScriptFunction *handler = valid_function(s, name_get)) {
			const Variant name = p_name;
			const Variant *args[1] = { &name };
			Variant ret;
			// Null means not handled, so a _get hook cannot report a property whose value is null.
			if (_call_function(handler, args, 1, ret) && ret.get_type() != Variant::NIL) {
				r_ret = ret;
				return true;
			}
		}
	}
	return false;
}

// Lists the attached class first and each base after it. Within a class the declared members
// precede those its _get_property_list hook adds, and every entry passes through validate_property
// before it is handed out.
void VXScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		List<PropertyInfo> props;
		if (VXScriptFunction *handler = valid_function(s, name_get_property_list)) {
			Variant ret;
			if (_call_function(handler, nullptr, 0, ret)) {
				// A result that is no array ends the whole listing; entries of the classes already
				// walked stay in the list. A bad entry inside an array is merely skipped.
				ERR_FAIL_COND_MSG(ret.get_type() != Variant::ARRAY, "Wrong type for _get_property_list, must be an array of dictionaries.");
				const Array array = ret;
				for (int64_t i = 0; i < array.size(); i++) {
					const Dictionary d = array[i];
					ERR_CONTINUE(!d.has("name"));
					ERR_CONTINUE(!d.has("type"));
					PropertyInfo pinfo;
					pinfo.usage = PROPERTY_USAGE_DEFAULT;
					pinfo.name = d["name"].operator String();
					pinfo.type = Variant::Type(d["type"].operator int64_t());
					if (d.has("hint")) {
						pinfo.hint = PropertyHint(d["hint"].operator int64_t());
					}
					if (d.has("hint_string")) {
						pinfo.hint_string = d["hint_string"];
					}
					if (d.has("usage")) {
						pinfo.usage = uint32_t(d["usage"].operator int64_t());
					}
					if (d.has("class_name")) {
						pinfo.class_name = d["class_name"];
					}
					// A nameless entry is accepted only when it is not to be stored, since a
					// stored value needs a name to be found again.
					ERR_CONTINUE(pinfo.name.is_empty() && (pinfo.usage & PROPERTY_USAGE_STORAGE));
					// The type came from a script as a plain integer, so it must be checked before
					// anything uses it as a Variant type.
					ERR_CONTINUE(pinfo.type < 0 || pinfo.type >= Variant::VARIANT_MAX);
					props.push_back(pinfo);
				}
			}
		}

		Vector<InstanceMemberSort> sorted;
		for (const auto &E : s->member_indices) {
			// The table includes inherited members; without this filter they would be listed again
			// for each derived class.
			if (s->own_members.has(E.key)) {
				sorted.push_back({ E.value.index, E.key });
			}
		}
		sorted.sort();
		// Pushing to the front from the highest slot down restores ascending order: slots 2, 3 and
		// 4 go in as 4, 3, 2 and read 2, 3, 4, ahead of the hook's entries.
		for (int32_t i = sorted.size() - 1; i >= 0; i--) {
			props.push_front(s->member_indices[sorted[i].name].property_info);
		}

		for (PropertyInfo &prop : props) {
			validate_property(prop);
			p_properties->push_back(prop);
		}
	}
}

// Knows member variables only. Static variables and names served by _get give NIL with the flag
// false, and the type is the declared one, not that of the current value.
Variant::Type VXScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const VXScript::MemberInfo *member = script->member_indices.getptr(p_name);
	if (r_is_valid != nullptr) {
		*r_is_valid = member != nullptr;
	}
	return member != nullptr ? member->property_info.type : Variant::NIL;
}

// The most derived hook that runs without error has the final word and the bases are not asked. A
// hook whose call fails is passed over for the next one up.
void VXScriptInstance::validate_property(PropertyInfo &p_property) const {
	for (const VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		VXScriptFunction *handler = valid_function(s, name_validate_property);
		if (handler == nullptr) {
			continue;
		}
		const Variant property = Dictionary(p_property);
		const Variant *args[1] = { &property };
		Variant ret;
		if (_call_function(handler, args, 1, ret)) {
			// The handler edits the Dictionary it was given; it is shared with `property`.
			p_property = PropertyInfo::from_dict(property);
			return;
		}
	}
}

bool VXScriptInstance::property_can_revert(const StringName &p_name) const {
	const Variant name = p_name;
	const Variant *args[1] = { &name };
	// A false answer does not settle it: each base is asked until one says true.
	for (const VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		if (VXScriptFunction *handler = valid_function(s, name_property_can_revert)) {
			Variant ret;
			if (_call_function(handler, args, 1, ret) && ret.get_type() == Variant::BOOL && ret.operator bool()) {
				return true;
			}
		}
	}
	return false;
}

bool VXScriptInstance::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	const Variant name = p_name;
	const Variant *args[1] = { &name };
	for (const VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		if (VXScriptFunction *handler = valid_function(s, name_property_get_revert)) {
			Variant ret;
			// As with _get, null means no answer, and the next base is asked.
			if (_call_function(handler, args, 1, ret) && ret.get_type() != Variant::NIL) {
				r_ret = ret;
				return true;
			}
		}
	}
	return false;
}

void VXScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	// An overridden method appears once for each class that defines it, the most derived first.
	for (const VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		for (const auto &E : s->member_functions) {
			p_list->push_back(E.value->method_info);
		}
	}
}

// Looks at the tables without regard to validity, so a true answer does not promise that callp
// will find a function to run.
bool VXScriptInstance::has_method(const StringName &p_method) const {
	for (const VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		if (s->member_functions.has(p_method)) {
			return true;
		}
	}
	return false;
}

int32_t VXScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	for (const VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		VXScriptFunction *const *found = s->member_functions.getptr(p_method);
		if (found != nullptr) {
			if (r_is_valid != nullptr) {
				*r_is_valid = true;
			}
			return (*found)->argument_count;
		}
	}
	if (r_is_valid != nullptr) {
		*r_is_valid = false;
	}
	return 0;
}

void VXScriptInstance::_call_implicit_ready_recursively(VXScript *p_script) {
	// Base first, so that a derived class's initialisers run when the inherited ones have already
	// been set. An error in one class does not stop the others.
	if (p_script->base_ptr != nullptr) {
		_call_implicit_ready_recursively(p_script->base_ptr);
	}
	if (p_script->valid && p_script->implicit_ready != nullptr) {
		Callable::CallError ce;
		p_script->implicit_ready->call(this, nullptr, 0, ce);
	}
}

Variant VXScriptInstance::callp(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	VXScript *s = script.ptr();
	// The initialisers run even when no class defines "_ready"; the call then still ends with
	// CALL_ERROR_INVALID_METHOD.
	if (unlikely(p_method == name_ready.get())) {
		_call_implicit_ready_recursively(s);
	}
	for (; s != nullptr; s = s->base_ptr) {
		if (s->valid) {
			VXScriptFunction *const *found = s->member_functions.getptr(p_method);
			if (found != nullptr) {
				return (*found)->call(this, p_args, p_argcount, r_error);
			}
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

// Null tells the caller to take the general way by name; it does not mean that the method is
// missing.
VXScriptFunction *VXScriptInstance::get_runtime_call_target(const StringName &p_name, VXScriptCallSite &r_site) {
	// Threads that race here compute the same answer, so storing it twice does no harm.
	OwnerCalls calls = owner_calls.load(std::memory_order_relaxed);
	if (unlikely(calls != OwnerCalls::PLAIN)) {
		if (calls == OwnerCalls::UNKNOWN) {
			const bool plain = owner != nullptr && owner->get_script_instance() == static_cast<ScriptInstance *>(this) &&
					Object::cast_to<VXScript>(owner) == nullptr && Object::cast_to<VXScriptNativeClass>(owner) == nullptr;
			calls = plain ? OwnerCalls::PLAIN : OwnerCalls::OWN;
			owner_calls.store(calls, std::memory_order_relaxed);
		}
		if (calls == OwnerCalls::OWN) {
			return nullptr;
		}
	}
	VXScript *top = script.ptr();
	VXScriptCallSite::Resolution cached;
	if (likely(r_site.read(top, cached))) {
		// A class turns invalid without losing its functions when its reload fails; callp
		// then passes it by.
		return cached.target != nullptr && static_cast<const VXScript *>(cached.defining)->valid ? cached.target : nullptr;
	}
	// As callp: the first valid class of the chain that defines the name. "_ready" and "free"
	// do more than run the function, so they always go the general way.
	VXScriptCallSite::Resolution resolved;
	resolved.script = top;
	if (p_name != name_ready.get() && p_name != Object::method_name_free.get()) {
		for (VXScript *s = top; s != nullptr; s = s->base_ptr) {
			VXScriptFunction *found = valid_function(s, p_name);
			if (found != nullptr) {
				resolved.defining = s;
				resolved.target = found;
				break;
			}
		}
	}
	// A failed search is stored too, with a null target, so later calls from this site skip the
	// walk.
	r_site.write(resolved);
	return resolved.target;
}

void VXScriptInstance::notification(int32_t p_notification, bool p_reversed) {
	if (!script->valid) {
		return;
	}
	LocalVector<VXScript *> chain;
	for (VXScript *s = script.ptr(); s != nullptr; s = s->base_ptr) {
		chain.push_back(s);
	}
	const Variant what = p_notification;
	const Variant *args[1] = { &what };
	for (uint32_t i = 0; i < chain.size(); i++) {
		// The chain runs from derived to base. With three classes, the forward order picks entries
		// 2, 1, 0, base first, and the reversed order 0, 1, 2. Every valid class's own handler
		// runs, not just the most derived.
		VXScript *s = p_reversed ? chain[i] : chain[chain.size() - 1 - i];
		if (VXScriptFunction *handler = valid_function(s, name_notification)) {
			Callable::CallError ce;
			handler->call(this, args, 1, ce);
		}
	}
}

String VXScriptInstance::to_string(bool *r_valid) {
	if (has_method(name_to_string)) {
		Callable::CallError ce;
		const Variant ret = callp(name_to_string, nullptr, 0, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			// A result of another type is an error and is not converted; the caller gets an empty
			// string and a false flag.
			if (ret.get_type() != Variant::STRING) {
				if (r_valid != nullptr) {
					*r_valid = false;
				}
				ERR_FAIL_V_MSG(String(), "Wrong type for " + String(name_to_string.get()) + ", must be a String.");
			}
			if (r_valid != nullptr) {
				*r_valid = true;
			}
			return ret.operator String();
		}
	}
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	return String();
}

VXScriptInstance::~VXScriptInstance() {
	MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
	VXScriptFunctionState::clear_pending_states(pending_states);
	// An instance given up during construction has lost its script by now, and _abandon_instance
	// removes the owner itself.
	if (script.is_valid() && owner != nullptr) {
		script->instances.erase(owner);
	}
}

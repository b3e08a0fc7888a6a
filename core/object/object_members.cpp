// Object's members by name: property access in provider order, nested (indexed) property
// paths, the property list, calls through Arrays and the script-facing call forms.
//
// Providers are asked in a fixed order and the first that handles a name ends the search:
// the script instance, the native extension, the class database's accessors, the names the
// object answers itself ("script", the "metadata/" paths), then the class levels' handlers.
// Native extensions do not exist yet; their places in the order are marked below.

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_instance.h"
#include "core/variant/variant_internal.h"

namespace {

constexpr const char *METADATA_PREFIX = "metadata/";

} // namespace

// --- Properties ----------------------------------------------------------------------------

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	// The native extension's setter follows the script's once extensions exist.
	if (script_instance != nullptr && script_instance->set(p_name, p_value)) {
		if (r_valid != nullptr) {
			*r_valid = true;
		}
		return;
	}
	if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
		return;
	}
	if (p_name == "script") {
		set_script(p_value);
		if (r_valid != nullptr) {
			*r_valid = true;
		}
		return;
	}
	Variant *const *path = metadata_paths.getptr(p_name);
	if (path != nullptr) {
		**path = p_value;
		if (r_valid != nullptr) {
			*r_valid = true;
		}
		return;
	}
	const String name = p_name;
	if (name.begins_with(METADATA_PREFIX)) {
		// Creates the metadata when it does not exist yet.
		set_meta(StringName(name.substr(int64_t(strlen(METADATA_PREFIX)))), p_value);
		if (r_valid != nullptr) {
			*r_valid = true;
		}
		return;
	}
	const bool handled = set_property_chain(p_name, p_value);
	if (r_valid != nullptr) {
		*r_valid = handled;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	// The native extension's getter follows the script's once extensions exist.
	Variant value;
	bool valid = true;
	if (script_instance != nullptr && script_instance->get(p_name, value)) {
		// Found by the script.
	} else if (ClassDB::get_property(const_cast<Object *>(this), p_name, value)) {
		// Found by the class database.
	} else if (p_name == "script") {
		value = script;
	} else if (Variant *const *path = metadata_paths.getptr(p_name)) {
		value = **path;
	} else {
		valid = get_property_chain(p_name, value);
		if (!valid) {
			value = Variant();
		}
	}
	if (r_valid != nullptr) {
		*r_valid = valid;
	}
	return value;
}

void Object::set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		set(StringName(p_key), p_value, r_valid);
	}
}

Variant Object::get_keyed(const Variant &p_key, bool *r_valid) const {
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
		return get(StringName(p_key), r_valid);
	}
	return Variant();
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	bool valid = false;
	Variant current;
	if (!p_names.is_empty()) {
		current = get(p_names[0], &valid);
		for (int64_t i = 1; i < p_names.size() && valid; i++) {
			current = current.get_named(p_names[i], valid);
		}
	}
	if (r_valid != nullptr) {
		*r_valid = valid;
	}
	return current;
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	bool local_valid = false;
	bool &valid = r_valid != nullptr ? *r_valid : local_valid;
	valid = false;
	const int64_t count = p_names.size();
	if (count == 0) {
		return;
	}
	if (count == 1) {
		set(p_names[0], p_value, &valid);
		return;
	}

	// Copies of every value along the path, written back from the end: the property itself
	// is written last, and nothing is written when a step fails.
	LocalVector<Variant> value_stack;
	value_stack.push_back(get(p_names[0], &valid));
	if (!valid) {
		return;
	}
	for (int64_t i = 1; i < count - 1; i++) {
		value_stack.push_back(value_stack[value_stack.size() - 1].get_named(p_names[i], valid));
		if (!valid) {
			return;
		}
	}
	value_stack.push_back(p_value);
	for (int64_t i = count - 1; i >= 1; i--) {
		const uint32_t top = value_stack.size() - 1;
		value_stack[top - 1].set_named(p_names[i], value_stack[top], valid);
		value_stack.resize(top);
		if (!valid) {
			return;
		}
	}
	set(p_names[0], value_stack[value_stack.size() - 1], &valid);
	value_stack.resize(value_stack.size() - 1);
	ERR_FAIL_COND(!value_stack.is_empty());
}

void Object::_class_level_property_list(const char *p_class, List<PropertyInfo> *p_list, bool p_category) const {
	if (p_category) {
		const String name(p_class);
		p_list->push_back(PropertyInfo(Variant::NIL, name, PROPERTY_HINT_NONE, name, PROPERTY_USAGE_CATEGORY));
	}
	ClassDB::get_property_list(StringName(StaticCString::create(p_class)), p_list, true, this);
}

void Object::get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const {
	(void)p_reversed;
	// The root level opens no category: every class's block below it does.
	_class_level_property_list("Object", p_list, false);
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	if (p_reversed && script_instance != nullptr) {
		script_instance->get_property_list(p_list);
	}
	// The native extension's classes (a category entry each, their class database properties
	// and their own list) come here once native extensions exist.
	get_property_list_chain(p_list, p_reversed);
	if (!is_class("Script")) {
		p_list->push_back(PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	}
	if (!p_reversed && script_instance != nullptr) {
		script_instance->get_property_list(p_list);
	}
	for (const auto &E : metadata) {
		PropertyHint hint = PROPERTY_HINT_NONE;
		String hint_string;
		uint32_t usage = PROPERTY_USAGE_DEFAULT;
		if (E.value.get_type() == Variant::OBJECT) {
			hint = PROPERTY_HINT_RESOURCE_TYPE;
			const Object *object = E.value.get_live_object();
			if (object != nullptr && object->is_class("Script")) {
				hint_string = "Script";
				usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				hint_string = "Resource";
			}
		}
		p_list->push_back(PropertyInfo(E.value.get_type(), METADATA_PREFIX + String(E.key), hint, hint_string, usage));
	}
}

bool Object::property_can_revert(const StringName &p_name) const {
	// The native extension answers after the script once extensions exist.
	if (script_instance != nullptr && script_instance->property_can_revert(p_name)) {
		return true;
	}
	return property_can_revert_chain(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	// The native extension answers after the script once extensions exist.
	Variant value;
	if (script_instance != nullptr && script_instance->property_get_revert(p_name, value)) {
		return value;
	}
	if (property_get_revert_chain(p_name, value)) {
		return value;
	}
	return Variant();
}

void Object::validate_property(PropertyInfo &p_property) const {
	validate_property_chain(p_property);
	// The native extension adjusts it here once extensions exist.
	if (script_instance != nullptr) {
		script_instance->validate_property(p_property);
	}
}

// --- Calls ---------------------------------------------------------------------------------

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	const int32_t count = p_args.size();
	// On the stack for any usual number of arguments.
	const Variant *stack_args[32];
	LocalVector<const Variant *> heap_args;
	const Variant **args = stack_args;
	if (count > 32) {
		heap_args.resize(uint32_t(count));
		args = heap_args.ptr();
	}
	for (int32_t i = 0; i < count; i++) {
		args[i] = &p_args[i];
	}
	Callable::CallError error;
	Variant result = callp(p_method, count > 0 ? args : nullptr, count, error);
	if (error.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(Variant(), "Error calling method from 'callv': " + Variant::get_call_error_text(this, p_method, args, count, error) + ".");
	}
	return result;
}

bool Object::has_method(const StringName &p_method) const {
	if (p_method == method_name_free.get()) {
		return true;
	}
	if (script_instance != nullptr && script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::get_method_of(this, p_method) != nullptr) {
		return true;
	}
	// A Script answers for its own static methods too.
	const ScriptHooks *hooks = get_script_hooks();
	return hooks != nullptr && is_class("Script") && hooks->has_static_method(this, p_method);
}

int32_t Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (p_method == method_name_free.get()) {
		if (r_is_valid != nullptr) {
			*r_is_valid = true;
		}
		return 0;
	}
	bool valid = false;
	int32_t count = 0;
	if (script_instance != nullptr) {
		count = script_instance->get_method_argument_count(p_method, &valid);
	}
	if (!valid) {
		count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
	}
	if (!valid) {
		// A Script answers for its own methods and its base scripts'.
		const ScriptHooks *hooks = get_script_hooks();
		if (hooks != nullptr && is_class("Script")) {
			count = hooks->get_method_argument_count(this, p_method, &valid);
		}
	}
	if (r_is_valid != nullptr) {
		*r_is_valid = valid;
	}
	return valid ? count : 0;
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
	if (script_instance != nullptr) {
		script_instance->get_method_list(p_list);
	}
}

namespace {
// The first argument of the script-facing call forms names the method.
bool check_method_argument(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return false;
	}
	if (p_args[0]->get_type() != Variant::STRING_NAME && p_args[0]->get_type() != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return false;
	}
	return true;
}
} // namespace

Variant Object::_call_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	if (!check_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	return callp(StringName(*p_args[0]), p_args + 1, p_argcount - 1, r_error);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	if (!check_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	// By id, so that a target freed before the flush is skipped.
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_V(queue, Variant());
	queue->push_callp(get_instance_id(), StringName(*p_args[0]), p_args + 1, p_argcount - 1, true);
	return Variant();
}

void Object::_set_deferred(const StringName &p_property, const Variant &p_value) {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL(queue);
	queue->push_set(get_instance_id(), p_property, p_value);
}

void Object::_set_indexed_bind(const NodePath &p_path, const Variant &p_value) {
	set_indexed(p_path.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_path) const {
	return get_indexed(p_path.get_as_property_path().get_subnames());
}

// The utility functions that look into objects: an instance's member values to a Dictionary
// and back, and the type test against a type code, a native class or a script.
//
// The Dictionary form names the script by its resource path and the inner class by a path of
// class names below it ("@path", "@subpath"), then holds each member by name. Reading it back
// makes the object without running its constructor and writes the members straight into
// their slots, so a saved state comes back as it was saved, setters and `_init` untouched.

#include "modules/vxscript/vxscript_utility_functions.h"

#include "modules/vxscript/vxscript_instance.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {

const char *const instance_key_path = "@path";
const char *const instance_key_subpath = "@subpath";

// The inner-class names from the outermost inner class down to p_script; empty for a root.
Vector<StringName> inner_class_chain(const VXScript *p_script) {
	Vector<StringName> chain;
	for (const VXScript *s = p_script; s->outer_class != nullptr; s = s->outer_class) {
		chain.push_back(s->local_name);
	}
	chain.reverse();
	return chain;
}

void fail_instance_dictionary(Variant *r_ret, Callable::CallError &r_error, const char *p_message) {
	vxscript_utility_internal::fail_argument(r_ret, r_error, p_message, 0, Variant::DICTIONARY);
}

// The native class name an object answers to in class tests.
StringName instance_test_class_name(const Object *p_object) {
	return p_object->get_class_name();
}

} // namespace

namespace vxscript_utility_internal {

void inst_to_dict(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	// Only live objects are read: an object freed since the value was made counts as none.
	Object *object = p_args[0]->get_live_object();
	if (object == nullptr) {
		*r_ret = Variant();
		return;
	}
	ScriptInstance *script_instance = object->get_script_instance();
	if (script_instance == nullptr || script_instance->get_language() != VXScript::language) {
		fail_argument(r_ret, r_error, "Not a script with an instance.", 0, Variant::OBJECT);
		return;
	}
	const Ref<VXScript> script = script_instance->get_script();
	VXScriptInstance *instance = VXScriptInstance::of(object);
	if (script.is_null() || instance == nullptr) {
		fail_argument(r_ret, r_error, "Not based on a script.", 0, Variant::OBJECT);
		return;
	}
	const String path = script->get_script_path();
	if (!path.is_resource_file()) {
		fail_argument(r_ret, r_error, "Not based on a resource file.", 0, Variant::OBJECT);
		return;
	}

	Dictionary d;
	d[instance_key_subpath] = NodePath(inner_class_chain(script.ptr()), false);
	d[instance_key_path] = path;
	for (const auto &E : script->member_indices) {
		if (d.has(E.key)) {
			continue;
		}
		// The member table and the instance's slots are kept the same size by reload; an
		// instance left behind by a failed reload is checked rather than trusted.
		ERR_CONTINUE(E.value.index < 0 || E.value.index >= instance->members.size());
		d[E.key] = instance->members[E.value.index];
	}
	*r_ret = d;
}

void dict_to_inst(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	const Dictionary d = *p_args[0];
	if (!d.has(instance_key_path)) {
		fail_instance_dictionary(r_ret, r_error, "Invalid instance dictionary format (missing @path).");
		return;
	}
	const Ref<Resource> loaded = ResourceLoader::load(d[instance_key_path].operator String(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
	if (Object::cast_to<Script>(loaded.ptr()) == nullptr) {
		fail_instance_dictionary(r_ret, r_error, "Invalid instance dictionary format (can't load script at @path).");
		return;
	}
	Ref<VXScript> script = Ref<VXScript>(Object::cast_to<VXScript>(loaded.ptr()));
	if (script.is_null()) {
		fail_instance_dictionary(r_ret, r_error, "Invalid instance dictionary format (invalid script at @path).");
		return;
	}
	if (d.has(instance_key_subpath)) {
		const NodePath subpath = d[instance_key_subpath];
		for (int32_t i = 0; i < subpath.get_name_count(); i++) {
			const Ref<VXScript> *inner = script->subclasses.getptr(subpath.get_name(i));
			if (inner == nullptr) {
				fail_instance_dictionary(r_ret, r_error, "Invalid instance dictionary (invalid subclasses).");
				return;
			}
			script = *inner;
		}
	}

	// A negative count makes the object and runs the member initialisers, but not `_init`.
	const Variant made = script->_new(nullptr, -1, r_error);
	Object *object = made.get_live_object();
	VXScriptInstance *instance = VXScriptInstance::of(object);
	if (instance == nullptr) {
		*r_ret = RTR("Cannot instantiate VXScript class.");
		return;
	}
	for (const auto &E : instance->script->member_indices) {
		const Variant *value = d.getptr(E.key);
		if (value == nullptr) {
			continue;
		}
		ERR_CONTINUE(E.value.index < 0 || E.value.index >= instance->members.size());
		instance->members.write[E.value.index] = *value;
	}
	*r_ret = made;
}

void is_instance_of(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	const Variant &value = *p_args[0];
	const Variant &type = *p_args[1];

	if (type.get_type() == Variant::INT) {
		*r_ret = int64_t(value.get_type()) == int64_t(int32_t(type));
		return;
	}

	bool type_freed = false;
	Object *type_object = type.get_live_object_checked(type_freed);
	if (type_freed) {
		fail_argument(r_ret, r_error, "Type argument is a previously freed instance.", 1, Variant::NIL);
		return;
	}
	if (type_object == nullptr) {
		fail_argument(r_ret, r_error, "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.", 1, Variant::NIL);
		return;
	}

	bool value_freed = false;
	Object *value_object = value.get_live_object_checked(value_freed);
	if (value_freed) {
		fail_argument(r_ret, r_error, "Value argument is a previously freed instance.", 0, Variant::NIL);
		return;
	}
	if (value_object == nullptr) {
		*r_ret = false;
		return;
	}

	if (const VXScriptNativeClass *native = Object::cast_to<VXScriptNativeClass>(type_object)) {
		*r_ret = ClassDB::is_parent_class(instance_test_class_name(value_object), native->get_name());
		return;
	}
	if (const Script *type_script = Object::cast_to<Script>(type_object)) {
		bool result = false;
		const ScriptInstance *instance = value_object->get_script_instance();
		if (instance != nullptr) {
			for (Ref<Script> s = instance->get_script(); s.is_valid(); s = s->get_base_script()) {
				if (s.ptr() == type_script) {
					result = true;
					break;
				}
			}
		}
		*r_ret = result;
		return;
	}
	fail_argument(r_ret, r_error, "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.", 1, Variant::NIL);
}

} // namespace vxscript_utility_internal

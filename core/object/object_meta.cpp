// Object: metadata and script attachment. Metadata is a per-object map of named values that
// any code may attach; each value is also reachable as the property "metadata/<name>"
// through `metadata_paths`, which points straight at the value so that property access
// costs one lookup. The two maps gain and lose entries together.

#include "core/object/object.h"

#include "core/object/script_instance.h"
#include "core/templates/list.h"

namespace {
constexpr const char *METADATA_PATH_PREFIX = "metadata/";

StringName metadata_path(const StringName &p_name) {
	return StringName(METADATA_PATH_PREFIX + String(p_name));
}
} // namespace

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() != Variant::NIL) {
		Variant *existing = metadata.getptr(p_name);
		if (existing != nullptr) {
			// An existing value is overwritten without checks or notification.
			*existing = p_value;
			return;
		}
		ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), "Invalid metadata identifier: '" + String(p_name) + "'.");
		Variant *stored = &metadata.insert(p_name, p_value)->value;
		metadata_paths[metadata_path(p_name)] = stored;
	} else {
		if (!metadata.has(p_name)) {
			return;
		}
		metadata.erase(p_name);
		metadata_paths.erase(metadata_path(p_name));
	}
	// Names beginning with "_" are private to their users and stay out of the editor's
	// view, so their coming and going does not change the property list.
	if (!String(p_name).begins_with("_")) {
		notify_property_list_changed();
	}
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	const Variant *value = metadata.getptr(p_name);
	if (value != nullptr) {
		return *value;
	}
	if (p_default.get_type() != Variant::NIL) {
		return p_default;
	}
	ERR_FAIL_V_MSG(Variant(), "The object does not have any 'meta' values with the key '" + String(p_name) + "'.");
}

void Object::get_meta_list(List<StringName> *p_list) const {
	ERR_FAIL_NULL(p_list);
	for (const auto &E : metadata) {
		p_list->push_back(E.key);
	}
}

void Object::copy_meta_from(const Object *p_source) {
	ERR_FAIL_NULL(p_source);
	// Copied from a list first, so that copying an object's metadata onto itself does not
	// walk a map it is writing to.
	List<StringName> names;
	p_source->get_meta_list(&names);
	for (const StringName &name : names) {
		set_meta(name, p_source->get_meta(name));
	}
}

void Object::set_script(const Variant &p_script) {
	if (script.hash_compare(p_script)) {
		return;
	}
	Object *new_script = p_script.get_type() == Variant::OBJECT ? p_script.get_live_object() : nullptr;
	const bool is_script = new_script != nullptr && new_script->is_class("Script");
	ERR_FAIL_COND_MSG(new_script != nullptr && !is_script, "Cannot set object script. Parameter should be null or a reference to a valid script.");
	// A Script exists, so its hooks are installed.
	const ScriptHooks *hooks = get_script_hooks();
	DEV_ASSERT(new_script == nullptr || hooks != nullptr);
	if (new_script != nullptr) {
		ERR_FAIL_COND_MSG(hooks->is_abstract(new_script), "Cannot set object script. Script '" + hooks->get_path(new_script) + "' should not be abstract.");
	}
	// A value that is not an object is stored as it is and counts as no script.
	script = p_script;
	if (script_instance != nullptr) {
		// Taken out first: the instance's destructor may look at its owner.
		ScriptInstance *old_instance = script_instance;
		script_instance = nullptr;
		memdelete(old_instance);
	}
	if (new_script != nullptr && hooks->can_instantiate(new_script)) {
		script_instance = hooks->instance_create(new_script, this);
	}
	notify_property_list_changed();
	emit_signalp("script_changed", nullptr, 0);
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}
	if (script_instance != nullptr) {
		ScriptInstance *old_instance = script_instance;
		script_instance = nullptr;
		memdelete(old_instance);
	}
	script_instance = p_instance;
	if (p_instance != nullptr) {
		// An instance exists only where its Script does.
		const ScriptHooks *hooks = get_script_hooks();
		DEV_ASSERT(hooks != nullptr);
		script = hooks->get_instance_script(p_instance);
	} else {
		script = Variant();
	}
}

// The settings store: the object-model hooks every write and read goes through, the feature
// overrides, the metadata of each setting, the definition functions and the change signal.
// Also plugs the store into the OS layer's settings slot, through which the file layer (a
// lower layer that must not include this one) reads the resource folder and settings.

#include "core/config/project_settings.h"

#include "core/input/input_map.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

// Keeps named values in one map and answers reads in two ways: _get returns what is stored under
// the exact name, while resolve_setting first looks for an override that applies to the running
// system. Ordinary writes arrive at _set, which stores the value, feeds the registries and queues
// one deferred signal. The definition functions build on both: they write a default only where
// nothing is stored, read the effective value, then attach metadata, so the setting must exist by
// then. The constructor publishes the object before defining defaults and installs the outside
// hooks last; the destructor withdraws those hooks before clearing the pointer.
ProjectSettings *ProjectSettings::singleton = nullptr;

namespace {

// The OS layer's view of the store. Each entry answers as a project without settings once
// the store is gone, so a late reader never touches a destroyed object.
bool project_settings_slot_has_custom_feature(const String &p_feature) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr && settings->has_custom_feature(p_feature);
}

// Tests the exact name only, whereas the getters below resolve overrides. With only "a/b.web"
// stored, this answers false for "a/b" even while the getter finds a value on a system with the
// tag "web".
bool project_settings_slot_has_setting(const String &p_name) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr && settings->has_setting(p_name);
}

// Missing settings read as nil without the store's warning: the OS layer asks for optional
// settings and treats a missing one as empty.
Variant project_settings_slot_get_setting(const String &p_name) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	Variant value;
	if (settings != nullptr) {
		settings->resolve_setting(p_name, value);
	}
	return value;
}

String project_settings_slot_get_setting_text(const String &p_name) {
	const Variant value = project_settings_slot_get_setting(p_name);
	// Nil is tested before the conversion so that a missing setting gives an empty string, not a
	// textual form of nil.
	return value.get_type() == Variant::NIL ? String() : String(value);
}

bool project_settings_slot_get_setting_bool(const String &p_name) {
	// A missing setting arrives as nil, which converts to false.
	return bool(project_settings_slot_get_setting(p_name));
}

String project_settings_slot_get_resource_path() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr ? settings->get_resource_folder() : String();
}

String project_settings_slot_globalize_path(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr ? settings->globalize_path(p_path) : p_path;
}

// The message queue's size: defined here because the queue sits below the store and cannot
// define its own setting.
int64_t project_settings_message_queue_size_mb() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr) {
		// Matches the default registered below, so the queue gets the same size with or without a
		// store.
		return 32;
	}
	return int64_t(settings->global_def_with_info(PropertyInfo(Variant::INT, "memory/limits/message_queue/max_size_mb", PROPERTY_HINT_RANGE, "1,512,1,or_greater"), 32, true));
}

} // namespace

// --- Object-model hooks ---

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	// Held to the end, so the map, the override index, the registries and the pending flag change
	// together as seen by other locking callers.
	MutexLock lock(mutex);
	const String name_text = p_name;

	// Writing nil removes the setting. Its override pairs stay in the index, which does no harm
	// because resolve_setting skips pairs whose setting is gone.
	if (p_value.get_type() == Variant::NIL) {
		props.erase(p_name);
		_update_registries(name_text, p_value);
		queue_changed();
		return true;
	}

	// This name is a command, not a setting: the tags join the set and nothing enters props, so
	// has_setting stays false for it. Tags are not trimmed, so "a, b" adds "a" and " b".
	if (name_text == "_custom_features") {
		const Vector<String> features = String(p_value).split(",");
		for (const String &feature : features) {
			custom_features.insert(feature);
		}
		queue_changed();
		return true;
	}

	// Each suffix becomes its own pair under the base name. For example "a/b.web.mobile" files
	// (web, "a/b.web.mobile") and (mobile, "a/b.web.mobile") under "a/b", so either tag is enough
	// to apply it. The full name is then stored below like any other setting.
	if (name_text.contains(".")) {
		const Vector<String> parts = name_text.split(".");
		LocalVector<Pair<StringName, StringName>> &pairs = override_index[StringName(parts[0])];
		for (int i = 1; i < parts.size(); i++) {
			pairs.push_back(Pair<StringName, StringName>(StringName(parts[i].strip_edges()), p_name));
		}
	}

	VariantContainer *existing = props.getptr(p_name);
	if (existing != nullptr) {
		// Only the value is replaced; order, flags and revert value survive, so a project file can
		// overwrite a defined setting without losing its metadata.
		existing->value = p_value;
	} else {
		props.insert(p_name, VariantContainer(p_value, next_order++));
	}

	_update_registries(name_text, p_value);
	queue_changed();
	return true;
}

// Returns the stored value without looking at overrides; resolve_setting is the read that applies
// them.
bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	MutexLock lock(mutex);
	const VariantContainer *setting = props.getptr(p_name);
	if (setting == nullptr) {
		return false;
	}
	r_ret = setting->value;
	return true;
}

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	MutexLock lock(mutex);

	// Map order follows name addresses and means nothing to a user, so records are collected in a
	// set sorted by order, then by name, before the list is filled.
	RBSet<_VCSort> sorted;
	for (const auto &entry : props) {
		const VariantContainer &setting = entry.value();
		_VCSort record;
		record.name = entry.key();
		record.order = setting.order;
		record.type = setting.value.get_type();

		bool hidden = setting.internal;
		if (!hidden) {
			for (const String &prefix : hidden_prefixes) {
				if (record.name.begins_with(prefix)) {
					hidden = true;
					break;
				}
			}
		}
		// A hidden setting keeps its storage usage, so it remains in the property list while
		// leaving the default usage that would show it.
		record.usage = hidden ? PROPERTY_USAGE_STORAGE : PROPERTY_USAGE_DEFAULT;
		if (setting.internal) {
			record.usage |= PROPERTY_USAGE_INTERNAL;
		}
		if (setting.basic) {
			record.usage |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
		}
		if (setting.restart_if_changed) {
			record.usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
		}
		sorted.insert(record);
	}

	for (const _VCSort &record : sorted) {
		// An override without a description of its own is shown as its base setting is.
		StringName info_name = record.name;
		if (record.name.contains(".") && !custom_property_infos.has(info_name)) {
			info_name = record.name.get_slice(".", 0);
		}
		const PropertyInfo *custom = custom_property_infos.getptr(info_name);
		if (custom != nullptr) {
			// Copied because one description can serve a base setting and its overrides; only name
			// and usage are specific to this entry, while type and hint come from the description.
			PropertyInfo info = *custom;
			info.name = record.name;
			info.usage = record.usage;
			p_list->push_back(info);
		} else {
			p_list->push_back(PropertyInfo(record.type, record.name, PROPERTY_HINT_NONE, String(), record.usage));
		}
	}
}

bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
	return props.has(p_name);
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	const VariantContainer *setting = props.getptr(p_name);
	if (setting == nullptr) {
		return false;
	}
	// Duplicated so that a caller editing a returned array or dictionary does not alter the stored
	// revert value.
	r_property = setting->initial_value.duplicate();
	return true;
}

// --- Queries ---

bool ProjectSettings::has_setting(const String &p_name) const {
	MutexLock lock(mutex);
	return props.has(StringName(p_name));
}

bool ProjectSettings::resolve_setting(const StringName &p_name, Variant &r_value) const {
	MutexLock lock(mutex);

	StringName effective = p_name;
	const LocalVector<Pair<StringName, StringName>> *pairs = override_index.getptr(p_name);
	if (pairs != nullptr) {
		OS *os = OS::get_singleton();
		for (const Pair<StringName, StringName> &pair : *pairs) {
			// The first pair that matches wins, in the order the overrides were written. If
			// "a/b.web" was written before "a/b.mobile" and the system has both tags, "a/b" yields
			// the value of "a/b.web".
			if (os != nullptr && os->has_feature(pair.first) && props.has(pair.second)) {
				effective = pair.second;
				break;
			}
		}
	}

	// An override is enough by itself: the base name need not be stored. When neither exists,
	// r_value is left untouched.
	const VariantContainer *setting = props.getptr(effective);
	if (setting == nullptr) {
		return false;
	}
	r_value = setting->value;
	return true;
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	Variant value;
	if (!resolve_setting(p_name, value)) {
		WARN_PRINT(vformat("Property not found: '%s'.", String(p_name)));
	}
	return value;
}

// --- Metadata ---

int32_t ProjectSettings::get_order(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, vformat("Request for nonexistent project setting: '%s'.", p_name));
	return props.getptr(p_name)->order;
}

// Each operation below reports a missing setting in the same words and changes nothing.
void ProjectSettings::set_order(const String &p_name, int32_t p_order) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props.getptr(p_name)->order = p_order;
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	VariantContainer *setting = props.getptr(p_name);
	// Only orders from 65536 up are replaced, so defining a setting again keeps its first place. A
	// loaded setting with order 65540 becomes 0 if it is the first defined, and the next one
	// becomes 1.
	if (setting->order >= FIRST_CUSTOM_ORDER) {
		setting->order = next_builtin_order++;
	}
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props.getptr(p_name)->basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props.getptr(p_name)->internal = p_internal;
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props.getptr(p_name)->restart_if_changed = p_restart;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	// The flag only matters to documentation tools, which this runtime does not carry.
	(void)p_ignore;
}

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	// A definition passes the same default as value and as revert value; the copy keeps later
	// edits of a shared array or dictionary from changing the revert value.
	props.getptr(p_name)->initial_value = p_value.duplicate();
}

void ProjectSettings::clear(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	// Bypasses _set, so unlike writing nil it neither updates the registries nor queues a change
	// signal.
	props.erase(p_name);
}

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	const StringName prop_name = p_info.name;
	ERR_FAIL_COND(!props.has(prop_name));
	custom_property_infos[prop_name] = p_info;
}

// --- Definitions ---

Variant ProjectSettings::global_def(const String &p_name, const Variant &p_default, bool p_restart_if_changed,
		bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	// A value already loaded from the project wins over the default. Where none is loaded the
	// default must not be nil, since writing nil stores nothing and every step below needs the
	// setting to exist.
	if (!has_setting(p_name)) {
		set(p_name, p_default);
	}
	// May differ from both the default and the base value: with default 1 and a loaded "a/b.web"
	// of 2, defining "a/b" on a system tagged "web" returns 2, while the revert value below is
	// still 1.
	const Variant ret = get_setting_with_override(p_name);

	set_initial_value(p_name, p_default);
	set_builtin_order(p_name);
	set_as_basic(p_name, p_basic);
	set_restart_if_changed(p_name, p_restart_if_changed);
	set_ignore_value_in_docs(p_name, p_ignore_value_in_docs);
	set_as_internal(p_name, p_internal);
	return ret;
}

Variant ProjectSettings::global_def_with_info(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed,
		bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	// Must come first, because set_custom_property_info refuses a name that has no setting yet.
	const Variant ret = global_def(p_info.name, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	set_custom_property_info(p_info);
	return ret;
}

// --- Change notification ---

void ProjectSettings::queue_changed() {
	// Merges a burst of writes: a hundred settings written before the queue is flushed produce one
	// signal.
	if (change_pending) {
		return;
	}
	CallQueue *queue = MessageQueue::get_singleton();
	// Leaves the flag unset when there is no usable queue; otherwise every later change would be
	// taken for already queued and no signal would follow.
	if (queue == nullptr || queue->get_max_pages() == 0) {
		return;
	}
	change_pending = true;
	queue->push_callable(Callable(memnew((CallableCustomMethodPointer<ProjectSettings, void>)(this, &ProjectSettings::emit_changed))));
}

void ProjectSettings::emit_changed() {
	if (!change_pending) {
		return;
	}
	// Cleared before the signal goes out, so a handler that writes a setting can queue another
	// signal.
	change_pending = false;
	emit_signal("settings_changed");
}

// --- Input actions ---

void ProjectSettings::add_builtin_input_actions() {
	InputMap *input_map = InputMap::get_singleton();
	if (input_map == nullptr) {
		return;
	}
	// The event objects are shared with the map's table: a project that keeps a default
	// binding gets these very events as its action's events.
	for (const auto &entry : input_map->get_builtins()) {
		Array events;
		for (const Ref<InputEvent> &event : entry.value) {
			events.push_back(Variant(event.ptr()));
		}
		Dictionary action;
		action["deadzone"] = 0.5;
		action["events"] = events;
		const String name = "input/" + entry.key;
		// Goes through global_def so that a binding loaded from the project is kept and the
		// built-in events become only its revert value.
		global_def(name, action);
		input_presets.push_back(name);
	}
}

void ProjectSettings::convert_input_actions(int p_from_version) {
	if (p_from_version > 3) {
		return;
	}
	for (auto &entry : props) {
		VariantContainer &setting = entry.value();
		// The type test leaves alone entries that already hold a dictionary, so a second run
		// changes nothing. An array of two events becomes a dictionary with deadzone 0.5 and those
		// two events.
		if (setting.value.get_type() != Variant::ARRAY || !String(entry.key()).begins_with("input/")) {
			continue;
		}
		Dictionary action;
		action["deadzone"] = 0.5;
		action["events"] = setting.value;
		// Assigned in place while iterating, so no entry is added or removed and no change signal
		// is queued.
		setting.value = action;
	}
}

// --- Lifetime ---

ProjectSettings::ProjectSettings() {
	CRASH_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
	singleton = this;

	// get_singleton() already returns this object here, although the defaults are still being
	// defined.
	_register_core_defaults();

	OS::ProjectSettingsAccess access;
	access.has_custom_feature = &project_settings_slot_has_custom_feature;
	access.get_setting_text = &project_settings_slot_get_setting_text;
	access.get_setting_bool = &project_settings_slot_get_setting_bool;
	access.get_resource_path = &project_settings_slot_get_resource_path;
	access.globalize_path = &project_settings_slot_globalize_path;
	access.has_setting = &project_settings_slot_has_setting;
	access.get_setting = &project_settings_slot_get_setting;
	// Installed after the defaults, so reads through this slot find the core settings in place.
	OS::set_project_settings_access(access);
	MessageQueue::set_size_source(&project_settings_message_queue_size_mb);
}

ProjectSettings::~ProjectSettings() {
	// The hooks are reset while the pointer is still valid, so neither layer keeps a function that
	// serves a store being destroyed.
	if (singleton == this) {
		OS::set_project_settings_access(OS::ProjectSettingsAccess());
		MessageQueue::set_size_source(nullptr);
		singleton = nullptr;
	}
}

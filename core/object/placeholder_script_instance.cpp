// PlaceHolderScriptInstance: stored exported values, the fallback store and update().

#include "core/object/placeholder_script_instance.h"

#include "core/object/script.h"
#include "core/templates/hash_set.h"

namespace {

// Returns whether p_op holds between the two values, so with OP_EQUAL true means they are equal. A
// pair of types the operator does not support gives false for either operator, so a false result
// does not prove the opposite.
bool placeholder_values_differ(const Variant &p_a, const Variant &p_b, Variant::Operator p_op) {
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

} // namespace

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, const Ref<Script> &p_script, Object *p_owner) :
	owner(p_owner), language(p_language), script(p_script) {}

// The script reference is a member and is released only after this body, so the script still
// exists while it is told.
PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
	if (script.is_valid()) {
		script->placeholder_erased(this);
	}
}

bool PlaceHolderScriptInstance::_fallback_enabled() const {
	return script.is_valid() && script->is_placeholder_fallback_enabled();
}

bool PlaceHolderScriptInstance::_script_default(const StringName &p_name, Variant &r_value) const {
	return script.is_valid() && script->has_property_default_value(p_name, r_value);
}

Ref<Script> PlaceHolderScriptInstance::get_script() const {
	return script;
}

// Stores only what departs from the script's default. With a default of 10, setting 12 stores 12;
// setting 10 afterwards erases the entry, and get answers 10 from the script again. True means the
// name is known, even if nothing was stored. In fallback mode it refuses everything, leaving the
// value to property_set_fallback.
bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	if (_fallback_enabled()) {
		return false;
	}
	Variant default_value;
	const bool has_default = _script_default(p_name, default_value);
	if (values.has(p_name)) {
		if (has_default && placeholder_values_differ(default_value, p_value, Variant::OP_EQUAL)) {
			values.erase(p_name);
		} else {
			values[p_name] = p_value;
		}
		return true;
	}
	if (has_default) {
		if (placeholder_values_differ(default_value, p_value, Variant::OP_NOT_EQUAL)) {
			values[p_name] = p_value;
		}
		return true;
	}
	return false;
}

// A stored value hides a constant of the same name, and both hide the script's default, which is
// consulted only outside fallback mode. On false, r_ret is left as it was.
bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	if (const Variant *value = values.getptr(p_name)) {
		r_ret = *value;
		return true;
	}
	if (const Variant *value = constants.getptr(p_name)) {
		r_ret = *value;
		return true;
	}
	if (!_fallback_enabled()) {
		Variant default_value;
		if (_script_default(p_name, default_value)) {
			r_ret = default_value;
			return true;
		}
	}
	return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const PropertyInfo &info : properties) {
		p_properties->push_back(info);
	}
}

// Looks at stored values and constants only. A property resting on its script default has no entry
// in either, so it yields NIL and false here although get finds it.
Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const Variant *value = values.getptr(p_name);
	if (value == nullptr) {
		value = constants.getptr(p_name);
	}
	if (r_is_valid != nullptr) {
		*r_is_valid = value != nullptr;
	}
	return value != nullptr ? value->get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	if (_fallback_enabled() || script.is_null()) {
		return;
	}
	script->get_script_method_list(p_list);
}

// Walks from the script up through its bases, so inherited methods count; a null script never
// enters the loop. True says that the script declares the method, not that it can be run here:
// callp refuses every call.
bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
	if (_fallback_enabled()) {
		return false;
	}
	for (Ref<Script> current = script; current.is_valid(); current = current->get_base_script()) {
		if (current->has_method(p_method)) {
			return true;
		}
	}
	return false;
}

int32_t PlaceHolderScriptInstance::get_method_argument_count(const StringName &, bool *r_is_valid) const {
	if (r_is_valid != nullptr) {
		*r_is_valid = false;
	}
	return 0;
}

Variant PlaceHolderScriptInstance::callp(const StringName &, const Variant **, int32_t, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

// Keeps values for names the script cannot currently account for. Unlike set, it stores without
// comparing to a default, and outside fallback mode it stores nothing.
void PlaceHolderScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (_fallback_enabled()) {
		values[p_name] = p_value;
		bool listed = false;
		for (const PropertyInfo &info : properties) {
			if (info.name == String(p_name)) {
				listed = true;
				break;
			}
		}
		// An unknown name is listed once, with storage usage, so that get_property_list reports
		// it. Later writes change the value but keep the entry's first type and hint.
		if (!listed) {
			PropertyHint hint = PROPERTY_HINT_NONE;
			if (p_value.get_type() == Variant::OBJECT) {
				const Object *object = p_value.get_live_object();
				if (object != nullptr && object->is_class("Node")) {
					hint = PROPERTY_HINT_NODE_TYPE;
				}
			}
			properties.push_back(PropertyInfo(p_value.get_type(), p_name, hint, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
		}
	}
	// Stored or not, the value did not reach a declared property.
	if (r_valid != nullptr) {
		*r_valid = false;
	}
}

Variant PlaceHolderScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
	if (_fallback_enabled()) {
		const Variant *value = values.getptr(p_name);
		if (value == nullptr) {
			value = constants.getptr(p_name);
		}
		if (value != nullptr) {
			if (r_valid != nullptr) {
				*r_valid = true;
			}
			return *value;
		}
	}
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	return Variant();
}

// Brings the stored values in line with a new set of exports: seeds or retypes them from
// p_defaults, then drops those that are no longer exported or equal the script's default.
void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_defaults) {
	constexpr uint32_t not_a_property = PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP;
	HashSet<StringName> exported;
	for (const PropertyInfo &info : p_properties) {
		if (info.usage & not_a_property) {
			continue;
		}
		const StringName name(info.name);
		exported.insert(name);
		const Variant *value = values.getptr(name);
		// A value survives only if its type still matches. An int 3 stored for a property that is
		// now a float with default 1.5 becomes 1.5; without an entry in p_defaults the old value
		// stays.
		if (value != nullptr && value->get_type() == info.type) {
			continue;
		}
		if (const Variant *default_value = p_defaults.getptr(name)) {
			values[name] = *default_value;
		}
	}
	// The whole list is taken, including the group and category entries skipped above, and it
	// replaces entries that property_set_fallback had added.
	properties = p_properties;

	// Names are collected first because erasing from the map during the walk would disturb the
	// iteration.
	List<StringName> to_remove;
	for (const auto &E : values) {
		Variant default_value;
		if (!exported.has(E.key) || (_script_default(E.key, default_value) && default_value.hash_compare(E.value))) {
			to_remove.push_back(E.key);
		}
	}
	for (const StringName &name : to_remove) {
		values.erase(name);
	}

	// While the owner has another instance or none, its property list does not come from this one,
	// so there is nothing to announce.
	if (owner != nullptr && owner->get_script_instance() == this) {
		owner->notify_property_list_changed();
	}
	// Cleared first so that constants the script no longer has do not linger; with a null script
	// the map stays empty.
	constants.clear();
	if (script.is_valid()) {
		script->get_constants(&constants);
	}
}

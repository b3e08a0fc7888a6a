// Dictionary: typing a body, the type queries, and `assign`, which replaces the entries by
// another dictionary's converted to this one's key and value types.
//
// assign plans keys and values separately (container_assign.h). When both may be taken as
// they are, the map is copied; otherwise the keys are carried over first, then the values,
// into scratch vectors, and only when every one passed are they inserted, in the other's
// order, into a new map that replaces this one's. Keys that convert to equal keys fold into
// one entry holding the later value.

#include "core/variant/dictionary.h"

#include "core/object/object.h"
#include "core/variant/container_assign.h"
#include "core/variant/container_element_type.h"
#include "core/variant/dictionary_body.h"

namespace {

// Gives a dictionary body its key and value types, answers questions about them, and fills a typed
// dictionary from another one. The types are two records in the body behind _p, so handles that
// share a body also share its typing. Both set_typed forms end in the one that does the checks.
// The converting constructor runs it before assign, because assign reads its targets from those
// records and set_typed refuses a body that already has entries. The queries only read the
// records.
String type_name(int32_t p_type) {
	return Variant::get_type_name(Variant::Type(p_type));
}

// The record's context_name is left out: set_typed writes its own fixed names when an element type
// is handed back to it.
ContainerElementType element_type_of(const ContainerTypeValidate &p_record) {
	ContainerElementType element_type;
	element_type.builtin_type = p_record.type;
	element_type.class_name = p_record.class_name;
	element_type.script = p_record.script;
	return element_type;
}

// Carries the keys or values over by the plan into r_result; false after a report.
template <typename Unable, typename Refused>
bool carry_over(const ContainerTypeValidate &p_target, const ContainerTypeValidate &p_source, const Vector<Variant> &p_elements, Vector<Variant> &r_result, const Unable &p_unable, const Refused &p_refused) {
	// Stays false unless the check or conversion below sets it, so its outcome is also the return
	// value.
	bool ok = false;
	switch (container_assign_plan(p_target, p_source)) {
		case ContainerAssignPlan::TAKE:
			// Vector is copy-on-write, so this shares the buffer instead of copying each element.
			r_result = p_elements;
			return true;
		case ContainerAssignPlan::CHECK_OBJECTS:
			container_check_objects(p_target, p_elements.ptr(), p_elements.size(), p_unable, ok);
			if (ok) {
				r_result = p_elements;
			}
			return ok;
		case ContainerAssignPlan::CONVERT:
			// The conversion writes through a raw pointer by index, so the result needs its full
			// size first. After a failed conversion r_result may be partly filled, and callers use
			// it only when true comes back.
			if (r_result.resize(p_elements.size()) != OK) {
				return false;
			}
			// The second argument tells the converter whether the source side was untyped.
			container_convert(p_target, p_source.type == Variant::NIL, p_elements.ptr(), p_elements.size(), r_result.ptrw(), p_unable, ok);
			return ok;
		case ContainerAssignPlan::REFUSE:
			break;
	}
	// The callback's error macro returns only from the callback itself, so the false for the
	// caller has to follow separately.
	p_refused();
	return false;
}

} // namespace

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script,
		uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	// A fresh body, so typing it cannot touch p_base. If assign then fails, the new dictionary is
	// typed but empty.
	_p = memnew(DictionaryBody);
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script,
		uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	// Another holder of the body would find its dictionary typed without having asked for it.
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	// One typed side is enough to refuse, so key and value types must be given in the same call:
	// after typing only the key as int, a second call for the value fails. A call with both types
	// Nil leaves the body untyped, and a later call can still type it.
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	// Every later check, default and message looks the types up in tables of 39.
	ERR_FAIL_COND_MSG(p_key_type >= Variant::VARIANT_MAX || p_value_type >= Variant::VARIANT_MAX, "Types must be Variant types.");
	const Variant key_script = ContainerTypeValidate::script_from(p_key_script);
	const Variant value_script = ContainerTypeValidate::script_from(p_value_script);
	// Together with the class-name check above, this means that a script implies type OBJECT as
	// well as a class name.
	ERR_FAIL_COND_MSG(key_script.get_type() != Variant::NIL && p_key_class_name == StringName(), "Script class can only be set together with base class name.");
	ERR_FAIL_COND_MSG(value_script.get_type() != Variant::NIL && p_value_class_name == StringName(), "Script class can only be set together with base class name.");

	// Nothing is written before this point, so a refused call leaves both records as they were.
	_p->typed_key.type = int32_t(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script;
	_p->typed_key.context_name = "TypedDictionary.Key";
	_p->typed_value.type = int32_t(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script;
	_p->typed_value.context_name = "TypedDictionary.Value";
}

void Dictionary::set_typed(const ContainerElementType &p_key_type, const ContainerElementType &p_value_type) {
	// The casts turn a negative type into a huge unsigned number (-1 becomes 4294967295), which
	// the range check refuses.
	set_typed(uint32_t(p_key_type.builtin_type), p_key_type.class_name, p_key_type.script, uint32_t(p_value_type.builtin_type), p_value_type.class_name, p_value_type.script);
}

bool Dictionary::is_typed() const {
	// One typed side makes the dictionary typed; the other may still be Nil, which accepts any
	// Variant.
	return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_dictionary) const {
	return is_same_typed_key(p_dictionary) && is_same_typed_value(p_dictionary);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_dictionary) const {
	return _p->typed_key == p_dictionary._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_dictionary) const {
	return _p->typed_value == p_dictionary._p->typed_value;
}

ContainerElementType Dictionary::get_key_type() const {
	return element_type_of(_p->typed_key);
}

ContainerElementType Dictionary::get_value_type() const {
	return element_type_of(_p->typed_value);
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return uint32_t(_p->typed_key.type);
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return uint32_t(_p->typed_value.type);
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

Variant Dictionary::get_typed_key_script() const {
	// A null script pointer gives a Variant of type OBJECT that holds null, not a Nil one, unlike
	// the script field of get_key_type, which is the record's own Variant.
	return Variant(static_cast<const Object *>(_p->typed_key.get_script_object()));
}

Variant Dictionary::get_typed_value_script() const {
	return Variant(static_cast<const Object *>(_p->typed_value.get_script_object()));
}

// Returns nothing: on every failing path this dictionary keeps its old entries.
void Dictionary::assign(const Dictionary &p_dictionary) {
	const ContainerTypeValidate &typed_key = _p->typed_key;
	const ContainerTypeValidate &typed_value = _p->typed_value;
	const ContainerTypeValidate &typed_key_source = p_dictionary._p->typed_key;
	const ContainerTypeValidate &typed_value_source = p_dictionary._p->typed_value;

	// The map is copied whole, so one side that needs checking or converting sends both through
	// the vectors.
	if (container_assign_plan(typed_key, typed_key_source) == ContainerAssignPlan::TAKE && container_assign_plan(typed_value, typed_value_source) == ContainerAssignPlan::TAKE) {
		_p->variant_map = p_dictionary._p->variant_map;
		return;
	}

	const auto &source = p_dictionary._p->variant_map;
	Vector<Variant> source_keys;
	Vector<Variant> source_values;
	if (source_keys.resize(source.size()) != OK || source_values.resize(source.size()) != OK) {
		return;
	}
	{
		Variant *keys = source_keys.ptrw();
		Variant *values = source_values.ptrw();
		// One index serves both vectors, which keeps key i paired with value i through the two
		// separate passes.
		int64_t i = 0;
		for (const auto &E : source) {
			keys[i] = E.key;
			values[i] = E.value;
			i++;
		}
	}

	const auto refused = [&]() {
		// Names both type pairs in full, even when only the key or only the value side was
		// refused.
		ERR_FAIL_MSG("Cannot assign contents of \"Dictionary[" + type_name(typed_key_source.type) + ", " + type_name(typed_value_source.type) + "]\" to \"Dictionary[" + type_name(typed_key.type) + ", " + type_name(typed_value.type) + "]\".");
	};

	Vector<Variant> keys;
	const auto unable_key = [&](int64_t p_index) {
		// Reads the source key, since the converted vector is still being filled when this runs.
		return "Unable to convert key from \"" + Variant::get_type_name(source_keys[p_index].get_type()) + "\" to \"" + type_name(typed_key.type) + "\".";
	};
	if (!carry_over(typed_key, typed_key_source, source_keys, keys, unable_key, refused)) {
		return;
	}

	Vector<Variant> values;
	const auto unable_value = [&](int64_t p_index) {
		// Quotes the converted key, which is complete because values are carried over only after
		// the keys have passed.
		return "Unable to convert value at key \"" + String(keys[p_index]) + "\" from \"" + Variant::get_type_name(source_values[p_index].get_type()) + "\" to \"" + type_name(typed_value.type) + "\".";
	};
	if (!carry_over(typed_value, typed_value_source, source_values, values, unable_value, refused)) {
		return;
	}

	decltype(_p->variant_map) variant_map{ uint32_t(keys.size()) };
	for (int64_t i = 0; i < keys.size(); i++) {
		// If the first and third of three keys convert to equal ones, the insert at i = 2 replaces
		// the value stored at i = 0 and two entries remain.
		variant_map.insert(keys[i], values[i]);
	}
	// Copied in as in the unchecked case: this map keeps its capacity if that is larger.
	_p->variant_map = variant_map;
}

// PropertyListHelper: name parsing, the element property list and the value, setter and
// revert operations.

#include "scene/property_list_helper.h"

#include "core/object/method_bind.h"
#include "core/object/object.h"

// Turns names such as item_3/text into an element index and a property record, then reads, writes,
// lists or reverts that value through the owner object. Lookups go through _parse_name, which
// consults the property map and, where the element must exist, the owner's current count. Reads
// use the bound getter or, without one, the owner's generic get, guarded by a flag against
// recursion. Base helpers must be filled before setup_for_instance copies them, and the method
// binds they share with instances must outlive every call made through those instances.
Vector<PropertyListHelper *> PropertyListHelper::base_helper_list;

namespace {
// The element index of "<digits>" with an optional sign (only before at least one digit).
// Values beyond 32 bits saturate: no element can have such an index, and the text must not
// wrap around onto an existing element.
bool property_list_parse_index(const String &p_text, int32_t *r_index) {
	const String::Size length = p_text.length();
	if (length == 0) {
		return false;
	}
	const char32_t *chars = p_text.get_data();
	String::Size from = 0;
	bool negative = false;
	// A lone sign fails this length test and is then refused as a non-digit by the loop.
	if (length > 1 && (chars[0] == '+' || chars[0] == '-')) {
		negative = chars[0] == '-';
		from = 1;
	}
	int64_t magnitude = 0;
	for (String::Size i = from; i < length; i++) {
		if (chars[i] < '0' || chars[i] > '9') {
			return false;
		}
		// Once past INT32_MAX, further digits are still checked but no longer added, so the
		// magnitude stays far inside 64 bits. For example, 99999999999 stops growing at 9999999999
		// and is clamped to 2147483647.
		if (magnitude <= INT32_MAX) {
			magnitude = magnitude * 10 + (chars[i] - '0');
		}
	}
	const int64_t value = negative ? -magnitude : magnitude;
	*r_index = int32_t(CLAMP(value, int64_t(INT32_MIN), int64_t(INT32_MAX)));
	return true;
}
} // namespace

void PropertyListHelper::register_base_helper(PropertyListHelper *p_helper) {
	base_helper_list.push_back(p_helper);
}

void PropertyListHelper::free_base_helpers() {
	for (PropertyListHelper *helper : base_helper_list) {
		// The count getter is freed even for a helper that never got a property, so that it
		// cannot leak.
		if (helper->count_getter != nullptr) {
			memdelete(helper->count_getter);
			helper->count_getter = nullptr;
		}
		for (const auto &E : helper->property_map) {
			if (E.value.setter != nullptr) {
				memdelete(E.value.setter);
			}
			if (E.value.getter != nullptr) {
				memdelete(E.value.getter);
			}
		}
		// Emptying the map and the list after deletion means that a helper entered twice has
		// nothing left to delete on the second visit.
		helper->property_map.clear();
		for (MethodBind *bind : helper->replaced_binds) {
			memdelete(bind);
		}
		helper->replaced_binds.clear();
	}
	base_helper_list.clear();
}

void PropertyListHelper::_add_element_property(const PropertyInfo &p_info, const Variant &p_default, MethodBind *p_setter, MethodBind *p_getter) {
	Property property;
	property.info = p_info;
	property.default_value = p_default;
	property.setter = p_setter;
	property.getter = p_getter;
	Property *old = property_map.getptr(p_info.name);
	if (old != nullptr) {
		if (old->setter != nullptr) {
			// Not deleted here, because an instance set up earlier holds a copy of the map with
			// this same pointer.
			replaced_binds.push_back(old->setter);
		}
		if (old->getter != nullptr) {
			replaced_binds.push_back(old->getter);
		}
		*old = property;
		return;
	}
	property_map.insert(p_info.name, property);
}

void PropertyListHelper::setup_for_instance(const PropertyListHelper &p_base, Object *p_object) {
	prefix = p_base.prefix;
	count_getter = p_base.count_getter;
	// Copies the records with their bind pointers. replaced_binds is left out, so ownership stays
	// with the base helper.
	if (&p_base != this) {
		property_map = p_base.property_map;
	}
	object = p_object;
}

int32_t PropertyListHelper::get_element_count() const {
	// A base helper has no object, so its count is 0 and every range-checked lookup on it fails.
	if (count_getter == nullptr || object == nullptr) {
		return 0;
	}
	Callable::CallError error;
	return int32_t(count_getter->call(object, nullptr, 0, error));
}

bool PropertyListHelper::_parse_name(const String &p_name, bool p_check_range, int32_t *r_index, const Property **r_property) const {
	// At most one split, from the right: popup/item_3/text gives popup/item_3 and text.
	const PackedStringArray pieces = p_name.rsplit("/", true, 1);
	if (pieces.size() < 2) {
		return false;
	}
	const String &head = pieces[0];
	if (!head.begins_with(prefix)) {
		return false;
	}
	int32_t index = 0;
	if (!property_list_parse_index(head.substr(prefix.length()), &index)) {
		return false;
	}
	// Tested after the syntax, so the owner is asked for its count only when prefix and index have
	// parsed.
	if (p_check_range && (index < 0 || index >= get_element_count())) {
		return false;
	}
	// Written before the property name is looked up, so a caller may receive an index even when
	// the result is false.
	if (r_index != nullptr) {
		*r_index = index;
	}
	const Property *property = property_map.getptr(pieces[1]);
	if (property == nullptr) {
		return false;
	}
	*r_property = property;
	return true;
}

const PropertyListHelper::Property *PropertyListHelper::find_element_property(const String &p_name, int32_t *r_index) const {
	const Property *property = nullptr;
	return _parse_name(p_name, true, r_index, &property) ? property : nullptr;
}

bool PropertyListHelper::is_property_valid(const String &p_name, int32_t *r_index) const {
	const Property *property = nullptr;
	return _parse_name(p_name, false, r_index, &property);
}

Variant PropertyListHelper::read_element_value(const Property &p_property, int32_t p_index) const {
	if (p_property.getter != nullptr) {
		const Variant index = p_index;
		const Variant *args[1] = { &index };
		Callable::CallError error;
		return p_property.getter->call(object, args, 1, error);
	}
	// Reached when the owner's get leads back here during the read below; a null Variant ends the
	// loop.
	if (reading_through_owner) {
		return Variant();
	}
	reading_through_owner = true;
	const Variant value = object->get(prefix + String::num_int64(p_index) + "/" + p_property.info.name);
	reading_through_owner = false;
	return value;
}

void PropertyListHelper::get_property_list(List<PropertyInfo> *p_list) const {
	const int32_t count = get_element_count();
	for (int32_t i = 0; i < count; i++) {
		for (const auto &E : property_map) {
			// Works on a copy, so the record keeps its bare name and full usage for the next
			// element.
			PropertyInfo info = E.value.info;
			// Properties with this flag skip the read and keep their storage usage even at the
			// default value.
			if (!(info.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
				const Variant value = read_element_value(E.value, i);
				if (value.hash_compare(E.value.default_value)) {
					info.usage &= ~PROPERTY_USAGE_STORAGE;
				}
			}
			info.name = prefix + String::num_int64(i) + "/" + E.key;
			p_list->push_back(info);
		}
	}
}

bool PropertyListHelper::property_get_value(const String &p_name, Variant &r_ret) const {
	int32_t index = 0;
	const Property *property = find_element_property(p_name, &index);
	// While the owner is being asked for such a property, false tells it that the helper has no
	// value to give.
	if (property == nullptr || (property->getter == nullptr && reading_through_owner)) {
		return false;
	}
	r_ret = read_element_value(*property, index);
	return true;
}

bool PropertyListHelper::property_set_value(const String &p_name, const Variant &p_value) const {
	int32_t index = 0;
	const Property *property = find_element_property(p_name, &index);
	// A property without accessors is written by its owner itself: writing it back by name
	// from here would only come round to the owner again.
	if (property == nullptr || property->setter == nullptr) {
		return false;
	}
	// The call takes pointers to Variants, so the index needs a local that lives until the setter
	// returns.
	const Variant index_value = index;
	const Variant *args[2] = { &index_value, &p_value };
	Callable::CallError error;
	property->setter->call(object, args, 2, error);
	return true;
}

bool PropertyListHelper::property_get_revert(const String &p_name, Variant &r_value) const {
	// The index is not needed, since all elements share one default, but the element must still
	// exist.
	const Property *property = find_element_property(p_name, nullptr);
	if (property == nullptr) {
		return false;
	}
	r_value = property->default_value;
	return true;
}

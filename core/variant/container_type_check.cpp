// ContainerTypeCheck: the element check of typed containers and the relations between two
// element types.

#include "core/variant/container_type_check.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

bool ContainerTypeCheck::validate(Variant &r_variant, const char *p_operation) const {
	if (type == Variant::NIL) {
		return true;
	}
	const Variant::Type value_type = r_variant.get_type();
	if (value_type == type) {
		return type == Variant::OBJECT ? validate_object(r_variant, p_operation) : true;
	}
	// A null object fits every object container.
	if (value_type == Variant::NIL && type == Variant::OBJECT) {
		return true;
	}
	if (type == Variant::STRING && value_type == Variant::STRING_NAME) {
		r_variant = Variant(String(*VariantInternal::get_string_name(&r_variant)));
		return true;
	}
	if (type == Variant::STRING_NAME && value_type == Variant::STRING) {
		r_variant = Variant(StringName(*VariantInternal::get_string(&r_variant)));
		return true;
	}
	if (type == Variant::FLOAT && value_type == Variant::INT) {
		// Through a 32-bit float on purpose: stored data relies on integers above 2^24
		// rounding to 24 significant bits here.
		const float narrowed = float(*VariantInternal::get_int(&r_variant));
		r_variant = Variant(double(narrowed));
		return true;
	}
	ERR_FAIL_V_MSG(false, "Attempted to " + String(p_operation) + " a variable of type '" + Variant::get_type_name(value_type) + "' into a " + String(context_name) + " of type '" + Variant::get_type_name(Variant::Type(type)) + "'.");
}

bool ContainerTypeCheck::validate_object(const Variant &p_variant, const char *p_operation) const {
	ERR_FAIL_COND_V(p_variant.get_type() != Variant::OBJECT, false);
	// A freed object counts as null: its pointer must not be followed.
	const Object *object = p_variant.get_live_object();
	if (object == nullptr || class_name.is_empty()) {
		return true;
	}
	ERR_FAIL_COND_V_MSG(!object->is_class(class_name), false, "Attempted to " + String(p_operation) + " an object of type '" + object->get_class() + "' into a " + String(context_name) + ", which does not inherit from '" + String(class_name) + "'.");
	return true;
}

bool ContainerTypeCheck::operator==(const ContainerTypeCheck &p_other) const {
	return type == p_other.type && class_name == p_other.class_name;
}

bool ContainerTypeCheck::admits_type_of(const ContainerTypeCheck &p_other) const {
	if (class_name.is_empty()) {
		return true;
	}
	if (p_other.class_name.is_empty()) {
		return false;
	}
	// Without the class database the only relation known by name alone is identity; a
	// narrower record is then checked element by element, which is slower but never wrong.
	return class_name == p_other.class_name;
}

#pragma once
// How `assign` carries the elements of one typed container into another: Array::assign for
// its elements, Dictionary::assign for its keys and for its values, each with a source
// element-type record and a target one.
//
// The plan comes from the two records alone: take the elements as they are (the target
// accepts everything the source may hold), check each object (the source's object type is
// wider), convert each element through the strict conversions, or refuse outright (an
// object type against anything else, or two types without a strict conversion). The loops
// report the first element that fails and leave the caller's container untouched: they
// write only into the caller's scratch storage.
//
// For .cpp files only.

#include "core/variant/container_type_validate.h"
#include "core/variant/container_values.h"

enum class ContainerAssignPlan {
	TAKE,
	CHECK_OBJECTS,
	CONVERT,
	REFUSE,
};

inline ContainerAssignPlan container_assign_plan(const ContainerTypeValidate &p_target, const ContainerTypeValidate &p_source) {
	const bool both_objects = p_target.type == Variant::OBJECT && p_source.type == Variant::OBJECT;
	if (p_target == p_source || p_target.type == Variant::NIL || (both_objects && p_target.admits_type_of(p_source))) {
		return ContainerAssignPlan::TAKE;
	}
	if ((p_source.type == Variant::NIL && p_target.type == Variant::OBJECT) || (both_objects && p_source.admits_type_of(p_target))) {
		return ContainerAssignPlan::CHECK_OBJECTS;
	}
	if (p_target.type == Variant::OBJECT || p_source.type == Variant::OBJECT) {
		return ContainerAssignPlan::REFUSE;
	}
	if (p_source.type == Variant::NIL || Variant::can_convert_strict(Variant::Type(p_source.type), Variant::Type(p_target.type))) {
		return ContainerAssignPlan::CONVERT;
	}
	return ContainerAssignPlan::REFUSE;
}

// Every element must be a null or an object that the target's class check accepts (which
// reports its own refusal). p_unable(i) is the message naming element i. r_ok tells whether
// all passed.
template <typename Unable>
void container_check_objects(const ContainerTypeValidate &p_target, const Variant *p_elements, int64_t p_count, const Unable &p_unable, bool &r_ok) {
	r_ok = false;
	for (int64_t i = 0; i < p_count; i++) {
		const Variant &element = p_elements[i];
		if (element.get_type() == Variant::NIL) {
			continue;
		}
		if (element.get_type() != Variant::OBJECT || !p_target.validate_object(element, "assign")) {
			ERR_FAIL_MSG(p_unable(i));
		}
	}
	r_ok = true;
}

// Converts every element into r_converted (p_count slots). From an untyped source, elements
// already of the target type are copied and the others must convert strictly; from a typed
// source every element is constructed. r_ok tells whether all converted.
template <typename Unable>
void container_convert(const ContainerTypeValidate &p_target, bool p_source_untyped, const Variant *p_elements, int64_t p_count, Variant *r_converted, const Unable &p_unable, bool &r_ok) {
	r_ok = false;
	const Variant::Type type = Variant::Type(p_target.type);
	for (int64_t i = 0; i < p_count; i++) {
		const Variant &element = p_elements[i];
		if (p_source_untyped) {
			if (element.get_type() == type) {
				r_converted[i] = element;
				continue;
			}
			if (!Variant::can_convert_strict(element.get_type(), type)) {
				ERR_FAIL_MSG(p_unable(i));
			}
		}
		Callable::CallError ce;
		const Variant *args[1] = { &element };
		Variant::construct(type, r_converted[i], args, 1, ce);
		ERR_FAIL_COND_MSG(ce.error, p_unable(i));
	}
	r_ok = true;
}

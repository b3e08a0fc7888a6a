// Array: typing a body, the type queries, and `assign`, which carries another array's
// elements over into this array's element type.
//
// assign shares the other's storage whenever the types make checking needless (same type,
// an untyped target, or an object class that admits the other's), checks object elements one
// by one where the other's type is wider, and otherwise builds a converted copy through the
// strict conversions. Every refusal leaves the target exactly as it was.

#include "core/variant/array.h"

#include "core/object/object.h"
#include "core/variant/array_body.h"
#include "core/variant/container_assign.h"
#include "core/variant/container_element_type.h"

namespace {

String type_name(int32_t p_type) {
	return Variant::get_type_name(Variant::Type(p_type));
}

} // namespace

Array::Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	_p = memnew(ArrayBody);
	set_typed(p_type, p_class_name, p_script);
	assign(p_base);
}

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT, "Class names can only be set for type OBJECT");
	// Every later check, default and message looks the type up in tables of 39.
	ERR_FAIL_COND_MSG(p_type >= Variant::VARIANT_MAX, "Type must be one of the Variant types.");
	const Variant script = ContainerTypeValidate::script_from(p_script);
	ERR_FAIL_COND_MSG(script.get_type() != Variant::NIL && p_class_name == StringName(), "Script class can only be set together with base class name");
	_p->typed.type = int32_t(p_type);
	_p->typed.class_name = p_class_name;
	_p->typed.script = script;
	_p->typed.context_name = "TypedArray";
}

void Array::set_typed(const ContainerElementType &p_element_type) {
	set_typed(uint32_t(p_element_type.builtin_type), p_element_type.class_name, p_element_type.script);
}

bool Array::is_typed() const {
	return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_array) const {
	return _p->typed == p_array._p->typed;
}

uint32_t Array::get_typed_builtin() const {
	return uint32_t(_p->typed.type);
}

StringName Array::get_typed_class_name() const {
	return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
	return Variant(static_cast<const Object *>(_p->typed.get_script_object()));
}

ContainerElementType Array::get_typed() const {
	ContainerElementType element_type;
	element_type.builtin_type = _p->typed.type;
	element_type.class_name = _p->typed.class_name;
	element_type.script = _p->typed.script;
	return element_type;
}

void Array::assign(const Array &p_array) {
	const ContainerTypeValidate &typed = _p->typed;
	const ContainerTypeValidate &typed_source = p_array._p->typed;
	const Vector<Variant> &source = p_array._p->array;
	const auto unable = [&](int64_t p_index) {
		return "Unable to convert array index " + String::num_int64_base10(p_index) + " from \"" + Variant::get_type_name(source[p_index].get_type()) + "\" to \"" + type_name(typed.type) + "\".";
	};
	bool ok = false;
	switch (container_assign_plan(typed, typed_source)) {
		case ContainerAssignPlan::TAKE:
			_p->array = source;
			return;
		case ContainerAssignPlan::CHECK_OBJECTS:
			container_check_objects(typed, source.ptr(), source.size(), unable, ok);
			if (ok) {
				_p->array = source;
			}
			return;
		case ContainerAssignPlan::CONVERT: {
			Vector<Variant> array;
			if (array.resize(source.size()) != OK) {
				return;
			}
			container_convert(typed, typed_source.type == Variant::NIL, source.ptr(), source.size(), array.ptrw(), unable, ok);
			if (ok) {
				_p->array = array;
			}
			return;
		}
		case ContainerAssignPlan::REFUSE:
			break;
	}
	ERR_FAIL_MSG("Cannot assign contents of \"Array[" + type_name(typed_source.type) + "]\" to \"Array[" + type_name(typed.type) + "]\".");
}

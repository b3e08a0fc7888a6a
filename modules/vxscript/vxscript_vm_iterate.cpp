// The loop instructions: one generic begin/step pair through the Variant iteration protocol,
// and pairs specialised by the container's type that keep a plain int or float counter in
// place and read elements straight from the container. A specialised instruction whose
// container does not hold the type it was compiled for takes the generic path, so a
// mismatch can never read a container as the wrong type.
//
// Layout of both families: counter, container, iterator, end position.

#include "modules/vxscript/vxscript_vm_internal.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

namespace vxscript_vm_internal {

namespace {

struct Loop {
	Variant *counter;
	const Variant *container;
	Variant *iterator;
};

// Reaching the end or going on with the instruction after this one.
bool vm_loop_next(Run &r, bool p_has_element) {
	r.ip = p_has_element ? r.ip + 5 : r.code[r.ip + 4];
	return true;
}

bool vm_iterate_generic(Run &r, const Loop &p_loop, bool p_begin) {
	bool valid = false;
	const bool more = p_begin ? p_loop.container->iter_init(*p_loop.counter, valid) : p_loop.container->iter_next(*p_loop.counter, valid);
	if (more) {
		Variant element = p_loop.container->iter_get(*p_loop.counter, valid);
		*p_loop.iterator = std::move(element);
	}
	return vm_loop_next(r, more);
}

// An int or float counter over [from, to) by step, kept in place in the counter slot.
template <typename T>
bool vm_iterate_range(Run &r, const Loop &p_loop, bool p_begin, T p_from, T p_to, T p_step) {
	constexpr Variant::Type TYPE = std::is_same<T, double>::value ? Variant::FLOAT : Variant::INT;
	T value;
	bool more;
	if (p_begin) {
		value = p_from;
		more = p_step > 0 ? p_from < p_to : (p_step < 0 ? p_from > p_to : false);
		VariantInternal::retype(p_loop.counter, TYPE);
	} else {
		if (p_loop.counter->get_type() != TYPE) {
			return vm_loop_next(r, false);
		}
		value = T(*VariantInternalAccessor<T>::get(p_loop.counter) + p_step);
		more = p_step > 0 ? value < p_to : value > p_to;
	}
	*VariantInternalAccessor<T>::get(p_loop.counter) = value;
	if (more) {
		if (p_loop.iterator->get_type() == TYPE) {
			*VariantInternalAccessor<T>::get(p_loop.iterator) = value; // A typed iterator stays in place.
		} else {
			*p_loop.iterator = value;
		}
	}
	return vm_loop_next(r, more);
}

// An int index into a container of `size` elements; `get` gives element i.
template <typename Get>
bool vm_iterate_indexed(Run &r, const Loop &p_loop, bool p_begin, int64_t p_size, Get p_get) {
	int64_t index = 0;
	if (p_begin) {
		VariantInternal::retype(p_loop.counter, Variant::INT);
	} else {
		if (p_loop.counter->get_type() != Variant::INT) {
			return vm_loop_next(r, false);
		}
		index = *VariantInternal::get_int(p_loop.counter) + 1;
	}
	*VariantInternal::get_int(p_loop.counter) = index;
	const bool more = index >= 0 && index < p_size;
	if (more) {
		Variant element = p_get(index);
		*p_loop.iterator = std::move(element);
	}
	return vm_loop_next(r, more);
}

template <typename T>
bool vm_iterate_packed(Run &r, const Loop &p_loop, bool p_begin) {
	const Vector<T> &array = *VariantInternal::get_packed_array<T>(p_loop.container);
	return vm_iterate_indexed(r, p_loop, p_begin, array.size(), [&](int64_t i) { return Variant(array[i]); });
}

// The object protocol: "_iter_init" and "_iter_next" take the counter in a one-element Array
// that they may change, and "_iter_get" gives the element for the counter.
bool vm_iterate_object(Run &r, const Loop &p_loop, bool p_begin) {
	bool freed = false;
	Object *object = p_loop.container->get_type() == Variant::OBJECT ? p_loop.container->get_live_object_checked(freed) : nullptr;
	if (object == nullptr) {
		r.error_text = freed ? "Trying to iterate on a previously freed object." : "Trying to iterate on a null value.";
		return false;
	}
	Array state;
	state.push_back(p_begin ? Variant() : *p_loop.counter);
	const Variant state_arg = state;
	const Variant *args[1] = { &state_arg };
	Callable::CallError err;
	const Variant more = object->call_by_name(p_begin ? StringName("_iter_init") : StringName("_iter_next"), args, 1, err);
	if (!more.booleanize()) {
		return vm_loop_next(r, false);
	}
	*p_loop.counter = state[0];
	const Variant *get_args[1] = { p_loop.counter };
	Variant element = object->call_by_name(StringName("_iter_get"), get_args, 1, err);
	*p_loop.iterator = std::move(element);
	return vm_loop_next(r, true);
}

} // namespace

bool run_iterate_instruction(Run &r, int32_t p_opcode) {
	const int32_t *w = r.code + r.ip;
	Loop loop{ address(r, w[1]), address(r, w[2]), address(r, w[3]) };
	if (unlikely(loop.counter == nullptr || loop.container == nullptr || loop.iterator == nullptr)) {
		return false;
	}
	const bool begin = p_opcode < OPCODE_ITERATE;
	const int32_t kind = begin ? p_opcode - OPCODE_ITERATE_BEGIN : p_opcode - OPCODE_ITERATE;
	const Variant &c = *loop.container;
	const Variant::Type type = c.get_type();

	switch (kind + OPCODE_ITERATE_BEGIN) {
		case OPCODE_ITERATE_BEGIN_INT:
			if (type == Variant::INT) {
				return vm_iterate_range<int64_t>(r, loop, begin, 0, *VariantInternal::get_int(&c), 1);
			}
			break;
		case OPCODE_ITERATE_BEGIN_FLOAT:
			if (type == Variant::FLOAT) {
				return vm_iterate_range<double>(r, loop, begin, 0.0, *VariantInternal::get_float(&c), 1.0);
			}
			break;
		case OPCODE_ITERATE_BEGIN_VECTOR2:
			if (type == Variant::VECTOR2) {
				const Vector2 &v = *VariantInternal::get_vector2(&c);
				return vm_iterate_range<double>(r, loop, begin, v.x, v.y, 1.0);
			}
			break;
		case OPCODE_ITERATE_BEGIN_VECTOR2I:
			if (type == Variant::VECTOR2I) {
				const Vector2i &v = *VariantInternal::get_vector2i(&c);
				return vm_iterate_range<int64_t>(r, loop, begin, v.x, v.y, 1);
			}
			break;
		case OPCODE_ITERATE_BEGIN_VECTOR3:
			if (type == Variant::VECTOR3) {
				const Vector3 &v = *VariantInternal::get_vector3(&c);
				return vm_iterate_range<double>(r, loop, begin, v.x, v.y, v.z);
			}
			break;
		case OPCODE_ITERATE_BEGIN_VECTOR3I:
			if (type == Variant::VECTOR3I) {
				const Vector3i &v = *VariantInternal::get_vector3i(&c);
				return vm_iterate_range<int64_t>(r, loop, begin, v.x, v.y, v.z);
			}
			break;
		case OPCODE_ITERATE_BEGIN_STRING:
			if (type == Variant::STRING) {
				const String &s = *VariantInternal::get_string(&c);
				return vm_iterate_indexed(r, loop, begin, s.length(), [&](int64_t i) { return Variant(s.substr(i, 1)); });
			}
			break;
		case OPCODE_ITERATE_BEGIN_ARRAY:
			if (type == Variant::ARRAY) {
				const Array &a = *VariantInternal::get_array(&c);
				return vm_iterate_indexed(r, loop, begin, a.size(), [&](int64_t i) { return a[int32_t(i)]; });
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY:
			if (type == Variant::PACKED_BYTE_ARRAY) {
				return vm_iterate_packed<uint8_t>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY:
			if (type == Variant::PACKED_INT32_ARRAY) {
				return vm_iterate_packed<int32_t>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY:
			if (type == Variant::PACKED_INT64_ARRAY) {
				return vm_iterate_packed<int64_t>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY:
			if (type == Variant::PACKED_FLOAT32_ARRAY) {
				return vm_iterate_packed<float>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY:
			if (type == Variant::PACKED_FLOAT64_ARRAY) {
				return vm_iterate_packed<double>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY:
			if (type == Variant::PACKED_STRING_ARRAY) {
				return vm_iterate_packed<String>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY:
			if (type == Variant::PACKED_VECTOR2_ARRAY) {
				return vm_iterate_packed<Vector2>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY:
			if (type == Variant::PACKED_VECTOR3_ARRAY) {
				return vm_iterate_packed<Vector3>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY:
			if (type == Variant::PACKED_COLOR_ARRAY) {
				return vm_iterate_packed<Color>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY:
			if (type == Variant::PACKED_VECTOR4_ARRAY) {
				return vm_iterate_packed<Vector4>(r, loop, begin);
			}
			break;
		case OPCODE_ITERATE_BEGIN_OBJECT:
			return vm_iterate_object(r, loop, begin);
		default:
			// The generic pair, and Dictionaries, whose counter is the current key.
			break;
	}
	return vm_iterate_generic(r, loop, begin);
}

bool run_type_adjust_instruction(Run &r, int32_t p_opcode) {
	Variant *target = address(r, r.code[r.ip + 1]);
	if (unlikely(target == nullptr)) {
		return false;
	}
	const Variant::Type type = Variant::Type(p_opcode - VXSCRIPT_TYPE_ADJUST_BASE);
	if (type == Variant::OBJECT) {
		*target = Variant(static_cast<Object *>(nullptr));
	} else {
		// Keeps a value already of the type, except a packed array, which is always replaced.
		VariantInternal::retype(target, type);
	}
	r.ip += 2;
	return true;
}

} // namespace vxscript_vm_internal

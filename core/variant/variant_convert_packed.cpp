// The packed-array conversion family (see variant_convert_packed.h): one template over the
// target and source types, instantiated here for every pair.
//
// The target is sized once before the loop, so the element writes go to its own unshared
// buffer and never copy or reallocate; the temporary Variant of each element lives in this
// frame and shares a text element's buffer instead of copying it.

#include "core/variant/variant_convert_packed.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

namespace {

template <typename T>
struct PackedElement;
template <typename E>
struct PackedElement<Vector<E>> {
	using Type = E;
};

// Element i of the source as a Variant of its natural type.
template <typename E>
Variant wrap_element(const Vector<E> &p_source, int64_t p_index) {
	return Variant(p_source[p_index]);
}

Variant wrap_element(const Array &p_source, int64_t p_index) {
	return p_source[int32_t(p_index)];
}

template <typename E>
int64_t source_size(const Vector<E> &p_source) {
	return p_source.size();
}

int64_t source_size(const Array &p_source) {
	return p_source.size();
}

} // namespace

template <typename T, typename S>
T convert_to_packed_array(const S &p_source) {
	using Element = typename PackedElement<T>::Type;
	T target;
	const int64_t count = source_size(p_source);
	if (count == 0) {
		return target;
	}
	// Unchecked on purpose: when the buffer cannot be had, the storage reports it, every
	// write below fails its index check, and the empty target is returned.
	(void)target.resize(count);
	for (int64_t i = 0; i < source_size(p_source); i++) {
		const Variant element = wrap_element(p_source, i);
		target.set(i, element.operator Element());
	}
	return target;
}

#define VEXON_PACKED_CONVERSIONS_FROM(m_source)                                                          \
	template PackedByteArray convert_to_packed_array<PackedByteArray, m_source>(const m_source &);       \
	template PackedInt32Array convert_to_packed_array<PackedInt32Array, m_source>(const m_source &);     \
	template PackedInt64Array convert_to_packed_array<PackedInt64Array, m_source>(const m_source &);     \
	template PackedFloat32Array convert_to_packed_array<PackedFloat32Array, m_source>(const m_source &); \
	template PackedFloat64Array convert_to_packed_array<PackedFloat64Array, m_source>(const m_source &); \
	template PackedStringArray convert_to_packed_array<PackedStringArray, m_source>(const m_source &);   \
	template PackedVector2Array convert_to_packed_array<PackedVector2Array, m_source>(const m_source &); \
	template PackedVector3Array convert_to_packed_array<PackedVector3Array, m_source>(const m_source &); \
	template PackedColorArray convert_to_packed_array<PackedColorArray, m_source>(const m_source &);     \
	template PackedVector4Array convert_to_packed_array<PackedVector4Array, m_source>(const m_source &);

VEXON_PACKED_CONVERSIONS_FROM(PackedByteArray)
VEXON_PACKED_CONVERSIONS_FROM(PackedInt32Array)
VEXON_PACKED_CONVERSIONS_FROM(PackedInt64Array)
VEXON_PACKED_CONVERSIONS_FROM(PackedFloat32Array)
VEXON_PACKED_CONVERSIONS_FROM(PackedFloat64Array)
VEXON_PACKED_CONVERSIONS_FROM(PackedStringArray)
VEXON_PACKED_CONVERSIONS_FROM(PackedVector2Array)
VEXON_PACKED_CONVERSIONS_FROM(PackedVector3Array)
VEXON_PACKED_CONVERSIONS_FROM(PackedColorArray)
VEXON_PACKED_CONVERSIONS_FROM(PackedVector4Array)
VEXON_PACKED_CONVERSIONS_FROM(Array)

#undef VEXON_PACKED_CONVERSIONS_FROM

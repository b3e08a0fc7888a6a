// The pointer destructors: one release per type for a value given by pointer in its plain
// form (a String, a Vector of the packed element type, ...), for code that keeps values
// outside Variants (the native-extension interface, the script virtual machine's typed
// slots). Types that own nothing have none.

#include "core/variant/variant.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"

namespace {

Variant::PTRDestructor ptr_destructors[Variant::VARIANT_MAX] = {};

template <typename T>
void destruct(void *p_base) {
	static_cast<T *>(p_base)->~T();
}

} // namespace

void Variant::register_ptr_destructors() {
	ptr_destructors[STRING] = &destruct<String>;
	ptr_destructors[STRING_NAME] = &destruct<StringName>;
	ptr_destructors[NODE_PATH] = &destruct<NodePath>;
	ptr_destructors[CALLABLE] = &destruct<Callable>;
	ptr_destructors[SIGNAL] = &destruct<Signal>;
	ptr_destructors[DICTIONARY] = &destruct<Dictionary>;
	ptr_destructors[ARRAY] = &destruct<Array>;
	ptr_destructors[PACKED_BYTE_ARRAY] = &destruct<PackedByteArray>;
	ptr_destructors[PACKED_INT32_ARRAY] = &destruct<PackedInt32Array>;
	ptr_destructors[PACKED_INT64_ARRAY] = &destruct<PackedInt64Array>;
	ptr_destructors[PACKED_FLOAT32_ARRAY] = &destruct<PackedFloat32Array>;
	ptr_destructors[PACKED_FLOAT64_ARRAY] = &destruct<PackedFloat64Array>;
	ptr_destructors[PACKED_STRING_ARRAY] = &destruct<PackedStringArray>;
	ptr_destructors[PACKED_VECTOR2_ARRAY] = &destruct<PackedVector2Array>;
	ptr_destructors[PACKED_VECTOR3_ARRAY] = &destruct<PackedVector3Array>;
	ptr_destructors[PACKED_COLOR_ARRAY] = &destruct<PackedColorArray>;
	ptr_destructors[PACKED_VECTOR4_ARRAY] = &destruct<PackedVector4Array>;
}

Variant::PTRDestructor Variant::get_ptr_destructor(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return ptr_destructors[p_type];
}

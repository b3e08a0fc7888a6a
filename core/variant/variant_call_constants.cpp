// The named constants and enums of the value types (Vector2.UP, Vector3.Axis.AXIS_X,
// Color.RED, Projection.Planes, ...): per type a table of constants and a table of enums
// with their members, filled once at start after the built-in methods and only read
// afterwards, from any thread without a lock.
//
// The tables are keyed by the names' texts, not by StringNames: the name table may be
// stopped and restarted while they live (the tests do), and a table of StringNames would
// then hold freed entries. The queries are for compilers, not for running code, so the text
// a lookup makes from a name costs nothing that matters.

#include "core/variant/variant_call.h"

#include "core/templates/hash_map.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

// One constant. The types that live in pooled blocks (Transform2D, Basis, Transform3D,
// Projection) are kept as their plain floats and made into a Variant when asked for, so
// that the tables hold no pool block: they may outlive the pools at exit (the test
// executables never release them), which would leave blocks in use.
class VariantConstant {
	Variant value; // Every other type.
	Variant::Type pooled_type = Variant::NIL;
	float pooled[16] = {};

	template <typename T>
	T _read() const {
		static_assert(sizeof(T) <= sizeof(pooled), "a pooled value is at most sixteen floats");
		T result;
		memcpy(static_cast<void *>(&result), pooled, sizeof(T));
		return result;
	}

public:
	template <typename T>
	static VariantConstant of(const T &p_value) {
		VariantConstant constant;
		constexpr Variant::Type type = VariantInternalAccessor<T>::TYPE;
		if constexpr (type == Variant::TRANSFORM2D || type == Variant::BASIS || type == Variant::TRANSFORM3D || type == Variant::PROJECTION) {
			static_assert(sizeof(T) <= sizeof(pooled), "a pooled value is at most sixteen floats");
			constant.pooled_type = type;
			memcpy(constant.pooled, static_cast<const void *>(&p_value), sizeof(T));
		} else {
			constant.value = Variant(p_value);
		}
		return constant;
	}

	Variant get() const {
		switch (pooled_type) {
			case Variant::TRANSFORM2D:
				return _read<Transform2D>();
			case Variant::BASIS:
				return _read<Basis>();
			case Variant::TRANSFORM3D:
				return _read<Transform3D>();
			case Variant::PROJECTION:
				return _read<Projection>();
			default:
				return value;
		}
	}
};

struct VariantTypeConstants {
	// Insertion-ordered: the constants in registration order.
	HashMap<String, VariantConstant> constants;
	// Enum name to its members (in registration order) and their values.
	HashMap<String, HashMap<String, int32_t>> enums;
	// Member name to the name of the enum that has it.
	HashMap<String, String> value_to_enum;
};

VariantTypeConstants *variant_constants = nullptr;

template <typename T>
void add_constant(Variant::Type p_type, const char *p_name, const T &p_value) {
	DEV_ASSERT(VariantInternalAccessor<T>::TYPE == p_type);
	variant_constants[p_type].constants[String(p_name)] = VariantConstant::of(p_value);
}

void add_enum(Variant::Type p_type, const char *p_enum, std::initializer_list<const char *> p_members) {
	VariantTypeConstants &table = variant_constants[p_type];
	int32_t value = 0;
	for (const char *member : p_members) {
		table.enums[String(p_enum)][String(member)] = value++;
		table.value_to_enum[String(member)] = String(p_enum);
	}
}

// The type's tables; null for a type outside 0 to 38 (reported) or before registration.
const VariantTypeConstants *constants_of(Variant::Type p_type) {
	return variant_constants != nullptr ? &variant_constants[p_type] : nullptr;
}

void register_vector_constants() {
	const float inf = std::numeric_limits<float>::infinity();
	const int32_t min = std::numeric_limits<int32_t>::min();
	const int32_t max = std::numeric_limits<int32_t>::max();

	add_enum(Variant::VECTOR3, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z" });
	add_constant(Variant::VECTOR3, "ZERO", Vector3(0, 0, 0));
	add_constant(Variant::VECTOR3, "ONE", Vector3(1, 1, 1));
	add_constant(Variant::VECTOR3, "INF", Vector3(inf, inf, inf));
	add_constant(Variant::VECTOR3, "LEFT", Vector3(-1, 0, 0));
	add_constant(Variant::VECTOR3, "RIGHT", Vector3(1, 0, 0));
	add_constant(Variant::VECTOR3, "UP", Vector3(0, 1, 0));
	add_constant(Variant::VECTOR3, "DOWN", Vector3(0, -1, 0));
	add_constant(Variant::VECTOR3, "FORWARD", Vector3(0, 0, -1));
	add_constant(Variant::VECTOR3, "BACK", Vector3(0, 0, 1));
	// The model directions: the front of a model faces +Z, so its left is +X.
	add_constant(Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0));
	add_constant(Variant::VECTOR3, "MODEL_RIGHT", Vector3(-1, 0, 0));
	add_constant(Variant::VECTOR3, "MODEL_TOP", Vector3(0, 1, 0));
	add_constant(Variant::VECTOR3, "MODEL_BOTTOM", Vector3(0, -1, 0));
	add_constant(Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1));
	add_constant(Variant::VECTOR3, "MODEL_REAR", Vector3(0, 0, -1));

	add_enum(Variant::VECTOR4, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" });
	add_constant(Variant::VECTOR4, "ZERO", Vector4(0, 0, 0, 0));
	add_constant(Variant::VECTOR4, "ONE", Vector4(1, 1, 1, 1));
	add_constant(Variant::VECTOR4, "INF", Vector4(inf, inf, inf, inf));

	add_enum(Variant::VECTOR3I, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z" });

	add_enum(Variant::VECTOR4I, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" });
	add_constant(Variant::VECTOR4I, "ZERO", Vector4i(0, 0, 0, 0));
	add_constant(Variant::VECTOR4I, "ONE", Vector4i(1, 1, 1, 1));
	add_constant(Variant::VECTOR4I, "MIN", Vector4i(min, min, min, min));
	add_constant(Variant::VECTOR4I, "MAX", Vector4i(max, max, max, max));

	add_constant(Variant::VECTOR3I, "ZERO", Vector3i(0, 0, 0));
	add_constant(Variant::VECTOR3I, "ONE", Vector3i(1, 1, 1));
	add_constant(Variant::VECTOR3I, "MIN", Vector3i(min, min, min));
	add_constant(Variant::VECTOR3I, "MAX", Vector3i(max, max, max));
	add_constant(Variant::VECTOR3I, "LEFT", Vector3i(-1, 0, 0));
	add_constant(Variant::VECTOR3I, "RIGHT", Vector3i(1, 0, 0));
	add_constant(Variant::VECTOR3I, "UP", Vector3i(0, 1, 0));
	add_constant(Variant::VECTOR3I, "DOWN", Vector3i(0, -1, 0));
	add_constant(Variant::VECTOR3I, "FORWARD", Vector3i(0, 0, -1));
	add_constant(Variant::VECTOR3I, "BACK", Vector3i(0, 0, 1));

	add_enum(Variant::VECTOR2, "Axis", { "AXIS_X", "AXIS_Y" });
	add_enum(Variant::VECTOR2I, "Axis", { "AXIS_X", "AXIS_Y" });

	// 2D: +Y points down the screen, so UP is (0, -1) (unlike Vector3's UP).
	add_constant(Variant::VECTOR2, "ZERO", Vector2(0, 0));
	add_constant(Variant::VECTOR2, "ONE", Vector2(1, 1));
	add_constant(Variant::VECTOR2, "INF", Vector2(inf, inf));
	add_constant(Variant::VECTOR2, "LEFT", Vector2(-1, 0));
	add_constant(Variant::VECTOR2, "RIGHT", Vector2(1, 0));
	add_constant(Variant::VECTOR2, "UP", Vector2(0, -1));
	add_constant(Variant::VECTOR2, "DOWN", Vector2(0, 1));

	add_constant(Variant::VECTOR2I, "ZERO", Vector2i(0, 0));
	add_constant(Variant::VECTOR2I, "ONE", Vector2i(1, 1));
	add_constant(Variant::VECTOR2I, "MIN", Vector2i(min, min));
	add_constant(Variant::VECTOR2I, "MAX", Vector2i(max, max));
	add_constant(Variant::VECTOR2I, "LEFT", Vector2i(-1, 0));
	add_constant(Variant::VECTOR2I, "RIGHT", Vector2i(1, 0));
	add_constant(Variant::VECTOR2I, "UP", Vector2i(0, -1));
	add_constant(Variant::VECTOR2I, "DOWN", Vector2i(0, 1));
}

void register_transform_constants() {
	add_constant(Variant::TRANSFORM2D, "IDENTITY", Transform2D());
	add_constant(Variant::TRANSFORM2D, "FLIP_X", Transform2D(-1, 0, 0, 1, 0, 0));
	add_constant(Variant::TRANSFORM2D, "FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0));

	add_constant(Variant::TRANSFORM3D, "IDENTITY", Transform3D());
	add_constant(Variant::TRANSFORM3D, "FLIP_X", Transform3D(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
	add_constant(Variant::TRANSFORM3D, "FLIP_Y", Transform3D(1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0));
	add_constant(Variant::TRANSFORM3D, "FLIP_Z", Transform3D(1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0));

	add_constant(Variant::BASIS, "IDENTITY", Basis());
	add_constant(Variant::BASIS, "FLIP_X", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1));
	add_constant(Variant::BASIS, "FLIP_Y", Basis(1, 0, 0, 0, -1, 0, 0, 0, 1));
	add_constant(Variant::BASIS, "FLIP_Z", Basis(1, 0, 0, 0, 1, 0, 0, 0, -1));

	add_constant(Variant::PLANE, "PLANE_YZ", Plane(Vector3(1, 0, 0), 0));
	add_constant(Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0));
	add_constant(Variant::PLANE, "PLANE_XY", Plane(Vector3(0, 0, 1), 0));

	add_constant(Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1));

	add_enum(Variant::PROJECTION, "Planes", { "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" });
	add_constant(Variant::PROJECTION, "IDENTITY", Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)));
	add_constant(Variant::PROJECTION, "ZERO", Projection(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0)));
}

} // namespace

void variant_call_internal::register_builtin_constants() {
	unregister_builtin_constants();
	variant_constants = memnew_arr(VariantTypeConstants, Variant::VARIANT_MAX);
	ERR_FAIL_NULL(variant_constants);

	const int32_t color_count = Color::get_named_color_count();
	for (int32_t i = 0; i < color_count; i++) {
		variant_constants[Variant::COLOR].constants[Color::get_named_color_name(i)] = VariantConstant::of(Color::get_named_color(i));
	}
	register_vector_constants();
	register_transform_constants();
}

void variant_call_internal::unregister_builtin_constants() {
	if (variant_constants != nullptr) {
		memdelete_arr(variant_constants);
		variant_constants = nullptr;
	}
}

bool Variant::has_constant(Type p_type, const StringName &p_value) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const VariantTypeConstants *table = constants_of(p_type);
	return table != nullptr && table->constants.has(String(p_value));
}

Variant Variant::get_constant_value(Type p_type, const StringName &p_value, bool *r_valid) {
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const VariantTypeConstants *table = constants_of(p_type);
	const VariantConstant *value = table != nullptr ? table->constants.getptr(String(p_value)) : nullptr;
	if (value == nullptr) {
		return -1;
	}
	if (r_valid != nullptr) {
		*r_valid = true;
	}
	return value->get();
}

void Variant::get_constants_for_type(Type p_type, List<StringName> *p_constants) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const VariantTypeConstants *table = constants_of(p_type);
	if (table == nullptr) {
		return;
	}
	for (const auto &constant : table->constants) {
		p_constants->push_back(StringName(constant.key));
	}
}

bool Variant::has_enum(Type p_type, const StringName &p_enum) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const VariantTypeConstants *table = constants_of(p_type);
	return table != nullptr && table->enums.has(String(p_enum));
}

int Variant::get_enum_value(Type p_type, const StringName &p_enum, const StringName &p_enumeration, bool *r_valid) {
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const VariantTypeConstants *table = constants_of(p_type);
	const HashMap<String, int32_t> *members = table != nullptr ? table->enums.getptr(String(p_enum)) : nullptr;
	if (members == nullptr) {
		return -1;
	}
	const int32_t *value = members->getptr(String(p_enumeration));
	if (value == nullptr) {
		return -1;
	}
	if (r_valid != nullptr) {
		*r_valid = true;
	}
	return *value;
}

StringName Variant::get_enum_for_enumeration(Type p_type, const StringName &p_enumeration) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, StringName());
	const VariantTypeConstants *table = constants_of(p_type);
	const String *name = table != nullptr ? table->value_to_enum.getptr(String(p_enumeration)) : nullptr;
	return name != nullptr ? StringName(*name) : StringName();
}

void Variant::get_enumerations_for_enum(Type p_type, const StringName &p_enum, List<StringName> *p_enumerations) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const VariantTypeConstants *table = constants_of(p_type);
	const HashMap<String, int32_t> *members = table != nullptr ? table->enums.getptr(String(p_enum)) : nullptr;
	if (members == nullptr) {
		return;
	}
	for (const auto &member : *members) {
		p_enumerations->push_back(StringName(member.key));
	}
}

void Variant::get_enums_for_type(Type p_type, List<StringName> *p_enums) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const VariantTypeConstants *table = constants_of(p_type);
	if (table == nullptr) {
		return;
	}
	for (const auto &enumeration : table->enums) {
		p_enums->push_back(StringName(enumeration.key));
	}
}

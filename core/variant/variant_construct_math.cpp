// The constructor lists of the vector, rectangle, transform, plane, quaternion, box, basis,
// projection and colour types (VECTOR2 to COLOR).
//
// Every FLOAT argument is narrowed to a 32-bit float before any arithmetic, so the geometric
// constructions (the math types' own) run in single precision on the narrowed values. None
// tests its arguments: non-unit axes and normals, degenerate points and negative sizes go
// through the formulas as they are.

#include "core/variant/variant_construct.h"

using variant_construct_internal::arg_names;

namespace {

// T, once per index of a pack.
template <typename T, size_t>
using Repeat = T;

// The four constructors every vector type has: its default, a copy, the other vector of the
// same size (integer or float) and the components.
template <typename V, typename Sibling, typename Component, size_t... I>
void register_vector(std::index_sequence<I...>, std::initializer_list<const char *> p_components) {
	add_constructor<VariantConstructDefault<V>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<V, V>>(arg_names({ "from" }));
	// Variant::construct takes the first entry whose arguments pass the strict conversions, and
	// the copy above already accepts the sibling that way (VECTOR2 takes VECTOR2I). This entry is
	// therefore reached by its index, like the single-source ones in the scalar lists.
	add_constructor<VariantConstructFromArgs<V, Sibling>>(arg_names({ "from" }));
	// Only the length of the pack counts, the index values are dropped. For Vector3 the pack is 0,
	// 1, 2, so Repeat gives VariantConstructFromArgs<Vector3, double, double, double>. The names
	// arrive in a separate list and must be as many as the indices.
	add_constructor<VariantConstructFromArgs<V, Repeat<Component, I>...>>(arg_names(p_components));
}

// Sibling is the rectangle of the other number kind, while Vector and Component must be of R's own
// kind: Rect2 goes with Vector2 and double, Rect2i with Vector2i and int64_t.
template <typename R, typename Sibling, typename Vector, typename Component>
void register_rect() {
	add_constructor<VariantConstructDefault<R>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<R, R>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<R, Sibling>>(arg_names({ "from" }));
	// The strict conversions apply to each argument, so two Vector2i values can build a Rect2 and
	// two Vector2 values a Rect2i.
	add_constructor<VariantConstructFromArgs<R, Vector, Vector>>(arg_names({ "position", "size" }));
	add_constructor<VariantConstructFromArgs<R, Component, Component, Component, Component>>(arg_names({ "x", "y", "width", "height" }));
}

} // namespace

// The order of the calls for one type fixes its constructor indices: 0 for the default, 1 for the
// copy and so on. An entry inserted before others shifts their indices and can change which one
// Variant::construct picks.
void variant_construct_internal::register_math_constructors() {
	register_vector<Vector2, Vector2i, double>(std::make_index_sequence<2>(), { "x", "y" });
	register_vector<Vector2i, Vector2, int64_t>(std::make_index_sequence<2>(), { "x", "y" });
	register_rect<Rect2, Rect2i, Vector2, double>();
	register_rect<Rect2i, Rect2, Vector2i, int64_t>();
	register_vector<Vector3, Vector3i, double>(std::make_index_sequence<3>(), { "x", "y", "z" });
	register_vector<Vector3i, Vector3, int64_t>(std::make_index_sequence<3>(), { "x", "y", "z" });
	register_vector<Vector4, Vector4i, double>(std::make_index_sequence<4>(), { "x", "y", "z", "w" });
	register_vector<Vector4i, Vector4, int64_t>(std::make_index_sequence<4>(), { "x", "y", "z", "w" });

	// The angles are read as 32-bit floats straight from any number (one rounding).
	add_constructor<VariantConstructDefault<Transform2D>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Transform2D, Transform2D>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<Transform2D, float, Vector2>>(arg_names({ "rotation", "position" }));
	add_constructor<VariantConstructFromArgs<Transform2D, float, Vector2, float, Vector2>>(arg_names({ "rotation", "scale", "skew", "position" }));
	add_constructor<VariantConstructFromArgs<Transform2D, Vector2, Vector2, Vector2>>(arg_names({ "x_axis", "y_axis", "origin" }));

	add_constructor<VariantConstructDefault<Plane>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Plane, Plane>>(arg_names({ "from" }));
	// PLANE has no row in the strict table, so the copy above takes nothing but a Plane, and a
	// single Vector3 or Vector3i comes here.
	add_constructor<VariantConstructFromArgs<Plane, Vector3>>(arg_names({ "normal" }));
	add_constructor<VariantConstructFromArgs<Plane, Vector3, double>>(arg_names({ "normal", "d" }));
	// No value fits the second argument of both two-argument forms: FLOAT strictly takes BOOL and
	// INT, VECTOR3 takes VECTOR3I. Their relative order therefore sets the indices but not the
	// choice.
	add_constructor<VariantConstructFromArgs<Plane, Vector3, Vector3>>(arg_names({ "normal", "point" }));
	add_constructor<VariantConstructFromArgs<Plane, Vector3, Vector3, Vector3>>(arg_names({ "point1", "point2", "point3" }));
	add_constructor<VariantConstructFromArgs<Plane, double, double, double, double>>(arg_names({ "a", "b", "c", "d" }));

	add_constructor<VariantConstructDefault<Quaternion>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Quaternion, Quaternion>>(arg_names({ "from" }));
	// The strict rows of QUATERNION and BASIS name each other, so in both lists the copy takes the
	// other type first and the conversion entry is left to callers that use the index.
	add_constructor<VariantConstructFromArgs<Quaternion, Basis>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<Quaternion, Vector3, double>>(arg_names({ "axis", "angle" }));
	add_constructor<VariantConstructFromArgs<Quaternion, Vector3, Vector3>>(arg_names({ "arc_from", "arc_to" }));
	add_constructor<VariantConstructFromArgs<Quaternion, double, double, double, double>>(arg_names({ "x", "y", "z", "w" }));

	add_constructor<VariantConstructDefault<::AABB>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<::AABB, ::AABB>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<::AABB, Vector3, Vector3>>(arg_names({ "position", "size" }));

	add_constructor<VariantConstructDefault<Basis>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Basis, Basis>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<Basis, Quaternion>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<Basis, Vector3, double>>(arg_names({ "axis", "angle" }));
	add_constructor<VariantConstructFromArgs<Basis, Vector3, Vector3, Vector3>>(arg_names({ "x_axis", "y_axis", "z_axis" }));

	add_constructor<VariantConstructDefault<Transform3D>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Transform3D, Transform3D>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<Transform3D, Basis, Vector3>>(arg_names({ "basis", "origin" }));
	add_constructor<VariantConstructFromArgs<Transform3D, Vector3, Vector3, Vector3, Vector3>>(arg_names({ "x_axis", "y_axis", "z_axis", "origin" }));
	// The copy already accepts a Projection. It also accepts Transform2D, Quaternion and Basis,
	// which have no entry of their own in this list.
	add_constructor<VariantConstructFromArgs<Transform3D, Projection>>(arg_names({ "from" }));

	add_constructor<VariantConstructDefault<Projection>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Projection, Projection>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<Projection, Transform3D>>(arg_names({ "from" }));
	add_constructor<VariantConstructFromArgs<Projection, Vector4, Vector4, Vector4, Vector4>>(arg_names({ "x_axis", "y_axis", "z_axis", "w_axis" }));

	add_constructor<VariantConstructDefault<Color>>(arg_names({}));
	add_constructor<VariantConstructFromArgs<Color, Color>>(arg_names({ "from" }));
	// COLOR strictly accepts STRING and INT, so this entry also takes a colour name or a packed
	// integer with an alpha. It stands before the code and alpha form and wins over it when
	// Variant::construct chooses.
	add_constructor<VariantConstructFromArgs<Color, Color, double>>(arg_names({ "from", "alpha" }));
	add_constructor<VariantConstructFromArgs<Color, double, double, double>>(arg_names({ "r", "g", "b" }));
	add_constructor<VariantConstructFromArgs<Color, double, double, double, double>>(arg_names({ "r", "g", "b", "a" }));
	add_constructor<VariantConstructFromArgs<Color, String>>(arg_names({ "code" }));
	add_constructor<VariantConstructFromArgs<Color, String, double>>(arg_names({ "code", "alpha" }));
}

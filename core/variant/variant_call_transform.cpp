// The built-in methods of the transforms and the other pooled math types: Transform2D (21),
// Basis (19), AABB (25), Transform3D (13) and Projection (26), each type's methods in the
// order scripts list them.
//
// These values live in the Variant pool; the entries work on the pooled value in place (and
// on the value itself in the pointer form), so no call copies a matrix to read it. The
// bodies are the types' own operations; adapters stand between only where the script-facing
// signature differs: enumerations arrive as INT, a box query that finds a point or none
// gives that point or null, and Transform2D's origin is returned by value.

#include "core/variant/variant_call.h"

namespace {

// Copies the braced list into a Vector<Variant> in the order written, so one list can mix types: {
// Vector3(0, 1, 0), false } becomes a VECTOR3 entry followed by a BOOL entry. Methods without
// defaults skip this helper and take the empty vector that transform_method and transform_static
// use when no list is given.
Vector<Variant> transform_defaults(std::initializer_list<Variant> p_values) {
	Vector<Variant> values;
	for (const Variant &value : p_values) {
		values.push_back(value);
	}
	return values;
}

// Binds one function as an instance method of T. F is a template constant, so each binding
// instantiates its own BuiltinMethod with the target fixed at compile time. Because F is declared
// auto, it may be a const member such as &T::inverse or a free function that takes the value as
// its first parameter, such as &transform_2d_get_origin.
template <typename T, auto F>
void transform_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<BuiltinMethod<BuiltinBaseValue<T>, F>>(p_name, Vector<String>(), p_defaults);
}

// The static counterpart of transform_method. A static function has no base value from which the
// type could be taken, so the type is named through VariantInternalAccessor<T>::TYPE. Since F
// carries no link to T, the T written at the call alone decides which type the method is listed
// under; the free function behind from_euler depends on this.
template <typename T, auto F>
void transform_static(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<BuiltinStaticMethod<VariantInternalAccessor<T>::TYPE, F>>(p_name, Vector<String>(), p_defaults);
}

// Taking the transform as its first parameter is what lets a free function stand where a member
// pointer otherwise would; the adapters below that need a base value follow the same pattern.
Vector2 transform_2d_get_origin(const Transform2D &p_self) {
	return p_self.get_origin();
}

// Orders outside the EulerOrder values are reported by the Basis operations.
Vector3 transform_basis_get_euler(const Basis &p_self, int32_t p_order) {
	// The cast changes only the type and tests nothing, so whatever INT the script passed reaches
	// get_euler unfiltered.
	return p_self.get_euler(EulerOrder(p_order));
}

// The inverse direction of the adapter above. Both are registered with EULER_ORDER_YXZ as the
// default order, so a script that names no order in either call gets the same convention both
// ways; changing only one of the two defaults would break that round trip.
Basis transform_basis_from_euler(const Vector3 &p_euler, int32_t p_order) {
	return Basis::from_euler(p_euler, EulerOrder(p_order));
}

// The bool result decides whether point may be used: it is read only after a hit. The return type
// has to be Variant so that both outcomes fit, and a hit at the origin still differs from a miss:
// the first gives a VECTOR3 of (0, 0, 0), the second gives nil. Scripts must therefore test for
// null and not for a zero vector.
Variant transform_aabb_intersects_segment(const AABB &p_self, const Vector3 &p_from, const Vector3 &p_to) {
	Vector3 point;
	return p_self.intersects_segment(p_from, p_to, &point) ? Variant(point) : Variant();
}

// Follows the same hit or null rule as the segment query, but the second vector is a direction and
// not an end point, so passing a target position here asks a different question.
Variant transform_aabb_intersects_ray(const AABB &p_self, const Vector3 &p_from, const Vector3 &p_dir) {
	Vector3 point;
	return p_self.intersects_ray(p_from, p_dir, &point) ? Variant(point) : Variant();
}

// A plane index outside the six planes gives the empty plane.
Plane transform_projection_get_projection_plane(const Projection &p_self, int32_t p_plane) {
	return p_self.get_projection_plane(Projection::Planes(p_plane));
}

// The string is the name scripts call and the template argument is what runs; nothing ties the two
// together, so a line copied for a new method needs both changed.
void transform_register_transform_2d() {
	using T = Transform2D;
	transform_method<T, &T::inverse>("inverse");
	transform_method<T, &T::affine_inverse>("affine_inverse");
	transform_method<T, &T::get_rotation>("get_rotation");
	// Goes through the adapter and not through &T::get_origin, so the result handed to the script
	// is a separate Vector2 and not a reference into the pooled transform.
	transform_method<T, &transform_2d_get_origin>("get_origin");
	transform_method<T, &T::get_scale>("get_scale");
	transform_method<T, &T::get_skew>("get_skew");
	transform_method<T, &T::orthonormalized>("orthonormalized");
	transform_method<T, &T::rotated>("rotated");
	transform_method<T, &T::rotated_local>("rotated_local");
	transform_method<T, &T::scaled>("scaled");
	transform_method<T, &T::scaled_local>("scaled_local");
	transform_method<T, &T::translated>("translated");
	transform_method<T, &T::translated_local>("translated_local");
	transform_method<T, &T::determinant>("determinant");
	transform_method<T, &T::basis_xform>("basis_xform");
	transform_method<T, &T::basis_xform_inv>("basis_xform_inv");
	transform_method<T, &T::interpolate_with>("interpolate_with");
	transform_method<T, &T::is_conformal>("is_conformal");
	transform_method<T, &T::is_equal_approx>("is_equal_approx");
	transform_method<T, &T::is_finite>("is_finite");
	// With no argument the target is Vector2(), the point (0, 0).
	transform_method<T, &T::looking_at>("looking_at", transform_defaults({ Vector2() }));
}

void transform_register_basis() {
	using B = Basis;
	transform_method<B, &B::inverse>("inverse");
	transform_method<B, &B::transposed>("transposed");
	transform_method<B, &B::orthonormalized>("orthonormalized");
	transform_method<B, &B::determinant>("determinant");
	transform_method<B, &B::rotated>("rotated");
	transform_method<B, &B::scaled>("scaled");
	transform_method<B, &B::get_scale>("get_scale");
	// The cast makes the default an INT Variant, the type scripts pass for an enumeration, in
	// place of leaving the choice of a Variant constructor to the enumerator's own type.
	transform_method<B, &transform_basis_get_euler>("get_euler", transform_defaults({ int64_t(EULER_ORDER_YXZ) }));
	transform_method<B, &B::tdotx>("tdotx");
	transform_method<B, &B::tdoty>("tdoty");
	transform_method<B, &B::tdotz>("tdotz");
	transform_method<B, &B::slerp>("slerp");
	transform_method<B, &B::is_conformal>("is_conformal");
	transform_method<B, &B::is_equal_approx>("is_equal_approx");
	transform_method<B, &B::is_finite>("is_finite");
	transform_method<B, &B::get_rotation_quaternion>("get_rotation_quaternion");
	// Static here, while Transform3D binds its looking_at as an instance method: this one builds a
	// basis from its arguments alone. Both register the same two defaults, (0, 1, 0) and false,
	// and should be changed together to keep script calls alike.
	transform_static<B, &B::looking_at>("looking_at", transform_defaults({ Vector3(0, 1, 0), false }));
	transform_static<B, &B::from_scale>("from_scale");
	// The adapter takes two parameters but only one default is given. It is an INT, so it belongs
	// to p_order; the angles must always be passed.
	transform_static<B, &transform_basis_from_euler>("from_euler", transform_defaults({ int64_t(EULER_ORDER_YXZ) }));
}

void transform_register_aabb() {
	using A = AABB;
	transform_method<A, &A::abs>("abs");
	transform_method<A, &A::get_center>("get_center");
	transform_method<A, &A::get_volume>("get_volume");
	transform_method<A, &A::has_volume>("has_volume");
	transform_method<A, &A::has_surface>("has_surface");
	transform_method<A, &A::has_point>("has_point");
	transform_method<A, &A::is_equal_approx>("is_equal_approx");
	transform_method<A, &A::is_finite>("is_finite");
	transform_method<A, &A::intersects>("intersects");
	transform_method<A, &A::encloses>("encloses");
	transform_method<A, &A::intersects_plane>("intersects_plane");
	transform_method<A, &A::intersection>("intersection");
	transform_method<A, &A::merge>("merge");
	transform_method<A, &A::expand>("expand");
	transform_method<A, &A::grow>("grow");
	transform_method<A, &A::get_support>("get_support");
	transform_method<A, &A::get_longest_axis>("get_longest_axis");
	transform_method<A, &A::get_longest_axis_index>("get_longest_axis_index");
	transform_method<A, &A::get_longest_axis_size>("get_longest_axis_size");
	transform_method<A, &A::get_shortest_axis>("get_shortest_axis");
	transform_method<A, &A::get_shortest_axis_index>("get_shortest_axis_index");
	transform_method<A, &A::get_shortest_axis_size>("get_shortest_axis_size");
	transform_method<A, &A::get_endpoint>("get_endpoint");
	// These last two go through the adapters because the C++ queries report the point through an
	// output pointer, which a script call has no way to supply.
	transform_method<A, &transform_aabb_intersects_segment>("intersects_segment");
	transform_method<A, &transform_aabb_intersects_ray>("intersects_ray");
}

void transform_register_transform_3d() {
	using T = Transform3D;
	transform_method<T, &T::inverse>("inverse");
	transform_method<T, &T::affine_inverse>("affine_inverse");
	transform_method<T, &T::orthonormalized>("orthonormalized");
	transform_method<T, &T::rotated>("rotated");
	transform_method<T, &T::rotated_local>("rotated_local");
	transform_method<T, &T::scaled>("scaled");
	transform_method<T, &T::scaled_local>("scaled_local");
	transform_method<T, &T::translated>("translated");
	transform_method<T, &T::translated_local>("translated_local");
	// Unlike the Basis method of this name, it is called on an existing transform, which makes
	// that transform an input beside the arguments.
	transform_method<T, &T::looking_at>("looking_at", transform_defaults({ Vector3(0, 1, 0), false }));
	transform_method<T, &T::interpolate_with>("interpolate_with");
	transform_method<T, &T::is_equal_approx>("is_equal_approx");
	transform_method<T, &T::is_finite>("is_finite");
}

void transform_register_projection() {
	using P = Projection;
	// The creators come first and are static, since they make a projection from their arguments
	// and need none to start with. Those registered without a default list require every argument.
	transform_static<P, &P::create_depth_correction>("create_depth_correction");
	transform_static<P, &P::create_light_atlas_rect>("create_light_atlas_rect");
	transform_static<P, &P::create_perspective>("create_perspective", transform_defaults({ false }));
	transform_static<P, &P::create_perspective_hmd>("create_perspective_hmd");
	transform_static<P, &P::create_for_hmd>("create_for_hmd");
	transform_static<P, &P::create_orthogonal>("create_orthogonal");
	transform_static<P, &P::create_orthogonal_aspect>("create_orthogonal_aspect", transform_defaults({ false }));
	transform_static<P, &P::create_frustum>("create_frustum");
	transform_static<P, &P::create_frustum_aspect>("create_frustum_aspect", transform_defaults({ false }));
	transform_static<P, &P::create_fit_aabb>("create_fit_aabb");
	transform_method<P, &P::determinant>("determinant");
	transform_method<P, &P::perspective_znear_adjusted>("perspective_znear_adjusted");
	transform_method<P, &transform_projection_get_projection_plane>("get_projection_plane");
	transform_method<P, &P::flipped_y>("flipped_y");
	transform_method<P, &P::jitter_offseted>("jitter_offseted");
	// Static although it stands among the instance methods: it computes from its arguments and
	// reads no projection. It stays here because the sequence of these lines is the order scripts
	// see, so it is not to be grouped with the creators above.
	transform_static<P, &P::get_fovy>("get_fovy");
	transform_method<P, &P::get_z_far>("get_z_far");
	transform_method<P, &P::get_z_near>("get_z_near");
	transform_method<P, &P::get_aspect>("get_aspect");
	transform_method<P, &P::get_fov>("get_fov");
	transform_method<P, &P::is_orthogonal>("is_orthogonal");
	transform_method<P, &P::get_viewport_half_extents>("get_viewport_half_extents");
	transform_method<P, &P::get_far_plane_half_extents>("get_far_plane_half_extents");
	transform_method<P, &P::inverse>("inverse");
	transform_method<P, &P::get_pixels_per_meter>("get_pixels_per_meter");
	transform_method<P, &P::get_lod_multiplier>("get_lod_multiplier");
}

} // namespace

// The only function of this code with external linkage; the helpers above are in an unnamed
// namespace and are reached through it alone. Names such as inverse and determinant recur across
// the groups without clashing, since each registration also carries its type. A type whose call is
// dropped here loses its whole group of methods.
void variant_call_internal::register_transform_methods() {
	transform_register_transform_2d();
	transform_register_basis();
	transform_register_aabb();
	transform_register_transform_3d();
	transform_register_projection();
}

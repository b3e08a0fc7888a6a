// The built-in methods of the rectangles, the plane, the quaternion and the colour: Rect2
// (16), Rect2i (13), Plane (11), Quaternion (19) and Color (26), each type's methods in the
// order scripts list them.
//
// The bodies are the types' own operations, bound directly so that the three call forms run
// the same code. Adapters stand between only where the script-facing signature differs:
// the plane queries that find a point or none give that point or null (one Variant result
// instead of a flag and an out-parameter), and a rotation order arrives as an INT.
// Rect2i's area is its operation's 32-bit wrapping product (a rectangle of 70000 by 70000
// has a wrapped, not a true, area), widened to INT.

#include "core/variant/variant_call.h"

namespace {

Vector<Variant> math_defaults(std::initializer_list<Variant> p_values) {
	Vector<Variant> values;
	for (const Variant &value : p_values) {
		values.push_back(value);
	}
	return values;
}

template <typename T, auto F>
void math_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<BuiltinMethod<BuiltinBaseValue<T>, F>>(p_name, Vector<String>(), p_defaults);
}

template <typename T, auto F>
void math_static(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<BuiltinStaticMethod<VariantInternalAccessor<T>::TYPE, F>>(p_name, Vector<String>(), p_defaults);
}

// A found point, or null when there is none.
Variant math_point_or_null(bool p_found, const Vector3 &p_point) {
	return p_found ? Variant(p_point) : Variant();
}

Variant math_plane_intersect_3(const Plane &p_self, const Plane &p_b, const Plane &p_c) {
	Vector3 point;
	const bool found = p_self.intersect_3(p_b, p_c, &point);
	return math_point_or_null(found, point);
}

Variant math_plane_intersects_ray(const Plane &p_self, const Vector3 &p_from, const Vector3 &p_dir) {
	Vector3 point;
	const bool found = p_self.intersects_ray(p_from, p_dir, &point);
	return math_point_or_null(found, point);
}

Variant math_plane_intersects_segment(const Plane &p_self, const Vector3 &p_begin, const Vector3 &p_end) {
	Vector3 point;
	const bool found = p_self.intersects_segment(p_begin, p_end, &point);
	return math_point_or_null(found, point);
}

// The order is one of the EulerOrder values; others are reported by Basis::get_euler.
Vector3 math_quaternion_get_euler(const Quaternion &p_self, int32_t p_order) {
	return p_self.get_euler(EulerOrder(p_order));
}

void math_register_rect2() {
	using R = Rect2;
	math_method<R, &R::get_center>("get_center");
	math_method<R, &R::get_area>("get_area");
	math_method<R, &R::has_area>("has_area");
	math_method<R, &R::has_point>("has_point");
	math_method<R, &R::is_equal_approx>("is_equal_approx");
	math_method<R, &R::is_finite>("is_finite");
	math_method<R, &R::intersects>("intersects", math_defaults({ false }));
	math_method<R, &R::encloses>("encloses");
	math_method<R, &R::intersection>("intersection");
	math_method<R, &R::merge>("merge");
	math_method<R, &R::expand>("expand");
	math_method<R, &R::get_support>("get_support");
	math_method<R, &R::grow>("grow");
	math_method<R, &R::grow_side>("grow_side");
	math_method<R, &R::grow_individual>("grow_individual");
	math_method<R, &R::abs>("abs");
}

void math_register_rect2i() {
	using R = Rect2i;
	math_method<R, &R::get_center>("get_center");
	math_method<R, &R::get_area>("get_area");
	math_method<R, &R::has_area>("has_area");
	math_method<R, &R::has_point>("has_point");
	math_method<R, &R::intersects>("intersects");
	math_method<R, &R::encloses>("encloses");
	math_method<R, &R::intersection>("intersection");
	math_method<R, &R::merge>("merge");
	math_method<R, &R::expand>("expand");
	math_method<R, &R::grow>("grow");
	math_method<R, &R::grow_side>("grow_side");
	math_method<R, &R::grow_individual>("grow_individual");
	math_method<R, &R::abs>("abs");
}

void math_register_plane() {
	using P = Plane;
	math_method<P, &P::normalized>("normalized");
	math_method<P, &P::get_center>("get_center");
	math_method<P, &P::is_equal_approx>("is_equal_approx");
	math_method<P, &P::is_finite>("is_finite");
	math_method<P, &P::is_point_over>("is_point_over");
	math_method<P, &P::distance_to>("distance_to");
	math_method<P, &P::has_point>("has_point", math_defaults({ 1e-05 }));
	math_method<P, &P::project>("project");
	math_method<P, &math_plane_intersect_3>("intersect_3");
	math_method<P, &math_plane_intersects_ray>("intersects_ray");
	math_method<P, &math_plane_intersects_segment>("intersects_segment");
}

void math_register_quaternion() {
	using Q = Quaternion;
	math_method<Q, &Q::length>("length");
	math_method<Q, &Q::length_squared>("length_squared");
	math_method<Q, &Q::normalized>("normalized");
	math_method<Q, &Q::is_normalized>("is_normalized");
	math_method<Q, &Q::is_equal_approx>("is_equal_approx");
	math_method<Q, &Q::is_finite>("is_finite");
	math_method<Q, &Q::inverse>("inverse");
	math_method<Q, &Q::log>("log");
	math_method<Q, &Q::exp>("exp");
	math_method<Q, &Q::angle_to>("angle_to");
	math_method<Q, &Q::dot>("dot");
	math_method<Q, &Q::slerp>("slerp");
	math_method<Q, &Q::slerpni>("slerpni");
	math_method<Q, &Q::spherical_cubic_interpolate>("spherical_cubic_interpolate");
	math_method<Q, &Q::spherical_cubic_interpolate_in_time>("spherical_cubic_interpolate_in_time");
	math_method<Q, &math_quaternion_get_euler>("get_euler", math_defaults({ int64_t(EULER_ORDER_YXZ) }));
	math_static<Q, &Q::from_euler>("from_euler");
	math_method<Q, &Q::get_axis>("get_axis");
	math_method<Q, &Q::get_angle>("get_angle");
}

void math_register_color() {
	using C = Color;
	math_method<C, &C::to_argb32>("to_argb32");
	math_method<C, &C::to_abgr32>("to_abgr32");
	math_method<C, &C::to_rgba32>("to_rgba32");
	math_method<C, &C::to_argb64>("to_argb64");
	math_method<C, &C::to_abgr64>("to_abgr64");
	math_method<C, &C::to_rgba64>("to_rgba64");
	math_method<C, &C::to_html>("to_html", math_defaults({ true }));
	math_method<C, &C::clamp>("clamp", math_defaults({ Color(0, 0, 0, 0), Color(1, 1, 1, 1) }));
	math_method<C, &C::inverted>("inverted");
	math_method<C, &C::lerp>("lerp");
	math_method<C, &C::lightened>("lightened");
	math_method<C, &C::darkened>("darkened");
	math_method<C, &C::blend>("blend");
	math_method<C, &C::get_luminance>("get_luminance");
	math_method<C, &C::srgb_to_linear>("srgb_to_linear");
	math_method<C, &C::linear_to_srgb>("linear_to_srgb");
	math_method<C, &C::is_equal_approx>("is_equal_approx");
	math_static<C, &C::hex>("hex");
	math_static<C, &C::hex64>("hex64");
	math_static<C, &C::html>("html");
	math_static<C, &C::html_is_valid>("html_is_valid");
	math_static<C, &C::from_string>("from_string");
	math_static<C, &C::from_hsv>("from_hsv", math_defaults({ 1.0 }));
	math_static<C, &C::from_ok_hsl>("from_ok_hsl", math_defaults({ 1.0 }));
	math_static<C, &C::from_rgbe9995>("from_rgbe9995");
	math_static<C, &C::from_rgba8>("from_rgba8", math_defaults({ int64_t(255) }));
}

} // namespace

void variant_call_internal::register_math_methods() {
	math_register_rect2();
	math_register_rect2i();
	math_register_plane();
	math_register_quaternion();
	math_register_color();
}

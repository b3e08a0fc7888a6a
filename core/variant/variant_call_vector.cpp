// The built-in methods of the six vector types: Vector2 (48), Vector2i (17), Vector3 (48),
// Vector3i (16), Vector4 (32) and Vector4i (16), each type's methods in the order scripts
// list them.
//
// Every body is the vector's own operation, bound directly, so the three call forms run the
// very same code and cannot drift apart. The only adapters below turn an axis enumerator
// into the INT scripts see. The integer vectors' operations already do what scripts rely on
// without undefined behaviour: component differences wrap at 32 bits, `abs` leaves the most
// negative component as it is, and squared lengths are summed from 64-bit squares.

#include "core/variant/variant_call.h"

namespace {

// The class of a const member function without arguments.
template <typename>
struct VectorMemberClass;
// Matches a pointer to a const member without parameters, whatever it returns, and exposes the
// class it belongs to. The primary template is declared but not defined, so a member that is not
// const or that takes parameters finds no type and fails to compile. A noexcept member has a
// different type as well and would need a specialisation of its own.
template <typename C, typename R>
struct VectorMemberClass<R (C::*)() const> {
	using type = C;
};

// An axis index (the class's Axis enumerator) as the INT scripts get.
template <auto M>
int64_t vector_axis_index(const typename VectorMemberClass<decltype(M)>::type &p_self) {
	// The parentheses are required, because a call binds tighter than the member pointer operator.
	// M is a template constant, so each axis method yields its own plain function that can be
	// handed to vector_method as F. For Vector2(3, 7), for example, max_axis_index picks the y
	// axis and the script receives the INT 1.
	return int64_t((p_self.*M)());
}

// Gathers default arguments into the form the registration takes, keeping their order. Each
// literal becomes a Variant of its own type, so the way a number is written decides whether
// scripts see an INT or a FLOAT default.
Vector<Variant> vector_defaults(std::initializer_list<Variant> p_values) {
	Vector<Variant> values;
	for (const Variant &value : p_values) {
		// The elements of an initializer list are const, so they are copied into the vector and
		// cannot be moved out of the list.
		values.push_back(value);
	}
	return values;
}

// Binds one operation as an instance method of T, resolved at compile time through F. As F is
// deduced by auto, &V::name has to mean exactly one function; an overloaded member would not
// compile here without a cast that picks one. The axis adapters pass through the same parameter as
// free functions whose first argument is the vector.
template <typename T, auto F>
void vector_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<BuiltinMethod<BuiltinBaseValue<T>, F>>(p_name, Vector<String>(), p_defaults);
}

// Registers a function that needs no vector to be called on, naming the owning type through its
// Variant type constant. It has no parameter for defaults and always passes an empty list, so a
// static method with an optional argument would first need one added, as vector_method has.
template <typename T, auto F>
void vector_static(const char *p_name) {
	register_builtin_method<BuiltinStaticMethod<VariantInternalAccessor<T>::TYPE, F>>(p_name, Vector<String>(), Vector<Variant>());
}

// Vector2 is one of the two types here with a default argument and a static method; Vector3 is the
// other. Several operations come in pairs, such as min with minf and clamp with clampf: each has
// its own name because scripts look methods up by name and cannot choose between C++ overloads.
void vector_register_vector2() {
	using V = Vector2;
	vector_method<V, &V::angle>("angle");
	vector_method<V, &V::angle_to>("angle_to");
	vector_method<V, &V::angle_to_point>("angle_to_point");
	vector_method<V, &V::direction_to>("direction_to");
	vector_method<V, &V::distance_to>("distance_to");
	vector_method<V, &V::distance_squared_to>("distance_squared_to");
	vector_method<V, &V::length>("length");
	vector_method<V, &V::length_squared>("length_squared");
	// Written 1.0 and not 1 so that the default is a FLOAT Variant; the integer literal would make
	// it an INT. Called without an argument, the method limits to length 1.
	vector_method<V, &V::limit_length>("limit_length", vector_defaults({ 1.0 }));
	vector_method<V, &V::normalized>("normalized");
	vector_method<V, &V::is_normalized>("is_normalized");
	vector_method<V, &V::is_equal_approx>("is_equal_approx");
	vector_method<V, &V::is_zero_approx>("is_zero_approx");
	vector_method<V, &V::is_finite>("is_finite");
	vector_method<V, &V::posmod>("posmod");
	vector_method<V, &V::posmodv>("posmodv");
	vector_method<V, &V::project>("project");
	vector_method<V, &V::lerp>("lerp");
	vector_method<V, &V::slerp>("slerp");
	vector_method<V, &V::cubic_interpolate>("cubic_interpolate");
	vector_method<V, &V::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	vector_method<V, &V::bezier_interpolate>("bezier_interpolate");
	vector_method<V, &V::bezier_derivative>("bezier_derivative");
	// Wrapped because the member returns an enumerator; the wrapper turns it into an INT. The
	// outer template argument is the adapter and the inner one is the member it calls.
	vector_method<V, &vector_axis_index<&V::max_axis_index>>("max_axis_index");
	vector_method<V, &vector_axis_index<&V::min_axis_index>>("min_axis_index");
	vector_method<V, &V::move_toward>("move_toward");
	vector_method<V, &V::rotated>("rotated");
	vector_method<V, &V::orthogonal>("orthogonal");
	vector_method<V, &V::floor>("floor");
	vector_method<V, &V::ceil>("ceil");
	vector_method<V, &V::round>("round");
	vector_method<V, &V::aspect>("aspect");
	vector_method<V, &V::dot>("dot");
	vector_method<V, &V::slide>("slide");
	vector_method<V, &V::bounce>("bounce");
	vector_method<V, &V::reflect>("reflect");
	vector_method<V, &V::cross>("cross");
	vector_method<V, &V::abs>("abs");
	vector_method<V, &V::sign>("sign");
	vector_method<V, &V::clamp>("clamp");
	vector_method<V, &V::clampf>("clampf");
	vector_method<V, &V::snapped>("snapped");
	vector_method<V, &V::snappedf>("snappedf");
	vector_method<V, &V::min>("min");
	vector_method<V, &V::minf>("minf");
	vector_method<V, &V::max>("max");
	vector_method<V, &V::maxf>("maxf");
	// Static, since it makes a vector from a number and has none to start from.
	vector_static<V, &V::from_angle>("from_angle");
}

// The scalar forms end in i here (clampi, snappedi, mini, maxi), where the float vectors use f. No
// method of this type has a default argument, so scripts must pass every parameter.
void vector_register_vector2i() {
	using V = Vector2i;
	vector_method<V, &V::aspect>("aspect");
	vector_method<V, &vector_axis_index<&V::max_axis_index>>("max_axis_index");
	vector_method<V, &vector_axis_index<&V::min_axis_index>>("min_axis_index");
	vector_method<V, &V::distance_to>("distance_to");
	vector_method<V, &V::distance_squared_to>("distance_squared_to");
	vector_method<V, &V::length>("length");
	// The width of the squares matters already at moderate sizes: for (50000, 0) the sum is
	// 2500000000, which is above 2147483647, the largest signed 32-bit value.
	vector_method<V, &V::length_squared>("length_squared");
	vector_method<V, &V::sign>("sign");
	// The component -2147483648 has no positive counterpart in 32 bits, so callers must not take
	// for granted that every component of the result is zero or more.
	vector_method<V, &V::abs>("abs");
	vector_method<V, &V::clamp>("clamp");
	vector_method<V, &V::clampi>("clampi");
	vector_method<V, &V::snapped>("snapped");
	vector_method<V, &V::snappedi>("snappedi");
	vector_method<V, &V::min>("min");
	vector_method<V, &V::mini>("mini");
	vector_method<V, &V::max>("max");
	vector_method<V, &V::maxi>("maxi");
}

// From this type on, min_axis_index is listed before max_axis_index, while Vector2 and Vector2i
// list them the other way round. Scripts see this order, so the groups should not be made uniform
// for tidiness.
void vector_register_vector3() {
	using V = Vector3;
	vector_method<V, &vector_axis_index<&V::min_axis_index>>("min_axis_index");
	vector_method<V, &vector_axis_index<&V::max_axis_index>>("max_axis_index");
	vector_method<V, &V::angle_to>("angle_to");
	vector_method<V, &V::signed_angle_to>("signed_angle_to");
	vector_method<V, &V::direction_to>("direction_to");
	vector_method<V, &V::distance_to>("distance_to");
	vector_method<V, &V::distance_squared_to>("distance_squared_to");
	vector_method<V, &V::length>("length");
	vector_method<V, &V::length_squared>("length_squared");
	// The default is a FLOAT of 1, the same as for Vector2, so that a call without an argument
	// means the same for both types.
	vector_method<V, &V::limit_length>("limit_length", vector_defaults({ 1.0 }));
	vector_method<V, &V::normalized>("normalized");
	vector_method<V, &V::is_normalized>("is_normalized");
	vector_method<V, &V::is_equal_approx>("is_equal_approx");
	vector_method<V, &V::is_zero_approx>("is_zero_approx");
	vector_method<V, &V::is_finite>("is_finite");
	vector_method<V, &V::inverse>("inverse");
	vector_method<V, &V::clamp>("clamp");
	vector_method<V, &V::clampf>("clampf");
	vector_method<V, &V::snapped>("snapped");
	vector_method<V, &V::snappedf>("snappedf");
	vector_method<V, &V::rotated>("rotated");
	vector_method<V, &V::lerp>("lerp");
	vector_method<V, &V::slerp>("slerp");
	vector_method<V, &V::cubic_interpolate>("cubic_interpolate");
	vector_method<V, &V::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	vector_method<V, &V::bezier_interpolate>("bezier_interpolate");
	vector_method<V, &V::bezier_derivative>("bezier_derivative");
	vector_method<V, &V::move_toward>("move_toward");
	vector_method<V, &V::dot>("dot");
	vector_method<V, &V::cross>("cross");
	vector_method<V, &V::outer>("outer");
	vector_method<V, &V::abs>("abs");
	vector_method<V, &V::floor>("floor");
	vector_method<V, &V::ceil>("ceil");
	vector_method<V, &V::round>("round");
	vector_method<V, &V::posmod>("posmod");
	vector_method<V, &V::posmodv>("posmodv");
	vector_method<V, &V::project>("project");
	vector_method<V, &V::slide>("slide");
	vector_method<V, &V::bounce>("bounce");
	vector_method<V, &V::reflect>("reflect");
	vector_method<V, &V::sign>("sign");
	// Half of a pair: encoding starts from an existing vector and is an instance method, while
	// octahedron_decode at the end of this group produces one and is therefore static.
	vector_method<V, &V::octahedron_encode>("octahedron_encode");
	vector_method<V, &V::min>("min");
	vector_method<V, &V::minf>("minf");
	vector_method<V, &V::max>("max");
	vector_method<V, &V::maxf>("maxf");
	vector_static<V, &V::octahedron_decode>("octahedron_decode");
}

// Holds the same methods as Vector2i except aspect.
void vector_register_vector3i() {
	using V = Vector3i;
	vector_method<V, &vector_axis_index<&V::min_axis_index>>("min_axis_index");
	vector_method<V, &vector_axis_index<&V::max_axis_index>>("max_axis_index");
	vector_method<V, &V::distance_to>("distance_to");
	vector_method<V, &V::distance_squared_to>("distance_squared_to");
	vector_method<V, &V::length>("length");
	vector_method<V, &V::length_squared>("length_squared");
	vector_method<V, &V::sign>("sign");
	vector_method<V, &V::abs>("abs");
	vector_method<V, &V::clamp>("clamp");
	vector_method<V, &V::clampi>("clampi");
	vector_method<V, &V::snapped>("snapped");
	vector_method<V, &V::snappedi>("snappedi");
	vector_method<V, &V::min>("min");
	vector_method<V, &V::mini>("mini");
	vector_method<V, &V::max>("max");
	vector_method<V, &V::maxi>("maxi");
}

// No defaults and no statics here, so every entry needs a vector to be called on and all of its
// arguments. The shared names are the ones Vector2 and Vector3 use, which lets a script change
// vector size without renaming these calls.
void vector_register_vector4() {
	using V = Vector4;
	vector_method<V, &vector_axis_index<&V::min_axis_index>>("min_axis_index");
	vector_method<V, &vector_axis_index<&V::max_axis_index>>("max_axis_index");
	vector_method<V, &V::length>("length");
	vector_method<V, &V::length_squared>("length_squared");
	vector_method<V, &V::abs>("abs");
	vector_method<V, &V::sign>("sign");
	vector_method<V, &V::floor>("floor");
	vector_method<V, &V::ceil>("ceil");
	vector_method<V, &V::round>("round");
	vector_method<V, &V::lerp>("lerp");
	vector_method<V, &V::cubic_interpolate>("cubic_interpolate");
	vector_method<V, &V::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	vector_method<V, &V::posmod>("posmod");
	vector_method<V, &V::posmodv>("posmodv");
	vector_method<V, &V::snapped>("snapped");
	vector_method<V, &V::snappedf>("snappedf");
	vector_method<V, &V::clamp>("clamp");
	vector_method<V, &V::clampf>("clampf");
	vector_method<V, &V::normalized>("normalized");
	vector_method<V, &V::is_normalized>("is_normalized");
	vector_method<V, &V::direction_to>("direction_to");
	vector_method<V, &V::distance_to>("distance_to");
	vector_method<V, &V::distance_squared_to>("distance_squared_to");
	vector_method<V, &V::dot>("dot");
	vector_method<V, &V::inverse>("inverse");
	vector_method<V, &V::is_equal_approx>("is_equal_approx");
	vector_method<V, &V::is_zero_approx>("is_zero_approx");
	vector_method<V, &V::is_finite>("is_finite");
	vector_method<V, &V::min>("min");
	vector_method<V, &V::minf>("minf");
	vector_method<V, &V::max>("max");
	vector_method<V, &V::maxf>("maxf");
}

// The two distance methods close this list, whereas Vector2i and Vector3i have them ahead of
// length. As elsewhere, the sequence is what scripts are shown.
void vector_register_vector4i() {
	using V = Vector4i;
	vector_method<V, &vector_axis_index<&V::min_axis_index>>("min_axis_index");
	vector_method<V, &vector_axis_index<&V::max_axis_index>>("max_axis_index");
	vector_method<V, &V::length>("length");
	vector_method<V, &V::length_squared>("length_squared");
	vector_method<V, &V::sign>("sign");
	vector_method<V, &V::abs>("abs");
	vector_method<V, &V::clamp>("clamp");
	vector_method<V, &V::clampi>("clampi");
	vector_method<V, &V::snapped>("snapped");
	vector_method<V, &V::snappedi>("snappedi");
	vector_method<V, &V::min>("min");
	vector_method<V, &V::mini>("mini");
	vector_method<V, &V::max>("max");
	vector_method<V, &V::maxi>("maxi");
	vector_method<V, &V::distance_to>("distance_to");
	vector_method<V, &V::distance_squared_to>("distance_squared_to");
}

} // namespace

// The entry point for the six groups. Each group registers under its own type, so names such as
// length may repeat from one to the next; leaving out a call would remove all of that type's
// methods listed here.
void variant_call_internal::register_vector_methods() {
	vector_register_vector2();
	vector_register_vector2i();
	vector_register_vector3();
	vector_register_vector3i();
	vector_register_vector4();
	vector_register_vector4i();
}

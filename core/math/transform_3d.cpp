// Transform3D inversion, editing and interpolation.

#include "core/math/transform_3d.h"

// Edits and blends 3D transforms by handling the basis and the origin separately. Operations in
// the parent's frame change both, while local ones multiply on the basis side and pass the origin
// through. The in-place and copying forms share one implementation: rotate assigns the result of
// rotated, and scaled runs scale on a copy.
void Transform3D::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

Transform3D Transform3D::rotated(const Vector3 &p_axis, real_t p_angle) const {
	const Basis rotation(p_axis, p_angle);
	return Transform3D(rotation * basis, rotation.xform(origin));
}

Transform3D Transform3D::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	return Transform3D(basis * Basis(p_axis, p_angle), origin);
}

void Transform3D::scale(const Vector3 &p_scale) {
	basis.scale(p_scale);
	origin *= p_scale;
}

Transform3D Transform3D::scaled(const Vector3 &p_scale) const {
	Transform3D t = *this;
	t.scale(p_scale);
	return t;
}

Transform3D Transform3D::scaled_local(const Vector3 &p_scale) const {
	return Transform3D(basis.scaled_local(p_scale), origin);
}

Transform3D Transform3D::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const {
	// The direction runs from this origin to the target. The basis is replaced whole, so the old
	// rotation and scale do not carry over.
	return Transform3D(Basis::looking_at(p_target - origin, p_up, p_use_model_front), origin);
}

void Transform3D::set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	// Takes the direction from p_eye, not from the current origin, which is only replaced
	// afterwards.
	basis = Basis::looking_at(p_target - p_eye, p_up, p_use_model_front);
	origin = p_eye;
}

Transform3D Transform3D::interpolate_with(const Transform3D &p_transform, real_t p_weight) const {
	const Vector3 from_scale = basis.get_scale();
	const Quaternion from_rotation = basis.get_rotation_quaternion();
	const Vector3 to_scale = p_transform.basis.get_scale();
	const Quaternion to_rotation = p_transform.basis.get_rotation_quaternion();

	Transform3D result;
	// Scale is split off so that the slerp works on rotations alone; its result is normalized
	// again before scale and rotation are joined.
	result.basis.set_quaternion_scale(from_rotation.slerp(to_rotation, p_weight).normalized(), from_scale.lerp(to_scale, p_weight));
	result.origin = origin.lerp(p_transform.origin, p_weight);
	return result;
}

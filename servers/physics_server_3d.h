/*
 * Declares the contract between the engine's callers and a 3D physics implementation, together
 * with the registry that creates one. Callers reach the current server through get_singleton,
 * create handles, and pass them back to configure and query what they stand for. Two helper
 * objects, fetched with space_get_direct_state and body_get_direct_state, give access to one space
 * or one body without passing its handle to each call. An implementation is registered as a
 * function in PhysicsServer3DManager, may be made the default by priority, and is constructed on
 * request; constructing it is what sets the singleton. Initialising it is a separate call, init.
 */
#pragma once
// The 3D physics server interface: what the frame loop, the scene and scripts ask of a 3D
// physics engine, behind which an engine registers itself with PhysicsServer3DManager: its
// shapes, spaces, areas, bodies and joints are handles (RID) that the server hands out.
//
// The server constructed last is the process-wide singleton until it is destroyed.
//
// Threads: the frame loop drives sync, step and the queries from the main thread.

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

// Queries against one space. The caller owns the storage for the results and passes it by
// reference or pointer. The bool or count that comes back says whether there is something in it.
class PhysicsDirectSpaceState3D : public Object {
	VXCLASS(PhysicsDirectSpaceState3D, Object);

public:
	struct RayParameters {
		Vector3 from;
		Vector3 to;
		// All 32 bits set, so by default the mask excludes no layer. To narrow it, set the wanted
		// bits: 5 is binary 101 and names bits 0 and 2.
		uint32_t collision_mask = UINT32_MAX;
	};
	struct RayResult {
		Vector3 position;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		// A plain pointer that the result does not own. It can dangle once the object is deleted,
		// so code that stores a result for later should keep collider_id instead.
		Object *collider = nullptr;
		// The default 0 is also a valid shape index, so an unfilled result looks like a hit on the
		// first shape; go by the returned bool.
		int shape = 0;
		// Unlike shape, this starts at a number that cannot be an index, so -1 can be told from
		// face 0.
		int face_index = -1;
	};
	struct ShapeResult {
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};
	struct PointParameters {
		Vector3 position;
		uint32_t collision_mask = UINT32_MAX;
	};
	// Only shape_rid has no usable default. Left alone, the other members describe the shape at
	// the default transform, without motion or margin, tested against all 32 mask bits.
	struct ShapeParameters {
		RID shape_rid;
		Transform3D transform;
		Vector3 motion;
		real_t margin = 0.0;
		uint32_t collision_mask = UINT32_MAX;
	};
	// Carries the collider's id but no Object pointer, unlike RayResult and ShapeResult, so a
	// caller that needs the object must look it up by id.
	struct ShapeRestInfo {
		Vector3 point;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector3 linear_velocity;
	};

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	// r_results points to the caller's array, which must have room for p_result_max elements; the
	// array's length is not passed in any other way.
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe) = 0;
	// Reports twice: a bool as the return value and the number of points through r_result_count.
	// The points are bare vectors, with no collider attached to them.
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) = 0;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) = 0;
	virtual Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 &p_point) const = 0;
};

// The state of one body, as an object. Many methods mirror a body_ method of PhysicsServer3D
// without the RID argument, so a change to one signature usually calls for the same change in the
// other.
class PhysicsDirectBodyState3D : public Object {
	VXCLASS(PhysicsDirectBodyState3D, Object);

public:
	virtual Vector3 get_total_gravity() const = 0;
	virtual real_t get_total_linear_damp() const = 0;
	virtual real_t get_total_angular_damp() const = 0;
	virtual Vector3 get_center_of_mass() const = 0;
	virtual Vector3 get_center_of_mass_local() const = 0;
	// In 3D the inertia differs by axis, so it takes two answers: this basis gives the directions
	// and get_inverse_inertia one number for each. Moments of 2, 4 and 5 have the inverses 0.5,
	// 0.25 and 0.2. By the usual definition the tensor is axes * diagonal(inverses) * transposed
	// axes.
	virtual Basis get_principal_inertia_axes() const = 0;
	// The inverse saves a division in the solver and can express an immovable body: a mass of 4
	// gives 0.25, and 0 stands for infinite mass.
	virtual real_t get_inverse_mass() const = 0;
	virtual Vector3 get_inverse_inertia() const = 0;
	virtual Basis get_inverse_inertia_tensor() const = 0;
	virtual void set_linear_velocity(const Vector3 &p_velocity) = 0;
	virtual Vector3 get_linear_velocity() const = 0;
	virtual void set_angular_velocity(const Vector3 &p_velocity) = 0;
	virtual Vector3 get_angular_velocity() const = 0;
	virtual void set_transform(const Transform3D &p_transform) = 0;
	virtual Transform3D get_transform() const = 0;
	virtual Vector3 get_velocity_at_local_position(const Vector3 &p_position) const = 0;
	virtual void apply_central_impulse(const Vector3 &p_impulse) = 0;
	virtual void apply_torque_impulse(const Vector3 &p_torque) = 0;
	// Default arguments are taken from the static type of the call. A call through this class
	// passes Vector3() for the position even if the override declares another default or none.
	virtual void apply_impulse(const Vector3 &p_impulse, const Vector3 &p_position = Vector3()) = 0;
	virtual void apply_central_force(const Vector3 &p_force) = 0;
	virtual void apply_force(const Vector3 &p_force, const Vector3 &p_position = Vector3()) = 0;
	virtual void apply_torque(const Vector3 &p_torque) = 0;
	virtual void add_constant_central_force(const Vector3 &p_force) = 0;
	virtual void add_constant_force(const Vector3 &p_force, const Vector3 &p_position = Vector3()) = 0;
	virtual void add_constant_torque(const Vector3 &p_torque) = 0;
	virtual void set_constant_force(const Vector3 &p_force) = 0;
	virtual Vector3 get_constant_force() const = 0;
	virtual void set_constant_torque(const Vector3 &p_torque) = 0;
	virtual Vector3 get_constant_torque() const = 0;
	virtual void set_sleep_state(bool p_enable) = 0;
	virtual bool is_sleeping() const = 0;
	// Gives the range for the contact getters below: p_contact_idx runs from 0 to this count minus
	// 1.
	virtual int get_contact_count() const = 0;
	virtual Vector3 get_contact_local_position(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_local_normal(int p_contact_idx) const = 0;
	virtual int get_contact_local_shape(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_local_velocity_at_position(int p_contact_idx) const = 0;
	virtual RID get_contact_collider(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_collider_position(int p_contact_idx) const = 0;
	virtual ObjectID get_contact_collider_id(int p_contact_idx) const = 0;
	virtual Object *get_contact_collider_object(int p_contact_idx) const = 0;
	virtual int get_contact_collider_shape(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_collider_velocity_at_position(int p_contact_idx) const = 0;
	virtual Vector3 get_contact_impulse(int p_contact_idx) const = 0;
	virtual real_t get_step() const = 0;
	virtual void integrate_forces() = 0;
	virtual PhysicsDirectSpaceState3D *get_space_state() = 0;
};

// Abstract: an implementation must override each pure virtual method before it can be constructed,
// so adding one here stops existing implementations from compiling until they have it too.
class PhysicsServer3D : public Object {
	VXCLASS(PhysicsServer3D, Object);

	// One pointer for the process, defined in the source file, written by the constructor and the
	// destructor.
	static PhysicsServer3D *singleton;

public:
	// Numbered from 0 in this order, so SHAPE_SPHERE is 2 and SHAPE_CUSTOM is 10. Inserting a
	// value shifts the later ones, which matters wherever the number itself is stored or compared.
	// SHAPE_SOFT_BODY is the one type without a matching _shape_create method below.
	enum ShapeType {
		SHAPE_WORLD_BOUNDARY,
		SHAPE_SEPARATION_RAY,
		SHAPE_SPHERE,
		SHAPE_BOX,
		SHAPE_CAPSULE,
		SHAPE_CYLINDER,
		SHAPE_CONVEX_POLYGON,
		SHAPE_CONCAVE_POLYGON,
		SHAPE_HEIGHTMAP,
		SHAPE_SOFT_BODY,
		SHAPE_CUSTOM,
	};
	enum BodyMode {
		BODY_MODE_STATIC,
		BODY_MODE_KINEMATIC,
		BODY_MODE_RIGID,
		BODY_MODE_RIGID_LINEAR,
	};
	// Selects what the Variant in body_set_state and body_get_state holds, so its type changes
	// with the state: a transform, a vector or a bool. The soft body state methods use the same
	// enum.
	enum BodyState {
		BODY_STATE_TRANSFORM,
		BODY_STATE_LINEAR_VELOCITY,
		BODY_STATE_ANGULAR_VELOCITY,
		BODY_STATE_SLEEPING,
		BODY_STATE_CAN_SLEEP,
	};
	// These values travel as real_t, including SPACE_PARAM_SOLVER_ITERATIONS, which is a count.
	enum SpaceParameter {
		SPACE_PARAM_CONTACT_RECYCLE_RADIUS,
		SPACE_PARAM_CONTACT_MAX_SEPARATION,
		SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION,
		SPACE_PARAM_CONTACT_DEFAULT_BIAS,
		SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD,
		SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD,
		SPACE_PARAM_BODY_TIME_TO_SLEEP,
		SPACE_PARAM_CONSTRAINT_DEFAULT_BIAS,
		SPACE_PARAM_SOLVER_ITERATIONS,
	};
	// The parameters mix modes, numbers, a vector and a flag, which is why area_set_param takes a
	// Variant where space_set_param takes a real_t.
	enum AreaParameter {
		AREA_PARAM_GRAVITY_OVERRIDE_MODE,
		AREA_PARAM_GRAVITY,
		AREA_PARAM_GRAVITY_VECTOR,
		AREA_PARAM_GRAVITY_IS_POINT,
		AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE,
		AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE,
		AREA_PARAM_LINEAR_DAMP,
		AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE,
		AREA_PARAM_ANGULAR_DAMP,
		AREA_PARAM_PRIORITY,
	};
	enum BodyParameter {
		BODY_PARAM_BOUNCE,
		BODY_PARAM_FRICTION,
		BODY_PARAM_MASS,
		BODY_PARAM_INERTIA,
		BODY_PARAM_CENTER_OF_MASS,
		BODY_PARAM_GRAVITY_SCALE,
		BODY_PARAM_LINEAR_DAMP_MODE,
		BODY_PARAM_ANGULAR_DAMP_MODE,
		BODY_PARAM_LINEAR_DAMP,
		BODY_PARAM_ANGULAR_DAMP,
	};
	// One bit per axis, so several fit in one integer: linear Y and angular Z are 2 | 32 = 34, the
	// three linear axes together 7 and the three angular ones 56. In C++ the | of two such values
	// is an int and needs a cast to become a BodyAxis again.
	enum BodyAxis {
		BODY_AXIS_LINEAR_X = 1 << 0,
		BODY_AXIS_LINEAR_Y = 1 << 1,
		BODY_AXIS_LINEAR_Z = 1 << 2,
		BODY_AXIS_ANGULAR_X = 1 << 3,
		BODY_AXIS_ANGULAR_Y = 1 << 4,
		BODY_AXIS_ANGULAR_Z = 1 << 5,
	};
	enum JointType {
		JOINT_TYPE_PIN,
		JOINT_TYPE_HINGE,
		JOINT_TYPE_SLIDER,
		JOINT_TYPE_CONE_TWIST,
		JOINT_TYPE_6DOF,
	};
	enum PinJointParam {
		PIN_JOINT_BIAS,
		PIN_JOINT_DAMPING,
		PIN_JOINT_IMPULSE_CLAMP,
	};
	// The upper limit comes before the lower one here (1 and 2), while G6DOFJointAxisParam starts
	// with the lower, so positions must not be carried over from one enum to the other.
	enum HingeJointParam {
		HINGE_JOINT_BIAS,
		HINGE_JOINT_LIMIT_UPPER,
		HINGE_JOINT_LIMIT_LOWER,
		HINGE_JOINT_LIMIT_BIAS,
		HINGE_JOINT_LIMIT_SOFTNESS,
		HINGE_JOINT_LIMIT_RELAXATION,
		HINGE_JOINT_MOTOR_TARGET_VELOCITY,
		HINGE_JOINT_MOTOR_MAX_IMPULSE,
	};
	// Plain numbers 0 and 1, set one at a time with hinge_joint_set_flag, so each has its own on
	// or off state.
	enum HingeJointFlag {
		HINGE_JOINT_FLAG_USE_LIMIT,
		HINGE_JOINT_FLAG_ENABLE_MOTOR,
	};
	// Two blocks of five in the same order: linear 0 to 4, angular 5 to 9. Adding 5 to a linear
	// value gives its angular partner, for example damping, 4 + 5 = 9; a reordering must keep both
	// blocks alike if code relies on that.
	enum SliderJointParam {
		SLIDER_JOINT_LINEAR_LIMIT_UPPER,
		SLIDER_JOINT_LINEAR_LIMIT_LOWER,
		SLIDER_JOINT_LINEAR_LIMIT_SOFTNESS,
		SLIDER_JOINT_LINEAR_LIMIT_RESTITUTION,
		SLIDER_JOINT_LINEAR_LIMIT_DAMPING,
		SLIDER_JOINT_ANGULAR_LIMIT_UPPER,
		SLIDER_JOINT_ANGULAR_LIMIT_LOWER,
		SLIDER_JOINT_ANGULAR_LIMIT_SOFTNESS,
		SLIDER_JOINT_ANGULAR_LIMIT_RESTITUTION,
		SLIDER_JOINT_ANGULAR_LIMIT_DAMPING,
	};
	enum ConeTwistJointParam {
		CONE_TWIST_JOINT_SWING_SPAN,
		CONE_TWIST_JOINT_TWIST_SPAN,
		CONE_TWIST_JOINT_BIAS,
		CONE_TWIST_JOINT_SOFTNESS,
		CONE_TWIST_JOINT_RELAXATION,
	};
	// Unlike the slider's, the two blocks end in a different order: linear has restitution 3 and
	// damping 4, angular has damping 8 and restitution 9. Adding 5 to the linear restitution
	// therefore gives the angular damping, so use the names.
	enum G6DOFJointAxisParam {
		G6DOF_JOINT_LINEAR_LOWER_LIMIT,
		G6DOF_JOINT_LINEAR_UPPER_LIMIT,
		G6DOF_JOINT_LINEAR_LIMIT_SOFTNESS,
		G6DOF_JOINT_LINEAR_RESTITUTION,
		G6DOF_JOINT_LINEAR_DAMPING,
		G6DOF_JOINT_ANGULAR_LOWER_LIMIT,
		G6DOF_JOINT_ANGULAR_UPPER_LIMIT,
		G6DOF_JOINT_ANGULAR_LIMIT_SOFTNESS,
		G6DOF_JOINT_ANGULAR_DAMPING,
		G6DOF_JOINT_ANGULAR_RESTITUTION,
	};
	// Consecutive numbers, not bits, so they must not be combined: 1 | 2 is 3, which is the linear
	// spring flag. Set them one at a time and per axis.
	enum G6DOFJointAxisFlag {
		G6DOF_JOINT_FLAG_ENABLE_LINEAR_LIMIT,
		G6DOF_JOINT_FLAG_ENABLE_ANGULAR_LIMIT,
		G6DOF_JOINT_FLAG_ENABLE_ANGULAR_SPRING,
		G6DOF_JOINT_FLAG_ENABLE_LINEAR_SPRING,
		G6DOF_JOINT_FLAG_ENABLE_MOTOR,
		G6DOF_JOINT_FLAG_ENABLE_LINEAR_MOTOR,
	};
	enum ProcessInfo {
		INFO_ACTIVE_OBJECTS,
		INFO_COLLISION_PAIRS,
		INFO_ISLAND_COUNT,
	};

	// A motion test: the body moved by motion from from; the result says where it stops.
	struct MotionParameters {
		Transform3D from;
		Vector3 motion;
		// Not zero, unlike the margin in ShapeParameters: the same shape tested through both
		// structs with their defaults is tested with different margins.
		real_t margin = 0.08;
		bool collide_separation_ray = false;
		bool recovery_as_collision = false;
	};
	struct MotionResult {
		Vector3 travel;
		Vector3 remainder;
		Vector3 collision_point;
		Vector3 collision_normal;
		RID collider;
		ObjectID collider_id;
		int collider_shape = 0;
		// Both fractions start at 0.0, so a result that was not filled in looks like a body that
		// could not move at all. Check what body_test_motion returned before using it.
		real_t collision_safe_fraction = 0.0;
		real_t collision_unsafe_fraction = 0.0;
	};

	// Null before a first server is constructed and after the current one is destroyed. The base
	// constructor sets the pointer before the derived part exists, so virtual methods must not be
	// called through it until construction is complete.
	static PhysicsServer3D *get_singleton() { return singleton; }

	// The kind of a shape is fixed by the method that creates it; there is no setter for it. Its
	// dimensions follow separately through shape_set_data.
	virtual RID world_boundary_shape_create() = 0;
	virtual RID separation_ray_shape_create() = 0;
	virtual RID sphere_shape_create() = 0;
	virtual RID box_shape_create() = 0;
	virtual RID capsule_shape_create() = 0;
	virtual RID cylinder_shape_create() = 0;
	virtual RID convex_polygon_shape_create() = 0;
	virtual RID concave_polygon_shape_create() = 0;
	virtual RID heightmap_shape_create() = 0;
	virtual RID custom_shape_create() = 0;
	// A Variant, because what describes a shape depends on its kind; p_data has to suit the method
	// that created p_shape.
	virtual void shape_set_data(RID p_shape, const Variant &p_data) = 0;
	virtual void shape_set_custom_solver_bias(RID p_shape, real_t p_bias) = 0;
	virtual void shape_set_margin(RID p_shape, real_t p_margin) = 0;
	virtual real_t shape_get_margin(RID p_shape) const = 0;
	virtual ShapeType shape_get_type(RID p_shape) const = 0;
	virtual Variant shape_get_data(RID p_shape) const = 0;
	virtual real_t shape_get_custom_solver_bias(RID p_shape) const = 0;
	virtual RID space_create() = 0;
	virtual void space_set_active(RID p_space, bool p_active) = 0;
	virtual bool space_is_active(RID p_space) const = 0;
	virtual void space_set_param(RID p_space, SpaceParameter p_param, real_t p_value) = 0;
	virtual real_t space_get_param(RID p_space, SpaceParameter p_param) const = 0;
	// Returns a plain pointer, and the signature passes no ownership with it. The call is not
	// const, unlike the other space getters.
	virtual PhysicsDirectSpaceState3D *space_get_direct_state(RID p_space) = 0;
	virtual void space_set_debug_contacts(RID p_space, int p_max_contacts) = 0;
	virtual Vector<Vector3> space_get_contacts(RID p_space) const = 0;
	virtual int space_get_contact_count(RID p_space) const = 0;
	virtual RID area_create() = 0;
	virtual void area_set_space(RID p_area, RID p_space) = 0;
	virtual RID area_get_space(RID p_area) const = 0;
	// Attaches a shape, enabled unless told otherwise. The methods that follow name the attachment
	// by its index in the area, not by the shape's RID. Both handles have the same C++ type, so
	// swapping p_area and p_shape still compiles.
	virtual void area_add_shape(RID p_area, RID p_shape, const Transform3D &p_transform = Transform3D(), bool p_disabled = false) = 0;
	virtual void area_set_shape(RID p_area, int p_shape_idx, RID p_shape) = 0;
	virtual void area_set_shape_transform(RID p_area, int p_shape_idx, const Transform3D &p_transform) = 0;
	virtual void area_set_shape_disabled(RID p_area, int p_shape_idx, bool p_disabled) = 0;
	virtual int area_get_shape_count(RID p_area) const = 0;
	virtual RID area_get_shape(RID p_area, int p_shape_idx) const = 0;
	virtual Transform3D area_get_shape_transform(RID p_area, int p_shape_idx) const = 0;
	virtual void area_remove_shape(RID p_area, int p_shape_idx) = 0;
	virtual void area_clear_shapes(RID p_area) = 0;
	// Links the area to an object by id instead of by pointer, so the link itself cannot dangle
	// when the object is deleted.
	virtual void area_attach_object_instance_id(RID p_area, ObjectID p_id) = 0;
	virtual ObjectID area_get_object_instance_id(RID p_area) const = 0;
	virtual void area_set_param(RID p_area, AreaParameter p_param, const Variant &p_value) = 0;
	virtual void area_set_transform(RID p_area, const Transform3D &p_transform) = 0;
	virtual Variant area_get_param(RID p_area, AreaParameter p_param) const = 0;
	virtual Transform3D area_get_transform(RID p_area) const = 0;
	virtual void area_set_collision_layer(RID p_area, uint32_t p_layer) = 0;
	virtual uint32_t area_get_collision_layer(RID p_area) const = 0;
	virtual void area_set_collision_mask(RID p_area, uint32_t p_mask) = 0;
	virtual uint32_t area_get_collision_mask(RID p_area) const = 0;
	virtual void area_set_monitorable(RID p_area, bool p_monitorable) = 0;
	virtual void area_set_monitor_callback(RID p_area, const Callable &p_callback) = 0;
	virtual void area_set_area_monitor_callback(RID p_area, const Callable &p_callback) = 0;
	virtual void area_set_ray_pickable(RID p_area, bool p_enable) = 0;
	virtual RID body_create() = 0;
	virtual void body_set_space(RID p_body, RID p_space) = 0;
	virtual RID body_get_space(RID p_body) const = 0;
	virtual void body_set_mode(RID p_body, BodyMode p_mode) = 0;
	virtual BodyMode body_get_mode(RID p_body) const = 0;
	virtual void body_add_shape(RID p_body, RID p_shape, const Transform3D &p_transform = Transform3D(), bool p_disabled = false) = 0;
	virtual void body_set_shape(RID p_body, int p_shape_idx, RID p_shape) = 0;
	virtual void body_set_shape_transform(RID p_body, int p_shape_idx, const Transform3D &p_transform) = 0;
	virtual void body_set_shape_disabled(RID p_body, int p_shape_idx, bool p_disabled) = 0;
	virtual int body_get_shape_count(RID p_body) const = 0;
	virtual RID body_get_shape(RID p_body, int p_shape_idx) const = 0;
	virtual Transform3D body_get_shape_transform(RID p_body, int p_shape_idx) const = 0;
	virtual void body_remove_shape(RID p_body, int p_shape_idx) = 0;
	virtual void body_clear_shapes(RID p_body) = 0;
	virtual void body_attach_object_instance_id(RID p_body, ObjectID p_id) = 0;
	virtual ObjectID body_get_object_instance_id(RID p_body) const = 0;
	// A plain switch in 3D, where the 2D server takes a CCDMode.
	virtual void body_set_enable_continuous_collision_detection(RID p_body, bool p_enable) = 0;
	virtual bool body_is_continuous_collision_detection_enabled(RID p_body) const = 0;
	virtual void body_set_collision_layer(RID p_body, uint32_t p_layer) = 0;
	virtual uint32_t body_get_collision_layer(RID p_body) const = 0;
	virtual void body_set_collision_mask(RID p_body, uint32_t p_mask) = 0;
	virtual uint32_t body_get_collision_mask(RID p_body) const = 0;
	virtual void body_set_collision_priority(RID p_body, real_t p_priority) = 0;
	virtual real_t body_get_collision_priority(RID p_body) const = 0;
	virtual void body_set_user_flags(RID p_body, uint32_t p_flags) = 0;
	virtual uint32_t body_get_user_flags(RID p_body) const = 0;
	virtual void body_set_param(RID p_body, BodyParameter p_param, const Variant &p_value) = 0;
	virtual Variant body_get_param(RID p_body, BodyParameter p_param) const = 0;
	virtual void body_reset_mass_properties(RID p_body) = 0;
	virtual void body_set_state(RID p_body, BodyState p_state, const Variant &p_value) = 0;
	virtual Variant body_get_state(RID p_body, BodyState p_state) const = 0;
	virtual void body_apply_central_impulse(RID p_body, const Vector3 &p_impulse) = 0;
	// Impulse first, position second. Both are Vector3, so the compiler does not catch them in the
	// wrong order.
	virtual void body_apply_impulse(RID p_body, const Vector3 &p_impulse, const Vector3 &p_position = Vector3()) = 0;
	virtual void body_apply_torque_impulse(RID p_body, const Vector3 &p_impulse) = 0;
	virtual void body_apply_central_force(RID p_body, const Vector3 &p_force) = 0;
	virtual void body_apply_force(RID p_body, const Vector3 &p_force, const Vector3 &p_position = Vector3()) = 0;
	virtual void body_apply_torque(RID p_body, const Vector3 &p_torque) = 0;
	virtual void body_add_constant_central_force(RID p_body, const Vector3 &p_force) = 0;
	virtual void body_add_constant_force(RID p_body, const Vector3 &p_force, const Vector3 &p_position = Vector3()) = 0;
	virtual void body_add_constant_torque(RID p_body, const Vector3 &p_torque) = 0;
	virtual void body_set_constant_force(RID p_body, const Vector3 &p_force) = 0;
	virtual Vector3 body_get_constant_force(RID p_body) const = 0;
	virtual void body_set_constant_torque(RID p_body, const Vector3 &p_torque) = 0;
	virtual Vector3 body_get_constant_torque(RID p_body) const = 0;
	virtual void body_set_axis_velocity(RID p_body, const Vector3 &p_axis_velocity) = 0;
	// Takes one axis and its new state per call: locking linear X and linear Z takes two calls,
	// with the values 1 and 4.
	virtual void body_set_axis_lock(RID p_body, BodyAxis p_axis, bool p_lock) = 0;
	virtual bool body_is_axis_locked(RID p_body, BodyAxis p_axis) const = 0;
	virtual void body_add_collision_exception(RID p_body, RID p_body_b) = 0;
	virtual void body_remove_collision_exception(RID p_body, RID p_body_b) = 0;
	// The results go into a list that the caller owns and passes by pointer.
	virtual void body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) = 0;
	virtual void body_set_max_contacts_reported(RID p_body, int p_contacts) = 0;
	virtual int body_get_max_contacts_reported(RID p_body) const = 0;
	virtual void body_set_contacts_reported_depth_threshold(RID p_body, real_t p_threshold) = 0;
	virtual real_t body_get_contacts_reported_depth_threshold(RID p_body) const = 0;
	virtual void body_set_omit_force_integration(RID p_body, bool p_omit) = 0;
	virtual bool body_is_omitting_force_integration(RID p_body) const = 0;
	virtual void body_set_state_sync_callback(RID p_body, const Callable &p_callable) = 0;
	// p_udata is an optional extra value given along with the callback; left out, it is an empty
	// Variant.
	virtual void body_set_force_integration_callback(RID p_body, const Callable &p_callable, const Variant &p_udata = Variant()) = 0;
	virtual void body_set_ray_pickable(RID p_body, bool p_enable) = 0;
	virtual PhysicsDirectBodyState3D *body_get_direct_state(RID p_body) = 0;
	// r_result may be left out when only the yes or no matters, so an implementation must test it
	// for null before writing to it.
	virtual bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result = nullptr) = 0;
	// Soft bodies have a family of methods of their own. They take their geometry from a mesh
	// through soft_body_set_mesh, so there are no methods here to attach shapes to them.
	virtual RID soft_body_create() = 0;
	virtual void soft_body_update_rendering_server(RID p_body, Object *p_rendering_server_handler) = 0;
	virtual void soft_body_set_space(RID p_body, RID p_space) = 0;
	virtual RID soft_body_get_space(RID p_body) const = 0;
	virtual void soft_body_set_mesh(RID p_body, RID p_mesh) = 0;
	virtual AABB soft_body_get_bounds(RID p_body) const = 0;
	virtual void soft_body_set_collision_layer(RID p_body, uint32_t p_layer) = 0;
	virtual uint32_t soft_body_get_collision_layer(RID p_body) const = 0;
	virtual void soft_body_set_collision_mask(RID p_body, uint32_t p_mask) = 0;
	virtual uint32_t soft_body_get_collision_mask(RID p_body) const = 0;
	virtual void soft_body_add_collision_exception(RID p_body, RID p_body_b) = 0;
	virtual void soft_body_remove_collision_exception(RID p_body, RID p_body_b) = 0;
	virtual void soft_body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) = 0;
	virtual void soft_body_set_state(RID p_body, BodyState p_state, const Variant &p_variant) = 0;
	virtual Variant soft_body_get_state(RID p_body, BodyState p_state) const = 0;
	virtual void soft_body_set_transform(RID p_body, const Transform3D &p_transform) = 0;
	virtual void soft_body_set_ray_pickable(RID p_body, bool p_enable) = 0;
	virtual void soft_body_set_simulation_precision(RID p_body, int p_simulation_precision) = 0;
	virtual int soft_body_get_simulation_precision(RID p_body) const = 0;
	virtual void soft_body_set_total_mass(RID p_body, real_t p_total_mass) = 0;
	virtual real_t soft_body_get_total_mass(RID p_body) const = 0;
	virtual void soft_body_set_linear_stiffness(RID p_body, real_t p_stiffness) = 0;
	virtual real_t soft_body_get_linear_stiffness(RID p_body) const = 0;
	virtual void soft_body_set_pressure_coefficient(RID p_body, real_t p_pressure_coefficient) = 0;
	virtual real_t soft_body_get_pressure_coefficient(RID p_body) const = 0;
	virtual void soft_body_set_damping_coefficient(RID p_body, real_t p_damping_coefficient) = 0;
	virtual real_t soft_body_get_damping_coefficient(RID p_body) const = 0;
	virtual void soft_body_set_drag_coefficient(RID p_body, real_t p_drag_coefficient) = 0;
	virtual real_t soft_body_get_drag_coefficient(RID p_body) const = 0;
	// Points are addressed by index, and as the parameter name says the position is global,
	// matching soft_body_get_point_global_position.
	virtual void soft_body_move_point(RID p_body, int p_point_index, const Vector3 &p_global_position) = 0;
	virtual Vector3 soft_body_get_point_global_position(RID p_body, int p_point_index) const = 0;
	virtual void soft_body_remove_all_pinned_points(RID p_body) = 0;
	virtual void soft_body_pin_point(RID p_body, int p_point_index, bool p_pin) = 0;
	virtual bool soft_body_is_point_pinned(RID p_body, int p_point_index) const = 0;
	// Making a joint takes two steps: this call returns a handle without naming a kind or any
	// bodies, and one of the joint_make_ methods then supplies both. The parameter methods are
	// split by kind, so use those that match the joint_make_ call.
	virtual RID joint_create() = 0;
	virtual void joint_clear(RID p_joint) = 0;
	virtual JointType joint_get_type(RID p_joint) const = 0;
	virtual void joint_set_solver_priority(RID p_joint, int p_priority) = 0;
	virtual int joint_get_solver_priority(RID p_joint) const = 0;
	virtual void joint_disable_collisions_between_bodies(RID p_joint, bool p_disable) = 0;
	virtual bool joint_is_disabled_collisions_between_bodies(RID p_joint) const = 0;
	// Each body is followed by its own anchor in local space. With unrotated bodies at (0, 0, 0)
	// and (2, 0, 0), a pin halfway between them has the anchors (1, 0, 0) and (-1, 0, 0).
	virtual void joint_make_pin(RID p_joint, RID p_body_a, const Vector3 &p_local_a, RID p_body_b, const Vector3 &p_local_b) = 0;
	virtual void pin_joint_set_param(RID p_joint, PinJointParam p_param, real_t p_value) = 0;
	virtual real_t pin_joint_get_param(RID p_joint, PinJointParam p_param) const = 0;
	virtual void pin_joint_set_local_a(RID p_joint, const Vector3 &p_a) = 0;
	virtual Vector3 pin_joint_get_local_a(RID p_joint) const = 0;
	virtual void pin_joint_set_local_b(RID p_joint, const Vector3 &p_b) = 0;
	virtual Vector3 pin_joint_get_local_b(RID p_joint) const = 0;
	virtual void joint_make_hinge(RID p_joint, RID p_body_a, const Transform3D &p_hinge_a, RID p_body_b, const Transform3D &p_hinge_b) = 0;
	// A pivot and an axis do not fix the rotation about that axis, which the full transforms of
	// joint_make_hinge do. Use that one when the zero angle matters.
	virtual void joint_make_hinge_simple(RID p_joint, RID p_body_a, const Vector3 &p_pivot_a, const Vector3 &p_axis_a, RID p_body_b, const Vector3 &p_pivot_b, const Vector3 &p_axis_b) = 0;
	virtual void hinge_joint_set_param(RID p_joint, HingeJointParam p_param, real_t p_value) = 0;
	virtual real_t hinge_joint_get_param(RID p_joint, HingeJointParam p_param) const = 0;
	virtual void hinge_joint_set_flag(RID p_joint, HingeJointFlag p_flag, bool p_enabled) = 0;
	virtual bool hinge_joint_get_flag(RID p_joint, HingeJointFlag p_flag) const = 0;
	virtual void joint_make_slider(RID p_joint, RID p_body_a, const Transform3D &p_local_frame_a, RID p_body_b, const Transform3D &p_local_frame_b) = 0;
	virtual void slider_joint_set_param(RID p_joint, SliderJointParam p_param, real_t p_value) = 0;
	virtual real_t slider_joint_get_param(RID p_joint, SliderJointParam p_param) const = 0;
	virtual void joint_make_cone_twist(RID p_joint, RID p_body_a, const Transform3D &p_local_frame_a, RID p_body_b, const Transform3D &p_local_frame_b) = 0;
	virtual void cone_twist_joint_set_param(RID p_joint, ConeTwistJointParam p_param, real_t p_value) = 0;
	virtual real_t cone_twist_joint_get_param(RID p_joint, ConeTwistJointParam p_param) const = 0;
	virtual void joint_make_generic_6dof(RID p_joint, RID p_body_a, const Transform3D &p_local_frame_a, RID p_body_b, const Transform3D &p_local_frame_b) = 0;
	// A setting is chosen by axis and parameter together, so three axes and ten parameters make 30
	// values per joint. The upper angular limit about Y, for example, is Vector3::AXIS_Y with
	// G6DOF_JOINT_ANGULAR_UPPER_LIMIT.
	virtual void generic_6dof_joint_set_param(RID p_joint, Vector3::Axis p_axis, G6DOFJointAxisParam p_param, real_t p_value) = 0;
	virtual real_t generic_6dof_joint_get_param(RID p_joint, Vector3::Axis p_axis, G6DOFJointAxisParam p_param) const = 0;
	virtual void generic_6dof_joint_set_flag(RID p_joint, Vector3::Axis p_axis, G6DOFJointAxisFlag p_flag, bool p_enable) = 0;
	virtual bool generic_6dof_joint_get_flag(RID p_joint, Vector3::Axis p_axis, G6DOFJointAxisFlag p_flag) const = 0;
	// One method for the different kinds of handle, since RID does not tell them apart by type;
	// the implementation has to find out what p_rid stands for.
	virtual void free_rid(RID p_rid) = 0;
	virtual void set_active(bool p_active) = 0;
	// Not called by the constructor or by the manager's creation methods, so whoever creates a
	// server has to call it.
	virtual void init() = 0;
	virtual void step(real_t p_step) = 0;
	virtual void sync() = 0;
	virtual void flush_queries() = 0;
	virtual void end_sync() = 0;
	virtual void finish() = 0;
	virtual bool is_flushing_queries() const = 0;
	virtual int get_process_info(ProcessInfo p_info) = 0;

	// Makes this object the singleton, replacing an earlier server's entry without deleting that
	// server.
	PhysicsServer3D();
	// Clears the singleton only if it still points here. An older server that is still alive is
	// not put back in its place.
	~PhysicsServer3D() override;
};

// The registry of 3D physics engines: each registers a creation function under its name;
// start-up creates the one the project names, else the default.
class PhysicsServer3DManager {
public:
	// A plain function pointer: a static function or a lambda without captures fits, one with
	// captures does not.
	typedef PhysicsServer3D *(*CreateFunction)();

private:
	struct Entry {
		String name;
		CreateFunction create = nullptr;
	};
	static PhysicsServer3DManager *singleton;
	// Entries are only ever appended, so an index handed out as an id keeps meaning the same
	// server.
	Vector<Entry> servers;
	// Index into servers, or -1 while no default has been chosen.
	int default_server_id = -1;
	// Starts below the default argument 0 of set_default_server, so a first call without a
	// priority succeeds. A priority of -1 or less cannot win.
	int default_server_priority = -1;

public:
	static PhysicsServer3DManager *get_singleton() { return singleton; }

	// Adds an entry and leaves the default alone; set_default_server has to follow, since it finds
	// only names already registered.
	void register_server(const String &p_name, CreateFunction p_create);
	// Makes the named server the default when p_priority beats the current default's.
	void set_default_server(const String &p_name, int p_priority = 0);
	int get_servers_count() const { return servers.size(); }
	// Takes ids from 0 to get_servers_count() - 1; any other reports an error and gives an empty
	// String.
	String get_server_name(int p_id) const;
	// A new server from the creator registered under exactly p_name (the last registered
	// wins), or null.
	PhysicsServer3D *new_server(const String &p_name);
	// Null when no default was set, even if servers are registered, so the caller must check
	// before using the result.
	PhysicsServer3D *new_default_server();

	PhysicsServer3DManager();
	~PhysicsServer3DManager();
};

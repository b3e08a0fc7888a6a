/*
 * Declares the calls that a 2D physics engine must implement, and a registry that creates such an
 * engine by name. Work starts in PhysicsServer2DManager, whose creator functions build a
 * PhysicsServer2D; the base constructor publishes it as the singleton. Callers then create handles
 * through the server, attach shapes to areas or bodies, and put those in a space. For closer
 * access the server returns two helper views, one for a space and one for a body, whose methods
 * need no handle for it. The server interface itself adds no data beyond the singleton; an engine
 * keeps its own.
 */
#pragma once
// The 2D physics server interface: what the frame loop, the scene and scripts ask of a 2D
// physics engine, behind which an engine registers itself with PhysicsServer2DManager: its
// shapes, spaces, areas, bodies and joints are handles (RID) that the server hands out.
//
// The server constructed last is the process-wide singleton until it is destroyed.
//
// Threads: the frame loop drives sync, step and the queries from the main thread.

#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

// Spatial queries against one space, reached through space_get_direct_state. Inputs travel in
// parameter structs with defaults, so a field can be added without changing the signatures; most
// answers go into storage that the caller supplies.
class PhysicsDirectSpaceState2D : public Object {
	VXCLASS(PhysicsDirectSpaceState2D, Object);

public:
	struct RayParameters {
		Vector2 from;
		Vector2 to;
		// All 32 bits are set, so a caller that leaves the mask alone excludes no layer. To narrow
		// a query, assign just the wanted bits, such as 5 for bits 0 and 2.
		uint32_t collision_mask = UINT32_MAX;
	};
	struct RayResult {
		Vector2 position;
		Vector2 normal;
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		// The default 0 is also the index of a first shape, so it cannot signal a miss; go by the
		// return value of intersect_ray.
		int shape = 0;
	};
	struct ShapeResult {
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
	};
	struct PointParameters {
		Vector2 position;
		uint32_t collision_mask = UINT32_MAX;
	};
	struct ShapeParameters {
		RID shape_rid;
		Transform2D transform;
		Vector2 motion;
		// No extra distance by default, unlike MotionParameters, whose margin starts at 0.08; a
		// query meant to use the same margin as body_test_motion must set it here.
		real_t margin = 0.0;
		uint32_t collision_mask = UINT32_MAX;
	};
	struct ShapeRestInfo {
		Vector2 point;
		Vector2 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector2 linear_velocity;
	};

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	// r_results must have room for p_result_max entries: a pointer carries no length, so that
	// number is all the engine has to stop at. For an array of 8, pass 8 or less. The same holds
	// for intersect_shape.
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe) = 0;
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) = 0;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) = 0;
};

// A view of a single body, obtained from body_get_direct_state. It has typed accessors for much of
// what body_get_state passes as a Variant, and adds data that the server has no call for, such as
// contacts, total gravity and inverse mass.
class PhysicsDirectBodyState2D : public Object {
	VXCLASS(PhysicsDirectBodyState2D, Object);

public:
	virtual Vector2 get_total_gravity() const = 0;
	virtual real_t get_total_linear_damp() const = 0;
	virtual real_t get_total_angular_damp() const = 0;
	virtual Vector2 get_center_of_mass() const = 0;
	virtual Vector2 get_center_of_mass_local() const = 0;
	// An inverse suits a solver, which multiplies by it: an inverse mass of 0.5 turns an impulse
	// of 10 into a velocity change of 5, and a body that cannot be moved can be expressed as 0
	// without dividing by zero.
	virtual real_t get_inverse_mass() const = 0;
	virtual real_t get_inverse_inertia() const = 0;
	virtual void set_linear_velocity(const Vector2 &p_velocity) = 0;
	virtual Vector2 get_linear_velocity() const = 0;
	virtual void set_angular_velocity(real_t p_velocity) = 0;
	virtual real_t get_angular_velocity() const = 0;
	virtual void set_transform(const Transform2D &p_transform) = 0;
	virtual Transform2D get_transform() const = 0;
	virtual Vector2 get_velocity_at_local_position(const Vector2 &p_position) const = 0;
	virtual void apply_central_impulse(const Vector2 &p_impulse) = 0;
	virtual void apply_torque_impulse(real_t p_torque) = 0;
	virtual void apply_impulse(const Vector2 &p_impulse, const Vector2 &p_position = Vector2()) = 0;
	virtual void apply_central_force(const Vector2 &p_force) = 0;
	virtual void apply_force(const Vector2 &p_force, const Vector2 &p_position = Vector2()) = 0;
	virtual void apply_torque(real_t p_torque) = 0;
	virtual void add_constant_central_force(const Vector2 &p_force) = 0;
	virtual void add_constant_force(const Vector2 &p_force, const Vector2 &p_position = Vector2()) = 0;
	virtual void add_constant_torque(real_t p_torque) = 0;
	virtual void set_constant_force(const Vector2 &p_force) = 0;
	virtual Vector2 get_constant_force() const = 0;
	virtual void set_constant_torque(real_t p_torque) = 0;
	virtual real_t get_constant_torque() const = 0;
	virtual void set_sleep_state(bool p_enable) = 0;
	virtual bool is_sleeping() const = 0;
	// Bounds each p_contact_idx below: valid indices run from 0 to this count minus 1, so a count
	// of 3 allows 0, 1 and 2. The limit on reported contacts is set on the server, with
	// body_set_max_contacts_reported.
	virtual int get_contact_count() const = 0;
	virtual Vector2 get_contact_local_position(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_local_normal(int p_contact_idx) const = 0;
	virtual int get_contact_local_shape(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_local_velocity_at_position(int p_contact_idx) const = 0;
	virtual RID get_contact_collider(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_collider_position(int p_contact_idx) const = 0;
	virtual ObjectID get_contact_collider_id(int p_contact_idx) const = 0;
	virtual Object *get_contact_collider_object(int p_contact_idx) const = 0;
	virtual int get_contact_collider_shape(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_collider_velocity_at_position(int p_contact_idx) const = 0;
	virtual Vector2 get_contact_impulse(int p_contact_idx) const = 0;
	virtual real_t get_step() const = 0;
	virtual void integrate_forces() = 0;
	virtual PhysicsDirectSpaceState2D *get_space_state() = 0;
};

class PhysicsServer2D : public Object {
	VXCLASS(PhysicsServer2D, Object);

	// A plain pointer that owns nothing, shared by all engine classes as a static of their base.
	// With server A built before server B it points at B; destroying B leaves it null even if A
	// still lives, because the destructor restores no earlier server.
	static PhysicsServer2D *singleton;

public:
	// Values follow declaration order from 0 to 8, so inserting one in the middle renumbers those
	// after it. The first eight each have a matching create call below; SHAPE_CUSTOM has none.
	enum ShapeType {
		SHAPE_WORLD_BOUNDARY,
		SHAPE_SEPARATION_RAY,
		SHAPE_SEGMENT,
		SHAPE_CIRCLE,
		SHAPE_RECTANGLE,
		SHAPE_CAPSULE,
		SHAPE_CONVEX_POLYGON,
		SHAPE_CONCAVE_POLYGON,
		SHAPE_CUSTOM,
	};
	enum BodyMode {
		BODY_MODE_STATIC,
		BODY_MODE_KINEMATIC,
		BODY_MODE_RIGID,
		BODY_MODE_RIGID_LINEAR,
	};
	// The values differ in type, hence the Variant in body_set_state: the accessors of
	// PhysicsDirectBodyState2D show a Transform2D, a Vector2, a real_t and a bool for the first
	// four. BODY_STATE_CAN_SLEEP has no accessor there.
	enum BodyState {
		BODY_STATE_TRANSFORM,
		BODY_STATE_LINEAR_VELOCITY,
		BODY_STATE_ANGULAR_VELOCITY,
		BODY_STATE_SLEEPING,
		BODY_STATE_CAN_SLEEP,
	};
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
	// Passed as Variant because plain numbers are mixed with a vector. The area's transform,
	// collision layer and mask are not parameters; they have calls of their own.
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
	enum CCDMode {
		CCD_MODE_DISABLED,
		CCD_MODE_CAST_RAY,
		CCD_MODE_CAST_SHAPE,
	};
	enum JointType {
		JOINT_TYPE_PIN,
		JOINT_TYPE_GROOVE,
		JOINT_TYPE_DAMPED_SPRING,
	};
	// Not tied to one joint type: joint_set_param takes these for a joint of any kind. Pin and
	// damped spring joints have further enums with their own setters; the groove joint has none.
	enum JointParam {
		JOINT_PARAM_BIAS,
		JOINT_PARAM_MAX_BIAS,
		JOINT_PARAM_MAX_FORCE,
	};
	enum PinJointParam {
		PIN_JOINT_SOFTNESS,
		PIN_JOINT_LIMIT_UPPER,
		PIN_JOINT_LIMIT_LOWER,
		PIN_JOINT_MOTOR_TARGET_VELOCITY,
	};
	enum PinJointFlag {
		PIN_JOINT_FLAG_ANGULAR_LIMIT_ENABLED,
		PIN_JOINT_FLAG_MOTOR_ENABLED,
	};
	enum DampedSpringParam {
		DAMPED_SPRING_REST_LENGTH,
		DAMPED_SPRING_STIFFNESS,
		DAMPED_SPRING_DAMPING,
	};
	enum ProcessInfo {
		INFO_ACTIVE_OBJECTS,
		INFO_COLLISION_PAIRS,
		INFO_ISLAND_COUNT,
	};

	// A motion test: the body moved by motion from from; the result says where it stops.
	struct MotionParameters {
		Transform2D from;
		Vector2 motion;
		real_t margin = 0.08;
		bool collide_separation_ray = false;
		bool recovery_as_collision = false;
	};
	// The scalars have defaults, so a result the engine leaves untouched holds zeros rather than
	// leftovers. As 0 is also a possible shape index, let the return value of body_test_motion
	// decide whether there was a collision.
	struct MotionResult {
		Vector2 travel;
		Vector2 remainder;
		Vector2 collision_point;
		Vector2 collision_normal;
		RID collider;
		ObjectID collider_id;
		int collider_shape = 0;
		real_t collision_safe_fraction = 0.0;
		real_t collision_unsafe_fraction = 0.0;
	};

	static PhysicsServer2D *get_singleton() { return singleton; }

	virtual RID world_boundary_shape_create() = 0;
	virtual RID separation_ray_shape_create() = 0;
	virtual RID segment_shape_create() = 0;
	virtual RID circle_shape_create() = 0;
	virtual RID rectangle_shape_create() = 0;
	virtual RID capsule_shape_create() = 0;
	virtual RID convex_polygon_shape_create() = 0;
	virtual RID concave_polygon_shape_create() = 0;
	// The form of the data depends on the shape's type, which is chosen by the create call that
	// made the RID; no call here changes it. To switch type, create another shape and put it in
	// place with body_set_shape or area_set_shape.
	virtual void shape_set_data(RID p_shape, const Variant &p_data) = 0;
	virtual void shape_set_custom_solver_bias(RID p_shape, real_t p_bias) = 0;
	virtual ShapeType shape_get_type(RID p_shape) const = 0;
	virtual Variant shape_get_data(RID p_shape) const = 0;
	virtual real_t shape_get_custom_solver_bias(RID p_shape) const = 0;
	virtual bool shape_collide(RID p_shape_a, const Transform2D &p_xform_a, const Vector2 &p_motion_a, RID p_shape_b, const Transform2D &p_xform_b, const Vector2 &p_motion_b, Vector2 *r_results, int p_result_max, int &r_result_count) = 0;
	virtual RID space_create() = 0;
	virtual void space_set_active(RID p_space, bool p_active) = 0;
	virtual bool space_is_active(RID p_space) const = 0;
	virtual void space_set_param(RID p_space, SpaceParameter p_param, real_t p_value) = 0;
	virtual real_t space_get_param(RID p_space, SpaceParameter p_param) const = 0;
	virtual PhysicsDirectSpaceState2D *space_get_direct_state(RID p_space) = 0;
	virtual void space_set_debug_contacts(RID p_space, int p_max_contacts) = 0;
	virtual Vector<Vector2> space_get_contacts(RID p_space) const = 0;
	virtual int space_get_contact_count(RID p_space) const = 0;
	virtual RID area_create() = 0;
	virtual void area_set_space(RID p_area, RID p_space) = 0;
	virtual RID area_get_space(RID p_area) const = 0;
	// The transform and the disabled flag are given per attachment, not per shape, so one shape
	// RID can serve several owners in different places. Later calls name the attachment by index;
	// nothing is returned here, so the caller must keep track of that index.
	virtual void area_add_shape(RID p_area, RID p_shape, const Transform2D &p_transform = Transform2D(), bool p_disabled = false) = 0;
	virtual void area_set_shape(RID p_area, int p_shape_idx, RID p_shape) = 0;
	virtual void area_set_shape_transform(RID p_area, int p_shape_idx, const Transform2D &p_transform) = 0;
	virtual void area_set_shape_disabled(RID p_area, int p_shape_idx, bool p_disabled) = 0;
	virtual int area_get_shape_count(RID p_area) const = 0;
	virtual RID area_get_shape(RID p_area, int p_shape_idx) const = 0;
	virtual Transform2D area_get_shape_transform(RID p_area, int p_shape_idx) const = 0;
	virtual void area_remove_shape(RID p_area, int p_shape_idx) = 0;
	virtual void area_clear_shapes(RID p_area) = 0;
	virtual void area_attach_object_instance_id(RID p_area, ObjectID p_id) = 0;
	virtual ObjectID area_get_object_instance_id(RID p_area) const = 0;
	virtual void area_attach_canvas_instance_id(RID p_area, ObjectID p_id) = 0;
	virtual ObjectID area_get_canvas_instance_id(RID p_area) const = 0;
	virtual void area_set_param(RID p_area, AreaParameter p_param, const Variant &p_value) = 0;
	virtual void area_set_transform(RID p_area, const Transform2D &p_transform) = 0;
	virtual Variant area_get_param(RID p_area, AreaParameter p_param) const = 0;
	virtual Transform2D area_get_transform(RID p_area) const = 0;
	virtual void area_set_collision_layer(RID p_area, uint32_t p_layer) = 0;
	virtual uint32_t area_get_collision_layer(RID p_area) const = 0;
	virtual void area_set_collision_mask(RID p_area, uint32_t p_mask) = 0;
	virtual uint32_t area_get_collision_mask(RID p_area) const = 0;
	virtual void area_set_monitorable(RID p_area, bool p_monitorable) = 0;
	virtual void area_set_pickable(RID p_area, bool p_pickable) = 0;
	virtual void area_set_monitor_callback(RID p_area, const Callable &p_callback) = 0;
	virtual void area_set_area_monitor_callback(RID p_area, const Callable &p_callback) = 0;
	virtual RID body_create() = 0;
	virtual void body_set_space(RID p_body, RID p_space) = 0;
	virtual RID body_get_space(RID p_body) const = 0;
	virtual void body_set_mode(RID p_body, BodyMode p_mode) = 0;
	virtual BodyMode body_get_mode(RID p_body) const = 0;
	virtual void body_add_shape(RID p_body, RID p_shape, const Transform2D &p_transform = Transform2D(), bool p_disabled = false) = 0;
	virtual void body_set_shape(RID p_body, int p_shape_idx, RID p_shape) = 0;
	virtual void body_set_shape_transform(RID p_body, int p_shape_idx, const Transform2D &p_transform) = 0;
	virtual int body_get_shape_count(RID p_body) const = 0;
	virtual RID body_get_shape(RID p_body, int p_shape_idx) const = 0;
	virtual Transform2D body_get_shape_transform(RID p_body, int p_shape_idx) const = 0;
	virtual void body_set_shape_disabled(RID p_body, int p_shape_idx, bool p_disabled) = 0;
	// For bodies alone; areas have no counterpart. The setting is made per body and shape index,
	// so the same shape RID can be one-way on one body and not on another.
	virtual void body_set_shape_as_one_way_collision(RID p_body, int p_shape_idx, bool p_enabled, real_t p_margin) = 0;
	virtual void body_remove_shape(RID p_body, int p_shape_idx) = 0;
	virtual void body_clear_shapes(RID p_body) = 0;
	virtual void body_attach_object_instance_id(RID p_body, ObjectID p_id) = 0;
	virtual ObjectID body_get_object_instance_id(RID p_body) const = 0;
	virtual void body_attach_canvas_instance_id(RID p_body, ObjectID p_id) = 0;
	virtual ObjectID body_get_canvas_instance_id(RID p_body) const = 0;
	virtual void body_set_continuous_collision_detection_mode(RID p_body, CCDMode p_mode) = 0;
	virtual CCDMode body_get_continuous_collision_detection_mode(RID p_body) const = 0;
	virtual void body_set_collision_layer(RID p_body, uint32_t p_layer) = 0;
	virtual uint32_t body_get_collision_layer(RID p_body) const = 0;
	virtual void body_set_collision_mask(RID p_body, uint32_t p_mask) = 0;
	virtual uint32_t body_get_collision_mask(RID p_body) const = 0;
	virtual void body_set_collision_priority(RID p_body, real_t p_priority) = 0;
	virtual real_t body_get_collision_priority(RID p_body) const = 0;
	virtual void body_set_param(RID p_body, BodyParameter p_param, const Variant &p_value) = 0;
	virtual Variant body_get_param(RID p_body, BodyParameter p_param) const = 0;
	virtual void body_reset_mass_properties(RID p_body) = 0;
	virtual void body_set_state(RID p_body, BodyState p_state, const Variant &p_value) = 0;
	virtual Variant body_get_state(RID p_body, BodyState p_state) const = 0;
	virtual void body_apply_central_impulse(RID p_body, const Vector2 &p_impulse) = 0;
	virtual void body_apply_torque_impulse(RID p_body, real_t p_torque) = 0;
	virtual void body_apply_impulse(RID p_body, const Vector2 &p_impulse, const Vector2 &p_position = Vector2()) = 0;
	virtual void body_apply_central_force(RID p_body, const Vector2 &p_force) = 0;
	virtual void body_apply_force(RID p_body, const Vector2 &p_force, const Vector2 &p_position = Vector2()) = 0;
	virtual void body_apply_torque(RID p_body, real_t p_torque) = 0;
	virtual void body_add_constant_central_force(RID p_body, const Vector2 &p_force) = 0;
	virtual void body_add_constant_force(RID p_body, const Vector2 &p_force, const Vector2 &p_position = Vector2()) = 0;
	virtual void body_add_constant_torque(RID p_body, real_t p_torque) = 0;
	virtual void body_set_constant_force(RID p_body, const Vector2 &p_force) = 0;
	virtual Vector2 body_get_constant_force(RID p_body) const = 0;
	virtual void body_set_constant_torque(RID p_body, real_t p_torque) = 0;
	virtual real_t body_get_constant_torque(RID p_body) const = 0;
	virtual void body_set_axis_velocity(RID p_body, const Vector2 &p_axis_velocity) = 0;
	virtual void body_add_collision_exception(RID p_body, RID p_body_b) = 0;
	virtual void body_remove_collision_exception(RID p_body, RID p_body_b) = 0;
	virtual void body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) = 0;
	virtual void body_set_max_contacts_reported(RID p_body, int p_contacts) = 0;
	virtual int body_get_max_contacts_reported(RID p_body) const = 0;
	virtual void body_set_contacts_reported_depth_threshold(RID p_body, real_t p_threshold) = 0;
	virtual real_t body_get_contacts_reported_depth_threshold(RID p_body) const = 0;
	virtual void body_set_omit_force_integration(RID p_body, bool p_omit) = 0;
	virtual bool body_is_omitting_force_integration(RID p_body) const = 0;
	virtual void body_set_state_sync_callback(RID p_body, const Callable &p_callable) = 0;
	virtual void body_set_force_integration_callback(RID p_body, const Callable &p_callable, const Variant &p_udata = Variant()) = 0;
	virtual bool body_collide_shape(RID p_body, int p_body_shape, RID p_shape, const Transform2D &p_shape_xform, const Vector2 &p_motion, Vector2 *r_results, int p_result_max, int &r_result_count) = 0;
	virtual void body_set_pickable(RID p_body, bool p_pickable) = 0;
	virtual PhysicsDirectBodyState2D *body_get_direct_state(RID p_body) = 0;
	// r_result may be omitted when only the yes or no answer matters, so an engine must check it
	// for null before writing.
	virtual bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result = nullptr) = 0;
	// Takes no type: one of the joint_make_ calls has to follow, giving the joint its kind,
	// anchors and bodies. Set type-specific parameters after that, for example pin_joint_set_param
	// after joint_make_pin.
	virtual RID joint_create() = 0;
	virtual void joint_clear(RID p_joint) = 0;
	virtual void joint_set_param(RID p_joint, JointParam p_param, real_t p_value) = 0;
	virtual real_t joint_get_param(RID p_joint, JointParam p_param) const = 0;
	virtual void joint_disable_collisions_between_bodies(RID p_joint, bool p_disable) = 0;
	virtual bool joint_is_disabled_collisions_between_bodies(RID p_joint) const = 0;
	// An omitted second body arrives as an empty RID, so an engine must cope with a single body
	// here and in joint_make_damped_spring. A groove joint has no such default: both bodies must
	// be given.
	virtual void joint_make_pin(RID p_joint, const Vector2 &p_anchor, RID p_body_a, RID p_body_b = RID()) = 0;
	virtual void joint_make_groove(RID p_joint, const Vector2 &p_a_groove1, const Vector2 &p_a_groove2, const Vector2 &p_b_anchor, RID p_body_a, RID p_body_b) = 0;
	virtual void joint_make_damped_spring(RID p_joint, const Vector2 &p_anchor_a, const Vector2 &p_anchor_b, RID p_body_a, RID p_body_b = RID()) = 0;
	virtual void pin_joint_set_flag(RID p_joint, PinJointFlag p_flag, bool p_enabled) = 0;
	virtual bool pin_joint_get_flag(RID p_joint, PinJointFlag p_flag) const = 0;
	virtual void pin_joint_set_param(RID p_joint, PinJointParam p_param, real_t p_value) = 0;
	virtual real_t pin_joint_get_param(RID p_joint, PinJointParam p_param) const = 0;
	virtual void damped_spring_joint_set_param(RID p_joint, DampedSpringParam p_param, real_t p_value) = 0;
	virtual real_t damped_spring_joint_get_param(RID p_joint, DampedSpringParam p_param) const = 0;
	virtual JointType joint_get_type(RID p_joint) const = 0;
	// One call serves shapes, spaces, areas, bodies and joints alike, so the engine has to find
	// the kind from the handle. The caller must not use the RID afterwards.
	virtual void free_rid(RID p_rid) = 0;
	virtual void set_active(bool p_active) = 0;
	// Separate from the constructor, where a virtual call would not reach the derived engine. The
	// base constructor does not call init, nor the base destructor finish, so neither happens
	// merely by creating or deleting a server through this class.
	virtual void init() = 0;
	virtual void step(real_t p_step) = 0;
	virtual void sync() = 0;
	virtual void flush_queries() = 0;
	virtual void end_sync() = 0;
	virtual void finish() = 0;
	// Lets code that is called during flush_queries find out that it is running inside it.
	virtual bool is_flushing_queries() const = 0;
	virtual int get_process_info(ProcessInfo p_info) = 0;

	PhysicsServer2D();
	~PhysicsServer2D() override;
};

// The registry of 2D physics engines: each registers a creation function under its name;
// start-up creates the one the project names, else the default.
class PhysicsServer2DManager {
public:
	// A plain function pointer without arguments, so a lambda with captures does not fit.
	typedef PhysicsServer2D *(*CreateFunction)();

private:
	struct Entry {
		String name;
		CreateFunction create = nullptr;
	};
	static PhysicsServer2DManager *singleton;
	Vector<Entry> servers;
	// An index into servers, or -1 while no default is chosen. It stays valid because entries are
	// only appended.
	int default_server_id = -1;
	// Starts below 0 so that a first call with the default priority wins: 0 is greater than -1 and
	// is taken, a second 0 changes nothing, and a 1 replaces it. A priority of -1 or less never
	// makes a default.
	int default_server_priority = -1;

public:
	static PhysicsServer2DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, CreateFunction p_create);
	// Makes the named server the default when p_priority beats the current default's.
	void set_default_server(const String &p_name, int p_priority = 0);
	int get_servers_count() const { return servers.size(); }
	// An index outside 0 to get_servers_count() - 1 raises an error and yields an empty string.
	String get_server_name(int p_id) const;
	// A new server from the creator registered under exactly p_name (the last registered
	// wins), or null.
	PhysicsServer2D *new_server(const String &p_name);
	// Null when no default was set. The registry keeps no pointer to a server made here or by
	// new_server, so the caller has to look after its lifetime.
	PhysicsServer2D *new_default_server();

	PhysicsServer2DManager();
	~PhysicsServer2DManager();
};

/*
 * Overrides the 2D physics interface with methods that ignore their arguments and answer with
 * constants. Two methods lead to real objects, space_get_direct_state and body_get_direct_state,
 * which return the pair built by init; before init and after finish they return null. The body
 * state keeps a plain pointer to the space state, so the space state is made first and deleted
 * last. A value given to a setter is dropped, and the matching getter goes on giving its constant.
 * Results passed by reference or pointer stay as the caller set them, so the return value has to
 * be tested first.
 */
#pragma once
// The 2D physics server that stands in when physics is switched off ("Dummy") or no engine
// is registered: every command does nothing and every query answers the empty value of its
// type, without an error, so that scenes load and run without physics. It never allocates a
// handle; its only objects are one direct space state and one direct body state, made by
// init and freed by finish, which it hands out for every space and body.

#include "servers/physics_server_2d.h"

// Holds no data of its own, so one instance can answer for any number of spaces.
class PhysicsDirectSpaceState2DDummy : public PhysicsDirectSpaceState2D {
	VXCLASS(PhysicsDirectSpaceState2DDummy, PhysicsDirectSpaceState2D);

public:
	// False means no hit. The RayResult is not written, so a variable reused from an earlier query
	// still holds that query's hit.
	bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	// A count of zero keeps a loop over the results from running. The buffer pointer is not
	// dereferenced, here or in intersect_shape, so its contents and the maximum do not matter.
	int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	// Neither reference is assigned. A caller that wants to go on as if the path were free must
	// supply its own numbers instead of reading these two variables.
	bool cast_motion(const ShapeParameters &, real_t &, real_t &) override { return false; }
	// The int passed by reference keeps its old value: a count of 3 left from an earlier call is
	// still 3 after this one, so the bool decides whether to read it.
	bool collide_shape(const ShapeParameters &, Vector2 *, int, int &) override { return false; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
};

// Answers as a body at rest that nothing acts on. One instance can serve many bodies because it
// stores nothing about any of them: a velocity set through it for one body cannot turn up in
// another.
class PhysicsDirectBodyState2DDummy : public PhysicsDirectBodyState2D {
	VXCLASS(PhysicsDirectBodyState2DDummy, PhysicsDirectBodyState2D);

	// Set once, by the constructor. PhysicsServer2DDummy::finish deletes this object before the
	// space state, so there the pointer does not outlive its target.
	PhysicsDirectSpaceState2D *space_state = nullptr; // Not owned.

public:
	Vector2 get_total_gravity() const override { return Vector2(); }
	real_t get_total_linear_damp() const override { return 0.0; }
	real_t get_total_angular_damp() const override { return 0.0; }
	Vector2 get_center_of_mass() const override { return Vector2(); }
	Vector2 get_center_of_mass_local() const override { return Vector2(); }
	// An inverse mass of zero is the usual way to write an infinitely heavy body. It agrees with
	// the empty impulse methods: velocity change is impulse times inverse mass, so 10 * 0 = 0.
	// Code that wants the mass must test for zero before computing 1 / inverse mass.
	real_t get_inverse_mass() const override { return 0.0; }
	real_t get_inverse_inertia() const override { return 0.0; }
	// After set_linear_velocity(Vector2(100, 0)) the getter below still returns Vector2(), so code
	// that adds to the current velocity every frame starts again from the default each time.
	void set_linear_velocity(const Vector2 &) override {}
	Vector2 get_linear_velocity() const override { return Vector2(); }
	void set_angular_velocity(real_t) override {}
	real_t get_angular_velocity() const override { return 0.0; }
	void set_transform(const Transform2D &) override {}
	// A default-constructed transform, whatever set_transform was given. A caller that needs the
	// body's position has to keep it elsewhere.
	Transform2D get_transform() const override { return Transform2D(); }
	Vector2 get_velocity_at_local_position(const Vector2 &) const override { return Vector2(); }
	void apply_central_impulse(const Vector2 &) override {}
	void apply_torque_impulse(real_t) override {}
	void apply_impulse(const Vector2 &, const Vector2 &) override {}
	void apply_central_force(const Vector2 &) override {}
	void apply_force(const Vector2 &, const Vector2 &) override {}
	void apply_torque(real_t) override {}
	void add_constant_central_force(const Vector2 &) override {}
	void add_constant_force(const Vector2 &, const Vector2 &) override {}
	void add_constant_torque(real_t) override {}
	void set_constant_force(const Vector2 &) override {}
	Vector2 get_constant_force() const override { return Vector2(); }
	void set_constant_torque(real_t) override {}
	real_t get_constant_torque() const override { return 0.0; }
	void set_sleep_state(bool) override {}
	bool is_sleeping() const override { return false; }
	// With zero contacts no contact index is valid. The getters below do not check their index: 0,
	// 7 and -1 give the same constants.
	int get_contact_count() const override { return 0; }
	Vector2 get_contact_local_position(int) const override { return Vector2(); }
	Vector2 get_contact_local_normal(int) const override { return Vector2(); }
	// Zero is also the index of a first shape, so this answer alone does not show that there is no
	// contact; get_contact_count does.
	int get_contact_local_shape(int) const override { return 0; }
	Vector2 get_contact_local_velocity_at_position(int) const override { return Vector2(); }
	RID get_contact_collider(int) const override { return RID(); }
	Vector2 get_contact_collider_position(int) const override { return Vector2(); }
	ObjectID get_contact_collider_id(int) const override { return ObjectID(); }
	Object *get_contact_collider_object(int) const override { return nullptr; }
	int get_contact_collider_shape(int) const override { return 0; }
	Vector2 get_contact_collider_velocity_at_position(int) const override { return Vector2(); }
	Vector2 get_contact_impulse(int) const override { return Vector2(); }
	// With a step of zero, velocity * step comes out as zero (200 * 0 = 0), but the step cannot
	// serve as a divisor: code that computes distance / step needs a guard.
	real_t get_step() const override { return 0.0; }
	void integrate_forces() override {}
	// For the instance made by init this is the object that space_get_direct_state also returns.
	// It is null if the constructor got no argument.
	PhysicsDirectSpaceState2D *get_space_state() override { return space_state; }

	// Marked explicit because the single defaulted argument would otherwise let a space state
	// pointer convert silently into a body state.
	explicit PhysicsDirectBodyState2DDummy(PhysicsDirectSpaceState2D *p_space_state = nullptr) :
		space_state(p_space_state) {}
};

class PhysicsServer2DDummy : public PhysicsServer2D {
	VXCLASS(PhysicsServer2DDummy, PhysicsServer2D);

	// Null doubles as the mark for "not initialised": init builds the pair only while this is null
	// and finish resets it, so init, finish, init gives a fresh pair.
	PhysicsDirectSpaceState2DDummy *space_state_dummy = nullptr; // Owned, from init to finish.
	PhysicsDirectBodyState2DDummy *body_state_dummy = nullptr;	 // Owned, from init to finish.

public:
	// The create methods return the same default handle, so two shapes made here cannot be told
	// apart by RID, and a handle must not be used as a unique key.
	RID world_boundary_shape_create() override { return RID(); }
	RID separation_ray_shape_create() override { return RID(); }
	RID segment_shape_create() override { return RID(); }
	RID circle_shape_create() override { return RID(); }
	RID rectangle_shape_create() override { return RID(); }
	RID capsule_shape_create() override { return RID(); }
	RID convex_polygon_shape_create() override { return RID(); }
	RID concave_polygon_shape_create() override { return RID(); }
	void shape_set_data(RID, const Variant &) override {}
	void shape_set_custom_solver_bias(RID, real_t) override {}
	// A shape type has no empty value to return, so a fixed one stands in: a handle from
	// rectangle_shape_create is reported as a circle too.
	ShapeType shape_get_type(RID) const override { return SHAPE_CIRCLE; }
	Variant shape_get_data(RID) const override { return Variant(); }
	real_t shape_get_custom_solver_bias(RID) const override { return 0.0; }
	bool shape_collide(RID, const Transform2D &, const Vector2 &, RID, const Transform2D &, const Vector2 &, Vector2 *, int, int &) override { return false; }
	RID space_create() override { return RID(); }
	void space_set_active(RID, bool) override {}
	bool space_is_active(RID) const override { return false; }
	void space_set_param(RID, SpaceParameter, real_t) override {}
	real_t space_get_param(RID, SpaceParameter) const override { return 0.0; }
	// The handle is not looked up, so different spaces get the same pointer. It must not be kept
	// past finish, which deletes the object.
	PhysicsDirectSpaceState2D *space_get_direct_state(RID) override { return space_state_dummy; }
	void space_set_debug_contacts(RID, int) override {}
	Vector<Vector2> space_get_contacts(RID) const override { return Vector<Vector2>(); }
	int space_get_contact_count(RID) const override { return 0; }
	RID area_create() override { return RID(); }
	void area_set_space(RID, RID) override {}
	RID area_get_space(RID) const override { return RID(); }
	void area_add_shape(RID, RID, const Transform2D &, bool) override {}
	void area_set_shape(RID, int, RID) override {}
	void area_set_shape_transform(RID, int, const Transform2D &) override {}
	void area_set_shape_disabled(RID, int, bool) override {}
	// Stays 0 after area_add_shape. Code that takes count - 1 as the index of the shape just added
	// gets -1 here, which the index setters accept and ignore.
	int area_get_shape_count(RID) const override { return 0; }
	RID area_get_shape(RID, int) const override { return RID(); }
	Transform2D area_get_shape_transform(RID, int) const override { return Transform2D(); }
	void area_remove_shape(RID, int) override {}
	void area_clear_shapes(RID) override {}
	void area_attach_object_instance_id(RID, ObjectID) override {}
	ObjectID area_get_object_instance_id(RID) const override { return ObjectID(); }
	void area_attach_canvas_instance_id(RID, ObjectID) override {}
	ObjectID area_get_canvas_instance_id(RID) const override { return ObjectID(); }
	void area_set_param(RID, AreaParameter, const Variant &) override {}
	void area_set_transform(RID, const Transform2D &) override {}
	// An empty Variant for whichever parameter is asked, not a number or a vector, so the caller
	// has to cope with a value that has no type.
	Variant area_get_param(RID, AreaParameter) const override { return Variant(); }
	Transform2D area_get_transform(RID) const override { return Transform2D(); }
	void area_set_collision_layer(RID, uint32_t) override {}
	// No bit is set in the layer or the mask, so a test such as layer & mask gives 0, in line with
	// a server that reports no collisions.
	uint32_t area_get_collision_layer(RID) const override { return 0; }
	void area_set_collision_mask(RID, uint32_t) override {}
	uint32_t area_get_collision_mask(RID) const override { return 0; }
	void area_set_monitorable(RID, bool) override {}
	void area_set_pickable(RID, bool) override {}
	void area_set_monitor_callback(RID, const Callable &) override {}
	void area_set_area_monitor_callback(RID, const Callable &) override {}
	RID body_create() override { return RID(); }
	void body_set_space(RID, RID) override {}
	RID body_get_space(RID) const override { return RID(); }
	void body_set_mode(RID, BodyMode) override {}
	// Zero cast to the enum, not the mode last given to body_set_mode. The CCD mode and the joint
	// type further down are answered the same way.
	BodyMode body_get_mode(RID) const override { return BodyMode(0); }
	void body_add_shape(RID, RID, const Transform2D &, bool) override {}
	void body_set_shape(RID, int, RID) override {}
	void body_set_shape_transform(RID, int, const Transform2D &) override {}
	int body_get_shape_count(RID) const override { return 0; }
	RID body_get_shape(RID, int) const override { return RID(); }
	Transform2D body_get_shape_transform(RID, int) const override { return Transform2D(); }
	void body_set_shape_disabled(RID, int, bool) override {}
	void body_set_shape_as_one_way_collision(RID, int, bool, real_t) override {}
	void body_remove_shape(RID, int) override {}
	void body_clear_shapes(RID) override {}
	void body_attach_object_instance_id(RID, ObjectID) override {}
	ObjectID body_get_object_instance_id(RID) const override { return ObjectID(); }
	void body_attach_canvas_instance_id(RID, ObjectID) override {}
	ObjectID body_get_canvas_instance_id(RID) const override { return ObjectID(); }
	void body_set_continuous_collision_detection_mode(RID, CCDMode) override {}
	CCDMode body_get_continuous_collision_detection_mode(RID) const override { return CCDMode(0); }
	void body_set_collision_layer(RID, uint32_t) override {}
	uint32_t body_get_collision_layer(RID) const override { return 0; }
	void body_set_collision_mask(RID, uint32_t) override {}
	uint32_t body_get_collision_mask(RID) const override { return 0; }
	void body_set_collision_priority(RID, real_t) override {}
	real_t body_get_collision_priority(RID) const override { return 0.0; }
	void body_set_param(RID, BodyParameter, const Variant &) override {}
	Variant body_get_param(RID, BodyParameter) const override { return Variant(); }
	void body_reset_mass_properties(RID) override {}
	void body_set_state(RID, BodyState, const Variant &) override {}
	// An empty Variant even for a state that was just set, whereas the direct body state answers
	// the same questions with typed defaults such as Transform2D().
	Variant body_get_state(RID, BodyState) const override { return Variant(); }
	void body_apply_central_impulse(RID, const Vector2 &) override {}
	void body_apply_torque_impulse(RID, real_t) override {}
	void body_apply_impulse(RID, const Vector2 &, const Vector2 &) override {}
	void body_apply_central_force(RID, const Vector2 &) override {}
	void body_apply_force(RID, const Vector2 &, const Vector2 &) override {}
	void body_apply_torque(RID, real_t) override {}
	void body_add_constant_central_force(RID, const Vector2 &) override {}
	void body_add_constant_force(RID, const Vector2 &, const Vector2 &) override {}
	void body_add_constant_torque(RID, real_t) override {}
	void body_set_constant_force(RID, const Vector2 &) override {}
	Vector2 body_get_constant_force(RID) const override { return Vector2(); }
	void body_set_constant_torque(RID, real_t) override {}
	real_t body_get_constant_torque(RID) const override { return 0.0; }
	void body_set_axis_velocity(RID, const Vector2 &) override {}
	void body_add_collision_exception(RID, RID) override {}
	void body_remove_collision_exception(RID, RID) override {}
	// The list is neither cleared nor filled: entries the caller left in it are still there
	// afterwards.
	void body_get_collision_exceptions(RID, List<RID> *) override {}
	void body_set_max_contacts_reported(RID, int) override {}
	int body_get_max_contacts_reported(RID) const override { return 0; }
	void body_set_contacts_reported_depth_threshold(RID, real_t) override {}
	real_t body_get_contacts_reported_depth_threshold(RID) const override { return 0.0; }
	void body_set_omit_force_integration(RID, bool) override {}
	bool body_is_omitting_force_integration(RID) const override { return false; }
	// The Callable is not kept, so it will not be called from here; whatever it would have updated
	// keeps its present value. The same holds for the force integration callback.
	void body_set_state_sync_callback(RID, const Callable &) override {}
	void body_set_force_integration_callback(RID, const Callable &, const Variant &) override {}
	bool body_collide_shape(RID, int, RID, const Transform2D &, const Vector2 &, Vector2 *, int, int &) override { return false; }
	void body_set_pickable(RID, bool) override {}
	// Two bodies get the same pointer, so it cannot identify a body.
	PhysicsDirectBodyState2D *body_get_direct_state(RID) override { return body_state_dummy; }
	// False, with the MotionResult unwritten. A caller that moves a body by the reported travel
	// must handle this case itself, or it will use whatever the struct held before.
	bool body_test_motion(RID, const MotionParameters &, MotionResult *) override { return false; }
	RID joint_create() override { return RID(); }
	void joint_clear(RID) override {}
	void joint_set_param(RID, JointParam, real_t) override {}
	real_t joint_get_param(RID, JointParam) const override { return 0.0; }
	void joint_disable_collisions_between_bodies(RID, bool) override {}
	bool joint_is_disabled_collisions_between_bodies(RID) const override { return false; }
	void joint_make_pin(RID, const Vector2 &, RID, RID) override {}
	void joint_make_groove(RID, const Vector2 &, const Vector2 &, const Vector2 &, RID, RID) override {}
	void joint_make_damped_spring(RID, const Vector2 &, const Vector2 &, RID, RID) override {}
	void pin_joint_set_flag(RID, PinJointFlag, bool) override {}
	bool pin_joint_get_flag(RID, PinJointFlag) const override { return false; }
	void pin_joint_set_param(RID, PinJointParam, real_t) override {}
	real_t pin_joint_get_param(RID, PinJointParam) const override { return 0.0; }
	void damped_spring_joint_set_param(RID, DampedSpringParam, real_t) override {}
	real_t damped_spring_joint_get_param(RID, DampedSpringParam) const override { return 0.0; }
	JointType joint_get_type(RID) const override { return JointType(0); }
	// The create methods allocate nothing, so there is nothing to release, and freeing one handle
	// twice makes no difference.
	void free_rid(RID) override {}
	void set_active(bool) override {}
	// Has to run before the direct states are asked for; the other methods give the same answers
	// with or without it.
	void init() override;
	void step(real_t) override {}
	void sync() override {}
	void flush_queries() override {}
	void end_sync() override {}
	// Sets both pointers to null after deleting, which makes a second call, such as the one from
	// the destructor, do nothing.
	void finish() override;
	bool is_flushing_queries() const override { return false; }
	int get_process_info(ProcessInfo) override { return 0; }

	// During destruction a virtual call stops at the class being destroyed, so this runs the
	// finish of this class even if a derived class overrides it.
	~PhysicsServer2DDummy() override { finish(); }
};

/*
 * Answers the 3D physics interface with inline bodies that drop their arguments or return a fixed
 * value, so nothing written through a setter can be read back. Real work happens only in init,
 * which builds the space state and passes its address to the body state, and in finish, which
 * deletes the two. In between, the two direct-state getters return that pair whatever handle comes
 * in. The pair is the only state the server adds: both pointers are null before init and after
 * finish, and a copy kept by a caller across finish dangles.
 */
#pragma once
// The 3D physics server that stands in when physics is switched off ("Dummy") or no engine
// is registered: every command does nothing and every query answers the empty value of its
// type, without an error, so that scenes load and run without physics. It never allocates a
// handle; its only objects are one direct space state and one direct body state, made by
// init and freed by finish, which it hands out for every space and body.

#include "servers/physics_server_3d.h"

// Holds no data of its own, which is why one instance can stand for any number of spaces at once.
// The parameters are unnamed because the bodies ignore them. A query reports nothing found through
// its return value alone and leaves the output arguments as the caller passed them.
class PhysicsDirectSpaceState3DDummy : public PhysicsDirectSpaceState3D {
	VXCLASS(PhysicsDirectSpaceState3DDummy, PhysicsDirectSpaceState3D);

public:
	// The RayResult is not cleared on a miss. A caller that reuses one result for several rays
	// still sees its old contents here, so only the returned false tells it that there was no hit.
	bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	// Zero is the number of results written, so a loop over the results runs no times. The array
	// is not touched, even when the caller offers room for, say, 32 entries.
	int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	// Neither of the two real_t references is assigned. If a caller sets them to 1.0 and 1.0
	// beforehand they stay so, and if it leaves them uninitialised they hold no usable value after
	// the call.
	bool cast_motion(const ShapeParameters &, real_t &, real_t &) override { return false; }
	// The int reference, like the Vector3 array, is left unwritten, not set to 0. The returned
	// false has to be tested before that int is read as a count.
	bool collide_shape(const ShapeParameters &, Vector3 *, int, int &) override { return false; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
	// There is no success flag here: the answer is Vector3() for any object and any point, so it
	// can't be told apart from a real result with that value.
	Vector3 get_closest_point_to_object_volume(RID, const Vector3 &) const override { return Vector3(); }
};

// One instance serves as the state of any body. Velocities, transforms and forces set on it are
// dropped, so code that sets a linear velocity of (0, 5, 0) and reads it back in the next line
// gets Vector3().
class PhysicsDirectBodyState3DDummy : public PhysicsDirectBodyState3D {
	VXCLASS(PhysicsDirectBodyState3DDummy, PhysicsDirectBodyState3D);

	// Set once by the constructor and only read afterwards, by get_space_state. It stays valid
	// while the server's pair exists, because finish deletes this body state before the space
	// state it points to.
	PhysicsDirectSpaceState3D *space_state = nullptr; // Not owned.

public:
	Vector3 get_total_gravity() const override { return Vector3(); }
	real_t get_total_linear_damp() const override { return 0.0; }
	real_t get_total_angular_damp() const override { return 0.0; }
	Vector3 get_center_of_mass() const override { return Vector3(); }
	Vector3 get_center_of_mass_local() const override { return Vector3(); }
	Basis get_principal_inertia_axes() const override { return Basis(); }
	// Zero regardless of any mass parameter sent to the server. Code that inverts it to get a mass
	// divides by zero, so it needs a check for 0 first.
	real_t get_inverse_mass() const override { return 0.0; }
	Vector3 get_inverse_inertia() const override { return Vector3(); }
	Basis get_inverse_inertia_tensor() const override { return Basis(); }
	void set_linear_velocity(const Vector3 &) override {}
	Vector3 get_linear_velocity() const override { return Vector3(); }
	void set_angular_velocity(const Vector3 &) override {}
	Vector3 get_angular_velocity() const override { return Vector3(); }
	void set_transform(const Transform3D &) override {}
	Transform3D get_transform() const override { return Transform3D(); }
	Vector3 get_velocity_at_local_position(const Vector3 &) const override { return Vector3(); }
	void apply_central_impulse(const Vector3 &) override {}
	void apply_torque_impulse(const Vector3 &) override {}
	void apply_impulse(const Vector3 &, const Vector3 &) override {}
	void apply_central_force(const Vector3 &) override {}
	void apply_force(const Vector3 &, const Vector3 &) override {}
	void apply_torque(const Vector3 &) override {}
	void add_constant_central_force(const Vector3 &) override {}
	void add_constant_force(const Vector3 &, const Vector3 &) override {}
	void add_constant_torque(const Vector3 &) override {}
	void set_constant_force(const Vector3 &) override {}
	Vector3 get_constant_force() const override { return Vector3(); }
	void set_constant_torque(const Vector3 &) override {}
	Vector3 get_constant_torque() const override { return Vector3(); }
	void set_sleep_state(bool) override {}
	bool is_sleeping() const override { return false; }
	// With a count of 0, a loop over the contacts never reaches the indexed getters below. Called
	// directly, they accept any index, negative ones included, since they ignore it and return
	// their fixed value without a range check.
	int get_contact_count() const override { return 0; }
	Vector3 get_contact_local_position(int) const override { return Vector3(); }
	Vector3 get_contact_local_normal(int) const override { return Vector3(); }
	int get_contact_local_shape(int) const override { return 0; }
	Vector3 get_contact_local_velocity_at_position(int) const override { return Vector3(); }
	RID get_contact_collider(int) const override { return RID(); }
	Vector3 get_contact_collider_position(int) const override { return Vector3(); }
	ObjectID get_contact_collider_id(int) const override { return ObjectID(); }
	// Null for any index, in line with the empty ObjectID and RID that the neighbouring collider
	// getters return, so the result can't be dereferenced without a test.
	Object *get_contact_collider_object(int) const override { return nullptr; }
	int get_contact_collider_shape(int) const override { return 0; }
	Vector3 get_contact_collider_velocity_at_position(int) const override { return Vector3(); }
	Vector3 get_contact_impulse(int) const override { return Vector3(); }
	// Zero and not the step length last given to the server, whose step method drops its argument.
	// Adding velocity times this step moves nothing, while dividing by it does not give a finite
	// number.
	real_t get_step() const override { return 0.0; }
	void integrate_forces() override {}
	// After init this is the same object that space_get_direct_state returns, so queries made
	// through a body and through a space behave alike. It is null only for a body state
	// constructed without an argument or with null.
	PhysicsDirectSpaceState3D *get_space_state() override { return space_state; }

	// The server's init passes its new space state here, so that object must be made first. The
	// explicit keyword stops a bare space state pointer from turning into a body state by implicit
	// conversion.
	explicit PhysicsDirectBodyState3DDummy(PhysicsDirectSpaceState3D *p_space_state = nullptr) :
		space_state(p_space_state) {}
};

// Each method is marked override, so a changed signature in the base class fails to compile here
// instead of silently leaving a method that no longer overrides. A pure virtual added to the base
// needs an override here too, or the class becomes abstract and can't be instantiated.
class PhysicsServer3DDummy : public PhysicsServer3D {
	VXCLASS(PhysicsServer3DDummy, PhysicsServer3D);

	// Null doubles as the sign that init has not run: init tests this pointer alone before it
	// builds the pair. Both pointers must therefore be set and cleared together, as init and
	// finish do, and an init after finish builds a fresh pair.
	PhysicsDirectSpaceState3DDummy *space_state_dummy = nullptr; // Owned, from init to finish.
	// Deleted before the space state, because it holds a plain pointer to it. The reverse order
	// would leave that pointer dangling while this object still exists.
	PhysicsDirectBodyState3DDummy *body_state_dummy = nullptr;	 // Owned, from init to finish.

public:
	// Like the other create methods, this returns a default RID, so handles made here compare
	// equal. A caller that keys a map by RID ends up with one entry after creating three shapes,
	// not three.
	RID world_boundary_shape_create() override { return RID(); }
	RID separation_ray_shape_create() override { return RID(); }
	RID sphere_shape_create() override { return RID(); }
	RID box_shape_create() override { return RID(); }
	RID capsule_shape_create() override { return RID(); }
	RID cylinder_shape_create() override { return RID(); }
	RID convex_polygon_shape_create() override { return RID(); }
	RID concave_polygon_shape_create() override { return RID(); }
	RID heightmap_shape_create() override { return RID(); }
	RID custom_shape_create() override { return RID(); }
	void shape_set_data(RID, const Variant &) override {}
	void shape_set_custom_solver_bias(RID, real_t) override {}
	void shape_set_margin(RID, real_t) override {}
	real_t shape_get_margin(RID) const override { return 0.0; }
	// Fixed, since the enum return type needs some value and no type is recorded. A shape
	// requested through box_shape_create also reports SHAPE_SPHERE, so the answer says nothing
	// about which create method was called.
	ShapeType shape_get_type(RID) const override { return SHAPE_SPHERE; }
	// An empty Variant, even straight after shape_set_data. Code that expects a particular type of
	// data has to cope with finding none.
	Variant shape_get_data(RID) const override { return Variant(); }
	real_t shape_get_custom_solver_bias(RID) const override { return 0.0; }
	RID space_create() override { return RID(); }
	void space_set_active(RID, bool) override {}
	// Stays false after space_set_active with true, so code that waits for a space to become
	// active would wait forever.
	bool space_is_active(RID) const override { return false; }
	void space_set_param(RID, SpaceParameter, real_t) override {}
	real_t space_get_param(RID, SpaceParameter) const override { return 0.0; }
	// The handle is ignored, so an invalid RID gets the same object as any other. The result is
	// null before init and after finish, and the caller must not delete it, as the server does
	// that.
	PhysicsDirectSpaceState3D *space_get_direct_state(RID) override { return space_state_dummy; }
	void space_set_debug_contacts(RID, int) override {}
	Vector<Vector3> space_get_contacts(RID) const override { return Vector<Vector3>(); }
	int space_get_contact_count(RID) const override { return 0; }
	RID area_create() override { return RID(); }
	void area_set_space(RID, RID) override {}
	RID area_get_space(RID) const override { return RID(); }
	void area_add_shape(RID, RID, const Transform3D &, bool) override {}
	void area_set_shape(RID, int, RID) override {}
	void area_set_shape_transform(RID, int, const Transform3D &) override {}
	void area_set_shape_disabled(RID, int, bool) override {}
	int area_get_shape_count(RID) const override { return 0; }
	RID area_get_shape(RID, int) const override { return RID(); }
	Transform3D area_get_shape_transform(RID, int) const override { return Transform3D(); }
	void area_remove_shape(RID, int) override {}
	void area_clear_shapes(RID) override {}
	void area_attach_object_instance_id(RID, ObjectID) override {}
	ObjectID area_get_object_instance_id(RID) const override { return ObjectID(); }
	void area_set_param(RID, AreaParameter, const Variant &) override {}
	void area_set_transform(RID, const Transform3D &) override {}
	Variant area_get_param(RID, AreaParameter) const override { return Variant(); }
	Transform3D area_get_transform(RID) const override { return Transform3D(); }
	void area_set_collision_layer(RID, uint32_t) override {}
	uint32_t area_get_collision_layer(RID) const override { return 0; }
	void area_set_collision_mask(RID, uint32_t) override {}
	uint32_t area_get_collision_mask(RID) const override { return 0; }
	void area_set_monitorable(RID, bool) override {}
	// The Callable is neither stored nor called, so no enter or exit event reaches the caller. The
	// same holds for the area monitor callback below and for the two body callbacks further down.
	void area_set_monitor_callback(RID, const Callable &) override {}
	void area_set_area_monitor_callback(RID, const Callable &) override {}
	void area_set_ray_pickable(RID, bool) override {}
	RID body_create() override { return RID(); }
	void body_set_space(RID, RID) override {}
	RID body_get_space(RID) const override { return RID(); }
	void body_set_mode(RID, BodyMode) override {}
	// The enumerator with value 0, whichever mode was passed to body_set_mode. Code that branches
	// on the mode takes the same branch for every body.
	BodyMode body_get_mode(RID) const override { return BodyMode(0); }
	void body_add_shape(RID, RID, const Transform3D &, bool) override {}
	void body_set_shape(RID, int, RID) override {}
	void body_set_shape_transform(RID, int, const Transform3D &) override {}
	void body_set_shape_disabled(RID, int, bool) override {}
	int body_get_shape_count(RID) const override { return 0; }
	RID body_get_shape(RID, int) const override { return RID(); }
	Transform3D body_get_shape_transform(RID, int) const override { return Transform3D(); }
	void body_remove_shape(RID, int) override {}
	void body_clear_shapes(RID) override {}
	void body_attach_object_instance_id(RID, ObjectID) override {}
	// An id attached to a body is dropped, so a handle can't be traced back to its owning object
	// through the server. Areas behave the same way.
	ObjectID body_get_object_instance_id(RID) const override { return ObjectID(); }
	void body_set_enable_continuous_collision_detection(RID, bool) override {}
	bool body_is_continuous_collision_detection_enabled(RID) const override { return false; }
	void body_set_collision_layer(RID, uint32_t) override {}
	uint32_t body_get_collision_layer(RID) const override { return 0; }
	void body_set_collision_mask(RID, uint32_t) override {}
	uint32_t body_get_collision_mask(RID) const override { return 0; }
	void body_set_collision_priority(RID, real_t) override {}
	real_t body_get_collision_priority(RID) const override { return 0.0; }
	void body_set_user_flags(RID, uint32_t) override {}
	uint32_t body_get_user_flags(RID) const override { return 0; }
	void body_set_param(RID, BodyParameter, const Variant &) override {}
	Variant body_get_param(RID, BodyParameter) const override { return Variant(); }
	void body_reset_mass_properties(RID) override {}
	void body_set_state(RID, BodyState, const Variant &) override {}
	Variant body_get_state(RID, BodyState) const override { return Variant(); }
	void body_apply_central_impulse(RID, const Vector3 &) override {}
	void body_apply_impulse(RID, const Vector3 &, const Vector3 &) override {}
	void body_apply_torque_impulse(RID, const Vector3 &) override {}
	void body_apply_central_force(RID, const Vector3 &) override {}
	void body_apply_force(RID, const Vector3 &, const Vector3 &) override {}
	void body_apply_torque(RID, const Vector3 &) override {}
	void body_add_constant_central_force(RID, const Vector3 &) override {}
	void body_add_constant_force(RID, const Vector3 &, const Vector3 &) override {}
	void body_add_constant_torque(RID, const Vector3 &) override {}
	void body_set_constant_force(RID, const Vector3 &) override {}
	Vector3 body_get_constant_force(RID) const override { return Vector3(); }
	void body_set_constant_torque(RID, const Vector3 &) override {}
	Vector3 body_get_constant_torque(RID) const override { return Vector3(); }
	void body_set_axis_velocity(RID, const Vector3 &) override {}
	void body_set_axis_lock(RID, BodyAxis, bool) override {}
	bool body_is_axis_locked(RID, BodyAxis) const override { return false; }
	void body_add_collision_exception(RID, RID) override {}
	void body_remove_collision_exception(RID, RID) override {}
	// The list is left as it came in, not emptied. One that already holds 3 entries still holds
	// those 3 afterwards, so a caller that wants only this body's exceptions must pass an empty
	// list.
	void body_get_collision_exceptions(RID, List<RID> *) override {}
	void body_set_max_contacts_reported(RID, int) override {}
	int body_get_max_contacts_reported(RID) const override { return 0; }
	void body_set_contacts_reported_depth_threshold(RID, real_t) override {}
	real_t body_get_contacts_reported_depth_threshold(RID) const override { return 0.0; }
	void body_set_omit_force_integration(RID, bool) override {}
	bool body_is_omitting_force_integration(RID) const override { return false; }
	void body_set_state_sync_callback(RID, const Callable &) override {}
	// The body state is never passed to this callback, because nothing here calls it. Logic placed
	// in a custom force integration step does not run at all under this server.
	void body_set_force_integration_callback(RID, const Callable &, const Variant &) override {}
	void body_set_ray_pickable(RID, bool) override {}
	// The same shared object for any body, with the lifetime rules of space_get_direct_state. Two
	// bodies yield equal pointers, so the address can't serve to tell them apart.
	PhysicsDirectBodyState3D *body_get_direct_state(RID) override { return body_state_dummy; }
	// False for any motion, with the MotionResult left unwritten. Code that moves a body by
	// testing its motion first is told of no collision, so it must not read travel or contact data
	// from the result.
	bool body_test_motion(RID, const MotionParameters &, MotionResult *) override { return false; }
	RID soft_body_create() override { return RID(); }
	void soft_body_update_rendering_server(RID, Object *) override {}
	void soft_body_set_space(RID, RID) override {}
	RID soft_body_get_space(RID) const override { return RID(); }
	void soft_body_set_mesh(RID, RID) override {}
	AABB soft_body_get_bounds(RID) const override { return AABB(); }
	void soft_body_set_collision_layer(RID, uint32_t) override {}
	uint32_t soft_body_get_collision_layer(RID) const override { return 0; }
	void soft_body_set_collision_mask(RID, uint32_t) override {}
	uint32_t soft_body_get_collision_mask(RID) const override { return 0; }
	void soft_body_add_collision_exception(RID, RID) override {}
	void soft_body_remove_collision_exception(RID, RID) override {}
	// Leaves the passed list unchanged, as body_get_collision_exceptions does.
	void soft_body_get_collision_exceptions(RID, List<RID> *) override {}
	void soft_body_set_state(RID, BodyState, const Variant &) override {}
	Variant soft_body_get_state(RID, BodyState) const override { return Variant(); }
	void soft_body_set_transform(RID, const Transform3D &) override {}
	void soft_body_set_ray_pickable(RID, bool) override {}
	void soft_body_set_simulation_precision(RID, int) override {}
	int soft_body_get_simulation_precision(RID) const override { return 0; }
	void soft_body_set_total_mass(RID, real_t) override {}
	real_t soft_body_get_total_mass(RID) const override { return 0.0; }
	void soft_body_set_linear_stiffness(RID, real_t) override {}
	real_t soft_body_get_linear_stiffness(RID) const override { return 0.0; }
	void soft_body_set_pressure_coefficient(RID, real_t) override {}
	real_t soft_body_get_pressure_coefficient(RID) const override { return 0.0; }
	void soft_body_set_damping_coefficient(RID, real_t) override {}
	real_t soft_body_get_damping_coefficient(RID) const override { return 0.0; }
	void soft_body_set_drag_coefficient(RID, real_t) override {}
	real_t soft_body_get_drag_coefficient(RID) const override { return 0.0; }
	void soft_body_move_point(RID, int, const Vector3 &) override {}
	Vector3 soft_body_get_point_global_position(RID, int) const override { return Vector3(); }
	void soft_body_remove_all_pinned_points(RID) override {}
	void soft_body_pin_point(RID, int, bool) override {}
	bool soft_body_is_point_pinned(RID, int) const override { return false; }
	RID joint_create() override { return RID(); }
	void joint_clear(RID) override {}
	// The joint_make methods below do not record a type, so after joint_make_hinge or
	// joint_make_slider the answer is still the enumerator with value 0.
	JointType joint_get_type(RID) const override { return JointType(0); }
	void joint_set_solver_priority(RID, int) override {}
	int joint_get_solver_priority(RID) const override { return 0; }
	void joint_disable_collisions_between_bodies(RID, bool) override {}
	bool joint_is_disabled_collisions_between_bodies(RID) const override { return false; }
	void joint_make_pin(RID, RID, const Vector3 &, RID, const Vector3 &) override {}
	void pin_joint_set_param(RID, PinJointParam, real_t) override {}
	real_t pin_joint_get_param(RID, PinJointParam) const override { return 0.0; }
	void pin_joint_set_local_a(RID, const Vector3 &) override {}
	Vector3 pin_joint_get_local_a(RID) const override { return Vector3(); }
	void pin_joint_set_local_b(RID, const Vector3 &) override {}
	Vector3 pin_joint_get_local_b(RID) const override { return Vector3(); }
	void joint_make_hinge(RID, RID, const Transform3D &, RID, const Transform3D &) override {}
	void joint_make_hinge_simple(RID, RID, const Vector3 &, const Vector3 &, RID, const Vector3 &, const Vector3 &) override {}
	void hinge_joint_set_param(RID, HingeJointParam, real_t) override {}
	real_t hinge_joint_get_param(RID, HingeJointParam) const override { return 0.0; }
	void hinge_joint_set_flag(RID, HingeJointFlag, bool) override {}
	bool hinge_joint_get_flag(RID, HingeJointFlag) const override { return false; }
	void joint_make_slider(RID, RID, const Transform3D &, RID, const Transform3D &) override {}
	void slider_joint_set_param(RID, SliderJointParam, real_t) override {}
	real_t slider_joint_get_param(RID, SliderJointParam) const override { return 0.0; }
	void joint_make_cone_twist(RID, RID, const Transform3D &, RID, const Transform3D &) override {}
	void cone_twist_joint_set_param(RID, ConeTwistJointParam, real_t) override {}
	real_t cone_twist_joint_get_param(RID, ConeTwistJointParam) const override { return 0.0; }
	void joint_make_generic_6dof(RID, RID, const Transform3D &, RID, const Transform3D &) override {}
	void generic_6dof_joint_set_param(RID, Vector3::Axis, G6DOFJointAxisParam, real_t) override {}
	real_t generic_6dof_joint_get_param(RID, Vector3::Axis, G6DOFJointAxisParam) const override { return 0.0; }
	void generic_6dof_joint_set_flag(RID, Vector3::Axis, G6DOFJointAxisFlag, bool) override {}
	bool generic_6dof_joint_get_flag(RID, Vector3::Axis, G6DOFJointAxisFlag) const override { return false; }
	// Nothing to release, as the create methods hand out no real handle. Freeing the same RID
	// twice, or one that is unknown, has no effect either.
	void free_rid(RID) override {}
	void set_active(bool) override {}
	// Must run before either direct-state getter is of use, since until then both return null.
	void init() override;
	// Drops the time step and advances nothing. Together with the empty sync, flush_queries and
	// end_sync this means that the main loop may call the four in any order or leave some out
	// without changing this server.
	void step(real_t) override {}
	void sync() override {}
	void flush_queries() override {}
	void end_sync() override {}
	// Can be called more than once: each pointer is tested before its delete and set to null after
	// it, so a second call finds nothing to do.
	void finish() override;
	bool is_flushing_queries() const override { return false; }
	int get_process_info(ProcessInfo) override { return 0; }

	// During destruction a virtual call resolves to this class's own finish, not to one in a class
	// derived from it. After an explicit finish both pointers are null and this call does nothing,
	// so the pair is not deleted twice.
	~PhysicsServer3DDummy() override { finish(); }
};

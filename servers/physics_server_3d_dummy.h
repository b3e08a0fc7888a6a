#pragma once
// The 3D physics server that stands in when physics is switched off ("Dummy") or no engine
// is registered: every command does nothing and every query answers the empty value of its
// type, without an error, so that scenes load and run without physics. It never allocates a
// handle; its only objects are one direct space state and one direct body state, made by
// init and freed by finish, which it hands out for every space and body.

#include "servers/physics_server_3d.h"

class PhysicsDirectSpaceState3DDummy : public PhysicsDirectSpaceState3D {
	VXCLASS(PhysicsDirectSpaceState3DDummy, PhysicsDirectSpaceState3D);

public:
	bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	bool cast_motion(const ShapeParameters &, real_t &, real_t &) override { return false; }
	bool collide_shape(const ShapeParameters &, Vector3 *, int, int &) override { return false; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
	Vector3 get_closest_point_to_object_volume(RID, const Vector3 &) const override { return Vector3(); }
};

class PhysicsDirectBodyState3DDummy : public PhysicsDirectBodyState3D {
	VXCLASS(PhysicsDirectBodyState3DDummy, PhysicsDirectBodyState3D);

	PhysicsDirectSpaceState3D *space_state = nullptr; // Not owned.

public:
	Vector3 get_total_gravity() const override { return Vector3(); }
	real_t get_total_linear_damp() const override { return 0; }
	real_t get_total_angular_damp() const override { return 0; }
	Vector3 get_center_of_mass() const override { return Vector3(); }
	Basis get_principal_inertia_axes() const override { return Basis(); }
	real_t get_inverse_mass() const override { return 0; }
	Basis get_inverse_inertia_tensor() const override { return Basis(); }
	void set_linear_velocity(const Vector3 &) override {}
	Vector3 get_linear_velocity() const override { return Vector3(); }
	void set_angular_velocity(const Vector3 &) override {}
	Vector3 get_angular_velocity() const override { return Vector3(); }
	void set_transform(const Transform3D &) override {}
	Transform3D get_transform() const override { return Transform3D(); }
	void apply_central_impulse(const Vector3 &) override {}
	void apply_force(const Vector3 &, const Vector3 &) override {}
	void set_sleep_state(bool) override {}
	bool is_sleeping() const override { return false; }
	int get_contact_count() const override { return 0; }
	Object *get_contact_collider_object(int) const override { return nullptr; }
	RID get_contact_collider(int) const override { return RID(); }
	ObjectID get_contact_collider_id(int) const override { return ObjectID(); }
	real_t get_step() const override { return 0; }
	void integrate_forces() override {}
	PhysicsDirectSpaceState3D *get_space_state() override { return space_state; }

	explicit PhysicsDirectBodyState3DDummy(PhysicsDirectSpaceState3D *p_space_state = nullptr) :
		space_state(p_space_state) {}
};

class PhysicsServer3DDummy : public PhysicsServer3D {
	VXCLASS(PhysicsServer3DDummy, PhysicsServer3D);

	PhysicsDirectSpaceState3DDummy *space_state_dummy = nullptr; // Owned, from init to finish.
	PhysicsDirectBodyState3DDummy *body_state_dummy = nullptr;	 // Owned, from init to finish.

public:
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
	ShapeType shape_get_type(RID) const override { return SHAPE_SPHERE; }
	Variant shape_get_data(RID) const override { return Variant(); }
	real_t shape_get_margin(RID) const override { return 0; }

	RID space_create() override { return RID(); }
	void space_set_active(RID, bool) override {}
	bool space_is_active(RID) const override { return false; }
	PhysicsDirectSpaceState3D *space_get_direct_state(RID) override { return space_state_dummy; }

	RID area_create() override { return RID(); }
	void area_set_space(RID, RID) override {}
	RID area_get_space(RID) const override { return RID(); }
	Transform3D area_get_transform(RID) const override { return Transform3D(); }

	RID body_create() override { return RID(); }
	void body_set_space(RID, RID) override {}
	RID body_get_space(RID) const override { return RID(); }
	void body_set_mode(RID, BodyMode) override {}
	BodyMode body_get_mode(RID) const override { return BODY_MODE_STATIC; }
	void body_set_state(RID, BodyState, const Variant &) override {}
	Variant body_get_state(RID, BodyState) const override { return Variant(); }
	Vector3 body_get_constant_force(RID) const override { return Vector3(); }
	PhysicsDirectBodyState3D *body_get_direct_state(RID) override { return body_state_dummy; }

	RID soft_body_create() override { return RID(); }
	RID soft_body_get_space(RID) const override { return RID(); }
	AABB soft_body_get_bounds(RID) const override { return AABB(); }

	RID joint_create() override { return RID(); }

	void free_rid(RID) override {}
	void set_active(bool) override {}
	void init() override;
	void step(real_t) override {}
	void sync() override {}
	void flush_queries() override {}
	void end_sync() override {}
	void finish() override;
	bool is_flushing_queries() const override { return false; }
	int get_process_info(ProcessInfo) override { return 0; }

	~PhysicsServer3DDummy() override { finish(); }
};

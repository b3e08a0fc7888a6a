#pragma once
// The 2D physics server that stands in when physics is switched off ("Dummy") or no engine
// is registered: every command does nothing and every query answers the empty value of its
// type, without an error, so that scenes load and run without physics. It never allocates a
// handle; its only objects are one direct space state and one direct body state, made by
// init and freed by finish, which it hands out for every space and body.

#include "servers/physics_server_2d.h"

class PhysicsDirectSpaceState2DDummy : public PhysicsDirectSpaceState2D {
	VXCLASS(PhysicsDirectSpaceState2DDummy, PhysicsDirectSpaceState2D);

public:
	bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	bool cast_motion(const ShapeParameters &, real_t &, real_t &) override { return false; }
	bool collide_shape(const ShapeParameters &, Vector2 *, int, int &) override { return false; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
};

class PhysicsDirectBodyState2DDummy : public PhysicsDirectBodyState2D {
	VXCLASS(PhysicsDirectBodyState2DDummy, PhysicsDirectBodyState2D);

	PhysicsDirectSpaceState2D *space_state = nullptr; // Not owned.

public:
	Vector2 get_total_gravity() const override { return Vector2(); }
	real_t get_total_linear_damp() const override { return 0; }
	real_t get_total_angular_damp() const override { return 0; }
	Vector2 get_center_of_mass() const override { return Vector2(); }
	real_t get_inverse_mass() const override { return 0; }
	void set_linear_velocity(const Vector2 &) override {}
	Vector2 get_linear_velocity() const override { return Vector2(); }
	void set_angular_velocity(real_t) override {}
	real_t get_angular_velocity() const override { return 0; }
	void set_transform(const Transform2D &) override {}
	Transform2D get_transform() const override { return Transform2D(); }
	void apply_central_impulse(const Vector2 &) override {}
	void apply_force(const Vector2 &, const Vector2 &) override {}
	void set_sleep_state(bool) override {}
	bool is_sleeping() const override { return false; }
	int get_contact_count() const override { return 0; }
	Object *get_contact_collider_object(int) const override { return nullptr; }
	RID get_contact_collider(int) const override { return RID(); }
	ObjectID get_contact_collider_id(int) const override { return ObjectID(); }
	real_t get_step() const override { return 0; }
	void integrate_forces() override {}
	PhysicsDirectSpaceState2D *get_space_state() override { return space_state; }

	explicit PhysicsDirectBodyState2DDummy(PhysicsDirectSpaceState2D *p_space_state = nullptr) :
		space_state(p_space_state) {}
};

class PhysicsServer2DDummy : public PhysicsServer2D {
	VXCLASS(PhysicsServer2DDummy, PhysicsServer2D);

	PhysicsDirectSpaceState2DDummy *space_state_dummy = nullptr; // Owned, from init to finish.
	PhysicsDirectBodyState2DDummy *body_state_dummy = nullptr;	 // Owned, from init to finish.

public:
	RID world_boundary_shape_create() override { return RID(); }
	RID separation_ray_shape_create() override { return RID(); }
	RID segment_shape_create() override { return RID(); }
	RID circle_shape_create() override { return RID(); }
	RID rectangle_shape_create() override { return RID(); }
	RID capsule_shape_create() override { return RID(); }
	RID convex_polygon_shape_create() override { return RID(); }
	RID concave_polygon_shape_create() override { return RID(); }
	void shape_set_data(RID, const Variant &) override {}
	ShapeType shape_get_type(RID) const override { return SHAPE_CIRCLE; }
	Variant shape_get_data(RID) const override { return Variant(); }

	RID space_create() override { return RID(); }
	void space_set_active(RID, bool) override {}
	bool space_is_active(RID) const override { return false; }
	PhysicsDirectSpaceState2D *space_get_direct_state(RID) override { return space_state_dummy; }

	RID area_create() override { return RID(); }
	void area_set_space(RID, RID) override {}
	RID area_get_space(RID) const override { return RID(); }
	Transform2D area_get_transform(RID) const override { return Transform2D(); }

	RID body_create() override { return RID(); }
	void body_set_space(RID, RID) override {}
	RID body_get_space(RID) const override { return RID(); }
	void body_set_mode(RID, BodyMode) override {}
	BodyMode body_get_mode(RID) const override { return BODY_MODE_STATIC; }
	void body_set_state(RID, BodyState, const Variant &) override {}
	Variant body_get_state(RID, BodyState) const override { return Variant(); }
	Vector2 body_get_constant_force(RID) const override { return Vector2(); }
	PhysicsDirectBodyState2D *body_get_direct_state(RID) override { return body_state_dummy; }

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

	~PhysicsServer2DDummy() override { finish(); }
};

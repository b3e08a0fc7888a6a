#pragma once
// The 3D physics server interface: what the frame loop, the scene and scripts ask of a 3D
// physics engine, behind which an engine registers itself with PhysicsServer3DManager. Only
// the part of the interface that start-up, the frame loop and the dummy server need exists
// so far; the physics engines grow it.
//
// The server constructed last is the process-wide singleton until it is destroyed.
//
// Threads: the frame loop drives sync, step and the queries from the main thread.

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/templates/rid.h"
#include "core/variant/variant.h"

class PhysicsDirectSpaceState3D : public Object {
	VXCLASS(PhysicsDirectSpaceState3D, Object);

public:
	struct RayParameters {
		Vector3 from;
		Vector3 to;
		uint32_t collision_mask = UINT32_MAX;
	};
	struct RayResult {
		Vector3 position;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		Object *collider = nullptr;
		int shape = 0;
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
	struct ShapeParameters {
		RID shape_rid;
		Transform3D transform;
		Vector3 motion;
		real_t margin = 0.0;
		uint32_t collision_mask = UINT32_MAX;
	};
	struct ShapeRestInfo {
		Vector3 point;
		Vector3 normal;
		RID rid;
		ObjectID collider_id;
		int shape = 0;
		Vector3 linear_velocity;
	};

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) = 0;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) = 0;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe) = 0;
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) = 0;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) = 0;
	virtual Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 &p_point) const = 0;
};

class PhysicsDirectBodyState3D : public Object {
	VXCLASS(PhysicsDirectBodyState3D, Object);

public:
	virtual Vector3 get_total_gravity() const = 0;
	virtual real_t get_total_linear_damp() const = 0;
	virtual real_t get_total_angular_damp() const = 0;
	virtual Vector3 get_center_of_mass() const = 0;
	virtual Basis get_principal_inertia_axes() const = 0;
	virtual real_t get_inverse_mass() const = 0;
	virtual Basis get_inverse_inertia_tensor() const = 0;
	virtual void set_linear_velocity(const Vector3 &p_velocity) = 0;
	virtual Vector3 get_linear_velocity() const = 0;
	virtual void set_angular_velocity(const Vector3 &p_velocity) = 0;
	virtual Vector3 get_angular_velocity() const = 0;
	virtual void set_transform(const Transform3D &p_transform) = 0;
	virtual Transform3D get_transform() const = 0;
	virtual void apply_central_impulse(const Vector3 &p_impulse) = 0;
	virtual void apply_force(const Vector3 &p_force, const Vector3 &p_position) = 0;
	virtual void set_sleep_state(bool p_sleep) = 0;
	virtual bool is_sleeping() const = 0;
	virtual int get_contact_count() const = 0;
	virtual Object *get_contact_collider_object(int p_contact_idx) const = 0;
	virtual RID get_contact_collider(int p_contact_idx) const = 0;
	virtual ObjectID get_contact_collider_id(int p_contact_idx) const = 0;
	virtual real_t get_step() const = 0;
	virtual void integrate_forces() = 0;
	virtual PhysicsDirectSpaceState3D *get_space_state() = 0;
};

class PhysicsServer3D : public Object {
	VXCLASS(PhysicsServer3D, Object);

	static PhysicsServer3D *singleton;

public:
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
	enum BodyState {
		BODY_STATE_TRANSFORM,
		BODY_STATE_LINEAR_VELOCITY,
		BODY_STATE_ANGULAR_VELOCITY,
		BODY_STATE_SLEEPING,
		BODY_STATE_CAN_SLEEP,
	};
	enum ProcessInfo {
		INFO_ACTIVE_OBJECTS,
		INFO_COLLISION_PAIRS,
		INFO_ISLAND_COUNT,
	};

	static PhysicsServer3D *get_singleton() { return singleton; }

	// --- Shapes ---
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
	virtual void shape_set_data(RID p_shape, const Variant &p_data) = 0;
	virtual ShapeType shape_get_type(RID p_shape) const = 0;
	virtual Variant shape_get_data(RID p_shape) const = 0;
	virtual real_t shape_get_margin(RID p_shape) const = 0;

	// --- Spaces ---
	virtual RID space_create() = 0;
	virtual void space_set_active(RID p_space, bool p_active) = 0;
	virtual bool space_is_active(RID p_space) const = 0;
	virtual PhysicsDirectSpaceState3D *space_get_direct_state(RID p_space) = 0;

	// --- Areas ---
	virtual RID area_create() = 0;
	virtual void area_set_space(RID p_area, RID p_space) = 0;
	virtual RID area_get_space(RID p_area) const = 0;
	virtual Transform3D area_get_transform(RID p_area) const = 0;

	// --- Bodies ---
	virtual RID body_create() = 0;
	virtual void body_set_space(RID p_body, RID p_space) = 0;
	virtual RID body_get_space(RID p_body) const = 0;
	virtual void body_set_mode(RID p_body, BodyMode p_mode) = 0;
	virtual BodyMode body_get_mode(RID p_body) const = 0;
	virtual void body_set_state(RID p_body, BodyState p_state, const Variant &p_value) = 0;
	virtual Variant body_get_state(RID p_body, BodyState p_state) const = 0;
	virtual Vector3 body_get_constant_force(RID p_body) const = 0;
	virtual PhysicsDirectBodyState3D *body_get_direct_state(RID p_body) = 0;

	// --- Soft bodies ---
	virtual RID soft_body_create() = 0;
	virtual RID soft_body_get_space(RID p_body) const = 0;
	virtual AABB soft_body_get_bounds(RID p_body) const = 0;

	// --- Joints ---
	virtual RID joint_create() = 0;

	// --- Life and stepping ---
	virtual void free_rid(RID p_rid) = 0;
	virtual void set_active(bool p_active) = 0;
	virtual void init() = 0;
	virtual void step(real_t p_step) = 0;
	virtual void sync() = 0;
	virtual void flush_queries() = 0;
	virtual void end_sync() = 0;
	virtual void finish() = 0;
	virtual bool is_flushing_queries() const = 0;
	virtual int get_process_info(ProcessInfo p_info) = 0;

	PhysicsServer3D();
	~PhysicsServer3D() override;
};

// The registry of 3D physics engines: each registers a creation function under its name;
// start-up creates the one the project names, else the default.
class PhysicsServer3DManager {
public:
	typedef PhysicsServer3D *(*CreateFunction)();

private:
	struct Entry {
		String name;
		CreateFunction create = nullptr;
	};
	static PhysicsServer3DManager *singleton;
	Vector<Entry> servers;
	int default_server_id = -1;
	int default_server_priority = -1;

public:
	static PhysicsServer3DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, CreateFunction p_create);
	// Makes the named server the default when p_priority beats the current default's.
	void set_default_server(const String &p_name, int p_priority = 0);
	int get_servers_count() const { return servers.size(); }
	String get_server_name(int p_id) const;
	// A new server from the creator registered under exactly p_name (the last registered
	// wins), or null.
	PhysicsServer3D *new_server(const String &p_name);
	PhysicsServer3D *new_default_server();

	PhysicsServer3DManager();
	~PhysicsServer3DManager();
};

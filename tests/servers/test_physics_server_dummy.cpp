// The dummy physics servers answer empty, hand out one direct state pair for every handle,
// and free that pair on finish; the managers pick servers by name, last registration first.

#include "servers/physics_server_2d_dummy.h"
#include "servers/physics_server_3d_dummy.h"

#include <gtest/gtest.h>

namespace {
// Has the form register_server() takes. Each call makes a new server that the caller must delete.
PhysicsServer2D *physics_test_make_2d_dummy() {
	return memnew(PhysicsServer2DDummy);
}
PhysicsServer3D *physics_test_make_3d_dummy() {
	return memnew(PhysicsServer3DDummy);
}
} // namespace

TEST(PhysicsServerDummy, AnswersEmptyAndSharesOneStatePair2D) {
	// Constructing the server is enough to make it the singleton; init() is needed only for the
	// direct states.
	PhysicsServer2DDummy *server = memnew(PhysicsServer2DDummy);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), server);
	EXPECT_EQ(server->body_get_direct_state(RID()), nullptr); // None before init.
	server->init();
	// The handle is an invalid RID, yet the calls below accept it, as they do made-up ones such as
	// 42 and 7.
	const RID body = server->body_create();
	EXPECT_FALSE(body.is_valid());
	EXPECT_FALSE(server->body_get_space(body).is_valid());
	PhysicsDirectBodyState2D *state = server->body_get_direct_state(body);
	ASSERT_NE(state, nullptr);
	// Different handles give the same pointer, so a caller must not treat the state as belonging
	// to one body.
	EXPECT_EQ(state, server->body_get_direct_state(RID::from_uint64(42)));
	EXPECT_EQ(state->get_space_state(), server->space_get_direct_state(RID()));
	EXPECT_EQ(server->shape_get_type(RID::from_uint64(7)), PhysicsServer2D::SHAPE_CIRCLE);
	EXPECT_EQ(server->body_get_state(body, PhysicsServer2D::BODY_STATE_TRANSFORM), Variant());
	EXPECT_EQ(server->area_get_transform(RID()), Transform2D());

	PhysicsDirectSpaceState2D::RayResult result;
	// A marker value: the failed query must leave it at 5, so callers have to go by the returned
	// bool and not by the result's contents.
	result.shape = 5;
	EXPECT_FALSE(server->space_get_direct_state(RID())->intersect_ray(PhysicsDirectSpaceState2D::RayParameters(), result));
	EXPECT_EQ(result.shape, 5); // Untouched.

	// Out-parameters keep what the caller put there.
	List<RID> exceptions;
	exceptions.push_back(RID::from_uint64(3));
	server->body_get_collision_exceptions(body, &exceptions);
	EXPECT_EQ(exceptions.size(), 1);
	// Same idea: 9 is more than the two results there is room for, so it can only be the caller's
	// own number.
	int count = 9;
	Vector2 results[2];
	EXPECT_FALSE(server->shape_collide(RID(), Transform2D(), Vector2(), RID(), Transform2D(), Vector2(), results, 2, count));
	EXPECT_EQ(count, 9);
	PhysicsServer2D::MotionResult motion;
	motion.collider_shape = 4;
	EXPECT_FALSE(server->body_test_motion(body, PhysicsServer2D::MotionParameters(), &motion));
	EXPECT_EQ(motion.collider_shape, 4);
	EXPECT_TRUE(server->space_get_contacts(RID()).is_empty());
	EXPECT_EQ(server->body_get_mode(body), PhysicsServer2D::BODY_MODE_STATIC);
	EXPECT_EQ(state->get_contact_collider_object(0), nullptr);
	EXPECT_EQ(state->get_velocity_at_local_position(Vector2(1, 1)), Vector2());
	// Frees the shared pair, so state dangles from here on and must not be used. The server itself
	// stays usable and answers null again, as before init().
	server->finish();
	EXPECT_EQ(server->body_get_direct_state(body), nullptr);
	memdelete(server);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
}

// The 3D twin, which ends by the other route: no finish() before deletion.
TEST(PhysicsServerDummy, AnswersEmptyAndSharesOneStatePair3D) {
	PhysicsServer3DDummy *server = memnew(PhysicsServer3DDummy);
	server->init();
	EXPECT_EQ(server->shape_get_type(RID()), PhysicsServer3D::SHAPE_SPHERE);
	PhysicsDirectBodyState3D *state = server->body_get_direct_state(server->body_create());
	ASSERT_NE(state, nullptr);
	EXPECT_EQ(state->get_space_state(), server->space_get_direct_state(RID()));
	EXPECT_EQ(state->get_inverse_inertia_tensor(), Basis());
	// A non-zero point goes in and zero comes back, so the answer is not an echo of the input.
	EXPECT_EQ(server->space_get_direct_state(RID())->get_closest_point_to_object_volume(RID(), Vector3(1, 2, 3)), Vector3());
	EXPECT_EQ(server->soft_body_get_bounds(RID()), AABB());
	EXPECT_EQ(server->soft_body_get_point_global_position(RID(), 0), Vector3());
	EXPECT_FALSE(server->generic_6dof_joint_get_flag(RID(), Vector3::AXIS_X, PhysicsServer3D::G6DOF_JOINT_FLAG_ENABLE_MOTOR));
	EXPECT_EQ(state->get_principal_inertia_axes(), Basis());
	EXPECT_EQ(state->get_angular_velocity(), Vector3());
	// Deleted without finish: the destructor frees the pair (ASan would report it otherwise).
	memdelete(server);
}

TEST(PhysicsServerManager, CreatesByNameOrDefault) {
	PhysicsServer2DManager *manager = memnew(PhysicsServer2DManager);
	// With nothing registered and no default set, both ways of creating return null.
	EXPECT_EQ(manager->new_server("Dummy"), nullptr);
	EXPECT_EQ(manager->new_default_server(), nullptr);
	manager->register_server("Dummy", physics_test_make_2d_dummy);
	PhysicsServer2D *server = manager->new_server("Dummy");
	ASSERT_NE(server, nullptr);
	EXPECT_NE(Object::cast_to<PhysicsServer2DDummy>(server), nullptr);
	// Deleted before the next one is made, since constructing a server claims the singleton. The
	// manager does not own what it creates.
	memdelete(server);
	EXPECT_EQ(manager->new_server("dummy"), nullptr); // Names match exactly.
	// The default is given by name and refers to the registration made above, so
	// new_default_server() now succeeds where it returned null earlier.
	manager->set_default_server("Dummy");
	server = manager->new_default_server();
	ASSERT_NE(server, nullptr);
	memdelete(server);
	memdelete(manager);

	PhysicsServer3DManager *manager_3d = memnew(PhysicsServer3DManager);
	manager_3d->register_server("Dummy", physics_test_make_3d_dummy);
	PhysicsServer3D *server_3d = manager_3d->new_server("Dummy");
	ASSERT_NE(server_3d, nullptr);
	// Servers are freed first and the manager after them, as in the 2D half.
	memdelete(server_3d);
	memdelete(manager_3d);
}

#include "servers/physics_server_3d_dummy.h"

#include "core/os/memory.h"

void PhysicsServer3DDummy::init() {
	if (space_state_dummy != nullptr) {
		return; // A second init keeps the pair it made.
	}
	space_state_dummy = memnew(PhysicsDirectSpaceState3DDummy);
	body_state_dummy = memnew(PhysicsDirectBodyState3DDummy(space_state_dummy));
}

void PhysicsServer3DDummy::finish() {
	// Also reached from the destructor, so a server deleted without finish leaks nothing.
	if (body_state_dummy != nullptr) {
		memdelete(body_state_dummy);
		body_state_dummy = nullptr;
	}
	if (space_state_dummy != nullptr) {
		memdelete(space_state_dummy);
		space_state_dummy = nullptr;
	}
}

#include "servers/physics_server_2d_dummy.h"

#include "core/os/memory.h"

void PhysicsServer2DDummy::init() {
	if (space_state_dummy != nullptr) {
		return; // A second init keeps the pair it made.
	}
	space_state_dummy = memnew(PhysicsDirectSpaceState2DDummy);
	body_state_dummy = memnew(PhysicsDirectBodyState2DDummy(space_state_dummy));
}

void PhysicsServer2DDummy::finish() {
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

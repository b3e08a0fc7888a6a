/*
 * Keeps the two singleton pointers in step with the objects' lifetimes, and creates 3D servers
 * from registered functions, by name or by default.
 */
#include "servers/physics_server_3d.h"

PhysicsServer3D *PhysicsServer3D::singleton = nullptr;
PhysicsServer3DManager *PhysicsServer3DManager::singleton = nullptr;

PhysicsServer3D::PhysicsServer3D() {
	singleton = this;
}

PhysicsServer3D::~PhysicsServer3D() {
	// A newer server may have taken over the pointer; an older one must not clear it.
	if (singleton == this) {
		singleton = nullptr;
	}
}

// --- PhysicsServer3DManager ---

void PhysicsServer3DManager::register_server(const String &p_name, CreateFunction p_create) {
	// Keeps null out of the list, so create() can be called unchecked.
	ERR_FAIL_NULL(p_create);
	servers.push_back({ p_name, p_create });
}

void PhysicsServer3DManager::set_default_server(const String &p_name, int p_priority) {
	for (int i = 0; i < servers.size(); i++) {
		if (servers[i].name == p_name) {
			// Strictly greater: from -1, a first server at 0 wins, a second at 0 does not, one at
			// 1 does.
			if (p_priority > default_server_priority) {
				default_server_id = i;
				default_server_priority = p_priority;
			}
			return;
		}
	}
	ERR_FAIL_MSG("No 3D physics server is registered under the name \"" + p_name + "\".");
}

String PhysicsServer3DManager::get_server_name(int p_id) const {
	ERR_FAIL_INDEX_V(p_id, servers.size(), String());
	return servers[p_id].name;
}

PhysicsServer3D *PhysicsServer3DManager::new_server(const String &p_name) {
	for (int i = servers.size() - 1; i >= 0; i--) {
		if (servers[i].name == p_name) {
			return servers[i].create();
		}
	}
	return nullptr;
}

PhysicsServer3D *PhysicsServer3DManager::new_default_server() {
	if (default_server_id == -1) {
		return nullptr;
	}
	return servers[default_server_id].create();
}

PhysicsServer3DManager::PhysicsServer3DManager() {
	singleton = this;
}

PhysicsServer3DManager::~PhysicsServer3DManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

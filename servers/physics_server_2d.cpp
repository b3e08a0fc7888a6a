/*
 * Keeps the process-wide pointers to the physics server and to the engine registry, and turns an
 * engine's registered name into a new server: creators go into a list, which the lookups then
 * search.
 */
#include "servers/physics_server_2d.h"

PhysicsServer2D *PhysicsServer2D::singleton = nullptr;
PhysicsServer2DManager *PhysicsServer2DManager::singleton = nullptr;

PhysicsServer2D::PhysicsServer2D() {
	singleton = this;
}

PhysicsServer2D::~PhysicsServer2D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// --- PhysicsServer2DManager ---

void PhysicsServer2DManager::register_server(const String &p_name, CreateFunction p_create) {
	// A null creator is refused here because the lookups call what they find unchecked.
	ERR_FAIL_NULL(p_create);
	servers.push_back({ p_name, p_create });
}

void PhysicsServer2DManager::set_default_server(const String &p_name, int p_priority) {
	for (int i = 0; i < servers.size(); i++) {
		if (servers[i].name == p_name) {
			// Strictly greater, so on a tie the earlier default stays.
			if (p_priority > default_server_priority) {
				default_server_id = i;
				default_server_priority = p_priority;
			}
			return;
		}
	}
	ERR_FAIL_MSG("No 2D physics server is registered under the name \"" + p_name + "\".");
}

String PhysicsServer2DManager::get_server_name(int p_id) const {
	ERR_FAIL_INDEX_V(p_id, servers.size(), String());
	return servers[p_id].name;
}

PhysicsServer2D *PhysicsServer2DManager::new_server(const String &p_name) {
	// Searched from the back so that a later registration under a repeated name is met first.
	for (int i = servers.size() - 1; i >= 0; i--) {
		if (servers[i].name == p_name) {
			return servers[i].create();
		}
	}
	return nullptr;
}

PhysicsServer2D *PhysicsServer2DManager::new_default_server() {
	if (default_server_id == -1) {
		return nullptr;
	}
	return servers[default_server_id].create();
}

PhysicsServer2DManager::PhysicsServer2DManager() {
	singleton = this;
}

PhysicsServer2DManager::~PhysicsServer2DManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// The physics servers of the run: the 3D one, then the 2D one, each by the name the project
// sets, else its manager's default, else the dummy with a warning, so that the rest of the
// engine always finds a physics server.

#include "core/config/project_settings.h"
#include "core/os/memory.h"
#include "core/variant/vformat.h"
#include "main/main_state.h"
#include "servers/physics_server_2d_dummy.h"
#include "servers/physics_server_3d_dummy.h"

namespace main_internal {

void initialize_physics() {
	MainObjects &obj = main_state().objects;
	ProjectSettings *settings = ProjectSettings::get_singleton();

	const String name_3d = settings->get_setting_with_override("physics/3d/physics_engine");
	PhysicsServer3D *server_3d = PhysicsServer3DManager::get_singleton()->new_server(name_3d);
	if (server_3d == nullptr) {
		server_3d = PhysicsServer3DManager::get_singleton()->new_default_server();
	}
	if (server_3d == nullptr) {
		WARN_PRINT(vformat("Falling back to dummy PhysicsServer3D; 3D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.", "physics/3d/physics_engine"));
		server_3d = memnew(PhysicsServer3DDummy);
	}
	ERR_FAIL_NULL_MSG(server_3d, "Failed to initialize PhysicsServer3D.");
	obj.physics_server_3d = server_3d;
	server_3d->init();

	const String name_2d = settings->get_setting_with_override("physics/2d/physics_engine");
	PhysicsServer2D *server_2d = PhysicsServer2DManager::get_singleton()->new_server(name_2d);
	if (server_2d == nullptr) {
		server_2d = PhysicsServer2DManager::get_singleton()->new_default_server();
	}
	if (server_2d == nullptr) {
		WARN_PRINT(vformat("Falling back to dummy PhysicsServer2D; 2D physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.", "physics/2d/physics_engine"));
		server_2d = memnew(PhysicsServer2DDummy);
	}
	ERR_FAIL_NULL_MSG(server_2d, "Failed to initialize PhysicsServer2D.");
	obj.physics_server_2d = server_2d;
	server_2d->init();
}

void finalize_physics() {
	MainObjects &obj = main_state().objects;
	if (obj.physics_server_3d != nullptr) {
		obj.physics_server_3d->finish();
		memdelete(obj.physics_server_3d);
		obj.physics_server_3d = nullptr;
	}
	if (obj.physics_server_2d != nullptr) {
		obj.physics_server_2d->finish();
		memdelete(obj.physics_server_2d);
		obj.physics_server_2d = nullptr;
	}
}

} // namespace main_internal

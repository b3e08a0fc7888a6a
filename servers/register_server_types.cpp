#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "servers/display/native_menu.h"
#include "servers/display_server.h"
#include "servers/physics_server_2d_dummy.h"
#include "servers/physics_server_3d_dummy.h"
#include "servers/rendering/rendering_server_settings.h"
#include "servers/text_server_dummy.h"

// Each server adds its registration here as it arrives; the order matters only where one
// server's class names another's in its script interface.

namespace {
// The singletons this file publishes, withdrawn in reverse.
const char *const server_singleton_names[] = { "DisplayServer", "NativeMenu" };

PhysicsServer3D *create_physics_server_3d_dummy() {
	return memnew(PhysicsServer3DDummy);
}

PhysicsServer2D *create_physics_server_2d_dummy() {
	return memnew(PhysicsServer2DDummy);
}
} // namespace

void register_server_types() {
	// Known to the class database for its script face; made only through the registry.
	ClassDB::register_abstract_class<DisplayServer>();
	ClassDB::register_class<TextServerDummy>();

	// Which physics engine the project runs; "DEFAULT" names none, so the managers' default
	// decides. "Dummy" switches physics off without a warning.
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		settings->global_def_with_info(PropertyInfo(Variant::STRING, "physics/3d/physics_engine", PROPERTY_HINT_ENUM, "DEFAULT,Dummy"), "DEFAULT");
		settings->global_def_with_info(PropertyInfo(Variant::STRING, "physics/2d/physics_engine", PROPERTY_HINT_ENUM, "DEFAULT,Dummy"), "DEFAULT");
		register_rendering_server_settings();
	}
	if (PhysicsServer3DManager::get_singleton() != nullptr) {
		PhysicsServer3DManager::get_singleton()->register_server("Dummy", create_physics_server_3d_dummy);
	}
	if (PhysicsServer2DManager::get_singleton() != nullptr) {
		PhysicsServer2DManager::get_singleton()->register_server("Dummy", create_physics_server_2d_dummy);
	}
}

void register_server_singletons() {
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL(engine);
	if (DisplayServer::get_singleton() != nullptr) {
		engine->add_singleton(Engine::Singleton("DisplayServer", DisplayServer::get_singleton(), "DisplayServer"));
	}
	if (NativeMenu::get_singleton() != nullptr) {
		engine->add_singleton(Engine::Singleton("NativeMenu", NativeMenu::get_singleton(), "NativeMenu"));
	}
}

void unregister_server_types() {
	Engine *engine = Engine::get_singleton();
	if (engine == nullptr) {
		return;
	}
	for (int i = int(std::size(server_singleton_names)) - 1; i >= 0; i--) {
		if (engine->has_singleton(server_singleton_names[i])) {
			engine->remove_singleton(server_singleton_names[i]);
		}
	}
}

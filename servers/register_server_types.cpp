#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "servers/display/native_menu.h"
#include "servers/display_server.h"

// Each server adds its registration here as it arrives; the order matters only where one
// server's class names another's in its script interface.

namespace {
// The singletons this file publishes, withdrawn in reverse.
const char *const server_singleton_names[] = { "DisplayServer", "NativeMenu" };
} // namespace

void register_server_types() {
	// Known to the class database for its script face; made only through the registry.
	ClassDB::register_abstract_class<DisplayServer>();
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

// Shutdown: tears down what the start-up phases made, in reverse: what runs on top first
// (the text servers' clean-up, the main loop, the scripts), then the servers, then the core
// singletons, and last the OS layer's core. Afterwards only the OS object remains; the
// object database reports whatever else was left alive.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/register_core_types.h"
#ifdef VEXON_PNG_DRIVER_ENABLED
#include "drivers/png/register_png_driver_types.h"
#endif
#include "core/string/translation_server.h"
#include "main/main_state.h"
#include "main/performance.h"
#include "modules/register_module_types.h"
#include "scene/register_scene_types.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_3d.h"
#include "servers/register_server_types.h"
#include "servers/rendering_server.h"
#include "servers/text_server.h"

using namespace main_internal;

namespace {

template <typename T>
void delete_owned(T *&r_object) {
	if (r_object != nullptr) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

} // namespace

void Main::cleanup(bool p_force) {
	MainState &state = main_state();
	MainObjects &obj = state.objects;
	if (!p_force) {
		const bool _start_success = state.start_success; // Named as the report names it.
		ERR_FAIL_COND(!_start_success);
	}
	OS *os = OS::get_singleton();

	if (obj.text_server_manager != nullptr) {
		for (int i = 0; i < obj.text_server_manager->get_interface_count(); i++) {
			obj.text_server_manager->get_interface(i)->cleanup();
		}
	}
	if (obj.message_queue != nullptr) {
		obj.message_queue->flush(); // Deferred calls still run while the scene exists.
	}
	os->delete_main_loop();
	os->set_cmdline("", List<String>(), List<String>());

	ResourceLoader::unregister_script_loaders();
	ResourceSaver::remove_script_savers();

	WorkerThreadPool::get_singleton()->leave_script_languages();
	if (ScriptServer::are_languages_initialized()) {
		ScriptServer::finalize_languages();
	}

	if (obj.scene_types_registered) {
		uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
		unregister_scene_types();
		obj.scene_types_registered = false;
	}
	if (obj.rendering_server != nullptr) {
		obj.rendering_server->finish();
		memdelete(obj.rendering_server);
		obj.rendering_server = nullptr;
	}
	finalize_physics();
	finish_server_registration(); // The server level, the text-server and physics managers.

	if (obj.audio_started) {
		AudioDriver *driver = AudioDriver::get_singleton();
		if (driver != nullptr) {
			driver->finish();
		}
		AudioDriver::set_singleton(nullptr);
		obj.audio_started = false;
	}
	os->finalize();
	delete_owned(obj.display_server);

	if (obj.pack_registry != nullptr) {
		memdelete(obj.pack_registry); // Owns the zip source.
		obj.pack_registry = nullptr;
		obj.zip_archive = nullptr;
	}
	delete_owned(obj.performance);
	delete_owned(obj.input_map);
	delete_owned(obj.translation_server);
	delete_owned(obj.project_settings);

	if (os->is_restart_on_exit_set()) {
		const List<String> arguments = os->get_restart_on_exit_arguments();
		os->create_instance(arguments, nullptr);
		os->set_restart_on_exit(false, List<String>());
	}

	if (obj.message_queue != nullptr) {
		obj.message_queue->flush();
	}
	delete_owned(obj.message_queue);

	stop_core_extensions();
	if (obj.core_modules_initialized) {
		uninitialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
		obj.core_modules_initialized = false;
	}
#ifdef VEXON_PNG_DRIVER_ENABLED
	unregister_png_driver_types();
#endif
	delete_owned(obj.engine);
	unregister_core_classes();
	os->finalize_core();
	state.start_success = false;
}

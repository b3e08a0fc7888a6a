// Start-up phase two, as far as the servers go so far: the banner, the text-server manager
// with the dummy text server, the physics server managers, the server classes, the display
// server (the requested one, else every other registered one but "headless"), the rendering
// server, the audio driver, the scene classes with the scene-level modules, the physics
// servers and, last, the script languages. The rest of phase two (boot splash, translations,
// theme, navigation, XR) joins here as it arrives; the class database is sealed once every
// class is in.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/os/thread_safe.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"
#include "main/main_help.h"
#include "main/main_state.h"
#include "modules/register_module_types.h"
#include "scene/register_scene_types.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_3d.h"
#include "servers/register_server_types.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/text_server_dummy.h"

using namespace main_internal;

namespace {

// The script languages come up last: their globals name every class and server singleton,
// so those must all exist. The project's global script classes come with them, from the
// class cache and from the older setting that held the list, which is read once and dropped.
void start_script_languages() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	Array legacy_classes;
	Array class_list;
	if (settings != nullptr) {
		if (settings->has_setting("_global_script_classes")) {
			legacy_classes = settings->get_setting_with_override("_global_script_classes");
			settings->clear("_global_script_classes");
		}
		class_list = settings->get_global_class_list();
	}
	ScriptServer::initialize_languages(legacy_classes, class_list);
}

int find_display_server(const String &p_name) {
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (p_name == DisplayServer::get_create_function_name(i)) {
			return i;
		}
	}
	return -1;
}

Error create_display_server(MainState &p_state) {
	const CommandLineOptions &opt = p_state.options;
	if (opt.embed_parent_window_id != 0) {
		// A window embedded in a host's is a plain borderless one, whatever the settings asked.
		p_state.window_mode = DisplayServer::WINDOW_MODE_WINDOWED;
		p_state.window_flags = 1u << DisplayServer::WINDOW_FLAG_BORDERLESS;
	}
	String name = opt.display_driver;
	if (name.is_empty()) {
		name = ProjectSettings::get_singleton()->get_setting_with_override("display/display_server/driver");
	}
	int index = find_display_server(name);
	if (index == -1) {
		index = 0; // "default", or a project value that names no server: the first registered.
	}
	const Vector2i position(int32_t(opt.custom_position.x), int32_t(opt.custom_position.y));
	const Vector2i *position_ptr = opt.use_custom_position ? &position : nullptr;
	const DisplayServer::WindowMode mode = DisplayServer::WindowMode(p_state.window_mode);
	const DisplayServer::VSyncMode vsync = DisplayServer::VSyncMode(p_state.vsync_mode);

	Error err = OK;
	DisplayServer *display = DisplayServer::create(index, opt.rendering_driver, mode, vsync, p_state.window_flags, position_ptr,
			opt.window_size, opt.initial_screen, DisplayServer::CONTEXT_ENGINE, opt.embed_parent_window_id, err);
	for (int i = 0; (display == nullptr || err != OK) && i < DisplayServer::get_create_function_count(); i++) {
		if (i == index || String(DisplayServer::get_create_function_name(i)) == "headless") {
			continue;
		}
		if (display != nullptr) {
			memdelete(display);
		}
		WARN_PRINT(vformat("Display driver %s failed, falling back to %s.", DisplayServer::get_create_function_name(index), DisplayServer::get_create_function_name(i)));
		err = OK;
		display = DisplayServer::create(i, opt.rendering_driver, mode, vsync, p_state.window_flags, position_ptr,
				opt.window_size, opt.initial_screen, DisplayServer::CONTEXT_ENGINE, opt.embed_parent_window_id, err);
	}
	if (display == nullptr || err != OK) {
		if (display != nullptr) {
			memdelete(display);
		}
		const Error last_error = err != OK ? err : ERR_CANT_CREATE;
		ERR_FAIL_V_MSG(last_error, "Unable to create DisplayServer, all display drivers failed.\nUse \"--headless\" command line argument to run the engine in headless mode if this is desired (e.g. for continuous integration).");
	}
	p_state.objects.display_server = display;
	return OK;
}

} // namespace

void main_internal::finish_server_registration() {
	MainObjects &obj = main_state().objects;
	if (obj.server_types_registered) {
		uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
		unregister_server_types();
		obj.server_types_registered = false;
	}
	if (obj.input != nullptr) {
		memdelete(obj.input);
		obj.input = nullptr;
	}
	if (obj.text_server_manager != nullptr) {
		memdelete(obj.text_server_manager);
		obj.text_server_manager = nullptr;
	}
	if (obj.physics_server_3d_manager != nullptr) {
		memdelete(obj.physics_server_3d_manager);
		obj.physics_server_3d_manager = nullptr;
	}
	if (obj.physics_server_2d_manager != nullptr) {
		memdelete(obj.physics_server_2d_manager);
		obj.physics_server_2d_manager = nullptr;
	}
}

Error Main::setup2(bool p_show_boot_logo) {
	MainState &state = main_state();
	MainObjects &obj = state.objects;
	ProjectSettings *settings = ProjectSettings::get_singleton();

	Thread::make_main_thread();
	set_current_thread_safe_for_nodes(true);
	Main::print_banner(false);

	obj.text_server_manager = memnew(TextServerManager);
	Ref<TextServerDummy> text_server_dummy;
	text_server_dummy.instantiate();
	obj.text_server_manager->add_interface(text_server_dummy);

	obj.physics_server_3d_manager = memnew(PhysicsServer3DManager);
	obj.physics_server_2d_manager = memnew(PhysicsServer2DManager);
	register_server_types();
	obj.server_types_registered = true;
	initialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);

	if (Input::get_singleton() == nullptr) {
		obj.input = memnew(Input);
	}

	settings->global_def("application/boot_splash/bg_color", Color(0.14f, 0.14f, 0.14f, 1.0f), false, false, true);
	const Error display_error = create_display_server(state);
	if (display_error != OK) {
		finish_server_registration(); // Phase one's failure path frees the rest.
		return display_error;
	}
	apply_display_start_options(state);
	select_tablet_driver(state);

	// The rendering server draws with the renderer the display server chose (the dummy one
	// when headless); scenes need it for their root window and canvas.
	RenderingServerDefault *rendering = memnew(RenderingServerDefault(state.options.separate_thread_render == 1));
	obj.rendering_server = rendering;
	rendering->init();
	rendering->set_render_loop_enabled(!state.options.disable_render_loop);

	AudioDriverManager::initialize(state.audio_driver_index);
	obj.audio_started = true;

	apply_window_start_flags(state);
	settings->global_def("rendering/environment/defaults/default_clear_color", Color(0.3f, 0.3f, 0.3f, 1.0f), false, false, true);
	rendering->set_default_clear_color(settings->get_setting_with_override("rendering/environment/defaults/default_clear_color"));
	if (p_show_boot_logo) {
		setup_boot_logo();
	}
	define_icon_settings();
	apply_input_settings();
	load_translations_and_remaps(state);
	if (select_text_server(state) != OK) {
		return ERR_CANT_CREATE;
	}

	register_scene_types();
	obj.scene_types_registered = true;
	initialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
	define_scene_level_settings();

	initialize_physics();
	register_server_singletons();
	start_script_languages();
	ClassDB::seal();
	state.start_success = true;
	if (OS::get_singleton()->is_stdout_verbose()) {
		// This build computes no API hashes.
		print_line("CORE API HASH: 0");
		print_line("EDITOR API HASH: 0");
	}
	return OK;
}

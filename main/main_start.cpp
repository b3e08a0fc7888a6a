// The hand-over from start-up to the run loop: the options that matter only now, the main
// loop (a SceneTree unless the command line or the project names another class or a
// script), the autoloads, the root window's settings and the main scene. Every failure
// answers 1, which ends the program without running a frame; the main loop made so far
// stays installed and shutdown frees it.

#include "main/main.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/translation_server.h"
#include "core/variant/vformat.h"
#include "main/main_state.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "servers/display_server.h"

#include <cstring>

using namespace main_internal;

namespace {

Variant start_setting(const char *p_name) {
	return ProjectSettings::get_singleton()->get_setting_with_override(p_name);
}

// Judges by the ending alone, and case counts: "main.tscn" passes, "main.TSCN" does not. The
// general resource endings pass too, so a resource that holds no scene is only turned away when
// the start tries to load it as one.
bool is_scene_path(const String &p_path) {
	return p_path.ends_with(".scn") || p_path.ends_with(".tscn") || p_path.ends_with(".escn") || p_path.ends_with(".res") ||
			p_path.ends_with(".tres");
}

// A main loop of the script's native base class with the script attached; null after a
// report (none when the script cannot be instantiated).
MainLoop *main_loop_from_script(const Ref<Script> &p_script, const String &p_alert, const String &p_error) {
	if (!p_script->can_instantiate()) {
		return nullptr;
	}
	// The script cannot be a main loop by itself: an object of its native base class is created
	// first, and the script is attached once that object has proved to be a MainLoop.
	const StringName instance_type = p_script->get_instance_base_type();
	Object *obj = ClassDB::instantiate(instance_type);
	MainLoop *script_loop = Object::cast_to<MainLoop>(obj);
	// The cast gives null both for a missing object and for one of another class. In the second
	// case nobody else holds the object yet, so it is freed here before the report.
	if (script_loop == nullptr) {
		if (obj != nullptr) {
			memdelete(obj);
		}
		OS::get_singleton()->alert(p_alert);
		ERR_FAIL_V_MSG(nullptr, p_error);
	}
	script_loop->set_script(Variant(p_script.ptr()));
	return script_loop;
}

// The main loop for the start options, or null after a report.
MainLoop *create_main_loop(const String &p_script, String p_main_loop_type, bool p_check_only, int &r_check_result) {
	// A script beats any main loop type, which is then not even looked at. The caller asks for a
	// check only together with a script, so the check flag matters in this branch alone.
	if (!p_script.is_empty()) {
		Ref<Script> script_res = ResourceLoader::load(p_script);
		ERR_FAIL_COND_V_MSG(script_res.is_null(), nullptr, "Can't load script: " + p_script);
		if (p_check_only) {
			// A check ends with null on purpose: the answer travels through the result argument,
			// and no main loop is created.
			r_check_result = script_res->is_valid() ? 0 : 1;
			return nullptr;
		}
		const String message = vformat("Can't load the script \"%s\" as it doesn't inherit from SceneTree or MainLoop.", p_script);
		return main_loop_from_script(script_res, message, message);
	}
	// A native class wins over a global script class of the same name, since scripts are consulted
	// only when the class database does not know the name.
	if (!ClassDB::class_exists(p_main_loop_type) && ScriptServer::is_global_class(p_main_loop_type)) {
		Ref<Script> script_res = ResourceLoader::load(ScriptServer::get_global_class_path(p_main_loop_type));
		if (script_res.is_null()) {
			OS::get_singleton()->alert("Error: Could not load MainLoop script type: " + p_main_loop_type);
			ERR_FAIL_V_MSG(nullptr, vformat("Could not load global class %s.", p_main_loop_type));
		}
		return main_loop_from_script(script_res, "Error: Invalid MainLoop script base type: " + String(script_res->get_instance_base_type()),
				vformat("The global class %s does not inherit from SceneTree or MainLoop.", p_main_loop_type));
	}
	if (p_main_loop_type.is_empty()) {
		// Reached with an empty name when neither the command line nor the project gave a type.
		p_main_loop_type = "SceneTree";
	}
	if (!ClassDB::class_exists(p_main_loop_type)) {
		OS::get_singleton()->alert("Error: MainLoop type doesn't exist: " + p_main_loop_type);
		return nullptr;
	}
	Object *ml = ClassDB::instantiate(p_main_loop_type);
	ERR_FAIL_NULL_V_MSG(ml, nullptr, "Can't instance MainLoop type.");
	MainLoop *main_loop = Object::cast_to<MainLoop>(ml);
	// The class may exist and still be no main loop, such as "Node"; the object just made is then
	// freed, as no one else owns it.
	if (main_loop == nullptr) {
		memdelete(ml);
		ERR_FAIL_V_MSG(nullptr, "Invalid MainLoop type.");
	}
	return main_loop;
}

// The root window's scaling, snapping and texture defaults; the title goes to the display
// server whatever the root is.
void configure_root(SceneTree *p_tree) {
	Window *root = Object::cast_to<Window>(p_tree->get_root());
	if (root != nullptr) {
		const String stretch_mode = start_setting("display/window/stretch/mode");
		const String stretch_aspect = start_setting("display/window/stretch/aspect");
		const String scale_mode = start_setting("display/window/stretch/scale_mode");
		// The settings hold words, the window wants enum values. A word that is not matched below
		// falls back to the starting value: no scaling for the mode, "ignore" for the aspect,
		// fractional for the stretch.
		Window::ContentScaleMode mode = Window::CONTENT_SCALE_MODE_DISABLED;
		if (stretch_mode == "canvas_items") {
			mode = Window::CONTENT_SCALE_MODE_CANVAS_ITEMS;
		} else if (stretch_mode == "viewport") {
			mode = Window::CONTENT_SCALE_MODE_VIEWPORT;
		}
		Window::ContentScaleAspect aspect = Window::CONTENT_SCALE_ASPECT_IGNORE;
		if (stretch_aspect == "keep") {
			aspect = Window::CONTENT_SCALE_ASPECT_KEEP;
		} else if (stretch_aspect == "keep_width") {
			aspect = Window::CONTENT_SCALE_ASPECT_KEEP_WIDTH;
		} else if (stretch_aspect == "keep_height") {
			aspect = Window::CONTENT_SCALE_ASPECT_KEEP_HEIGHT;
		} else if (stretch_aspect == "expand") {
			aspect = Window::CONTENT_SCALE_ASPECT_EXPAND;
		}
		const Window::ContentScaleStretch stretch = scale_mode == "integer" ? Window::CONTENT_SCALE_STRETCH_INTEGER : Window::CONTENT_SCALE_STRETCH_FRACTIONAL;
		// The size the content is designed for, which the scaling above relates to the real window
		// size.
		const Vector2i size(int32_t(start_setting("display/window/size/viewport_width")), int32_t(start_setting("display/window/size/viewport_height")));
		root->set_content_scale_mode(mode);
		root->set_content_scale_aspect(aspect);
		root->set_content_scale_stretch(stretch);
		root->set_content_scale_size(size);
		root->set_content_scale_factor(float(double(start_setting("display/window/stretch/scale"))));
	}

	DisplayServer *display = DisplayServer::get_singleton();
	if (display != nullptr) {
		String title = start_setting("application/config/name");
		if (TranslationServer::get_singleton() != nullptr) {
			// Relies on phase two having loaded the translations, so a translated project name can
			// be shown.
			title = TranslationServer::get_singleton()->translate(title);
		}
		display->window_set_title(title, DisplayServer::MAIN_WINDOW_ID);
	}

	if (root != nullptr) {
		root->set_snap_controls_to_pixels(start_setting("gui/common/snap_controls_to_pixels"));
		root->set_use_font_oversampling(start_setting("gui/fonts/dynamic_fonts/use_oversampling"));
		// The number in the setting is cast straight to the enum, so the setting's values must
		// keep the enum's order. The same goes for the repeat mode below.
		root->set_default_canvas_item_texture_filter(Viewport::DefaultCanvasItemTextureFilter(int32_t(start_setting("rendering/textures/canvas_textures/default_texture_filter"))));
		root->set_default_canvas_item_texture_repeat(Viewport::DefaultCanvasItemTextureRepeat(int32_t(start_setting("rendering/textures/canvas_textures/default_texture_repeat"))));
	}
}

// The game path made absolute and local to the project; false (after a report) when no
// file-system accessor can be made.
bool localize_game_path(const String &p_game_path, String &r_local) {
	String local = p_game_path.replace("\\", "/");
	// Absolute means a leading slash or a drive letter: "C:\game\a.tscn" has become
	// "C:/game/a.tscn" and has a colon at index 1. The length test keeps a one-character path from
	// being read past its end.
	const bool absolute = !local.is_empty() && (local[0] == '/' || (local.length() > 1 && local[1] == ':'));
	if (!local.begins_with("res://") && !absolute) {
		if (ProjectSettings::get_singleton()->get_resource_folder().is_empty()) {
			local = "res://" + local; // The project runs from a pack.
		} else {
			const int64_t sep = local.rfind("/");
			// A bare file name is looked up in the working directory: "a.tscn" started from
			// /home/game becomes "/home/game/a.tscn".
			if (sep == -1) {
				Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
				ERR_FAIL_COND_V(da.is_null(), false);
				local = da->get_current_dir().path_join(local);
			} else {
				// Opening the folder lets the accessor work out its absolute path: for
				// "levels/a.tscn" it opens "levels", and "a.tscn" is joined to the directory it
				// reports. If the folder cannot be opened, the path goes on unchanged.
				Ref<DirAccess> da = DirAccess::open(local.substr(0, sep));
				if (da.is_valid()) {
					local = da->get_current_dir().path_join(local.substr(sep + 1));
				}
			}
		}
	}
	r_local = ProjectSettings::get_singleton()->localize_path(local);
	return true;
}

// The engine's own window icon, for a project that names none: 128 x 128, a ring on a
// transparent ground.
Ref<Image> make_built_in_icon() {
	constexpr int32_t size = 128;
	Vector<uint8_t> pixels;
	// Four bytes per pixel, 128 * 128 * 4 = 65536 in total.
	pixels.resize(int64_t(size) * size * 4);
	uint8_t *write = pixels.ptrw();
	// All zero means alpha 0 as well, which gives the transparent ground; only the ring is written
	// afterwards.
	memset(write, 0, size_t(pixels.size()));
	static const uint8_t ink[4] = { 89, 158, 242, 255 };
	for (int32_t y = 0; y < size; y++) {
		for (int32_t x = 0; x < size; x++) {
			const int32_t dx = x - size / 2;
			const int32_t dy = y - size / 2;
			const int32_t distance_squared = dx * dx + dy * dy;
			// Comparing squares avoids a square root. The ring covers distances 40 to 56 from the
			// centre (64, 64), that is 1600 to 3136 squared: pixel (112, 64) has 48 * 48 = 2304
			// and is inked, at byte (64 * 128 + 112) * 4 = 33216.
			if (distance_squared >= 40 * 40 && distance_squared <= 56 * 56) {
				memcpy(write + (int64_t(y) * size + x) * 4, ink, 4);
			}
		}
	}
	return Image::create_from_data(size, size, false, Image::FORMAT_RGBA8, pixels);
}

// The project's window icon: the native one first, else an image; false when it names none
// that the display server can take (a failed load is silent).
bool apply_project_icon(DisplayServer *p_display) {
	const String native_icon = start_setting("application/config/windows_native_icon");
	// A native icon counts as applied once it is handed over, so the image below is not tried
	// after it.
	if (p_display->has_feature(DisplayServer::FEATURE_NATIVE_ICON) && !native_icon.is_empty()) {
		p_display->set_native_icon(native_icon);
		return true;
	}
	const String icon_path = start_setting("application/config/icon");
	if (p_display->has_feature(DisplayServer::FEATURE_ICON) && !icon_path.is_empty()) {
		Ref<Image> icon;
		icon.instantiate();
		// If the image does not load, the function ends in false and the caller can set the
		// built-in icon.
		if (ImageLoader::load_image(icon_path, icon) == OK) {
			p_display->set_icon(icon);
			return true;
		}
	}
	return false;
}

} // namespace

int Main::start() {
	MainState &state = main_state();
	{
		const bool _start_success = state.start_success; // Named as the report names it.
		ERR_FAIL_COND_V(!_start_success, false);
	}
	OS *os = OS::get_singleton();
	state.frame.timer.reset_ticks(os->get_ticks_usec());

	String positional_arg;
	String game_path;
	String script;
	String main_loop_type;
	bool check_only = false;
	const List<String> args = os->get_cmdline_args();
	// An option that takes a value moves the iterator onto that value, so the loop does not meet
	// it again as a positional argument: "-s tool.vx main.tscn" gives the script tool.vx and the
	// scene main.tscn.
	for (const List<String>::Element *E = args.front(); E != nullptr; E = E->next()) {
		const String &arg = E->get();
		if (arg == "--check-only") {
			check_only = true;
		} else if (!arg.is_empty() && arg[0] != '-' && positional_arg.is_empty()) {
			// Only the first argument without a dash is kept, and only it can name the scene;
			// later ones are not considered.
			positional_arg = arg;
			if (is_scene_path(arg)) {
				game_path = arg;
			}
		} else if (E->next() != nullptr) {
			if (arg == "-s" || arg == "--script") {
				E = E->next();
				script = E->get();
			} else if (arg == "--main-loop") {
				E = E->next();
				main_loop_type = E->get();
			}
		} else if (arg.begins_with("--export-")) {
			// Reached only when the export option is the last argument, so no preset name can
			// follow it.
			ERR_FAIL_V_MSG(1, "Missing export preset name, aborting.");
		}
	}

	ProjectSettings *settings = ProjectSettings::get_singleton();
	settings->global_def_with_info(PropertyInfo(Variant::INT, "application/boot_splash/minimum_display_time", PROPERTY_HINT_RANGE, "0,100,1,or_greater,suffix:ms"), 0);
	const uint64_t minimum_display_time = uint64_t(int64_t(start_setting("application/boot_splash/minimum_display_time")));

	if (script.is_empty() && game_path.is_empty()) {
		// The project's main scene is a fallback for when the command line names neither a scene
		// nor a script. It may be stored as a resource UID, which is turned into a path first.
		game_path = ResourceUID::ensure_path(start_setting("application/run/main_scene"));
	}
	if (main_loop_type.is_empty()) {
		main_loop_type = start_setting("application/run/main_loop_type");
	}

	int check_result = 0;
	MainLoop *main_loop = create_main_loop(script, main_loop_type, check_only && !script.is_empty(), check_result);
	if (main_loop == nullptr) {
		// For a script check, null is the normal way out, and the check's result becomes the exit
		// code: 0 for a valid script, 1 for one that loaded but is not valid.
		return check_only && !script.is_empty() ? check_result : 1;
	}
	os->set_main_loop(main_loop);

	bool has_icon = false;
	// Null for a main loop of another kind. The whole block is then skipped, so there are no
	// autoloads, no root window settings and no main scene, and a scene path given on the command
	// line has no effect.
	SceneTree *tree = Object::cast_to<SceneTree>(main_loop);
	if (tree != nullptr) {
		Window *root_window = Object::cast_to<Window>(tree->get_root());
		DisplayServer *display = DisplayServer::get_singleton();
		// Any one of three reasons puts subwindows inside the root window: the single-window
		// option, the project setting, or a display server that cannot open further windows.
		if (root_window != nullptr && (state.options.single_window || bool(start_setting("display/window/subwindows/embed_subwindows")) || (display != nullptr && !display->has_feature(DisplayServer::FEATURE_SUBWINDOWS)))) {
			root_window->set_embedding_subwindows(true);
		}
		// Loaders and savers defined by scripts are registered before the autoloads and the main
		// scene are loaded, so that these can already depend on them.
		ResourceLoader::register_script_loaders();
		ResourceSaver::add_global_class_savers();
		if (!game_path.is_empty() || !script.is_empty()) {
			// Autoloads go in ahead of the main scene, whose nodes may look for them as soon as
			// they enter the tree.
			add_autoloads(tree);
		}
		tree->set_auto_accept_quit(start_setting("application/config/auto_accept_quit"));
		tree->set_quit_on_go_back(start_setting("application/config/quit_on_go_back"));
		configure_root(tree);

		if (!game_path.is_empty()) {
			String local_game_path;
			if (!localize_game_path(game_path, local_game_path)) {
				return 1;
			}
			Ref<PackedScene> scene_data = ResourceLoader::load(local_game_path);
			// A scene that did not load and one that could not be instantiated both end up as
			// null, so one check covers both.
			Node *scene = scene_data.is_valid() ? scene_data->instantiate() : nullptr;
			ERR_FAIL_NULL_V_MSG(scene, 1, "Failed loading scene: " + local_game_path + ".");
			tree->add_current_scene(scene);
			// The project's icon is applied only on the way through a main scene; a run from a
			// script alone goes on to the built-in icon.
			has_icon = display != nullptr && apply_project_icon(display);
		}
	}

	DisplayServer *display = DisplayServer::get_singleton();
	// The built-in icon is the last resort: it is not set when the project's icon was applied or
	// when the platform bundle supplies one.
	if (display != nullptr && display->has_feature(DisplayServer::FEATURE_ICON) && !has_icon && os->get_bundle_icon_path().is_empty()) {
		display->set_icon(make_built_in_icon());
	}

	if (minimum_display_time != 0) {
		// The setting is in milliseconds and the clock in microseconds, counted from the engine's
		// start, so time already spent starting up is included. A setting of 500 gives a target of
		// 500000; at 320000 the start waits another 180000, at 700000 not at all.
		const uint64_t target = minimum_display_time * 1000;
		const uint64_t now = os->get_ticks_usec();
		// This test must come before the subtraction, which is unsigned and would wrap to a huge
		// wait once the target has passed.
		if (now < target) {
			os->delay_usec(uint32_t(target - now));
		}
	}
	return 0;
}

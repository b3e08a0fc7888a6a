#pragma once
// What the parts of Main share: the start-up state that phase one fills from the command
// line and the project, the objects Main owns (each null until made and after it is freed)
// and the frame state of the run loop. Internal to main/.

#include "main/main_options.h"
#include "main/main_timer_sync.h"

class DisplayServer;
class Engine;
class Input;
class InputMap;
class MessageQueue;
class PackedData;
class Performance;
class PhysicsServer2D;
class PhysicsServer2DManager;
class PhysicsServer3D;
class PhysicsServer3DManager;
class ProjectSettings;
class RenderingServer;
class SceneTree;
class TextServerManager;
class TranslationServer;
class ZipArchive;

namespace main_internal {

struct MainObjects {
	Engine *engine = nullptr;
	ProjectSettings *project_settings = nullptr;
	InputMap *input_map = nullptr;
	Input *input = nullptr;
	TranslationServer *translation_server = nullptr;
	PackedData *pack_registry = nullptr;
	ZipArchive *zip_archive = nullptr;
	MessageQueue *message_queue = nullptr;
	Performance *performance = nullptr;
	DisplayServer *display_server = nullptr;
	RenderingServer *rendering_server = nullptr;
	TextServerManager *text_server_manager = nullptr;
	PhysicsServer3DManager *physics_server_3d_manager = nullptr;
	PhysicsServer2DManager *physics_server_2d_manager = nullptr;
	PhysicsServer3D *physics_server_3d = nullptr;
	PhysicsServer2D *physics_server_2d = nullptr;
	bool core_modules_initialized = false;
	bool server_types_registered = false;
	bool scene_types_registered = false;
	bool audio_started = false;
};

struct FrameState {
	int32_t frame_depth = 0;
	uint64_t last_ticks = 0;
	uint32_t fps_time_accumulator = 0;
	uint32_t frames_this_second = 0;
	int32_t fps_print_countdown = 3;
	bool force_redraw = false;
	uint64_t longest_process_usec = 0;
	uint64_t longest_physics_usec = 0;
	uint64_t longest_navigation_usec = 0;
	FrameTimer timer;
};

struct MainState {
	CommandLineOptions options;
	int32_t audio_driver_index = -1;
	int32_t window_mode = 0;
	uint32_t window_flags = 0;
	int32_t vsync_mode = 1;
	int32_t screen_orientation = 0;
	bool start_success = false; // Phase two completed.
	MainObjects objects;
	FrameState frame;
};

MainState &main_state();

// Undoes what phase two made before its display server (main_setup2.cpp): on its failure
// and at shutdown.
void finish_server_registration();
// The physics servers of the run (main_physics.cpp).
void initialize_physics();
void finalize_physics();
// The stages of phase two (main_setup2_stages.cpp), in the order phase two runs them.
void apply_display_start_options(MainState &p_state);
void select_tablet_driver(MainState &p_state);
void apply_window_start_flags(MainState &p_state);
void define_icon_settings();
void apply_input_settings();
void load_translations_and_remaps(MainState &p_state);
Error select_text_server(MainState &p_state);
void define_scene_level_settings();
// Puts the boot splash up (main_boot_splash.cpp).
void setup_boot_logo();

// Adds the project's autoloads to the tree's root (main_autoloads.cpp).
void add_autoloads(SceneTree *p_tree);
// Prints through the OS layer, when it exists.
void print_to_os(const String &p_text);

} // namespace main_internal

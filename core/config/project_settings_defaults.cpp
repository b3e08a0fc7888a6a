// The settings that belong to the core, defined by the store's constructor. The order of the
// rows is behaviour: each definition takes the next built-in order, and the property list
// shows built-in settings in that order, so a row moved here moves in every settings list.
// Settings owned by other subsystems are defined by them and follow these.
//
// A row with a hint or a forced type is defined with its editor description; a row with only
// a name and a description (and no default) stores the description for a setting that its
// owner defines later.

#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/variant/dictionary.h"

namespace {

// Where bug reports about the engine itself go; shown by the crash handler in the editor.
constexpr const char *ENGINE_ISSUE_TRACKER_URL = "https://vexon.example/issues";

// Each flag is its own bit, so a row can join several with |: DEF_BASIC | DEF_RESTART is 3. A row
// that needs a hint but no flag has to pass a plain 0, because the flags come before the hint.
enum CoreDefaultFlags : uint32_t {
	DEF_BASIC = 1,
	DEF_RESTART = 2,
	DEF_INTERNAL = 4,
};

} // namespace

// Runs every row through one of two lambdas: def creates a setting with its default, describe only
// records how the editor shows one. It is meant to run once per store, since the closing
// add_hidden_prefix call reports an error when the prefix is already registered.
void ProjectSettings::_register_core_defaults() {
	// p_type overrides the description's type (NIL: the default's own type); a description is
	// stored whenever a hint or a forced type is given.
	auto def = [this](const char *p_name, const Variant &p_default, uint32_t p_flags = 0, PropertyHint p_hint = PROPERTY_HINT_NONE,
					   const char *p_hint_string = "", Variant::Type p_type = Variant::NIL) {
		// The bits are unpacked into named booleans because the definition calls take them as
		// separate positional arguments, where two swapped values would still compile.
		const bool basic = p_flags & DEF_BASIC;
		const bool restart = p_flags & DEF_RESTART;
		const bool internal = p_flags & DEF_INTERNAL;
		// A row with neither hint nor forced type takes this short way and stores no description,
		// so a hint string given without a hint would be dropped here.
		if (p_hint == PROPERTY_HINT_NONE && p_type == Variant::NIL) {
			global_def(p_name, p_default, restart, false, basic, internal);
			return;
		}
		// The default's own type is the usual source: 1152 gives INT, "disabled" gives STRING. A
		// forced type replaces it in the description and leaves the default value untouched.
		const Variant::Type type = p_type == Variant::NIL ? p_default.get_type() : p_type;
		global_def_with_info(PropertyInfo(type, p_name, p_hint, p_hint_string), p_default, restart, false, basic, internal);
	};
	// Describes a setting that another subsystem defines later.
	auto describe = [this](const char *p_name, Variant::Type p_type, PropertyHint p_hint, const char *p_hint_string) {
		// Writes the map directly and creates no setting, so it works before the owner has defined
		// the name. A second description for the same name replaces the first.
		custom_property_infos[StringName(p_name)] = PropertyInfo(p_type, p_name, p_hint, p_hint_string);
	};
	const PropertyHint RANGE = PROPERTY_HINT_RANGE;
	const PropertyHint ENUM = PROPERTY_HINT_ENUM;

	def("application/config/name", String(), DEF_BASIC);
	def("application/config/name_localized", Dictionary(), DEF_BASIC, PROPERTY_HINT_LOCALIZABLE_STRING);
	def("application/config/description", String(), DEF_BASIC, PROPERTY_HINT_MULTILINE_TEXT);
	def("application/config/version", String(), DEF_BASIC);
	def("application/config/tags", PackedStringArray(), DEF_INTERNAL, PROPERTY_HINT_NONE, "", Variant::STRING);
	def("application/run/main_scene", String(), DEF_BASIC, PROPERTY_HINT_FILE, "*.tscn,*.scn,*.res");
	def("application/run/disable_stdout", false);
	def("application/run/disable_stderr", false);
	def("application/run/print_header", true);
	def("application/run/enable_alt_space_menu", false);
	def("application/config/use_hidden_project_data_directory", true, DEF_RESTART);
	def("application/config/use_custom_user_dir", false);
	def("application/config/custom_user_dir_name", String());
	def("application/config/project_settings_override", String());
	def("application/run/main_loop_type", "SceneTree");
	def("application/config/auto_accept_quit", true);
	def("application/config/quit_on_go_back", true);

	// The hint reads minimum, maximum, step: 1 to 7680 in steps of 1. With or_greater the maximum
	// bounds the slider but larger numbers can still be entered.
	def("display/window/size/viewport_width", 1152, DEF_BASIC, RANGE, "1,7680,1,or_greater");
	def("display/window/size/viewport_height", 648, DEF_BASIC, RANGE, "1,4320,1,or_greater");
	// The default is an integer, so the stored value is the position in this list: 0 is Windowed
	// and 4 is Exclusive Fullscreen. Add new names at the end, because inserting one earlier
	// changes the meaning of numbers already saved in projects.
	def("display/window/size/mode", 0, DEF_BASIC, ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen");
	// Position 1 is Center of Primary Screen.
	def("display/window/size/initial_position_type", 1, DEF_BASIC, ENUM,
			"Absolute,Center of Primary Screen,Center of Other Screen,Center of Screen With Mouse Pointer,Center of Screen With Keyboard Focus");
	// Without the forced type this row would have no description, as it has no hint.
	def("display/window/size/initial_position", Vector2i(0, 0), DEF_BASIC, PROPERTY_HINT_NONE, "", Variant::VECTOR2I);
	def("display/window/size/initial_screen", 0, DEF_BASIC, RANGE, "0,64,1,or_greater");
	def("display/window/size/resizable", true, DEF_BASIC);
	def("display/window/size/borderless", false, DEF_BASIC);
	def("display/window/size/always_on_top", false);
	def("display/window/size/transparent", false);
	def("display/window/size/extend_to_title", false);
	def("display/window/size/no_focus", false);
	def("display/window/size/sharp_corners", false);
	// The first 0 is the default and the second the empty flag set. The range starts at 0, where
	// viewport_width starts at 1, so that the default itself lies inside it.
	def("display/window/size/window_width_override", 0, 0, RANGE, "0,7680,1,or_greater");
	def("display/window/size/window_height_override", 0, 0, RANGE, "0,4320,1,or_greater");
	def("display/window/energy_saving/keep_screen_on", true);

	def("animation/warnings/check_invalid_track_paths", true);
	def("animation/warnings/check_angle_interpolation_type_conflicting", true);

	def("audio/buses/default_bus_layout", "res://default_bus_layout.tres", DEF_BASIC, PROPERTY_HINT_FILE, "*.tres");
	def("audio/general/default_playback_type", 0, 0, ENUM, "Stream,Sample");
	// A separate setting with its own default, not an alias: 1 is Sample here, while the plain
	// name above starts at 0, Stream. Both need the same list of names, or the numbers would mean
	// different things.
	def("audio/general/default_playback_type.web", 1, 0, ENUM, "Stream,Sample");
	def("audio/general/text_to_speech", false, DEF_RESTART);
	// There is no or_greater here, so the editor's range ends at 2; the default 0.5 is a quarter
	// of the way.
	def("audio/general/2d_panning_strength", 0.5, DEF_RESTART, RANGE, "0,2,0.01");
	def("audio/general/3d_panning_strength", 0.5, DEF_RESTART, RANGE, "0,2,0.01");
	def("audio/general/ios/session_category", 0, 0, ENUM, "Ambient,Multi Route,Play and Record,Playback,Record,Solo Ambient");
	def("audio/general/ios/mix_with_others", false);

	// Stands among the rows on purpose: any settings it defines take their built-in orders at this
	// point, after the audio rows and before embed_subwindows.
	add_builtin_input_actions();

	// Description rows take no built-in order, so unlike the def rows around them they can move
	// without shifting the settings list.
	describe("display/window/handheld/orientation", Variant::INT, ENUM,
			"Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor");
	def("display/window/subwindows/embed_subwindows", true);
	describe("display/window/vsync/vsync_mode", Variant::INT, ENUM, "Disabled,Enabled,Adaptive,Mailbox");
	def("display/window/frame_pacing/android/enable_frame_pacing", true);
	// Position 2 is auto_fps_auto_pipeline, the last name.
	def("display/window/frame_pacing/android/swappy_mode", 2, 0, ENUM, "pipeline_forced_on,auto_fps_pipeline_forced_on,auto_fps_auto_pipeline");
	describe("rendering/driver/threads/thread_model", Variant::INT, ENUM, "Unsafe (deprecated),Safe,Separate");
	def("physics/2d/run_on_separate_thread", false);
	def("physics/3d/run_on_separate_thread", false);

	// The default is a string, so the option's name is what gets stored, not its position. These
	// names can be reordered freely, but renaming one leaves saved projects holding a value that
	// is no longer in the list.
	def("display/window/stretch/mode", "disabled", DEF_BASIC, ENUM, "disabled,canvas_items,viewport");
	def("display/window/stretch/aspect", "keep", DEF_BASIC, ENUM, "ignore,keep,keep_width,keep_height,expand");
	// Written 1.0 rather than 1 because the description takes its type from the default: a plain 1
	// would describe an integer, which cannot hold steps of 0.01.
	def("display/window/stretch/scale", 1.0, DEF_BASIC, RANGE, "0.5,8.0,0.01");
	def("display/window/stretch/scale_mode", "fractional", DEF_BASIC, ENUM, "fractional,integer");

	def("debug/settings/profiler/max_functions", 16384, 0, RANGE, "128,65535,1");
	def("debug/settings/profiler/max_timestamp_query_elements", 256, DEF_RESTART, RANGE, "256,65535,1");

	// The compression module's own levels are the defaults; setup_project copies the
	// effective values back once the project is loaded.
	def("compression/formats/zstd/long_distance_matching", Compression::zstd_long_distance_matching, 0, PROPERTY_HINT_NONE, "", Variant::BOOL);
	def("compression/formats/zstd/compression_level", Compression::zstd_level, 0, RANGE, "1,22,1");
	// The value is a power of two: 10 means a window of 1 KiB and 30 a window of 1 GiB, so each
	// step up doubles the memory a window can take.
	def("compression/formats/zstd/window_log_size", Compression::zstd_window_log_size, 0, RANGE, "10,30,1");
	// In zlib -1 asks for the library's default level, 0 stores without compressing and 9
	// compresses hardest; gzip below uses the same scale.
	def("compression/formats/zlib/compression_level", Compression::zlib_level, 0, RANGE, "-1,9,1");
	def("compression/formats/gzip/compression_level", Compression::gzip_level, 0, RANGE, "-1,9,1");

	def("debug/settings/crash_handler/message", "Please include this when reporting the bug to the project developer.");
	// The first literal is wrapped in String because C++ cannot add two character pointers with +.
	def("debug/settings/crash_handler/message.editor", String("Please include this when reporting the bug on: ") + ENGINE_ISSUE_TRACKER_URL);

	// Position 2 is High.
	def("rendering/occlusion_culling/bvh_build_quality", 2, DEF_RESTART, ENUM, "Low,Medium,High");
	def("rendering/occlusion_culling/jitter_projection", true, DEF_RESTART);

	def("internationalization/rendering/force_right_to_left_layout_direction", false, DEF_RESTART);
	def("internationalization/rendering/root_node_layout_direction", 0, DEF_BASIC, ENUM,
			"Based on Application Locale,Left-to-Right,Right-to-Left,Based on System Locale");
	def("internationalization/rendering/root_node_auto_translate", true, DEF_BASIC);

	// In milliseconds, while the tooltip delay below is in seconds: the defaults are 2 s and 0.5
	// s.
	def("gui/timers/incremental_search_max_interval_msec", 2000, 0, RANGE, "0,10000,1,or_greater");
	def("gui/timers/tooltip_delay_sec", 0.5, 0, RANGE, "0,5,0.01,or_greater");
	def("gui/common/snap_controls_to_pixels", true, DEF_BASIC);
	def("gui/fonts/dynamic_fonts/use_oversampling", true, DEF_BASIC);

	def("rendering/rendering_device/vsync/frame_queue_size", 2, DEF_RESTART, RANGE, "2,3,1");
	def("rendering/rendering_device/vsync/swapchain_image_count", 3, DEF_RESTART, RANGE, "2,4,1");
	// Mind the units: blocks are in kilobytes and the cap below is in megabytes. With the
	// defaults, 128 MB equals 512 blocks of 256 KB.
	def("rendering/rendering_device/staging_buffer/block_size_kb", 256, 0, RANGE, "4,2048,1,or_greater");
	def("rendering/rendering_device/staging_buffer/max_size_mb", 128, 0, RANGE, "1,1024,1,or_greater");
	def("rendering/rendering_device/staging_buffer/texture_upload_region_size_px", 64, 0, RANGE, "1,256,1,or_greater");
	def("rendering/rendering_device/staging_buffer/texture_download_region_size_px", 64, 0, RANGE, "1,256,1,or_greater");
	def("rendering/rendering_device/pipeline_cache/enable", true, DEF_RESTART, PROPERTY_HINT_NONE, "", Variant::BOOL);
	def("rendering/rendering_device/pipeline_cache/save_chunk_size_mb", 3.0, 0, RANGE, "0.000001,64.0,0.001,or_greater");
	def("rendering/rendering_device/vulkan/max_descriptors_per_pool", 64, 0, RANGE, "1,256,1,or_greater");
	def("rendering/rendering_device/d3d12/max_resource_descriptors_per_frame", 16384, DEF_RESTART, RANGE, "512,262144");
	def("rendering/rendering_device/d3d12/max_sampler_descriptors_per_frame", 1024, DEF_RESTART, RANGE, "256,2048");
	def("rendering/rendering_device/d3d12/max_misc_descriptors_per_frame", 512, DEF_RESTART, RANGE, "32,4096");
	// hide_slider leaves just the number field, and or_greater keeps version numbers above 10000
	// possible.
	def("rendering/rendering_device/d3d12/agility_sdk_version", 613, DEF_RESTART, RANGE, "0,10000,1,or_greater,hide_slider");

	// Position 1 is Linear; note that Linear Mipmap comes before Nearest Mipmap, so the positions
	// do not pair up by filter.
	def("rendering/textures/canvas_textures/default_texture_filter", 1, DEF_BASIC, ENUM, "Nearest,Linear,Linear Mipmap,Nearest Mipmap");
	def("rendering/textures/canvas_textures/default_texture_repeat", 0, DEF_BASIC, ENUM, "Disable,Enable,Mirror");

	def("collada/use_ambient", false);
	def("input_devices/pointing/android/enable_long_press_as_right_click", false, DEF_BASIC);
	def("input_devices/pointing/android/enable_pan_and_scale_gestures", false, DEF_BASIC);
	def("input_devices/pointing/android/rotary_input_scroll_axis", 1, DEF_BASIC, ENUM, "Horizontal,Vertical");

	// An empty list equals the default, and a save that merges the current settings leaves such
	// settings out of the project file.
	def("application/config/features", PackedStringArray(), DEF_INTERNAL);
	def("internationalization/locale/translation_remaps", PackedStringArray(), DEF_INTERNAL);
	def("internationalization/locale/translations", PackedStringArray(), DEF_INTERNAL);
	def("internationalization/locale/translations_pot_files", PackedStringArray(), DEF_INTERNAL);
	def("internationalization/locale/translation_add_builtin_strings_to_pot", false, DEF_INTERNAL);

	add_hidden_prefix("input/");
}

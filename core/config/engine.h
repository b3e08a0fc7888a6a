#pragma once
// Engine: the process-wide record of the engine's run-time parameters (physics rate, frame
// limits, time scale, GPU options), the frame counters the main loop advances, the
// registry of named singletons, and the fixed build information (version, architecture,
// credits and licences).
//
// Start-up creates it first among the engine's objects and fills it from the command line
// and the project settings. Registered singletons are not owned: removing one, or
// destroying Engine, never destroys the object.
//
// Threads: written by the main thread (start-up, the frame loop, scripts). The rates and
// counters are plain fields that other threads (rendering, physics) read and that change
// at most once per frame; the registry is filled during start-up and read afterwards.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class Array;
class Dictionary;
class Object;
template <typename T>
class TypedArray;

class Engine {
public:
	// One registered singleton.
	struct Singleton {
		StringName name;
		Object *ptr = nullptr;
		StringName class_name;	   // May be empty.
		bool user_created = false; // Registered by a script or extension rather than the engine.
		bool editor_only = false;

		Singleton(const StringName &p_name = StringName(), Object *p_ptr = nullptr, const StringName &p_class_name = StringName());
	};

private:
	static Engine *singleton;

	uint64_t frames_drawn = 0;
	uint32_t _frame_delay = 0; // Milliseconds slept every frame ("--frame-delay").
	uint64_t _frame_ticks = 0; // Time stamp of the current frame, microseconds.
	double _process_step = 0;  // Delta of the current frame, seconds.
	int32_t ips = 60;
	double physics_jitter_fix = 0.5;
	double _fps = 1;
	int32_t _max_fps = 0; // 0: no limit.
	int32_t _audio_output_latency = 0;
	double _time_scale = 1.0;
	uint64_t _physics_frames = 0;
	int32_t max_physics_steps_per_frame = 8;
	double _physics_interpolation_fraction = 0.0;
	bool abort_on_gpu_errors = false;
	bool use_validation_layers = false;
	bool generate_spirv_debug_info = false;
	bool extra_gpu_memory_tracking = false;
	int32_t gpu_idx = -1; // -1: no adapter chosen on the command line.
	uint64_t _process_frames = 0;
	bool _in_physics = false;

	List<Singleton> singletons; // In registration order.
	HashMap<StringName, Object *> singleton_ptrs;

	bool embedded_in_editor = false;
	bool _print_header = true;
	String write_movie_path;
	String shader_cache_path;
	// Consecutive drawn frames in each of which a server synchronisation was flagged.
	int32_t server_syncs = 0;
	bool frame_server_synced = false;
	bool freeze_time_scale = false;

public:
	// Null before construction and after destruction.
	static Engine *get_singleton() { return singleton; }

	// --- Rates and limits ---

	// Physics steps per second; refused (with a report) unless above 0.
	virtual void set_physics_ticks_per_second(int32_t p_ips);
	virtual int32_t get_physics_ticks_per_second() const { return ips; }
	// Refused (with a report) unless above 0.
	virtual void set_max_physics_steps_per_frame(int32_t p_max_physics_steps);
	virtual int32_t get_max_physics_steps_per_frame() const { return max_physics_steps_per_frame; }
	// Frames per second at most; negative values store 0, no limit.
	virtual void set_max_fps(int32_t p_fps);
	virtual int32_t get_max_fps() const { return _max_fps; }
	// Milliseconds; at least 1.
	virtual void set_audio_output_latency(int32_t p_msec);
	virtual int32_t get_audio_output_latency() const { return _audio_output_latency; }
	// As measured by the frame loop.
	virtual double get_frames_per_second() const { return _fps; }
	void set_frames_per_second(double p_fps) { _fps = p_fps; }

	// Negative values store 0.
	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const { return physics_jitter_fix; }
	// Stored as given.
	void set_time_scale(double p_scale) { _time_scale = p_scale; }
	// 0 while the time scale is frozen.
	double get_time_scale() const { return freeze_time_scale ? 0 : _time_scale; }
	void set_freeze_time_scale(bool p_frozen) { freeze_time_scale = p_frozen; }

	void set_frame_delay(uint32_t p_msec) { _frame_delay = p_msec; }
	uint32_t get_frame_delay() const { return _frame_delay; }

	// --- Frame accounting, written by the frame loop ---

	void set_frame_ticks(uint64_t p_ticks) { _frame_ticks = p_ticks; }
	uint64_t get_frame_ticks() const { return _frame_ticks; }
	void set_process_step(double p_step) { _process_step = p_step; }
	double get_process_step() const { return _process_step; }
	void set_physics_interpolation_fraction(double p_fraction) { _physics_interpolation_fraction = p_fraction; }
	double get_physics_interpolation_fraction() const { return _physics_interpolation_fraction; }
	void increment_physics_frames() { _physics_frames++; }
	uint64_t get_physics_frames() const { return _physics_frames; }
	void increment_process_frames() { _process_frames++; }
	uint64_t get_process_frames() const { return _process_frames; }
	void set_in_physics_frame(bool p_in_physics) { _in_physics = p_in_physics; }
	bool is_in_physics_frame() const { return _in_physics; }
	// Counts a drawn frame, and the run of drawn frames with a server synchronisation.
	void increment_frames_drawn();
	uint64_t get_frames_drawn() const { return frames_drawn; }
	// Flags a server synchronisation in the current frame.
	void set_frame_server_synced() { frame_server_synced = true; }
	int32_t get_server_syncs() const { return server_syncs; }

	// --- GPU options, set from the command line ---

	void set_abort_on_gpu_errors(bool p_enabled) { abort_on_gpu_errors = p_enabled; }
	bool is_abort_on_gpu_errors_enabled() const { return abort_on_gpu_errors; }
	void set_validation_layers_enabled(bool p_enabled) { use_validation_layers = p_enabled; }
	bool is_validation_layers_enabled() const { return use_validation_layers; }
	void set_generate_spirv_debug_info(bool p_enabled) { generate_spirv_debug_info = p_enabled; }
	bool is_generate_spirv_debug_info_enabled() const { return generate_spirv_debug_info; }
	void set_extra_gpu_memory_tracking(bool p_enabled) { extra_gpu_memory_tracking = p_enabled; }
	bool is_extra_gpu_memory_tracking_enabled() const { return extra_gpu_memory_tracking; }
	void set_gpu_index(int32_t p_index) { gpu_idx = p_index; }
	int32_t get_gpu_index() const { return gpu_idx; }

	// --- Paths and hints ---

	void set_write_movie_path(const String &p_path) { write_movie_path = p_path; }
	String get_write_movie_path() const { return write_movie_path; }
	void set_shader_cache_path(const String &p_path) { shader_cache_path = p_path; }
	String get_shader_cache_path() const { return shader_cache_path; }
	void set_embedded_in_editor(bool p_enabled) { embedded_in_editor = p_enabled; }
	bool is_embedded_in_editor() const { return embedded_in_editor; }

	// --- Printing ---

	// The process-wide switches of ordinary and error output (see core/io/logger.h).
	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;
	// Whether the start-up banner is printed ("--no-header" clears it).
	void set_print_header(bool p_enabled) { _print_header = p_enabled; }
	bool is_printing_header() const { return _print_header; }
	// Prints the text as a line (plain or with rich-text markup) unless the header is off.
	void print_header(const String &p_string) const;
	void print_header_rich(const String &p_string) const;

	// --- Singleton registry ---

	// Refused (with a report) when the name is taken.
	void add_singleton(const Singleton &p_singleton);
	// Appends every registered singleton, in registration order.
	void get_singletons(List<Singleton> *p_singletons);
	bool has_singleton(const StringName &p_name) const { return singleton_ptrs.has(p_name); }
	// Null (with a report) for an unknown name.
	Object *get_singleton_object(const StringName &p_name) const;
	// False (with a report) for an unknown name.
	bool is_singleton_user_created(const StringName &p_name) const;
	// Reports an unknown name; the object itself is left alone.
	void remove_singleton(const StringName &p_name);

	// --- Build information ---

	String get_architecture_name() const { return "x86_64"; }
	// "major.minor[.patch]-status (build)": the patch only when it is not 0.
	static String make_version_string(int32_t p_major, int32_t p_minor, int32_t p_patch, const char *p_status, const char *p_build);
	// This build's version string: "4.4-stable (custom_build)".
	String get_version_string() const;
	// The source revision the build was made from, or "unknown".
	String get_version_hash() const;
	// "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp" and
	// "string", in that order.
	Dictionary get_version_info() const;
	// The credited people: "lead_developers", "project_managers", "founders" and
	// "developers", each an Array of names.
	Dictionary get_author_info() const;
	// The supporters: "patrons", "platinum_sponsors", "gold_sponsors", "silver_sponsors",
	// "diamond_members", "titanium_members", "platinum_members" and "gold_members".
	Dictionary get_donor_info() const;
	// One Dictionary per component of the program (the engine and each library linked into
	// it): "name" and "parts", each part with "files", "copyright" and "license".
	TypedArray<Dictionary> get_copyright_info() const;
	// Each licence identifier of the components mapped to its text.
	Dictionary get_license_info() const;
	// The engine's own licence.
	String get_license_text() const;

	// The last constructed Engine is the singleton.
	Engine();
	Engine(const Engine &) = delete;
	Engine &operator=(const Engine &) = delete;
	virtual ~Engine();
};

#pragma once
// Script languages and the script server.
//
// ScriptLanguage is the abstract base of a script language: one object per language, made
// by the module or native extension that provides it. Besides the hooks the engine calls
// (initialisation, shutdown, per-thread and per-frame notifications), it carries the plain
// records that languages, the debugger and the code editors exchange: stack frames,
// templates, validation errors and warnings, profiling records and code-completion
// options. Operations without a default answer are the language's own; the defaults
// answer "not offered" (ERR_UNAVAILABLE, empty lists, false).
//
// ScriptServer is a set of process-wide operations over two tables: the registered
// languages (at most MAX_LANGUAGES, in registration order; removing one moves the last
// into its place) and the global script classes, the script classes known by name before
// any script loads. It owns neither: the module that registered a language deletes it
// after unregistering it.
//
// Per-thread notifications: every thread that may run scripts tells the languages when it
// starts and ends (Thread::start's threads and the worker pool's threads do so). A thread
// that starts before the languages are initialised is not marked, so its next
// thread_enter after initialisation delivers the notification; each thread enters and
// exits at most once per entry.
//
// The class scripts are instances of is still to come; until then the operations that hand
// a new script back by value (the template maker) are absent, those that take one receive
// it by reference, and a completion option's icon is held as a counted reference of the
// base class.
//
// Threads: the language table, its count and the initialised flag are guarded by one
// recursive lock (the language lock), held while languages receive thread_enter and
// thread_exit, so a language may call back into the server there; init and finish run
// without it. The count is also readable without the lock (atomic), for the main-thread
// walks of the frame loop and the debugger. The global class table has no lock: it is
// written during start-up and by the main thread when the class list reloads, and only
// read otherwise.

#include "core/math/color.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/vector.h"

#include <atomic>

class Script;
class ScriptInstance;

class ScriptLanguage : public Object {
	VXCLASS(ScriptLanguage, Object);

protected:
	static void _bind_methods();

public:
	// How the editor names new script files. Fixed 32-bit types: a language supplied from
	// outside may answer values beyond the listed ones, which are passed on unchanged.
	enum ScriptNameCasing : int32_t {
		SCRIPT_NAME_CASING_AUTO,
		SCRIPT_NAME_CASING_PASCAL_CASE,
		SCRIPT_NAME_CASING_SNAKE_CASE,
		SCRIPT_NAME_CASING_KEBAB_CASE,
	};

	// One frame of a script call stack.
	struct StackInfo {
		String file;
		String func;
		int32_t line = 0;
	};

	struct ScriptTemplate {
		String inherit; // The base class the template is meant for.
		String name;
		String description;
		String content; // The template text.
		int32_t id = 0;
		int32_t origin = 0; // Where the template comes from.
	};

	struct ValidationError {
		String path;
		int32_t line = -1;
		int32_t column = -1;
		String message;
	};

	struct ValidationWarning {
		int32_t start_line = -1;
		int32_t end_line = -1;
		int32_t leftmost_column = -1;
		int32_t rightmost_column = -1;
		int32_t code = 0;
		String string_code;
		String message;
	};

	// One profiled function; the profiler that reads the counters gives them their units.
	struct ProfilingInfo {
		StringName signature;
		uint64_t call_count = 0;
		uint64_t total_time = 0;
		uint64_t self_time = 0;
		uint64_t internal_time = 0;
	};

	enum CodeCompletionKind : int32_t {
		CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_MAX,
	};

	// The rank of where a completed symbol comes from: lower ranks list first.
	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 1 << 8, // Combined with the depth of the parent class.
		LOCATION_OTHER_USER_CODE = 1 << 9,
		LOCATION_OTHER = 1 << 10,
	};

	// One entry of a code-completion list. A list is ordered by the characteristics of its
	// options (lexicographically, lower first), which depend on the runs of `display` that
	// matched the typed text; they are cached until `matches` changes.
	struct CodeCompletionOption {
		CodeCompletionKind kind = CODE_COMPLETION_KIND_PLAIN_TEXT;
		String display;
		String insert_text;
		Color font_color = Color(0, 0, 0, 1);
		// The icon resource; any counted object until the resource class exists.
		Ref<RefCounted> icon;
		Variant default_value;
		// The runs (start, length) of `display` that matched the typed text, in order.
		Vector<Pair<int32_t, int32_t>> matches;
		// `matches` when the characteristics were last computed; (-1, -1) at first, so that
		// the first request computes.
		Vector<Pair<int32_t, int32_t>> cached_matches;
		int32_t location = LOCATION_OTHER;
		Array cached_characteristics; // Typed to int.

		// The characteristics for the typed text p_base, recomputed when `matches` changed:
		// the number of runs, whether the first run starts after the first character (1 or
		// 0), the number of matched characters whose case differs from the typed text, the
		// location and the start of the first run. With empty typed text only the location.
		Array get_option_characteristics(const String &p_base);
		// The cached characteristics as they are; warns when `matches` changed since.
		Array get_option_cached_characteristics() const;
		void clear_characteristics();

		CodeCompletionOption();
		CodeCompletionOption(const String &p_text, CodeCompletionKind p_kind, int32_t p_location = LOCATION_OTHER);
	};

	// What lookup_code found for a symbol; the code editors give the fields their meaning.
	struct LookupResult {
		int32_t type = 0;
		String class_name;
		String class_member;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		String experimental_message;
		String doc_type;
		String enumeration;
		bool is_bitfield = false;
		Variant value;
		Ref<Script> script;
		String script_path;
		int32_t location = -1;
	};

	// Unique among the registered languages; the language of global script classes.
	virtual String get_name() const = 0;
	// Once, after the global class table has been loaded.
	virtual void init() = 0;
	// The class name of the language's scripts; unique among the registered languages.
	virtual String get_type() const = 0;
	// The file extension of its scripts, without the dot; unique among the languages.
	virtual String get_extension() const = 0;
	// Once, at shutdown.
	virtual void finish() = 0;

	// --- Editor support ----------------------------------------------------------------------
	virtual void get_reserved_words(List<String> *p_words) const = 0;
	virtual bool is_control_flow_keyword(const String &p_keyword) const = 0;
	virtual void get_comment_delimiters(List<String> *p_delimiters) const = 0;
	virtual void get_doc_comment_delimiters(List<String> *p_delimiters) const = 0;
	virtual void get_string_delimiters(List<String> *p_delimiters) const = 0;
	virtual Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object);
	virtual bool is_using_templates() { return false; }
	// Whether the text is a valid script; fills each list that is given.
	virtual bool validate(const String &p_script, const String &p_path = String(), List<String> *r_functions = nullptr,
			List<ValidationError> *r_errors = nullptr, List<ValidationWarning> *r_warnings = nullptr,
			HashSet<int32_t> *r_safe_lines = nullptr) const = 0;
	// An error text for an unacceptable path; empty when the path is fine.
	virtual String validate_path(const String &p_path) const;
	// A new empty script of the language, owned by the caller.
	virtual Script *create_script() const = 0;
	virtual bool has_named_classes() const = 0;
	virtual bool supports_builtin_mode() const = 0;
	virtual bool supports_documentation() const { return false; }
	virtual bool can_inherit_from_file() const { return false; }
	// The line of the function in the code.
	virtual int32_t find_function(const String &p_function, const String &p_code) const = 0;
	// The text of a new function.
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const = 0;
	virtual bool can_make_function() const { return true; }
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int32_t p_line, int32_t p_column);
	virtual bool overrides_external_editor() { return false; }
	virtual ScriptNameCasing preferred_file_name_casing() const { return SCRIPT_NAME_CASING_SNAKE_CASE; }
	// ERR_UNAVAILABLE, leaving the outputs untouched, unless the language completes code.
	virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint);
	virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result);
	// Re-indents lines p_from_line to p_to_line of the code in place.
	virtual void auto_indent_code(String &p_code, int32_t p_from_line, int32_t p_to_line) const = 0;

	// --- Globals -----------------------------------------------------------------------------
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) = 0;
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value);
	virtual void remove_named_global_constant(const StringName &p_name);

	// On the thread concerned, under the language lock: set up and tear down per-thread
	// state.
	virtual void thread_enter() {}
	virtual void thread_exit() {}

	// --- Debugging -----------------------------------------------------------------------------
	virtual String debug_get_error() const = 0;
	virtual int32_t debug_get_stack_level_count() const = 0;
	virtual int32_t debug_get_stack_level_line(int32_t p_level) const = 0;
	virtual String debug_get_stack_level_function(int32_t p_level) const = 0;
	virtual String debug_get_stack_level_source(int32_t p_level) const = 0;
	// The maxima limit sub-items and depth; -1 means unlimited.
	virtual void debug_get_stack_level_locals(int32_t p_level, List<String> *p_locals, List<Variant> *p_values, int32_t p_max_subitems = -1, int32_t p_max_depth = -1) = 0;
	virtual void debug_get_stack_level_members(int32_t p_level, List<String> *p_members, List<Variant> *p_values, int32_t p_max_subitems = -1, int32_t p_max_depth = -1) = 0;
	virtual ScriptInstance *debug_get_stack_level_instance(int32_t p_level);
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int32_t p_max_subitems = -1, int32_t p_max_depth = -1) = 0;
	virtual String debug_parse_stack_level_expression(int32_t p_level, const String &p_expression, int32_t p_max_subitems = -1, int32_t p_max_depth = -1) = 0;
	virtual Vector<StackInfo> debug_get_current_stack_info();

	// --- Reloading -----------------------------------------------------------------------------
	virtual void reload_all_scripts() = 0;
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) = 0;
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) = 0;

	// --- Documentation -------------------------------------------------------------------------
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const = 0;
	virtual void get_public_constants(List<Pair<String, Variant>> *p_constants) const = 0;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const = 0;

	// --- Profiling -----------------------------------------------------------------------------
	virtual void profiling_start() = 0;
	virtual void profiling_stop() = 0;
	virtual void profiling_set_save_native_calls(bool p_enable) = 0;
	// Fill the caller's array with at most p_info_max records; answer how many.
	virtual int32_t profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int32_t p_info_max) = 0;
	virtual int32_t profiling_get_frame_data(ProfilingInfo *p_info_arr, int32_t p_info_max) = 0;

	// Once per frame, from the frame loop.
	virtual void frame() {}

	// Whether scripts of that resource type can declare global classes.
	virtual bool handles_global_class_type(const String &p_type) const;
	// The global class name the script at the path declares (empty for none), with its base
	// type, icon path and flags through the outputs that are given.
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const;
};

class ScriptServer {
public:
	static constexpr int32_t MAX_LANGUAGES = 16;

	// A class declared by a script, known by name before the script loads.
	struct GlobalScriptClass {
		StringName language; // The language's get_name().
		String path;		 // The script that declares it.
		StringName base;	 // Another global script class or a class of the class database.
		bool is_abstract = false;
		bool is_tool = false;
	};

private:
	static Mutex languages_mutex;
	static ScriptLanguage *_languages[MAX_LANGUAGES];
	static std::atomic<int32_t> _language_count;
	static bool languages_initialized;
	static thread_local bool languages_entered;					  // This thread delivered thread_enter.
	static HashMap<StringName, GlobalScriptClass> global_classes; // In insertion order.

	// Adds every Dictionary of the list that has all six keys; others are skipped quietly.
	static void _add_global_classes_from(const Array &p_list);
	// Delivers thread_enter (or thread_exit) to every language unless this thread already
	// entered (or has not entered).
	static void _notify_threads(bool p_enter);
	// The distinct registered languages in table order, copied under the lock.
	static LocalVector<ScriptLanguage *> _copy_languages();

public:
	// Scripting is always enabled (nothing turns it off), and scripts are not reloaded
	// after their saver wrote them; the language consults both.
	static bool is_scripting_enabled() { return true; }
	static bool is_reload_after_save_enabled() { return false; }

	// OK; ERR_INVALID_PARAMETER for null, ERR_UNAVAILABLE when the table is full,
	// ERR_ALREADY_EXISTS when a language has the same extension, name or type.
	static Error register_language(ScriptLanguage *p_language);
	// OK, or ERR_DOES_NOT_EXIST for a language that is not registered.
	static Error unregister_language(const ScriptLanguage *p_language);
	static int32_t get_language_count() { return _language_count.load(std::memory_order_acquire); }
	// Null, reported, for an index out of range.
	static ScriptLanguage *get_language(int32_t p_idx);

	// Loads the global class table, then initialises every language. Start-up passes the
	// two class lists the project settings hold: the older project setting
	// "_global_script_classes" (which start-up removes afterwards) and the list cached in
	// "global_script_class_cache.cfg". Each is an Array of Dictionaries with the keys
	// "class", "base", "language", "path", "is_abstract" and "is_tool".
	static void initialize_languages(const Array &p_legacy_classes = Array(), const Array &p_class_list = Array());
	// Finishes every language and empties the global class table.
	static void finalize_languages();
	static bool are_languages_initialized();

	// Called on a new thread before it runs anything that may touch scripts (Thread::start's
	// threads and the worker pool's threads), and on that thread when it ends.
	static void thread_enter();
	static void thread_exit();

	// Adds a class, or updates one whose base, path or language changed. A class that would
	// be its own ancestor is refused.
	static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool);
	static bool is_global_class(const StringName &p_class);
	// Empty, reported, for an unknown class.
	static String get_global_class_path(const StringName &p_class);
	// The first class along the chain of bases that is not a global script class; empty,
	// reported, for an unknown class or a chain that loops.
	static StringName get_global_class_native_base(const StringName &p_class);
	// Appends the names of all global script classes, sorted by their text.
	static void get_global_class_list(List<StringName> *r_global_classes);
};

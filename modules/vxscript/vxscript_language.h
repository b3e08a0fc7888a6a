#pragma once
// VXScriptLanguage: the one engine-facing object of the script language. It owns what every
// script shares (the global table compiled code indexes, the named globals, the lists of
// live scripts and functions, the inner classes that outlived their outer class, the
// interned callback names) and answers the script server, the debugger and the editors.
//
// The code is split by concern:
//   vxscript_language.cpp            construction, globals, orphans, finish, keywords
//   vxscript_language_class_name.cpp the class name and base a script file declares
//   vxscript_language_debugger.cpp   the per-thread call stack, breaks and the debugger's queries
//   vxscript_language_editor.cpp     templates, validation, indentation, public symbols
//
// Indexed globals keep their slot for good: compiled code holds slot numbers, so a name
// stored again overwrites its slot and slots are never freed. The interpreter reads the
// table through the runtime seam, which the language points at its own storage after every
// append (the storage may move).
//
// The live lists, their mutex and the orphan table are class-wide rather than fields of the
// object: scripts link themselves from their constructor, also in processes (tools, tests)
// that never create the language object, and teardown must see every one of them.
//
// Threads: `language_mutex` (recursive) guards the live lists, the orphan table, every
// script's instance set and every pending-state list. The global tables are filled on the
// main thread before scripts run and are read without a lock. The break state and the call
// stack are per thread.

#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/self_list.h"
#include "core/templates/vector.h"

class Script;
class ScriptDebugState;
class VXScript;
class VXScriptFunction;
class VXScriptInstance;

class VXScriptLanguage : public ScriptLanguage {
	VXCLASS(VXScriptLanguage, ScriptLanguage);

public:
	// The interned names of the callbacks instances look up, in this order.
	enum CallbackName : int32_t {
		CALLBACK_INIT,
		CALLBACK_STATIC_INIT,
		CALLBACK_NOTIFICATION,
		CALLBACK_SET,
		CALLBACK_GET,
		CALLBACK_GET_PROPERTY_LIST,
		CALLBACK_VALIDATE_PROPERTY,
		CALLBACK_PROPERTY_CAN_REVERT,
		CALLBACK_PROPERTY_GET_REVERT,
		CALLBACK_SCRIPT_SOURCE, // The name of a script's source property.
		CALLBACK_MAX,
	};

	// One active script call as the debugger reads it. Every pointer is the running call's
	// own storage, so a query always sees the live line and values.
	struct StackLevel {
		Variant *stack = nullptr;
		VXScriptFunction *function = nullptr;
		VXScriptInstance *instance = nullptr;
		int32_t *ip = nullptr;
		int32_t *line = nullptr;
	};

	// What the language needs of the parts the module creates beside it; each may be null.
	struct ModuleHooks {
		// Empties the script cache; finish calls it before it clears the live scripts.
		void (*clear_script_cache)() = nullptr;
		// Appends the signature of every utility function of the language, in list order.
		void (*get_utility_functions)(List<MethodInfo> *r_functions) = nullptr;
	};

private:
	static VXScriptLanguage *singleton;
	static ModuleHooks module_hooks;

	bool is_finishing = false;
	Variant *global_values_ptr = nullptr;
	Vector<Variant> global_values;
	HashMap<StringName, int32_t> global_indices;
	HashMap<StringName, Variant> named_globals;

	static Mutex language_mutex; // Recursive.
	static SelfList<VXScript>::List live_scripts;
	static SelfList<VXScriptFunction>::List live_functions;
	static HashMap<String, ObjectID> orphaned_subclasses;

	StringName callback_names[CALLBACK_MAX];

	// Stores into the name's slot, or appends a new slot, and republishes the table.
	void store_global(const StringName &p_name, const Variant &p_value);
	void _publish_globals();
	// Clears the calling thread's parse-error line (to -1) and file.
	static void _reset_parse_error();

public:
	static VXScriptLanguage *get_singleton() { return singleton; }
	static void set_module_hooks(const ModuleHooks &p_hooks) { module_hooks = p_hooks; }

	static Mutex &get_language_mutex() { return language_mutex; }
	// Both lists are guarded by the language mutex.
	static SelfList<VXScript>::List &get_live_scripts() { return live_scripts; }
	static SelfList<VXScriptFunction>::List &get_live_functions() { return live_functions; }
	// Records a still-alive inner class of a torn-down script under its qualified name.
	static void add_orphaned_subclass(const String &p_qualified_name, ObjectID p_id);
	// Takes the orphan recorded under the name; empty when there is none or it died since.
	// The entry is gone afterwards either way.
	static Ref<VXScript> take_orphaned_subclass(const String &p_qualified_name);

	// Whether the running language's finish is under way (scripts clear differently then).
	static bool is_language_finishing() { return singleton != nullptr && singleton->is_finishing; }

	const StringName &get_callback_name(CallbackName p_name) const { return callback_names[p_name]; }
	const HashMap<StringName, int32_t> &get_global_map() const { return global_indices; }
	const HashMap<StringName, Variant> &get_named_globals_map() const { return named_globals; }
	// The indexed globals; the interpreter reads them by slot.
	const Vector<Variant> &get_global_array() const { return global_values; }
	Variant get_any_global_constant(const StringName &p_name);
	bool has_any_global_constant(const StringName &p_name) const;

	// ---- Debugger ----------------------------------------------------------------------------

	// Installs the debugger's state (and its once-per-line poll, which may be null) into the
	// interpreter, with this language's break as its break; a null state makes the debugger
	// inactive. The engine debugger calls it when it starts and stops.
	static void set_script_debugger(ScriptDebugState *p_state, void (*p_line_poll)() = nullptr);
	static bool is_debugger_active();
	// The calling thread's call stack: the interpreter pushes a level on entering a function
	// and pops it on leaving. A push beyond the interpreter's depth limit is refused (false).
	static bool debug_push_stack_level(const StackLevel &p_level);
	static void debug_pop_stack_level();
	// Frees the calling thread's level array (it is made again on the next push).
	static void debug_free_call_stack();

	// Stops the calling thread in the debugger; false (nothing happens) when none is active.
	bool break_into_debugger(const String &p_error, bool p_can_continue = true);
	// Shows a parse error to the debugger; only from the main thread. False when no break.
	bool break_on_parse_error(const String &p_file, int32_t p_line, const String &p_error);

	String debug_get_error() const override;
	int32_t debug_get_stack_level_count() const override;
	int32_t debug_get_stack_level_line(int32_t p_level) const override;
	String debug_get_stack_level_function(int32_t p_level) const override;
	String debug_get_stack_level_source(int32_t p_level) const override;
	void debug_get_stack_level_locals(int32_t p_level, List<String> *p_locals, List<Variant> *p_values, int32_t p_max_subitems = -1, int32_t p_max_depth = -1) override;
	void debug_get_stack_level_members(int32_t p_level, List<String> *p_members, List<Variant> *p_values, int32_t p_max_subitems = -1, int32_t p_max_depth = -1) override;
	ScriptInstance *debug_get_stack_level_instance(int32_t p_level) override;
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int32_t p_max_subitems = -1, int32_t p_max_depth = -1) override;
	String debug_parse_stack_level_expression(int32_t p_level, const String &p_expression, int32_t p_max_subitems = -1, int32_t p_max_depth = -1) override;
	Vector<StackInfo> debug_get_current_stack_info() override;

	// ---- Script server -------------------------------------------------------------------------

	String get_name() const override { return "VXScript"; }
	void init() override;
	String get_type() const override { return "VXScript"; }
	String get_extension() const override { return "vx"; }
	void finish() override;

	void get_reserved_words(List<String> *p_words) const override;
	bool is_control_flow_keyword(const String &p_keyword) const override;

	void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	void remove_named_global_constant(const StringName &p_name) override;

	// A thread that ran scripts frees its debugger call stack as it ends. (Not a destructor
	// of the thread-local stack: those are not run reliably on every platform's threads.)
	void thread_exit() override;

	void reload_all_scripts() override {}
	void reload_scripts(const Array &, bool) override {}
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;

	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool) override {}
	int32_t profiling_get_accumulated_data(ProfilingInfo *, int32_t) override { return 0; }
	int32_t profiling_get_frame_data(ProfilingInfo *, int32_t) override { return 0; }

	bool handles_global_class_type(const String &p_type) const override { return p_type == "VXScript"; }
	String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

	// ---- Editor ----------------------------------------------------------------------------------

	void get_comment_delimiters(List<String> *p_delimiters) const override;
	void get_doc_comment_delimiters(List<String> *p_delimiters) const override;
	void get_string_delimiters(List<String> *p_delimiters) const override;
	// A new script whose source is the template filled in for the class and base names.
	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const;
	bool is_using_templates() override { return true; }
	bool validate(const String &p_script, const String &p_path = String(), List<String> *r_functions = nullptr,
			List<ValidationError> *r_errors = nullptr, List<ValidationWarning> *r_warnings = nullptr,
			HashSet<int32_t> *r_safe_lines = nullptr) const override;
	Script *create_script() const override;
	bool has_named_classes() const override { return false; }
	bool supports_builtin_mode() const override { return true; }
	bool supports_documentation() const override { return true; }
	bool can_inherit_from_file() const override { return true; }
	int32_t find_function(const String &p_function, const String &p_code) const override;
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	Error complete_code(const String &, const String &, Object *, List<CodeCompletionOption> *, bool &, String &) override { return OK; }
	void auto_indent_code(String &p_code, int32_t p_from_line, int32_t p_to_line) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_public_functions(List<MethodInfo> *p_functions) const override;
	void get_public_constants(List<Pair<String, Variant>> *p_constants) const override;
	void get_public_annotations(List<MethodInfo> *p_annotations) const override;
	// The indentation unit the editing operations write.
	virtual String get_indent_string() const { return "\t"; }

	VXScriptLanguage();
	~VXScriptLanguage() override;
};

#pragma once
// Script languages and scripts whose behaviour comes from outside the engine's own code: a
// native extension that registers a class derived from ScriptLanguageExtension or
// ScriptExtension, or a script attached to such an object.
//
// Every ScriptLanguage and Script operation is a forwarder: it calls the virtual named like
// it with a leading underscore through the virtual-call routine (vxvirtual_call.h: the
// attached script first, then the extension's override, looked up once per object) and turns
// the answer into the engine's native records. Dictionaries with fixed text keys carry the
// structured answers; an entry that lacks a required key is reported and skipped.
//
// The virtuals of each class are listed once below (name and flags, in declaration order);
// the list makes the per-class declaration table and the per-object caches.
//
// Script instances: a Script hands the engine instances that the engine later deletes, so
// an answer to _instance_create or _placeholder_instance_create is taken only when it names
// an instance made through ScriptExtensionInstances (the extension interface's maker), never
// a bare integer. Anything else is refused and reported.
//
// Threads: the forwarders take no lock; what they share is the per-object caches and the
// per-class report-once flags (both atomic). ScriptExtensionInstances has its own lock.

#include "core/object/script.h"
#include "core/object/script_language.h"
#include "core/object/vxvirtual.h"

// Flags of the virtuals: required const, required, optional const, optional.
#define VX_FLAGS_RC (METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED | METHOD_FLAG_CONST)
#define VX_FLAGS_R (METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED)
#define VX_FLAGS_C (METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST)
#define VX_FLAGS_O (METHOD_FLAG_VIRTUAL)

#define SCRIPT_LANGUAGE_EXTENSION_VIRTUALS(X)          \
	X(_get_name, VX_FLAGS_RC)                          \
	X(_init, VX_FLAGS_R)                               \
	X(_get_type, VX_FLAGS_RC)                          \
	X(_get_extension, VX_FLAGS_RC)                     \
	X(_finish, VX_FLAGS_R)                             \
	X(_get_reserved_words, VX_FLAGS_RC)                \
	X(_is_control_flow_keyword, VX_FLAGS_RC)           \
	X(_get_comment_delimiters, VX_FLAGS_RC)            \
	X(_get_doc_comment_delimiters, VX_FLAGS_C)         \
	X(_get_string_delimiters, VX_FLAGS_RC)             \
	X(_make_template, VX_FLAGS_RC)                     \
	X(_get_built_in_templates, VX_FLAGS_RC)            \
	X(_is_using_templates, VX_FLAGS_R)                 \
	X(_validate, VX_FLAGS_RC)                          \
	X(_validate_path, VX_FLAGS_RC)                     \
	X(_create_script, VX_FLAGS_RC)                     \
	X(_has_named_classes, VX_FLAGS_RC)                 \
	X(_supports_builtin_mode, VX_FLAGS_RC)             \
	X(_supports_documentation, VX_FLAGS_RC)            \
	X(_can_inherit_from_file, VX_FLAGS_RC)             \
	X(_find_function, VX_FLAGS_RC)                     \
	X(_make_function, VX_FLAGS_RC)                     \
	X(_can_make_function, VX_FLAGS_RC)                 \
	X(_open_in_external_editor, VX_FLAGS_R)            \
	X(_overrides_external_editor, VX_FLAGS_R)          \
	X(_preferred_file_name_casing, VX_FLAGS_C)         \
	X(_complete_code, VX_FLAGS_RC)                     \
	X(_lookup_code, VX_FLAGS_RC)                       \
	X(_auto_indent_code, VX_FLAGS_RC)                  \
	X(_add_global_constant, VX_FLAGS_R)                \
	X(_add_named_global_constant, VX_FLAGS_R)          \
	X(_remove_named_global_constant, VX_FLAGS_R)       \
	X(_thread_enter, VX_FLAGS_R)                       \
	X(_thread_exit, VX_FLAGS_R)                        \
	X(_debug_get_error, VX_FLAGS_RC)                   \
	X(_debug_get_stack_level_count, VX_FLAGS_RC)       \
	X(_debug_get_stack_level_line, VX_FLAGS_RC)        \
	X(_debug_get_stack_level_function, VX_FLAGS_RC)    \
	X(_debug_get_stack_level_source, VX_FLAGS_RC)      \
	X(_debug_get_stack_level_locals, VX_FLAGS_R)       \
	X(_debug_get_stack_level_members, VX_FLAGS_R)      \
	X(_debug_get_stack_level_instance, VX_FLAGS_R)     \
	X(_debug_get_globals, VX_FLAGS_R)                  \
	X(_debug_parse_stack_level_expression, VX_FLAGS_R) \
	X(_debug_get_current_stack_info, VX_FLAGS_R)       \
	X(_reload_all_scripts, VX_FLAGS_R)                 \
	X(_reload_scripts, VX_FLAGS_R)                     \
	X(_reload_tool_script, VX_FLAGS_R)                 \
	X(_get_recognized_extensions, VX_FLAGS_RC)         \
	X(_get_public_functions, VX_FLAGS_RC)              \
	X(_get_public_constants, VX_FLAGS_RC)              \
	X(_get_public_annotations, VX_FLAGS_RC)            \
	X(_profiling_start, VX_FLAGS_R)                    \
	X(_profiling_stop, VX_FLAGS_R)                     \
	X(_profiling_set_save_native_calls, VX_FLAGS_R)    \
	X(_profiling_get_accumulated_data, VX_FLAGS_R)     \
	X(_profiling_get_frame_data, VX_FLAGS_R)           \
	X(_frame, VX_FLAGS_R)                              \
	X(_handles_global_class_type, VX_FLAGS_RC)         \
	X(_get_global_class_name, VX_FLAGS_RC)

// The Script operations this engine has; documentation and icon queries are the editor's.
#define SCRIPT_EXTENSION_VIRTUALS(X)                 \
	X(_editor_can_reload_from_file, VX_FLAGS_R)      \
	X(_placeholder_erased, VX_FLAGS_O)               \
	X(_can_instantiate, VX_FLAGS_RC)                 \
	X(_get_base_script, VX_FLAGS_RC)                 \
	X(_get_global_name, VX_FLAGS_RC)                 \
	X(_inherits_script, VX_FLAGS_RC)                 \
	X(_get_instance_base_type, VX_FLAGS_RC)          \
	X(_instance_create, VX_FLAGS_RC)                 \
	X(_placeholder_instance_create, VX_FLAGS_RC)     \
	X(_instance_has, VX_FLAGS_RC)                    \
	X(_has_source_code, VX_FLAGS_RC)                 \
	X(_get_source_code, VX_FLAGS_RC)                 \
	X(_set_source_code, VX_FLAGS_R)                  \
	X(_reload, VX_FLAGS_R)                           \
	X(_has_method, VX_FLAGS_RC)                      \
	X(_has_static_method, VX_FLAGS_RC)               \
	X(_get_script_method_argument_count, VX_FLAGS_C) \
	X(_get_method_info, VX_FLAGS_RC)                 \
	X(_is_tool, VX_FLAGS_RC)                         \
	X(_is_valid, VX_FLAGS_RC)                        \
	X(_is_abstract, VX_FLAGS_C)                      \
	X(_get_language, VX_FLAGS_RC)                    \
	X(_has_script_signal, VX_FLAGS_RC)               \
	X(_get_script_signal_list, VX_FLAGS_RC)          \
	X(_has_property_default_value, VX_FLAGS_RC)      \
	X(_get_property_default_value, VX_FLAGS_RC)      \
	X(_update_exports, VX_FLAGS_R)                   \
	X(_get_script_method_list, VX_FLAGS_RC)          \
	X(_get_script_property_list, VX_FLAGS_RC)        \
	X(_get_member_line, VX_FLAGS_RC)                 \
	X(_get_constants, VX_FLAGS_RC)                   \
	X(_get_members, VX_FLAGS_RC)                     \
	X(_is_placeholder_fallback_enabled, VX_FLAGS_RC) \
	X(_get_rpc_config, VX_FLAGS_RC)

#define VX_VIRTUAL_ENUM_ENTRY(m_name, m_flags) VX##m_name,

class ScriptLanguageExtension : public ScriptLanguage {
	VXCLASS(ScriptLanguageExtension, ScriptLanguage);

public:
	enum Virtual {
		SCRIPT_LANGUAGE_EXTENSION_VIRTUALS(VX_VIRTUAL_ENUM_ENTRY)
				VIRTUAL_COUNT,
	};
	// One row per virtual, in declaration order; the report-once flags live here.
	static VXVirtualDecl virtual_decls[VIRTUAL_COUNT];

	// What a code lookup found.
	enum LookupResultType {
		LOOKUP_RESULT_SCRIPT_LOCATION,
		LOOKUP_RESULT_CLASS,
		LOOKUP_RESULT_CLASS_CONSTANT,
		LOOKUP_RESULT_CLASS_PROPERTY,
		LOOKUP_RESULT_CLASS_METHOD,
		LOOKUP_RESULT_CLASS_SIGNAL,
		LOOKUP_RESULT_CLASS_ENUM,
		LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
		LOOKUP_RESULT_CLASS_ANNOTATION,
		LOOKUP_RESULT_LOCAL_CONSTANT,
		LOOKUP_RESULT_LOCAL_VARIABLE,
		LOOKUP_RESULT_MAX,
	};

private:
	mutable VXVirtualCache vx_caches[VIRTUAL_COUNT];
	mutable Ref<Script> created_script; // The newest create_script answer (see there).

protected:
	static void _bind_methods();

public:
	// The cache of one virtual of this object (tests look at the looked-up flags).
	VXVirtualCache &get_virtual_cache(Virtual p_virtual) const { return vx_caches[p_virtual]; }

	String get_name() const override;
	void init() override;
	String get_type() const override;
	String get_extension() const override;
	void finish() override;

	void get_reserved_words(List<String> *p_words) const override;
	bool is_control_flow_keyword(const String &p_keyword) const override;
	void get_comment_delimiters(List<String> *p_delimiters) const override;
	void get_doc_comment_delimiters(List<String> *p_delimiters) const override;
	void get_string_delimiters(List<String> *p_delimiters) const override;
	// The script the template text makes (not a ScriptLanguage operation of this engine).
	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const;
	Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) override;
	bool is_using_templates() override;
	bool validate(const String &p_script, const String &p_path = String(), List<String> *r_functions = nullptr,
			List<ValidationError> *r_errors = nullptr, List<ValidationWarning> *r_warnings = nullptr,
			HashSet<int32_t> *r_safe_lines = nullptr) const override;
	String validate_path(const String &p_path) const override;
	// A Script answer, else null; valid at least until the next call.
	Script *create_script() const override;
	bool has_named_classes() const override;
	bool supports_builtin_mode() const override;
	bool supports_documentation() const override;
	bool can_inherit_from_file() const override;
	int32_t find_function(const String &p_function, const String &p_code) const override;
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	bool can_make_function() const override;
	Error open_in_external_editor(const Ref<Script> &p_script, int32_t p_line, int32_t p_column) override;
	bool overrides_external_editor() override;
	ScriptNameCasing preferred_file_name_casing() const override;
	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override;
	Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) override;
	void auto_indent_code(String &p_code, int32_t p_from_line, int32_t p_to_line) const override;

	void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	void remove_named_global_constant(const StringName &p_name) override;

	void thread_enter() override;
	void thread_exit() override;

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

	void reload_all_scripts() override;
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;

	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_public_functions(List<MethodInfo> *p_functions) const override;
	void get_public_constants(List<Pair<String, Variant>> *p_constants) const override;
	void get_public_annotations(List<MethodInfo> *p_annotations) const override;

	void profiling_start() override;
	void profiling_stop() override;
	void profiling_set_save_native_calls(bool p_enable) override;
	// The count is kept within 0 and p_info_max whatever the language answers.
	int32_t profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int32_t p_info_max) override;
	int32_t profiling_get_frame_data(ProfilingInfo *p_info_arr, int32_t p_info_max) override;

	void frame() override;

	bool handles_global_class_type(const String &p_type) const override;
	String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

	ScriptLanguageExtension();
};

class ScriptExtension : public Script {
	VXCLASS(ScriptExtension, Script);

public:
	enum Virtual {
		SCRIPT_EXTENSION_VIRTUALS(VX_VIRTUAL_ENUM_ENTRY)
				VIRTUAL_COUNT,
	};
	static VXVirtualDecl virtual_decls[VIRTUAL_COUNT];

private:
	mutable VXVirtualCache vx_caches[VIRTUAL_COUNT];

public:
	VXVirtualCache &get_virtual_cache(Virtual p_virtual) const { return vx_caches[p_virtual]; }

	bool editor_can_reload_from_file() override;
	void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override;
	bool can_instantiate() const override;
	Ref<Script> get_base_script() const override;
	StringName get_global_name() const override;
	bool inherits_script(const Ref<Script> &p_script) const override;
	StringName get_instance_base_type() const override;
	// Only an instance made through ScriptExtensionInstances is taken; anything else is
	// refused with a report and gives null.
	ScriptInstance *instance_create(Object *p_this) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
	bool instance_has(const Object *p_this) const override;

	bool has_source_code() const override;
	String get_source_code() const override;
	void set_source_code(const String &p_code) override;
	Error reload(bool p_keep_state = false) override;

	bool has_method(const StringName &p_method) const override;
	bool has_static_method(const StringName &p_method) const override;
	int32_t get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	MethodInfo get_method_info(const StringName &p_method) const override;

	bool is_tool() const override;
	bool is_valid() const override;
	bool is_abstract() const override;
	ScriptLanguage *get_language() const override;

	bool has_script_signal(const StringName &p_signal) const override;
	void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	bool has_property_default_value(const StringName &p_property, Variant &r_value) const override;
	void update_exports() override;
	void get_script_method_list(List<MethodInfo> *r_methods) const override;
	void get_script_property_list(List<PropertyInfo> *r_properties) const override;
	int32_t get_member_line(const StringName &p_member) const override;
	void get_constants(HashMap<StringName, Variant> *r_constants) override;
	void get_members(HashSet<StringName> *r_members) override;
	bool is_placeholder_fallback_enabled() const override;
	Variant get_rpc_config() const override;

	ScriptExtension();
};

// The maker of script instances for extensions: an extension hands the engine a new instance
// by offering it here and answering _instance_create with the address it gets back. The
// engine takes an instance over only through claim, so an address that was never offered, or
// was already claimed, can never become an instance the engine later deletes.
class ScriptExtensionInstances {
public:
	// Takes ownership of a new instance until it is claimed; answers its address.
	static uint64_t offer(ScriptInstance *p_instance);
	// The offered instance at the address, handed over to the caller (with p_placeholder,
	// only a placeholder instance); null, reported from p_function, for anything else.
	static ScriptInstance *claim(uint64_t p_address, bool p_placeholder, const char *p_function);
	// How many offered instances wait to be claimed.
	static int32_t pending_count();
	// Deletes the instances never claimed (at shutdown, or after a failed creation).
	static void clear();
};

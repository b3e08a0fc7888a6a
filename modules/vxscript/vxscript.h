#pragma once
// VXScript: the compiled class of one script file or of one inner class declared in it. It is
// the Script resource objects get attached, and the record the interpreter and the instances
// read: member slots, static variables, constants, signals, compiled functions, inner
// classes, the native class and base script it extends, and the objects that carry it.
//
// The compiler fills the record during reload and `clear` empties it; running code only
// reads it. The record lives in this header; its code is split by concern:
//   vxscript.cpp           the Script queries, paths and inner-class lookup
//   vxscript_instancing.cpp instances, "new", static calls, the script object's properties
//   vxscript_teardown.cpp  clear, dependencies, function handles, destruction
//
// The class also fills the interpreter's runtime seam (VXScriptRuntimeClass), so the
// interpreter keeps calling through those few virtuals and never sees this record.
//
// Threads: `instances`, the language's live-script list and `pending_states` are guarded by the language
// mutex; `updatable_func_ptrs` by its own recursive mutex. The rest is written by reload,
// the compiler and clear, and read without a lock by running scripts.

#include "modules/vxscript/vxscript_data_type.h"
#include "modules/vxscript/vxscript_native_class.h"
#include "modules/vxscript/vxscript_runtime_seam.h"

#include "core/object/script.h"
#include "core/os/mutex.h"
#include "core/templates/list.h"
#include "core/templates/rb_set.h"
#include "core/templates/self_list.h"

class VXScriptFunction;
class VXScriptInstance;

class VXScript : public Script, public VXScriptRuntimeClass {
	VXCLASS(VXScript, Script);

public:
	// One member variable or static variable.
	struct MemberInfo {
		int32_t index = 0; // Slot in the instance's members, or in static_variables.
		StringName setter;
		StringName getter;
		VXScriptDataType data_type;
		PropertyInfo property_info;
	};

	struct LambdaInfo {
		int32_t capture_count = 0;
		bool use_self = false;
	};

	// A handle to one of a script's functions held by something that outlives the call that
	// made it (a lambda callable): nulled when the script is cleared, redirected when it is
	// recompiled, so a holder never reaches a deleted function.
	class UpdatableFuncPtr {
		friend class VXScript;

		VXScriptFunction *function = nullptr;
		VXScript *script = nullptr;
		List<UpdatableFuncPtr *>::Element *list_link = nullptr;

	public:
		VXScriptFunction *get() const { return function; }
		VXScriptFunction *operator->() const { return function; }
		explicit UpdatableFuncPtr(VXScriptFunction *p_function);
		~UpdatableFuncPtr();
		UpdatableFuncPtr(const UpdatableFuncPtr &) = delete;
		UpdatableFuncPtr &operator=(const UpdatableFuncPtr &) = delete;
	};

	// What one teardown gathers: the functions to delete and the scripts to keep alive until
	// it ends.
	struct ClearData {
		RBSet<VXScriptFunction *> functions;
		RBSet<Ref<Script>> scripts;
	};

	bool tool = false;
	bool valid = false;
	bool reloading = false;
	Ref<VXScriptNativeClass> native;
	Ref<VXScript> base;
	VXScript *base_ptr = nullptr;
	VXScript *outer_class = nullptr;

	// Every member of this class and of its script bases; own_members are those it declares.
	HashMap<StringName, MemberInfo> member_indices;
	HashSet<StringName> own_members;
	// This class's own static variables; their values are VXScriptRuntimeClass::static_variables.
	HashMap<StringName, MemberInfo> static_variable_indices;
	HashMap<StringName, Variant> constants;
	HashMap<StringName, VXScriptFunction *> member_functions; // Owned.
	HashMap<StringName, Ref<VXScript>> subclasses;
	HashMap<StringName, MethodInfo> signals;
	Dictionary rpc_config;
	HashMap<VXScriptFunction *, LambdaInfo> lambda_info;

	VXScriptFunction *initializer = nullptr;		  // The cached constructor; never owned.
	VXScriptFunction *implicit_initializer = nullptr; // Owned.
	VXScriptFunction *implicit_ready = nullptr;		  // Owned.
	VXScriptFunction *static_initializer = nullptr;	  // Owned.

	RBSet<Object *> instances; // Guarded by the language mutex.
	bool destructing = false;
	bool clearing = false;

	String source;
	Vector<uint8_t> token_stream;
	String path;
	bool path_valid = false;
	StringName local_name;
	StringName global_name;
	String fully_qualified_name;
	String icon_path;
	SelfList<VXScript> live_scripts_link{ this };

	// Script.
	bool can_instantiate() const override { return valid; }
	Ref<Script> get_base_script() const override;
	StringName get_global_name() const override { return global_name; }
	bool inherits_script(const Ref<Script> &p_script) const override;
	StringName get_instance_base_type() const override;
	ScriptInstance *instance_create(Object *p_this) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *) override { return nullptr; }
	bool instance_has(const Object *p_this) const override;
	bool has_source_code() const override { return !source.is_empty(); }
	String get_source_code() const override { return source; }
	void set_source_code(const String &p_code) override;
	Error reload(bool p_keep_state = false) override;
	bool has_method(const StringName &p_method) const override { return member_functions.has(p_method); }
	bool has_static_method(const StringName &p_method) const override;
	int32_t get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	MethodInfo get_method_info(const StringName &p_method) const override;
	bool is_tool() const override { return tool; }
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override;
	bool has_script_signal(const StringName &p_signal) const override;
	void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	bool has_property_default_value(const StringName &, Variant &) const override { return false; }
	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *r_methods) const override { collect_script_methods(*r_methods, true); }
	void get_script_property_list(List<PropertyInfo> *r_properties) const override { collect_script_properties(*r_properties, true); }
	int32_t get_member_line(const StringName &) const override { return -1; }
	void get_constants(HashMap<StringName, Variant> *r_constants) override;
	void get_members(HashSet<StringName> *r_members) override;
	bool is_placeholder_fallback_enabled() const override { return false; }
	Variant get_rpc_config() const override { return rpc_config; }
	String get_save_class() const override { return "Script"; }

	// Static calls on the script object; other names go to its bound methods ("new").
	Variant call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	// The runtime seam.
	Object *get_runtime_object() override { return this; }
	VXScriptRuntimeClass *get_runtime_base() const override { return base_ptr; }
	VXScriptFunction *get_runtime_member_function(const StringName &p_name) const override;
	StringName get_runtime_native_class() const override { return get_instance_base_type(); }

	// Record queries.
	const VXScriptDataType &get_member_type(const StringName &p_member) const;
	void set_path(const String &p_path, bool p_take_over = false) override;
	String get_script_path() const;
	String get_debug_path() const;
	static String canonicalize_path(const String &p_path);
	VXScript *find_class(const String &p_qualified_name);
	bool has_class(const VXScript *p_script);
	// Gives typed static variables the empty value of their type; the compiler's last step.
	void init_static_defaults();
	void collect_script_methods(List<MethodInfo> &r_list, bool p_include_base) const;
	void collect_script_properties(List<PropertyInfo> &r_list, bool p_include_base) const;

	// Instancing.
	Variant _new(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);
	VXScriptInstance *_create_instance(const Variant **p_args, int32_t p_argcount, Object *p_owner, Callable::CallError &r_error);
	static VXScriptFunction *find_constructor(VXScript *p_script);

	// Reload. The parser, analyser and compiler that turn source into this record come
	// later; until then `compiler` stands for all three, and reload without one leaves the
	// record as it was built and answers ERR_UNAVAILABLE. On failure it fills r_error and
	// r_line and answers ERR_PARSE_ERROR or ERR_COMPILATION_FAILED.
	typedef Error (*Compiler)(VXScript *p_script, bool p_keep_state, String &r_error, int32_t &r_line);
	static Compiler compiler;
	// Runs the static initialisers of this class, then of its inner classes.
	Error run_static_initializers();
	// Reads a script text file into `source` and takes its path; compiles nothing. Scripts
	// built into another resource have no file: their paths are accepted as they are.
	Error load_source_code(const String &p_path);
	// Stores the bytes of a compiled script file, which reload then parses instead of text.
	void set_token_stream_source(const Vector<uint8_t> &p_bytes) { token_stream = p_bytes; }

	// Teardown.
	void clear(ClearData *p_clear_data = nullptr);
	RBSet<VXScript *> get_dependencies();
	HashMap<VXScript *, RBSet<VXScript *>> get_all_dependencies();
	RBSet<VXScript *> get_must_clear_dependencies();
	// Points every handle at the function that replaces its own; unmapped handles go null.
	void replace_updatable_func_ptrs(const HashMap<VXScriptFunction *, VXScriptFunction *> &p_replacements);
	int32_t get_updatable_func_ptr_count();

	// The language the scripts answer with: the language singleton, which sets and clears it;
	// null while there is none.
	static ScriptLanguage *language;
	// The interpreter's hooks from objects to these classes and instances; installed by the
	// first VXScript made.
	static void install_runtime_hooks();

	VXScript();
	~VXScript() override;

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_value) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

private:
	friend class VXScriptInstance;

	List<UpdatableFuncPtr *> updatable_func_ptrs;
	Mutex updatable_func_ptrs_mutex; // Recursive.

	static void _super_implicit_constructor(VXScript *p_script, VXScriptInstance *p_instance, Callable::CallError &r_error);
	// Undoes an instance whose initialisers or constructor failed.
	void _abandon_instance(VXScriptInstance *p_instance, Object *p_owner);
	void _collect_dependencies(RBSet<VXScript *> &p_dependencies, const VXScript *p_except);
	void _collect_function_dependencies(VXScriptFunction *p_func, RBSet<VXScript *> &p_dependencies, const VXScript *p_except);
	void _save_orphaned_subclasses(ClearData *p_clear_data);
};

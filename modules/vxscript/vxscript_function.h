#pragma once
// The compiled form of one script function, and its interpreter entry.
//
// The record holds the instruction words (vxscript_opcodes.h) with the side tables they
// index: constants, names, and the pre-resolved validated Variant operations and method binds
// that let statically typed code skip every lookup by name. Each table exists twice: as an
// owned Vector, and as a count with a raw pointer cached once the record is finished
// (`cache_tables`), so that the interpreter reaches an entry with one load and never touches
// copy-on-write machinery. The interpreter trusts the compiler for table indices, addresses
// and jump targets; debug builds assert them.
//
// One run builds its frame on the calling thread's machine stack: three fixed slots (self,
// class, nil), the arguments, the locals and temporaries, then the instruction-argument
// pointers that argument-list instructions fill. A run suspended by an await keeps the same
// block in a SavedFrame (vxscript_function_state.h).

#include "modules/vxscript/vxscript_data_type.h"
#include "modules/vxscript/vxscript_runtime_seam.h"

#include "core/object/property_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"
#include "core/templates/self_list.h"
#include "core/variant/callable.h"

class MethodBind;
class VXScriptFunctionState;

// A utility function of the script language itself (not of Variant).
typedef void (*VXScriptUtilityFunctionPtr)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

class VXScriptFunction {
public:
	// A local's scope event, recorded for the debugger when it is active at compile time.
	struct StackDebug {
		int32_t line = 0;
		int32_t pos = 0;	// Frame slot; locals start at ADDR_FIXED_SLOTS.
		bool added = false; // True: comes into scope; false: leaves it.
		StringName identifier;
	};

	// The frame of a run suspended by an await (vxscript_function_state.h).
	struct SavedFrame {
		VXScriptRuntimeClass *script = nullptr;
		VXScriptRuntimeInstance *instance = nullptr; // Null for a run without instance.
		// The frame block, laid out as a live frame; slots 3 and up hold the saved values.
		Vector<uint8_t> stack;
		int32_t stack_size = 0; // Variant slots; 0 once the saved values are destroyed.
		uint32_t alloca_size = 0;
		int32_t ip = 0;
		int32_t line = 0;
		int32_t defaulted_args = 0;
		Variant result; // The value the run resumes with.

		// The buffer holds live Variants laid out as bytes: a copy would share them unowned.
		SavedFrame() = default;
		SavedFrame(const SavedFrame &) = delete;
		SavedFrame &operator=(const SavedFrame &) = delete;
	};

	// The error that stopped the last run on this thread that stopped, kept for the debugger:
	// runs end silently, so this is the one place the text survives.
	struct RuntimeError {
		String text;
		StringName function;
		StringName source;
		int32_t line = 0;
	};

	StringName name = StringName("<anonymous>");
	StringName source; // Path of the script that defines the function.
	bool is_static = false;
	Vector<VXScriptDataType> argument_types;
	VXScriptDataType return_type;
	MethodInfo method_info;
	Variant rpc_config;
	VXScriptRuntimeClass *script = nullptr; // The class the function belongs to; not counted.
	int32_t initial_line = 0;
	int32_t argument_count = 0;
	int32_t stack_size = ADDR_FIXED_SLOTS_COUNT; // Variant slots: 3 fixed + locals + temporaries.
	int32_t instruction_args_size = 0;			 // Largest argument list of any instruction.
	// Membership in the language's list of live functions.
	SelfList<VXScriptFunction> function_list{ this };
	Variant nil;
	// Slots that hold typed temporaries: set to the empty value of their type at each start.
	HashMap<int32_t, Variant::Type> temporary_slots;
	List<StackDebug> stack_debug;

	Vector<int32_t> code; // Ends with OPCODE_END.
	// Entry points for OPCODE_JUMP_TO_DEFAULT_ARGUMENT: one more than the optional parameters.
	Vector<int32_t> default_arguments;
	Vector<Variant> constants;
	Vector<StringName> global_names;
	Vector<Variant::ValidatedOperatorEvaluator> operator_funcs;
	Vector<Variant::ValidatedSetter> setters;
	Vector<Variant::ValidatedGetter> getters;
	Vector<Variant::ValidatedKeyedSetter> keyed_setters;
	Vector<Variant::ValidatedKeyedGetter> keyed_getters;
	Vector<Variant::ValidatedIndexedSetter> indexed_setters;
	Vector<Variant::ValidatedIndexedGetter> indexed_getters;
	Vector<Variant::ValidatedBuiltInMethod> builtin_methods;
	Vector<Variant::ValidatedConstructor> constructors;
	Vector<Variant::ValidatedUtilityCall> utilities;
	Vector<VXScriptUtilityFunctionPtr> language_utilities;
	Vector<MethodBind *> methods;
	Vector<VXScriptFunction *> lambdas; // Owned.

	// The cached counts and first elements the interpreter reads (set by cache_tables).
	int32_t _code_size = 0;
	int32_t _default_arg_count = 0;
	int32_t _constant_count = 0;
	int32_t _global_names_count = 0;
	int32_t _operator_funcs_count = 0;
	int32_t _setters_count = 0;
	int32_t _getters_count = 0;
	int32_t _keyed_setters_count = 0;
	int32_t _keyed_getters_count = 0;
	int32_t _indexed_setters_count = 0;
	int32_t _indexed_getters_count = 0;
	int32_t _builtin_methods_count = 0;
	int32_t _constructors_count = 0;
	int32_t _utilities_count = 0;
	int32_t _language_utilities_count = 0;
	int32_t _methods_count = 0;
	int32_t _lambdas_count = 0;
	int32_t _slot_types_count = 0;

	int32_t *_code_ptr = nullptr; // Writable: the operator cache fills its own words.
	const int32_t *_default_arg_ptr = nullptr;
	Variant *_constants_ptr = nullptr;
	const StringName *_global_names_ptr = nullptr;
	const Variant::ValidatedOperatorEvaluator *_operator_funcs_ptr = nullptr;
	const Variant::ValidatedSetter *_setters_ptr = nullptr;
	const Variant::ValidatedGetter *_getters_ptr = nullptr;
	const Variant::ValidatedKeyedSetter *_keyed_setters_ptr = nullptr;
	const Variant::ValidatedKeyedGetter *_keyed_getters_ptr = nullptr;
	const Variant::ValidatedIndexedSetter *_indexed_setters_ptr = nullptr;
	const Variant::ValidatedIndexedGetter *_indexed_getters_ptr = nullptr;
	const Variant::ValidatedBuiltInMethod *_builtin_methods_ptr = nullptr;
	const Variant::ValidatedConstructor *_constructors_ptr = nullptr;
	const Variant::ValidatedUtilityCall *_utilities_ptr = nullptr;
	const VXScriptUtilityFunctionPtr *_language_utilities_ptr = nullptr;
	MethodBind *const *_methods_ptr = nullptr;
	VXScriptFunction *const *_lambdas_ptr = nullptr;
	// The Variant type each frame slot starts a run with: nil, or the type of the typed
	// temporary it holds; one byte per slot, so that entry is one pass without a lookup.
	Vector<uint8_t> _slot_types;
	const uint8_t *_slot_types_ptr = nullptr;
	// When every slot starts as nil, a bool, an int or a float (values that own nothing), a
	// frame's start values as a block the entry copies bit for bit; empty otherwise.
	Vector<Variant> _slot_start_values;
	const Variant *_slot_start_values_ptr = nullptr;
	// One call-site cache per entry of global_names, for the calls by name that use it: the
	// sites of one name in one function resolve alike (sized by cache_tables).
	VXScriptCallSite *_call_sites = nullptr;

	// Caches every table's count and first element; the last step of building a record.
	// The code is made unique here, so that the operator cache never writes a shared copy.
	void cache_tables();

	// Runs the function. With a saved frame it continues a suspended run, and the instance,
	// arguments and count are ignored. Argument-count and argument-type failures are reported
	// through r_err (the body does not run); runtime errors end the run silently
	// (get_last_runtime_error).
	Variant call(VXScriptRuntimeInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, SavedFrame *p_state = nullptr);

	// The live locals just before p_line, in declaration order, with the slot of each
	// innermost declaration; appended to r_stackvars.
	void debug_get_stack_member_state(int32_t p_line, List<Pair<StringName, int32_t>> *r_stackvars) const;

	static Variant _get_default_variant_for_data_type(const VXScriptDataType &p_data_type);
	// The text of a failed call made by the interpreter, for its runtime errors.
	static String _get_call_error(const String &p_where, const Variant **p_argptrs, const Variant &p_ret, const Callable::CallError &p_err);

	static const RuntimeError &get_last_runtime_error();
	static void clear_last_runtime_error();

	// Runs deeper than this on one thread return their default value without running.
	static constexpr int32_t MAX_CALL_DEPTH = 2048;
	// Nor does a run start once the runs nested on its thread have taken this much machine
	// stack; raise it only where every thread that runs scripts has the stack for it.
	static constexpr uint32_t DEFAULT_MAX_STACK_BYTES = 768 * 1024;
	static void set_max_stack_bytes(uint32_t p_bytes);
	static uint32_t get_max_stack_bytes();

	VXScriptFunction();
	~VXScriptFunction();
	VXScriptFunction(const VXScriptFunction &) = delete;
	VXScriptFunction &operator=(const VXScriptFunction &) = delete;

private:
	static constexpr int32_t ADDR_FIXED_SLOTS_COUNT = 3;
};

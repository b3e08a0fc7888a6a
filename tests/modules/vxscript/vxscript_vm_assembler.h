#pragma once
// A small assembler for the interpreter's tests, until the compiler writes functions: it
// appends instructions in the byte-code's own forms, keeps the constant and name tables, and
// finishes the record the way the generator does (OPCODE_END last, frame sizes, cached
// tables). Plus the script class and instance that the tests run functions on.

#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_opcodes.h"

#include "core/object/ref_counted.h"
#include "core/variant/array.h"

#include <initializer_list>
#include <vector>

namespace vxscript_test {

constexpr int32_t SELF = vxscript_address(ADDR_TYPE_STACK, ADDR_STACK_SELF);
constexpr int32_t CLASS = vxscript_address(ADDR_TYPE_STACK, ADDR_STACK_CLASS);
constexpr int32_t NIL = vxscript_address(ADDR_TYPE_STACK, ADDR_STACK_NIL);

// Local i (parameters first) lives in frame slot 3 + i.
constexpr int32_t local(int32_t p_index) {
	return vxscript_address(ADDR_TYPE_STACK, ADDR_FIXED_SLOTS + p_index);
}
constexpr int32_t member(int32_t p_index) {
	return vxscript_address(ADDR_TYPE_MEMBER, p_index);
}

class Assembler {
public:
	// p_locals counts every slot after the fixed three: parameters, locals and temporaries.
	explicit Assembler(int32_t p_locals = 0) :
		locals(p_locals) {
		function = memnew(VXScriptFunction);
		function->name = StringName("test_function");
		function->source = StringName("res://test.vx");
	}
	~Assembler() {
		if (function != nullptr) {
			memdelete(function);
		}
	}
	Assembler(const Assembler &) = delete;
	Assembler &operator=(const Assembler &) = delete;

	// A constant's address; equal values share one entry.
	int32_t constant(const Variant &p_value) {
		for (int32_t i = 0; i < function->constants.size(); i++) {
			if (function->constants[i].get_type() == p_value.get_type() && function->constants[i] == p_value) {
				return vxscript_address(ADDR_TYPE_CONSTANT, i);
			}
		}
		function->constants.push_back(p_value);
		return vxscript_address(ADDR_TYPE_CONSTANT, function->constants.size() - 1);
	}
	int32_t name(const StringName &p_name) {
		const int64_t found = function->global_names.find(p_name);
		if (found >= 0) {
			return int32_t(found);
		}
		function->global_names.push_back(p_name);
		return function->global_names.size() - 1;
	}
	template <typename T>
	static int32_t add_entry(Vector<T> &r_table, T p_entry) {
		r_table.push_back(p_entry);
		return r_table.size() - 1;
	}

	// Appends an instruction: the opcode and its words as given.
	Assembler &op(int32_t p_opcode, std::initializer_list<int32_t> p_words = {}) {
		function->code.push_back(p_opcode);
		for (int32_t word : p_words) {
			function->code.push_back(word);
		}
		return *this;
	}
	// An argument-list instruction: the opcode, n, the n addresses, then the tail.
	Assembler &op_list(int32_t p_opcode, const std::vector<int32_t> &p_addresses, std::initializer_list<int32_t> p_tail) {
		function->code.push_back(p_opcode);
		function->code.push_back(int32_t(p_addresses.size()));
		for (int32_t word : p_addresses) {
			function->code.push_back(word);
		}
		for (int32_t word : p_tail) {
			function->code.push_back(word);
		}
		function->instruction_args_size = std::max(function->instruction_args_size, int32_t(p_addresses.size()));
		return *this;
	}
	// The untyped operator with its four empty cache words.
	Assembler &op_operator(Variant::Operator p_op, int32_t p_a, int32_t p_b, int32_t p_dst) {
		return op(OPCODE_OPERATOR, { p_a, p_b, p_dst, int32_t(p_op), 0, 0, 0, 0 });
	}
	// Where the next instruction starts.
	int32_t here() const { return function->code.size(); }
	void patch(int32_t p_position, int32_t p_value) { function->code.write[p_position] = p_value; }

	void add_parameter(const VXScriptDataType &p_type = VXScriptDataType()) {
		function->argument_types.push_back(p_type);
		function->argument_count++;
	}

	// Ends the code and caches the tables; the record stays the assembler's.
	VXScriptFunction *finish() {
		function->code.push_back(OPCODE_END);
		function->stack_size = ADDR_FIXED_SLOTS + locals;
		function->cache_tables();
		return function;
	}
	VXScriptFunction *get() const { return function; }
	// Gives the record away (to a script class that owns its functions).
	VXScriptFunction *release() {
		VXScriptFunction *out = function;
		function = nullptr;
		return out;
	}

private:
	VXScriptFunction *function = nullptr;
	int32_t locals = 0;
};

// The script class the tests run functions under: an object for the class slot, bases, and
// member functions by name (owned).
class TestScriptObject : public RefCounted {
	VXCLASS(TestScriptObject, RefCounted);
};

class TestScriptClass : public VXScriptRuntimeClass {
public:
	Ref<TestScriptObject> object;
	TestScriptClass *base = nullptr;
	HashMap<StringName, VXScriptFunction *> functions;
	StringName native_class = StringName("Object");

	TestScriptClass() { object.instantiate(); }
	~TestScriptClass() override {
		VXScriptFunctionState::clear_pending_states(pending_states);
		for (const auto &E : functions) {
			memdelete(E.value);
		}
	}
	Object *get_runtime_object() override { return object.ptr(); }
	VXScriptRuntimeClass *get_runtime_base() const override { return base; }
	VXScriptFunction *get_runtime_member_function(const StringName &p_name) const override {
		VXScriptFunction *const *found = functions.getptr(p_name);
		return found != nullptr ? *found : nullptr;
	}
	StringName get_runtime_native_class() const override { return native_class; }
};

class TestScriptInstance : public VXScriptRuntimeInstance {
public:
	Object *owner = nullptr;
	TestScriptClass *script = nullptr;

	~TestScriptInstance() override { VXScriptFunctionState::clear_pending_states(pending_states); }
	Object *get_runtime_owner() const override { return owner; }
	VXScriptRuntimeClass *get_runtime_script() const override { return script; }
};

inline Array array_of(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

// Runs a finished function without instance on the given values.
inline Variant run(VXScriptFunction *p_function, std::initializer_list<Variant> p_args = {}, Callable::CallError *r_error = nullptr, VXScriptRuntimeInstance *p_instance = nullptr) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Callable::CallError error;
	Variant result = p_function->call(p_instance, pointers.data(), int(pointers.size()), error);
	if (r_error != nullptr) {
		*r_error = error;
	}
	return result;
}

} // namespace vxscript_test

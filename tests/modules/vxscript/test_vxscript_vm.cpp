// The interpreter loop on hand-assembled functions: entry (argument checks and conversions),
// assignments, operators with their cache, jumps, returns, calls, constructions, type
// adjustment and runtime errors.

#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vxscript_test;

namespace {

// Assembles one short function per case, runs it and checks what comes back. An `Assembler`
// collects the opcodes, `finish()` gives the function, and `run()` calls it without an instance;
// tests that need members or self call the function with a `TestScriptInstance`. Failures show in
// two places: arguments refused at entry are reported in the CallError, while an error in the
// middle of a run is kept as the last runtime error and the caller gets a default value. That
// record outlasts a run, so tests clear it before a run they expect to fail.
class VMCounter : public Object {
	VXCLASS(VMCounter, Object);

public:
	int64_t total = 0;
	// Returns the running total, so both the result and `total` show which calls really ran.
	int64_t add(int64_t p_value) {
		total += p_value;
		return total;
	}

protected:
	// The binding is what lets ClassDB find `add` by name for the method bind calls.
	static void _bind_methods() { ClassDB::bind_method("add", &VMCounter::add); }
};

// A function of one untyped parameter that returns `param <op> constant` through the
// untyped, self-caching operator.
struct OperatorFunction {
	// Two local slots: the parameter and the result.
	Assembler a{ 2 };
	OperatorFunction(Variant::Operator p_op, const Variant &p_right) {
		a.add_parameter();
		a.op_operator(p_op, local(0), a.constant(p_right), local(1));
		a.op(OPCODE_RETURN, { local(1) });
		a.finish();
	}
	// Valid because the operator is the first instruction: the offset counts from the start of the
	// code. Word 0 of the cache is the signature of the operand types, word 1 the result type.
	const int32_t *cache() const { return a.get()->_code_ptr + VXSCRIPT_OPERATOR_SIGNATURE_WORD; }
};

} // namespace

TEST(VXScriptVM, FunctionWithoutCodeReturnsItsTypesDefault) {
	VXScriptFunction empty;
	empty.return_type = VXScriptDataType::make_builtin(Variant::INT);
	Callable::CallError error;
	// A value that a run would not set by itself, to see whether the call touches the record.
	error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	const Variant result = empty.call(nullptr, nullptr, 0, error);
	EXPECT_EQ(result.get_type(), Variant::INT);
	// The caller's record is left as it was.
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

TEST(VXScriptVM, SmallestFrameHoldsTheFixedSlots) {
	Assembler a;
	// CLASS is one of the fixed slots. This function has no script, so the slot holds nil.
	a.op(OPCODE_RETURN, { CLASS });
	VXScriptFunction *f = a.finish();
	// No locals were asked for, so the frame is just the three fixed slots.
	EXPECT_EQ(f->stack_size, 3);
	EXPECT_EQ(f->instruction_args_size, 0);
	EXPECT_EQ(run(f).get_type(), Variant::NIL);
}

TEST(VXScriptVM, ArgumentCountErrorsReturnTheDefault) {
	Assembler a(1);
	a.add_parameter(VXScriptDataType::make_builtin(Variant::INT));
	a.get()->return_type = VXScriptDataType::make_builtin(Variant::ARRAY);
	// The element type is set too, because the default for a typed array must be typed and not
	// just any empty Array.
	a.get()->return_type.set_container_element_type(0, VXScriptDataType::make_builtin(Variant::INT));
	a.op(OPCODE_RETURN, { local(0) });
	VXScriptFunction *f = a.finish();

	Callable::CallError error;
	// Two arguments for one parameter: the code does not run, `expected` holds the permitted
	// count, and the result is the empty Array of int.
	const Variant too_many = run(f, { 1, 2 }, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	ASSERT_EQ(too_many.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(too_many).get_typed_builtin(), uint32_t(Variant::INT));

	run(f, {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
}

// Parameters (a, b = 1, c = 2): the entry table jumps over the defaults the caller gave.
TEST(VXScriptVM, DefaultArgumentsRunOnlyForOmittedParameters) {
	// Three parameters and one slot for the resulting array.
	Assembler a(4);
	for (int i = 0; i < 3; i++) {
		a.add_parameter();
	}
	VXScriptFunction *f = a.get();
	// Its targets come from `default_arguments`, filled in below once the positions are known.
	a.op(OPCODE_JUMP_TO_DEFAULT_ARGUMENT);
	// The blocks fall through: entering at `assign_b` also runs `assign_c`, while entering at
	// `assign_c` skips the default of b.
	const int32_t assign_b = a.here();
	a.op(OPCODE_ASSIGN, { local(1), a.constant(1) });
	const int32_t assign_c = a.here();
	a.op(OPCODE_ASSIGN, { local(2), a.constant(2) });
	const int32_t body = a.here();
	a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(0), local(1), local(2), local(3) }, { 3 });
	a.op(OPCODE_RETURN, { local(3) });
	// Entry [k] is taken when k arguments were omitted.
	f->default_arguments = Vector<int32_t>{ body, assign_c, assign_b };
	a.finish();

	// One argument given, two omitted: entry [2] is `assign_b`, so b becomes 1 and c becomes 2.
	// With two given, entry [1] sets c alone; with three, entry [0] goes straight to the body.
	EXPECT_EQ(run(f, { 10 }), Variant(array_of({ 10, 1, 2 })));
	EXPECT_EQ(run(f, { 10, 20 }), Variant(array_of({ 10, 20, 2 })));
	EXPECT_EQ(run(f, { 10, 20, 30 }), Variant(array_of({ 10, 20, 30 })));
}

TEST(VXScriptVM, TypedParametersConvertOrRefuse) {
	Assembler a(1);
	a.add_parameter(VXScriptDataType::make_builtin(Variant::FLOAT));
	a.op(OPCODE_RETURN, { local(0) });
	VXScriptFunction *f = a.finish();

	Callable::CallError error;
	// The int 3 is converted at entry, so the code already finds the float 3.0 in its slot.
	const Variant converted = run(f, { 3 }, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(converted.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(converted), 3.0);

	run(f, { String("x") }, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	// The index of the refused argument, counted from 0; `expected` holds the parameter's type
	// here, not a count.
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, int32_t(Variant::FLOAT));
}

// Element types compare exactly, even with conversion allowed: an untyped Array is refused.
TEST(VXScriptVM, TypedArrayParameterNeedsItsElementType) {
	Assembler a(2);
	// An untyped parameter in front, so that the error index must be 1 and cannot be right by
	// accident.
	a.add_parameter();
	VXScriptDataType int_array = VXScriptDataType::make_builtin(Variant::ARRAY);
	int_array.set_container_element_type(0, VXScriptDataType::make_builtin(Variant::INT));
	a.add_parameter(int_array);
	a.op(OPCODE_RETURN, { local(1) });
	VXScriptFunction *f = a.finish();
	Callable::CallError error;
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	EXPECT_EQ(run(f, { 0, ints }, &error), Variant(ints));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

	// The contents would fit, but `array_of` makes an untyped Array and the elements are not
	// looked at.
	run(f, { 0, array_of({ 1 }) }, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(error.expected, int32_t(Variant::ARRAY));
}

TEST(VXScriptVM, AssignmentsAndTypedAssignments) {
	Assembler a(4);
	a.add_parameter();
	a.op(OPCODE_ASSIGN_TRUE, { local(1) });
	a.op(OPCODE_ASSIGN_FALSE, { local(2) });
	// The untyped 7 is converted on its way into the slot and arrives as 7.0.
	a.op(OPCODE_ASSIGN_TYPED_BUILTIN, { local(3), local(0), Variant::FLOAT });
	a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(1), local(2), local(3), local(0) }, { 3 });
	// The slot is emptied after the array was built. `result[0]` must still be true, because the
	// array holds the value and not the slot.
	a.op(OPCODE_ASSIGN_NULL, { local(1) });
	a.op(OPCODE_RETURN, { local(0) });
	VXScriptFunction *f = a.finish();
	const Array result = run(f, { 7 });
	ASSERT_EQ(result.size(), 3);
	EXPECT_EQ(result[0], Variant(true));
	EXPECT_EQ(result[1], Variant(false));
	EXPECT_EQ(result[2].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(result[2]), 7.0);
}

TEST(VXScriptVM, TypedArrayAssignmentStopsOnAnotherElementType) {
	Assembler a(2);
	a.add_parameter();
	// Sets the line that a later runtime error reports; the last check of this test reads it back.
	a.op(OPCODE_LINE, { 12 });
	// The element type is given in three parts: the script (NIL for none), the builtin type, and
	// the class name, empty here.
	a.op(OPCODE_ASSIGN_TYPED_ARRAY, { local(1), local(0), NIL, Variant::INT, a.name(StringName()) });
	// A fixed text, so the result tells whether the run got past the assignment.
	a.op(OPCODE_RETURN, { a.constant(String("reached")) });
	VXScriptFunction *f = a.finish();

	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_EQ(run(f, { ints }), Variant(String("reached")));

	VXScriptFunction::clear_last_runtime_error();
	// An untyped empty Array is refused as well: there is no element to object to, only the
	// missing type.
	EXPECT_EQ(run(f, { Array() }).get_type(), Variant::NIL);
	const VXScriptFunction::RuntimeError &error = VXScriptFunction::get_last_runtime_error();
	EXPECT_EQ(error.function, StringName("test_function"));
	EXPECT_EQ(error.source, StringName("res://test.vx"));
	EXPECT_EQ(error.line, 12);
}

TEST(VXScriptVM, OperatorCachesTheFirstOperandTypes) {
	OperatorFunction f(Variant::OP_ADD, 1);
	// The first run finds the cache empty, looks up the evaluator for int and int, and stores it
	// in the instruction.
	EXPECT_EQ(run(f.a.get(), { 41 }), Variant(42));
	EXPECT_EQ(f.cache()[0], vxscript_operator_signature(Variant::INT, Variant::INT));
	EXPECT_EQ(f.cache()[1], int32_t(Variant::INT));

	// Other operand types take the general path and leave the cache as it was.
	const Variant mixed = run(f.a.get(), { 1.5 });
	EXPECT_EQ(mixed.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(mixed), 2.5);
	EXPECT_EQ(f.cache()[0], vxscript_operator_signature(Variant::INT, Variant::INT));
	// Back to int and int after the detour through float: the cached evaluator still serves.
	EXPECT_EQ(run(f.a.get(), { 9 }), Variant(10));
}

TEST(VXScriptVM, OperatorWithoutEvaluatorStops) {
	OperatorFunction f(Variant::OP_ADD, 1);
	VXScriptFunction::clear_last_runtime_error();
	EXPECT_EQ(run(f.a.get(), { Dictionary() }).get_type(), Variant::NIL);
	// No evaluator exists for Dictionary + int, so nothing is cached and the signature word stays
	// 0.
	EXPECT_EQ(f.cache()[0], 0);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().function, StringName("test_function"));
}

// x = x + x: the destination is also both operands.
TEST(VXScriptVM, OperatorDestinationMayBeAnOperand) {
	Assembler a(1);
	a.add_parameter();
	a.op_operator(Variant::OP_ADD, local(0), local(0), local(0));
	// Doubling twice, each time reading from the slot being written: 3 becomes 6, then 12; "ab"
	// becomes "abab", then "abababab".
	a.op_operator(Variant::OP_ADD, local(0), local(0), local(0));
	a.op(OPCODE_RETURN, { local(0) });
	VXScriptFunction *f = a.finish();
	EXPECT_EQ(run(f, { 3 }), Variant(12));
	EXPECT_EQ(run(f, { String("ab") }), Variant(String("abababab")));
	// An array type, where the result could overwrite elements that are still to be read: the size
	// goes from 1 to 2 to 4.
	PackedInt32Array packed;
	packed.push_back(5);
	EXPECT_EQ(PackedInt32Array(run(f, { packed })).size(), 4);
}

TEST(VXScriptVM, ValidatedOperatorCallsTheTableEntry) {
	Assembler a(2);
	a.add_parameter();
	// The evaluator is chosen for int * int when the code is assembled. At run time the
	// instruction merely indexes the table and does not check the operand types.
	const int32_t multiply = Assembler::add_entry(a.get()->operator_funcs, Variant::get_validated_operator_evaluator(Variant::OP_MULTIPLY, Variant::INT, Variant::INT));
	// A validated evaluator writes into a destination that already has the result type, so the
	// slot is made an int first.
	a.op(OPCODE_TYPE_ADJUST_INT, { local(1) });
	a.op(OPCODE_OPERATOR_VALIDATED, { local(0), a.constant(6), local(1), multiply });
	a.op(OPCODE_RETURN, { local(1) });
	EXPECT_EQ(run(a.finish(), { 7 }), Variant(42));
}

// Sums 0 to n - 1 with a backward jump: the shape the compiler gives a while loop.
TEST(VXScriptVM, ConditionalJumpsMakeALoop) {
	Assembler a(4);
	a.add_parameter();
	a.op(OPCODE_ASSIGN, { local(1), a.constant(0) }); // i
	a.op(OPCODE_ASSIGN, { local(2), a.constant(0) }); // sum
	const int32_t test = a.here();
	a.op_operator(Variant::OP_LESS, local(1), local(0), local(3));
	// The exit lies ahead and is not known yet: 0 is a placeholder that `patch` replaces after the
	// loop.
	a.op(OPCODE_JUMP_IF_NOT, { local(3), 0 });
	// The jump target is the last word of the instruction just written.
	const int32_t exit_word = a.here() - 1;
	a.op_operator(Variant::OP_ADD, local(2), local(1), local(2));
	a.op_operator(Variant::OP_ADD, local(1), a.constant(1), local(1));
	a.op(OPCODE_JUMP, { test });
	a.patch(exit_word, a.here());
	a.op(OPCODE_RETURN, { local(2) });
	VXScriptFunction *f = a.finish();
	// 0 + 1 + ... + 9 = 45. With n = 0 the test at the top fails at once and the sum stays 0.
	EXPECT_EQ(run(f, { 10 }), Variant(45));
	EXPECT_EQ(run(f, { 0 }), Variant(0));
}

TEST(VXScriptVM, JumpIfSharedTellsReferenceTypes) {
	Assembler a(1);
	a.add_parameter();
	// Target 5 is the second return: this jump takes words 0 to 2 and the first return words 3 and
	// 4.
	a.op(OPCODE_JUMP_IF_SHARED, { local(0), 5 });
	a.op(OPCODE_RETURN, { a.constant(false) });
	a.op(OPCODE_RETURN, { a.constant(true) });
	VXScriptFunction *f = a.finish();
	// Array and Dictionary are handles to shared storage; a String behaves as a value and does not
	// take the jump.
	EXPECT_EQ(run(f, { Array() }), Variant(true));
	EXPECT_EQ(run(f, { Dictionary() }), Variant(true));
	EXPECT_EQ(run(f, { String("x") }), Variant(false));
	EXPECT_EQ(run(f, { Variant() }), Variant(false));
}

TEST(VXScriptVM, TypedBuiltinReturnConvertsOrStopsWithTheDefault) {
	Assembler a(1);
	a.add_parameter();
	// The type is checked in the return itself: the int 2 leaves the function as 2.0.
	a.op(OPCODE_RETURN_TYPED_BUILTIN, { local(0), Variant::FLOAT });
	VXScriptFunction *to_float = a.finish();
	const Variant converted = run(to_float, { 2 });
	EXPECT_EQ(converted.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(converted), 2.0);

	Assembler b(1);
	b.add_parameter();
	b.op(OPCODE_RETURN_TYPED_BUILTIN, { local(0), Variant::INT });
	// "7" is not parsed as a number. The run stops and the caller gets the default of the return
	// type, 0.
	const Variant refused = run(b.finish(), { String("7") });
	EXPECT_EQ(refused.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(refused), 0);
}

TEST(VXScriptVM, TypedNativeReturnChecksTheClass) {
	Assembler a(1);
	a.add_parameter();
	// The class is passed as a constant operand holding its name.
	a.op(OPCODE_RETURN_TYPED_NATIVE, { local(0), a.constant(StringName("VMCounter")) });
	VXScriptFunction *f = a.finish();

	VMCounter *counter = memnew(VMCounter);
	Object *plain = memnew(Object);
	// An object of the named class passes through unchanged. Nil and a plain Object give nil, the
	// latter because Object is only the parent of VMCounter.
	EXPECT_EQ(run(f, { counter }).get_live_object(), counter);
	EXPECT_EQ(run(f, { Variant() }).get_type(), Variant::NIL);
	EXPECT_EQ(run(f, { plain }).get_type(), Variant::NIL);

	VXScriptFunction::clear_last_runtime_error();
	EXPECT_EQ(run(f, { 5 }).get_type(), Variant::NIL);
	// The int is no object at all, and the message names its type next to the declared class.
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text,
			String("Trying to return value of type \"int\" from a function whose return type is \"VMCounter\"."));
	memdelete(plain);
	memdelete(counter);
}

TEST(VXScriptVM, RuntimeErrorKeepsAnEarlierResultOnlyThroughReturn) {
	// The result computed before the error is not returned: runs stop with nil.
	Assembler a(2);
	a.op(OPCODE_ASSIGN, { local(0), a.constant(5) });
	// `run` passes no instance, so member(0) has no storage behind it and this read is the error.
	a.op(OPCODE_ASSIGN, { local(1), member(0) });
	a.op(OPCODE_RETURN, { local(0) });
	EXPECT_EQ(run(a.finish()).get_type(), Variant::NIL);
}

TEST(VXScriptVM, MemberAddressesReachTheInstance) {
	Assembler a(0);
	// Reads and writes the same member: 40 + 2 goes back into member(0), which the caller then
	// sees in `instance.members`.
	a.op_operator(Variant::OP_ADD, member(0), member(1), member(0));
	a.op(OPCODE_RETURN, { member(0) });
	VXScriptFunction *f = a.finish();

	TestScriptClass script;
	TestScriptInstance instance;
	instance.script = &script;
	instance.members.push_back(40);
	instance.members.push_back(2);
	Callable::CallError error;
	EXPECT_EQ(f->call(&instance, nullptr, 0, error), Variant(42));
	EXPECT_EQ(instance.members[0], Variant(42));
	// Without an instance the member operand names no storage and the run stops.
	EXPECT_EQ(run(f).get_type(), Variant::NIL);
}

TEST(VXScriptVM, FixedSlotsHoldSelfAndClass) {
	TestScriptClass script;
	Object *owner = memnew(Object);
	TestScriptInstance instance;
	// SELF shows the owner object of the instance, not the instance record itself.
	instance.owner = owner;
	instance.script = &script;
	Callable::CallError error;
	Assembler b(1);
	b.op_list(OPCODE_CONSTRUCT_ARRAY, { SELF, CLASS, local(0) }, { 2 });
	b.op(OPCODE_RETURN, { local(0) });
	VXScriptFunction *g = b.finish();
	// CLASS comes from the function's script. It has to be set here, since the assembler does not
	// tie the function to this `script`.
	g->script = &script;
	const Array with_instance = g->call(&instance, nullptr, 0, error);
	EXPECT_EQ(with_instance[0].get_live_object(), owner);
	EXPECT_EQ(with_instance[1].get_live_object(), script.object.ptr());
	const Array without = run(g);
	// Without an instance SELF is nil, but CLASS is still there: a function run without self can
	// reach its class.
	EXPECT_EQ(without[0].get_type(), Variant::NIL);
	EXPECT_EQ(without[1].get_live_object(), script.object.ptr());
	memdelete(owner);
}

TEST(VXScriptVM, UtilityAndBuiltinMethodCalls) {
	Assembler a(4);
	a.add_parameter();
	VXScriptFunction *f = a.get();
	// The validated forms call through table entries fetched beforehand, while `max` and `length`
	// below are looked up by name.
	const int32_t absi = Assembler::add_entry(f->utilities, Variant::get_validated_utility_function(StringName("absi")));
	const int32_t to_upper = Assembler::add_entry(f->builtin_methods, Variant::get_validated_builtin_method(Variant::STRING, StringName("to_upper")));
	a.op_list(OPCODE_CALL_UTILITY, { a.constant(-3), a.constant(9), local(1) }, { 2, a.name(StringName("max")) });
	a.op_list(OPCODE_CALL_UTILITY_VALIDATED, { a.constant(-5), local(2) }, { 1, absi });
	// As with validated operators, the destination must have the method's return type before the
	// call.
	a.op(OPCODE_TYPE_ADJUST_STRING, { local(3) });
	a.op_list(OPCODE_CALL_BUILTIN_TYPE_VALIDATED, { local(0), local(3) }, { 0, to_upper });
	// The base is also the destination, so the text "abc" is replaced by its length 3. This has to
	// follow `to_upper`, which still needs the text.
	a.op_list(OPCODE_CALL_RETURN, { local(0), local(0) }, { 0, a.name(StringName("length")) });
	// local(0) is both the last element and the destination: its 3 must be read before the array
	// replaces it.
	a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(1), local(2), local(3), local(0), local(0) }, { 4 });
	a.op(OPCODE_RETURN, { local(0) });
	const Array result = run(a.finish(), { String("abc") });
	ASSERT_EQ(result.size(), 4);
	EXPECT_EQ(result[0], Variant(9));
	EXPECT_EQ(result[1], Variant(5));
	EXPECT_EQ(result[2], Variant(String("ABC")));
	EXPECT_EQ(result[3], Variant(3));
}

TEST(VXScriptVM, MethodBindCallsNeedALiveObjectOfTheClass) {
	VMCounter *counter = memnew(VMCounter);
	// Finds the binding made in `_bind_methods`.
	MethodBind *add = ClassDB::get_method(StringName("VMCounter"), StringName("add"));
	ASSERT_NE(add, nullptr);

	Assembler a(2);
	a.add_parameter();
	const int32_t method = Assembler::add_entry(a.get()->methods, add);
	// The result is dropped here: NIL stands where the other two forms name a destination.
	a.op_list(OPCODE_CALL_METHOD_BIND, { a.constant(2), local(0), NIL }, { 1, method });
	a.op_list(OPCODE_CALL_METHOD_BIND_RETURN, { a.constant(3), local(0), local(1) }, { 1, method });
	a.op_list(OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN, { a.constant(4), local(0), local(1) }, { 1, method });
	a.op(OPCODE_RETURN, { local(1) });
	VXScriptFunction *f = a.finish();
	// The three calls add 2, 3 and 4. The last one returns the total, 9, over the 5 that the
	// second left in the slot.
	EXPECT_EQ(run(f, { counter }), Variant(9));
	EXPECT_EQ(counter->total, 9);

	// Another class, null and freed objects stop the run before the method runs.
	Object *plain = memnew(Object);
	VXScriptFunction::clear_last_runtime_error();
	EXPECT_EQ(run(f, { plain }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Invalid call. Nonexistent function 'add' in base 'Object'."));
	EXPECT_EQ(run(f, { Variant(static_cast<Object *>(nullptr)) }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Attempt to call function 'add' on a null instance."));
	// Made before the deletion, so the Variant refers to an object that is gone by the time it is
	// used.
	const Variant stale = counter;
	memdelete(counter);
	EXPECT_EQ(run(f, { stale }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Attempt to call function 'add' on a previously freed instance."));
	memdelete(plain);
}

TEST(VXScriptVM, Constructions) {
	Assembler a(6);
	VXScriptFunction *f = a.get();
	// Constructor 0 takes no arguments, which matches the count of 0 in the CONSTRUCT_VALIDATED
	// instruction.
	const int32_t vector2 = Assembler::add_entry(f->constructors, Variant::get_validated_constructor(Variant::VECTOR2, 0));
	// The general form names the type and picks the constructor from the two arguments at run
	// time.
	a.op_list(OPCODE_CONSTRUCT, { a.constant(1.0), a.constant(2.0), local(0) }, { 2, Variant::VECTOR2 });
	a.op_list(OPCODE_CONSTRUCT_VALIDATED, { local(1) }, { 0, vector2 });
	// A repeated key keeps the later value.
	a.op_list(OPCODE_CONSTRUCT_DICTIONARY, { a.constant(String("k")), a.constant(1), a.constant(String("k")), a.constant(2), local(2) }, { 2 });
	// The element type follows the same three parts as in typed assignment: NIL for the script
	// among the operands, then the builtin type and the empty class name after the count.
	a.op_list(OPCODE_CONSTRUCT_TYPED_ARRAY, { a.constant(4), a.constant(5), local(3), NIL }, { 2, Variant::INT, a.name(StringName()) });
	// A count of 0 is valid and leaves just the destination operand.
	a.op_list(OPCODE_CONSTRUCT_DICTIONARY, { local(4) }, { 0 });
	a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(0), local(1), local(2), local(3), local(4), local(5) }, { 5 });
	a.op(OPCODE_RETURN, { local(5) });
	const Array result = run(a.finish());
	ASSERT_EQ(result.size(), 5);
	EXPECT_EQ(result[0], Variant(Vector2(1, 2)));
	EXPECT_EQ(result[1], Variant(Vector2()));
	EXPECT_EQ(Dictionary(result[2]).size(), 1);
	EXPECT_EQ(Dictionary(result[2])[String("k")], Variant(2));
	EXPECT_EQ(Array(result[3]).get_typed_builtin(), uint32_t(Variant::INT));
	// Arrays compare by content, so the typed array equals the untyped [4, 5]; its type is checked
	// separately above.
	EXPECT_EQ(result[3], Variant(array_of({ 4, 5 })));
	EXPECT_TRUE(Dictionary(result[4]).is_empty());
}

TEST(VXScriptVM, ValidatedIndexedAccessReadsAndWritesElements) {
	// "c[i] = v; return [c[i], c[5]]" on a container of three elements: index 5 is past the
	// end, so its read leaves nil and the run goes on.
	struct Case {
		const char *name;
		Variant container;
		// Must be storable as an element without change: 200 fits into a byte, whose range is 0 to
		// 255.
		Variant value;
	};
	const Case cases[] = {
		{ "Array", array_of({ 1, 2, 3 }), String("x") },
		{ "PackedInt32Array", Variant(Vector<int32_t>({ 1, 2, 3 })), 7 },
		{ "PackedByteArray", Variant(Vector<uint8_t>({ 1, 2, 3 })), 200 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Variant::Type type = c.container.get_type();
		Assembler a(6);
		a.add_parameter();
		a.add_parameter();
		a.add_parameter();
		VXScriptFunction *f = a.get();
		// Setter and getter are picked per container type, so each round of the loop exercises
		// other functions with the same instructions.
		const int32_t setter = Assembler::add_entry(f->indexed_setters, Variant::get_member_validated_indexed_setter(type));
		const int32_t getter = Assembler::add_entry(f->indexed_getters, Variant::get_member_validated_indexed_getter(type));
		a.op(OPCODE_SET_INDEXED_VALIDATED, { local(0), local(1), local(2), setter });
		a.op(OPCODE_GET_INDEXED_VALIDATED, { local(0), local(1), local(3), getter });
		a.op(OPCODE_GET_INDEXED_VALIDATED, { local(0), a.constant(5), local(4), getter });
		a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(3), local(4), local(0), local(5) }, { 3 });
		a.op(OPCODE_RETURN, { local(5) });
		// The index is 1, inside the container; the constant 5 in the code is the one past the
		// end.
		const Array result = run(a.finish(), { c.container, 1, c.value });
		ASSERT_EQ(result.size(), 3);
		EXPECT_EQ(result[0], c.value);
		EXPECT_EQ(result[1].get_type(), Variant::NIL);
		// The element was written into the parameter's container, not into a copy of it.
		Variant written;
		bool oob = false;
		// Reads the element outside the interpreter, so that this check does not depend on the
		// instructions under test.
		Variant::get_member_validated_indexed_getter(type)(&result[2], 1, &written, &oob);
		EXPECT_EQ(written, c.value);
	}
}

TEST(VXScriptVM, TypeTestsAndCasts) {
	VMCounter *counter = memnew(VMCounter);
	Assembler a(6);
	a.add_parameter();
	a.op(OPCODE_TYPE_TEST_BUILTIN, { local(1), local(0), Variant::OBJECT });
	a.op(OPCODE_TYPE_TEST_NATIVE, { local(2), local(0), a.name(StringName("VMCounter")) });
	a.op(OPCODE_CAST_TO_NATIVE, { local(0), local(3), a.constant(StringName("VMCounter")) });
	// An explicit cast does parse text: "12" becomes 12, unlike the typed return, which refuses
	// "7".
	a.op(OPCODE_CAST_TO_BUILTIN, { a.constant(String("12")), local(4), Variant::INT });
	a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(1), local(2), local(3), local(4), local(5) }, { 4 });
	a.op(OPCODE_RETURN, { local(5) });
	VXScriptFunction *f = a.finish();

	const Array of_counter = run(f, { counter });
	EXPECT_EQ(of_counter[0], Variant(true));
	EXPECT_EQ(of_counter[1], Variant(true));
	EXPECT_EQ(of_counter[2].get_live_object(), counter);
	EXPECT_EQ(of_counter[3], Variant(12));

	Object *plain = memnew(Object);
	const Array of_plain = run(f, { plain });
	// A cast to the wrong class is not an error: the type test gives false, the cast gives nil,
	// and the run goes on to build the array.
	EXPECT_EQ(of_plain[1], Variant(false));
	EXPECT_EQ(of_plain[2].get_type(), Variant::NIL);
	EXPECT_EQ(Array(run(f, { Variant() }))[1], Variant(false));

	const Variant stale = plain;
	memdelete(plain);
	VXScriptFunction::clear_last_runtime_error();
	// A freed object, in contrast, ends the run at the class test, so there is no array to look
	// into.
	EXPECT_EQ(run(f, { stale }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Left operand of 'is' is a previously freed instance."));
	memdelete(counter);
}

TEST(VXScriptVM, TypeAdjustGivesASlotItsType) {
	Assembler a(4);
	a.add_parameter();
	a.add_parameter();
	a.add_parameter();
	// The three slots already hold values of the wanted types. The Array keeps its content, the
	// byte array is emptied, and the object slot becomes a null Object.
	a.op(OPCODE_TYPE_ADJUST_ARRAY, { local(0) });
	a.op(OPCODE_TYPE_ADJUST_PACKED_BYTE_ARRAY, { local(1) });
	a.op(OPCODE_TYPE_ADJUST_OBJECT, { local(2) });
	a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(0), local(1), local(2), local(3) }, { 3 });
	a.op(OPCODE_RETURN, { local(3) });
	PackedByteArray bytes;
	bytes.push_back(1);
	Object *object = memnew(Object);
	const Array result = run(a.finish(), { array_of({ 1 }), bytes, object });
	EXPECT_EQ(result[0], Variant(array_of({ 1 })));
	EXPECT_EQ(PackedByteArray(result[1]).size(), 0);
	EXPECT_EQ(result[2].get_type(), Variant::OBJECT);
	EXPECT_TRUE(result[2].is_null());
	// Adjusting the slot dropped the reference but did not free the object.
	memdelete(object);
}

TEST(VXScriptVM, OpcodeOutsideTheTableEndsTheRun) {
	// One code past the table, one negative, and the end marker itself, which is no instruction to
	// run.
	for (const int32_t opcode : { 200, -5, int32_t(OPCODE_END) }) {
		SCOPED_TRACE(opcode);
		Assembler a(1);
		// If the bad opcode were skipped, the return would give 1; nil shows that the run ended
		// there.
		a.op(OPCODE_ASSIGN, { local(0), a.constant(1) });
		a.op(opcode);
		a.op(OPCODE_RETURN, { local(0) });
		EXPECT_EQ(run(a.finish()).get_type(), Variant::NIL);
	}
}

TEST(VXScriptVM, TypedTemporariesStartEmptyOnEveryRun) {
	// Each typed slot is returned after the first run has changed it in place: with values
	// that own something, and with scalars only, whose start values the entry copies as a block.
	for (const bool scalars_only : { false, true }) {
		SCOPED_TRACE(scalars_only ? "scalars only" : "with a String and an Array");
		Assembler a(6);
		VXScriptFunction *f = a.get();
		// The first three types are plain scalars in both rounds; the last two decide whether the
		// frame has values that own something.
		const Variant::Type types[] = { Variant::BOOL, Variant::INT, Variant::FLOAT, scalars_only ? Variant::INT : Variant::STRING,
			scalars_only ? Variant::FLOAT : Variant::ARRAY };
		for (int32_t i = 0; i < 5; i++) {
			// The table is keyed by the position in the whole frame, so the fixed slots in front
			// of the locals are added.
			f->temporary_slots.insert(ADDR_FIXED_SLOTS + i, types[i]);
		}
		// Taken before the slots are changed, so the result shows their start values.
		a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(0), local(1), local(2), local(3), local(4), local(5) }, { 5 });
		if (!scalars_only) {
			// The array in the result and the one in the slot share storage, so the 9 appears in
			// `result[4]`.
			a.op_list(OPCODE_CALL, { a.constant(9), local(4), NIL }, { 1, a.name(StringName("append")) });
		}
		a.op(OPCODE_ASSIGN, { local(1), a.constant(5) });
		a.op(OPCODE_ASSIGN, { local(2), a.constant(2.5) });
		a.op(OPCODE_RETURN, { local(5) });
		a.finish();
		// The second pass is the real test: leftovers of the first would show as 5, 2.5 or [9, 9].
		for (int pass = 0; pass < 2; pass++) {
			SCOPED_TRACE(pass);
			const Array result = run(f);
			ASSERT_EQ(result.size(), 5);
			for (int32_t i = 0; i < 5; i++) {
				EXPECT_EQ(result[i].get_type(), types[i]);
			}
			EXPECT_EQ(result[0], Variant(false));
			EXPECT_EQ(result[1], Variant(0));
			EXPECT_EQ(result[2], Variant(0.0));
			if (!scalars_only) {
				EXPECT_EQ(result[3], Variant(String()));
				// The array the slot held was appended to after it was stored: a shared empty
				// value would start the next run non-empty.
				EXPECT_EQ(result[4], Variant(array_of({ 9 })));
			}
		}
	}

	// A frame resized after the tables were cached is refused, not run past its end.
	Assembler a(1);
	a.op(OPCODE_RETURN, { local(0) });
	VXScriptFunction *f = a.finish();
	// `finish()` has run, so the cached tables describe a frame one slot smaller than the function
	// now claims.
	f->stack_size++;
	ErrorCapture errors;
	EXPECT_EQ(run(f).get_type(), Variant::NIL);
	EXPECT_EQ(errors.last().message, "The function's frame size changed after its tables were cached.");
}

TEST(VXScriptVM, IntRangeLoopKeepsATypedIteratorAndStopsOnAReplacedCounter) {
	// "var sum: int; for i: int in range(5): sum += i + 1", optionally replacing the counter.
	for (const bool replace : { false, true }) {
		SCOPED_TRACE(replace);
		Assembler a(4);
		VXScriptFunction *f = a.get();
		const int32_t sum = local(0);
		const int32_t counter = local(1);
		const int32_t i = local(2);
		const int32_t step = local(3);
		// Sum, iterator and step are typed. The counter is not, because the loop's own begin
		// instruction sets it.
		f->temporary_slots.insert(ADDR_FIXED_SLOTS + 0, Variant::INT);
		f->temporary_slots.insert(ADDR_FIXED_SLOTS + 2, Variant::INT);
		f->temporary_slots.insert(ADDR_FIXED_SLOTS + 3, Variant::INT);
		const int32_t add = Assembler::add_entry(f->operator_funcs, Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::INT, Variant::INT));
		// Starts the counter and the iterator, or leaves the loop at once if the range is empty.
		// The final 0 is the exit target, patched below.
		a.op(OPCODE_ITERATE_BEGIN_INT, { counter, a.constant(5), i, 0 });
		const int32_t begin_exit = a.here() - 1;
		// Jumps over the step instruction into the body for the first pass: 2 words for this jump
		// and 5 for ITERATE_INT.
		a.op(OPCODE_JUMP, { a.here() + 2 + 5 });
		const int32_t loop = a.here();
		a.op(OPCODE_ITERATE_INT, { counter, a.constant(5), i, 0 });
		const int32_t step_exit = a.here() - 1;
		// The body is split as a compiler would split it: step = i + 1, then sum += step.
		a.op(OPCODE_OPERATOR_VALIDATED, { i, a.constant(1), step, add });
		a.op(OPCODE_OPERATOR_VALIDATED, { sum, step, sum, add });
		if (replace) {
			// Code in the body overwrites the counter with a text, so the next ITERATE_INT finds
			// no int to advance and must leave the loop.
			a.op(OPCODE_ASSIGN, { counter, a.constant(String("replaced")) });
		}
		a.op(OPCODE_JUMP, { loop });
		a.patch(begin_exit, a.here());
		a.patch(step_exit, a.here());
		// The counter is no longer needed and its slot takes the result.
		a.op_list(OPCODE_CONSTRUCT_ARRAY, { sum, i, local(1) }, { 2 });
		a.op(OPCODE_RETURN, { local(1) });
		const Array result = run(a.finish());
		// 1 + 2 + 3 + 4 + 5 = 15. With the counter replaced, only the pass with i = 0 runs and
		// adds 1.
		EXPECT_EQ(result[0], Variant(replace ? 1 : 15));
		EXPECT_EQ(result[1].get_type(), Variant::INT);
		// The iterator keeps its last value, 4 or 0, and stays an int after the loop.
		EXPECT_EQ(result[1], Variant(replace ? 0 : 4));
	}
}

TEST(VXScriptVM, GlobalsComeFromTheLanguage) {
	const Variant values[] = { String("first") };
	HashMap<StringName, Variant> named;
	named[StringName("Named")] = 7;
	// Globals come in two forms: a list read by index and a map read by name. Both are withdrawn
	// further down, before the local variables they come from go out of scope.
	VXScriptRuntimeLanguage::publish_globals(values, 1, &named);
	Assembler a(3);
	a.op(OPCODE_STORE_GLOBAL, { local(0), 0 });
	a.op(OPCODE_STORE_NAMED_GLOBAL, { local(1), a.name(StringName("Named")) });
	a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(0), local(1), local(2) }, { 2 });
	a.op(OPCODE_RETURN, { local(2) });
	EXPECT_EQ(run(a.finish()), Variant(array_of({ String("first"), 7 })));

	// A name the language no longer has stops the run.
	VXScriptRuntimeLanguage::publish_globals(nullptr, 0, nullptr);
	Assembler b(1);
	b.op(OPCODE_STORE_NAMED_GLOBAL, { local(0), b.name(StringName("Named")) });
	// Returns 1 if the missing name is ignored, so nil shows that the store stopped the run.
	b.op(OPCODE_RETURN, { b.constant(1) });
	EXPECT_EQ(run(b.finish()).get_type(), Variant::NIL);
}

// A thread that finds the signature published must find the evaluator with it: many threads
// race on the first executions of fresh operator sites, and every result must be right.
TEST(VXScriptVM, OperatorCacheIsPublishedWholeAcrossThreads) {
	constexpr int kThreads = 4;
	constexpr int kSites = 200;
	for (int site = 0; site < kSites; site++) {
		// A fresh function for each round, because a site can be raced for only while its cache is
		// empty.
		OperatorFunction f(Variant::OP_MULTIPLY, 3);
		std::atomic<int> ready{ 0 };
		std::atomic<int> wrong{ 0 };
		std::vector<std::thread> threads;
		for (int t = 0; t < kThreads; t++) {
			// `t` is captured by value: the loop variable changes while the thread is already
			// running.
			threads.emplace_back([&, t]() {
				ready.fetch_add(1);
				// Spins until all threads have arrived, so that their first executions overlap as
				// closely as possible.
				while (ready.load() < kThreads) {
				}
				for (int i = 0; i < 4; i++) {
					// The operands are ints throughout, so the threads compete to publish the same
					// signature. For t = 3 and i = 2 the result must be 15.
					if (run(f.a.get(), { t + i }) != Variant((t + i) * 3)) {
						// Counted instead of asserted, so that the check itself happens on the
						// main thread after the joins.
						wrong.fetch_add(1);
					}
				}
			});
		}
		for (std::thread &thread : threads) {
			// The threads use `f` and the counters by reference and must end before these leave
			// scope.
			thread.join();
		}
		ASSERT_EQ(wrong.load(), 0) << "site " << site;
	}
}

namespace {
// f() = base.f() + 1 on a script that is its own base: a recursion that only the interpreter's
// limits end, counting the levels that ran.
struct RecursiveFunction {
	TestScriptClass script;
	VXScriptFunction *f = nullptr;
	RecursiveFunction() {
		// The call to the base version of `f` looks it up in `script.base`, which leads back to
		// the same function.
		script.base = &script;
		Assembler a(1);
		// A refused run returns the default of its type. With int that is 0, so the addition still
		// works and the result counts the levels that ran.
		a.get()->return_type = VXScriptDataType::make_builtin(Variant::INT);
		a.op_list(OPCODE_CALL_SELF_BASE, { local(0) }, { 0, a.name(StringName("f")) });
		a.op_operator(Variant::OP_ADD, local(0), a.constant(1), local(0));
		a.op(OPCODE_RETURN, { local(0) });
		f = a.finish();
		f->script = &script;
		// The script's function table takes the function over from the assembler, which would
		// otherwise still own it when the constructor ends. `f` stays as a plain pointer to it.
		script.functions.insert(StringName("f"), a.release());
	}
	// The loop is cut so that the script is not its own base while it is being destroyed.
	~RecursiveFunction() { script.base = nullptr; }
};
} // namespace

// The 2049th nested run on a thread returns its type's default without running. Only where
// the thread's stack holds 2048 levels: the host's 8 MiB main thread, with the bound raised.
TEST(VXScriptVM, CallDepthIsLimitedPerThread) {
	if (running_under_wine()) {
		GTEST_SKIP() << "a Windows main thread has no stack for 2048 nested runs";
	}
	RecursiveFunction recursion;
	// The bound is kept to be restored below, since it applies beyond this test.
	const uint32_t bound = VXScriptFunction::get_max_stack_bytes();
	// Below the 8 MiB of the main thread but large enough that the depth limit is reached first.
	VXScriptFunction::set_max_stack_bytes(7 * 1024 * 1024);
	// The refused innermost run gives 0 and each level above adds 1, so 2048 levels return 2048.
	EXPECT_EQ(run(recursion.f), Variant(VXScriptFunction::MAX_CALL_DEPTH));
	VXScriptFunction::set_max_stack_bytes(bound);
}

// With the default bound, nesting stops before the machine stack runs out, on any thread.
TEST(VXScriptVM, NestedRunsStopBeforeTheStackRunsOut) {
	RecursiveFunction recursion;
	VXScriptFunction::clear_last_runtime_error();
	const int64_t levels = run(recursion.f);
	// A floor for usefulness: stopping too early would be a failure as well. The upper limit is
	// inclusive, because either the depth or the byte bound may end the recursion.
	EXPECT_GT(levels, 16);
	EXPECT_LE(levels, VXScriptFunction::MAX_CALL_DEPTH);
	// The text is set by the refused run; the outer ones finish normally with their additions and
	// leave it in place.
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Stack overflow: too many nested script calls."));
}

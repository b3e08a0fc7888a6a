// Lambda values made by running code of a real script class: captures ahead of the
// arguments, call errors told in the caller's terms, identity equality, and lambdas whose
// script or object is gone.

#include "modules/vxscript/vxscript_lambda_callable.h"

#include "tests/modules/vxscript/vxscript_class_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// "make(p): return func(a, b, x): return [a, b, x, <member 0 for a self lambda>]", capturing
// (p, 10).
struct LambdaClass {
	Ref<VXScript> script = make_class();
	// Not an owner: the record belongs to the lambdas of "make" and is deleted with it, so this
	// pointer is good only until the script's functions are cleared.
	VXScriptFunction *lambda = nullptr;

	// The opcode decides between a plain and a self lambda. Everything else is the same for both,
	// except that the self lambda also returns member 0.
	explicit LambdaClass(int32_t p_opcode) {
		add_member(*script, "m");
		Assembler init;
		// The initializer gives member 0 a recognizable value, so a self lambda's result proves
		// that it read the member of the right instance.
		init.op(OPCODE_ASSIGN, { member(0), init.constant(String("member")) });
		add_function(*script, init, "@implicit_new");

		// Four stack slots: 0 to 2 for the parameters a, b and x, and 3 for the array being built.
		Assembler body(4);
		body.add_parameter();
		body.add_parameter();
		// Only x is typed, so a caller's bad argument is refused at parameter 2, behind the two
		// captures.
		body.add_parameter(VXScriptDataType::make_builtin(Variant::INT));
		std::vector<int32_t> elements = { local(0), local(1), local(2) };
		// A plain lambda runs without an instance, so it has no member to read.
		if (p_opcode == OPCODE_CREATE_SELF_LAMBDA) {
			elements.push_back(member(0));
		}
		elements.push_back(local(3));
		// The destination is the last operand and is not counted as an element: a plain lambda
		// lists four operands and passes 3, a self lambda lists five and passes 4.
		body.op_list(OPCODE_CONSTRUCT_ARRAY, elements, { int32_t(elements.size() - 1) });
		body.op(OPCODE_RETURN, { local(3) });
		body.finish();
		lambda = body.release();
		lambda->name = "adder";
		// Set by hand because the lambda is never added to the script as a member function of its
		// own.
		lambda->script = script.ptr();

		Assembler make(2);
		make.add_parameter();
		const int32_t index = Assembler::add_entry(make.get()->lambdas, lambda);
		// Operands are the two captures, p and the constant 10, followed by the destination. The
		// trailing numbers are the capture count and the lambda's index in the table of "make".
		make.op_list(p_opcode, { local(0), make.constant(10), local(1) }, { 2, index });
		make.op(OPCODE_RETURN, { local(1) });
		add_function(*script, make, "make");
	}
};

// callp() takes an array of pointers, so the variants stay in the initializer list, which lives
// until the call returns. The error goes to r_error for the test to inspect.
Variant call_with(const Callable &p_callable, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant result;
	p_callable.callp(pointers.data(), int(pointers.size()), result, r_error);
	return result;
}

} // namespace

TEST(VXScriptLambdaCallable, CapturesGoAheadOfTheCallersArguments) {
	LambdaClass lambda_class(OPCODE_CREATE_LAMBDA);
	Callable::CallError ce;
	const Callable lambda = run(lambda_class.script->member_functions["make"], { String("p") });
	ASSERT_TRUE(lambda.is_valid());
	EXPECT_EQ(call_with(lambda, { 3 }, ce), Variant(array_of({ String("p"), 10, 3 })));
	bool valid = false;
	// The record has three parameters and two are filled by captures, which leaves one for the
	// caller.
	EXPECT_EQ(lambda.get_argument_count(&valid), 1);
	EXPECT_TRUE(valid);
	// A plain lambda has no instance, so the script itself stands as its object.
	EXPECT_EQ(lambda.get_object_id(), lambda_class.script->get_instance_id());
	EXPECT_EQ(String(Variant(lambda)), "adder(lambda)");

	// Errors count only the arguments the caller passed.
	call_with(lambda, {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	// The function needs three arguments and has two from the captures; the caller is told 1, not
	// 3.
	EXPECT_EQ(ce.expected, 1);
	call_with(lambda, { Array() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	// The array fails at parameter 2 of the record. Taking off the two captures gives index 0, the
	// caller's first argument.
	EXPECT_EQ(ce.argument, 0);

	// Each creation is its own value; a copy is the same one.
	const Callable again = run(lambda_class.script->member_functions["make"], { String("p") });
	// Both lambdas have the same function and equal captures, yet differ, because comparison goes
	// by identity and not by content.
	EXPECT_FALSE(lambda == again);
	const Callable copy = lambda;
	EXPECT_TRUE(lambda == copy);
	EXPECT_EQ(lambda.hash(), copy.hash());
}

TEST(VXScriptLambdaCallable, ALambdaOutlivingItsFunctionIsInvalidNotDangling) {
	// Declared outside the block so that it outlives the helper and its reference to the script.
	Callable lambda;
	{
		LambdaClass lambda_class(OPCODE_CREATE_LAMBDA);
		lambda = run(lambda_class.script->member_functions["make"], { 1 });
		// The callable keeps its script alive; clearing it deletes the functions.
		lambda_class.script->clear();
	}
	EXPECT_FALSE(lambda.is_valid());
	EXPECT_EQ(String(Variant(lambda)), "<invalid lambda>");
	Callable::CallError ce;
	EXPECT_EQ(call_with(lambda, { 3 }, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	// Starts as true, so the check below proves that the call wrote false.
	bool valid = true;
	EXPECT_EQ(lambda.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
}

TEST(VXScriptLambdaCallable, SelfLambdasRunOnTheirObjectWhileItLives) {
	LambdaClass lambda_class(OPCODE_CREATE_SELF_LAMBDA);
	Object *object = memnew(Object);
	object->set_script(Variant(lambda_class.script.ptr()));
	VXScriptInstance *instance = VXScriptInstance::of(object);
	ASSERT_NE(instance, nullptr);
	Callable::CallError ce;
	// Running "make" with the instance as self is what binds the new lambda to that object.
	const Callable lambda = run(lambda_class.script->member_functions["make"], { String("p") }, nullptr, instance);
	EXPECT_EQ(call_with(lambda, { 3 }, ce), Variant(array_of({ String("p"), 10, 3, String("member") })));
	EXPECT_EQ(String(Variant(lambda)), "adder(self lambda)");

	// The script is still held by lambda_class here, so the object's death alone makes the lambda
	// invalid.
	memdelete(object);
	EXPECT_FALSE(lambda.is_valid());
	EXPECT_EQ(call_with(lambda, { 3 }, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST(VXScriptLambdaCallable, ASelfLambdaMayOutliveItsScript) {
	Callable lambda;
	{
		LambdaClass lambda_class(OPCODE_CREATE_SELF_LAMBDA);
		Object *object = memnew(Object);
		object->set_script(Variant(lambda_class.script.ptr()));
		lambda = run(lambda_class.script->member_functions["make"], { 1 }, nullptr, VXScriptInstance::of(object));
		// Deleting the object drops its hold on the script, and the end of the block drops the
		// helper's. A self lambda holds no reference of its own, so the script dies there, unlike
		// with a plain lambda.
		memdelete(object);
	}
	// The script is gone: the lambda is invalid, and dropping it touches nothing freed.
	EXPECT_FALSE(lambda.is_valid());
	EXPECT_EQ(String(Variant(lambda)), "<invalid self lambda>");
	lambda = Callable();
}

TEST(VXScriptLambdaCallable, AFreedCaptureIsPassedAsNull) {
	LambdaClass lambda_class(OPCODE_CREATE_LAMBDA);
	// A plain Object is not reference counted, so being captured does not keep it alive.
	Object *captured = memnew(Object);
	const Callable lambda = run(lambda_class.script->member_functions["make"], { captured });
	memdelete(captured);
	ErrorCapture errors;
	Callable::CallError ce;
	const Array result = call_with(lambda, { 3 }, ce);
	ASSERT_EQ(result.size(), 3);
	// A freed capture does not stop the call: the function still runs with null in that place, and
	// the caller's 3 still arrives at index 2.
	EXPECT_EQ(result[0].get_live_object(), nullptr);
	EXPECT_EQ(result[2], Variant(3));
	EXPECT_EQ(errors.last().error, "Lambda capture at index 0 was freed. Passed \"null\" instead.");
}

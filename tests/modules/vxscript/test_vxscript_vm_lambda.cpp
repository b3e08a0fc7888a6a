// Lambda creation: the captured values are copied in order when the instruction runs, the
// factories receive the defining script (or the owner object for a self lambda) and the
// lambda's own function, and the run stops when no lambda can be made.

#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include "modules/vxscript/vxscript_lambda_seam.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vxscript_test;

namespace {

// What the factories were last given.
struct LambdaRequest {
	VXScriptRuntimeClass *script = nullptr;
	Object *owner = nullptr;
	VXScriptFunction *function = nullptr;
	Vector<Variant> captures;
};
LambdaRequest last_lambda_request;
// The instance a self lambda runs on (the factories only see its owner).
VXScriptRuntimeInstance *self_lambda_instance = nullptr;

// Runs the lambda's function with the captures ahead of the call's arguments.
class TestLambda : public CallableCustom {
public:
	VXScriptFunction *function = nullptr;
	VXScriptRuntimeInstance *instance = nullptr;
	Vector<Variant> captures;

	static bool same(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return uint32_t(reinterpret_cast<uintptr_t>(this)); }
	String get_as_text() const override { return "test lambda"; }
	CompareEqualFunc get_equal_function() const override { return &same; }
	CompareLessFunc get_less_function() const override { return &less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::vector<const Variant *> args;
		for (const Variant &capture : captures) {
			args.push_back(&capture);
		}
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(p_arguments[i]);
		}
		r_return_value = function->call(instance, args.data(), int(args.size()), r_call_error);
	}
};

Callable make_test_lambda(VXScriptRuntimeInstance *p_instance, VXScriptFunction *p_function, const Vector<Variant> &p_captures) {
	TestLambda *lambda = memnew(TestLambda);
	lambda->function = p_function;
	lambda->instance = p_instance;
	lambda->captures = p_captures;
	return Callable(lambda);
}

Callable create_test_lambda(VXScriptRuntimeClass *p_script, VXScriptFunction *p_function, const Vector<Variant> &p_captures) {
	last_lambda_request = LambdaRequest{ p_script, nullptr, p_function, p_captures };
	return make_test_lambda(nullptr, p_function, p_captures);
}

Callable create_test_self_lambda(Object *p_owner, VXScriptFunction *p_function, const Vector<Variant> &p_captures) {
	last_lambda_request = LambdaRequest{ nullptr, p_owner, p_function, p_captures };
	return make_test_lambda(self_lambda_instance, p_function, p_captures);
}

class VXScriptVMLambda : public testing::Test {
protected:
	void SetUp() override {
		VXScriptLambdaSeam::create_lambda = &create_test_lambda;
		VXScriptLambdaSeam::create_self_lambda = &create_test_self_lambda;
		last_lambda_request = LambdaRequest();
		VXScriptFunction::clear_last_runtime_error();
	}
	void TearDown() override {
		VXScriptLambdaSeam::create_lambda = nullptr;
		VXScriptLambdaSeam::create_self_lambda = nullptr;
		self_lambda_instance = nullptr;
	}
};

// "func(a, b, c): return [a, b, c, <member 0 when p_members>]", as a lambda owned by the
// outer function, which creates it with its own opcode capturing (parameter 0, 10), then
// overwrites parameter 0 and returns the callable.
struct LambdaOwner {
	TestScriptClass script;
	Assembler a{ 2 };
	VXScriptFunction *lambda = nullptr;
	VXScriptFunction *f = nullptr;

	LambdaOwner(int32_t p_opcode, bool p_members) {
		Assembler body(4);
		body.add_parameter();
		body.add_parameter();
		body.add_parameter();
		std::vector<int32_t> elements = { local(0), local(1), local(2) };
		if (p_members) {
			elements.push_back(member(0));
		}
		elements.push_back(local(3));
		body.op_list(OPCODE_CONSTRUCT_ARRAY, elements, { int32_t(elements.size() - 1) });
		body.op(OPCODE_RETURN, { local(3) });
		body.finish();
		lambda = body.release();

		a.add_parameter();
		const int32_t index = Assembler::add_entry(a.get()->lambdas, lambda);
		a.op_list(p_opcode, { local(0), a.constant(10), local(1) }, { 2, index });
		a.op(OPCODE_ASSIGN, { local(0), a.constant(String("overwritten")) });
		a.op(OPCODE_RETURN, { local(1) });
		f = a.finish();
		f->script = &script;
	}
};

Variant call_callable(const Variant &p_callable, const Variant &p_arg, Callable::CallError &r_error) {
	const Variant *args[1] = { &p_arg };
	Variant result;
	Callable(p_callable).callp(args, 1, result, r_error);
	return result;
}

} // namespace

TEST_F(VXScriptVMLambda, CapturesAreCopiedInOrderWhenTheLambdaIsMade) {
	LambdaOwner owner(OPCODE_CREATE_LAMBDA, false);
	const Variant callable = run(owner.f, { String("first") });
	ASSERT_EQ(callable.get_type(), Variant::CALLABLE);
	EXPECT_EQ(last_lambda_request.script, &owner.script);
	EXPECT_EQ(last_lambda_request.owner, nullptr);
	EXPECT_EQ(last_lambda_request.function, owner.lambda);
	ASSERT_EQ(last_lambda_request.captures.size(), 2);
	EXPECT_EQ(last_lambda_request.captures[0], Variant(String("first")));
	EXPECT_EQ(last_lambda_request.captures[1], Variant(10));

	// The parameter was overwritten after the lambda was made: the lambda keeps its copy.
	Callable::CallError error;
	EXPECT_EQ(call_callable(callable, 5, error), Variant(array_of({ String("first"), 10, 5 })));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

TEST_F(VXScriptVMLambda, SelfLambdaRunsOnTheOwnerOfTheInstance) {
	LambdaOwner owner(OPCODE_CREATE_SELF_LAMBDA, true);
	Object *object = memnew(Object);
	TestScriptInstance instance;
	instance.owner = object;
	instance.script = &owner.script;
	instance.members.push_back(String("member"));
	self_lambda_instance = &instance;

	const Variant callable = run(owner.f, { 1 }, nullptr, &instance);
	EXPECT_EQ(last_lambda_request.owner, object);
	EXPECT_EQ(last_lambda_request.script, nullptr);
	Callable::CallError error;
	EXPECT_EQ(call_callable(callable, 3, error), Variant(array_of({ 1, 10, 3, String("member") })));

	// Without an instance there is no owner to bind: the run stops instead of making one.
	last_lambda_request = LambdaRequest();
	EXPECT_EQ(run(owner.f, { 1 }).get_type(), Variant::NIL);
	EXPECT_EQ(last_lambda_request.function, nullptr);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Cannot create a self lambda without an instance to run on."));
	memdelete(object);
}

TEST_F(VXScriptVMLambda, WithoutFactoryTheRunStops) {
	VXScriptLambdaSeam::create_lambda = nullptr;
	LambdaOwner owner(OPCODE_CREATE_LAMBDA, false);
	EXPECT_EQ(run(owner.f, { 1 }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Lambdas are not available in this build."));
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().line, owner.f->initial_line);
}

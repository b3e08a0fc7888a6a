// What the interpreter reaches of script classes: their static variables, found from the
// class operand through the running class, its bases or the language; and the type tests,
// casts and typed returns against a script class, which follow an object's instance through
// its class and that class's bases.

#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// Other classes the language knows, for the runtime_class_of hook.
TestScriptClass *known_class = nullptr;
VXScriptRuntimeClass *find_known_class(const Object *p_script) {
	return known_class != nullptr && known_class->get_runtime_object() == p_script ? known_class : nullptr;
}

// The one object with an instance of this language, for the runtime_instance_of hook.
Object *instance_owner = nullptr;
TestScriptInstance *owner_instance = nullptr;
VXScriptRuntimeInstance *find_instance(Object *p_object) {
	return p_object == instance_owner ? owner_instance : nullptr;
}

class VXScriptVMScriptClass : public testing::Test {
protected:
	void SetUp() override { VXScriptFunction::clear_last_runtime_error(); }
	void TearDown() override {
		VXScriptRuntimeLanguage::runtime_class_of = nullptr;
		VXScriptRuntimeLanguage::runtime_instance_of = nullptr;
		known_class = nullptr;
		instance_owner = nullptr;
		owner_instance = nullptr;
	}
};

// "[value is S, value as S]" and "return value as the return type S", for the script S held
// by a constant.
struct ScriptTypeChecks {
	Assembler test{ 4 };
	Assembler typed_return{ 1 };
	VXScriptFunction *checks = nullptr;
	VXScriptFunction *returns = nullptr;

	explicit ScriptTypeChecks(Object *p_script) {
		test.add_parameter();
		const int32_t script = test.constant(p_script);
		test.op(OPCODE_TYPE_TEST_SCRIPT, { local(1), local(0), script });
		test.op(OPCODE_CAST_TO_SCRIPT, { local(0), local(2), script });
		test.op_list(OPCODE_CONSTRUCT_ARRAY, { local(1), local(2), local(3) }, { 2 });
		test.op(OPCODE_RETURN, { local(3) });
		checks = test.finish();

		typed_return.add_parameter();
		typed_return.op(OPCODE_RETURN_TYPED_SCRIPT, { local(0), typed_return.constant(p_script) });
		returns = typed_return.finish();
	}
};

// "<class>.statics[p_index] = param; return <class>.statics[p_index]", where the class operand
// is the run's class slot, or a constant holding p_class when that is not nil.
struct StaticAccess {
	Assembler a{ 2 };
	VXScriptFunction *f = nullptr;
	StaticAccess(int32_t p_index, TestScriptClass *p_script, const Variant &p_class = Variant()) {
		a.add_parameter();
		const int32_t type = p_class.get_type() == Variant::NIL ? CLASS : a.constant(p_class);
		a.op(OPCODE_SET_STATIC_VARIABLE, { local(0), type, p_index });
		a.op(OPCODE_GET_STATIC_VARIABLE, { local(1), type, p_index });
		a.op(OPCODE_RETURN, { local(1) });
		f = a.finish();
		f->script = p_script;
	}
};

} // namespace

TEST_F(VXScriptVMScriptClass, StaticVariablesOfTheRunningClassAndItsBases) {
	TestScriptClass base;
	base.static_variables.resize(1);
	TestScriptClass script;
	script.base = &base;
	script.static_variables.resize(2);

	StaticAccess own(1, &script);
	EXPECT_EQ(run(own.f, { 7 }), Variant(7));
	EXPECT_EQ(script.static_variables[1], Variant(7));
	EXPECT_EQ(script.static_variables[0].get_type(), Variant::NIL);

	// A base class's static, named by its script object.
	StaticAccess inherited(0, &script, base.get_runtime_object());
	EXPECT_EQ(run(inherited.f, { String("shared") }), Variant(String("shared")));
	EXPECT_EQ(base.static_variables[0], Variant(String("shared")));
	EXPECT_EQ(script.static_variables[1], Variant(7));
}

TEST_F(VXScriptVMScriptClass, OtherClassesComeFromTheLanguage) {
	TestScriptClass script;
	TestScriptClass other;
	other.static_variables.resize(1);
	StaticAccess access(0, &script, other.get_runtime_object());

	EXPECT_EQ(run(access.f, { 3 }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Cannot access a static variable of a value that is not a script class."));

	known_class = &other;
	VXScriptRuntimeLanguage::runtime_class_of = &find_known_class;
	EXPECT_EQ(run(access.f, { 3 }), Variant(3));
	EXPECT_EQ(other.static_variables[0], Variant(3));
}

TEST_F(VXScriptVMScriptClass, StaticAccessStopsOnABadClassOrIndex) {
	TestScriptClass script;
	script.static_variables.resize(1);
	// A class reloaded with fewer static variables than the code was compiled for.
	StaticAccess past_end(1, &script);
	EXPECT_EQ(run(past_end.f, { 1 }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Static variable 1 does not exist in the class."));
	EXPECT_EQ(script.static_variables.size(), 1);

	StaticAccess not_a_class(0, &script, 5);
	EXPECT_EQ(run(not_a_class.f, { 1 }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Cannot access a static variable of a value that is not a script class."));
	EXPECT_EQ(script.static_variables[0].get_type(), Variant::NIL);
}

TEST_F(VXScriptVMScriptClass, ScriptTypeTestsFollowTheInstancesClassChain) {
	TestScriptClass base;
	TestScriptClass derived;
	derived.base = &base;
	TestScriptClass unrelated;
	Object *object = memnew(Object);
	TestScriptInstance instance;
	instance.owner = object;
	instance.script = &derived;
	instance_owner = object;
	owner_instance = &instance;
	VXScriptRuntimeLanguage::runtime_instance_of = &find_instance;

	// The object's own class and its base match; another class does not.
	for (TestScriptClass *script : { &derived, &base }) {
		ScriptTypeChecks checks(script->get_runtime_object());
		const Array result = run(checks.checks, { object });
		EXPECT_EQ(result[0], Variant(true));
		EXPECT_EQ(result[1].get_live_object(), object);
		EXPECT_EQ(run(checks.returns, { object }).get_live_object(), object);
	}
	ScriptTypeChecks other(unrelated.get_runtime_object());
	const Array result = run(other.checks, { object });
	EXPECT_EQ(result[0], Variant(false));
	EXPECT_EQ(result[1].get_type(), Variant::NIL);
	VXScriptFunction::clear_last_runtime_error();
	EXPECT_EQ(run(other.returns, { object }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().function, StringName("test_function"));

	// An object without an instance of this language, and values that hold no object.
	Object *plain = memnew(Object);
	ScriptTypeChecks own(derived.get_runtime_object());
	for (const Variant &value : { Variant(plain), Variant(), Variant(3) }) {
		SCOPED_TRACE(text(Variant::get_type_name(value.get_type())));
		const Array checked = run(own.checks, { value });
		EXPECT_EQ(checked[0], Variant(false));
		EXPECT_EQ(checked[1].get_type(), Variant::NIL);
	}
	EXPECT_EQ(run(own.returns, { plain }).get_type(), Variant::NIL);
	// A null object is a value of any script type; a non-object is not.
	const Variant null_object = static_cast<Object *>(nullptr);
	const Variant returned_null = run(own.returns, { null_object });
	EXPECT_EQ(returned_null.get_type(), Variant::OBJECT);
	VXScriptFunction::clear_last_runtime_error();
	EXPECT_EQ(run(own.returns, { 3 }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().function, StringName("test_function"));

	// A freed object stops the test with its text.
	const Variant stale = plain;
	memdelete(plain);
	VXScriptFunction::clear_last_runtime_error();
	EXPECT_EQ(run(own.checks, { stale }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Left operand of 'is' is a previously freed instance."));
	memdelete(object);
}

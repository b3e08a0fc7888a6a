// What the interpreter reaches of script classes: their static variables, found from the
// class operand through the running class, its bases or the language.

#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// Other classes the language knows, for the runtime_class_of hook.
TestScriptClass *known_class = nullptr;
VXScriptRuntimeClass *find_known_class(const Object *p_script) {
	return known_class != nullptr && known_class->get_runtime_object() == p_script ? known_class : nullptr;
}

class VXScriptVMScriptClass : public testing::Test {
protected:
	void SetUp() override { VXScriptFunction::clear_last_runtime_error(); }
	void TearDown() override {
		VXScriptRuntimeLanguage::runtime_class_of = nullptr;
		known_class = nullptr;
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

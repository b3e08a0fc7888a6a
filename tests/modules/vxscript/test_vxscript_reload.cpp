// Reloading a script class: instances force state to be kept, a failed compile leaves the
// class invalid with its error reported where the script is, and no handle (a lambda's) is
// left pointing at a function the failed compile deleted.

#include "tests/modules/vxscript/vxscript_class_test_helpers.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// A compiler that rebuilds the class's functions, then fails: what a keep-state reload of
// broken code does to the old record.
Error failing_compiler(VXScript *p_script, bool, String &r_error, int32_t &r_line) {
	for (const auto &E : p_script->member_functions) {
		memdelete(E.value);
	}
	p_script->member_functions.clear();
	r_error = "Broken.";
	r_line = 3;
	return ERR_COMPILATION_FAILED;
}

// A compiler that accepts the code as it is; the class's static initialiser logs.
Error accepting_compiler(VXScript *p_script, bool, String &, int32_t &) {
	p_script->valid = true;
	return OK;
}

class VXScriptReload : public testing::Test {
protected:
	void TearDown() override { VXScript::compiler = nullptr; }
};

} // namespace

TEST_F(VXScriptReload, AFailedKeepStateReloadLeavesNoHandleOnADeletedFunction) {
	Ref<VXScript> script = make_class();
	add_empty_initializer(*script);
	VXScript::UpdatableFuncPtr handle(add_logging_function(*script, "lambda", Array(), "ran"));
	script->path = "res://broken.vx";
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));

	VXScript::compiler = &failing_compiler;
	{
		ErrorCapture errors;
		// With an instance alive, only a reload that keeps state is allowed.
		EXPECT_EQ(script->reload(false), ERR_ALREADY_IN_USE);
		EXPECT_EQ(script->reload(true), ERR_COMPILATION_FAILED);
		ASSERT_EQ(errors.count(), 2u);
		EXPECT_EQ(errors.last().file, "res://broken.vx");
		EXPECT_EQ(errors.last().line, 3);
		EXPECT_EQ(errors.last().error, "Compile Error: Broken.");
		EXPECT_EQ(errors.last().type, REPORT_SCRIPT_ERROR);
	}
	EXPECT_FALSE(script->is_valid());
	EXPECT_EQ(handle.get(), nullptr);
	memdelete(object);
}

TEST_F(VXScriptReload, StaticInitialisersRunAfterACompileEachTime) {
	Ref<VXScript> script = make_class();
	Array log;
	Assembler init;
	log_step(init, log, "static");
	init.finish();
	script->static_initializer = init.release();
	script->static_initializer->script = script.ptr();

	EXPECT_EQ(script->reload(), ERR_UNAVAILABLE);
	VXScript::compiler = &accepting_compiler;
	EXPECT_EQ(script->reload(), OK);
	EXPECT_EQ(script->reload(), OK);
	EXPECT_EQ(log, array_of({ "static", "static" }));
}

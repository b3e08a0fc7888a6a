// The language's answers to the debugger: breaks for breakpoints, runtime errors and parse
// errors; the call levels with their lines, functions, sources, locals and members; the
// globals worth showing; and expressions evaluated in a level.

#include "tests/modules/vxscript/vxscript_language_test_helpers.h"

#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_instance.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/debugger/script_debugger.h"
#include "core/object/class_db.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace vxscript_test;

namespace {

// What the debugger does while a thread is stopped: the test's own queries.
std::function<void(bool p_can_continue, bool p_is_error)> on_break;

// The hook is a plain function pointer and cannot hold a capturing lambda, so it forwards to
// on_break. With on_break empty, a break returns at once.
void run_break(bool p_can_continue, bool p_is_error) {
	if (on_break) {
		on_break(p_can_continue, p_is_error);
	}
}

// Connects the language to a debugger state owned by the fixture and sends each break to on_break,
// where a test asks its questions while the call is still stopped. The hooks are static state
// shared between tests, so TearDown puts empty ones back.
class VXScriptLanguageDebugger : public LanguageTest {
protected:
	ScriptDebugState state;

	void SetUp() override {
		LanguageTest::SetUp();
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ScriptDebugState::EngineDebuggerHooks hooks;
		hooks.debug = &run_break;
		ScriptDebugState::set_engine_debugger_hooks(hooks);
		VXScriptLanguage::set_script_debugger(&state);
	}
	void TearDown() override {
		// The lambdas capture locals of the test body by reference, and those are gone by now, so
		// no later break may reach them.
		on_break = nullptr;
		ScriptDebugState::set_engine_debugger_hooks(ScriptDebugState::EngineDebuggerHooks());
		// A parse error's line outlives its break; the next test's language starts clean.
		LanguageTest::TearDown();
	}
};

// A function whose locals "a" (slot 3, line 2) and "b" (slot 4, line 3) come into scope,
// with an inner "a" (slot 5) live on lines 4 and 5.
struct TwoLocals {
	// The three locals take stack slots 3 to 5. Slots 0 to 2 come before them and hold no local,
	// which is why the stacks in the tests below start with three empty values.
	Assembler code{ 3 };
	VXScriptFunction *function = nullptr;

	TwoLocals() {
		function = code.finish();
		function->name = "work";
		function->source = "res://two_locals.vx";
		const struct {
			int32_t line;
			int32_t pos;
			bool added;
			const char *name;
		} events[] = { { 2, 3, true, "a" }, { 3, 4, true, "b" }, { 4, 5, true, "a" }, { 6, 5, false, "a" } };
		for (const auto &e : events) {
			VXScriptFunction::StackDebug record;
			record.line = e.line;
			record.pos = e.pos;
			record.added = e.added;
			record.identifier = e.name;
			function->stack_debug.push_back(record);
		}
	}
};

// Turns the names into standard strings, in list order, so that one comparison checks content,
// order and count together.
std::vector<std::string> texts(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(s.utf8().get_data());
	}
	return out;
}

} // namespace

TEST_F(VXScriptLanguageDebugger, BreaksHappenOnlyWhileADebuggerIsActive) {
	// Only the exact text "Breakpoint" counts as no error. The lower-case spelling differs by one
	// letter and is already treated as an error.
	struct Case {
		const char *text;
		bool error_break;
	} cases[] = { { "Breakpoint", false }, { "breakpoint", true }, { "Division by zero.", true } };
	for (const Case &c : cases) {
		bool seen = false;
		on_break = [&](bool p_can_continue, bool p_is_error) {
			seen = true;
			EXPECT_TRUE(p_can_continue);
			EXPECT_EQ(p_is_error, c.error_break) << c.text;
			EXPECT_EQ(language->debug_get_error(), c.text);
			EXPECT_EQ(state.get_break_language(), language);
		};
		EXPECT_TRUE(language->break_into_debugger(c.text, true));
		// The checks inside the hook prove nothing unless it ran, so this has to be tested apart
		// from the return value.
		EXPECT_TRUE(seen);
		// The error text lasts only as long as the break.
		EXPECT_EQ(language->debug_get_error(), "");
	}

	// The interpreter's line instruction reaches the language through the seam.
	Assembler a(0);
	a.op(OPCODE_LINE, { 7 });
	VXScriptFunction *lined = a.finish();
	// The breakpoint has the line of the instruction above and the path of the function's source.
	// Running the function then breaks without any direct call to the language.
	state.insert_breakpoint(7, "res://test.vx");
	String text;
	on_break = [&](bool, bool) { text = language->debug_get_error(); };
	run(lined);
	EXPECT_EQ(text, "Breakpoint");

	// The breakpoint is still in the state, but with no debugger set the same function runs
	// through, the hook stays silent and both break calls answer false.
	VXScriptLanguage::set_script_debugger(nullptr);
	EXPECT_FALSE(VXScriptLanguage::is_debugger_active());
	text = String();
	run(lined);
	EXPECT_EQ(text, "");
	EXPECT_FALSE(language->break_into_debugger("Breakpoint"));
	EXPECT_FALSE(language->break_on_parse_error("res://broken.vx", 3, "Unexpected token."));
}

TEST_F(VXScriptLanguageDebugger, AParseErrorStandsInForTheWholeCallStack) {
	TwoLocals f;
	int32_t line = 2;
	// The level keeps a pointer to the line, not its value, so the variable has to outlive the
	// push.
	VXScriptLanguage::StackLevel level;
	level.function = f.function;
	level.line = &line;
	ASSERT_TRUE(VXScriptLanguage::debug_push_stack_level(level));

	bool seen = false;
	on_break = [&](bool p_can_continue, bool p_is_error) {
		seen = true;
		EXPECT_FALSE(p_can_continue);
		EXPECT_TRUE(p_is_error);
		EXPECT_EQ(language->debug_get_error(), "Unexpected token.");
		EXPECT_EQ(language->debug_get_stack_level_count(), 1);
		EXPECT_EQ(language->debug_get_stack_level_line(0), 3);
		EXPECT_EQ(language->debug_get_stack_level_source(0), "res://broken.vx");
		EXPECT_EQ(language->debug_get_stack_level_function(0), "");
		EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
		List<String> names;
		List<Variant> values;
		language->debug_get_stack_level_locals(0, &names, &values);
		language->debug_get_stack_level_members(0, &names, &values);
		EXPECT_TRUE(names.is_empty());
	};
	EXPECT_TRUE(language->break_on_parse_error("res://broken.vx", 3, "Unexpected token."));
	EXPECT_TRUE(seen);
	// The line stays for queries after the break, until a breakpoint or runtime break.
	EXPECT_EQ(language->debug_get_stack_level_line(5), 3);
	on_break = nullptr;
	language->break_into_debugger("Breakpoint");
	EXPECT_EQ(language->debug_get_stack_level_count(), 1);
	EXPECT_EQ(language->debug_get_stack_level_line(0), 2);
	// The level points at f's function and at the local line, so it must leave the stack before
	// they go out of scope.
	VXScriptLanguage::debug_pop_stack_level();

	// Only the main thread shows parse errors.
	bool other_thread_broke = true;
	std::thread other([&]() { other_thread_broke = language->break_on_parse_error("res://broken.vx", 3, "x"); });
	other.join();
	EXPECT_FALSE(other_thread_broke);
}

TEST_F(VXScriptLanguageDebugger, LevelsCountFromTheInnermostCall) {
	// Only the outer function gets a script, so the two levels differ in the file that the stack
	// info names.
	Ref<VXScript> script = make_class();
	script->path = "res://outer.vx";
	TwoLocals inner;
	Assembler outer_code(0);
	VXScriptFunction *outer = outer_code.finish();
	outer->name = "outer";
	outer->source = "res://outer.vx";
	outer->script = script.ptr();

	// The values sit in the slots TwoLocals records: 10 for the outer "a", 20 for "b" and 30 for
	// the inner "a".
	Variant inner_stack[6] = { Variant(), Variant(), Variant(), 10, 20, 30 };
	int32_t outer_line = 12;
	int32_t inner_line = 10;
	VXScriptLanguage::StackLevel level;
	level.function = outer;
	level.line = &outer_line;
	ASSERT_TRUE(VXScriptLanguage::debug_push_stack_level(level));
	// The same variable is filled again for the second call. Pushing has stored a copy, as level 1
	// still answers "outer" below, but the copy's line pointer still leads to outer_line.
	level.function = inner.function;
	level.line = &inner_line;
	level.stack = inner_stack;
	ASSERT_TRUE(VXScriptLanguage::debug_push_stack_level(level));

	EXPECT_EQ(language->debug_get_stack_level_count(), 2);
	EXPECT_EQ(language->debug_get_stack_level_function(0), "work");
	EXPECT_EQ(language->debug_get_stack_level_source(0), "res://two_locals.vx");
	EXPECT_EQ(language->debug_get_stack_level_function(1), "outer");
	EXPECT_EQ(language->debug_get_stack_level_line(1), 12);
	// Lines are read live from the running call.
	outer_line = 13;
	EXPECT_EQ(language->debug_get_stack_level_line(1), 13);

	// The stack info has the same order as the levels: the innermost call comes first.
	const Vector<ScriptLanguage::StackInfo> infos = language->debug_get_current_stack_info();
	ASSERT_EQ(infos.size(), 2);
	EXPECT_EQ(infos[0].func, "work");
	EXPECT_EQ(infos[0].line, 10);
	EXPECT_EQ(infos[0].file, ""); // A function without script names no file.
	EXPECT_EQ(infos[1].func, "outer");
	EXPECT_EQ(infos[1].file, "res://outer.vx");

	// The locals live before the level's line, each from its innermost declaration.
	const struct {
		int32_t line;
		std::vector<std::string> names;
		std::vector<int32_t> values;
	} cases[] = { { 2, {}, {} }, { 5, { "a", "b" }, { 30, 20 } }, { 10, { "a", "b" }, { 10, 20 } } };
	for (const auto &c : cases) {
		inner_line = c.line;
		List<String> names;
		List<Variant> values;
		language->debug_get_stack_level_locals(0, &names, &values);
		EXPECT_EQ(texts(names), c.names) << c.line;
		std::vector<int32_t> ints;
		for (const Variant &v : values) {
			ints.push_back(int32_t(v));
		}
		EXPECT_EQ(ints, c.values) << c.line;
	}

	ErrorCapture errors;
	// With two levels the valid numbers are 0 and 1, so these are the nearest bad ones on each
	// side. The line query answers -1 and the others answer empty values.
	for (int32_t bad : { -1, 2 }) {
		errors.clear();
		EXPECT_EQ(language->debug_get_stack_level_line(bad), -1);
		EXPECT_EQ(errors.last().error, "Index p_level = " + std::to_string(bad) + " is out of bounds (_call_stack.stack_pos = 2).");
		EXPECT_EQ(errors.last().function, "debug_get_stack_level_line");
		EXPECT_EQ(language->debug_get_stack_level_function(bad), "");
		EXPECT_EQ(language->debug_get_stack_level_instance(bad), nullptr);
		List<String> names;
		List<Variant> values;
		language->debug_get_stack_level_locals(bad, &names, &values);
		language->debug_get_stack_level_members(bad, &names, &values);
		EXPECT_TRUE(names.is_empty());
	}
	VXScriptLanguage::debug_pop_stack_level();
	VXScriptLanguage::debug_pop_stack_level();
	EXPECT_TRUE(language->debug_get_current_stack_info().is_empty());
	// The errors of the loop are cleared so that the count covers this query alone. On an empty
	// stack even level 0 is out of bounds.
	errors.clear();
	EXPECT_EQ(language->debug_get_stack_level_line(0), -1);
	EXPECT_EQ(errors.count(), 1u);
}

TEST_F(VXScriptLanguageDebugger, MembersAndExpressionsUseTheLevelsInstance) {
	Ref<VXScript> script = make_class();
	// Members take their index in the order they are added: health is 0 and speed is 1, which is
	// how their values are written below.
	add_member(*script, "health");
	add_member(*script, "speed");
	add_empty_initializer(*script);
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	VXScriptInstance *instance = VXScriptInstance::of(object);
	// The test writes through this pointer, so it stops here if attaching the script made no
	// instance.
	ASSERT_NE(instance, nullptr);
	instance->members.write[0] = 7;
	instance->members.write[1] = 2.5;

	TwoLocals f;
	Variant stack[6] = { Variant(), Variant(), Variant(), 10, 20, 30 };
	int32_t line = 10;
	VXScriptLanguage::StackLevel level;
	level.function = f.function;
	level.line = &line;
	level.stack = stack;
	ASSERT_TRUE(VXScriptLanguage::debug_push_stack_level(level)); // Level 1: no instance.
	// The same level is pushed again, now with the instance. Being pushed last makes it level 0
	// and moves the one without an instance to level 1.
	level.instance = instance;
	ASSERT_TRUE(VXScriptLanguage::debug_push_stack_level(level)); // Level 0.

	List<String> names;
	List<Variant> values;
	language->debug_get_stack_level_members(0, &names, &values);
	EXPECT_EQ(texts(names), (std::vector<std::string>{ "health", "speed" }));
	EXPECT_EQ(values.back()->get(), Variant(2.5));
	names.clear();
	language->debug_get_stack_level_members(1, &names, &values);
	EXPECT_TRUE(names.is_empty());
	// A member the script gained after the instance was made has no value to show.
	add_member(*script, "late");
	names.clear();
	language->debug_get_stack_level_members(0, &names, &values);
	// The script now has three members but the instance holds values for two, so the listing has
	// to stop at what the instance holds.
	EXPECT_EQ(names.size(), 2);

	EXPECT_EQ(language->debug_parse_stack_level_expression(0, "a * b + 1"), "201");
	// The expression reads the stack anew each time: with 2 in slot 3 the same text gives 2 * 20 +
	// 1 = 41.
	stack[3] = 2;
	EXPECT_EQ(language->debug_parse_stack_level_expression(0, "a * b + 1"), "41");
	// An expression that does not parse gives an empty text.
	EXPECT_EQ(language->debug_parse_stack_level_expression(0, "a *"), "");
	// Only a level with an instance evaluates, even where none would be needed.
	EXPECT_EQ(language->debug_parse_stack_level_expression(1, "1 + 1"), "");

	// Both levels point at locals of this test and one at the instance, so they are popped before
	// the object is deleted.
	VXScriptLanguage::debug_pop_stack_level();
	VXScriptLanguage::debug_pop_stack_level();
	memdelete(object);
}

TEST_F(VXScriptLanguageDebugger, GlobalsListOnlyWhatNoOtherNameAlreadyShows) {
	Engine engine;
	Object singleton_object;
	engine.add_singleton(Engine::Singleton("Service", &singleton_object));
	// The value is made while the object lives and the object is deleted afterwards, so the
	// listing meets a reference to a freed object. It must still list the name.
	Object *freed = memnew(Object);
	const Variant freed_value(freed);
	memdelete(freed);
	// The first four constants are left out because of their names: a registered class, an engine
	// singleton, a built-in constant and a core constant. Their values play no part. Proxy has a
	// name nothing else uses and is left out because its value is a native class.
	language->add_global_constant("Object", 1);
	language->add_global_constant("Service", 2);
	language->add_global_constant("PI", 3);
	language->add_global_constant(CoreConstants::global_constant_name_at(0), 4);
	language->add_global_constant("Proxy", Variant(Ref<VXScriptNativeClass>(memnew(VXScriptNativeClass("Node"))).ptr()));
	language->add_global_constant("Gone", freed_value);
	language->add_global_constant("Score", 5);

	List<String> names;
	List<Variant> values;
	language->debug_get_globals(&names, &values);
	EXPECT_EQ(texts(names), (std::vector<std::string>{ "Gone", "Score" }));
	EXPECT_EQ(values.back()->get(), Variant(5));
	// The singleton is a local declared after the engine and so destroyed before it. It is taken
	// out first, so the engine does not keep a pointer to a dead object.
	engine.remove_singleton("Service");
}

TEST_F(VXScriptLanguageDebugger, TheCallStackIsBoundedAndPerThread) {
	// The level stays empty, with no function, line or stack, because only the number of levels is
	// tested.
	VXScriptLanguage::StackLevel level;
	int32_t pushed = 0;
	while (VXScriptLanguage::debug_push_stack_level(level)) {
		pushed++;
		// Ends the test if pushing never fails, since the loop would otherwise not stop.
		ASSERT_LE(pushed, VXScriptFunction::MAX_CALL_DEPTH);
	}
	EXPECT_EQ(pushed, VXScriptFunction::MAX_CALL_DEPTH);
	// Another thread has a stack of its own, freed when the thread ends.
	int32_t other_count = -1;
	std::thread other([&]() {
		// The main thread's stack is full at this point, so the 0 shows that this thread does not
		// share it.
		other_count = language->debug_get_stack_level_count();
		VXScriptLanguage::debug_push_stack_level(VXScriptLanguage::StackLevel());
		language->thread_exit();
	});
	other.join();
	EXPECT_EQ(other_count, 0);
	// Frees all the levels of the main thread at once, without popping them one by one.
	VXScriptLanguage::debug_free_call_stack();
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);

	ErrorCapture errors;
	// Popping an empty stack reports one error.
	VXScriptLanguage::debug_pop_stack_level();
	EXPECT_EQ(errors.count(), 1u);
}

namespace {

// Records a local that comes into scope and never leaves it, so it is live on each line after
// p_line. The slot counts from the start of the stack: local(0) is slot 3 and local(1) is slot 4.
void add_local_record(VXScriptFunction *r_function, int32_t p_line, int32_t p_slot, const char *p_name) {
	VXScriptFunction::StackDebug record;
	record.line = p_line;
	record.pos = p_slot;
	record.added = true;
	record.identifier = p_name;
	r_function->stack_debug.push_back(record);
}

} // namespace

// The interpreter records every call it runs while a debugger is active: a breakpoint two
// calls deep sees both levels, innermost first, with their live lines and locals and the
// instance they run on, and every level is gone again once the calls return.
TEST_F(VXScriptLanguageDebugger, ABreakInNestedCallsSeesEveryLevel) {
	Ref<VXScript> script = make_class();
	script->path = "res://nested.vx";
	add_member(*script, "hp");
	add_empty_initializer(*script);

	// inner(n): line 20; twice = n * 2; line 21; line 22 (the breakpoint); return twice.
	Assembler inner_code(2);
	// The parameter is the first local, so "n" is local(0) and arrives holding the 5 that outer
	// passes.
	inner_code.add_parameter();
	inner_code.op(OPCODE_LINE, { 20 });
	inner_code.op_operator(Variant::OP_MULTIPLY, local(0), inner_code.constant(2), local(1));
	inner_code.op(OPCODE_LINE, { 21 });
	inner_code.op(OPCODE_LINE, { 22 });
	inner_code.op(OPCODE_RETURN, { local(1) });
	VXScriptFunction *inner = add_function(*script, inner_code, "inner");
	inner->source = "res://nested.vx";
	add_local_record(inner, 20, 3, "n");
	add_local_record(inner, 21, 4, "twice");

	// outer(): line 10; x = 5; line 11; result = self.inner(x); return result.
	Assembler outer_code(2);
	outer_code.op(OPCODE_LINE, { 10 });
	outer_code.op(OPCODE_ASSIGN, { local(0), outer_code.constant(5) });
	outer_code.op(OPCODE_LINE, { 11 });
	// The operands are the argument, the object called and the slot for the result, followed by
	// the number of arguments and the method's name.
	outer_code.op_list(OPCODE_CALL_RETURN, { local(0), SELF, local(1) }, { 1, outer_code.name("inner") });
	outer_code.op(OPCODE_RETURN, { local(1) });
	VXScriptFunction *outer = add_function(*script, outer_code, "outer");
	outer->source = "res://nested.vx";
	// Only "x" gets a record. The slot for the result has none, so the outer level lists a single
	// local.
	add_local_record(outer, 10, 3, "x");

	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	VXScriptInstance *instance = VXScriptInstance::of(object);
	ASSERT_NE(instance, nullptr);
	instance->members.write[0] = 40;
	state.insert_breakpoint(22, "res://nested.vx");

	// The checks in the hook run only if a break happens, so the breaks are counted and the count
	// is tested after the call.
	int32_t breaks = 0;
	on_break = [&](bool, bool) {
		breaks++;
		ASSERT_EQ(language->debug_get_stack_level_count(), 2);
		const struct {
			const char *function;
			int32_t line;
			std::vector<std::string> locals;
			std::vector<int32_t> values;
		} levels[] = { { "inner", 22, { "n", "twice" }, { 5, 10 } }, { "outer", 11, { "x" }, { 5 } } };
		for (int32_t level = 0; level < 2; level++) {
			SCOPED_TRACE(level);
			EXPECT_EQ(language->debug_get_stack_level_function(level), levels[level].function);
			EXPECT_EQ(language->debug_get_stack_level_line(level), levels[level].line);
			EXPECT_EQ(language->debug_get_stack_level_source(level), "res://nested.vx");
			EXPECT_EQ(language->debug_get_stack_level_instance(level), instance);
			List<String> names;
			List<Variant> values;
			language->debug_get_stack_level_locals(level, &names, &values);
			EXPECT_EQ(texts(names), levels[level].locals);
			std::vector<int32_t> ints;
			for (const Variant &v : values) {
				ints.push_back(int32_t(v));
			}
			EXPECT_EQ(ints, levels[level].values);
		}
		List<String> members;
		List<Variant> member_values;
		// Asked of level 1, since the calling level has to keep its instance too.
		language->debug_get_stack_level_members(1, &members, &member_values);
		EXPECT_EQ(texts(members), std::vector<std::string>{ "hp" });
		EXPECT_EQ(language->debug_parse_stack_level_expression(0, "n + twice"), "15");

		const Vector<ScriptLanguage::StackInfo> infos = language->debug_get_current_stack_info();
		ASSERT_EQ(infos.size(), 2);
		EXPECT_EQ(infos[0].func, "inner");
		EXPECT_EQ(infos[1].func, "outer");
		EXPECT_EQ(infos[1].line, 11);
		EXPECT_EQ(infos[1].file, "res://nested.vx");
	};
	Callable::CallError ce;
	// The break only pauses the call: it goes on to its end and returns 5 * 2.
	EXPECT_EQ(object->call_by_name("outer", nullptr, 0, ce), Variant(10));
	EXPECT_EQ(breaks, 1);
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);

	// A call that stops on a runtime error leaves no level behind either.
	Assembler failing(0);
	failing.op(OPCODE_LINE, { 30 });
	failing.op(OPCODE_RETURN, { member(5) });
	run(failing.finish());
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);

	memdelete(object);
}

namespace {

// Installed as VXScript::compiler. It does not look at the script and answers through the two
// outputs and the returned code, so the expected line and text are known exactly.
Error parse_failing_compiler(VXScript *, bool, String &r_error, int32_t &r_line) {
	r_error = "Unexpected token.";
	r_line = 3;
	return ERR_PARSE_ERROR;
}

// Differs from the one above in its text, its line and above all its code: the code decides
// whether the error is reported after the break or before it.
Error compile_failing_compiler(VXScript *, bool, String &r_error, int32_t &r_line) {
	r_error = "Unknown identifier.";
	r_line = 7;
	return ERR_COMPILATION_FAILED;
}

} // namespace

// A script that fails to parse or compile, or that is attached to an object its native base
// does not cover, stops the debugger as a parse error: no continuing, the script's path and
// the line, and the error text. A parse error shows before it is reported, a compile error
// after.
TEST_F(VXScriptLanguageDebugger, BrokenScriptsBreakAsParseErrors) {
	// The flags start as the opposite of what a break should give, so values left over from a
	// break that never came fail the checks.
	struct Seen {
		int32_t breaks = 0;
		bool can_continue = true;
		bool is_error = false;
		String error;
		String source;
		int32_t line = 0;
		uint32_t reported_before = 0;
	} seen;
	ErrorCapture errors;
	// The hook only notes what it sees, and the checks come after the reload. The number of errors
	// reported so far is noted too, as that shows which came first, the break or the report.
	on_break = [&](bool p_can_continue, bool p_is_error) {
		seen.breaks++;
		seen.can_continue = p_can_continue;
		seen.is_error = p_is_error;
		seen.error = language->debug_get_error();
		seen.source = language->debug_get_stack_level_source(0);
		seen.line = language->debug_get_stack_level_line(0);
		seen.reported_before = errors.count();
	};

	const struct {
		VXScript::Compiler compiler;
		Error result;
		const char *error;
		int32_t line;
		uint32_t reported_before;
	} cases[] = {
		{ &parse_failing_compiler, ERR_PARSE_ERROR, "Parser Error: Unexpected token.", 3, 0 },
		{ &compile_failing_compiler, ERR_COMPILATION_FAILED, "Parser Error: Unknown identifier.", 7, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.error);
		seen = Seen();
		errors.clear();
		Ref<VXScript> script = make_class();
		script->path = "res://broken.vx";
		VXScript::compiler = c.compiler;
		EXPECT_EQ(script->reload(true), c.result);
		EXPECT_EQ(seen.breaks, 1);
		EXPECT_FALSE(seen.can_continue);
		EXPECT_TRUE(seen.is_error);
		// Compile errors carry the "Parser Error: " prefix as well, so the text alone does not
		// tell the two kinds apart.
		EXPECT_EQ(seen.error, c.error);
		EXPECT_EQ(seen.source, "res://broken.vx");
		EXPECT_EQ(seen.line, c.line);
		EXPECT_EQ(seen.reported_before, c.reported_before);
		// Each failure is reported exactly once. The parse error goes from 0 at the break to 1
		// here, while the compile error was already at 1.
		EXPECT_EQ(errors.count(), 1u);
	}
	// The compiler is static, so a failing one left in place would reach the scripts and tests
	// that follow.
	VXScript::compiler = nullptr;

	// A script for RefCounted attached to a plain Object.
	seen = Seen();
	errors.clear();
	// RefCounted derives from Object and not the other way round, so a plain Object lacks what
	// this script's base needs.
	Ref<VXScript> script = make_class(Ref<VXScript>(), "RefCounted");
	script->path = "res://counted.vx";
	add_empty_initializer(*script);
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	// The refused script leaves the object without an instance.
	EXPECT_EQ(object->get_script_instance(), nullptr);
	EXPECT_EQ(seen.breaks, 1);
	EXPECT_FALSE(seen.can_continue);
	EXPECT_EQ(seen.error, "Script inherits from native type 'RefCounted', so it can't be assigned to an object of type: 'Object'");
	EXPECT_EQ(seen.source, "res://counted.vx");
	EXPECT_EQ(seen.line, 1);
	EXPECT_EQ(seen.reported_before, 0u);
	// Refusing the script may report more than one error, so only the minimum is fixed and the
	// last one is checked by its text.
	ASSERT_GE(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Method/function failed. Returning: nullptr");
	memdelete(object);
}

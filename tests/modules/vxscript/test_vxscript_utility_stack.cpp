// The utility functions that read the call stack, through a language whose stack levels the
// test sets: what they print or return on the main thread, with and without levels, and
// what they do on another thread, where the stack is not theirs to read; then the same
// through the language's own call stack. And a compiled call of a language utility, as the
// interpreter makes it.

#include "modules/vxscript/register_types.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_language.h"
#include "tests/modules/vxscript/vxscript_utility_test_helpers.h"
#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include "core/object/script_language_extension.h"
#include "core/os/thread.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/text_helpers.h"

using namespace vxscript_test;

namespace {

// Answers its stack services from a list of (source, function, line), innermost first.
class StackLanguage : public ScriptLanguageExtension {
	VXCLASS(StackLanguage, ScriptLanguageExtension);

public:
	// The strings are held as bare pointers, so they must outlive the language; the tests use
	// literals.
	struct Level {
		const char *source;
		const char *function;
		int32_t line;
	};
	// Index 0 is the innermost level. Tests may replace or clear the list between calls.
	std::vector<Level> levels;

	// The count bounds the three accessors below: they index the vector directly, so `p_level`
	// must lie from 0 to the count less one.
	int32_t debug_get_stack_level_count() const override { return int32_t(levels.size()); }
	int32_t debug_get_stack_level_line(int32_t p_level) const override { return levels[p_level].line; }
	String debug_get_stack_level_function(int32_t p_level) const override { return levels[p_level].function; }
	String debug_get_stack_level_source(int32_t p_level) const override { return levels[p_level].source; }
};

class VXScriptUtilityStack : public UtilityRegistryTest {
protected:
	// The utilities find their stack through `VXScript::language`, so pointing it at the stub
	// decides what they see.
	void SetUp() override {
		UtilityRegistryTest::SetUp();
		language = memnew(StackLanguage);
		language->levels = { { "res://player.vx", "hit", 12 }, { "res://main.vx", "_ready", 3 } };
		VXScript::language = language;
	}
	// The global pointer is reset before the language is deleted, so that nothing can reach it
	// once it is gone; the base fixture is taken down last.
	void TearDown() override {
		VXScript::language = nullptr;
		memdelete(language);
		UtilityRegistryTest::TearDown();
	}
	StackLanguage *language = nullptr;
};

// Gives one string for each captured print, not for each text line: a print with a line break
// inside stays one element, as in "hp=3\n   At: ...".
std::vector<std::string> printed_lines(const PrintCapture &p_prints) {
	std::vector<std::string> lines;
	for (const PrintCapture::Printed &printed : p_prints.printed()) {
		String line;
		// The captured text is a range of 32-bit characters and is copied with its explicit
		// length.
		line.copy_from_char32_range(printed.text.data(), String::Size(printed.text.size()));
		lines.push_back(text(line));
	}
	return lines;
}

// Runs one utility on a thread of its own; returns its result and what it printed.
struct OffMainThreadCall {
	// The caller owns this object and the thread writes into it, so it must stay in place, and its
	// results unread, until the thread has been waited for.
	const char *name;
	UtilityOutcome outcome;
	Thread::ID id = Thread::UNASSIGNED_ID;

	// The thread's entry point takes an untyped pointer, which is the OffMainThreadCall itself.
	static void run(void *p_self) {
		OffMainThreadCall *self = static_cast<OffMainThreadCall *>(p_self);
		// Taken on the new thread, since this is the ID that the messages must name.
		self->id = Thread::get_caller_id();
		// The same argument goes to each utility; it shows in the output of `print_debug` alone.
		self->outcome = call_utility(self->name, { String("x") });
	}
};

} // namespace

TEST_F(VXScriptUtilityStack, OnTheMainThreadTheInnermostLevelComesFirst) {
	PrintCapture prints;
	call_utility("print_debug", { String("hp="), 3 });
	call_utility("print_stack", {});
	// `print_debug` joins its arguments without a separator ("hp=" and 3 give "hp=3") and adds the
	// innermost level. `print_stack` makes one print for each level, numbered from the innermost.
	EXPECT_EQ(printed_lines(prints), (std::vector<std::string>{
											 "hp=3\n   At: res://player.vx:12:hit()",
											 "Frame 0 - res://player.vx:12 in function 'hit'",
											 "Frame 1 - res://main.vx:3 in function '_ready'",
									 }));

	const Array stack = call_utility("get_stack", {}).result;
	// The array is typed to hold dictionaries, and the tests below expect that of the empty one
	// too.
	EXPECT_EQ(stack.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(stack.size(), 2);
	const Dictionary innermost = stack[0];
	EXPECT_EQ(innermost.keys(), array_of({ "source", "function", "line" }));
	EXPECT_EQ(innermost["source"], Variant("res://player.vx"));
	EXPECT_EQ(innermost["function"], Variant("hit"));
	EXPECT_EQ(innermost["line"], Variant(12));
}

TEST_F(VXScriptUtilityStack, WithoutLevelsTheyAddNothing) {
	language->levels.clear();
	PrintCapture prints;
	// The result slot starts out as "slot", so the nil checked next shows that the utility itself
	// overwrites the slot.
	const UtilityOutcome outcome = call_utility("print_debug", { String("plain") }, String("slot"));
	EXPECT_EQ(outcome.result.get_type(), Variant::NIL);
	call_utility("print_stack", {});
	// With no levels `print_debug` leaves out its "At:" line and `print_stack` prints nothing, not
	// even an empty line.
	EXPECT_EQ(printed_lines(prints), std::vector<std::string>{ "plain" });
	const Array stack = call_utility("get_stack", {}).result;
	EXPECT_TRUE(stack.is_empty());
	EXPECT_EQ(stack.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
}

TEST_F(VXScriptUtilityStack, OffTheMainThreadTheyNameTheThreadInstead) {
	PrintCapture prints;
	std::vector<std::string> expected;
	for (const char *name : { "print_debug", "print_stack", "get_stack" }) {
		OffMainThreadCall call{ name, {} };
		Thread thread;
		thread.start(&OffMainThreadCall::run, &call);
		// Both `call.id` and `call.outcome` are written by the thread, so they are read only after
		// this wait.
		thread.wait_to_finish();
		const std::string id = std::to_string(uint64_t(call.id));
		if (std::string(name) == "print_debug") {
			// The arguments are still printed; just the location is replaced by the message.
			expected.push_back("x\n   At: Cannot retrieve debug info outside the main thread. Thread ID: " + id);
		} else if (std::string(name) == "print_stack") {
			expected.push_back("Cannot retrieve debug info outside the main thread. Thread ID: " + id);
		} else {
			const Array stack = call.outcome.result;
			// `get_stack` has no room for a message and answers with an empty array that keeps its
			// element type.
			EXPECT_TRUE(stack.is_empty());
			EXPECT_EQ(stack.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
		}
	}
	EXPECT_EQ(printed_lines(prints), expected);
}

TEST_F(VXScriptUtilityStack, CompiledCodeCallsTheRegisteredFunctionDirectly) {
	// "return [len(p), range(2)]"
	Assembler a(3);
	a.add_parameter();
	VXScriptFunction *f = a.get();
	// The instruction carries no name but an index into the function's own table of utilities, so
	// the entry has to exist before the call is assembled.
	const int32_t len = Assembler::add_entry(f->language_utilities, VXScriptUtilityFunctions::get_function("len"));
	const int32_t range = Assembler::add_entry(f->language_utilities, VXScriptUtilityFunctions::get_function("range"));
	// The operands are the arguments followed by the destination; after them come the argument
	// count and the table index.
	a.op_list(OPCODE_CALL_VXSCRIPT_UTILITY, { local(0), local(1) }, { 1, len });
	a.op_list(OPCODE_CALL_VXSCRIPT_UTILITY, { a.constant(2), local(2) }, { 1, range });
	// The parameter's slot is reused for the result. That is fine here because `len` has already
	// read it.
	a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(1), local(2), local(0) }, { 2 });
	a.op(OPCODE_RETURN, { local(0) });
	f = a.finish();
	const Variant arg = String("four");
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	const Variant result = f->call(nullptr, args, 1, ce);
	// "four" has 4 characters and range(2) is [0, 1], which gives [4, [0, 1]].
	EXPECT_EQ(result, Variant(array_of({ 4, array_of({ 0, 1 }) })));
}

// With the language itself: the level the interpreter pushed last is the caller, level 0.
TEST(VXScriptUtilityStackOfTheLanguage, TheLastPushedLevelIsTheInnermost) {
	// Sets up the real language in place of the stub; the matching uninitialize call ends the
	// test.
	initialize_vxscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	Assembler outer_code;
	Assembler inner_code;
	// These functions are never run: they only lend their name and source to the stack levels.
	VXScriptFunction *outer = outer_code.finish();
	VXScriptFunction *inner = inner_code.finish();
	outer->name = "_ready";
	outer->source = "res://main.vx";
	inner->name = "hit";
	inner->source = "res://player.vx";
	// A level points to its line number instead of holding it, so these variables must live until
	// the levels are popped.
	int32_t outer_line = 3;
	int32_t inner_line = 12;
	VXScriptLanguage::StackLevel level;
	level.function = outer;
	level.line = &outer_line;
	ASSERT_TRUE(VXScriptLanguage::debug_push_stack_level(level));
	// The same struct is filled again for the second push. The first level must be unaffected, as
	// the check of `stack[1]` below shows.
	level.function = inner;
	level.line = &inner_line;
	ASSERT_TRUE(VXScriptLanguage::debug_push_stack_level(level));

	{
		PrintCapture prints;
		call_utility("print_debug", { String("hp") });
		EXPECT_EQ(printed_lines(prints), std::vector<std::string>{ "hp\n   At: res://player.vx:12:hit()" });
	}
	const Array stack = call_utility("get_stack", {}).result;
	ASSERT_EQ(stack.size(), 2);
	// Pushed last, listed first: "hit" is entry 0 and "_ready" entry 1.
	EXPECT_EQ(Dictionary(stack[0])["function"], Variant("hit"));
	EXPECT_EQ(Dictionary(stack[1])["source"], Variant("res://main.vx"));
	EXPECT_EQ(Dictionary(stack[1])["line"], Variant(3));

	// Both levels are popped before the language goes and before the functions and line variables
	// they point to leave scope.
	VXScriptLanguage::debug_pop_stack_level();
	VXScriptLanguage::debug_pop_stack_level();
	uninitialize_vxscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
}

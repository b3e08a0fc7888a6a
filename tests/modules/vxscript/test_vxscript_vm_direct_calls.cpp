// Calls by name on a script instance that run the script function straight from the call
// instruction: they must answer exactly as the call through the object would (argument
// checks, defaults, conversions, the class chain, native methods, errors, await), and their
// cached resolution must follow the class when its functions change or it turns invalid.

#include "tests/modules/vxscript/vxscript_class_test_helpers.h"

#include "core/object/class_db.h"
#include "core/object/object_db.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

class DirectCallEmitter : public Object {
	VXCLASS(DirectCallEmitter, Object);

protected:
	static void _bind_methods() { ClassDB::add_signal("DirectCallEmitter", MethodInfo("fired")); }
};

// "return <param 0> * 10 + <param 1>", int parameters with the second defaulting to 7, and
// an int return type.
void add_scaled(VXScript &r_script, const StringName &p_name, int64_t p_scale = 10) {
	Assembler a(3);
	a.add_parameter(VXScriptDataType::make_builtin(Variant::INT));
	a.add_parameter(VXScriptDataType::make_builtin(Variant::INT));
	VXScriptFunction *f = a.get();
	f->return_type = VXScriptDataType::make_builtin(Variant::INT);
	a.op(OPCODE_JUMP_TO_DEFAULT_ARGUMENT);
	const int32_t assign_default = a.here();
	a.op(OPCODE_ASSIGN, { local(1), a.constant(7) });
	const int32_t body = a.here();
	a.op_operator(Variant::OP_MULTIPLY, local(0), a.constant(p_scale), local(2));
	a.op_operator(Variant::OP_ADD, local(2), local(1), local(2));
	a.op(OPCODE_RETURN, { local(2) });
	f->default_arguments = Vector<int32_t>{ body, assign_default };
	add_function(r_script, a, p_name);
}

// "return base.<p_name>(args...)" with the untyped results of the call in one Array, where
// base is self or the first parameter; each entry of p_calls is one call's arguments.
VXScriptFunction *add_caller(VXScript &r_script, const StringName &p_caller, const StringName &p_name, const std::vector<std::vector<Variant>> &p_calls,
		bool p_on_parameter = false) {
	const int32_t results = int32_t(p_calls.size());
	Assembler a(results + 2);
	if (p_on_parameter) {
		a.add_parameter();
	}
	const int32_t base = p_on_parameter ? local(0) : SELF;
	for (int32_t i = 0; i < results; i++) {
		std::vector<int32_t> words;
		for (const Variant &arg : p_calls[i]) {
			words.push_back(a.constant(arg));
		}
		const int32_t argc = int32_t(words.size());
		words.push_back(base);
		words.push_back(local(1 + i));
		a.op_list(OPCODE_CALL_RETURN, words, { argc, a.name(p_name) });
	}
	std::vector<int32_t> items;
	for (int32_t i = 0; i < results; i++) {
		items.push_back(local(1 + i));
	}
	items.push_back(local(1 + results));
	a.op_list(OPCODE_CONSTRUCT_ARRAY, items, { results });
	a.op(OPCODE_RETURN, { local(1 + results) });
	return add_function(r_script, a, p_caller);
}

// An object carrying an instance of p_script, freed with the fixture.
struct Carrier {
	Object *object = nullptr;
	VXScriptInstance *instance = nullptr;

	explicit Carrier(const Ref<VXScript> &p_script, Object *p_object = memnew(Object)) :
		object(p_object) {
		Callable::CallError ce;
		instance = p_script->_create_instance(nullptr, 0, object, ce);
	}
	~Carrier() { memdelete(object); }
	Variant call(const StringName &p_name, std::initializer_list<Variant> p_args = {}) {
		std::vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		Callable::CallError ce;
		return object->call_by_name(p_name, pointers.data(), int(pointers.size()), ce);
	}
};

Ref<VXScript> make_script_class(const Ref<VXScript> &p_base = Ref<VXScript>()) {
	Ref<VXScript> script = make_class(p_base);
	add_empty_initializer(*script);
	return script;
}

class VXScriptVMDirectCalls : public testing::Test {
protected:
	void SetUp() override { VXScriptFunction::clear_last_runtime_error(); }
};

} // namespace

TEST_F(VXScriptVMDirectCalls, AnswerAsTheCallThroughTheObject) {
	Ref<VXScript> script = make_script_class();
	add_scaled(*script, "scaled");
	// Each call's result as the callee gives it: the default argument, both given, an int
	// converted from a float, and the int return type's default for a call refused for its
	// argument count or type.
	add_caller(*script, "probe", "scaled",
			{ { 2 }, { 2, 3 }, { 2.0, 1 }, {}, { 1, 2, 3 }, { String("x") } });
	Carrier carrier(script);
	ASSERT_NE(carrier.instance, nullptr);
	EXPECT_EQ(carrier.call("probe"), Variant(array_of({ 27, 23, 21, 0, 0, 0 })));
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String());
}

TEST_F(VXScriptVMDirectCalls, FollowTheChainAndLeaveOtherNamesToTheObject) {
	Ref<VXScript> base = make_script_class();
	add_scaled(*base, "inherited", 100);
	add_scaled(*base, "overridden", 100);
	Ref<VXScript> derived = make_script_class(base);
	add_scaled(*derived, "overridden", 1000);
	add_caller(*derived, "probe_inherited", "inherited", { { 1, 0 } });
	add_caller(*derived, "probe_overridden", "overridden", { { 1, 0 } });
	// A method of the native class, and a name nothing answers.
	add_caller(*derived, "probe_native", "get_class", { {} });
	add_caller(*derived, "probe_missing", "nothing_here", { {} });
	Carrier carrier(derived);
	ASSERT_NE(carrier.instance, nullptr);
	EXPECT_EQ(carrier.call("probe_inherited"), Variant(array_of({ 100 })));
	EXPECT_EQ(carrier.call("probe_overridden"), Variant(array_of({ 1000 })));
	EXPECT_EQ(carrier.call("probe_native"), Variant(array_of({ String("Object") })));
	EXPECT_EQ(carrier.call("probe_missing"), Variant(array_of({ Variant() })));
	// The cached resolutions answer the same the second time.
	EXPECT_EQ(carrier.call("probe_overridden"), Variant(array_of({ 1000 })));
	EXPECT_EQ(carrier.call("probe_native"), Variant(array_of({ String("Object") })));
}

TEST_F(VXScriptVMDirectCalls, ReadyStillRunsTheReadyTimeInitialisers) {
	Ref<VXScript> script = make_script_class();
	const int32_t readied = add_member(*script, "readied");
	// "@implicit_ready": readied += 1; "_ready" returns readied.
	Assembler implicit_ready;
	implicit_ready.op_operator(Variant::OP_ADD, member(readied), implicit_ready.constant(1), member(readied));
	add_function(*script, implicit_ready, "@implicit_ready");
	Assembler ready;
	ready.op(OPCODE_RETURN, { member(readied) });
	add_function(*script, ready, "_ready");
	add_caller(*script, "probe", "_ready", { {}, {} });
	Carrier carrier(script);
	ASSERT_NE(carrier.instance, nullptr);
	carrier.instance->members.write[readied] = 0;
	EXPECT_EQ(carrier.call("probe"), Variant(array_of({ 1, 2 })));
}

TEST_F(VXScriptVMDirectCalls, FollowTheClassWhenItsFunctionsChange) {
	Ref<VXScript> base = make_script_class();
	add_scaled(*base, "target", 100);
	Ref<VXScript> derived = make_script_class(base);
	add_scaled(*derived, "target", 1000);
	add_caller(*derived, "probe", "target", { { 1, 0 } });
	Carrier carrier(derived);
	ASSERT_NE(carrier.instance, nullptr);
	EXPECT_EQ(carrier.call("probe"), Variant(array_of({ 1000 })));

	// Rebuilt with another body under the same name, as a reload does, then without it.
	const auto remove_target = [&derived]() {
		memdelete(derived->member_functions[StringName("target")]);
		derived->member_functions.erase(StringName("target"));
	};
	remove_target();
	add_scaled(*derived, "target", 2000);
	EXPECT_EQ(carrier.call("probe"), Variant(array_of({ 2000 })));
	remove_target();
	EXPECT_EQ(carrier.call("probe"), Variant(array_of({ 100 })));

	// A class turned invalid by a failed reload keeps its functions; the call through the
	// object passes it by.
	base->valid = false;
	EXPECT_EQ(carrier.call("probe"), Variant(array_of({ Variant() })));
	base->valid = true;
	EXPECT_EQ(carrier.call("probe"), Variant(array_of({ 100 })));
}

TEST_F(VXScriptVMDirectCalls, ReachOtherInstancesButNotFreedObjects) {
	Ref<VXScript> script = make_script_class();
	add_scaled(*script, "scaled");
	add_caller(*script, "probe", "scaled", { { 4, 1 } }, true);
	Carrier caller(script);
	Carrier callee(script);
	ASSERT_NE(caller.instance, nullptr);
	ASSERT_NE(callee.instance, nullptr);
	EXPECT_EQ(caller.call("probe", { callee.object }), Variant(array_of({ 41 })));

	// A freed object is a failed call: the destination keeps what it held.
	Object *doomed = memnew(Object);
	const Variant stale = doomed;
	memdelete(doomed);
	EXPECT_EQ(caller.call("probe", { stale }), Variant(array_of({ Variant() })));
}

TEST_F(VXScriptVMDirectCalls, ErrorsAndAwaitsStayTheCallees) {
	Ref<VXScript> script = make_script_class();
	const int32_t total = add_member(*script, "total");
	DirectCallEmitter *emitter = memnew(DirectCallEmitter);

	// "failing": line 40, then an operator without evaluator for its operands.
	Assembler failing(1);
	failing.op(OPCODE_LINE, { 40 });
	failing.op_operator(Variant::OP_SUBTRACT, failing.constant(String("a")), failing.constant(Array()), local(0));
	failing.op(OPCODE_RETURN, { local(0) });
	add_function(*script, failing, "failing");

	// "waiting": total += await fired; return total.
	Assembler waiting(1);
	waiting.op(OPCODE_AWAIT, { waiting.constant(Signal(emitter, StringName("fired"))) });
	waiting.op(OPCODE_AWAIT_RESUME, { local(0) });
	waiting.op_operator(Variant::OP_ADD, member(total), local(0), member(total));
	waiting.op(OPCODE_RETURN, { member(total) });
	add_function(*script, waiting, "waiting");

	// "probe": line 7, [failing(), waiting()], then line 9; the caller goes on.
	Assembler probe(3);
	probe.op(OPCODE_LINE, { 7 });
	probe.op_list(OPCODE_CALL_RETURN, { SELF, local(0) }, { 0, probe.name("failing") });
	probe.op_list(OPCODE_CALL_ASYNC, { SELF, local(1) }, { 0, probe.name("waiting") });
	probe.op(OPCODE_LINE, { 9 });
	probe.op_list(OPCODE_CONSTRUCT_ARRAY, { local(0), local(1), local(2) }, { 2 });
	probe.op(OPCODE_RETURN, { local(2) });
	add_function(*script, probe, "probe");

	Carrier carrier(script);
	ASSERT_NE(carrier.instance, nullptr);
	carrier.instance->members.write[total] = 5;
	const Array results = carrier.call("probe");
	const VXScriptFunction::RuntimeError &error = VXScriptFunction::get_last_runtime_error();
	EXPECT_EQ(error.function, StringName("failing"));
	EXPECT_EQ(error.line, 40);
	ASSERT_EQ(results.size(), 2);
	EXPECT_EQ(results[0].get_type(), Variant::NIL);

	// The suspended callee resumes on its own instance, and completes its state.
	Ref<VXScriptFunctionState> state(Object::cast_to<VXScriptFunctionState>(results[1].get_live_object()));
	ASSERT_TRUE(state.is_valid());
	emitter->emit_signal(StringName("fired"), 3);
	EXPECT_EQ(carrier.instance->members[total], Variant(8));
	EXPECT_FALSE(state->is_valid());
	memdelete(emitter);
}

TEST_F(VXScriptVMDirectCalls, AnArgumentWordWithoutStorageStopsTheCaller) {
	Ref<VXScript> script = make_script_class();
	const int32_t total = add_member(*script, "total");
	// "bump": total += 1.
	Assembler bump(1);
	bump.add_parameter();
	bump.op_operator(Variant::OP_ADD, member(total), bump.constant(1), member(total));
	add_function(*script, bump, "bump");
	Assembler probe(1);
	probe.op_list(OPCODE_CALL, { vxscript_address(ADDR_TYPE_MAX, 0), SELF, NIL }, { 1, probe.name("bump") });
	probe.op(OPCODE_RETURN, { probe.constant(1) });
	add_function(*script, probe, "probe");

	Carrier carrier(script);
	ASSERT_NE(carrier.instance, nullptr);
	carrier.instance->members.write[total] = 0;
	EXPECT_EQ(carrier.call("probe").get_type(), Variant::NIL);
	EXPECT_EQ(carrier.instance->members[total], Variant(0));
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().function, StringName("probe"));
}

TEST_F(VXScriptVMDirectCalls, DeepSelfRecursionEndsAtTheDepthLimit) {
	Ref<VXScript> script = make_script_class();
	// "deep(n): return deep(n + 1)": the innermost call is refused and returns nil.
	Assembler deep(2);
	deep.add_parameter(VXScriptDataType::make_builtin(Variant::INT));
	deep.op_operator(Variant::OP_ADD, local(0), deep.constant(1), local(1));
	deep.op_list(OPCODE_CALL_RETURN, { local(1), SELF, local(1) }, { 1, deep.name("deep") });
	deep.op(OPCODE_RETURN, { local(1) });
	add_function(*script, deep, "deep");
	Carrier carrier(script);
	ASSERT_NE(carrier.instance, nullptr);
	EXPECT_EQ(carrier.call("deep", { 0 }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Stack overflow: too many nested script calls."));
}

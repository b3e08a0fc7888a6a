// The script VM against Lua 5.4 and LuaJIT (JIT off) on the same eight programs: recursive
// calls (fib 30), a 10^7 integer loop, mandelbrot 256x256, a 10^6 sieve on an Array and on a
// PackedByteArray, 10^5 String-key Dictionary inserts and lookups, 10^6 method calls with
// member reads and writes, 10^5 await/resume pairs against coroutines, and binary trees.
//
// The script programs are hand-assembled in the forms the compiler gives statically typed
// code: validated operators and element access on typed slots, int range loops, calls of the
// class's own functions by name on self (the call instruction's direct path to the script
// instance), and awaits on a signal that the driver emits. Each benchmark
// runs its program once per repetition and reports the checksum, which must agree across
// the three columns. bench/bench_vxscript_vm.sh runs them pinned to one core and prints the
// medians and ratios.

#include "bench/bench_support.h"
#include "bench/modules/bench_vxscript_lua.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_instance.h"
#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include "core/object/class_db.h"
#include "core/object/script.h"
#include "core/object/script_instance.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace vxscript_test;

namespace {

// The object the programs run on; "tick" is the signal the await program waits for.
class BenchVMOwner : public Object {
	VXCLASS(BenchVMOwner, Object);

protected:
	static void _bind_methods() { ClassDB::add_signal("BenchVMOwner", MethodInfo("tick")); }
};

// The compiled class: a script class with two members, whose instance the programs run on.
class BenchVMClass {
public:
	Ref<VXScript> script;

	BenchVMClass() {
		script.instantiate();
		script->native = Ref<VXScriptNativeClass>(memnew(VXScriptNativeClass("Object")));
		for (const char *name : { "m0", "m1" }) {
			VXScript::MemberInfo member;
			member.index = script->member_indices.size();
			script->member_indices.insert(StringName(name), member);
			script->own_members.insert(StringName(name));
		}
		// "@implicit_new": both members start as 0.
		Assembler init;
		init.op(OPCODE_ASSIGN, { member(0), init.constant(0) });
		init.op(OPCODE_ASSIGN, { member(1), init.constant(0) });
		init.finish();
		script->implicit_initializer = init.release();
		script->implicit_initializer->script = script.ptr();
		script->valid = true;
	}
	HashMap<StringName, VXScriptFunction *> &functions() { return script->member_functions; }
};

// One function under construction, with typed slots and the validated-operation tables
// filled as the compiler fills them.
class BenchFunction {
public:
	Assembler a{ 0 };

	explicit BenchFunction(const char *p_name) { a.get()->name = StringName(p_name); }

	int32_t param(Variant::Type p_type) {
		a.add_parameter(VXScriptDataType::make_builtin(p_type));
		return local(slots++);
	}
	// A local or temporary; typed ones start as their type's empty value.
	int32_t var(Variant::Type p_type = Variant::NIL) {
		if (p_type != Variant::NIL) {
			a.get()->temporary_slots.insert(ADDR_FIXED_SLOTS + slots, p_type);
		}
		return local(slots++);
	}
	int32_t k(const Variant &p_value) { return a.constant(p_value); }
	int32_t here() const { return a.here(); }

	void op(Variant::Operator p_op, Variant::Type p_a_type, int32_t p_a, Variant::Type p_b_type, int32_t p_b, int32_t p_dst) {
		const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(p_op, p_a_type, p_b_type);
		CRASH_COND(evaluator == nullptr);
		a.op(OPCODE_OPERATOR_VALIDATED, { p_a, p_b, p_dst, Assembler::add_entry(a.get()->operator_funcs, evaluator) });
	}
	void iop(Variant::Operator p_op, int32_t p_a, int32_t p_b, int32_t p_dst) { op(p_op, Variant::INT, p_a, Variant::INT, p_b, p_dst); }
	void fop(Variant::Operator p_op, int32_t p_a, int32_t p_b, int32_t p_dst) { op(p_op, Variant::FLOAT, p_a, Variant::FLOAT, p_b, p_dst); }
	void assign(int32_t p_dst, int32_t p_src) { a.op(OPCODE_ASSIGN, { p_dst, p_src }); }
	// Returns where the jump's target is, for patch.
	int32_t jump_if_not(int32_t p_test) {
		a.op(OPCODE_JUMP_IF_NOT, { p_test, 0 });
		return here() - 1;
	}
	void jump(int32_t p_target) { a.op(OPCODE_JUMP, { p_target }); }
	void patch_here(int32_t p_position) { a.patch(p_position, here()); }
	void ret(int32_t p_value) { a.op(OPCODE_RETURN, { p_value }); }
	// A call of a function of the class by name on self; p_dst NIL drops the result.
	void call_self(const char *p_name, std::vector<int32_t> p_args, int32_t p_dst) {
		const int32_t argc = int32_t(p_args.size());
		p_args.push_back(SELF);
		p_args.push_back(p_dst);
		a.op_list(p_dst == NIL ? OPCODE_CALL : OPCODE_CALL_RETURN, p_args, { argc, a.name(StringName(p_name)) });
	}
	void call_builtin(Variant::Type p_type, const char *p_method, int32_t p_base, std::vector<int32_t> p_args, int32_t p_dst) {
		const Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(p_type, StringName(p_method));
		CRASH_COND(method == nullptr);
		const int32_t argc = int32_t(p_args.size());
		p_args.push_back(p_base);
		p_args.push_back(p_dst);
		a.op_list(OPCODE_CALL_BUILTIN_TYPE_VALIDATED, p_args, { argc, Assembler::add_entry(a.get()->builtin_methods, method) });
	}
	void get_indexed(Variant::Type p_type, int32_t p_source, int32_t p_index, int32_t p_dst) {
		a.op(OPCODE_GET_INDEXED_VALIDATED, { p_source, p_index, p_dst, Assembler::add_entry(a.get()->indexed_getters, Variant::get_member_validated_indexed_getter(p_type)) });
	}
	void set_indexed(Variant::Type p_type, int32_t p_target, int32_t p_index, int32_t p_value) {
		a.op(OPCODE_SET_INDEXED_VALIDATED, { p_target, p_index, p_value, Assembler::add_entry(a.get()->indexed_setters, Variant::get_member_validated_indexed_setter(p_type)) });
	}

	// "for iterator in range(count)": the begin, a jump to the body, and the step the body
	// jumps back to; end_range closes it.
	struct Range {
		int32_t step;
		int32_t begin_exit;
		int32_t step_exit;
	};
	Range begin_range(int32_t p_count) {
		Range range;
		const int32_t counter = var();
		const int32_t iterator = var(Variant::INT);
		range_iterator = iterator;
		a.op(OPCODE_ITERATE_BEGIN_INT, { counter, p_count, iterator, 0 });
		range.begin_exit = here() - 1;
		a.op(OPCODE_JUMP, { here() + 2 + 5 });
		range.step = here();
		a.op(OPCODE_ITERATE_INT, { counter, p_count, iterator, 0 });
		range.step_exit = here() - 1;
		return range;
	}
	int32_t range_iterator = 0; // The iterator of the last range begun.
	void end_range(const Range &p_range) {
		jump(p_range.step);
		patch_here(p_range.begin_exit);
		patch_here(p_range.step_exit);
	}

	// Finishes the record as the generator does, with the frame sized to the slots used.
	VXScriptFunction *finish(BenchVMClass &r_class) {
		VXScriptFunction *f = a.release();
		f->code.push_back(OPCODE_END);
		f->stack_size = ADDR_FIXED_SLOTS + slots;
		f->script = r_class.script.ptr();
		f->cache_tables();
		r_class.functions().insert(f->name, f);
		return f;
	}

private:
	int32_t slots = 0;
};

void build_fib(BenchVMClass &r_class) {
	BenchFunction fib("fib");
	const int32_t n = fib.param(Variant::INT);
	const int32_t less = fib.var(Variant::BOOL);
	const int32_t arg = fib.var(Variant::INT);
	const int32_t left = fib.var(Variant::INT);
	const int32_t right = fib.var(Variant::INT);
	fib.iop(Variant::OP_LESS, n, fib.k(2), less);
	const int32_t recurse = fib.jump_if_not(less);
	fib.ret(n);
	fib.patch_here(recurse);
	fib.iop(Variant::OP_SUBTRACT, n, fib.k(1), arg);
	fib.call_self("fib", { arg }, left);
	fib.iop(Variant::OP_SUBTRACT, n, fib.k(2), arg);
	fib.call_self("fib", { arg }, right);
	fib.iop(Variant::OP_ADD, left, right, arg);
	fib.ret(arg);
	fib.finish(r_class);

	BenchFunction main("main");
	const int32_t result = main.var(Variant::INT);
	main.call_self("fib", { main.k(30) }, result);
	main.ret(result);
	main.finish(r_class);
}

void build_loop(BenchVMClass &r_class) {
	BenchFunction main("main");
	const int32_t s = main.var(Variant::INT);
	const int32_t t = main.var(Variant::INT);
	const BenchFunction::Range range = main.begin_range(main.k(10000000));
	const int32_t i = main.range_iterator;
	main.iop(Variant::OP_MODULE, i, main.k(7), t);
	main.iop(Variant::OP_ADD, s, t, s);
	main.end_range(range);
	main.ret(s);
	main.finish(r_class);
}

void build_mandelbrot(BenchVMClass &r_class) {
	BenchFunction m("main");
	const int32_t total = m.var(Variant::INT);
	const int32_t ci = m.var(Variant::FLOAT);
	const int32_t cr = m.var(Variant::FLOAT);
	const int32_t zr = m.var(Variant::FLOAT);
	const int32_t zi = m.var(Variant::FLOAT);
	const int32_t i = m.var(Variant::INT);
	const int32_t t = m.var(Variant::FLOAT);
	const int32_t t2 = m.var(Variant::FLOAT);
	const int32_t b = m.var(Variant::BOOL);
	const BenchFunction::Range rows = m.begin_range(m.k(256));
	const int32_t y = m.range_iterator;
	m.op(Variant::OP_MULTIPLY, Variant::FLOAT, m.k(2.0), Variant::INT, y, t);
	m.fop(Variant::OP_DIVIDE, t, m.k(256.0), t);
	m.fop(Variant::OP_SUBTRACT, t, m.k(1.0), ci);
	const BenchFunction::Range columns = m.begin_range(m.k(256));
	const int32_t x = m.range_iterator;
	m.op(Variant::OP_MULTIPLY, Variant::FLOAT, m.k(2.0), Variant::INT, x, t);
	m.fop(Variant::OP_DIVIDE, t, m.k(256.0), t);
	m.fop(Variant::OP_SUBTRACT, t, m.k(1.5), cr);
	m.assign(zr, m.k(0.0));
	m.assign(zi, m.k(0.0));
	m.assign(i, m.k(0));
	const int32_t loop = m.here();
	m.iop(Variant::OP_LESS, i, m.k(50), b);
	const int32_t exit1 = m.jump_if_not(b);
	m.fop(Variant::OP_MULTIPLY, zr, zr, t);
	m.fop(Variant::OP_MULTIPLY, zi, zi, t2);
	m.fop(Variant::OP_ADD, t, t2, t);
	m.fop(Variant::OP_LESS_EQUAL, t, m.k(4.0), b);
	const int32_t exit2 = m.jump_if_not(b);
	m.fop(Variant::OP_MULTIPLY, zr, zr, t);
	m.fop(Variant::OP_MULTIPLY, zi, zi, t2);
	m.fop(Variant::OP_SUBTRACT, t, t2, t);
	m.fop(Variant::OP_ADD, t, cr, t);
	m.fop(Variant::OP_MULTIPLY, m.k(2.0), zr, t2);
	m.fop(Variant::OP_MULTIPLY, t2, zi, t2);
	m.fop(Variant::OP_ADD, t2, ci, zi);
	m.assign(zr, t);
	m.iop(Variant::OP_ADD, i, m.k(1), i);
	m.jump(loop);
	m.patch_here(exit1);
	m.patch_here(exit2);
	m.iop(Variant::OP_ADD, total, i, total);
	m.end_range(columns);
	m.end_range(rows);
	m.ret(total);
	m.finish(r_class);
}

// The sieve on an Array of bools or a PackedByteArray of 0/1.
void build_sieve(BenchVMClass &r_class, Variant::Type p_type) {
	const bool packed = p_type == Variant::PACKED_BYTE_ARRAY;
	BenchFunction m("main");
	const int32_t flags = m.var(p_type);
	const int32_t n = m.k(1000000);
	const int32_t size = m.var(Variant::INT);
	const int32_t error = m.var(Variant::INT);
	const int32_t none = m.var();
	const int32_t count = m.var(Variant::INT);
	const int32_t i = m.var(Variant::INT);
	const int32_t j = m.var(Variant::INT);
	const int32_t b = m.var(Variant::BOOL);
	const int32_t flag = m.var(packed ? Variant::INT : Variant::NIL);
	m.iop(Variant::OP_ADD, n, m.k(1), size);
	m.call_builtin(p_type, "resize", flags, { size }, error);
	m.call_builtin(p_type, "fill", flags, { packed ? m.k(1) : m.k(true) }, none);
	m.assign(i, m.k(2));
	const int32_t outer = m.here();
	m.iop(Variant::OP_LESS_EQUAL, i, n, b);
	const int32_t done = m.jump_if_not(b);
	m.get_indexed(p_type, flags, i, flag);
	const int32_t skip = m.jump_if_not(flag);
	m.iop(Variant::OP_ADD, count, m.k(1), count);
	m.iop(Variant::OP_MULTIPLY, i, i, j);
	const int32_t inner = m.here();
	m.iop(Variant::OP_LESS_EQUAL, j, n, b);
	const int32_t inner_done = m.jump_if_not(b);
	m.set_indexed(p_type, flags, j, packed ? m.k(0) : m.k(false));
	m.iop(Variant::OP_ADD, j, i, j);
	m.jump(inner);
	m.patch_here(skip);
	m.patch_here(inner_done);
	m.iop(Variant::OP_ADD, i, m.k(1), i);
	m.jump(outer);
	m.patch_here(done);
	m.ret(count);
	m.finish(r_class);
}

void build_dictionary(BenchVMClass &r_class) {
	BenchFunction m("main");
	const int32_t d = m.var(Variant::DICTIONARY);
	const int32_t digits = m.var();
	const int32_t key = m.var(Variant::STRING);
	const int32_t value = m.var();
	const int32_t s = m.var(Variant::INT);
	VXScriptFunction *f = m.a.get();
	const int32_t str = Assembler::add_entry(f->utilities, Variant::get_validated_utility_function(StringName("str")));
	const int32_t setter = Assembler::add_entry(f->keyed_setters, Variant::get_member_validated_keyed_setter(Variant::DICTIONARY));
	const int32_t getter = Assembler::add_entry(f->keyed_getters, Variant::get_member_validated_keyed_getter(Variant::DICTIONARY));
	for (int pass = 0; pass < 2; pass++) {
		const BenchFunction::Range range = m.begin_range(m.k(100000));
		const int32_t i = m.range_iterator;
		m.a.op_list(OPCODE_CALL_UTILITY_VALIDATED, { i, digits }, { 1, str });
		m.op(Variant::OP_ADD, Variant::STRING, m.k(String("k")), Variant::STRING, digits, key);
		if (pass == 0) {
			m.a.op(OPCODE_SET_KEYED_VALIDATED, { d, key, i, setter });
		} else {
			m.a.op(OPCODE_GET_KEYED_VALIDATED, { d, key, value, getter });
			// The dictionary is untyped: its values add through the self-caching operator.
			m.a.op_operator(Variant::OP_ADD, s, value, s);
		}
		m.end_range(range);
	}
	m.ret(s);
	m.finish(r_class);
}

// Members: 0 total, 1 count.
void build_methods(BenchVMClass &r_class) {
	BenchFunction step("step");
	const int32_t v = step.param(Variant::INT);
	step.iop(Variant::OP_ADD, member(0), v, member(0));
	step.iop(Variant::OP_ADD, member(1), step.k(1), member(1));
	step.ret(member(0));
	step.finish(r_class);

	BenchFunction m("main");
	const int32_t t = m.var(Variant::INT);
	const int32_t sum = m.var(Variant::INT);
	const BenchFunction::Range range = m.begin_range(m.k(1000000));
	m.iop(Variant::OP_MODULE, m.range_iterator, m.k(10), t);
	m.call_self("step", { t }, NIL);
	m.end_range(range);
	m.iop(Variant::OP_ADD, member(0), member(1), sum);
	m.ret(sum);
	m.finish(r_class);
}

// Member 0 is the total; p_signal is the owner's "tick".
void build_await(BenchVMClass &r_class, const Signal &p_signal) {
	BenchFunction worker("worker");
	const int32_t value = worker.var();
	const int32_t tick = worker.k(p_signal);
	const int32_t top = worker.here();
	worker.a.op(OPCODE_AWAIT, { tick });
	worker.a.op(OPCODE_AWAIT_RESUME, { value });
	worker.a.op_operator(Variant::OP_ADD, member(0), value, member(0));
	worker.jump(top);
	worker.finish(r_class);

	BenchFunction m("main");
	const int32_t emitted = m.k(p_signal);
	m.call_self("worker", {}, NIL);
	const BenchFunction::Range range = m.begin_range(m.k(100000));
	m.a.op_list(OPCODE_CALL, { m.range_iterator, emitted, NIL }, { 1, m.a.name(StringName("emit")) });
	m.end_range(range);
	m.ret(member(0));
	m.finish(r_class);
}

void build_binary_trees(BenchVMClass &r_class) {
	BenchFunction make("make");
	const int32_t d = make.param(Variant::INT);
	const int32_t b = make.var(Variant::BOOL);
	const int32_t below = make.var(Variant::INT);
	const int32_t left = make.var(Variant::ARRAY);
	const int32_t right = make.var(Variant::ARRAY);
	const int32_t node = make.var(Variant::ARRAY);
	make.iop(Variant::OP_EQUAL, d, make.k(0), b);
	const int32_t inner = make.jump_if_not(b);
	make.a.op_list(OPCODE_CONSTRUCT_ARRAY, { NIL, NIL, node }, { 2 });
	make.ret(node);
	make.patch_here(inner);
	make.iop(Variant::OP_SUBTRACT, d, make.k(1), below);
	make.call_self("make", { below }, left);
	make.call_self("make", { below }, right);
	make.a.op_list(OPCODE_CONSTRUCT_ARRAY, { left, right, node }, { 2 });
	make.ret(node);
	make.finish(r_class);

	BenchFunction check("check");
	const int32_t tree = check.param(Variant::ARRAY);
	const int32_t child = check.var();
	const int32_t c1 = check.var(Variant::INT);
	const int32_t c2 = check.var(Variant::INT);
	const int32_t s = check.var(Variant::INT);
	check.get_indexed(Variant::ARRAY, tree, check.k(0), child);
	const int32_t leaf = check.jump_if_not(child);
	check.call_self("check", { child }, c1);
	check.get_indexed(Variant::ARRAY, tree, check.k(1), child);
	check.call_self("check", { child }, c2);
	check.iop(Variant::OP_ADD, check.k(1), c1, s);
	check.iop(Variant::OP_ADD, s, c2, s);
	check.ret(s);
	check.patch_here(leaf);
	check.ret(check.k(1));
	check.finish(r_class);

	BenchFunction m("main");
	const int32_t total = m.var(Variant::INT);
	const int32_t depth = m.var(Variant::INT);
	const int32_t iterations = m.var(Variant::INT);
	const int32_t made = m.var(Variant::ARRAY);
	const int32_t count = m.var(Variant::INT);
	const int32_t go = m.var(Variant::BOOL);
	m.assign(depth, m.k(16));
	m.assign(iterations, m.k(1));
	const int32_t top = m.here();
	m.iop(Variant::OP_GREATER_EQUAL, depth, m.k(4), go);
	const int32_t done = m.jump_if_not(go);
	const BenchFunction::Range range = m.begin_range(iterations);
	m.call_self("make", { depth }, made);
	m.call_self("check", { made }, count);
	m.iop(Variant::OP_ADD, total, count, total);
	m.end_range(range);
	m.iop(Variant::OP_SUBTRACT, depth, m.k(2), depth);
	m.iop(Variant::OP_MULTIPLY, iterations, m.k(4), iterations);
	m.jump(top);
	m.patch_here(done);
	m.ret(total);
	m.finish(r_class);
}

// One program's class, owner and instance, made fresh for each run.
struct BenchVMProgram {
	BenchVMClass script_class;
	BenchVMOwner *owner = nullptr;
	VXScriptInstance *instance = nullptr;

	explicit BenchVMProgram(const std::function<void(BenchVMProgram &)> &p_build) {
		owner = memnew(BenchVMOwner);
		p_build(*this);
		// Attaching runs the member initialiser; the owner owns the instance.
		owner->set_script(Variant(script_class.script.ptr()));
		instance = VXScriptInstance::of(owner);
		CRASH_COND(instance == nullptr);
	}
	~BenchVMProgram() { memdelete(owner); }
	BenchVMProgram(const BenchVMProgram &) = delete;
	BenchVMProgram &operator=(const BenchVMProgram &) = delete;

	Variant run() {
		Callable::CallError error;
		return script_class.functions()[StringName("main")]->call(instance, nullptr, 0, error);
	}
};

struct BenchProgramSpec {
	const char *name;
	const char *lua_name;
	std::function<void(BenchVMProgram &)> build;
};

const std::vector<BenchProgramSpec> &bench_programs() {
	static const std::vector<BenchProgramSpec> programs = {
		{ "fib", "fib", [](BenchVMProgram &p) { build_fib(p.script_class); } },
		{ "loop", "loop", [](BenchVMProgram &p) { build_loop(p.script_class); } },
		{ "mandelbrot", "mandelbrot", [](BenchVMProgram &p) { build_mandelbrot(p.script_class); } },
		{ "sieve_array", "sieve", [](BenchVMProgram &p) { build_sieve(p.script_class, Variant::ARRAY); } },
		{ "sieve_packed_byte_array", "sieve", [](BenchVMProgram &p) { build_sieve(p.script_class, Variant::PACKED_BYTE_ARRAY); } },
		{ "dictionary", "dictionary", [](BenchVMProgram &p) { build_dictionary(p.script_class); } },
		{ "methods", "methods", [](BenchVMProgram &p) { build_methods(p.script_class); } },
		{ "await", "await", [](BenchVMProgram &p) { build_await(p.script_class, Signal(p.owner, StringName("tick"))); } },
		{ "binary_trees", "binary_trees", [](BenchVMProgram &p) { build_binary_trees(p.script_class); } },
	};
	return programs;
}

// The program is made before the timed run and destroyed after it: with one iteration per
// repetition, a run starts on a fresh instance (the await program leaves a suspended call).
void bench_vxscript(benchmark::State &state, const BenchProgramSpec *p_spec) {
	bench_ensure_variant_types(); // Before the program's class makes its first object.
	BenchVMProgram program(p_spec->build);
	double checksum = 0;
	for (auto _ : state) {
		checksum = double(program.run());
	}
	state.counters["checksum"] = checksum;
}

void bench_lua(benchmark::State &state, const BenchProgramSpec *p_spec, BenchLua::Flavour p_flavour) {
	BenchLua lua(p_flavour);
	if (!lua.load(bench_lua_program(p_spec->lua_name))) {
		state.SkipWithError(lua.get_error().c_str());
		return;
	}
	double checksum = 0;
	for (auto _ : state) {
		if (!lua.run(checksum)) {
			state.SkipWithError(lua.get_error().c_str());
			break;
		}
	}
	state.counters["checksum"] = checksum;
}

// Each repetition is one run of the program; repetitions and their median come from the
// command line (bench/bench_vxscript_vm.sh).
const bool bench_registered = []() {
	for (const BenchProgramSpec &spec : bench_programs()) {
		const std::string name = spec.name;
		benchmark::RegisterBenchmark(("VXScriptVM/" + name + "/vxscript").c_str(), bench_vxscript, &spec)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
		benchmark::RegisterBenchmark(("VXScriptVM/" + name + "/lua5.4").c_str(), bench_lua, &spec, BenchLua::LUA_5_4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
		benchmark::RegisterBenchmark(("VXScriptVM/" + name + "/luajit_interpreter").c_str(), bench_lua, &spec, BenchLua::LUAJIT_INTERPRETER)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
	}
	return true;
}();

} // namespace

// The loop instructions: every specialised begin/step pair over its container type, the
// generic pair, the object protocol, and a specialised pair given another container.

#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// "for element in container: out.append(element)"; returns out. Laid out as the compiler
// lays out a for loop: begin, a jump over the step, the step, the body, a jump back.
struct LoopFunction {
	// The four locals named in the constructor: local 0 receives the argument, so the container
	// has to be that one.
	Assembler a{ 4 };
	explicit LoopFunction(int32_t p_begin_opcode) {
		const int32_t container = local(0);
		const int32_t counter = local(1);
		const int32_t iterator = local(2);
		const int32_t out = local(3);
		a.add_parameter();
		a.op_list(OPCODE_CONSTRUCT_ARRAY, { out }, { 0 });
		// The trailing 0 is a placeholder for the exit address, which is not known until the body
		// has been laid out. Being the last operand, it sits at `here() - 1` once the instruction
		// is emitted.
		a.op(p_begin_opcode, { counter, container, iterator, 0 });
		const int32_t begin_exit = a.here() - 1;
		// Skips 2 slots for this jump and 5 for the step (its opcode and four operands). With the
		// jump at 9, the step starts at 11 and the target is 16, the append call. Without the
		// jump, the step would advance past the first element before the body saw it.
		a.op(OPCODE_JUMP, { a.here() + 2 + 5 });
		const int32_t step = a.here();
		// Depends on every step opcode lying the same distance after its begin opcode.
		a.op(p_begin_opcode + VXSCRIPT_ITERATE_BEGIN_TO_STEP, { counter, container, iterator, 0 });
		const int32_t step_exit = a.here() - 1;
		a.op_list(OPCODE_CALL, { iterator, out, NIL }, { 1, a.name(StringName("append")) });
		// Goes back to the step and not to the begin, which would start the iteration over.
		a.op(OPCODE_JUMP, { step });
		// Both exits land on the return, so an empty container leaves from the begin with `out`
		// still the empty array built at the top.
		a.patch(begin_exit, a.here());
		a.patch(step_exit, a.here());
		a.op(OPCODE_RETURN, { out });
		a.finish();
	}
	Array run_over(const Variant &p_container) { return run(a.get(), { p_container }); }
};

template <typename T, typename V>
Variant packed_of(std::initializer_list<V> p_values) {
	T packed;
	for (const V &value : p_values) {
		packed.push_back(value);
	}
	return packed;
}

// Counts from the counter its "_iter_init" put in place, to 3, and gives each as twice itself.
class VMRange : public Object {
	VXCLASS(VMRange, Object);

public:
	bool _iter_init(Array p_state) {
		// Starting at 1 shows whether the interpreter reads the counter back from the array: the
		// first element is then 2, where a counter of 0 would give 0.
		p_state[0] = 1;
		return true;
	}
	bool _iter_next(Array p_state) {
		// The array is shared with the caller, so the advanced counter is visible there. After 2
		// comes 3, which ends the loop before 3 is ever passed to `_iter_get`.
		p_state[0] = int64_t(p_state[0]) + 1;
		return int64_t(p_state[0]) < 3;
	}
	int64_t _iter_get(int64_t p_counter) { return p_counter * 2; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("_iter_init", &VMRange::_iter_init);
		ClassDB::bind_method("_iter_next", &VMRange::_iter_next);
		ClassDB::bind_method("_iter_get", &VMRange::_iter_get);
	}
};

struct LoopCase {
	const char *name;
	int32_t begin;
	Variant container;
	Array expected;
};

} // namespace

TEST(VXScriptVMIterate, EachContainerTypeGivesItsElements) {
	Dictionary ordered;
	// Inserted as "b" then "a", so that insertion order differs from sorted order.
	ordered[String("b")] = 1;
	ordered[String("a")] = 2;
	// Ranges exclude their end: a float 2.5 gives 0.0, 1.0, 2.0, and Vector3(5, 0, -1) reads as
	// start, end, step and stops at 1.0. A step pointing away from the end gives nothing. Float
	// vectors yield floats, integer vectors yield ints.
	const LoopCase cases[] = {
		{ "int 3", OPCODE_ITERATE_BEGIN_INT, 3, array_of({ 0, 1, 2 }) },
		{ "int 0", OPCODE_ITERATE_BEGIN_INT, 0, Array() },
		{ "int negative", OPCODE_ITERATE_BEGIN_INT, -2, Array() },
		{ "float", OPCODE_ITERATE_BEGIN_FLOAT, 2.5, array_of({ 0.0, 1.0, 2.0 }) },
		{ "vector2 range", OPCODE_ITERATE_BEGIN_VECTOR2, Vector2(1, 3), array_of({ 1.0, 2.0 }) },
		{ "vector2 empty", OPCODE_ITERATE_BEGIN_VECTOR2, Vector2(2, 2), Array() },
		{ "vector2i range", OPCODE_ITERATE_BEGIN_VECTOR2I, Vector2i(-1, 2), array_of({ -1, 0, 1 }) },
		{ "vector3 down", OPCODE_ITERATE_BEGIN_VECTOR3, Vector3(5, 0, -1), array_of({ 5.0, 4.0, 3.0, 2.0, 1.0 }) },
		{ "vector3 wrong step", OPCODE_ITERATE_BEGIN_VECTOR3, Vector3(0, 5, -1), Array() },
		{ "vector3i equal ends", OPCODE_ITERATE_BEGIN_VECTOR3I, Vector3i(3, 3, 1), Array() },
		{ "vector3i by two", OPCODE_ITERATE_BEGIN_VECTOR3I, Vector3i(0, 5, 2), array_of({ 0, 2, 4 }) },
		{ "string", OPCODE_ITERATE_BEGIN_STRING, String("ab"), array_of({ String("a"), String("b") }) },
		{ "empty string", OPCODE_ITERATE_BEGIN_STRING, String(), Array() },
		{ "dictionary keys in order", OPCODE_ITERATE_BEGIN_DICTIONARY, ordered, array_of({ String("b"), String("a") }) },
		{ "array", OPCODE_ITERATE_BEGIN_ARRAY, array_of({ 7, String("x") }), array_of({ 7, String("x") }) },
		{ "bytes", OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY, packed_of<PackedByteArray, uint8_t>({ 1, 255 }), array_of({ 1, 255 }) },
		{ "int32", OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY, packed_of<PackedInt32Array, int32_t>({ -4 }), array_of({ -4 }) },
		{ "int64", OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY, packed_of<PackedInt64Array, int64_t>({ 1LL << 40 }), array_of({ int64_t(1LL << 40) }) },
		{ "float32", OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY, packed_of<PackedFloat32Array, float>({ 0.5f }), array_of({ 0.5 }) },
		{ "float64", OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY, packed_of<PackedFloat64Array, double>({ 0.25 }), array_of({ 0.25 }) },
		{ "strings", OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY, packed_of<PackedStringArray, String>({ String("s") }), array_of({ String("s") }) },
		{ "vector2s", OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY, packed_of<PackedVector2Array, Vector2>({ Vector2(1, 2) }), array_of({ Vector2(1, 2) }) },
		{ "vector3s", OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY, packed_of<PackedVector3Array, Vector3>({ Vector3(1, 2, 3) }), array_of({ Vector3(1, 2, 3) }) },
		{ "colors", OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY, packed_of<PackedColorArray, Color>({ Color(1, 0, 0) }), array_of({ Color(1, 0, 0) }) },
		{ "vector4s", OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY, packed_of<PackedVector4Array, Vector4>({ Vector4(1, 2, 3, 4) }), array_of({ Vector4(1, 2, 3, 4) }) },
		{ "generic over an array", OPCODE_ITERATE_BEGIN, array_of({ 1, 2 }), array_of({ 1, 2 }) },
		{ "generic over an int", OPCODE_ITERATE_BEGIN, 2, array_of({ 0, 1 }) },
		// A specialised pair given another container falls back to the generic protocol.
		{ "array pair given a string", OPCODE_ITERATE_BEGIN_ARRAY, String("xy"), array_of({ String("x"), String("y") }) },
	};
	for (const LoopCase &c : cases) {
		LoopFunction f(c.begin);
		const Array got = f.run_over(c.container);
		EXPECT_EQ(Variant(got), Variant(c.expected)) << c.name;
		// The comparison above does not end the test on failure, so the index is kept within both
		// arrays.
		for (int32_t i = 0; i < got.size() && i < c.expected.size(); i++) {
			// Types are checked separately so that a 1 in place of a 1.0 is caught, however
			// Variant equality treats the two.
			EXPECT_EQ(got[i].get_type(), c.expected[i].get_type()) << c.name << " element " << i;
		}
	}
}

TEST(VXScriptVMIterate, ObjectProtocolSeesTheReplacedCounter) {
	VMRange *range = memnew(VMRange);
	LoopFunction f(OPCODE_ITERATE_BEGIN_OBJECT);
	// The counter runs 1, 2 and each is doubled, hence 2 and 4.
	EXPECT_EQ(Variant(f.run_over(range)), Variant(array_of({ 2, 4 })));

	// Taken before the delete, so the variant still refers to the object once it is gone.
	const Variant stale = range;
	memdelete(range);
	VXScriptFunction::clear_last_runtime_error();
	// Calls `run` directly because `run_over` converts the result to an Array, and the nil of a
	// stopped run must be seen as it is.
	EXPECT_EQ(run(f.a.get(), { stale }).get_type(), Variant::NIL);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().text, String("Trying to iterate on a previously freed object."));
}

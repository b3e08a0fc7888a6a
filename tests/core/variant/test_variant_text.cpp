/*
 * Checks the text that a Variant turns into and the messages built from a failed call. Values are
 * printed and compared with complete expected strings, first alone, then inside containers, where
 * quoting and escaping begin. Where printing must stop, because of deep nesting or a cycle, an
 * ErrorCapture opened just before the print makes sure that one report is counted for it. The call
 * error tests make no call: they fill in a CallError by hand and pass it on with arguments, and
 * TestCallable supplies the bound and unbound counts that shift the argument numbers.
 */
#include "core/variant/variant.h"

#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using variant_test::text;

namespace {

std::string repeated(const std::string &p_text, int p_count) {
	std::string out;
	for (int i = 0; i < p_count; i++) {
		out += p_text;
	}
	return out;
}

// A custom callable with a target object, a method name, bound values and an unbound count.
class TestCallable : public CallableCustom {
	ObjectID object;
	Vector<Variant> bound;
	int unbound = 0;

	// Equality is identity, so two instances with the same contents still differ. That also keeps
	// the constant hash below correct, since equal callables need equal hashes.
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "TestCallable"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	StringName get_method() const override { return StringName("target_method"); }
	ObjectID get_object() const override { return object; }
	// Reports success without running anything; the tests here ask for texts and do not depend on
	// a call.
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}
	int get_bound_arguments_count() const override { return int(bound.size()); }
	void get_bound_arguments(Vector<Variant> &r_arguments) const override { r_arguments = bound; }
	int get_unbound_arguments_count() const override { return unbound; }

	TestCallable(ObjectID p_object, const Vector<Variant> &p_bound, int p_unbound) :
		object(p_object), bound(p_bound), unbound(p_unbound) {}
};

} // namespace

TEST(VariantText, ValuesPrintTheirText) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	// The Basis row gives its nine numbers row by row but expects them printed by column, so X is
	// (1, 4, 7). A String prints bare here, without quotes or escapes, unlike inside a container.
	// A null object has a text of its own, different from that of a freed one.
	const struct {
		Variant value;
		const char *expected;
	} cases[] = {
		{ Variant(), "<null>" },
		{ Variant(true), "true" },
		{ Variant(false), "false" },
		{ Variant(-5), "-5" },
		{ Variant(1.0), "1.0" },
		{ Variant(0.5), "0.5" },
		{ Variant(nan), "nan" },
		{ Variant(inf), "inf" },
		{ Variant(-inf), "-inf" },
		{ Variant(String("plain \"text\"")), "plain \"text\"" },
		{ Variant(Vector2(1, 2.5)), "(1.0, 2.5)" },
		{ Variant(Vector2i(1, 2)), "(1, 2)" },
		{ Variant(Vector3i(1, 2, 3)), "(1, 2, 3)" },
		{ Variant(Rect2i(1, 2, 3, 4)), "[P: (1, 2), S: (3, 4)]" },
		// The math types' own text forms: a plane's distance and a quaternion's components
		// carry no forced ".0".
		{ Variant(Plane(Vector3(0, 1, 0), 2)), "[N: (0.0, 1.0, 0.0), D: 2]" },
		{ Variant(Quaternion()), "(0, 0, 0, 1)" },
		{ Variant(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]" },
		{ Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0)]" },
		{ Variant(Color(1, 0, 0, 1)), "(1.0, 0.0, 0.0, 1.0)" },
		{ Variant(StringName("name")), "name" },
		{ Variant(StringName()), "" },
		{ Variant(NodePath("/a/b:c")), "/a/b:c" },
		{ Variant(RID()), "RID(0)" },
		{ Variant(RID::from_uint64(123)), "RID(123)" },
		{ Variant(static_cast<Object *>(nullptr)), "<Object#null>" },
		{ Variant(Callable()), "null::null" },
		{ Variant(Signal()), "null::[signal]" },
		{ Variant(Dictionary()), "{  }" },
		{ Variant(Array()), "[]" },
		{ Variant(PackedByteArray()), "[]" },
		{ Variant(PackedVector4Array()), "[]" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(text(c.value.stringify()), c.expected);
		// Conversion to String must give the same text as stringify.
		EXPECT_EQ(text(String(c.value)), c.expected);
	}
}

// Inside a container the text shows the type: a String is quoted, a StringName gets & before the
// quotes and a NodePath gets ^. Quotes and line breaks within a String are escaped, so the printed
// element stays on one line.
TEST(VariantText, ContainerElementsAreQuotedAndEscaped) {
	Array array;
	array.push_back(Variant(1));
	array.push_back(Variant("a"));
	array.push_back(Variant(StringName("b")));
	array.push_back(Variant(NodePath("c")));
	array.push_back(Variant(String("say \"hi\"\n")));
	array.push_back(Variant(Array()));
	EXPECT_EQ(text(Variant(array)), "[1, \"a\", &\"b\", ^\"c\", \"say \\\"hi\\\"\\n\", []]");

	Dictionary dictionary;
	// Keys are written by the same rules as values, and the entries appear in the order they were
	// inserted.
	dictionary[Variant("x")] = Variant(1);
	dictionary[Variant(2)] = Variant(StringName("two"));
	dictionary[Variant(Vector2i(1, 1))] = Variant(array);
	EXPECT_EQ(text(Variant(dictionary)), "{ \"x\": 1, 2: &\"two\", (1, 1): [1, \"a\", &\"b\", ^\"c\", \"say \\\"hi\\\"\\n\", []] }");
}

TEST(VariantText, PackedArraysPrintTheirElementsAsValues) {
	PackedStringArray strings;
	strings.push_back(String("a"));
	strings.push_back(String("b\"c"));
	PackedFloat32Array floats;
	floats.push_back(1.0f);
	floats.push_back(0.1f); // Written with the digits of its 64-bit widening.
	PackedInt64Array ints;
	ints.push_back(-3);
	// The largest 64-bit integer catches a detour through double, which would round it up to
	// 9223372036854775808.
	ints.push_back(std::numeric_limits<int64_t>::max());
	PackedColorArray colors;
	colors.push_back(Color(0, 0.5f, 1, 1));
	PackedVector2Array vectors;
	vectors.push_back(Vector2(1, 2));
	vectors.push_back(Vector2(3, 4));

	EXPECT_EQ(text(Variant(strings)), "[\"a\", \"b\\\"c\"]");
	EXPECT_EQ(text(Variant(floats)), "[1.0, " + text(String::num_real(double(0.1f), true)) + "]");
	// 0.1f is slightly above 0.1, about 0.1000000015, and widening it to 64 bits makes that
	// visible. This check keeps the comparison above from passing with a plain "0.1" on both
	// sides.
	EXPECT_NE(text(Variant(floats)), "[1.0, 0.1]");
	EXPECT_EQ(text(Variant(ints)), "[-3, 9223372036854775807]");
	EXPECT_EQ(text(Variant(colors)), "[(0.0, 0.5, 1.0, 1.0)]");
	EXPECT_EQ(text(Variant(vectors)), "[(1.0, 2.0), (3.0, 4.0)]");
}

TEST(VariantText, ObjectsAliveAndFreed) {
	Object *object = memnew(Object);
	const Variant plain(object);
	EXPECT_EQ(text(plain), text(object->to_string()));
	memdelete(object);
	// The Variant still refers to the deleted object and has to detect that, since asking it for
	// its text would read freed memory.
	EXPECT_EQ(text(plain), "<Freed Object>");

	variant_test::Counted *counted = memnew(variant_test::Counted);
	const Variant held(counted);
	// The id is printed as a signed number, hence the second cast: an id with its top bit set
	// would show a minus sign.
	EXPECT_EQ(text(held), "<Counted#" + std::to_string(int64_t(uint64_t(counted->get_instance_id()))) + ">");
}

TEST(VariantText, NestingDeeperThanTheLimitIsCutShort) {
	Array array;
	// Built from the inside out: each round wraps the previous array, giving 111 nested arrays,
	// more than the limit lets through.
	for (int i = 0; i < 110; i++) {
		Array outer;
		outer.push_back(Variant(array));
		array = outer;
	}
	{
		ErrorCapture capture;
		// Depths 0 to 100 are written out, which makes 101 brackets, and depth 101 is the first
		// above 100 and becomes "[...]". The closing brackets still follow, so the text stays
		// balanced.
		EXPECT_EQ(text(Variant(array)), repeated("[", 101) + "[...]" + repeated("]", 101));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"recursion_count > 100\" is true. Returning: \"[...]\"");
		EXPECT_EQ(capture.last().message, "Maximum array recursion reached!");
	}

	Dictionary dictionary;
	for (int i = 0; i < 110; i++) {
		Dictionary outer;
		outer[Variant("self")] = Variant(dictionary);
		dictionary = outer;
	}
	{
		// A capture of its own, so the report from the array above does not enter this count.
		ErrorCapture capture;
		const std::string printed = text(Variant(dictionary));
		// The limit matches the one for arrays: 101 levels are opened and closed around the
		// marker.
		EXPECT_EQ(printed, repeated("{ \"self\": ", 101) + "{ ... }" + repeated(" }", 101));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"recursion_count > 100\" is true. Returning: \"{ ... }\"");
		EXPECT_EQ(capture.last().message, "Maximum dictionary recursion reached!");
	}
}

TEST(VariantText, ContainersHoldingThemselvesAreCutWhereTheCycleCloses) {
	// Reported with the depth limit's texts, once however many times the cycle is met.
	Array array;
	array.push_back(Variant(1));
	// The pushed Variant shares the array instead of copying it, so the array now contains itself.
	array.push_back(Variant(array));
	array.push_back(Variant(array));
	{
		ErrorCapture capture;
		// The cut comes at the first return to the array, not after 101 repeated levels, and the
		// second occurrence is cut as well without another report.
		EXPECT_EQ(text(Variant(array)), "[1, [...], [...]]");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"recursion_count > 100\" is true. Returning: \"[...]\"");
		EXPECT_EQ(capture.last().message, "Maximum array recursion reached!");
	}
	// Emptying the array breaks the reference cycle; otherwise it would keep itself alive after
	// the test.
	array.clear();

	Dictionary dictionary;
	Array inner;
	inner.push_back(Variant(dictionary));
	dictionary[Variant("self")] = Variant(dictionary);
	dictionary[Variant("inner")] = Variant(inner);
	{
		ErrorCapture capture;
		// The marker belongs to the container that is met again. The inner Array is new on this
		// path and prints its brackets, while the Dictionary inside it is already being printed
		// and becomes "{ ... }".
		EXPECT_EQ(text(Variant(dictionary)), "{ \"self\": { ... }, \"inner\": [{ ... }] }");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Maximum dictionary recursion reached!");
	}
	// This releases the direct cycle and the one through inner together.
	dictionary.clear();

	// A container met twice but not inside itself is written in full both times.
	Array shared;
	shared.push_back(Variant(2));
	Array twice;
	twice.push_back(Variant(shared));
	twice.push_back(Variant(shared));
	ErrorCapture capture;
	// What counts is whether a container is being printed at that moment, not whether it was seen
	// before: the first [2] is finished when the second begins.
	EXPECT_EQ(text(Variant(twice)), "[[2], [2]]");
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VariantText, CallErrorTexts) {
	Object *base = memnew(Object);
	const Variant first(1);
	const Variant second("two");
	const Variant *args[] = { &first, &second };
	using CE = Callable::CallError;
	// argument counts from 0 while the text counts from 1, so 1 prints as "argument 2". expected
	// holds a Variant type for a bad argument but a number of arguments for a wrong count. Without
	// an argument array the source type cannot be named, and an unknown error code leaves just the
	// prefix.
	const struct {
		CE::Error error;
		int argument;
		int expected;
		bool with_args;
		bool with_base;
		const char *text;
	} cases[] = {
		{ CE::CALL_OK, 0, 0, true, true, "Call OK" },
		{ CE::CALL_ERROR_INVALID_METHOD, 0, 0, true, true, "'Object::move': Method not found" },
		{ CE::CALL_ERROR_INVALID_METHOD, 0, 0, true, false, "'move': Method not found" },
		{ CE::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::FLOAT, true, true, "'Object::move': Cannot convert argument 2 from String to float" },
		{ CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::VECTOR2, false, true, "'Object::move': Cannot convert argument 1 from [missing argptr, type unknown] to Vector2" },
		{ CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1, true, true, "'Object::move': Method expected 1 arguments, but called with 2" },
		{ CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 3, true, true, "'Object::move': Method expected 3 arguments, but called with 2" },
		{ CE::CALL_ERROR_INSTANCE_IS_NULL, 0, 0, true, true, "'Object::move': Instance is null" },
		{ CE::CALL_ERROR_METHOD_NOT_CONST, 0, 0, true, true, "'Object::move': Method not const in const instance" },
		{ CE::Error(99), 0, 0, true, true, "'Object::move': " },
	};
	for (const auto &c : cases) {
		CE error;
		error.error = c.error;
		error.argument = c.argument;
		error.expected = c.expected;
		// The overload without an object has no class to name, so its text begins with the bare
		// method name. The argument count is 2 in both branches, even when the array is null.
		const String result = c.with_base
				? Variant::get_call_error_text(base, "move", c.with_args ? args : nullptr, 2, error)
				: Variant::get_call_error_text("move", c.with_args ? args : nullptr, 2, error);
		EXPECT_EQ(text(result), c.text);
	}
	memdelete(base);
}

TEST(VariantText, CallableErrorTextsCountBoundAndUnboundArguments) {
	Object *target = memnew(Object);
	const Variant given(5);
	const Variant *args[] = { &given };

	// Nothing is bound and two arguments are to be dropped, one more than the single argument
	// given below.
	const Callable unbinding(memnew(TestCallable(target->get_instance_id(), Vector<Variant>(), 2)));
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	// The error code says that the method was not found, yet the text speaks of the unbinding:
	// having fewer arguments than are unbound takes precedence over the code.
	EXPECT_EQ(text(Variant::get_callable_error_text(unbinding, args, 1, error)), "Callable unbinds 2 arguments, but called with 1");

	// The bound values follow the given arguments: the bound String is argument 2.
	Vector<Variant> bound;
	bound.push_back(Variant("bound"));
	const Callable binding(memnew(TestCallable(target->get_instance_id(), bound, 0)));
	error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	// Index 0 is the given 5 and index 1 the bound String, so the message must look past the one
	// argument passed in to find the type String.
	error.argument = 1;
	error.expected = Variant::INT;
	EXPECT_EQ(text(Variant::get_callable_error_text(binding, args, 1, error)), "'Object::target_method': Cannot convert argument 2 from String to int");

	error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	error.expected = 3;
	// The 2 in the text is one given argument plus one bound.
	EXPECT_EQ(text(Variant::get_callable_error_text(binding, args, 1, error)), "'Object::target_method': Method expected 3 arguments, but called with 2");

	const Callable standard(target, "run");
	error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	EXPECT_EQ(text(Variant::get_callable_error_text(standard, args, 1, error)), "'Object::run': Instance is null");
	memdelete(target);
	// With the target deleted its class can no longer be looked up, so the prefix shrinks from
	// 'Object::run' to 'run'.
	EXPECT_EQ(text(Variant::get_callable_error_text(standard, args, 1, error)), "'run': Instance is null");
}

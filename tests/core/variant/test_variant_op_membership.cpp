// The membership operator ("in") on texts, arrays, dictionaries, packed arrays and object
// properties, and the packed arrays' element search behind it.

#include "core/variant/variant.h"

#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const double NAN_D = std::numeric_limits<double>::quiet_NaN();

// "left in right" through Variant::evaluate: the BOOL answer, or a failure when the
// evaluation was invalid or gave another type.
::testing::AssertionResult in(const Variant &p_left, const Variant &p_right, bool p_expected) {
	Variant result;
	bool valid = false;
	Variant::evaluate(Variant::OP_IN, p_left, p_right, result, valid);
	const std::string what = variant_test::text(p_left) + " in " + variant_test::text(p_right);
	if (!valid || result.get_type() != Variant::BOOL) {
		return ::testing::AssertionFailure() << what << ": valid " << valid << ", result " << variant_test::text(result);
	}
	if (bool(result) != p_expected) {
		return ::testing::AssertionFailure() << what << " gave " << !p_expected;
	}
	return ::testing::AssertionSuccess();
}

bool has_cell(Variant::Type p_left, Variant::Type p_right) {
	return Variant::get_operator_return_type(Variant::OP_IN, p_left, p_right) == Variant::BOOL;
}

Array typed_array(Variant::Type p_type) {
	Array array;
	array.set_typed(p_type, StringName(), Variant());
	return array;
}

// An object with one property of its own, served by its fallback getter, which counts reads.
class Probe : public Object {
	VXCLASS(Probe, Object);

protected:
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "probe") {
			reads++;
			r_value = int64_t(1);
			return true;
		}
		return false;
	}

public:
	mutable int32_t reads = 0;
};

} // namespace

TEST(VariantOpMembership, TextInText) {
	const StringName ab("ab");
	EXPECT_TRUE(in("b", "abc", true));
	EXPECT_TRUE(in("B", "abc", false));
	EXPECT_TRUE(in("abc", "abc", true));
	EXPECT_TRUE(in("abc", "ab", false));
	// The empty text is in no text, not even in itself.
	EXPECT_TRUE(in("", "abc", false));
	EXPECT_TRUE(in("", "", false));
	EXPECT_TRUE(in(StringName(), "abc", false));
	// A name is its text on either side.
	EXPECT_TRUE(in(ab, "cabd", true));
	EXPECT_TRUE(in("ab", StringName("cabd"), true));
	EXPECT_TRUE(in(ab, StringName("cabd"), true));
	EXPECT_TRUE(in(ab, StringName("ba"), false));
	EXPECT_FALSE(has_cell(Variant::INT, Variant::STRING));
	EXPECT_FALSE(has_cell(Variant::NODE_PATH, Variant::STRING));
}

TEST(VariantOpMembership, ValueInArray) {
	Array untyped;
	untyped.push_back(1.0);
	untyped.push_back(NAN_D);
	untyped.push_back("s");
	untyped.push_back(StringName("n"));
	untyped.push_back(Variant());
	EXPECT_TRUE(in(int64_t(1), untyped, false)); // Types must match: 1 is not 1.0.
	EXPECT_TRUE(in(1.0, untyped, true));
	EXPECT_TRUE(in(NAN_D, untyped, true)); // Unlike the packed search, a NaN finds a NaN.
	EXPECT_TRUE(in(StringName("s"), untyped, true));
	EXPECT_TRUE(in("n", untyped, true));
	EXPECT_TRUE(in(Variant(), untyped, true));
	EXPECT_TRUE(in(Variant(), Array(), false));
	EXPECT_TRUE(in(untyped, untyped, false));

	Array inner;
	inner.push_back(int64_t(1));
	inner.push_back("s");
	Array nested;
	nested.push_back(inner.duplicate());
	EXPECT_TRUE(in(inner, nested, true)); // Arrays match element by element.

	// A typed FLOAT array converts an INT before searching.
	Array floats = typed_array(Variant::FLOAT);
	floats.push_back(1.0);
	floats.push_back(16777216.0);
	EXPECT_TRUE(in(int64_t(1), floats, true));
	EXPECT_TRUE(in(int64_t(16777217), floats, true)); // Through the nearest 32-bit float.
}

TEST(VariantOpMembership, ObjectInArrayAndDictionary) {
	Object *object = memnew(Object);
	Array array;
	array.push_back(object);
	Dictionary dictionary;
	dictionary[object] = int64_t(1);
	EXPECT_TRUE(in(object, array, true));
	EXPECT_TRUE(in(object, dictionary, true));
	EXPECT_TRUE(in(static_cast<const Object *>(nullptr), array, false));

	// The pointer form boxes the raw pointer; a null slot is an object Variant holding none.
	Variant::PtrOperatorEvaluator ptr = Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::OBJECT, Variant::ARRAY);
	ASSERT_NE(ptr, nullptr);
	uint8_t found = 7;
	ptr(&object, &array, &found);
	EXPECT_EQ(found, 1);
	ptr(nullptr, &array, &found);
	EXPECT_EQ(found, 0);
	array.push_back(static_cast<const Object *>(nullptr));
	ptr(nullptr, &array, &found);
	EXPECT_EQ(found, 1);
	memdelete(object);
}

TEST(VariantOpMembership, TypedContainerRefusesAValueItCannotHold) {
	Array strings = typed_array(Variant::STRING);
	{
		ErrorCapture capture;
		EXPECT_TRUE(in(int64_t(1), strings, false));
		EXPECT_EQ(capture.count(), 0u); // An empty array answers before checking the value.
	}
	strings.push_back("1");
	ErrorCapture capture;
	EXPECT_TRUE(in(int64_t(1), strings, false)); // Valid, and false.
	EXPECT_NE(capture.count(), 0u);
}

TEST(VariantOpMembership, KeyInDictionary) {
	Dictionary dictionary;
	dictionary["a"] = int64_t(1);
	dictionary[Vector2i(1, 2)] = "value";
	EXPECT_TRUE(in("a", dictionary, true));
	EXPECT_TRUE(in(StringName("a"), dictionary, true));
	EXPECT_TRUE(in(int64_t(1), dictionary, false)); // Values are not searched.
	EXPECT_TRUE(in("value", dictionary, false));
	EXPECT_TRUE(in(Vector2i(1, 2), dictionary, true));
	EXPECT_TRUE(in(Variant(), Dictionary(), false));
}

TEST(VariantOpMembership, ValueInPackedArray) {
	const int64_t int32_min = std::numeric_limits<int32_t>::min();
	const int64_t int64_min = std::numeric_limits<int64_t>::min();
	const PackedByteArray bytes = Vector<uint8_t>({ 44, 255, 2, 0 });
	const struct {
		Variant left;
		Variant right;
		bool expected;
	} cases[] = {
		// Integers keep their low bits, floats are truncated toward zero first.
		{ int64_t(300), Vector<uint8_t>({ 44 }), true },
		{ int64_t(-1), Vector<uint8_t>({ 255 }), true },
		{ int64_t(257), Vector<uint8_t>({ 1 }), true },
		{ int64_t(44), Vector<uint8_t>({ 45 }), false },
		{ 2.9, Vector<uint8_t>({ 2 }), true },
		{ -1.5, Vector<uint8_t>({ 255 }), true },
		{ NAN_D, Vector<uint8_t>({ 0 }), true },
		{ NAN_D, Vector<uint8_t>({ 1 }), false },
		{ int64_t(4294967297), Vector<int32_t>({ 1 }), true },
		{ 2.5, Vector<int32_t>({ 2 }), true },
		{ -1.9, Vector<int32_t>({ -1 }), true },
		{ -2147483648.9, Vector<int32_t>({ int32_t(int32_min) }), true },
		// NaN and what does not fit become the most negative value.
		{ NAN_D, Vector<int32_t>({ int32_t(int32_min) }), true },
		{ 1e10, Vector<int32_t>({ int32_t(int32_min) }), true },
		{ 2147483648.0, Vector<int32_t>({ 2147483647 }), false },
		{ int64_t(4294967297), Vector<int64_t>({ 1 }), false },
		{ 3.99, Vector<int64_t>({ 3 }), true },
		{ -9223372036854775808.0, Vector<int64_t>({ int64_min }), true },
		{ 9223372036854775808.0, Vector<int64_t>({ int64_min }), true },
		{ NAN_D, Vector<int64_t>({ int64_min }), true },
		// Nearest floats, exact comparison.
		{ int64_t(16777217), Vector<float>({ 16777216.0f }), true },
		{ 0.1, Vector<float>({ 0.1f }), true },
		{ 0.1, Vector<double>({ double(0.1f) }), false },
		{ int64_t(1), Vector<double>({ 1.0 }), true },
		{ -0.0, Vector<double>({ 0.0 }), true },
		{ NAN_D, Vector<double>({ NAN_D }), false },
		{ NAN_D, Vector<float>({ float(NAN_D) }), false },
		// Texts by their characters; here the empty text is found.
		{ "a", Vector<String>({ "b", "a" }), true },
		{ StringName("a"), Vector<String>({ "a" }), true },
		{ "", Vector<String>({ "" }), true },
		{ "A", Vector<String>({ "a" }), false },
		{ Vector2(1, 2), Vector<Vector2>({ Vector2(1, 2) }), true },
		{ Vector2(1, 2), Vector<Vector2>({ Vector2(1, 3) }), false },
		{ Vector3(1, 2, 3), Vector<Vector3>({ Vector3(1, 2, 3) }), true },
		{ Vector4(1, 2, 3, 4), Vector<Vector4>({ Vector4(1, 2, 3, 5) }), false },
		{ Color(0, 0, 0, 1), Vector<Color>({ Color(0, 0, 0, 0), Color(0, 0, 0, 1) }), true },
		{ Color(0, 0, 0, 1), Vector<Color>({ Color(0, 0, 0, 0) }), false },
		{ int64_t(1), PackedByteArray(), false },
		{ int64_t(2), bytes, true },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(in(c.left, c.right, c.expected));
	}
	// Only the listed element types have a cell.
	EXPECT_FALSE(has_cell(Variant::BOOL, Variant::PACKED_BYTE_ARRAY));
	EXPECT_FALSE(has_cell(Variant::VECTOR2I, Variant::PACKED_VECTOR2_ARRAY));
	EXPECT_FALSE(has_cell(Variant::VECTOR3, Variant::PACKED_VECTOR2_ARRAY));
	EXPECT_FALSE(has_cell(Variant::INT, Variant::PACKED_STRING_ARRAY));
	EXPECT_FALSE(has_cell(Variant::INT, Variant::NIL));
}

TEST(VariantOpMembership, VectorFindStartsAtTheGivenIndex) {
	const Vector<int32_t> values = Vector<int32_t>({ 5, 7, 5, 9 });
	EXPECT_EQ(values.find(5), 0);
	EXPECT_EQ(values.find(5, 1), 2);
	EXPECT_EQ(values.find(9, 3), 3);
	EXPECT_EQ(values.find(8), -1);
	EXPECT_EQ(values.find(9, -1), -1); // A negative start finds nothing.
	EXPECT_EQ(values.find(5, -4), -1);
	EXPECT_EQ(values.find(5, 4), -1);
	EXPECT_EQ(values.find(5, std::numeric_limits<int64_t>::max()), -1);
	EXPECT_EQ(Vector<int32_t>().find(0), -1);
	EXPECT_EQ(Vector<double>({ -0.0 }).find(0.0), 0);
}

TEST(VariantOpMembership, PropertyNameInObject) {
	Probe *probe = memnew(Probe);
	const Variant object(probe);
	EXPECT_TRUE(in("probe", object, true));
	EXPECT_EQ(probe->reads, 1); // The getter runs once.
	EXPECT_TRUE(in(StringName("probe"), object, true));
	EXPECT_TRUE(in("script", object, true)); // Object's own fallback.
	EXPECT_TRUE(in("missing", object, false));
	EXPECT_TRUE(in("", object, false));

	Variant::PtrOperatorEvaluator ptr = Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT);
	ASSERT_NE(ptr, nullptr);
	const StringName name("probe");
	Object *raw = probe;
	uint8_t found = 0;
	ptr(&name, &raw, &found);
	EXPECT_EQ(found, 1);
	EXPECT_EQ(probe->reads, 3);
	memdelete(probe);
}

TEST(VariantOpMembership, PropertyNameInFreedObject) {
	Object *doomed = memnew(Object);
	const Variant freed(doomed);
	memdelete(doomed);

	for (const Variant &base : { freed, Variant(static_cast<const Object *>(nullptr)) }) {
		ErrorCapture capture;
		Variant result = int64_t(7);
		bool valid = true;
		Variant::evaluate(Variant::OP_IN, "script", base, result, valid);
		EXPECT_FALSE(valid);
		EXPECT_EQ(result.get_type(), Variant::STRING);
		EXPECT_EQ(variant_test::text(result), "Invalid base object for 'in'");
		EXPECT_EQ(capture.count(), 0u); // The checked form only reports through its flag.
	}

	const struct {
		Variant::Type left_type;
		Variant left;
		const char *function;
	} forms[] = {
		{ Variant::STRING, "script", "OperatorEvaluatorObjectHasPropertyString::validated_evaluate" },
		{ Variant::STRING_NAME, StringName("script"), "OperatorEvaluatorObjectHasPropertyStringName::validated_evaluate" },
	};
	for (const auto &form : forms) {
		Variant::ValidatedOperatorEvaluator validated = Variant::get_validated_operator_evaluator(Variant::OP_IN, form.left_type, Variant::OBJECT);
		ASSERT_NE(validated, nullptr);
		ErrorCapture capture;
		Variant result = true;
		validated(&form.left, &freed, &result);
		EXPECT_FALSE(bool(result));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, form.function);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "Invalid base object for 'in'.");
		EXPECT_NE(capture.last().file.find("core/variant/variant_op"), std::string::npos);
	}

	// The pointer form is reported alike; a null pointer or slot is no object.
	Variant::PtrOperatorEvaluator ptr = Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::OBJECT);
	const String name("script");
	Object *null_object = nullptr;
	ErrorCapture capture;
	uint8_t found = 1;
	ptr(&name, &null_object, &found);
	EXPECT_EQ(found, 0);
	found = 1;
	ptr(&name, nullptr, &found);
	EXPECT_EQ(found, 0);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Invalid base object for 'in'.");
	EXPECT_FALSE(has_cell(Variant::STRING, Variant::NIL));
}

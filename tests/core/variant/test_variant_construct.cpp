// The constructor registry and its readers: the lists per type (order, argument names and
// types), the queries and their index errors, add_constructor's name check, and which
// constructor Variant::construct picks for which arguments (the first match, and the
// constructors that shadow later ones).

#include "core/object/property_info.h"
#include "core/variant/variant_construct.h"

#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using variant_test::text;

// Every constructor of every type as "name:Type, name:Type" ("" for none), in index order.
struct TypeSignatures {
	Variant::Type type;
	// The position in here is the constructor index that the Variant queries take, so the order is
	// part of what is checked.
	std::vector<std::string> constructors;
};

// The order inside a type matters beyond the indices, since construct() takes the first
// constructor that accepts the arguments: with "from:float" ahead of "from:int", INT would handle
// a FLOAT through another constructor. A constructor added to the registry needs its signature
// here at the same index, and the total in the test below has to go up with it.
const std::vector<TypeSignatures> &expected_signatures() {
	static const std::vector<TypeSignatures> signatures = {
		{ Variant::NIL, { "", "from:Nil" } },
		{ Variant::BOOL, { "", "from:bool", "from:int", "from:float" } },
		{ Variant::INT, { "", "from:int", "from:float", "from:bool", "from:String" } },
		{ Variant::FLOAT, { "", "from:float", "from:int", "from:bool", "from:String" } },
		{ Variant::STRING, { "", "from:String", "from:StringName", "from:NodePath" } },
		{ Variant::VECTOR2, { "", "from:Vector2", "from:Vector2i", "x:float, y:float" } },
		{ Variant::VECTOR2I, { "", "from:Vector2i", "from:Vector2", "x:int, y:int" } },
		{ Variant::RECT2, { "", "from:Rect2", "from:Rect2i", "position:Vector2, size:Vector2", "x:float, y:float, width:float, height:float" } },
		{ Variant::RECT2I, { "", "from:Rect2i", "from:Rect2", "position:Vector2i, size:Vector2i", "x:int, y:int, width:int, height:int" } },
		{ Variant::VECTOR3, { "", "from:Vector3", "from:Vector3i", "x:float, y:float, z:float" } },
		{ Variant::VECTOR3I, { "", "from:Vector3i", "from:Vector3", "x:int, y:int, z:int" } },
		{ Variant::TRANSFORM2D, { "", "from:Transform2D", "rotation:float, position:Vector2", "rotation:float, scale:Vector2, skew:float, position:Vector2", "x_axis:Vector2, y_axis:Vector2, origin:Vector2" } },
		{ Variant::VECTOR4, { "", "from:Vector4", "from:Vector4i", "x:float, y:float, z:float, w:float" } },
		{ Variant::VECTOR4I, { "", "from:Vector4i", "from:Vector4", "x:int, y:int, z:int, w:int" } },
		{ Variant::PLANE, { "", "from:Plane", "normal:Vector3", "normal:Vector3, d:float", "normal:Vector3, point:Vector3", "point1:Vector3, point2:Vector3, point3:Vector3", "a:float, b:float, c:float, d:float" } },
		{ Variant::QUATERNION, { "", "from:Quaternion", "from:Basis", "axis:Vector3, angle:float", "arc_from:Vector3, arc_to:Vector3", "x:float, y:float, z:float, w:float" } },
		{ Variant::AABB, { "", "from:AABB", "position:Vector3, size:Vector3" } },
		{ Variant::BASIS, { "", "from:Basis", "from:Quaternion", "axis:Vector3, angle:float", "x_axis:Vector3, y_axis:Vector3, z_axis:Vector3" } },
		{ Variant::TRANSFORM3D, { "", "from:Transform3D", "basis:Basis, origin:Vector3", "x_axis:Vector3, y_axis:Vector3, z_axis:Vector3, origin:Vector3", "from:Projection" } },
		{ Variant::PROJECTION, { "", "from:Projection", "from:Transform3D", "x_axis:Vector4, y_axis:Vector4, z_axis:Vector4, w_axis:Vector4" } },
		{ Variant::COLOR, { "", "from:Color", "from:Color, alpha:float", "r:float, g:float, b:float", "r:float, g:float, b:float, a:float", "code:String", "code:String, alpha:float" } },
		{ Variant::STRING_NAME, { "", "from:StringName", "from:String" } },
		{ Variant::NODE_PATH, { "", "from:NodePath", "from:String" } },
		{ Variant::RID, { "", "from:RID" } },
		{ Variant::OBJECT, { "", "from:Object", "from:Nil" } },
		{ Variant::CALLABLE, { "", "from:Callable", "object:Object, method:StringName" } },
		{ Variant::SIGNAL, { "", "from:Signal", "object:Object, signal:StringName" } },
		{ Variant::DICTIONARY, { "", "from:Dictionary", "base:Dictionary, key_type:int, key_class_name:StringName, key_script:Nil, value_type:int, value_class_name:StringName, value_script:Nil" } },
		{ Variant::ARRAY, { "", "from:Array", "base:Array, type:int, class_name:StringName, script:Nil", "from:PackedByteArray", "from:PackedInt32Array", "from:PackedInt64Array", "from:PackedFloat32Array", "from:PackedFloat64Array", "from:PackedStringArray", "from:PackedVector2Array", "from:PackedVector3Array", "from:PackedColorArray", "from:PackedVector4Array" } },
		{ Variant::PACKED_BYTE_ARRAY, { "", "from:PackedByteArray", "from:Array" } },
		{ Variant::PACKED_INT32_ARRAY, { "", "from:PackedInt32Array", "from:Array" } },
		{ Variant::PACKED_INT64_ARRAY, { "", "from:PackedInt64Array", "from:Array" } },
		{ Variant::PACKED_FLOAT32_ARRAY, { "", "from:PackedFloat32Array", "from:Array" } },
		{ Variant::PACKED_FLOAT64_ARRAY, { "", "from:PackedFloat64Array", "from:Array" } },
		{ Variant::PACKED_STRING_ARRAY, { "", "from:PackedStringArray", "from:Array" } },
		{ Variant::PACKED_VECTOR2_ARRAY, { "", "from:PackedVector2Array", "from:Array" } },
		{ Variant::PACKED_VECTOR3_ARRAY, { "", "from:PackedVector3Array", "from:Array" } },
		{ Variant::PACKED_COLOR_ARRAY, { "", "from:PackedColorArray", "from:Array" } },
		{ Variant::PACKED_VECTOR4_ARRAY, { "", "from:PackedVector4Array", "from:Array" } },
	};
	return signatures;
}

// Rebuilds one signature through the public queries in the table's form: VECTOR2 with index 3
// gives "x:float, y:float". A constructor without arguments gives an empty text. So does an index
// out of range, because the count is then -1 and the loop does not run; the caller therefore
// compares the number of constructors first.
std::string signature_of(Variant::Type p_type, int p_constructor) {
	std::string signature;
	const int count = Variant::get_constructor_argument_count(p_type, p_constructor);
	for (int i = 0; i < count; i++) {
		signature += (i > 0 ? ", " : "") + text(Variant::get_constructor_argument_name(p_type, p_constructor, i)) + ":" +
				text(Variant::get_type_name(Variant::get_constructor_argument_type(p_type, p_constructor, i)));
	}
	return signature;
}

TEST(VariantConstructRegistry, ListsEveryTypesConstructorsInOrderWithNamesAndTypes) {
	// One row per type: a type added to Variant without a row stops the test here.
	ASSERT_EQ(expected_signatures().size(), size_t(Variant::VARIANT_MAX));
	int total = 0;
	for (const TypeSignatures &expected : expected_signatures()) {
		SCOPED_TRACE(text(Variant::get_type_name(expected.type)));
		// ASSERT, because the loop below uses the expected size to index the registry.
		ASSERT_EQ(Variant::get_constructor_count(expected.type), int(expected.constructors.size()));
		for (int i = 0; i < int(expected.constructors.size()); i++) {
			EXPECT_EQ(signature_of(expected.type, i), expected.constructors[i]) << "constructor " << i;
			// Besides the checked call, each constructor has to offer its validated and its
			// pointer form; neither may be missing for a valid index.
			EXPECT_NE(Variant::get_validated_constructor(expected.type, i), nullptr);
			EXPECT_NE(Variant::get_ptr_constructor(expected.type, i), nullptr);
		}
		// Constructor 0 takes nothing and declares nothing at any index.
		for (const int argument : { -1, 0, 5 }) {
			EXPECT_EQ(Variant::get_constructor_argument_type(expected.type, 0, argument), Variant::NIL);
		}
		total += Variant::get_constructor_count(expected.type);
	}
	// The counts have already been matched row by row, so the total guards the table as well: a
	// constructor dropped from both the registry and its row still shows here.
	EXPECT_EQ(total, 159);
}

// For an index outside the arguments the type query answers by the kind of constructor. Some give
// NIL, as RECT2's four-float one does for 4 and -1. Some ignore the index and repeat their single
// type, as INT from text does with STRING. CALLABLE and SIGNAL give STRING_NAME, the type of their
// second argument, for the outside indices 7 and -1.
TEST(VariantConstructRegistry, ArgumentTypesPastTheLastArgumentAreEachKindsOwn) {
	struct Case {
		Variant::Type type;
		int constructor;
		int argument;
		Variant::Type expected;
	};
	// The row for OBJECT, constructor 2, argument 0 is inside the range: that argument is declared
	// as NIL, so NIL is its real type there and not a sign that the argument is absent.
	const Case cases[] = {
		{ Variant::BOOL, 1, 1, Variant::NIL },
		{ Variant::RECT2, 4, 4, Variant::NIL },
		{ Variant::RECT2, 4, -1, Variant::NIL },
		{ Variant::TRANSFORM2D, 3, 4, Variant::NIL },
		{ Variant::INT, 4, 1, Variant::STRING }, // From text: STRING everywhere.
		{ Variant::FLOAT, 4, -3, Variant::STRING },
		{ Variant::OBJECT, 1, 9, Variant::OBJECT },
		{ Variant::OBJECT, 2, 0, Variant::NIL },
		{ Variant::ARRAY, 3, 5, Variant::PACKED_BYTE_ARRAY },
		{ Variant::ARRAY, 12, 1, Variant::PACKED_VECTOR4_ARRAY },
		{ Variant::PACKED_COLOR_ARRAY, 2, 3, Variant::ARRAY },
		{ Variant::CALLABLE, 2, 7, Variant::STRING_NAME },
		{ Variant::SIGNAL, 2, -1, Variant::STRING_NAME },
		{ Variant::ARRAY, 2, 4, Variant::NIL },
		{ Variant::DICTIONARY, 2, 7, Variant::NIL },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_constructor_argument_type(c.type, c.constructor, c.argument), c.expected)
				<< text(Variant::get_type_name(c.type)) << " " << c.constructor << " argument " << c.argument;
	}
}

// Each query has its own answer for a bad index: -1 for a count, VARIANT_MAX for a type, an empty
// String for a name and nullptr for a function. The type query cannot use NIL for this, since NIL
// is a type that constructors do declare.
TEST(VariantConstructRegistry, OutOfRangeTypesAndIndicesAreReportedWithNeutralAnswers) {
	ErrorCapture capture;
	Variant base = "kept";
	Callable::CallError ce;
	Variant::construct(Variant::VARIANT_MAX, base, nullptr, 0, ce);
	// VARIANT_MAX is the first value past the end and is refused like any other. The message
	// contains the number of types, so adding a type changes this text and the next.
	EXPECT_EQ(capture.last().error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	Variant::construct(Variant::Type(-1), base, nullptr, 0, ce);
	EXPECT_EQ(capture.last().error, "Index p_type = -1 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(text(base), "kept");
	// A bad type does not come back through ce, which still says CALL_OK. The error report is the
	// sign of failure, and base keeps its value.
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	EXPECT_EQ(Variant::get_constructor_count(Variant::VARIANT_MAX), -1);
	// NIL has constructors 0 and 1, so 2 is the first index past its list.
	EXPECT_EQ(Variant::get_constructor_argument_count(Variant::NIL, 2), -1);
	EXPECT_EQ(capture.last().error, "Index p_constructor = 2 is out of bounds ((int)construct_data[p_type].size() = 2).");
	EXPECT_EQ(Variant::get_constructor_argument_count(Variant::Type(-1), 0), -1);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::ARRAY, 13, 0), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VARIANT_MAX, 0, 0), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::INT, -1, 0), String());
	EXPECT_EQ(Variant::get_validated_constructor(Variant::RID, 2), nullptr);
	EXPECT_EQ(Variant::get_ptr_constructor(Variant::Type(40), 0), nullptr);
	// Taken right before the next call, so that the last count shows that this call alone made
	// exactly one report.
	const size_t before = capture.count();
	// An argument past the names is refused the same way, never read.
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::VECTOR2, 3, 2), String());
	// Constructor 3 of VECTOR2 names x and y, at 0 and 1, so 2 is the first index refused.
	EXPECT_EQ(capture.last().error, "Index p_argument = 2 is out of bounds ((int)names.size() = 2).");
	EXPECT_EQ(capture.count(), before + 1);

	List<MethodInfo> list;
	Variant::get_constructor_list(Variant::VARIANT_MAX, &list);
	EXPECT_TRUE(list.is_empty());
}

TEST(VariantConstructRegistry, ConstructorListDescribesEachConstructorAfterWhatTheListHeld) {
	List<MethodInfo> list;
	list.push_back(MethodInfo("kept"));
	Variant::get_constructor_list(Variant::RECT2, &list);
	// The entry already there plus the five constructors of RECT2: the call appends and does not
	// clear.
	ASSERT_EQ(list.size(), 6);
	EXPECT_EQ(text(list.front()->get().name), "kept");
	// Entries follow the constructor index, so the last is constructor 4, the one taking x, y,
	// width and height.
	const MethodInfo &last = list.back()->get();
	EXPECT_EQ(text(last.name), "Rect2");
	EXPECT_EQ(last.return_val.type, Variant::RECT2);
	EXPECT_EQ(last.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(last.flags, uint32_t(METHOD_FLAG_NORMAL));
	ASSERT_EQ(last.arguments.size(), 4);
	EXPECT_EQ(text(last.arguments.front()->get().name), "x");
	EXPECT_EQ(text(last.arguments.back()->get().name), "height");
	EXPECT_EQ(last.arguments.back()->get().type, Variant::FLOAT);
	EXPECT_EQ(list.front()->next()->get().arguments.size(), 0);
}

// A kind of two arguments for INT, which the engine does not have.
struct IntFromTwoInts {
	// The bodies are empty because the test registers this kind and does not call it. The static
	// members are what add_constructor() needs from its template argument.
	static void construct(Variant &, const Variant **, Callable::CallError &) {}
	static void validated_construct(Variant *, const Variant **) {}
	static void ptr_construct(void *, const void **) {}
	static Variant::Type get_argument_type(int32_t) { return Variant::INT; }
	// Two, against the single name passed in the test, which makes the mismatch.
	static int32_t get_argument_count() { return 2; }
	static Variant::Type get_base_type() { return Variant::INT; }
};

TEST(VariantConstructRegistry, AddConstructorRefusesANamesListOfTheWrongSize) {
	// add_constructor() writes to the lists it is given, so local ones keep the engine's registry
	// unchanged for the other tests.
	VariantConstructorList lists[Variant::VARIANT_MAX];
	ErrorCapture capture;
	add_constructor<IntFromTwoInts>(variant_construct_internal::arg_names({ "only" }), lists);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "add_constructor");
	EXPECT_EQ(capture.last().error, "Condition \"arg_names.size() != T::get_argument_count()\" is true.");
	EXPECT_EQ(capture.last().message, "Argument names size mismatch for 'int'.");
	// Refused means not stored at all: the list stays empty instead of holding an entry with too
	// few names.
	EXPECT_EQ(lists[Variant::INT].size(), 0u);

	// The next one of the type takes the index the refused one would have had.
	add_constructor<VariantConstructFromArgs<int64_t, double>>(variant_construct_internal::arg_names({ "from" }), lists);
	ASSERT_EQ(lists[Variant::INT].size(), 1u);
	// The first template argument gives the list, int64_t for INT, and the second the argument
	// type, double for FLOAT.
	EXPECT_EQ(lists[Variant::INT][0].get_argument_type(0), Variant::FLOAT);
	EXPECT_EQ(lists[Variant::INT][0].argument_count, 1);
	EXPECT_EQ(text(lists[Variant::INT][0].arg_names[0]), "from");
	EXPECT_EQ(capture.count(), 1u);
}

// ---------------------------------------------------------------------------------------
// Which constructor Variant::construct picks
// ---------------------------------------------------------------------------------------

const double NaN = std::numeric_limits<double>::quiet_NaN();

// A base that shows whether the call left it alone.
Variant untouched() {
	return Variant("untouched");
}

struct Outcome {
	// Starts as untouched(), so it also tells whether the call wrote to its base.
	Variant result;
	Callable::CallError error;
};

// Variant::construct() wants an array of pointers, while the tables hold plain values. The
// pointers lead into p_args, which outlives the call. An empty p_args passes a count of 0, with
// which no argument may be read, as data() can then be null.
Outcome construct(Variant::Type p_type, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Outcome outcome{ untouched(), Callable::CallError() };
	Variant::construct(p_type, outcome.result, pointers.data(), int(pointers.size()), outcome.error);
	return outcome;
}

// The order of a type's list decides, not the closest type. INT's constructor 1 declares int but
// accepts a FLOAT too, so 3.9 is converted there and constructor 2, declared for float, is not
// reached. A constructor that does not accept an argument is passed over: for PLANE with two
// vectors, (normal, d) fails on the second, and (normal, point) is used.
TEST(VariantConstruct, PicksTheFirstConstructorWhoseDeclaredTypesAcceptTheArguments) {
	struct Case {
		const char *what;
		Variant::Type type;
		// Braced values become Variants by their C++ type, so 3.9 arrives as a FLOAT and "12.7" as
		// a String.
		std::vector<Variant> args;
		Variant expected;
	};
	// What PackedByteArray({ 1, 255 }) has to turn into: an Array of INTs, in which 255 stays 255
	// because bytes have no sign.
	Array bytes;
	bytes.push_back(1);
	bytes.push_back(255);
	// Some results worked out. The plane through (5, 3, 1) with normal (0, 2, 0) has d = 0*5 + 2*3
	// + 0*1 = 6. 16777217 is 2^24 + 1, which a float cannot hold, so x becomes 16777216. The
	// Transform2D takes the top two entries of the Basis columns (1, 4, 7) and (2, 5, 8), and the
	// origin loses its z. The Basis with 2 on its diagonal has the trace 6, so w = sqrt(6 + 1) /
	// 2, where a normalised result would have w = 1.
	const Case cases[] = {
		{ "INT from FLOAT: the INT copy converts it (truncation)", Variant::INT, { 3.9 }, int64_t(3) },
		{ "INT from a negative FLOAT", Variant::INT, { -3.9 }, int64_t(-3) },
		{ "INT from NaN", Variant::INT, { NaN }, std::numeric_limits<int64_t>::min() },
		{ "INT from text parses it", Variant::INT, { "12.7" }, int64_t(12) },
		{ "INT from a name parses its text", Variant::INT, { StringName("42") }, int64_t(42) },
		{ "FLOAT from BOOL", Variant::FLOAT, { true }, 1.0 },
		{ "FLOAT from text", Variant::FLOAT, { "2.5e1" }, 25.0 },
		{ "BOOL from NaN", Variant::BOOL, { NaN }, true },
		{ "BOOL from INT 0", Variant::BOOL, { 0 }, false },
		{ "NIL from NIL", Variant::NIL, { Variant() }, Variant() },
		{ "OBJECT from NIL", Variant::OBJECT, { Variant() }, Variant(static_cast<const Object *>(nullptr)) },
		{ "STRING from a NodePath", Variant::STRING, { NodePath("/root/a:b") }, "/root/a:b" },
		{ "STRING_NAME from text", Variant::STRING_NAME, { "n" }, StringName("n") },
		{ "ARRAY from a packed array: the Array copy converts it", Variant::ARRAY, { PackedByteArray({ 1, 255 }) }, bytes },
		{ "COLOR from a text: the Color copy parses it", Variant::COLOR, { "red" }, Color(1, 0, 0, 1) },
		{ "COLOR from a name reaches the code constructor", Variant::COLOR, { StringName("red") }, Color(1, 0, 0, 1) },
		{ "COLOR from an INT reads 0xRRGGBBAA", Variant::COLOR, { int64_t(0xFF8000FF) }, Color(1, 128 / 255.0f, 0, 1) },
		{ "COLOR from a code and alpha", Variant::COLOR, { "red", 0.5 }, Color(1, 0, 0, 0.5f) },
		{ "VECTOR2 from VECTOR2I: the copy converts", Variant::VECTOR2, { Vector2i(3, -4) }, Vector2(3, -4) },
		{ "VECTOR2 from an INT rounded twice and a BOOL", Variant::VECTOR2, { int64_t(16777217), true }, Vector2(16777216.0f, 1) },
		{ "VECTOR2I from FLOATs truncates", Variant::VECTOR2I, { 2.7, -2.7 }, Vector2i(2, -2) },
		{ "VECTOR2I from BOOLs", Variant::VECTOR2I, { true, false }, Vector2i(1, 0) },
		{ "VECTOR2I from NaN and 1e30 FLOATs: low bits of the 64-bit truncation", Variant::VECTOR2I, { NaN, 1e30 }, Vector2i(0, 0) },
		{ "VECTOR2I from a Vector2 out of range", Variant::VECTOR2I, { Vector2(NAN, 1e30f) }, Vector2i(INT32_MIN, INT32_MIN) },
		{ "RECT2 from Vector2i position and size", Variant::RECT2, { Vector2i(1, 2), Vector2i(-3, 4) }, Rect2(1, 2, -3, 4) },
		{ "PLANE from two vectors skips (normal, d)", Variant::PLANE, { Vector3(0, 2, 0), Vector3(5, 3, 1) }, Plane(Vector3(0, 2, 0), 6) },
		{ "PLANE from a vector and a number", Variant::PLANE, { Vector3(0, 2, 0), int64_t(3) }, Plane(Vector3(0, 2, 0), 3) },
		{ "TRANSFORM2D from a Transform3D", Variant::TRANSFORM2D, { Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)) }, Transform2D(1, 4, 2, 5, 10, 11) },
		{ "TRANSFORM3D from a Transform2D", Variant::TRANSFORM3D, { Transform2D(1, 4, 2, 5, 10, 11) }, Transform3D(Basis(1, 2, 0, 4, 5, 0, 0, 0, 1), Vector3(10, 11, 0)) },
		{ "PROJECTION from a Basis goes through a Transform3D", Variant::PROJECTION, { Basis(2, 0, 0, 0, 3, 0, 0, 0, 4) }, Projection(Vector4(2, 0, 0, 0), Vector4(0, 3, 0, 0), Vector4(0, 0, 4, 0), Vector4(0, 0, 0, 1)) },
		{ "QUATERNION from a scaled Basis is not normalised", Variant::QUATERNION, { Basis(2, 0, 0, 0, 2, 0, 0, 0, 2) }, Quaternion(0, 0, 0, Math::sqrt(7.0f) * 0.5f) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Outcome outcome = construct(c.type, c.args);
		EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK);
		// Checked apart from the value, so that a right number in the wrong type is easy to tell
		// from a wrong number.
		EXPECT_EQ(outcome.result.get_type(), c.expected.get_type());
		// Exact: float components compare bit for bit (no NaN among the expectations).
		EXPECT_TRUE(outcome.result.hash_compare(c.expected)) << text(outcome.result) << " is not " << text(c.expected);
	}
}

// There are two kinds of failure. INVALID_METHOD means that no constructor with this number of
// arguments took them; INVALID_ARGUMENT means that one was picked and then refused an argument
// itself. INT shows both: two arguments match none of its constructors, while a NodePath gets as
// far as the text constructor, which expects a STRING.
TEST(VariantConstruct, RefusalsReportTheArgumentAndTheExpectedType) {
	struct Case {
		const char *what;
		Variant::Type type;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		// Position of the refused argument, counted from 0. It is compared, together with
		// expected, in the INVALID_ARGUMENT rows; in the others the two are not looked at.
		int32_t argument;
		Variant::Type expected;
		const char *result; // The base afterwards: "untouched" or the text of its new value.
	};
	// The last four rows are typed constructors, which are strict where others convert: a FLOAT
	// 2.0 or a BOOL does not pass as a type number, and the Dictionary one refuses a String as
	// class name at index 2, although STRING_NAME can be constructed from text. OBJECT from INT is
	// the one row whose refusal changes the base, which ends as the null object.
	const Case cases[] = {
		{ "STRING from INT: no constructor", Variant::STRING, { 5 }, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, Variant::NIL, "untouched" },
		{ "BOOL from text: no constructor", Variant::BOOL, { "true" }, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, Variant::NIL, "untouched" },
		{ "VECTOR2 with three arguments", Variant::VECTOR2, { 1, 2, 3 }, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, Variant::NIL, "untouched" },
		{ "INT with two arguments", Variant::INT, { 1, 2 }, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, Variant::NIL, "untouched" },
		{ "RID from NIL", Variant::RID, { Variant() }, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, Variant::NIL, "untouched" },
		{ "ARRAY from NIL", Variant::ARRAY, { Variant() }, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, Variant::NIL, "untouched" },
		{ "CALLABLE from NIL", Variant::CALLABLE, { Variant() }, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, Variant::NIL, "untouched" },
		{ "packed array from NIL", Variant::PACKED_INT64_ARRAY, { Variant() }, Callable::CallError::CALL_ERROR_INVALID_METHOD, 0, Variant::NIL, "untouched" },
		{ "INT from a NodePath: the text constructor refuses it", Variant::INT, { NodePath("a") }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING, "untouched" },
		{ "NIL from INT", Variant::NIL, { 5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::NIL, "untouched" },
		{ "OBJECT from INT: refused, and the base is the null object", Variant::OBJECT, { 5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::NIL, "<Object#null>" },
		{ "packed from another packed array: the Array one refuses it", Variant::PACKED_BYTE_ARRAY, { PackedInt32Array() }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::ARRAY, "untouched" },
		{ "typed ARRAY from a packed base", Variant::ARRAY, { PackedInt32Array(), Variant::INT, "", Variant() }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::ARRAY, "untouched" },
		{ "typed ARRAY with a FLOAT type", Variant::ARRAY, { Array(), 2.0, "", Variant() }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::INT, "untouched" },
		{ "typed DICTIONARY with a String class name", Variant::DICTIONARY, { Dictionary(), Variant::INT, "", Variant(), Variant::INT, StringName(), Variant() }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 2, Variant::STRING_NAME, "untouched" },
		{ "typed DICTIONARY with a BOOL value type", Variant::DICTIONARY, { Dictionary(), Variant::INT, StringName(), Variant(), true, StringName(), Variant() }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 4, Variant::INT, "untouched" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Outcome outcome = construct(c.type, c.args);
		EXPECT_EQ(outcome.error.error, c.error);
		if (c.error == Callable::CallError::CALL_ERROR_INVALID_ARGUMENT) {
			EXPECT_EQ(outcome.error.argument, c.argument);
			EXPECT_EQ(outcome.error.expected, int32_t(c.expected));
		}
		EXPECT_EQ(text(outcome.result), c.result);
	}
}

// An empty argument list picks constructor 0, which has to replace the "untouched" String with a
// value of the requested type.
TEST(VariantConstruct, NoArgumentsGiveEachTypesDefault) {
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		SCOPED_TRACE(text(Variant::get_type_name(Variant::Type(type))));
		const Outcome outcome = construct(Variant::Type(type), {});
		EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(outcome.result.get_type(), Variant::Type(type));
		// is_zero() asks whether a value is its type's default, so for a default that is not all
		// zeros it would say little about the actual numbers. Those are written out here instead.
		switch (type) {
			// The identities and opaque black.
			case Variant::TRANSFORM2D:
				// Column by column: the x axis (1, 0), the y axis (0, 1), then the origin.
				EXPECT_TRUE(outcome.result.operator Transform2D() == Transform2D(1, 0, 0, 1, 0, 0));
				break;
			case Variant::BASIS:
				EXPECT_TRUE(outcome.result.operator Basis() == Basis(1, 0, 0, 0, 1, 0, 0, 0, 1));
				break;
			case Variant::TRANSFORM3D:
				EXPECT_TRUE(outcome.result.operator Transform3D() == Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
				break;
			case Variant::PROJECTION:
				EXPECT_TRUE(outcome.result.operator Projection() == Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)));
				break;
			case Variant::QUATERNION:
				EXPECT_TRUE(outcome.result.operator Quaternion() == Quaternion(0, 0, 0, 1));
				break;
			case Variant::COLOR:
				EXPECT_TRUE(outcome.result.operator Color() == Color(0, 0, 0, 1));
				break;
			default:
				EXPECT_TRUE(outcome.result.is_zero());
				break;
		}
	}
}

// Base and argument may be the same Variant, as when a value is converted in place. The
// construction then has to take what it needs from the argument before it writes the result over
// it.
TEST(VariantConstruct, AnArgumentThatIsTheBaseIsReadBeforeTheBaseChanges) {
	Callable::CallError ce;
	Variant value = Vector2(1.5f, -2);
	const Variant *args[4] = { &value };
	// Making value an empty Vector2i first would lose the input and give (0, 0). The expected x is
	// 1 because the fraction of 1.5 is cut off, not rounded up to 2.
	Variant::construct(Variant::VECTOR2I, value, args, 1, ce);
	EXPECT_EQ(value.operator Vector2i(), Vector2i(1, -2));

	Array elements;
	elements.push_back(1.0);
	// value now holds the Array that serves as the base argument of the typed constructor, and it
	// is also where the result goes.
	value = elements;
	const Variant type = Variant::INT;
	const Variant class_name = StringName();
	const Variant script;
	const Variant *typed_args[4] = { &value, &type, &class_name, &script };
	Variant::construct(Variant::ARRAY, value, typed_args, 4, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(value.operator Array().get_typed_builtin(), uint32_t(Variant::INT));
	// The element is still there, so the old array was read before it was replaced, and 1.0 was
	// converted for the array typed INT. Had value been reset first, the text would be [] instead.
	EXPECT_EQ(text(value), "[1]");
}

} // namespace

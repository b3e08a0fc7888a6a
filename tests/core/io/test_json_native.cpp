/*
 * Engine values are turned into a JSON-safe form by `JSON::from_native` and back by
 * `JSON::to_native`, and these tests pin down both directions. A helper sends a value through the
 * form, its text, a parse and the way back; other tests look at the form itself or feed
 * hand-written forms to the reader. Failures are read from an `ErrorCapture` local to each test,
 * which is cleared before a new report is counted. Tests that create objects by class name, or
 * look up bound methods, first register the class with `ClassDB`.
 */
#include "core/io/json.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A stored property and one that is not stored, to see which the conversion writes.
class JsonNativeGizmo : public RefCounted {
	VXCLASS(JsonNativeGizmo, RefCounted);

	int64_t size = 0;
	String label;

protected:
	// The setters and getters are bound first, because each property refers to them by those
	// names.
	static void _bind_methods() {
		ClassDB::bind_method("set_size", &JsonNativeGizmo::set_size);
		ClassDB::bind_method("get_size", &JsonNativeGizmo::get_size);
		ClassDB::bind_method("set_label", &JsonNativeGizmo::set_label);
		ClassDB::bind_method("get_label", &JsonNativeGizmo::get_label);
		ClassDB::add_property("JsonNativeGizmo", PropertyInfo(Variant::INT, "size"), "set_size", "get_size");
		// The usage is the editor flag alone, without the storage flag, so the conversion must
		// leave `label` out. `size` passes no usage and takes the default, which is stored.
		ClassDB::add_property("JsonNativeGizmo", PropertyInfo(Variant::STRING, "label", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_label", "get_label");
	}

public:
	void set_size(int64_t p_size) { size = p_size; }
	int64_t get_size() const { return size; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
};

// Through the whole path that a saved file takes: JSON-safe form, text, parse, back.
Variant json_native_through_text(const Variant &p_value, bool p_objects = false) {
	// Full precision is needed here, since rounded number text would not read back as the same
	// double. Sorting the keys does no harm: a dictionary's entries travel as a flat `args` list,
	// so only the keys of the form itself change place.
	const String written = JSON::stringify(JSON::from_native(p_value, p_objects), "", true, true);
	Ref<JSON> json;
	json.instantiate();
	// A gtest `ASSERT_` macro returns without a value, so it cannot be used in a function that
	// returns a `Variant`. A failed parse is recorded and the conversion still runs.
	EXPECT_EQ(json->parse(written), OK) << text(written);
	return JSON::to_native(json->get_data(), p_objects);
}

} // namespace

TEST(JSONNative, EveryValueTypeRoundTripsThroughText) {
	// JSON objects take only text as keys. An integer key and a vector key show that the form
	// keeps the type of a key as well as its value.
	Dictionary int_keys;
	int_keys[1] = String("one");
	int_keys[Vector2i(2, 3)] = 4.5;
	Array nested;
	nested.push_back(String("a"));
	nested.push_back(int_keys);
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(7);
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	typed_dict[String("k")] = 0.5;
	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(255);
	PackedInt64Array int64s;
	int64s.push_back(std::numeric_limits<int64_t>::min());
	PackedFloat32Array float32s;
	float32s.push_back(0.1f);
	PackedFloat64Array float64s;
	float64s.push_back(0.1);
	PackedStringArray strings;
	// Text that starts like the integer prefix must come back as this same text and not be taken
	// for a number.
	strings.push_back(String("i:not a number"));
	PackedVector2Array vector2s;
	vector2s.push_back(Vector2(0.5, -1));
	PackedVector3Array vector3s;
	vector3s.push_back(Vector3(1, 2, 3));
	PackedColorArray colors;
	colors.push_back(Color(0.1f, 0.2f, 0.3f, 0.4f));
	PackedVector4Array vector4s;
	vector4s.push_back(Vector4(1, 2, 3, 4));
	Projection projection;
	for (int32_t i = 0; i < 16; i++) {
		// Each element gets its own value, so a swapped row or column would show: i = 6 fills
		// `columns[1][2]` with 6.25. Quarters are exact in binary, which keeps rounding out of the
		// comparison.
		projection.columns[i / 4][i % 4] = real_t(i) + 0.25f;
	}

	// The scalars are chosen to break a lossy path. The largest int64 would round up to 2^63 as a
	// double, while 0.1 + 0.2 needs 17 significant digits. The string that begins with `s:`
	// already looks like a prefixed one.
	const Variant values[] = {
		Variant(),
		true,
		int64_t(5),
		std::numeric_limits<int64_t>::max(),
		1.0 / 3.0,
		0.1 + 0.2,
		-1e-300,
		1e300,
		String::utf8("s:\xc3\xa9\n"),
		StringName("name"),
		NodePath("a/b:c"),
		Vector2(0.1, 0.2),
		Vector2i(1, -2),
		Rect2(1, 2, 3, 4),
		Rect2i(1, 2, 3, 4),
		Vector3(0.1, 0.2, 0.3),
		Vector3i(1, 2, 3),
		Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)),
		Vector4(1, 2, 3, 4),
		Vector4i(1, 2, 3, 4),
		Plane(1, 0, 0, 2.5),
		Quaternion(0.1f, 0.2f, 0.3f, 0.9f),
		AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)),
		Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12)),
		projection,
		Color(0.1f, 0.2f, 0.3f, 0.4f),
		nested,
		typed,
		typed_dict,
		bytes,
		int64s,
		float32s,
		float64s,
		strings,
		vector2s,
		vector3s,
		colors,
		vector4s,
	};
	for (const Variant &value : values) {
		SCOPED_TRACE(text(Variant::get_type_name(value.get_type()) + " " + String(value)));
		const Variant back = json_native_through_text(value);
		// The type is checked apart from the value, so that a change of type is caught even where
		// the two values would compare equal.
		EXPECT_EQ(back.get_type(), value.get_type());
		EXPECT_TRUE(back == value) << text(String(back));
	}

	// Containers keep their element types.
	const Array typed_back = json_native_through_text(typed);
	EXPECT_EQ(typed_back.get_typed_builtin(), uint32_t(Variant::INT));
	const Dictionary dict_back = json_native_through_text(typed_dict);
	EXPECT_EQ(dict_back.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(dict_back.get_typed_value_builtin(), uint32_t(Variant::FLOAT));
}

TEST(JSONNative, WritesTheDocumentedForms) {
	// The components are 32-bit floats, so 0.1 is held as about 0.10000000149011612. The default
	// text rounds it to 15 decimals, giving 0.100000001490116. `args` comes before `type` because
	// keys are sorted by default.
	EXPECT_EQ(text(JSON::stringify(JSON::from_native(Vector2(0.1, 0.2)))), "{\"args\":[0.100000001490116,0.200000002980232],\"type\":\"Vector2\"}");
	// The constructor takes the three columns, which are written one after the other.
	EXPECT_EQ(text(JSON::stringify(JSON::from_native(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9))))),
			"{\"args\":[1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0],\"type\":\"Basis\"}");
	Array strings;
	strings.push_back(String("x"));
	EXPECT_EQ(text(JSON::stringify(JSON::from_native(strings))), "[\"s:x\"]");
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	// With sorting off, the text shows the order in which the form's keys were inserted.
	EXPECT_EQ(text(JSON::stringify(JSON::from_native(typed), "", false)), "{\"type\":\"Array\",\"elem_type\":\"int\",\"args\":[]}");
	EXPECT_EQ(text(JSON::stringify(JSON::from_native(::RID()))), "{\"type\":\"RID\"}");

	// Floats: the short text where it is exact, else the shortest digits that read back.
	struct FloatCase {
		double value;
		const char *text;
	};
	// One third as short text, 0.333333333333333, reads back as a different double, so a sixteenth
	// digit is needed; 0.1 + 0.2 needs seventeen.
	const FloatCase floats[] = {
		{ 1.0, "f:1.0" },
		{ 0.5, "f:0.5" },
		{ -2.25, "f:-2.25" },
		{ 1.0 / 3.0, "f:0.3333333333333333" },
		{ 0.1 + 0.2, "f:0.30000000000000004" },
		{ INFINITY, "f:inf" },
	};
	for (const FloatCase &c : floats) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(text(String(JSON::from_native(c.value))), c.text);
		// The comparison is exact. Infinity equals itself and can stand in the table, but a NaN
		// would fail here because it never equals itself.
		EXPECT_EQ(double(JSON::to_native(String(c.text))), c.value);
	}
}

TEST(JSONNative, RefusesWhatIsNotTheJsonSafeForm) {
	ErrorCapture capture;
	struct Case {
		const char *json;
		const char *report;
	};
	// Each form breaks one rule. The bare 5 is reported as a float because the parser reads every
	// number as one, and the form wants numbers as prefixed strings. Three components make a
	// `Vector3`, so two `args` leave a remainder of 2.
	const Case cases[] = {
		{ "5", "Variant type \"float\" is not JSON-compliant." },
		{ "\"5\"", "Invalid string, the type prefix is not recognized." },
		{ "{\"args\":[]}", "Condition \"!dict.has(\"type\")\" is true. Returning: Variant()" },
		{ "{\"type\":\"Vector2\"}", "Condition \"!dict.has(\"args\")\" is true. Returning: Variant()" },
		{ "{\"type\":\"Vector2\",\"args\":[1]}", "Condition \"args.size() != (2)\" is true. Returning: Variant()" },
		{ "{\"type\":\"Dictionary\",\"args\":[1]}", "Condition \"args.size() % (2) != 0\" is true. Returning: Variant()" },
		{ "{\"type\":\"PackedVector3Array\",\"args\":[1,2]}", "Condition \"args.size() % (3) != 0\" is true. Returning: Variant()" },
		{ "{\"type\":\"int\",\"args\":[]}", "Unexpected \"type\": Variant type \"int\" must be represented as a string." },
		{ "{\"type\":\"bool\"}", "Unexpected \"type\": Variant type \"bool\" is JSON-compliant." },
		{ "{\"type\":\"NoSuchClass\",\"props\":[]}", "Invalid type \"NoSuchClass\"." },
		{ "{\"type\":\"Array\",\"elem_type\":\"NoSuchClass\",\"args\":[]}", "Invalid type \"NoSuchClass\"." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.json);
		capture.clear();
		// Objects are allowed so that the unknown class is refused for its name and not because of
		// the flag.
		EXPECT_EQ(JSON::to_native(JSON::parse_string(c.json), true).get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		const CapturedReport report = capture.last();
		// The expected text may sit in either field: failed conditions are reported in `error`,
		// explanations in `message`.
		EXPECT_TRUE(report.message == c.report || report.error == c.report) << report.error << " / " << report.message;
	}
	// A failure inside a container only empties that element.
	capture.clear();
	// The bare 2 in the middle is the bad element. The array keeps its length, so the elements
	// after it stay at their index.
	const Array partial = JSON::to_native(JSON::parse_string("[\"i:1\", 2, \"s:x\"]"));
	ASSERT_EQ(partial.size(), 3);
	EXPECT_EQ(partial[1].get_type(), Variant::NIL);
	EXPECT_EQ(text(String(partial[2])), "x");
	// Callables and signals come back empty.
	EXPECT_TRUE(Callable(JSON::to_native(JSON::from_native(Callable()))).is_null());
}

TEST(JSONNative, ObjectsNeedBothFlags) {
	// Reading an object back creates it from the class name in the form, so the class has to be
	// registered first.
	ClassDB::register_class<JsonNativeGizmo>();
	Ref<JsonNativeGizmo> gizmo_ref;
	gizmo_ref.instantiate();
	gizmo_ref->set_size(42);
	gizmo_ref->set_label("not stored");
	const Variant gizmo = gizmo_ref.ptr();

	ErrorCapture capture;
	EXPECT_EQ(JSON::from_native(gizmo).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().error, "Condition \"!p_full_objects\" is true. Returning: Variant()");

	const Dictionary form = JSON::from_native(gizmo, true);
	EXPECT_EQ(text(String(form["type"])), "JsonNativeGizmo");
	const String props = JSON::stringify(form["props"]);
	// The properties are a flat list of name, then value, so without indent the name and its
	// prefixed value stand side by side in the text.
	EXPECT_NE(props.find("\"size\",\"i:42\""), -1) << text(props);
	EXPECT_EQ(props.find("label"), -1);

	capture.clear();
	EXPECT_EQ(JSON::to_native(form).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().error, "Condition \"!p_allow_objects\" is true. Returning: Variant()");

	const Variant back = json_native_through_text(gizmo, true);
	const Ref<JsonNativeGizmo> copy = Object::cast_to<JsonNativeGizmo>(back.get_live_object());
	ASSERT_TRUE(copy.is_valid());
	// A different pointer proves that a new object was built and the original was not simply
	// handed back.
	EXPECT_NE(copy.ptr(), gizmo_ref.ptr());
	EXPECT_EQ(copy->get_size(), 42);

	// Scripts cannot be loaded yet: a script path is refused and the new object freed.
	Dictionary scripted = form.duplicate();
	Array scripted_props;
	scripted_props.push_back(String("script"));
	scripted_props.push_back(String("s:res://x.vs"));
	scripted["props"] = scripted_props;
	capture.clear();
	EXPECT_EQ(JSON::to_native(scripted, true).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().message, "Invalid script path \"res://x.vs\".");
}

TEST(JSONNative, DepthIsBoundedBothWays) {
	ErrorCapture capture;
	Array deep;
	Array cursor = deep;
	for (int32_t i = 0; i < 1100; i++) {
		Array next;
		cursor.push_back(next);
		// Arrays share their storage when assigned, so appending through `cursor` lengthens the
		// chain that hangs from `deep`.
		cursor = next;
	}
	const Variant form = JSON::from_native(deep);
	EXPECT_EQ(capture.last().message, "Variant is too deep. Bailing.");
	capture.clear();
	// Nested arrays without scalars are already in JSON-safe form, so `deep` can be given to the
	// reader directly. The outermost array still comes back, since a failure far below does not
	// discard the levels above it.
	const Variant back = JSON::to_native(deep);
	EXPECT_EQ(capture.last().message, "Variant is too deep. Bailing.");
	EXPECT_EQ(back.get_type(), Variant::ARRAY);
}

TEST(JSONNative, ScriptInterfaceIsBound) {
	ClassDB::register_class<JSON>();
	EXPECT_TRUE(ClassDB::can_instantiate("JSON"));
	const char *methods[] = { "stringify", "parse_string", "parse", "get_data", "set_data", "get_parsed_text", "get_error_line", "get_error_message", "from_native", "to_native" };
	for (const char *name : methods) {
		EXPECT_TRUE(ClassDB::has_method("JSON", name)) << name;
	}
	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("JSON", "data", &info));
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));

	// A call by name takes the defaults: sorted keys, no indent.
	Object *json = ClassDB::instantiate("JSON");
	ASSERT_NE(json, nullptr);
	const Variant held = json; // Frees the object at the end of the test.
	Dictionary dict;
	dict["b"] = 1;
	dict["a"] = 2;
	const Variant d = dict;
	Callable::CallError ce;
	// `callp` takes pointers to the arguments, so each value needs a named variable that lives
	// through the call. Passing a count of 1 leaves the other parameters to their bound defaults.
	const Variant *args[] = { &d };
	EXPECT_EQ(text(String(json->callp("stringify", args, 1, ce))), "{\"a\":2,\"b\":1}");
	const Variant input = String("[1]");
	const Variant *parse_args[] = { &input };
	// The `Error` result comes back inside a `Variant` as an integer, hence the casts on both
	// sides.
	EXPECT_EQ(int64_t(json->callp("parse", parse_args, 1, ce)), int64_t(OK));
	json->set("data", 5);
	EXPECT_EQ(int64_t(json->get("data")), 5);
}

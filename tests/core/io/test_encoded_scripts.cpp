// Scripts and resources named inside encoded values, on both sides of the trust line: the
// binary reader that allows objects and the text reader of the game's own resource files load
// and attach them; the script-facing readers (bytes without objects, str_to_var) and text
// read without the resource option never load a file or attach a script.

#include "core/io/marshalls.h"

#include "core/io/json.h"

#include "core/object/object_db.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_utility.h"
#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"

using namespace resource_loader_test;
using script_test::ProbeScript;

namespace {

std::vector<uint8_t> encoded_bytes(const Variant &p_value, bool p_full_objects) {
	int32_t len = 0;
	EXPECT_EQ(encode_variant(p_value, nullptr, len, p_full_objects), OK);
	std::vector<uint8_t> bytes(static_cast<size_t>(len));
	EXPECT_EQ(encode_variant(p_value, bytes.data(), len, p_full_objects), OK);
	return bytes;
}

// The bytes of a TestLeafResource in full whose only property is "script" = p_path.
std::vector<uint8_t> object_naming_script(const char *p_path) {
	std::vector<uint8_t> bytes(4);
	encode_uint32(Variant::OBJECT, bytes.data());
	const auto append_field = [&bytes](const String &p_text) { // A string without its header.
		const std::vector<uint8_t> encoded = encoded_bytes(p_text, false);
		bytes.insert(bytes.end(), encoded.begin() + 4, encoded.end());
	};
	append_field("TestLeafResource");
	bytes.resize(bytes.size() + 4);
	encode_uint32(1, bytes.data() + bytes.size() - 4);
	append_field("script");
	const std::vector<uint8_t> value = encoded_bytes(String(p_path), false);
	bytes.insert(bytes.end(), value.begin(), value.end());
	return bytes;
}

Variant call_utility(const StringName &p_name, const Variant &p_arg) {
	const Variant *args[1] = { &p_arg };
	Variant result;
	Callable::CallError error;
	Variant::call_utility_function(p_name, &result, args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	return result;
}

struct TextParse {
	Error err = OK;
	Variant value;
	std::string message;
};

TextParse parse_value_text(const String &p_text, VariantParser::ResourceParser *p_options) {
	VariantParser::StreamString stream;
	stream.source = p_text;
	TextParse r;
	String err_text;
	int32_t line = 0;
	r.err = VariantParser::parse(&stream, r.value, err_text, line, p_options);
	r.message = to_std(err_text);
	return r;
}

class EncodedScriptTest : public ResourceLoaderTest {
protected:
	Ref<ProbeScriptFormatLoader> scripts;

	void SetUp() override {
		ResourceLoaderTest::SetUp();
		ClassDB::register_class<ProbeScriptFormatLoader>();
		scripts.instantiate();
		ResourceLoader::add_resource_format_loader(scripts);
		write("enemy.probescript", "");
		write("leaf.testres", "value 4\n");
		write("broken.probescript", "");
	}

	// A resource carrying the script at res://enemy.probescript with its state changed.
	Ref<TestLeafResource> scripted_resource() {
		Ref<Resource> script = ResourceLoader::load("res://enemy.probescript");
		Ref<TestLeafResource> resource;
		resource.instantiate();
		resource->set_script(Variant(static_cast<Object *>(script.ptr())));
		resource->set("health", int64_t(33));
		return resource;
	}
};

TEST_F(EncodedScriptTest, BinaryObjectsGetTheirScriptBackOnlyWhenObjectsAreAllowed) {
	Ref<TestLeafResource> source = scripted_resource();
	const std::vector<uint8_t> bytes = encoded_bytes(Variant(static_cast<Object *>(source.ptr())), true);
	source = Ref<TestLeafResource>(); // Drops the last reference to the script: a new decode must load it.
	ASSERT_EQ(scripts->loads, 1);

	Variant decoded = "kept";
	{
		ErrorCapture capture;
		EXPECT_EQ(decode_variant(decoded, bytes.data(), int32_t(bytes.size())), ERR_UNAUTHORIZED);
	}
	const PackedByteArray packed = [&bytes] {
		PackedByteArray p;
		for (uint8_t b : bytes) {
			p.push_back(b);
		}
		return p;
	}();
	{
		ErrorCapture capture; // The script utility refuses full objects with a report.
		EXPECT_EQ(call_utility("bytes_to_var", packed).get_type(), Variant::NIL);
	}
	EXPECT_EQ(scripts->loads, 1);

	ASSERT_EQ(decode_variant(decoded, bytes.data(), int32_t(bytes.size()), nullptr, true), OK);
	Object *copy = decoded.get_live_object();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(scripts->loads, 2);
	const Resource *script = Object::cast_to<Resource>(copy->get_script().get_live_object());
	ASSERT_NE(script, nullptr);
	EXPECT_EQ(to_std(script->get_path()), "res://enemy.probescript");
	EXPECT_EQ(copy->get("health"), Variant(int64_t(33))); // Applied after the script.
}

TEST_F(EncodedScriptTest, BinaryScriptPathsThatNameNoScriptAreRefused) {
	const struct {
		const char *path;
		const char *message;
	} cases[] = {
		{ "res://missing.probescript", "Invalid script path \"res://missing.probescript\"." },
		{ "user://enemy.probescript", "Invalid script path \"user://enemy.probescript\"." },
		{ "res://leaf.testres", "Invalid script path \"res://leaf.testres\"." }, // No script file.
		{ "res://broken.probescript", "Can't load script at path \"res://broken.probescript\"." },
	};
	const int32_t objects_before = ObjectDB::get_instance_count();
	for (const auto &c : cases) {
		const std::vector<uint8_t> bytes = object_naming_script(c.path);
		ErrorCapture capture;
		Variant decoded;
		EXPECT_EQ(decode_variant(decoded, bytes.data(), int32_t(bytes.size()), nullptr, true), ERR_INVALID_DATA) << c.path;
		bool reported = false;
		for (const CapturedReport &report : capture.reports()) {
			reported = reported || report.message == c.message;
		}
		EXPECT_TRUE(reported) << c.path;
	}
	EXPECT_EQ(ObjectDB::get_instance_count(), objects_before); // Nothing half-made is left.
}

TEST_F(EncodedScriptTest, TextLoadsResourcesOnlyForTheResourceReaders) {
	VariantParser::ResourceParser resource_reader;
	resource_reader.load_resource_paths = true;
	const TextParse loaded = parse_value_text("[Resource(\"res://leaf.testres\")]", &resource_reader);
	ASSERT_EQ(loaded.err, OK) << loaded.message;
	const Resource *leaf = Object::cast_to<Resource>(Array(loaded.value)[0].get_live_object());
	ASSERT_NE(leaf, nullptr);
	EXPECT_EQ(int64_t(leaf->get("value")), 4);

	// A script named by the "script" property of an Object form is attached.
	const TextParse scripted = parse_value_text("Object(TestLeafResource,\"script\":Resource(\"res://enemy.probescript\"))", &resource_reader);
	ASSERT_EQ(scripted.err, OK) << scripted.message;
	EXPECT_NE(Object::cast_to<ProbeScript>(scripted.value.get_live_object()->get_script().get_live_object()), nullptr);
	EXPECT_EQ(scripts->loads, 1);

	// Text read without the option (a configuration or save file), and script text, load
	// nothing.
	const int32_t loads_before = scripts->loads;
	load_log().entries.clear();
	const TextParse plain = parse_value_text("Object(TestLeafResource,\"script\":Resource(\"res://enemy.probescript\"))", nullptr);
	EXPECT_EQ(plain.err, ERR_PARSE_ERROR);
	EXPECT_EQ(plain.message, "Can't load resource at path: res://enemy.probescript");
	EXPECT_EQ(parse_value_text("Resource(\"res://leaf.testres\")", nullptr).message, "Can't load resource at path: res://leaf.testres");
	{
		ErrorCapture capture; // str_to_var reports its parse error.
		EXPECT_EQ(call_utility("str_to_var", String("Resource(\"res://leaf.testres\")")).get_type(), Variant::NIL);
	}
	EXPECT_EQ(scripts->loads, loads_before);
	EXPECT_TRUE(load_log().get().empty());
}

TEST_F(EncodedScriptTest, TextNamesAResourceWithAFileByItsPath) {
	Ref<Resource> leaf = ResourceLoader::load("res://leaf.testres");
	String text;
	ASSERT_EQ(VariantWriter::write_to_text(Variant(static_cast<Object *>(leaf.ptr())), text), OK);
	EXPECT_EQ(to_std(text), "Resource(\"res://leaf.testres\")");
	// A sub-resource has no file of its own: it is written whole.
	leaf->set_path_cache("res://scene.tscn::1");
	ASSERT_EQ(VariantWriter::write_to_text(Variant(static_cast<Object *>(leaf.ptr())), text), OK);
	EXPECT_EQ(text.begins_with("Object(TestLeafResource,"), true) << to_std(text);
}

// An empty array typed with the script at res://enemy.probescript, whose instances are
// TestLeafResources.
Array script_typed_array() {
	Ref<Resource> script = ResourceLoader::load("res://enemy.probescript");
	Array array;
	array.set_typed(Variant::OBJECT, "TestLeafResource", Variant(static_cast<Object *>(script.ptr())));
	return array;
}

std::string typed_script_path(const Array &p_array) {
	const Resource *script = Object::cast_to<Resource>(p_array.get_typed_script().get_live_object());
	return script != nullptr ? to_std(script->get_path()) : std::string();
}

TEST_F(EncodedScriptTest, ScriptTypedArraysTravelByTheScriptsPath) {
	scripts->configure = [](ProbeScript *p_script) { p_script->instance_base_type = "TestLeafResource"; };

	// Binary: the descriptor names the path; only a reader that allows objects loads it.
	const std::vector<uint8_t> bytes = encoded_bytes(script_typed_array(), true);
	EXPECT_EQ(decode_uint32(bytes.data()) >> 16 & 3u, 3u);
	ASSERT_EQ(scripts->loads, 1); // The script is gone again: a decode has to load it.
	Variant decoded;
	ASSERT_EQ(decode_variant(decoded, bytes.data(), int32_t(bytes.size())), OK);
	EXPECT_EQ(Array(decoded).get_typed_class_name(), StringName("EncodedObjectAsID"));
	EXPECT_EQ(typed_script_path(decoded), "");
	EXPECT_EQ(scripts->loads, 1);
	ASSERT_EQ(decode_variant(decoded, bytes.data(), int32_t(bytes.size()), nullptr, true), OK);
	EXPECT_EQ(Array(decoded).get_typed_class_name(), StringName("TestLeafResource"));
	EXPECT_EQ(typed_script_path(decoded), "res://enemy.probescript");
	decoded = Variant();

	// Text: the type names the script as a resource; the resource readers load it back.
	String text;
	ASSERT_EQ(VariantWriter::write_to_text(script_typed_array(), text), OK);
	EXPECT_EQ(to_std(text), "Array[Resource(\"res://enemy.probescript\")]([])");
	VariantParser::ResourceParser resource_reader;
	resource_reader.load_resource_paths = true;
	const TextParse parsed = parse_value_text(text, &resource_reader);
	ASSERT_EQ(parsed.err, OK) << parsed.message;
	EXPECT_EQ(typed_script_path(parsed.value), "res://enemy.probescript");
	EXPECT_EQ(Array(parsed.value).get_typed_class_name(), StringName("TestLeafResource"));

	// JSON's native form: likewise, only with objects allowed.
	const Variant native = JSON::from_native(script_typed_array(), true);
	EXPECT_EQ(to_std(Dictionary(native)["elem_type"]), "res://enemy.probescript");
	const int32_t loads_before = scripts->loads;
	{
		ErrorCapture capture;
		EXPECT_EQ(JSON::to_native(native, false).get_type(), Variant::NIL);
		EXPECT_GE(capture.count(), 1u);
	}
	EXPECT_EQ(scripts->loads, loads_before);
	const Variant back = JSON::to_native(native, true);
	EXPECT_EQ(typed_script_path(back), "res://enemy.probescript");
}

TEST_F(EncodedScriptTest, JsonNativeObjectsCarryTheirScript) {
	const Variant native = JSON::from_native(Variant(static_cast<Object *>(scripted_resource().ptr())), true);
	const Array props = Dictionary(native)["props"];
	bool named = false;
	for (int32_t i = 0; i + 1 < props.size(); i += 2) {
		named = named || (String(props[i]) == "script" && String(props[i + 1]) == "s:res://enemy.probescript");
	}
	EXPECT_TRUE(named);
	const Variant back = JSON::to_native(native, true);
	ASSERT_NE(back.get_live_object(), nullptr);
	EXPECT_NE(Object::cast_to<ProbeScript>(back.get_live_object()->get_script().get_live_object()), nullptr);
	EXPECT_EQ(back.get_live_object()->get("health"), Variant(int64_t(33)));
}

} // namespace

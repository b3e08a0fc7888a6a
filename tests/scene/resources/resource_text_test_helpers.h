#pragma once
// The text format's tests share one fixture: a temporary project (the resource loader tests'
// own, with their ".testres" format for external resources), the text loader and saver at
// the front of their lists, and helpers to write and read project files as plain text.

#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"

#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace resource_text_test {

// A resource with an Array property typed to int.
class TextTypedHolder : public Resource {
	VXCLASS(TextTypedHolder, Resource);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_numbers", &TextTypedHolder::set_numbers);
		ClassDB::bind_method("get_numbers", &TextTypedHolder::get_numbers);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "numbers"), "set_numbers", "get_numbers");
	}

public:
	Array numbers;
	void set_numbers(const Array &p_numbers) { numbers = p_numbers; }
	Array get_numbers() const { return numbers; }
	TextTypedHolder() { numbers.set_typed(Variant::INT, StringName(), Variant()); }
};

// A resource whose stored properties are whatever was set on it, under any name.
class TextAnyNames : public Resource {
	VXCLASS(TextAnyNames, Resource);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (String(p_name).begins_with("resource_") || String(p_name) == "script") {
			return false;
		}
		values[p_name] = p_value;
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (!values.has(p_name)) {
			return false;
		}
		r_value = values[p_name];
		return true;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		for (const Variant &key : values.keys()) {
			p_list->push_back(PropertyInfo(Variant::INT, StringName(String(key))));
		}
	}

public:
	Dictionary values;
};

class ResourceTextTest : public resource_loader_test::ResourceLoaderTest {
protected:
	Ref<ResourceFormatLoaderText> text_loader;
	Ref<ResourceFormatSaverText> text_saver;

	void SetUp() override {
		ResourceLoaderTest::SetUp();
		ClassDB::register_class<ResourceFormatLoaderText>();
		ClassDB::register_class<ResourceFormatSaverText>();
		ClassDB::register_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		ClassDB::register_class<TextTypedHolder>();
		ClassDB::register_class<TextAnyNames>();
		text_loader.instantiate();
		ResourceLoader::add_resource_format_loader(text_loader, true);
		text_saver.instantiate();
		ResourceSaver::add_resource_format_saver(text_saver, true);
	}
	void TearDown() override {
		// The scene types' own text loader and saver leave before the base empties the
		// loader list, so that a later registration makes them anew.
		unregister_scene_types();
		ResourceSaver::remove_resource_format_saver(text_saver);
		text_saver.unref();
		ResourceLoader::set_abort_on_missing_resources(true);
		ResourceLoader::set_dependency_error_notify_func(nullptr);
		ResourceLoaderTest::TearDown();
	}

	std::string read_file(const std::string &p_name) {
		std::ifstream in(resource_loader_test::TestSettings::folder() / p_name, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	bool file_exists(const std::string &p_name) { return std::filesystem::exists(resource_loader_test::TestSettings::folder() / p_name); }
	// Writes p_text to p_name and loads it with the text loader.
	Ref<Resource> load_text(const std::string &p_name, const std::string &p_text, Error *r_error = nullptr,
			ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE) {
		write(p_name, p_text);
		return text_loader->load(String::utf8(("res://" + p_name).c_str()), "", r_error, false, nullptr, p_cache_mode);
	}
	// The text the writer gives for p_resource at res://p_name.
	std::string saved_text(const Ref<Resource> &p_resource, const std::string &p_name, uint32_t p_flags = 0) {
		EXPECT_EQ(text_saver->save(p_resource, String::utf8(("res://" + p_name).c_str()), p_flags), OK);
		return read_file(p_name);
	}
};

inline std::vector<std::string> texts(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const String &item : p_list) {
		out.push_back(text(item));
	}
	return out;
}

} // namespace resource_text_test

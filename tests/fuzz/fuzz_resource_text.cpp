// Fuzz target for the text scene and resource reader: the whole input is one ".tres" or
// ".tscn" file (the header decides which), read from memory as a full load, by the header
// queries, by the class scan and by the dependency listing. A file that loads is written
// back as text and read again.
//
// The sections may only create FuzzTextResource, which takes any value in "value" and, as
// every object does, in "metadata/..." properties; scenes fill a SceneState. A file can make
// its resources refer to one another in a cycle, which reference counting alone never frees,
// so every instance is tracked and emptied after each input. No format loader is registered,
// so external resources and Resource("path") forms never reach the disk. Beyond never
// crashing, leaking or recursing without end, the reader is held to:
// - a load answers OK with a resource, or an error without one;
// - what the writer makes of a loaded resource loads again.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

class FuzzTextResource : public Resource {
	VXCLASS(FuzzTextResource, Resource);

	static void _bind_methods() {
		ClassDB::bind_method("set_value", &FuzzTextResource::set_value);
		ClassDB::bind_method("get_value", &FuzzTextResource::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_value", "get_value");
	}

public:
	static std::vector<FuzzTextResource *> &live() {
		static std::vector<FuzzTextResource *> instances;
		return instances;
	}
	Variant value;
	void set_value(const Variant &p_value) { value = p_value; }
	Variant get_value() const { return value; }
	// Drops what this resource holds, breaking any cycle through it.
	void empty() {
		value = Variant();
		List<StringName> names;
		get_meta_list(&names);
		for (const StringName &name : names) {
			remove_meta(name);
		}
	}
	FuzzTextResource() { live().push_back(this); }
	~FuzzTextResource() override {
		std::vector<FuzzTextResource *> &instances = live();
		for (size_t i = 0; i < instances.size(); i++) {
			if (instances[i] == this) {
				instances.erase(instances.begin() + i);
				break;
			}
		}
	}
};

namespace {

void fuzz_resource_text_empty_all() {
	// Emptying one resource may free others, so take a copy of the list first and check each
	// is still alive before touching it.
	const std::vector<FuzzTextResource *> snapshot = FuzzTextResource::live();
	for (FuzzTextResource *res : snapshot) {
		bool alive = false;
		for (FuzzTextResource *other : FuzzTextResource::live()) {
			alive = alive || other == res;
		}
		if (alive) {
			Ref<FuzzTextResource> hold(res);
			hold->empty();
		}
	}
}

void fuzz_resource_text_stop() {
	ClassDB::cleanup_defaults();
	ClassDB::cleanup();
}

Ref<FileAccess> fuzz_resource_text_file(const uint8_t *p_data, size_t p_size) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(p_data, p_size);
	return f;
}

// Loads the file in p_data; the resource, or null.
Ref<Resource> fuzz_resource_text_load(const uint8_t *p_data, size_t p_size) {
	ResourceLoaderText loader;
	loader.local_path = "res://fuzzed.tres";
	loader.resource_path = loader.local_path;
	loader.cache_mode = ResourceFormatLoader::CACHE_MODE_IGNORE;
	loader.read_header(fuzz_resource_text_file(p_data, p_size));
	const Error err = loader.load();
	FUZZ_CHECK((err == OK) == loader.resource.is_valid());
	return err == OK ? loader.resource : Ref<Resource>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		ClassDB::register_class<FuzzTextResource>();
		ClassDB::register_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		ResourceLoader::set_abort_on_missing_resources(false);
		atexit(fuzz_resource_text_stop);
		started = true;
	}

	{
		ResourceLoaderText queries;
		queries.local_path = "res://fuzzed.tres";
		queries.resource_path = queries.local_path;
		queries.peek_type(fuzz_resource_text_file(p_data, p_size));
		queries.peek_script_class(fuzz_resource_text_file(p_data, p_size));
		queries.read_header_uid(fuzz_resource_text_file(p_data, p_size));
	}
	{
		ResourceLoaderText classes;
		classes.local_path = "res://fuzzed.tres";
		classes.resource_path = classes.local_path;
		classes.read_header(fuzz_resource_text_file(p_data, p_size));
		HashSet<StringName> used;
		classes.collect_classes_used(&used);
	}
	{
		ResourceLoaderText dependencies;
		dependencies.local_path = "res://fuzzed.tres";
		dependencies.resource_path = dependencies.local_path;
		List<String> listed;
		dependencies.get_dependencies(fuzz_resource_text_file(p_data, p_size), &listed, true);
	}

	Ref<Resource> res = fuzz_resource_text_load(p_data, p_size);
	if (res.is_valid()) {
		const bool scene = res->is_class("PackedScene");
		ResourceFormatSaverTextInstance saver;
		const String written = saver.to_text(scene ? "res://written.tscn" : "res://written.tres", res);
		const CharString bytes = written.utf8();
		Ref<Resource> again = fuzz_resource_text_load(reinterpret_cast<const uint8_t *>(bytes.get_data()), size_t(bytes.length()));
		FUZZ_CHECK(again.is_valid());
	}
	res.unref();
	fuzz_resource_text_empty_all();
	return 0;
}

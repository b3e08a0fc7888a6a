// Fuzz target for the binary resource reader: the whole input is one resource file, read
// from memory as a full load, as a header-only open (the id query) and as the class walk
// of the table queries. A plain "RSRC" file and a compressed "RSCC" one both reach the
// block-compressed reader through the same entry.
//
// The records may only create FuzzBinaryResource, which takes any value in "value" and, as
// every object does, in "metadata/..." properties. A file can make its resources refer to
// one another in a cycle, which reference counting alone never frees, so every instance is
// tracked and emptied after each input. Beyond never crashing, leaking or allocating what
// the input cannot back, the reader is held to:
// - a load answers OK with a main resource, or an error without one;
// - a failed open makes the load that follows answer the same error.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/io/resource_format_binary.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

class FuzzBinaryResource : public Resource {
	VXCLASS(FuzzBinaryResource, Resource);

	static void _bind_methods() {
		ClassDB::bind_method("set_value", &FuzzBinaryResource::set_value);
		ClassDB::bind_method("get_value", &FuzzBinaryResource::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_value", "get_value");
	}

public:
	static std::vector<FuzzBinaryResource *> &live() {
		static std::vector<FuzzBinaryResource *> instances;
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
	FuzzBinaryResource() { live().push_back(this); }
	~FuzzBinaryResource() override {
		std::vector<FuzzBinaryResource *> &instances = live();
		for (size_t i = 0; i < instances.size(); i++) {
			if (instances[i] == this) {
				instances.erase(instances.begin() + i);
				break;
			}
		}
	}
};

namespace {

void fuzz_resource_binary_empty_all() {
	// Emptying one resource may free others, so take a copy of the list first and check each
	// is still alive before touching it.
	const std::vector<FuzzBinaryResource *> snapshot = FuzzBinaryResource::live();
	for (FuzzBinaryResource *res : snapshot) {
		const std::vector<FuzzBinaryResource *> &now = FuzzBinaryResource::live();
		bool alive = false;
		for (FuzzBinaryResource *other : now) {
			alive = alive || other == res;
		}
		if (alive) {
			Ref<FuzzBinaryResource> hold(res);
			hold->empty();
		}
	}
}

void fuzz_resource_binary_stop() {
	ClassDB::cleanup_defaults();
	ClassDB::cleanup();
}

void fuzz_resource_binary_run(const uint8_t *p_data, size_t p_size, bool p_header_only) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(p_data, p_size);
	ResourceLoaderBinary loader;
	loader.local_path = "res://fuzzed.res";
	loader.resource_path = loader.local_path;
	loader.cache_mode = ResourceFormatLoader::CACHE_MODE_IGNORE;
	loader.open(f, p_header_only, p_header_only);
	if (p_header_only) {
		return;
	}
	const Error open_error = loader.error;
	const Error err = loader.load();
	if (open_error != OK) {
		FUZZ_CHECK(err == open_error);
	}
	FUZZ_CHECK((err == OK) == loader.loaded_resource.is_valid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		ClassDB::register_class<FuzzBinaryResource>();
		ResourceLoader::set_abort_on_missing_resources(false);
		atexit(fuzz_resource_binary_stop);
		started = true;
	}
	fuzz_resource_binary_run(p_data, p_size, true);
	fuzz_resource_binary_run(p_data, p_size, false);
	fuzz_resource_binary_empty_all();

	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(p_data, p_size);
	ResourceLoaderBinary classes;
	classes.local_path = "res://fuzzed.res";
	classes.open(f, false, true);
	HashSet<StringName> used;
	if (classes.error == OK) {
		classes.get_classes_used(&used);
	}
	return 0;
}

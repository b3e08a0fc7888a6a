// Fuzz target for the scene classes' readers of stored properties, which take what a scene
// file or a script hands them: ResourcePreloader's stored collection, the element names that
// PropertyListHelper parses, and the values MissingNode keeps.
//
// The first byte picks the reader. The preloader gets a stored value built from the input
// (element count and types, names drawn from a small alphabet so that they collide, entries
// that are resources, other objects, plain values or nothing, sizes that may disagree),
// after some additions and renames. Beyond never crashing or leaking, it is held to: the
// collection holds no null resource, its stored names are sorted and unique, and the stored
// form loads back to the same collection. The helper is given the rest as a name; its
// answers must agree with each other (a value is served only for a valid name of an
// existing element, reverting exactly when a value is served). MissingNode records a name
// and keeps it.

#include "tests/fuzz/fuzz_support.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/main/missing_node.h"
#include "scene/main/resource_preloader.h"
#include "scene/property_list_helper.h"
#include "scene/register_scene_types.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

class FuzzItemOwner : public Object {
	VXCLASS(FuzzItemOwner, Object);

public:
	static PropertyListHelper base_helper;
	PropertyListHelper helper;
	String texts[3];

	int get_item_count() const { return 3; }
	void set_item_text(int p_index, const String &p_text) { texts[p_index] = p_text; }
	String get_item_text(int p_index) const { return texts[p_index]; }

	FuzzItemOwner() { helper.setup_for_instance(base_helper, this); }
};

PropertyListHelper FuzzItemOwner::base_helper;

String fuzz_scene_name(FuzzInput &r_input) {
	static const char32_t alphabet[] = { 'a', 'b', ' ', '2', '3', 'Z', U'\u00e9', '/' };
	String name;
	const int length = r_input.take_byte() % 6;
	for (int i = 0; i < length; i++) {
		name += String::chr(alphabet[r_input.take_byte() % 8]);
	}
	return name;
}

Ref<Resource> fuzz_scene_resource() {
	Ref<Resource> resource;
	resource.instantiate();
	return resource;
}

void fuzz_scene_check_collection(const ResourcePreloader *p_preloader) {
	const PackedStringArray names = p_preloader->get_resource_list();
	for (const String &name : names) {
		FUZZ_CHECK(p_preloader->has_resource(name));
		FUZZ_CHECK(p_preloader->get_resource(name).is_valid());
	}
	const Array stored = p_preloader->_get_resources();
	FUZZ_CHECK(stored.size() == 2);
	const PackedStringArray stored_names = stored[0];
	const Array stored_resources = stored[1];
	FUZZ_CHECK(stored_names.size() == names.size() && stored_resources.size() == names.size());
	for (int64_t i = 1; i < stored_names.size(); i++) {
		FUZZ_CHECK(stored_names[i - 1] < stored_names[i]);
	}
	ResourcePreloader *copy = memnew(ResourcePreloader);
	copy->_set_resources(stored);
	const Array again = copy->_get_resources();
	FUZZ_CHECK(PackedStringArray(again[0]) == stored_names);
	memdelete(copy);
}

void fuzz_scene_preloader(FuzzInput &r_input) {
	ResourcePreloader *preloader = memnew(ResourcePreloader);
	const int additions = r_input.take_byte() % 5;
	for (int i = 0; i < additions; i++) {
		preloader->add_resource(fuzz_scene_name(r_input), fuzz_scene_resource());
	}
	const int renames = r_input.take_byte() % 3;
	for (int i = 0; i < renames; i++) {
		const String from = fuzz_scene_name(r_input);
		preloader->rename_resource(from, fuzz_scene_name(r_input));
	}
	fuzz_scene_check_collection(preloader);

	const uint8_t shape = r_input.take_byte();
	const int name_count = r_input.take_byte() % 8;
	PackedStringArray names;
	for (int i = 0; i < name_count; i++) {
		names.push_back(fuzz_scene_name(r_input));
	}
	const int resource_count = MAX(0, name_count + (r_input.take_byte() % 3) - 1);
	Array resources;
	Ref<Resource> previous = fuzz_scene_resource();
	Ref<RefCounted> plain;
	plain.instantiate();
	for (int i = 0; i < resource_count; i++) {
		switch (r_input.take_byte() % 5) {
			case 0:
				resources.push_back(Variant());
				break;
			case 1:
				resources.push_back(i);
				break;
			case 2:
				previous = fuzz_scene_resource();
				resources.push_back(Variant(static_cast<const Object *>(previous.ptr())));
				break;
			case 3:
				resources.push_back(Variant(static_cast<const Object *>(plain.ptr())));
				break;
			default:
				resources.push_back(Variant(static_cast<const Object *>(previous.ptr())));
				break;
		}
	}
	Array data;
	const int element_count = shape % 4;
	if (element_count > 0) {
		switch ((shape >> 2) % 3) {
			case 0:
				data.push_back(names);
				break;
			case 1:
				data.push_back(Array(Variant(names)));
				break;
			default:
				data.push_back(name_count);
				break;
		}
	}
	if (element_count > 1) {
		data.push_back(resources);
	}
	if (element_count > 2) {
		data.push_back(names);
	}
	preloader->_set_resources(data);
	fuzz_scene_check_collection(preloader);
	if (element_count != 2) {
		FUZZ_CHECK(preloader->get_resource_list().is_empty());
	}
	memdelete(preloader);
}

void fuzz_scene_element_name(FuzzInput &r_input) {
	const String name = String::utf8(reinterpret_cast<const char *>(r_input.rest()), int(r_input.rest_size()));
	FuzzItemOwner *owner = memnew(FuzzItemOwner);
	int32_t index = -100;
	const bool valid = owner->helper.is_property_valid(name, &index);
	FUZZ_CHECK(owner->helper.property_can_revert(name) == valid);
	Variant value;
	const bool served = owner->helper.property_get_value(name, value);
	FUZZ_CHECK(!served || (valid && index >= 0 && index < 3));
	Variant revert;
	FUZZ_CHECK(owner->helper.property_get_revert(name, revert) == served);
	FUZZ_CHECK(owner->helper.property_set_value(name, "changed") == served);
	FUZZ_CHECK(!served || owner->texts[index] == "changed");
	List<PropertyInfo> properties;
	owner->helper.get_property_list(&properties);
	FUZZ_CHECK(properties.size() == 3);
	memdelete(owner);
}

void fuzz_scene_missing_node(FuzzInput &r_input) {
	MissingNode *node = memnew(MissingNode);
	const String name = fuzz_scene_name(r_input);
	const String text = String::utf8(reinterpret_cast<const char *>(r_input.rest()), int(r_input.rest_size()));
	node->set_original_class(text);
	node->set_recording_properties(true);
	bool valid = false;
	node->set(name, text, &valid);
	node->set_recording_properties(false);
	node->get(name, &valid);
	FUZZ_CHECK(valid || name.is_empty());
	List<PropertyInfo> properties;
	node->get_property_list(&properties);
	FUZZ_CHECK(node->get_configuration_warnings().size() >= 1);
	memdelete(node);
}

void fuzz_scene_stop() {
	PropertyListHelper::free_base_helpers();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		register_scene_types();
		FuzzItemOwner::base_helper.set_prefix("it/em_");
		FuzzItemOwner::base_helper.set_count_getter(&FuzzItemOwner::get_item_count);
		FuzzItemOwner::base_helper.add_element_property(PropertyInfo(Variant::STRING, "text"), String(), &FuzzItemOwner::set_item_text, &FuzzItemOwner::get_item_text);
		PropertyListHelper::register_base_helper(&FuzzItemOwner::base_helper);
		atexit(fuzz_scene_stop);
		started = true;
	}
	FuzzInput input(p_data, p_size);
	switch (input.take_byte() % 3) {
		case 0:
			fuzz_scene_preloader(input);
			break;
		case 1:
			fuzz_scene_element_name(input);
			break;
		default:
			fuzz_scene_missing_node(input);
			break;
	}
	return 0;
}

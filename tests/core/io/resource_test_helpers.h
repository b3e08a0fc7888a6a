#pragma once
// Small resource classes shared by the resource tests: a leaf with one stored number, a
// holder whose stored properties cover each way duplication treats a value (a plain
// sub-resource, one always and one never duplicated, an array, a dictionary, a packed
// array), and a probe that runs a test's code while it is being destroyed.

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <functional>

class TestLeafResource : public Resource {
	VXCLASS(TestLeafResource, Resource);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_value", &TestLeafResource::set_value);
		ClassDB::bind_method("get_value", &TestLeafResource::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	int64_t value = 0;
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
};

class TestHolderResource : public Resource {
	VXCLASS(TestHolderResource, Resource);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_sub", &TestHolderResource::set_sub);
		ClassDB::bind_method("get_sub", &TestHolderResource::get_sub);
		ClassDB::bind_method("set_always", &TestHolderResource::set_always);
		ClassDB::bind_method("get_always", &TestHolderResource::get_always);
		ClassDB::bind_method("set_never", &TestHolderResource::set_never);
		ClassDB::bind_method("get_never", &TestHolderResource::get_never);
		ClassDB::bind_method("set_items", &TestHolderResource::set_items);
		ClassDB::bind_method("get_items", &TestHolderResource::get_items);
		ClassDB::bind_method("set_table", &TestHolderResource::set_table);
		ClassDB::bind_method("get_table", &TestHolderResource::get_table);
		ClassDB::bind_method("set_bytes", &TestHolderResource::set_bytes);
		ClassDB::bind_method("get_bytes", &TestHolderResource::get_bytes);
		const char *c = get_class_static();
		ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "sub"), "set_sub", "get_sub");
		ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "always", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ALWAYS_DUPLICATE), "set_always", "get_always");
		ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "never", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE), "set_never", "get_never");
		ClassDB::add_property(c, PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
		ClassDB::add_property(c, PropertyInfo(Variant::DICTIONARY, "table"), "set_table", "get_table");
		ClassDB::add_property(c, PropertyInfo(Variant::PACKED_BYTE_ARRAY, "bytes"), "set_bytes", "get_bytes");
	}

	void resource_path_changed_hook() override { path_changes++; }
	void resource_local_hook() override { local_hooks++; }

public:
	// Object properties are kept as Variants so that a test can store any object in them.
	Variant sub;
	Variant always;
	Variant never;
	Array items;
	Dictionary table;
	Vector<uint8_t> bytes;
	int32_t path_changes = 0;
	int32_t local_hooks = 0;
	int32_t resets = 0;

	void set_sub(const Variant &p_value) { sub = p_value; }
	Variant get_sub() const { return sub; }
	void set_always(const Variant &p_value) { always = p_value; }
	Variant get_always() const { return always; }
	void set_never(const Variant &p_value) { never = p_value; }
	Variant get_never() const { return never; }
	void set_items(const Array &p_value) { items = p_value; }
	Array get_items() const { return items; }
	void set_table(const Dictionary &p_value) { table = p_value; }
	Dictionary get_table() const { return table; }
	void set_bytes(const Vector<uint8_t> &p_value) { bytes = p_value; }
	Vector<uint8_t> get_bytes() const { return bytes; }

	void reset_state() override {
		resets++;
		Resource::reset_state();
	}

	// Drops the references a test may have arranged in a cycle, so that nothing leaks.
	void release_all() {
		sub = Variant();
		always = Variant();
		never = Variant();
		items = Array();
		table = Dictionary();
	}
};

// Cannot be instantiated by name: duplicating it fails.
class TestAbstractResource : public Resource {
	VXCLASS(TestAbstractResource, Resource);
};

class TestDyingResource : public Resource {
	VXCLASS(TestDyingResource, Resource);

public:
	std::function<void()> on_destroy;
	~TestDyingResource() override {
		if (on_destroy) {
			on_destroy();
		}
	}
};

inline void register_test_resources() {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<TestLeafResource>();
	ClassDB::register_class<TestHolderResource>();
	ClassDB::register_abstract_class<TestAbstractResource>();
	ClassDB::register_class<TestDyingResource>();
}

template <typename T>
Ref<T> make_resource() {
	Ref<T> resource;
	resource.instantiate();
	return resource;
}

inline Ref<Resource> resource_in(const Variant &p_value) {
	return Ref<Resource>(Object::cast_to<Resource>(p_value.get_live_object()));
}

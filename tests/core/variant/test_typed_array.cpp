// TypedArray: the element type (and for objects the class) that a C++ signature gives an
// array, and how method binds describe such arrays.

#include "core/variant/typed_array.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/ref_counted.h"

#include <gtest/gtest.h>

TEST(TypedArray, ArraysOfObjectsCarryTheirClassAndConvertFromPlainArrays) {
	ClassDB::register_class<Resource>();
	const TypedArray<Resource> empty;
	EXPECT_EQ(empty.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(empty.get_typed_class_name(), StringName("Resource"));

	Ref<Resource> resource;
	resource.instantiate();
	Array plain;
	plain.push_back(Variant(resource.ptr()));
	const TypedArray<Resource> converted(plain);
	ASSERT_EQ(converted.size(), 1);
	EXPECT_EQ(Object::cast_to<Resource>(converted[0]), resource.ptr());
	EXPECT_EQ(converted.get_typed_class_name(), StringName("Resource"));
	// An array typed to the same class is shared, not copied.
	const TypedArray<Resource> shared(converted);
	EXPECT_TRUE(shared.is_same_instance(converted));
	// One typed to another class is converted into a new array.
	const TypedArray<RefCounted> widened(converted);
	EXPECT_FALSE(widened.is_same_instance(converted));
	EXPECT_EQ(widened.get_typed_class_name(), StringName("RefCounted"));
}

TEST(TypedArray, BindsDescribeElementsByTypeOrClassName) {
	const PropertyInfo objects = BindType<TypedArray<Resource>>::get_info();
	EXPECT_EQ(objects.type, Variant::ARRAY);
	EXPECT_EQ(objects.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(objects.hint_string, "Resource");
	const PropertyInfo numbers = BindType<TypedArray<int64_t>>::get_info();
	EXPECT_EQ(numbers.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(numbers.hint_string, "int");
}

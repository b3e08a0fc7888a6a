/*
 * Checks what a Variant stores for each kind of value and who owns it. Constructors are tested
 * first, through the type they give and the contents read back with VariantInternal. Ownership
 * follows: large math values live in blocks from shared pools, packed arrays in counted holders,
 * counted objects by reference, and plain objects by pointer and identifier. Pools and the
 * allocation counter are shared by the whole process, so tests take a reading first and compare
 * against it instead of expecting fixed totals.
 */
#include "core/variant/variant.h"

#include "core/math/face3.h"
#include "core/os/memory.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_pools.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using variant_test::Counted;
using variant_test::text;

TEST(Variant, TypeNamesAndLookupByName) {
	// The position in this list is the enum value, so reordering the enum or adding a type means
	// changing this table too.
	const char *names[Variant::VARIANT_MAX] = { "Nil", "bool", "int", "float", "String", "Vector2", "Vector2i", "Rect2",
		"Rect2i", "Vector3", "Vector3i", "Transform2D", "Vector4", "Vector4i", "Plane", "Quaternion", "AABB", "Basis",
		"Transform3D", "Projection", "Color", "StringName", "NodePath", "RID", "Object", "Callable", "Signal", "Dictionary",
		"Array", "PackedByteArray", "PackedInt32Array", "PackedInt64Array", "PackedFloat32Array", "PackedFloat64Array",
		"PackedStringArray", "PackedVector2Array", "PackedVector3Array", "PackedColorArray", "PackedVector4Array" };
	// Goes both ways for each type, value to name and name to value, so two types can't share a
	// name unnoticed.
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		EXPECT_EQ(text(Variant::get_type_name(Variant::Type(i))), names[i]);
		EXPECT_EQ(Variant::type_from_name(names[i]), i) << names[i];
	}
	EXPECT_EQ(Variant::type_from_name("Vector2i"), 6);
	// Lookup is case-sensitive. VARIANT_MAX stands for "no such type", since NIL is a real type
	// with a name of its own.
	EXPECT_EQ(Variant::type_from_name("vector2i"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::type_from_name(""), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::type_from_name("Nil"), Variant::NIL);
	// Values just outside the range on both sides give an empty name.
	EXPECT_TRUE(Variant::get_type_name(Variant::VARIANT_MAX).is_empty());
	EXPECT_TRUE(Variant::get_type_name(Variant::Type(-1)).is_empty());
}

// A Variant has one integer and one float type, both 64 bits wide, so narrower values must widen
// without changing.
TEST(Variant, IntegersAndFloatsWiden) {
	const struct {
		Variant value;
		int64_t expected;
	} integers[] = {
		{ Variant(uint8_t(255)), 255 },
		{ Variant(int8_t(-1)), -1 },
		{ Variant(int16_t(-32768)), -32768 },
		{ Variant(uint16_t(65535)), 65535 },
		{ Variant(int32_t(-7)), -7 },
		{ Variant(uint32_t(4294967295u)), 4294967295 },
		{ Variant(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min() },
		{ Variant(std::numeric_limits<uint64_t>::max()), -1 }, // The 64 bits as they are.
		{ Variant(ObjectID(uint64_t(0x8000000001000005ull))), int64_t(0x8000000001000005ull) },
	};
	// Signed values extend their sign and unsigned ones do not: uint32_t 4294967295 stays
	// positive, while the uint64_t maximum has no positive int64_t form and reads as -1. An
	// ObjectID with its top bit set likewise becomes a negative int with the same bits.
	for (const auto &c : integers) {
		ASSERT_EQ(c.value.get_type(), Variant::INT);
		EXPECT_EQ(*VariantInternal::get_int(&c.value), c.expected);
	}

	// A 32-bit float keeps its own value: the double nearest to it, not the decimal text.
	const Variant from_float(0.1f);
	ASSERT_EQ(from_float.get_type(), Variant::FLOAT);
	EXPECT_EQ(*VariantInternal::get_float(&from_float), double(0.1f));
	// Widening 0.1f gives about 0.1000000015, so it must not equal the double 0.1. Code that
	// compares such a Variant with a double literal has to allow for this.
	EXPECT_NE(*VariantInternal::get_float(&from_float), 0.1);
	const Variant from_double(0.1);
	EXPECT_EQ(*VariantInternal::get_float(&from_double), 0.1);
}

TEST(Variant, EveryConstructorGivesItsType) {
	// A plain Object, not a counted one: the Variant, Callable and Signal made from it below do
	// not own it, so the test deletes it at the end.
	Object *object = memnew(Object);
	const struct {
		Variant value;
		Variant::Type type;
	} cases[] = {
		{ Variant(), Variant::NIL },
		{ Variant(true), Variant::BOOL },
		{ Variant("text"), Variant::STRING },
		{ Variant(String("text")), Variant::STRING },
		{ Variant(Vector2(1, 2)), Variant::VECTOR2 },
		{ Variant(Vector2i(1, 2)), Variant::VECTOR2I },
		{ Variant(Rect2(1, 2, 3, 4)), Variant::RECT2 },
		{ Variant(Rect2i(1, 2, 3, 4)), Variant::RECT2I },
		{ Variant(Vector3(1, 2, 3)), Variant::VECTOR3 },
		{ Variant(Vector3i(1, 2, 3)), Variant::VECTOR3I },
		{ Variant(Transform2D()), Variant::TRANSFORM2D },
		{ Variant(Vector4(1, 2, 3, 4)), Variant::VECTOR4 },
		{ Variant(Vector4i(1, 2, 3, 4)), Variant::VECTOR4I },
		{ Variant(Plane(Vector3(0, 1, 0), 2)), Variant::PLANE },
		{ Variant(Quaternion()), Variant::QUATERNION },
		{ Variant(AABB(Vector3(), Vector3(1, 1, 1))), Variant::AABB },
		{ Variant(Basis()), Variant::BASIS },
		{ Variant(Transform3D()), Variant::TRANSFORM3D },
		{ Variant(Projection()), Variant::PROJECTION },
		{ Variant(Color(1, 0, 0)), Variant::COLOR },
		{ Variant(StringName("name")), Variant::STRING_NAME },
		{ Variant(NodePath("a/b")), Variant::NODE_PATH },
		{ Variant(RID::from_uint64(7)), Variant::RID },
		{ Variant(object), Variant::OBJECT },
		{ Variant(static_cast<Object *>(nullptr)), Variant::OBJECT },
		{ Variant(Callable(object, "method")), Variant::CALLABLE },
		{ Variant(Signal(object, "signal")), Variant::SIGNAL },
		{ Variant(Dictionary()), Variant::DICTIONARY },
		{ Variant(Array()), Variant::ARRAY },
		{ Variant(PackedByteArray()), Variant::PACKED_BYTE_ARRAY },
		{ Variant(PackedInt32Array()), Variant::PACKED_INT32_ARRAY },
		{ Variant(PackedInt64Array()), Variant::PACKED_INT64_ARRAY },
		{ Variant(PackedFloat32Array()), Variant::PACKED_FLOAT32_ARRAY },
		{ Variant(PackedFloat64Array()), Variant::PACKED_FLOAT64_ARRAY },
		{ Variant(PackedStringArray()), Variant::PACKED_STRING_ARRAY },
		{ Variant(PackedVector2Array()), Variant::PACKED_VECTOR2_ARRAY },
		{ Variant(PackedVector3Array()), Variant::PACKED_VECTOR3_ARRAY },
		{ Variant(PackedColorArray()), Variant::PACKED_COLOR_ARRAY },
		{ Variant(PackedVector4Array()), Variant::PACKED_VECTOR4_ARRAY },
		{ Variant(Vector<Face3>()), Variant::PACKED_VECTOR3_ARRAY },
		{ Variant(Vector<Plane>()), Variant::ARRAY },
		{ Variant(Vector<StringName>()), Variant::PACKED_STRING_ARRAY },
		{ Variant(Vector<Variant>()), Variant::ARRAY },
	};
	// The C++ type of the argument decides, not its contents: a null Object pointer still gives
	// OBJECT, and empty vectors still give their array type. Vectors of planes and of Variants
	// have no packed form and become a plain Array.
	for (const auto &c : cases) {
		EXPECT_EQ(c.value.get_type(), c.type) << text(Variant::get_type_name(c.type));
	}
	memdelete(object);
}

// These vectors have no Variant type of their own, so their elements are converted one by one.
// Order and count must survive that.
TEST(Variant, ConstructorsFromVectorsOfOtherTypes) {
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)));
	faces.push_back(Face3(Vector3(4, 0, 0), Vector3(5, 0, 0), Vector3(6, 0, 0)));
	const Variant vertices(faces);
	const Vector<Vector3> &points = *VariantInternal::get_packed_array<Vector3>(&vertices);
	ASSERT_EQ(points.size(), 6);
	// Each face gives three points in a row, so point 3 is the first corner of the second face,
	// with x = 4.
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(points[i], Vector3(float(i + 1), 0, 0));
	}

	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(0, 1, 0), 1));
	planes.push_back(Plane(Vector3(1, 0, 0), 2));
	const Variant plane_array(planes);
	const Array &array = *VariantInternal::get_array(&plane_array);
	ASSERT_EQ(array.size(), 2);
	EXPECT_EQ(array[1].get_type(), Variant::PLANE);
	EXPECT_EQ(*VariantInternal::get_plane(&array[1]), Plane(Vector3(1, 0, 0), 2));

	Vector<StringName> names;
	names.push_back(StringName("first"));
	// An empty name must still take its place as an empty String; dropping it would shift the
	// names after it.
	names.push_back(StringName());
	const Variant name_texts(names);
	const Vector<String> &texts = *VariantInternal::get_packed_array<String>(&name_texts);
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(text(texts[0]), "first");
	EXPECT_TRUE(texts[1].is_empty());

	Vector<Variant> values;
	values.push_back(Variant(1));
	values.push_back(Variant("two"));
	const Variant value_array(values);
	ASSERT_EQ(VariantInternal::get_array(&value_array)->size(), 2);
	EXPECT_EQ(text((*VariantInternal::get_array(&value_array))[1]), "two");
}

// Transform3D and Basis are both served by the medium pool, so its free count shows exactly when a
// block is taken, reused or returned.
TEST(Variant, PooledValuesOwnTheirBlocks) {
	auto &medium = Variant::Pools::get_medium();
	const Transform3D transform(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
	Variant original(transform);
	// Read once the original has its block, so the difference of one below belongs to the copy.
	const uint32_t free_before_copy = medium.get_allocs_available();

	// A copy takes a block of its own, with equal contents.
	Variant copy = original;
	EXPECT_EQ(medium.get_allocs_available(), free_before_copy - 1);
	EXPECT_NE(VariantInternal::get_transform3d(&copy), VariantInternal::get_transform3d(&original));
	EXPECT_EQ(*VariantInternal::get_transform3d(&copy), transform);
	// Writes into the copy's block directly. If the two Variants shared it, the original's origin
	// would change from (10, 11, 12) to zero.
	VariantInternal::get_transform3d(&copy)->origin = Vector3();
	EXPECT_EQ(*VariantInternal::get_transform3d(&original), transform);

	// Assignment between two BASIS values reuses the target's block.
	const Basis basis(9, 8, 7, 6, 5, 4, 3, 2, 1);
	Variant source(basis);
	Variant target{ Basis() };
	// Kept to show that assignment writes into this block. Freeing it and taking another would
	// leave the free count the same, so the count alone would not prove reuse.
	Basis *target_block = VariantInternal::get_basis(&target);
	const uint32_t free_before_assign = medium.get_allocs_available();
	target = source;
	EXPECT_EQ(VariantInternal::get_basis(&target), target_block);
	EXPECT_EQ(*target_block, basis);
	EXPECT_EQ(medium.get_allocs_available(), free_before_assign);

	// The last freed block is the next one handed out, by any type of the pool.
	void *freed = VariantInternal::get_transform3d(&copy);
	copy.clear();
	// A Basis gets the block that a Transform3D just left, so pool blocks are not tied to one
	// type. Nothing else may use the pool between clear and this line, or the addresses would
	// differ.
	const Variant reuse{ Basis() };
	EXPECT_EQ(static_cast<const void *>(VariantInternal::get_basis(&reuse)), freed);
}

TEST(Variant, EachPoolServesItsTypesAndKeepsItsPages) {
	auto &small = Variant::Pools::get_small();
	auto &large = Variant::Pools::get_large();
	// Blocks in use are all blocks on all pages minus the free ones. A new page raises both
	// numbers by PAGE_SIZE, so the result stays right when the pool grows during the test.
	const auto in_use = [](const auto &p_pool) {
		return p_pool.get_pages_allocated() * Variant::Pools::PAGE_SIZE - p_pool.get_allocs_available();
	};
	const uint32_t small_in_use = in_use(small);
	const uint32_t large_in_use = in_use(large);
	{
		// The Transform2D and the AABB each take a small block and the Projection takes a large
		// one, which gives the +2 and +1 below.
		const Variant transform2d(Transform2D(1, 2, 3, 4, 5, 6));
		const Variant aabb(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
		const Variant projection{ Projection(Transform3D()) };
		EXPECT_EQ(in_use(small), small_in_use + 2);
		EXPECT_EQ(in_use(large), large_in_use + 1);
		EXPECT_EQ(*VariantInternal::get_transform2d(&transform2d), Transform2D(1, 2, 3, 4, 5, 6));
		EXPECT_EQ(*VariantInternal::get_aabb(&aabb), AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
		EXPECT_EQ(*VariantInternal::get_projection(&projection), Projection(Transform3D()));
	}
	// Every block given back; the pages stay.
	EXPECT_EQ(in_use(small), small_in_use);
	EXPECT_EQ(in_use(large), large_in_use);
	// Freed blocks go back to the pool rather than to the system, so pages remain although nothing
	// from this test uses them.
	EXPECT_GE(small.get_pages_allocated(), 1u);
	EXPECT_GE(large.get_pages_allocated(), 1u);
}

// Two counts are at work: the vector's own count on its buffer, and the holder's count of the
// Variants that share it. Building a Variant from a vector makes a new holder; copying a Variant
// only raises the holder's count.
TEST(Variant, PackedArraysShareBuffersThroughHolders) {
	const int64_t allocations = Memory::get_alloc_count();
	{
		PackedByteArray bytes;
		bytes.push_back(1);
		bytes.push_back(2);
		const Variant first(bytes);
		const Variant second(bytes);
		// Two holders, one buffer shared by the vector and both holders.
		EXPECT_NE(VariantInternal::get_packed_array_holder(&first), VariantInternal::get_packed_array_holder(&second));
		EXPECT_EQ(VariantInternal::get_packed_array<uint8_t>(&first)->ptr(), bytes.ptr());
		EXPECT_EQ(VariantInternal::get_packed_array<uint8_t>(&second)->ptr(), bytes.ptr());
		// One for the local vector and one for the vector inside each of the two holders.
		EXPECT_EQ(bytes.get_reference_count(), 3u);
		EXPECT_EQ(VariantInternal::get_packed_array_holder(&first)->refcount.get(), 1u);

		// A copy of the Variant shares the holder.
		Variant copy = first;
		EXPECT_EQ(VariantInternal::get_packed_array_holder(&copy), VariantInternal::get_packed_array_holder(&first));
		EXPECT_EQ(VariantInternal::get_packed_array_holder(&first)->refcount.get(), 2u);
		// Assigning a Variant of the same kind takes the other holder and drops the old one.
		copy = second;
		EXPECT_EQ(VariantInternal::get_packed_array_holder(&copy), VariantInternal::get_packed_array_holder(&second));
		// The copy has moved to the other holder, so the first falls from 2 back to 1. A count
		// still at 2 here would mean the old holder is never freed.
		EXPECT_EQ(VariantInternal::get_packed_array_holder(&first)->refcount.get(), 1u);
	}
	// Checked outside the block, once the vector and all Variants are gone. Any holder or buffer
	// left behind would keep the count above its starting value.
	EXPECT_EQ(Memory::get_alloc_count(), allocations);
}

TEST(Variant, CopyMoveAndAssignAcrossTypes) {
	const int64_t allocations = Memory::get_alloc_count();
	{
		Variant v(String("text"));
		// Moving leaves the source NIL, so its destructor has nothing to release and the text
		// keeps one owner.
		Variant moved(std::move(v));
		EXPECT_EQ(v.get_type(), Variant::NIL);
		EXPECT_EQ(text(moved), "text");

		Variant target{ Transform2D() };
		target = moved; // Releases the block, shares the text.
		EXPECT_EQ(target.get_type(), Variant::STRING);
		target = Variant(Vector3(1, 2, 3));
		EXPECT_EQ(*VariantInternal::get_vector3(&target), Vector3(1, 2, 3));
		target = target;
		EXPECT_EQ(*VariantInternal::get_vector3(&target), Vector3(1, 2, 3));
		// Moving a value onto itself must keep it; clearing the source after the move, as for two
		// distinct Variants, would leave NIL here.
		target = std::move(target);
		EXPECT_EQ(target.get_type(), Variant::VECTOR3);
		target.clear();
		EXPECT_EQ(target.get_type(), Variant::NIL);
	}
	EXPECT_EQ(Memory::get_alloc_count(), allocations);
}

TEST(Variant, AssignsAValueFromInsideItsOwnContainer) {
	// The Variant is the array's only holder: releasing it before copying would free the
	// element being copied.
	{
		Array array;
		array.push_back(Variant(String("element")));
		Variant holder(array);
		// Lets go of the local handle, so the Variant alone keeps the array and its elements
		// alive. Without this line the array would survive the assignment, and the test would
		// prove nothing.
		array = Array();
		holder = (*VariantInternal::get_array(&holder))[0];
		ASSERT_EQ(holder.get_type(), Variant::STRING);
		EXPECT_EQ(text(holder), "element");
	}
	{
		Array array;
		array.push_back(Variant(Transform3D()));
		Variant holder(array);
		array = Array();
		// The same with a move and a pooled value: the element's block has to be taken over before
		// the array that holds it is released.
		holder = std::move((*VariantInternal::get_array(&holder))[0]);
		EXPECT_EQ(holder.get_type(), Variant::TRANSFORM3D);
	}
	{
		Array inner;
		inner.push_back(Variant(1));
		Array outer;
		outer.push_back(Variant(inner));
		inner = Array();
		Variant holder(outer);
		outer = Array();
		// Here the old and new values are both arrays, so assignment between equal types is
		// covered too. The inner array is owned only by the outer one, which goes away during the
		// assignment.
		holder = (*VariantInternal::get_array(&holder))[0];
		EXPECT_EQ(text(holder), "[1]");
	}
}

// Follows the reference count through copying, reassigning and clearing. The first Variant brings
// it to 1, so the test never deletes the object itself.
TEST(Variant, CountedObjectsAreHeld) {
	Counted *object = memnew(Counted);
	// Taken now because the pointer can't be used once the last Variant lets go; the identifier
	// can still be looked up then.
	const ObjectID id = object->get_instance_id();
	Variant held(object);
	EXPECT_TRUE(held.is_ref_counted());
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_EQ(held.get_live_object(), object);

	Variant second = held;
	EXPECT_EQ(object->get_reference_count(), 2);
	// The same object again changes no count.
	second = held;
	held = held;
	// The static type is Object, yet the Variant still counts it as a reference. The temporary
	// adds one and drops it again, so the count stays at 2.
	second = Variant(static_cast<Object *>(object));
	EXPECT_EQ(object->get_reference_count(), 2);

	second = Variant();
	EXPECT_EQ(object->get_reference_count(), 1);
	held = Variant(); // The last holder lets go: the object is deleted.
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(Variant, PlainObjectsAreLookedUpByIdentifier) {
	Object *object = memnew(Object);
	const Variant v(object);
	EXPECT_FALSE(v.is_ref_counted());
	// Starts as true, so that the false expected below proves the call wrote to it.
	bool previously_freed = true;
	EXPECT_EQ(v.get_live_object_checked(previously_freed), object);
	EXPECT_FALSE(previously_freed);
	memdelete(object);

	EXPECT_EQ(v.get_live_object(), nullptr);
	// The flag is what tells a deleted object from one that was never set: both give a null
	// pointer, but only this one reports true.
	EXPECT_EQ(v.get_live_object_checked(previously_freed), nullptr);
	EXPECT_TRUE(previously_freed);
	// Not null (the pointer is still stored), but zero.
	EXPECT_FALSE(v.is_null());
	EXPECT_TRUE(v.is_zero());

	const Variant none(static_cast<Object *>(nullptr));
	// The flag is still true from the deleted object, so reading false afterwards shows that a
	// null object resets it.
	EXPECT_EQ(none.get_live_object_checked(previously_freed), nullptr);
	EXPECT_FALSE(previously_freed);
	EXPECT_TRUE(none.is_null());
	const Variant not_an_object(5);
	EXPECT_EQ(not_an_object.get_live_object_checked(previously_freed), nullptr);
	EXPECT_FALSE(previously_freed);
}

// Variants of different types are ordered by their type's place in the enum, whatever their
// values. INT comes before FLOAT, so 100 sorts before -1.5.
TEST(Variant, OrdersByTypeFirst) {
	const Variant ints_and_floats[][2] = {
		{ Variant(100), Variant(-1.5) },
		{ Variant(), Variant(false) },
		{ Variant(true), Variant(-100) },
		{ Variant(String("z")), Variant(Vector2()) },
		{ Variant(Array()), Variant(PackedByteArray()) },
	};
	for (const auto &pair : ints_and_floats) {
		EXPECT_TRUE(pair[0] < pair[1]) << text(pair[0]) << " < " << text(pair[1]);
		// The reverse must be false, or sorted containers of mixed Variants would have no
		// consistent order.
		EXPECT_FALSE(pair[1] < pair[0]);
	}
}

TEST(Variant, PointerDestructors) {
	// A null result means that a bare value of this type needs no cleanup. That holds for
	// Transform3D too: its pool block belongs to a Variant, not to the value itself.
	for (Variant::Type type : { Variant::NIL, Variant::INT, Variant::VECTOR3, Variant::TRANSFORM3D, Variant::OBJECT, Variant::RID }) {
		EXPECT_EQ(Variant::get_ptr_destructor(type), nullptr) << text(Variant::get_type_name(type));
	}

	const int64_t allocations = Memory::get_alloc_count();
	// Raw storage with placement new, so no destructor runs by itself at the end of the scope and
	// the one called through the pointer is the only one.
	alignas(PackedStringArray) unsigned char storage[sizeof(PackedStringArray)];
	PackedStringArray *strings = new (storage) PackedStringArray();
	strings->push_back(String("one"));
	strings->push_back(String("two"));
	// Shows that the array really did allocate; otherwise the final comparison would pass even if
	// the destructor did nothing.
	EXPECT_GT(Memory::get_alloc_count(), allocations);
	Variant::PTRDestructor destructor = Variant::get_ptr_destructor(Variant::PACKED_STRING_ARRAY);
	ASSERT_NE(destructor, nullptr);
	destructor(strings);
	EXPECT_EQ(Memory::get_alloc_count(), allocations);

	ErrorCapture capture;
	// An index out of range is reported as well as answered with null, unlike a valid type without
	// a destructor, for which null is the normal answer. The 39 types run from 0 to 38, so
	// VARIANT_MAX itself is already outside.
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::Type(-1)), nullptr);
	EXPECT_EQ(capture.last().error, "Index p_type = -1 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::VARIANT_MAX), nullptr);
	EXPECT_EQ(capture.last().error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
}

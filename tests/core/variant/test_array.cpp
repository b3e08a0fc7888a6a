#include "core/variant/array.h"

#include "core/os/memory.h"
#include "core/variant/variant.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using variant_test::text;

TEST(Array, HandlesShareOneBody) {
	const int64_t allocations = Memory::get_alloc_count();
	{
		Array a;
		EXPECT_NE(a.id(), nullptr); // Never a null handle.
		EXPECT_TRUE(a.is_empty());
		Array b = a;
		b.push_back(Variant(1));
		b.push_back(Variant("two"));
		EXPECT_EQ(a.size(), 2);
		EXPECT_TRUE(a.is_same_instance(b));
		EXPECT_EQ(a.get_reference_count(), 2u);

		// Assignment to itself or to a handle of the same body changes no count.
		a = a;
		a = b;
		EXPECT_EQ(a.get_reference_count(), 2u);

		Array other;
		other.push_back(Variant(3.5));
		const void *old_body = other.id();
		other = a; // Its old body goes with its element.
		EXPECT_NE(other.id(), old_body);
		EXPECT_EQ(a.get_reference_count(), 3u);
		EXPECT_EQ(text(Variant(other)), "[1, \"two\"]");
	}
	EXPECT_EQ(Memory::get_alloc_count(), allocations);
}

TEST(Array, ElementAccess) {
	Array a;
	ASSERT_EQ(a.resize(2), OK);
	EXPECT_EQ(a[0].get_type(), Variant::NIL);
	a.set(1, Variant(7));
	a[0] = Variant("zero");
	EXPECT_EQ(text(a.get(0)), "zero");
	EXPECT_EQ(text(a.get(1)), "7");

	ErrorCapture capture;
	EXPECT_EQ(a.get(2).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().error, "Index p_index = 2 is out of bounds (_p->array.size() = 2).");
	a.set(-1, Variant(1));
	EXPECT_EQ(capture.count(), 2u);
	a.clear();
	EXPECT_TRUE(a.is_empty());
}

#include "core/variant/dictionary.h"

#include "core/os/memory.h"
#include "core/variant/variant.h"
#include "tests/core/variant/variant_test_helpers.h"

#include <gtest/gtest.h>

using variant_test::text;

TEST(Dictionary, HandlesShareOneBody) {
	const int64_t allocations = Memory::get_alloc_count();
	{
		Dictionary a;
		EXPECT_NE(a.id(), nullptr);
		Dictionary b(a);
		b[Variant("key")] = Variant(1);
		EXPECT_EQ(a.size(), 1);
		EXPECT_TRUE(a.has(Variant("key")));
		EXPECT_EQ(a.get_reference_count(), 2u);
		a = a;
		a = b;
		EXPECT_EQ(a.get_reference_count(), 2u);

		Dictionary other;
		other[Variant(1)] = Variant(Array());
		other = b;
		EXPECT_EQ(b.get_reference_count(), 3u);
	}
	EXPECT_EQ(Memory::get_alloc_count(), allocations);
}

TEST(Dictionary, EntriesKeepInsertionOrder) {
	Dictionary d;
	d[Variant("b")] = Variant(1);
	d[Variant("a")] = Variant(2);
	d[Variant(3)] = Variant(3);
	d[Variant("b")] = Variant(4); // Keeps its place.
	List<Variant> keys;
	d.get_key_list(&keys);
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(text(Variant(d)), "{ \"b\": 4, \"a\": 2, 3: 3 }");

	// A String and a StringName of one text are one key.
	d[Variant(StringName("a"))] = Variant(5);
	EXPECT_EQ(d.size(), 3);
	EXPECT_EQ(text(d.get(Variant("a"), Variant())), "5");

	// Reading an absent key leaves the dictionary as it is.
	const Dictionary &read = d;
	EXPECT_EQ(read[Variant("missing")].get_type(), Variant::NIL);
	EXPECT_EQ(d.size(), 3);
	EXPECT_TRUE(d.erase(Variant(3)));
	EXPECT_FALSE(d.erase(Variant(3)));
	EXPECT_EQ(text(Variant(d)), "{ \"b\": 4, \"a\": 5 }");
}

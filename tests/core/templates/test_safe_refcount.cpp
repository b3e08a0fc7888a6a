/*
 * Checks that a reference count starts at one, refuses to rise again from zero and balances across
 * threads, and that an atomic number increments and exchanges only under its conditions.
 */
#include "core/templates/safe_refcount.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(SafeRefCount, NeverRisesAgainOnceItReachedZero) {
	SafeRefCount count;
	count.init();
	EXPECT_TRUE(count.ref());
	EXPECT_EQ(count.get(), 2u);
	EXPECT_FALSE(count.unref());
	EXPECT_TRUE(count.unref()); // The last reference.
	EXPECT_FALSE(count.ref());
	EXPECT_EQ(count.refval(), 0u);
	EXPECT_EQ(count.get(), 0u);
}

TEST(SafeRefCount, ConcurrentReferencesBalance) {
	SafeRefCount count;
	count.init();
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&count] {
			for (int i = 0; i < 10000; i++) {
				ASSERT_TRUE(count.ref());
				ASSERT_FALSE(count.unref());
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(count.get(), 1u);
	EXPECT_TRUE(count.unref());
}

TEST(SafeNumeric, ConditionalIncrementAndExchangeIfGreater) {
	SafeNumeric<uint64_t> value(0);
	EXPECT_EQ(value.conditional_increment(), 0u);
	value.set(5);
	// From 0 the call returned 0 instead of 1, while from 5 it gives 6. The exchange with 3 then
	// keeps 6, and the one with 9 replaces it.
	EXPECT_EQ(value.conditional_increment(), 6u);
	EXPECT_EQ(value.exchange_if_greater(3), 6u);
	EXPECT_EQ(value.exchange_if_greater(9), 9u);
	EXPECT_EQ(value.get(), 9u);
}

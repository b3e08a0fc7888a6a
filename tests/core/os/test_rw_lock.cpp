#include "core/os/rw_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Polls p_condition until it holds or a generous deadline passes.
template <typename F>
bool eventually(F p_condition) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!p_condition()) {
		if (std::chrono::steady_clock::now() > deadline) {
			return false;
		}
		std::this_thread::yield();
	}
	return true;
}

} // namespace

TEST(RWLock, ReadersShareAndExcludeWriters) {
	RWLock lock;
	lock.read_lock();
	EXPECT_TRUE(lock.read_try_lock());
	EXPECT_FALSE(lock.write_try_lock());
	lock.read_unlock();
	lock.read_unlock();

	EXPECT_TRUE(lock.write_try_lock());
	EXPECT_FALSE(lock.read_try_lock());
	EXPECT_FALSE(lock.write_try_lock());
	lock.write_unlock();
	{
		RWLockRead guard(lock);
		EXPECT_FALSE(lock.write_try_lock());
	}
	{
		RWLockWrite guard(lock);
		EXPECT_FALSE(lock.read_try_lock());
	}
	EXPECT_TRUE(lock.write_try_lock());
	lock.write_unlock();
}

TEST(RWLock, AWaitingWriterHoldsBackNewReaders) {
	RWLock lock;
	lock.read_lock(); // This thread reads.
	std::atomic<bool> writer_in(false);
	std::atomic<bool> release_writer(false);
	std::thread writer([&] {
		lock.write_lock();
		writer_in = true;
		while (!release_writer) {
			std::this_thread::yield();
		}
		lock.write_unlock();
	});

	// Once the writer waits, a new reader is turned away although only readers hold the lock.
	EXPECT_TRUE(eventually([&] {
		if (lock.read_try_lock()) {
			lock.read_unlock();
			return false;
		}
		return true;
	}));
	EXPECT_FALSE(writer_in);

	lock.read_unlock(); // The last reader leaves: the writer goes in.
	EXPECT_TRUE(eventually([&] { return writer_in.load(); }));
	EXPECT_FALSE(lock.read_try_lock());
	release_writer = true;
	writer.join();
	EXPECT_TRUE(lock.read_try_lock());
	lock.read_unlock();
}

TEST(RWLock, WritersAreExclusiveUnderContention) {
	RWLock lock;
	int64_t first = 0;
	int64_t second = 0; // Always equal to first outside a write.
	std::atomic<int> torn_reads(0);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 2000; i++) {
				if ((i + t) % 4 == 0) {
					RWLockWrite guard(lock);
					first++;
					second++;
				} else {
					RWLockRead guard(lock);
					if (first != second) {
						torn_reads++;
					}
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(torn_reads.load(), 0);
	EXPECT_EQ(first, 2000);
	EXPECT_EQ(second, 2000);
}

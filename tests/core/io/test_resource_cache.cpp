/*
 * Checks the cache through its public calls on resources held by local references, so a test
 * decides when an entry appears, moves or goes. Giving a resource a path with set_path enters it
 * in the table, while set_path_cache leaves the table alone, and dropping the last reference takes
 * the entry out. The table is shared by the whole process, so the exact counts checked here rely
 * on a test's resources being released before the next one starts. Captured errors and prints are
 * compared with the shut-down report, and the last test runs the same calls from several threads.
 */
#include "core/io/resource.h"

#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/variant/vformat.h"
#include "tests/core/io/resource_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

// The resource cache: lookups, the shut-down report, and many threads at once.

namespace {

class ResourceCacheTest : public testing::Test {
protected:
	void SetUp() override { register_test_resources(); }
};

TEST_F(ResourceCacheTest, LookupsSeeOnlyRegisteredResources) {
	Ref<TestLeafResource> registered = make_resource<TestLeafResource>();
	registered->set_path("res://registered.tres");
	// Two loads that ignored the cache: both alive, neither in the table.
	Ref<TestLeafResource> ignored_1 = make_resource<TestLeafResource>();
	Ref<TestLeafResource> ignored_2 = make_resource<TestLeafResource>();
	ignored_1->set_path_cache("res://ignored.tres");
	ignored_2->set_path_cache("res://ignored.tres");

	EXPECT_TRUE(ResourceCache::has("res://registered.tres"));
	EXPECT_EQ(ResourceCache::get_ref("res://registered.tres"), registered);
	EXPECT_FALSE(ResourceCache::has("res://ignored.tres"));
	EXPECT_TRUE(ResourceCache::get_ref("res://ignored.tres").is_null());
	EXPECT_EQ(ResourceCache::get_cached_resource_count(), 1);
	// A lookup holds no reference of its own afterwards.
	EXPECT_EQ(registered->get_reference_count(), 1);
}

TEST_F(ResourceCacheTest, HasDropsADyingEntry) {
	Ref<TestDyingResource> dying = make_resource<TestDyingResource>();
	dying->set_path("res://dying.tres");
	// Both start values are the opposite of what is expected, so a callback that did not run would
	// fail the checks too.
	bool has_while_dying = true;
	int32_t count_after = -1;
	dying->on_destroy = [&]() {
		has_while_dying = ResourceCache::has("res://dying.tres");
		count_after = ResourceCache::get_cached_resource_count();
	};
	// Drops the sole reference, so on_destroy runs inside this call, while the locals it captured
	// by reference still exist.
	dying.unref();
	EXPECT_FALSE(has_while_dying);
	EXPECT_EQ(count_after, 0);
}

TEST_F(ResourceCacheTest, ClearReportsWhatIsStillRegistered) {
	std::vector<Ref<Resource>> kept;
	for (const char *path : { "res://one.tres", "res://two.tres", "res://three.tres" }) {
		Ref<Resource> resource = make_resource<TestLeafResource>();
		resource->set_path(path);
		kept.push_back(resource);
	}
	kept[1]->set_path("res://two_moved.tres"); // Moves to the end of the table's order.

	OS *os = OS::get_singleton();
	const bool was_verbose = os->is_stdout_verbose();
	{
		os->set_stdout_verbose(false);
		ErrorCapture errors;
		ResourceCache::clear();
		// Three leftovers give one summary error, not three; the fatal check also guards the
		// last() calls below.
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "3 resources still in use at exit (run with --verbose for details).");
		EXPECT_EQ(errors.last().function, "clear");
	}
	EXPECT_EQ(ResourceCache::get_cached_resource_count(), 0);
	EXPECT_EQ(text(kept[0]->get_path()), "res://one.tres"); // The resources are not touched.

	// Register them again, in the order the table had.
	for (const Ref<Resource> &resource : kept) {
		const String path = resource->get_path();
		// clear() emptied the table but left the path in the resource, so the path is emptied
		// first to make the next call a real change that registers it again.
		resource->set_path("");
		resource->set_path(path);
	}
	{
		os->set_stdout_verbose(true);
		ErrorCapture errors;
		// In verbose mode the summary stays an error, while the resources are listed through
		// ordinary printing, one line for each.
		PrintCapture prints;
		ResourceCache::clear();
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "3 resources still in use at exit.");
		const std::vector<PrintCapture::Printed> lines = prints.printed();
		ASSERT_EQ(lines.size(), 3u);
		EXPECT_EQ(lines[0].text, U"Resource still in use: res://one.tres (TestLeafResource)");
		EXPECT_EQ(lines[1].text, U"Resource still in use: res://two_moved.tres (TestLeafResource)");
		EXPECT_EQ(lines[2].text, U"Resource still in use: res://three.tres (TestLeafResource)");
	}
	os->set_stdout_verbose(was_verbose);
}

TEST_F(ResourceCacheTest, ManyThreadsSetPathsAndLookUpAtOnce) {
	constexpr int32_t THREADS = 6;
	constexpr int32_t ROUNDS = 300;
	struct Shared {
		std::atomic<int32_t> wrong_lookups{ 0 };
	} shared;
	struct Worker {
		Shared *shared = nullptr;
		int32_t index = 0;
		Thread thread;
	} workers[THREADS];

	ErrorCapture capture; // set_path on the contested path is refused while another holds it.
	for (int32_t i = 0; i < THREADS; i++) {
		workers[i].shared = &shared;
		workers[i].index = i;
		workers[i].thread.start(
				[](void *p_worker) {
					Worker *worker = static_cast<Worker *>(p_worker);
					const String own = vformat("res://thread_%d.tres", worker->index);
					for (int32_t round = 0; round < ROUNDS; round++) {
						Ref<TestLeafResource> resource = make_resource<TestLeafResource>();
						resource->set_path(own);
						// No other thread uses this path, so the lookup must return the resource
						// just registered, whatever happens to the contested one.
						if (ResourceCache::get_ref(own) != resource) {
							worker->shared->wrong_lookups++;
						}
						// Contested: taken over, refused, looked up and dropped by every thread.
						Ref<TestLeafResource> contested = make_resource<TestLeafResource>();
						// Even rounds take the path from its holder; odd rounds may be refused,
						// which is the error captured above.
						if (round % 2 == 0) {
							contested->set_path("res://contested.tres", true);
						} else {
							contested->set_path("res://contested.tres");
						}
						// Both results are ignored, since another thread may change the answer at
						// any moment; the calls are here to run against its changes.
						ResourceCache::has("res://contested.tres");
						ResourceCache::get_ref("res://contested.tres");
						// Moving must free the old path, and nobody else can have registered it in
						// between.
						resource->set_path(vformat("res://thread_%d_moved.tres", worker->index));
						if (ResourceCache::has(own)) {
							worker->shared->wrong_lookups++;
						}
					}
				},
				&workers[i]);
	}
	for (Worker &worker : workers) {
		// The threads use shared and workers by pointer, so they must end before either is read or
		// leaves scope.
		worker.thread.wait_to_finish();
	}
	EXPECT_EQ(shared.wrong_lookups.load(), 0);
	// Each resource belonged to a single round, so after 6 x 300 rounds nothing may be left
	// behind.
	EXPECT_EQ(ResourceCache::get_cached_resource_count(), 0);
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.message, "Another resource is loaded from path 'res://contested.tres' (possible cyclic resource inclusion).");
	}
}

} // namespace

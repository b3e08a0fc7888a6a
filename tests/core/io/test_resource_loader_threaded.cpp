// Tests of load tasks: threaded requests with their status, progress and collection, joins
// of loads of one path, cycles across threads, the "changed" connections recorded on
// loading threads, many threads at once, and shutdown.

#include "core/io/resource_loader.h"

#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <chrono>

using namespace resource_loader_test;

namespace {

// Polls until the task leaves the in-progress state, so a failed or unknown path ends the loop as
// well. The progress is rewritten on each poll and holds the final value at the end. There is no
// time limit: a load held at a closed gate has to be released before this is called.
ResourceLoader::ThreadLoadStatus wait_until_done(const String &p_path, float *r_progress = nullptr) {
	ResourceLoader::ThreadLoadStatus status;
	while ((status = ResourceLoader::load_threaded_get_status(p_path, r_progress)) == ResourceLoader::THREAD_LOAD_IN_PROGRESS) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return status;
}

} // namespace

TEST_F(ResourceLoaderTest, ThreadedRequestReportsProgressAndIsCollectedOncePerRequest) {
	write("slow.testres", "progress 0.25\ngate\nvalue 3\n");
	// The gate is closed before the request; otherwise the worker could run past it before the
	// progress is read.
	gate().close();
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://slow.testres"), OK);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://slow.testres"), OK); // Joins the first.
	// Once the loader waits at the gate, its "progress 0.25" line has been carried out, so the
	// values read below do not depend on timing.
	gate().wait_for_waiters(1);

	float progress = -1.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://slow.testres", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_FLOAT_EQ(progress, 0.25f);
	// Two requests share one task, but each of them has to be collected on its own.
	EXPECT_EQ(ResourceLoaderTestAccess::tasks().size(), 1u);
	gate().release();
	EXPECT_EQ(wait_until_done("res://slow.testres", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_FLOAT_EQ(progress, 1.0f);

	Error err = FAILED;
	Ref<Resource> first = ResourceLoader::load_threaded_get("res://slow.testres", &err);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(int64_t(first->get("value")), 3);
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://slow.testres", &err), first);
	// The two requests are used up by the two collections above, so a third one finds nothing and
	// the path is unknown again.
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://slow.testres", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://slow.testres"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_EQ(load_log().index_of("first:begin:res://slow.testres"), 0); // Loaded once.
}

TEST_F(ResourceLoaderTest, ThreadedRequestOfACachedResourceFinishesAtOnce) {
	write("a.testres", "value 1\n");
	Ref<Resource> cached = ResourceLoader::load("res://a.testres");
	// The log is emptied so that finding it empty at the end shows that no loader ran for the
	// request.
	load_log().entries.clear();
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://a.testres"), OK);
	float progress = 0.0f;
	// The status is read once without waiting: the request itself must already have finished the
	// task from the cache.
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://a.testres", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_FLOAT_EQ(progress, 1.0f);
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://a.testres"), cached);
	EXPECT_TRUE(load_log().get().empty());
}

TEST_F(ResourceLoaderTest, SynchronousLoadJoinsAThreadedOne) {
	write("slow.testres", "gate\nvalue 4\n");
	gate().close();
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://slow.testres"), OK);
	gate().wait_for_waiters(1);
	// The gate has to be opened from another thread, because this one blocks in the load below.
	// The delay gives that load time to join the running task.
	std::thread opener([] {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		gate().release();
	});
	Ref<Resource> direct = ResourceLoader::load("res://slow.testres");
	opener.join();
	ASSERT_TRUE(direct.is_valid());
	// The direct load does not use up the request, which still has its own collection to come.
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://slow.testres"), direct);
}

TEST_F(ResourceLoaderTest, IgnoringTheCacheRunsBesideTheRegisteredTask) {
	write("slow.testres", "gate\nvalue 4\n");
	gate().close();
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://slow.testres"), OK);
	gate().wait_for_waiters(1);
	// The same file is asked for under another spelling. The two requests are told apart by the
	// path as given, so each can be collected separately below.
	ASSERT_EQ(ResourceLoader::load_threaded_request("slow.testres", "", false, ResourceFormatLoader::CACHE_MODE_IGNORE), OK);
	// The table holds one task per registered path, and the load that ignores the cache is not
	// entered there.
	EXPECT_EQ(ResourceLoaderTestAccess::tasks().size(), 1u);
	gate().release();
	Ref<Resource> registered = ResourceLoader::load_threaded_get("res://slow.testres");
	Ref<Resource> ignoring = ResourceLoader::load_threaded_get("slow.testres");
	ASSERT_TRUE(registered.is_valid() && ignoring.is_valid());
	EXPECT_NE(registered, ignoring);
	EXPECT_EQ(ResourceCache::get_ref("res://slow.testres"), registered);
}

TEST_F(ResourceLoaderTest, ThreadedDependenciesLoadFirstAndCyclesEndInBusy) {
	write("user.testres", "class TestHolderResource\ndep res://leaf.testres\n");
	write("leaf.testres", "value 9\n");
	// The result and the order must be the same whether or not the request allows sub-threads for
	// its dependencies.
	for (bool sub_threads : { false, true }) {
		ASSERT_EQ(ResourceLoader::load_threaded_request("res://user.testres", "", sub_threads), OK);
		Ref<Resource> user = ResourceLoader::load_threaded_get("res://user.testres");
		ASSERT_TRUE(user.is_valid());
		EXPECT_EQ(Array(user->get("items")).size(), 1);
		EXPECT_LT(load_log().index_of("first:end:res://leaf.testres"), load_log().index_of("first:end:res://user.testres"));
	}

	write("a.testres", "dep res://b.testres\n");
	write("b.testres", "dep res://a.testres\n");
	ErrorCapture capture;
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://a.testres"), OK);
	// Only the inner load of a is refused; the requested one still ends with a resource.
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://a.testres").is_valid());
	EXPECT_GE(load_log().index_of("dep:res://a.testres:" + std::to_string(int(ERR_BUSY))), 0);
}

TEST_F(ResourceLoaderTest, CyclesAcrossThreadsEndInBusyNotDeadlock) {
	// Each thread holds one file of the cycle while it waits for the other.
	write("a.testres", "gate\ndep res://b.testres\n");
	write("b.testres", "gate\ndep res://a.testres\n");
	gate().close();
	Ref<Resource> a;
	Ref<Resource> b;
	std::thread first([&] { a = ResourceLoader::load("res://a.testres"); });
	std::thread second([&] { b = ResourceLoader::load("res://b.testres"); });
	// Both threads are past the start of their own file before either asks for the other, which
	// makes the cycle certain.
	gate().wait_for_waiters(2);
	ErrorCapture capture;
	gate().release();
	first.join();
	second.join();
	// At least one of the inner loads is refused; both outer loads finish.
	EXPECT_TRUE(a.is_valid());
	EXPECT_TRUE(b.is_valid());
	const std::string busy = ":" + std::to_string(int(ERR_BUSY));
	// Which thread closes the cycle depends on timing, so a refusal on either side is accepted.
	EXPECT_TRUE(load_log().index_of("dep:res://a.testres" + busy) >= 0 || load_log().index_of("dep:res://b.testres" + busy) >= 0);
}

TEST_F(ResourceLoaderTest, ProgressMixesSubTasksAndNeverGoesDown) {
	HashMap<String, ResourceLoader::ThreadLoadTask *> &tasks = ResourceLoaderTestAccess::tasks();
	ResourceLoader::ThreadLoadTask parent, half, done;
	parent.progress.value = 0.2f;
	parent.sub_tasks.insert("res://half");
	parent.sub_tasks.insert("res://done");
	half.progress.value = 0.5f;
	done.progress.value = 1.0f;
	tasks.insert("res://parent", &parent);
	tasks.insert("res://half", &half);
	tasks.insert("res://done", &done);
	// The sub-tasks average (0.5 + 1.0) / 2 = 0.75, and with the task's own 0.2 that gives (0.2 +
	// 0.75) / 2 = 0.475.
	EXPECT_FLOAT_EQ(ResourceLoaderTestAccess::task_progress("res://parent"), 0.475f);
	parent.progress.value = 0.0f;
	// The formula would now give (0 + 0.75) / 2 = 0.375, but the higher value reported before is
	// kept.
	EXPECT_FLOAT_EQ(ResourceLoaderTestAccess::task_progress("res://parent"), 0.475f);
	// A path without a task counts as complete.
	EXPECT_FLOAT_EQ(ResourceLoaderTestAccess::task_progress("res://gone"), 1.0f);
	// The table holds pointers to local variables, so it has to be emptied before they go out of
	// scope.
	tasks.clear();
}

TEST_F(ResourceLoaderTest, ChangedConnectionsMadeOnWorkersReachTheMainThread) {
	write("dep.testres", "value 1\n");
	write("watcher.testres", "class TestHolderResource\nwatch res://dep.testres\n");
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://watcher.testres"), OK);
	// The test waits by status and does not collect yet, because collecting is what makes the
	// recorded connections.
	ASSERT_EQ(wait_until_done("res://watcher.testres"), ResourceLoader::THREAD_LOAD_LOADED);
	Ref<Resource> dep = ResourceCache::get_ref("res://dep.testres");
	ASSERT_TRUE(dep.is_valid());
	dep->emit_changed();
	EXPECT_EQ(counter->count, 0); // Recorded on the worker, not connected there.

	Ref<Resource> watcher = ResourceLoader::load_threaded_get("res://watcher.testres");
	ASSERT_TRUE(watcher.is_valid());
	dep->emit_changed();
	// Exactly one call shows that the connection was made, and made once.
	EXPECT_EQ(counter->count, 1);
}

TEST_F(ResourceLoaderTest, RecordedChangedCallbacksRunWithoutTheLoadLock) {
	// The callback loads a file whose loader needs another thread to take the thread-load
	// lock; run under that lock, it would wait for ever.
	write("emitter.testres", "emit\n");
	write("probe.testres", "probe\n");
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://emitter.testres"), OK);
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://emitter.testres").is_valid());
	// This entry shows that the load inside the callback came to its end.
	EXPECT_GE(load_log().index_of("probe-loaded"), 0);
}

TEST_F(ResourceLoaderTest, ManyThreadsLoadingOnePathShareOneResource) {
	write("shared.testres", "class TestHolderResource\ndep res://leaf.testres\nprogress 0.5\n");
	write("leaf.testres", "value 2\n");
	constexpr int THREADS = 8;
	Ref<Resource> results[THREADS];
	std::vector<std::thread> threads;
	for (int i = 0; i < THREADS; i++) {
		// Each thread writes only its own slot, so the array needs no lock; i is captured by value
		// because the loop goes on changing it.
		threads.emplace_back([&results, i] { results[i] = ResourceLoader::load("res://shared.testres"); });
	}
	for (int i = 0; i < 4; i++) {
		ASSERT_EQ(ResourceLoader::load_threaded_request("res://shared.testres", "", i % 2 == 1), OK);
	}
	for (std::thread &t : threads) {
		// All threads are joined before their results are read below.
		t.join();
	}
	Ref<Resource> threaded = ResourceLoader::load_threaded_get("res://shared.testres");
	ASSERT_TRUE(threaded.is_valid());
	for (int i = 0; i < THREADS; i++) {
		EXPECT_EQ(results[i], threaded) << i;
	}
	// Four requests need four collections: one was made above and three follow here. The direct
	// loads need none.
	for (int i = 1; i < 4; i++) {
		EXPECT_EQ(ResourceLoader::load_threaded_get("res://shared.testres"), threaded);
	}
}

TEST_F(ResourceLoaderTest, ShutdownFailsWhatIsInFlightAndWakesItsWaiters) {
	write("slow.testres", "gate\n");
	gate().close();
	Ref<Resource> runner_result;
	Error waiter_error = OK;
	std::thread runner([&] { runner_result = ResourceLoader::load("res://slow.testres"); });
	gate().wait_for_waiters(1);
	std::thread waiter([&] { ResourceLoader::load("res://slow.testres", "", ResourceFormatLoader::CACHE_MODE_REUSE, &waiter_error); });
	// The pause gives the second load time to join the task that the first one holds at the gate.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	// Shutdown runs on its own thread because it may have to wait for the runner, which is stuck
	// until this thread opens the gate.
	std::thread shutdown([] { ResourceLoader::shutdown_threaded_loads(); });
	// The waiter is joined while the gate is still closed, so it can only have been woken by the
	// shutdown and not by the end of the load.
	waiter.join();
	EXPECT_EQ(waiter_error, FAILED);
	gate().release();
	shutdown.join();
	runner.join();
	// The runner's loader is let through the gate, but the task has already been failed, so its
	// caller gets no resource.
	EXPECT_TRUE(runner_result.is_null());
	EXPECT_TRUE(ResourceLoaderTestAccess::tasks().is_empty());
}

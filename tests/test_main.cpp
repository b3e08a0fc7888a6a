// The test executables' main function: brings up what the engine needs before any test
// runs, in the engine's own start-up order, then runs GoogleTest.

#include "core/config/project_settings.h"
#include "core/io/variant_encodings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "tests/test_host/dir_access_host.h"
#include "tests/test_host/file_access_host.h"
#include "tests/test_host/test_os.h"

#include <gtest/gtest.h>

namespace {
// Every test starts with an empty class database: classes register again, lazily, when a
// test initialises one of their objects or registers them. A test thus sees only what it
// registered (tests define classes of their own under core names), and no name of the
// database outlives a test (some tests restart the name table). The core registration's
// records are checked by its own tests, which make them again.
void start_class_database_lifetime() {
	ClassDB::cleanup_defaults();
	ClassDB::cleanup();
}

class ClassDBPerTest : public testing::EmptyTestEventListener {
	void OnTestEnd(const testing::TestInfo &) override { start_class_database_lifetime(); }
};

// Start-up starts the worker pool's threads from the core settings once the project
// settings exist. The tests make project settings of their own, so these go again.
void start_worker_pool(MessageQueue *p_queue) {
	ProjectSettings *settings = memnew(ProjectSettings);
	define_core_settings();
	const int32_t max_threads = settings->get_setting_with_override("threading/worker_pool/max_threads");
	const double low_priority_ratio = settings->get_setting_with_override("threading/worker_pool/low_priority_thread_ratio");
	p_queue->flush();
	memdelete(settings);
	WorkerThreadPool::get_singleton()->init(max_threads, float(low_priority_ratio));
}
} // namespace

int main(int argc, char **argv) {
	Thread::make_main_thread();
	// The OS layer comes first and goes last, as in the engine's own main function.
	create_test_os(argc > 0 ? argv[0] : nullptr);
	// The platform registers its file and folder accessors as part of its own start-up.
	register_test_host_file_access();
	register_test_host_dir_access();
	testing::InitGoogleTest(&argc, argv);
	// Death tests re-run the executable, which is safe with the engine's global state.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	register_core_classes();
	// The encodings live above Variant and reach it through slots, as start-up will fill them.
	install_variant_encodings();
	testing::UnitTest::GetInstance()->listeners().Append(new ClassDBPerTest);
	// The main message queue comes after the core types (and, in the engine, the project
	// settings that size it).
	MessageQueue *message_queue = memnew(MessageQueue);
	start_worker_pool(message_queue);
	start_class_database_lifetime();
	const int result = RUN_ALL_TESTS();
	// The engine's shut-down order: the main queue is flushed once more and goes, then the
	// core layer: its objects, then the object database reports what is left (the report may
	// look binds up), then the class database goes, then the names it held.
	message_queue->flush();
	memdelete(message_queue);
	stop_core_extensions();
	unregister_core_classes();
	destroy_test_os();
	return result;
}

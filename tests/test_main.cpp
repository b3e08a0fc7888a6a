// The test executables' main function: brings up what the engine needs before any test
// runs, in the engine's own start-up order, then runs GoogleTest.

#include "core/io/variant_encodings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/object_db.h"
#include "core/os/thread.h"
#include "core/os/time.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "tests/test_host/dir_access_host.h"
#include "tests/test_host/file_access_host.h"
#include "tests/test_host/test_os.h"

#include <gtest/gtest.h>

namespace {
// Every test starts with an empty class database: classes register again, lazily, when a
// test initialises one of their objects or registers them. A test thus sees only what it
// registered, and no name of the database outlives a test (some tests restart the name
// table).
class ClassDBPerTest : public testing::EmptyTestEventListener {
	void OnTestEnd(const testing::TestInfo &) override {
		ClassDB::cleanup_defaults();
		ClassDB::cleanup();
	}
};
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
	StringName::setup();
	// Made right after the name table, as the engine's core registration will do: engine
	// code (temporary file names, logs) may ask it for the date from then on.
	memnew(Time);
	Variant::register_types();
	// The encodings live above Variant and reach it through slots, as start-up will fill them.
	install_variant_encodings();
	testing::UnitTest::GetInstance()->listeners().Append(new ClassDBPerTest);
	// The main message queue comes after the core types (and, in the engine, the project
	// settings that size it).
	MessageQueue *message_queue = memnew(MessageQueue);
	const int result = RUN_ALL_TESTS();
	// The engine's shut-down order: the main queue is flushed once more and goes, objects
	// still registered are reported (the report may look binds up), then the class database
	// goes, then the names it held.
	message_queue->flush();
	memdelete(message_queue);
	// Time goes with the core objects, before the object database reports what is left.
	// A test may have replaced the object, so the singleton is the one to delete.
	memdelete(Time::get_singleton());
	ObjectDB::cleanup();
	ClassDB::cleanup_defaults();
	ClassDB::cleanup();
	StringName::shutdown();
	destroy_test_os();
	return result;
}

// The test executables' main function: brings up what the engine needs before any test
// runs, in the engine's own start-up order, then runs GoogleTest.

#include "core/object/message_queue.h"
#include "core/object/object_db.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "tests/test_host/test_os.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
	Thread::make_main_thread();
	// The OS layer comes first and goes last, as in the engine's own main function.
	create_test_os(argc > 0 ? argv[0] : nullptr);
	testing::InitGoogleTest(&argc, argv);
	// Death tests re-run the executable, which is safe with the engine's global state.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	StringName::setup();
	Variant::register_types();
	// The main message queue comes after the core types (and, in the engine, the project
	// settings that size it); shut-down flushes it once more before it goes.
	MessageQueue *message_queue = memnew(MessageQueue);
	const int result = RUN_ALL_TESTS();
	message_queue->flush();
	memdelete(message_queue);
	// The engine's shut-down order: objects still registered are reported before the names
	// they hold go.
	ObjectDB::cleanup();
	StringName::shutdown();
	destroy_test_os();
	return result;
}

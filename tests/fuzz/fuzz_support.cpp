// Start-up and checks shared by the fuzz targets (see fuzz_support.h).
//
// The OS layer is the test executables' portable one: without an OS the engine writes its
// reports straight to standard error whatever the output switches say. It is never torn
// down: a fuzzing process ends by exit() from inside the driver, and the layer stays
// reachable through its singleton, so the leak checker does not count it.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/logger.h"
#include "core/object/class_db.h"
#include "core/object/object_db.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "tests/test_host/test_os.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The engine's shut-down order, so that targets which create objects (and with them the
// class database's records) leave nothing behind for the leak check at exit.
void fuzz_stop_engine() {
	ObjectDB::cleanup();
	ClassDB::cleanup_defaults();
	ClassDB::cleanup();
	StringName::shutdown();
}

} // namespace

void fuzz_start_engine() {
	static bool started = false;
	if (started) {
		return;
	}
	started = true;
	Thread::make_main_thread();
	create_test_os(nullptr);
	StringName::setup();
	Variant::register_types();
	atexit(fuzz_stop_engine);
	const char *verbose = getenv("VEXON_FUZZ_VERBOSE");
	if (verbose == nullptr || strcmp(verbose, "1") != 0) {
		error_output_enabled = false;
		print_output_enabled = false;
	}
}

void fuzz_check_failed(const char *p_condition, const char *p_file, int p_line) {
	fprintf(stderr, "FUZZ CHECK FAILED: %s\n   at: %s:%d\n", p_condition, p_file, p_line);
	fflush(stderr);
	abort();
}

// The hand-over from start-up to the run loop. The scene tree, the main scene and the
// autoloads come with the next stage of start-up; until then the run loop drives a plain
// main loop, so "--quit-after" and the frame timer already work on a headless run.

#include "main/main.h"

#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "main/main_state.h"

using namespace main_internal;

int Main::start() {
	MainState &state = main_state();
	ERR_FAIL_COND_V(!state.start_success, 1);
	OS::get_singleton()->set_main_loop(memnew(MainLoop));
	state.frame.timer.reset_ticks(OS::get_singleton()->get_ticks_usec());
	return 0;
}

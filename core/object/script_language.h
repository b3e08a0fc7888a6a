#pragma once
// The script-language registry: the process-wide table of script languages, told when
// threads start and end so that each language can set up and tear down its per-thread
// state.
//
// Threads: thread_enter and thread_exit run on the thread they describe.

class ScriptServer {
public:
	// Called on a new thread before it runs anything that may touch scripts (Thread::start's
	// threads and the worker pool's threads), and on that thread when it ends.
	static void thread_enter();
	static void thread_exit();
};

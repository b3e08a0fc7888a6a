#pragma once
// Whether the calling thread may use scene nodes. Nodes are not locked: the main thread
// owns them, and other threads get the right only while they run work that the scene tree
// scheduled for them. The flag is per thread; code that borrows a thread for unrelated work
// (the worker pool's tasks) clears it for that work and restores it afterwards.

// Starts false on every thread; start-up sets it on the main thread.
void set_current_thread_safe_for_nodes(bool p_safe);
bool is_current_thread_safe_for_nodes();

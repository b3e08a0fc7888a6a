// The per-thread node-access flag (see thread_safe.h).

#include "core/os/thread_safe.h"

namespace {
thread_local bool current_thread_safe_for_nodes = false;
} // namespace

void set_current_thread_safe_for_nodes(bool p_safe) {
	current_thread_safe_for_nodes = p_safe;
}

bool is_current_thread_safe_for_nodes() {
	return current_thread_safe_for_nodes;
}

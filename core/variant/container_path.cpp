// The per-thread paths of the container walks; see container_path.h.

#include "core/variant/container_path.h"

namespace {

// Deeper than any walk goes (the depth limit stops at 101 levels); a walk nested in another
// walk of the same kind can go further, and containers past the capacity are simply not
// tracked: the depth limit still bounds them.
constexpr int32_t PATH_CAPACITY = 256;

struct WalkPath {
	const void *containers[PATH_CAPACITY];
	int32_t count;
	// A cycle was reported since this path was last empty.
	bool reported;
};

thread_local WalkPath walk_paths[ContainerPath::WALK_MAX];

} // namespace

ContainerPath::ContainerPath(Walk p_walk, const void *p_container) :
	walk(p_walk) {
	WalkPath &path = walk_paths[walk];
	for (int32_t i = 0; i < path.count; i++) {
		if (path.containers[i] == p_container) {
			cycle = true;
			return;
		}
	}
	if (path.count < PATH_CAPACITY) {
		path.containers[path.count++] = p_container;
		entered = true;
	}
}

ContainerPath::~ContainerPath() {
	if (!entered) {
		return;
	}
	WalkPath &path = walk_paths[walk];
	path.count--;
	if (path.count == 0) {
		path.reported = false;
	}
}

bool ContainerPath::take_report() const {
	WalkPath &path = walk_paths[walk];
	if (path.reported) {
		return false;
	}
	path.reported = true;
	return true;
}

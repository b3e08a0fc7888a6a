#pragma once
// Cycle detection for the recursive walks of arrays and dictionaries: hashing, the text form
// and deep duplication.
//
// Those walks stop at a nesting depth of 100, which bounds a container that holds itself once
// but not one that holds itself twice: every level doubles the work, and 2^100 steps hang
// the engine. So each walk also keeps, per thread, the containers on its current path (root to
// the container being walked). A container met again while it is still on that path is a
// cycle: the walk treats it at once as the depth limit would (the same text, a hash of 0, an
// empty copy) instead of descending into it again. A container met twice on different paths
// (shared, not cyclic) is walked both times, so acyclic structures give the same results as
// before.
//
// The three walks keep separate paths, so that a walk started from inside another (a key
// hashed while a duplicate is being built, an object's text asked for inside a container's)
// never mistakes the outer walk's containers for its own.
//
// Threads: the paths are thread-local; a ContainerPath lives on the stack of the thread that
// walks and is destroyed before its caller returns.

#include <cstdint>

class ContainerPath {
public:
	enum Walk {
		HASH,
		TEXT,
		DUPLICATE,
		WALK_MAX,
	};

	// A recursion count past the walks' depth limit of 100, for a caller that cuts a cycle
	// exactly where the limit would have cut it.
	static constexpr int PAST_LIMIT = 101;

	// Puts p_container (the container's shared body, Array::id or Dictionary::id) on the
	// calling thread's path of p_walk, unless it is already there.
	ContainerPath(Walk p_walk, const void *p_container);
	~ContainerPath();
	ContainerPath(const ContainerPath &) = delete;
	ContainerPath &operator=(const ContainerPath &) = delete;

	// The container is already on the path: the caller must not walk into it.
	bool is_cycle() const { return cycle; }
	// True the first time a cycle is met in one outermost walk, so that a container holding
	// itself many times is reported once, as the depth limit reports it.
	bool take_report() const;

private:
	Walk walk;
	bool cycle = false;
	bool entered = false;
};

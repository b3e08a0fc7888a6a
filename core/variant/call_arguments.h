#pragma once
// CallArguments: the array of argument pointers that a forwarded call builds (an Array's
// elements, a bound callable's extra arguments, the remote call's prefix). The usual few
// pointers live in the object itself, on the caller's stack, so that such calls do not touch
// the heap; a longer list, which a script can make as long as it likes, goes to the heap
// instead of overflowing the stack.
//
// For the call paths' .cpp files.

#include "core/os/memory.h"

class Variant;

class CallArguments {
	static constexpr int INLINE_COUNT = 16;

	const Variant *inline_pointers[INLINE_COUNT];
	const Variant **pointers = inline_pointers;
	int count = 0;

	CallArguments(const CallArguments &) = delete;
	CallArguments &operator=(const CallArguments &) = delete;

public:
	// Room for p_count pointers (unset). A negative count is taken as 0.
	explicit CallArguments(int p_count) {
		count = p_count > 0 ? p_count : 0;
		if (count > INLINE_COUNT) {
			pointers = static_cast<const Variant **>(memalloc(sizeof(const Variant *) * size_t(count)));
		}
	}
	~CallArguments() {
		if (pointers != inline_pointers) {
			memfree(pointers);
		}
	}

	const Variant *&operator[](int p_index) { return pointers[p_index]; }
	const Variant **ptr() { return pointers; }
	int size() const { return count; }
};

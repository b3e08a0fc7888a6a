#pragma once
// Element types shared by the container tests.

#include <cstdint>

// Counts its live instances, so that tests see every construction matched by one
// destruction (and the sanitizer sees any use of a destroyed one). Trivially relocatable
// like every engine type: it keeps no pointer into itself.
struct Tracked {
	static inline int64_t live = 0;
	static inline int64_t copies = 0;

	int32_t value = -1;

	Tracked() { live++; }
	Tracked(int32_t p_value) :
		value(p_value) { live++; }
	Tracked(const Tracked &p_other) :
		value(p_other.value) {
		live++;
		copies++;
	}
	Tracked &operator=(const Tracked &p_other) = default;
	~Tracked() {
		value = -2;
		live--;
	}
	bool operator==(const Tracked &p_other) const { return value == p_other.value; }
	bool operator<(const Tracked &p_other) const { return value < p_other.value; }
};

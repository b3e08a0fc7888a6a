#pragma once
// For tests that need the object table empty: the objects the test executable keeps alive
// for the whole run (the Time singleton) step aside for the test and come back after it,
// registered anew.

#include "core/os/memory.h"
#include "core/os/time.h"

class WithEmptyObjectTable {
public:
	WithEmptyObjectTable() {
		if (Time::get_singleton() != nullptr) {
			memdelete(Time::get_singleton());
		}
	}
	~WithEmptyObjectTable() { memnew(Time); }
	WithEmptyObjectTable(const WithEmptyObjectTable &) = delete;
	WithEmptyObjectTable &operator=(const WithEmptyObjectTable &) = delete;
};

#pragma once
// For tests that need the object table empty: the objects the core registration keeps alive
// for the whole run (Time, the resource formats, the resource id map, the worker pool) step
// aside for the test and come back after it, registered anew.

#include "core/register_core_types.h"

class WithEmptyObjectTable {
public:
	WithEmptyObjectTable() { _free_core_objects(); }
	~WithEmptyObjectTable() { _create_core_objects(); }
	WithEmptyObjectTable(const WithEmptyObjectTable &) = delete;
	WithEmptyObjectTable &operator=(const WithEmptyObjectTable &) = delete;
};

#pragma once
// Which utility functions text evaluated in constant-call mode may call.
//
// Expressions evaluated from outside the game's code (typed numbers, translation plural rules,
// shader conditions) run in constant-call mode. Method calls are then limited to const
// methods; the utility functions are limited here, to those without side effects and without
// access to objects: the math and interpolation functions, conversions of plain values, `str`,
// type queries. Printing, the random state, building objects from data, reaching objects by
// id and the like are refused.
//
// Every registered utility function has an entry in one table (variant_utility_const.cpp),
// so that a new utility must be classified: the tests walk the whole registry.
//
// Threads: the table is constant; any thread may ask.

#include <cstdint>

class StringName;

enum class UtilityConstness {
	ALLOWED, // No side effects, no object access.
	REFUSED,
	UNCLASSIFIED, // Not in the table: refused too.
};

UtilityConstness get_utility_function_constness(const StringName &p_name);

// Whether constant-call mode may call the utility function; false for unclassified names.
bool is_utility_function_allowed_in_const_calls(const StringName &p_name);

// The classified names, for the tests that check the table against the registry.
int32_t get_utility_constness_table_size();
const char *get_utility_constness_table_name(int32_t p_index);

#pragma once
// CoreConstants: the engine's global constants (SIDE_LEFT, KEY_ESCAPE, OK, TYPE_INT, ...),
// the fixed numbers scripts use by name without a class prefix. Each belongs to one of the
// global enums, named in dotted form ("Variant.Type"). The script language copies them into
// its globals when it starts and resolves identifiers and enum types against them.
//
// Three stores: every constant in registration order (its index is its position), a map
// from name to position, and per enum a list of copies of its records, so that listing an
// enum reads only that list. Records point at the names' static texts instead of copying.
//
// Threads: filled once during start-up and emptied once at shutdown, both on the main
// thread; in between only read, from any thread, without a lock.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"

class CoreConstants {
public:
	// The constant's position: 0 <= p_index < global_constant_count(). A bad position is
	// the caller's fault and stops the program.
	static int32_t global_constant_count();
	static const char *global_constant_name_at(int32_t p_index);
	static int64_t global_constant_value_at(int32_t p_index);
	static StringName global_constant_enum_at(int32_t p_index);
	// -1, reported, for a name that no constant has; ask has_global_constant first when the
	// name may be absent.
	static int32_t get_global_constant_index(const StringName &p_name);
	static bool has_global_constant(const StringName &p_name);
	// Enum names in dotted form ("Variant.Type", not "Variant::Type").
	static bool has_global_enum(const StringName &p_enum);
	// Sets every constant of the enum in p_values (inserting or overwriting), leaving its
	// other keys alone.
	static void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values);
};

// Registers every global constant; once, at start-up, after the name table exists.
void fill_global_constants();
// Empties the registry again; once, at shutdown.
void clear_global_constants();

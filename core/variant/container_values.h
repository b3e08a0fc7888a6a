#pragma once
// The value services that Array and Dictionary build on: the default value that a typed
// container gives a new element, the recursive duplication of one value, and the
// construction that `assign` uses to carry elements over into a typed container.
//
// They stand where the Variant constructor tables and duplication will answer for every
// caller; until then the containers are their only users, so they live beside them.
//
// For .cpp files only. Threads: pure functions of their arguments.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

// The default value of a type (Variant::zero's): zero, empty, identity for the transforms,
// Quaternion and Projection, (0, 0, 0, 1) for Color, a null object that stays an OBJECT, a
// new empty container or packed array of its own. Types outside 0 to 38 give NIL.
Variant container_type_default(Variant::Type p_type);

// A copy of the value in which arrays and dictionaries are duplicated (deep or not, the
// recursion count carried on) and packed arrays are new packed arrays; other values are
// plain copies.
Variant container_duplicate_value(const Variant &p_value, bool p_deep, int p_recursion_count);

// Builds a value of the type from one argument, for the pairs Variant::can_convert_strict
// admits. r_error is CALL_OK on success; a pair that has no construction (an object from
// anything but an object or NIL, a type outside 0 to 38) sets CALL_ERROR_INVALID_ARGUMENT
// and leaves r_value NIL.
void container_construct(Variant::Type p_type, const Variant &p_from, Variant &r_value, Callable::CallError &r_error);

#pragma once
// The value services that Array and Dictionary build on: the default value that a typed
// container gives a new element and the recursive duplication of one value. Elements that
// `assign` carries over into another type go through Variant::construct.
//
// For .cpp files only. Threads: pure functions of their arguments.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

// The default value of a type (its constructor without arguments): zero, empty, identity for the transforms,
// Quaternion and Projection, (0, 0, 0, 1) for Color, a null object that stays an OBJECT, a
// new empty container or packed array of its own. Types outside 0 to 38 give NIL.
Variant container_type_default(Variant::Type p_type);

// A copy of the value in which arrays and dictionaries are duplicated (deep or not, the
// recursion count carried on) and packed arrays are new packed arrays; other values are
// plain copies.
Variant container_duplicate_value(const Variant &p_value, bool p_deep, int p_recursion_count);

#pragma once
// ContainerTypeValidate: the element-type record of a typed Array or Dictionary (one per
// array body, one each for the keys and values of a dictionary body). An untyped record
// (type NIL) accepts every value; the check itself and the script of typed object elements
// arrive with the typed containers.

#include "core/string/string_name.h"

struct ContainerTypeValidate {
	int32_t type = 0; // A Variant::Type; NIL (0) means untyped.
	// For OBJECT elements: the class that objects must be or derive from; empty for any.
	StringName class_name;
	// The container kind named in messages.
	const char *context_name = "container";
};

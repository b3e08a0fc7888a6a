#pragma once
// ContainerElementType: the element type of a typed Array, or the key or value type of a
// typed Dictionary, as one plain value. The containers hand their types out in this form and
// take them back in it, so that the value encoders can store a typed container and rebuild
// it. The container's own record (ContainerTypeValidate) adds the context name of messages.

#include "core/string/string_name.h"
#include "core/variant/variant.h"

struct ContainerElementType {
	int32_t builtin_type = 0; // A Variant::Type; NIL (0) means untyped.
	// For OBJECT elements: the class objects must be or derive from; empty for any class.
	StringName class_name;
	// For OBJECT elements: an OBJECT holding the Script objects' scripts must be or inherit
	// from; NIL for none.
	Variant script;
};

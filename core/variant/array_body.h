#pragma once
// ArrayBody: what the handles of one Array share. For the Array sources only.

#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

struct ArrayBody {
	SafeNumeric<uint32_t> refcount{ 1 }; // Handles sharing the body.
	Vector<Variant> array;
	// Non-null once the array is read-only: the scratch slot through which elements are
	// handed out.
	Variant *read_only = nullptr;
	ContainerTypeValidate typed;
	// The slot that writable accesses with an index out of range return; made on first use.
	Variant *bad_index = nullptr;
};

#pragma once
// DictionaryBody: what the handles of one Dictionary share. For the Dictionary sources only.

#include "core/templates/safe_refcount.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary_map.h"
#include "core/variant/variant.h"

struct DictionaryBody {
	SafeNumeric<uint32_t> refcount{ 1 }; // Handles sharing the body.
	// Non-null once the dictionary is read-only: the scratch slot through which the
	// writable accesses hand out values.
	Variant *read_only = nullptr;
	// The entries: the first few inside the body itself, so that a small dictionary is one
	// allocation (dictionary_map.h).
	DictionaryMap variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	// The slot that element accesses with a key the key type refuses return; made on first
	// such access.
	Variant *fallback_value = nullptr;
};

#pragma once
// ObjectID: the 64-bit identifier of a live Object, resolved through ObjectDB.
//
// Bits 0-23 are the object's slot in ObjectDB, bits 24-62 the slot's validator when the
// object was registered (never 0 for a registered object), and bit 63 is set exactly for
// reference-counted objects, so read as a signed number their identifiers are negative.
// The value 0 is the null identifier. A stale identifier (its slot freed or reused) resolves
// to nothing, which makes identifiers safe to keep where a pointer would dangle.

#include "core/templates/hashfuncs.h"

#include <cstdint>

class ObjectID {
	uint64_t id = 0;

public:
	static constexpr uint64_t SLOT_BITS = 24;
	static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
	static constexpr uint64_t VALIDATOR_BITS = 39;
	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << VALIDATOR_BITS) - 1;
	static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

	bool is_ref_counted() const { return (id & REF_COUNTED_BIT) != 0; }
	bool is_valid() const { return id != 0; }
	bool is_null() const { return id == 0; }

	uint32_t get_slot() const { return uint32_t(id & SLOT_MASK); }
	uint64_t get_validator() const { return (id >> SLOT_BITS) & VALIDATOR_MASK; }

	operator uint64_t() const { return id; }
	uint32_t hash() const { return mix_int64(id); }

	bool operator==(const ObjectID &p_id) const { return id == p_id.id; }
	bool operator!=(const ObjectID &p_id) const { return id != p_id.id; }
	bool operator<(const ObjectID &p_id) const { return id < p_id.id; }

	ObjectID() {}
	explicit ObjectID(uint64_t p_id) :
		id(p_id) {}
	explicit ObjectID(int64_t p_id) :
		id(uint64_t(p_id)) {}
};

static_assert(sizeof(ObjectID) == sizeof(uint64_t), "ObjectID is one 64-bit word");

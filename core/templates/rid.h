#pragma once
// RID: the 64-bit handle through which servers hand out the objects they own. The low 32
// bits are the object's slot in its owner (RID_Alloc, rid_owner.h), the high 32 bits a
// validator that the owner stores beside the object, so that a handle to a freed object
// no longer matches its slot even after the slot is reused. The id 0 is the null RID.

#include "core/templates/hashfuncs.h"

class RID {
	friend class RID_AllocBase;

	uint64_t _id = 0;

public:
	_FORCE_INLINE_ bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	_FORCE_INLINE_ bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
	_FORCE_INLINE_ bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
	_FORCE_INLINE_ bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
	_FORCE_INLINE_ bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
	_FORCE_INLINE_ bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }

	// True for any id but 0; says nothing about whether an owner still holds the object.
	_FORCE_INLINE_ bool is_valid() const { return _id != 0; }
	_FORCE_INLINE_ bool is_null() const { return _id == 0; }

	_FORCE_INLINE_ uint32_t get_local_index() const { return static_cast<uint32_t>(_id & 0xFFFFFFFF); }
	_FORCE_INLINE_ uint64_t get_id() const { return _id; }
	// A RID with the given id, whether or not any owner issued it.
	static _FORCE_INLINE_ RID from_uint64(uint64_t p_id) {
		RID rid;
		rid._id = p_id;
		return rid;
	}

	// For the hash containers.
	_FORCE_INLINE_ uint32_t hash() const { return mix_int64(_id); }

	_FORCE_INLINE_ RID() {}
};

static_assert(sizeof(RID) == 8, "A RID is its 64-bit id and nothing else.");

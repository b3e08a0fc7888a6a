#pragma once
// The open-addressing steps shared by HashMap, HashSet and OAHashMap, over an array of
// 32-bit stored hashes (0 = empty slot) and the container's parallel payload arrays (an
// element pointer for HashMap, a key index for HashSet, a key and a value for OAHashMap).
//
// Robin-hood placement: an entry's probe length is its distance from its home slot (hash
// mod capacity). A newcomer that has walked further than a resident takes the resident's
// slot and carries the resident on, which keeps probe lengths short and lets a lookup stop
// as soon as it has walked further than the resident of the slot it reaches. Erasure
// shifts the rest of the cluster back one slot (no tombstones). In the prime tables every
// reduction goes through fast_mod: no division in any probe.
//
// The containers pass small lambdas for what differs (key comparison, moving payloads);
// they inline away.

#include "core/templates/hashfuncs.h"

namespace hash_table_internal {

// The stored hash that marks an empty slot.
inline constexpr uint32_t EMPTY_HASH = 0;

// The hash a key is stored under: the hasher's, with the empty marker turned into 1.
template <typename Hasher, typename TKey>
_FORCE_INLINE_ uint32_t stored_hash(const TKey &p_key) {
	uint32_t hash = Hasher::hash(p_key);
	if (unlikely(hash == EMPTY_HASH)) {
		hash = EMPTY_HASH + 1;
	}
	return hash;
}

// A prime table's capacity and its fast_mod multiplier, read once per operation.
struct PrimeCapacity {
	uint32_t prime;
	uint64_t inverse;

	explicit PrimeCapacity(uint32_t p_capacity_index) :
		prime(hash_table_primes[p_capacity_index]), inverse(hash_table_prime_inverses[p_capacity_index]) {}

	_FORCE_INLINE_ uint32_t size() const { return prime; }
	_FORCE_INLINE_ uint32_t mod(uint32_t p_x) const { return fast_mod(p_x, inverse, prime); }
};

// A capacity of any size (OAHashMap), reduced with the division of the hardware.
struct ModuloCapacity {
	uint32_t capacity;

	explicit ModuloCapacity(uint32_t p_capacity) :
		capacity(p_capacity) {}

	_FORCE_INLINE_ uint32_t size() const { return capacity; }
	_FORCE_INLINE_ uint32_t mod(uint32_t p_x) const { return p_x % capacity; }
};

// (p_pos + 1) mod capacity, for a slot index p_pos: a wrap needs no reduction.
template <typename TCapacity>
_FORCE_INLINE_ uint32_t next_slot(const TCapacity &p_capacity, uint32_t p_pos) {
	const uint32_t next_pos = p_pos + 1;
	return next_pos == p_capacity.size() ? 0 : next_pos;
}

// How far an entry stored with p_hash at p_pos sits from its home slot: (p_pos + capacity -
// home) mod capacity, where both slots are below the capacity, so the outer reduction is at
// most one subtraction.
template <typename TCapacity>
_FORCE_INLINE_ uint32_t probe_length(const TCapacity &p_capacity, uint32_t p_pos, uint32_t p_hash) {
	const uint32_t home = p_capacity.mod(p_hash);
	return p_pos >= home ? p_pos - home : p_pos + p_capacity.size() - home;
}

// Finds the slot of the entry with stored hash p_hash for which p_matches(slot) holds.
template <typename TCapacity, typename TMatches>
_FORCE_INLINE_ bool lookup(const TCapacity &p_capacity, const uint32_t *p_slot_hashes, uint32_t p_hash, TMatches p_matches, uint32_t &r_pos) {
	uint32_t pos = p_capacity.mod(p_hash);
	uint32_t distance = 0;
	while (true) {
		// The stop rule below ends every walk within one lap; a longer one means the
		// placement order is broken.
		DEV_ASSERT(distance <= p_capacity.size());
		const uint32_t slot_hash = p_slot_hashes[pos];
		if (slot_hash == EMPTY_HASH) {
			return false;
		}
		if (slot_hash == p_hash && p_matches(pos)) {
			r_pos = pos;
			return true;
		}
		// Every probe length is at least 0: the home slot needs no check.
		if (distance > 0 && distance > probe_length(p_capacity, pos, slot_hash)) {
			return false;
		}
		pos = next_slot(p_capacity, pos);
		distance++;
	}
}

// `lookup` for an insertion: when the entry is absent, r_pos and r_distance tell where its
// walk stopped (an empty slot, or the first resident nearer its home than the newcomer would
// be) and how far that is from its home, which is exactly where `place` would start to put
// it. So an insertion walks the cluster once.
template <typename TCapacity, typename TMatches>
_FORCE_INLINE_ bool lookup_for_insert(const TCapacity &p_capacity, const uint32_t *p_slot_hashes, uint32_t p_hash, TMatches p_matches, uint32_t &r_pos, uint32_t &r_distance) {
	uint32_t pos = p_capacity.mod(p_hash);
	uint32_t distance = 0;
	while (true) {
		DEV_ASSERT(distance <= p_capacity.size());
		const uint32_t slot_hash = p_slot_hashes[pos];
		if (slot_hash == EMPTY_HASH) {
			break;
		}
		if (slot_hash == p_hash && p_matches(pos)) {
			r_pos = pos;
			return true;
		}
		if (distance > 0 && distance > probe_length(p_capacity, pos, slot_hash)) {
			break;
		}
		pos = next_slot(p_capacity, pos);
		distance++;
	}
	r_pos = pos;
	r_distance = distance;
	return false;
}

// Places an entry under p_hash (the table must have a free slot), starting at slot p_pos at
// probe length p_distance: its home and 0, or where lookup_for_insert stopped. The containers
// keep the entry being carried: p_swap_in(slot) trades it with the payload of an occupied slot
// that it displaces, p_store(slot) puts it into the empty slot where the walk ends.
template <typename TCapacity, typename TSwapIn, typename TStore>
_FORCE_INLINE_ void place_from(const TCapacity &p_capacity, uint32_t *p_slot_hashes, uint32_t p_hash, uint32_t p_pos, uint32_t p_distance, TSwapIn p_swap_in, TStore p_store) {
	uint32_t hash = p_hash;
	uint32_t pos = p_pos;
	uint32_t distance = p_distance;
	while (p_slot_hashes[pos] != EMPTY_HASH) {
		// A full table would be walked forever: the containers grow before that.
		DEV_ASSERT(distance < p_capacity.size());
		const uint32_t existing_distance = probe_length(p_capacity, pos, p_slot_hashes[pos]);
		if (existing_distance < distance) {
			SWAP(hash, p_slot_hashes[pos]);
			p_swap_in(pos);
			distance = existing_distance;
		}
		pos = next_slot(p_capacity, pos);
		distance++;
	}
	p_slot_hashes[pos] = hash;
	p_store(pos);
}

// Places an entry under p_hash from its home slot.
template <typename TCapacity, typename TSwapIn, typename TStore>
_FORCE_INLINE_ void place(const TCapacity &p_capacity, uint32_t *p_slot_hashes, uint32_t p_hash, TSwapIn p_swap_in, TStore p_store) {
	place_from(p_capacity, p_slot_hashes, p_hash, p_capacity.mod(p_hash), 0, p_swap_in, p_store);
}

// Empties slot p_pos by shifting the rest of its cluster back one slot: p_swap(a, b) trades
// the payloads of slots a and b (the hashes are traded here). Returns the slot left empty,
// whose payload is then the one that was at p_pos.
template <typename TCapacity, typename TSwap>
_FORCE_INLINE_ uint32_t backward_shift(const TCapacity &p_capacity, uint32_t *p_slot_hashes, uint32_t p_pos, TSwap p_swap) {
	DEV_ASSERT(p_slot_hashes[p_pos] != EMPTY_HASH);
	uint32_t pos = p_pos;
	uint32_t next_pos = next_slot(p_capacity, pos);
	while (p_slot_hashes[next_pos] != EMPTY_HASH && probe_length(p_capacity, next_pos, p_slot_hashes[next_pos]) != 0) {
		SWAP(p_slot_hashes[next_pos], p_slot_hashes[pos]);
		p_swap(pos, next_pos);
		pos = next_pos;
		next_pos = next_slot(p_capacity, pos);
	}
	p_slot_hashes[pos] = EMPTY_HASH;
	return pos;
}

// For the containers' _validate: whether every occupied slot sits where robin-hood placement
// can have put it. An entry away from its home slot must follow an occupied slot whose entry
// is at most one step closer to its own home; that is what lets a lookup stop early and
// erasure stop shifting at the first entry at home. r_pos is the first slot that breaks it.
template <typename TCapacity>
bool placement_is_valid(const TCapacity &p_capacity, const uint32_t *p_slot_hashes, uint32_t &r_pos) {
	const uint32_t capacity = p_capacity.size();
	for (uint32_t pos = 0; pos < capacity; pos++) {
		const uint32_t hash = p_slot_hashes[pos];
		if (hash == EMPTY_HASH) {
			continue;
		}
		const uint32_t distance = probe_length(p_capacity, pos, hash);
		if (distance == 0) {
			continue;
		}
		const uint32_t previous = pos == 0 ? capacity - 1 : pos - 1;
		if (p_slot_hashes[previous] == EMPTY_HASH || probe_length(p_capacity, previous, p_slot_hashes[previous]) + 1 < distance) {
			r_pos = pos;
			return false;
		}
	}
	return true;
}

// For the containers' _validate: whether two entries of the table compare equal.
// p_same(a, b) compares the keys of slots a and b. Valid placement keeps every cluster
// ordered by home slot, so equal keys (which share a home) would sit in one run of equal
// homes: only entries within a run are compared. The table must have an empty slot.
template <typename TCapacity, typename TSame>
bool has_duplicate(const TCapacity &p_capacity, const uint32_t *p_slot_hashes, TSame p_same) {
	for (uint32_t pos = 0; pos < p_capacity.size(); pos++) {
		const uint32_t hash = p_slot_hashes[pos];
		if (hash == EMPTY_HASH) {
			continue;
		}
		const uint32_t home = p_capacity.mod(hash);
		for (uint32_t other = next_slot(p_capacity, pos); p_slot_hashes[other] != EMPTY_HASH && p_capacity.mod(p_slot_hashes[other]) == home; other = next_slot(p_capacity, other)) {
			if (p_slot_hashes[other] == hash && p_same(pos, other)) {
				return true;
			}
		}
	}
	return false;
}

// True when inserting one more entry would fill more than three quarters of the slots.
_FORCE_INLINE_ bool needs_growth(uint32_t p_element_count, uint32_t p_capacity_index) {
	return float(p_element_count + 1) > 0.75f * float(hash_table_primes[p_capacity_index]);
}

// Sets r_index to the smallest capacity index at or above p_capacity_index whose prime holds
// p_new_capacity slots; reports and gives p_capacity_index when no prime is large enough.
inline void reserve_index(uint32_t p_capacity_index, uint32_t p_new_capacity, uint32_t &r_index) {
	r_index = p_capacity_index;
	uint32_t new_index = p_capacity_index;
	while (hash_table_primes[new_index] < p_new_capacity) {
		ERR_FAIL_COND(new_index + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
		new_index++;
	}
	r_index = new_index;
}

} // namespace hash_table_internal

#pragma once
// The open-addressing steps shared by HashMap and HashSet, over a prime-sized array of
// 32-bit stored hashes (0 = empty slot) and a parallel array of payloads (an element
// pointer for HashMap, a key index for HashSet).
//
// Robin-hood placement: an entry's probe length is its distance from its home slot (hash
// mod capacity). A newcomer that has walked further than a resident takes the resident's
// slot and carries the resident on, which keeps probe lengths short and lets a lookup stop
// as soon as it has walked further than the resident of the slot it reaches. Erasure
// shifts the rest of the cluster back one slot (no tombstones). All reductions go through
// fast_mod: no division in any probe.
//
// The containers pass small lambdas for what differs (key comparison, HashSet's slot
// bookkeeping); they inline away.

#include "core/templates/hashfuncs.h"

namespace hash_table {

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

// A table's prime and its fast_mod multiplier, read once per operation.
struct Capacity {
	uint32_t prime;
	uint64_t inverse;

	explicit Capacity(uint32_t p_capacity_index) :
		prime(hash_table_primes[p_capacity_index]), inverse(hash_table_prime_inverses[p_capacity_index]) {}

	_FORCE_INLINE_ uint32_t mod(uint32_t p_x) const { return fast_mod(p_x, inverse, prime); }
	// (p_pos + 1) mod prime, for a slot index p_pos: a wrap needs no reduction.
	_FORCE_INLINE_ uint32_t next(uint32_t p_pos) const {
		const uint32_t next_pos = p_pos + 1;
		return next_pos == prime ? 0 : next_pos;
	}
	// How far an entry stored with p_hash at p_pos sits from its home slot:
	// (p_pos + prime - home) mod prime, where both slots are below the prime, so the
	// outer reduction is at most one subtraction.
	_FORCE_INLINE_ uint32_t probe_length(uint32_t p_pos, uint32_t p_hash) const {
		const uint32_t home = mod(p_hash);
		return p_pos >= home ? p_pos - home : p_pos + prime - home;
	}
};

// Finds the slot of the entry with stored hash p_hash for which p_matches(slot) holds.
template <typename TMatches>
_FORCE_INLINE_ bool lookup(const uint32_t *p_slot_hashes, uint32_t p_capacity_index, uint32_t p_hash, TMatches p_matches, uint32_t &r_pos) {
	const Capacity capacity(p_capacity_index);
	uint32_t pos = capacity.mod(p_hash);
	uint32_t distance = 0;
	while (true) {
		const uint32_t slot_hash = p_slot_hashes[pos];
		if (slot_hash == EMPTY_HASH) {
			return false;
		}
		if (slot_hash == p_hash && p_matches(pos)) {
			r_pos = pos;
			return true;
		}
		// Every probe length is at least 0: the home slot needs no check.
		if (distance > 0 && distance > capacity.probe_length(pos, slot_hash)) {
			return false;
		}
		pos = capacity.next(pos);
		distance++;
	}
}

// Places p_payload under p_hash (the table must have a free slot). p_on_store(payload,
// slot) runs whenever a payload lands in a slot, the newcomer's and each displaced one's.
template <typename TPayload, typename TOnStore>
_FORCE_INLINE_ void place(uint32_t *p_slot_hashes, TPayload *p_slot_payloads, uint32_t p_capacity_index, uint32_t p_hash, TPayload p_payload, TOnStore p_on_store) {
	const Capacity capacity(p_capacity_index);
	uint32_t hash = p_hash;
	TPayload payload = p_payload;
	uint32_t pos = capacity.mod(hash);
	uint32_t distance = 0;
	while (p_slot_hashes[pos] != EMPTY_HASH) {
		const uint32_t existing_distance = capacity.probe_length(pos, p_slot_hashes[pos]);
		if (existing_distance < distance) {
			p_on_store(payload, pos);
			SWAP(hash, p_slot_hashes[pos]);
			SWAP(payload, p_slot_payloads[pos]);
			distance = existing_distance;
		}
		pos = capacity.next(pos);
		distance++;
	}
	p_slot_hashes[pos] = hash;
	p_slot_payloads[pos] = payload;
	p_on_store(payload, pos);
}

// Empties slot p_pos by shifting the rest of its cluster back one slot. p_on_swap(a, b)
// runs before the entries of slots a and b trade places. Returns the slot left empty
// (its payload is then the one that was at p_pos).
template <typename TPayload, typename TOnSwap>
_FORCE_INLINE_ uint32_t backward_shift(uint32_t *p_slot_hashes, TPayload *p_slot_payloads, uint32_t p_capacity_index, uint32_t p_pos, TOnSwap p_on_swap) {
	const Capacity capacity(p_capacity_index);
	uint32_t pos = p_pos;
	uint32_t next_pos = capacity.next(pos);
	while (p_slot_hashes[next_pos] != EMPTY_HASH && capacity.probe_length(next_pos, p_slot_hashes[next_pos]) != 0) {
		p_on_swap(pos, next_pos);
		SWAP(p_slot_hashes[next_pos], p_slot_hashes[pos]);
		SWAP(p_slot_payloads[next_pos], p_slot_payloads[pos]);
		pos = next_pos;
		next_pos = capacity.next(pos);
	}
	p_slot_hashes[pos] = EMPTY_HASH;
	return pos;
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

} // namespace hash_table

#pragma once
// ObjectDB: the process-wide table that maps an ObjectID back to its live Object, so that
// identifiers can be kept where a raw pointer would dangle (callables, signals, Variants of
// plain objects, deferred calls) and checked at each use.
//
// Layout: an array of 16-byte slots, grown by doubling and never shrunk while the process
// runs. Word 0 of a slot holds the validator (bits 0-38; 0 = free), a free-list link
// (bits 39-62) and the reference-counted flag (bit 63); word 1 the object pointer. The free
// list is threaded through the free-list links of the slots at positions slot_count to
// slot_max - 1: the next object takes the slot index stored at position slot_count, and a
// removed object's index is stored at the new slot_count, so slots are handed out most
// recently freed first. The links live beside the validators, so storing one never disturbs
// the slot whose word 0 it shares. Every registration takes the next validator (39 bits,
// 1 to 2^39 - 1, wrapping back to 1), so a stale identifier fails the comparison with its
// slot's current validator. Registration, removal and lookup are constant time.
//
// Threads: every member is guarded by one spin lock; the critical sections are a few loads
// and stores. The leak report at exit releases the lock before it prints or calls into any
// object, so that a print handler, an error handler or an object's own code may resolve
// identifiers without spinning on it.
//
// An identifier may be resolved from any thread, but ObjectDB does not keep the object
// alive: a thread that uses the object must know by other means that it stays alive.

#include "core/object/object_id.h"
#include "core/os/spin_lock.h"

class Object;
class String;

class ObjectDB {
	friend class Object;
	// Tests reach the table through it to corrupt it on purpose and see _validate catch it;
	// only tests define it.
	friend struct ObjectDBTestAccess;

	struct ObjectSlot {
		uint64_t word = 0; // validator | next_free << 39 | reference_counted << 63
		Object *object = nullptr;
	};
	static_assert(sizeof(ObjectSlot) == 16, "a slot is two 64-bit words");

	static constexpr uint64_t NEXT_FREE_SHIFT = ObjectID::VALIDATOR_BITS;
	static constexpr uint64_t NEXT_FREE_MASK = ObjectID::SLOT_MASK << NEXT_FREE_SHIFT;
	static constexpr uint64_t REF_COUNTED_FLAG = uint64_t(1) << 63;
	static constexpr uint32_t MAX_SLOTS = uint32_t(1) << ObjectID::SLOT_BITS;

	static SpinLock table_lock;
	static ObjectSlot *object_slots;
	static uint32_t slot_count;		   // Registered objects.
	static uint32_t slot_max;		   // Slots allocated.
	static uint64_t validator_counter; // The last validator handed out (low 39 bits).

	// Only the Object constructors and Object::leave_object_db / ~Object register and
	// unregister.
	static ObjectID add_instance(Object *p_object);
	static void remove_instance(Object *p_object);

public:
	// Extra text for a leaked object's line in the verbose leak report (a node's or a
	// resource's path). Installed by the class database, which can call those methods by
	// name; null until then. Set once at start, before other threads run; called without the
	// table lock.
	typedef String (*LeakDetailFunc)(Object *p_object);
	static LeakDetailFunc leak_detail_func;

	// The live object of an identifier; null for the null identifier and for stale ones.
	// A slot index beyond the table is reported.
	static Object *get_instance(ObjectID p_instance_id);
	// Number of registered objects.
	static int get_instance_count();

	// At exit: warns when objects are still registered (with p_verbose, one printed line per
	// object and a hint), then frees the table. Registration may start again afterwards on a
	// fresh table; objects that leaked past it unregister silently.
	static void cleanup(bool p_verbose = false);

	// Checks the table: the slot count against the occupied slots, the free list (every free
	// slot listed once, nothing else), and each registered object's identifier against its
	// slot's validator and flag; stops the program with the name of the first invariant
	// broken. For tests and debugging; O(slots). It reads the registered objects themselves,
	// so no other thread may register or free objects while it runs.
	static void _validate();
};

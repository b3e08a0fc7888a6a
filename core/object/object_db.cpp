// ObjectDB: the identifier table, its free list and the leak report at exit.

#include "core/object/object_db.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/local_vector.h"

#include <cstring>

SpinLock ObjectDB::table_lock;
ObjectDB::ObjectSlot *ObjectDB::object_slots = nullptr;
uint32_t ObjectDB::slot_count = 0;
uint32_t ObjectDB::slot_max = 0;
uint64_t ObjectDB::validator_counter = 0;
ObjectDB::LeakDetailFunc ObjectDB::leak_detail_func = nullptr;

namespace {

uint32_t next_free_of(uint64_t p_word) {
	return uint32_t((p_word >> ObjectID::VALIDATOR_BITS) & ObjectID::SLOT_MASK);
}

uint64_t with_next_free(uint64_t p_word, uint32_t p_next_free) {
	const uint64_t mask = ObjectID::SLOT_MASK << ObjectID::VALIDATOR_BITS;
	return (p_word & ~mask) | (uint64_t(p_next_free) << ObjectID::VALIDATOR_BITS);
}

} // namespace

ObjectID ObjectDB::add_instance(Object *p_object) {
	table_lock.lock();
	if (unlikely(slot_count == slot_max)) {
		if (slot_count == MAX_SLOTS) {
			table_lock.unlock();
			_ERR_CHECK(true, _ERR_AT("FATAL: " _ERR_COND_TEXT("slot_count == (1 << 24)"), "", false, REPORT_ERROR), _ERR_CRASH());
		}
		const uint32_t new_max = slot_max == 0 ? 1 : slot_max * 2;
		ObjectSlot *grown = static_cast<ObjectSlot *>(Memory::realloc_static(object_slots, sizeof(ObjectSlot) * new_max, false));
		if (grown == nullptr) {
			table_lock.unlock();
			CRASH_NOW_MSG("ObjectDB could not grow its table: out of memory.");
		}
		object_slots = grown;
		for (uint32_t i = slot_max; i < new_max; i++) {
			object_slots[i].word = uint64_t(i) << NEXT_FREE_SHIFT;
			object_slots[i].object = nullptr;
		}
		slot_max = new_max;
	}

	const uint32_t slot = next_free_of(object_slots[slot_count].word);
	// The free list names only free slots of the table.
	const bool slot_free = slot < slot_max && object_slots[slot].object == nullptr && (object_slots[slot].word & ObjectID::VALIDATOR_MASK) == 0;
	if (unlikely(!slot_free)) {
		table_lock.unlock();
		// Asserted only once the lock is released: the report reaches handlers that may
		// resolve identifiers.
		DEV_ASSERT(slot_free);
		_ERR_CHECK(true, _ERR_AT(_ERR_COND_TEXT("object_slots[slot].object != nullptr") _ERR_RET("ObjectID()"), "", false, REPORT_ERROR), return ObjectID());
	}

	validator_counter = (validator_counter + 1) & ObjectID::VALIDATOR_MASK;
	if (unlikely(validator_counter == 0)) {
		validator_counter = 1;
	}
	const bool counted = p_object->is_ref_counted();
	ObjectSlot &entry = object_slots[slot];
	entry.object = p_object;
	entry.word = (entry.word & NEXT_FREE_MASK) | validator_counter | (counted ? REF_COUNTED_FLAG : 0);

	uint64_t id = (validator_counter << ObjectID::SLOT_BITS) | slot;
	if (counted) {
		id |= ObjectID::REF_COUNTED_BIT;
	}
	slot_count++;
	table_lock.unlock();
	return ObjectID(id);
}

void ObjectDB::remove_instance(Object *p_object) {
	const uint32_t slot = p_object->get_instance_id().get_slot();
	table_lock.lock();
	// After cleanup the table is gone (or a fresh one holds other objects): an object that
	// leaked past it has nothing left to remove.
	if (slot < slot_max && object_slots[slot].object == p_object) {
		// A registered object is counted and carries its slot's validator.
		const bool registered = slot_count > 0 && (object_slots[slot].word & ObjectID::VALIDATOR_MASK) == p_object->get_instance_id().get_validator();
		if (unlikely(!registered)) {
			table_lock.unlock();
			DEV_ASSERT(registered);
			return;
		}
		slot_count--;
		object_slots[slot_count].word = with_next_free(object_slots[slot_count].word, slot);
		ObjectSlot &entry = object_slots[slot];
		entry.word &= NEXT_FREE_MASK;
		entry.object = nullptr;
	}
	table_lock.unlock();
}

Object *ObjectDB::get_instance(ObjectID p_instance_id) {
	const uint64_t id = p_instance_id;
	if (id == 0) {
		// The null identifier names no object, also before the first slot exists: it is an
		// ordinary "no object" question, not an out-of-range one.
		return nullptr;
	}
	const uint32_t slot = uint32_t(id & ObjectID::SLOT_MASK);
	table_lock.lock();
	if (unlikely(slot >= slot_max)) {
		// Reported after the lock is released (a handler may resolve identifiers).
		table_lock.unlock();
		_ERR_CHECK(true, _ERR_AT(_ERR_COND_TEXT("slot >= slot_max") _ERR_RET("nullptr"), "", false, REPORT_ERROR), return nullptr);
	}
	Object *object = nullptr;
	if (((object_slots[slot].word ^ (id >> ObjectID::SLOT_BITS)) & ObjectID::VALIDATOR_MASK) == 0) {
		object = object_slots[slot].object;
	}
	table_lock.unlock();
	return object;
}

int ObjectDB::get_instance_count() {
	table_lock.lock();
	const int count = int(slot_count);
	table_lock.unlock();
	return count;
}

void ObjectDB::cleanup(bool p_verbose) {
	table_lock.lock();
	if (slot_count > 0) {
		// Take the identifiers of the leaked objects, then report without the lock: the
		// report runs error and print handlers, and the verbose lines call into the objects
		// themselves, any of which may resolve identifiers.
		LocalVector<ObjectID> leaked;
		if (p_verbose) {
			uint32_t seen = 0;
			for (uint32_t i = 0; i < slot_max && seen < slot_count; i++) {
				const uint64_t validator = object_slots[i].word & ObjectID::VALIDATOR_MASK;
				if (validator == 0) {
					continue;
				}
				seen++;
				const bool counted = (object_slots[i].word & REF_COUNTED_FLAG) != 0;
				leaked.push_back(ObjectID((validator << ObjectID::SLOT_BITS) | i | (counted ? ObjectID::REF_COUNTED_BIT : 0)));
			}
		}
		table_lock.unlock();

		WARN_PRINT("ObjectDB instances leaked at exit (run with --verbose for details).");
		if (p_verbose) {
			for (const ObjectID &id : leaked) {
				// Resolved again: the report itself may have freed an object.
				Object *object = get_instance(id);
				if (object == nullptr) {
					continue;
				}
				const String extra = leak_detail_func != nullptr ? leak_detail_func(object) : String();
				print_line("Leaked instance: " + object->get_class() + ":" + String::num_uint64(uint64_t(id)) + extra);
			}
			print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
		}
		table_lock.lock();
	}
	if (object_slots != nullptr) {
		Memory::free_static(object_slots, false);
	}
	object_slots = nullptr;
	slot_count = 0;
	slot_max = 0;
	table_lock.unlock();
}

void ObjectDB::_validate() {
	// Checked on a copy taken under the lock, since a failed check reports and the report's
	// handlers may resolve identifiers. The copy is allocated without the lock held.
	LocalVector<ObjectSlot> slots;
	bool has_table = false;
	uint32_t count = 0;
	uint32_t max = 0;
	uint64_t counter = 0;
	while (true) {
		table_lock.lock();
		max = slot_max;
		table_lock.unlock();
		slots.resize(max);
		table_lock.lock();
		if (slot_max == max) {
			has_table = object_slots != nullptr;
			if (has_table && max > 0) {
				memcpy(static_cast<void *>(slots.ptr()), object_slots, sizeof(ObjectSlot) * max);
			}
			count = slot_count;
			counter = validator_counter;
			table_lock.unlock();
			break;
		}
		table_lock.unlock();
	}

	CRASH_COND_MSG(has_table != (max > 0), "ObjectDB: the table and its size disagree.");
	CRASH_COND_MSG(max > MAX_SLOTS || (max & (max - 1)) != 0, "ObjectDB: the table size is not a power of two within the slot limit.");
	CRASH_COND_MSG(count > max, "ObjectDB: more registered objects than slots.");
	CRASH_COND_MSG(counter > ObjectID::VALIDATOR_MASK, "ObjectDB: the validator counter has outgrown its bits.");

	uint32_t occupied = 0;
	for (uint32_t i = 0; i < max; i++) {
		const uint64_t validator = slots[i].word & ObjectID::VALIDATOR_MASK;
		if (validator == 0) {
			CRASH_COND_MSG(slots[i].object != nullptr || (slots[i].word & REF_COUNTED_FLAG) != 0, "ObjectDB: a free slot holds an object or a flag.");
			continue;
		}
		occupied++;
		const Object *object = slots[i].object;
		CRASH_COND_MSG(object == nullptr, "ObjectDB: a slot with a validator holds no object.");
		const bool counted = (slots[i].word & REF_COUNTED_FLAG) != 0;
		const ObjectID expected((validator << ObjectID::SLOT_BITS) | i | (counted ? ObjectID::REF_COUNTED_BIT : 0));
		CRASH_COND_MSG(object->get_instance_id() != expected, "ObjectDB: an object's identifier does not match its slot, validator and flag.");
		CRASH_COND_MSG(object->is_ref_counted() != counted, "ObjectDB: a slot's reference-counted flag does not match its object.");
	}
	CRASH_COND_MSG(occupied != count, "ObjectDB: the registered count does not match the occupied slots.");

	// Positions count to max - 1 list the free slots: as many as there are, each once.
	LocalVector<uint8_t> listed;
	listed.resize(max);
	for (uint32_t i = 0; i < max; i++) {
		listed[i] = 0;
	}
	for (uint32_t position = count; position < max; position++) {
		const uint32_t slot = next_free_of(slots[position].word);
		CRASH_COND_MSG(slot >= max, "ObjectDB: the free list names a slot beyond the table.");
		CRASH_COND_MSG((slots[slot].word & ObjectID::VALIDATOR_MASK) != 0, "ObjectDB: the free list names a slot in use.");
		CRASH_COND_MSG(listed[slot] != 0, "ObjectDB: the free list names a slot twice.");
		listed[slot] = 1;
	}
}

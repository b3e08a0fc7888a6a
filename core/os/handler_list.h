#pragma once
// The registration lists of error and print handlers: singly linked chains of entries that
// their registrants own, newest first, guarded by the engine-wide recursive lock.
//
// The lock is recursive and a walk reads an entry's next only after that entry's callback
// returned, so a callback may report, print or change the list on the same thread.

#include "core/os/global_lock.h"

// Unlinks p_entry and returns it; an entry that is not listed leaves the list unchanged
// and gives null. The entry's own next is left as it was.
template <typename Entry>
const Entry *handler_list_remove(Entry *&r_head, const Entry *p_entry) {
	const Entry *removed = nullptr;
	_global_lock();
	Entry *prev = nullptr;
	for (Entry *entry = r_head; entry != nullptr; entry = entry->next) {
		if (entry == p_entry) {
			if (prev) {
				prev->next = entry->next;
			} else {
				r_head = entry->next;
			}
			removed = entry;
			break;
		}
		prev = entry;
	}
	_global_unlock();
	return removed;
}

// Puts p_entry at the front of the list (moving it there when already listed).
template <typename Entry>
void handler_list_add(Entry *&r_head, Entry *p_entry) {
	_global_lock();
	handler_list_remove(r_head, p_entry); // Never listed twice.
	p_entry->next = r_head;
	r_head = p_entry;
	_global_unlock();
}

// Calls p_call(entry) for every entry, newest first, under the lock.
template <typename Entry, typename Call>
void handler_list_call(Entry *p_head, Call p_call) {
	_global_lock();
	for (Entry *entry = p_head; entry != nullptr; entry = entry->next) {
		p_call(entry);
	}
	_global_unlock();
}

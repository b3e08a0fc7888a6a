#pragma once

// Stable insertion sort of an intrusive doubly linked list (elements with `prev` and `next`),
// used by the insertion-ordered hash maps to reorder their iteration order without moving an
// element in memory. Each element moves back past the predecessors it is strictly less than,
// stopping at the first one it is not: equal elements, and elements the comparator cannot
// order (an int and a String key), keep their relative order, and stored dictionaries rely
// on exactly that result. The price is O(n^2) comparisons at worst.

// Sorts the list from r_head to r_tail by p_less(a, b) (a strictly before b), and updates
// both ends.
template <typename E, typename Less>
void sort_linked_list(E *&r_head, E *&r_tail, const Less &p_less) {
	if (r_head == nullptr) {
		return;
	}
	E *element = r_head->next;
	while (element != nullptr) {
		E *following = element->next;
		E *before = nullptr; // The earliest predecessor passed.
		for (E *walk = element->prev; walk != nullptr && p_less(element, walk); walk = walk->prev) {
			before = walk;
		}
		if (before != nullptr) {
			// Unlink the element (it has a predecessor, so it is not the head)...
			element->prev->next = element->next;
			if (element->next != nullptr) {
				element->next->prev = element->prev;
			} else {
				r_tail = element->prev;
			}
			// ...and link it back in just before the earliest predecessor it passed.
			element->prev = before->prev;
			element->next = before;
			if (before->prev != nullptr) {
				before->prev->next = element;
			} else {
				r_head = element;
			}
			before->prev = element;
		}
		element = following;
	}
}

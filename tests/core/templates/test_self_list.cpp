/*
 * Tests a linked list whose links are members of the listed objects, so an element can take itself
 * out without naming its list. The tests change a list, read it back through ids_of() and look up
 * refused calls in an ErrorCapture.
 */
#include "core/templates/self_list.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Item {
	int32_t id;
	SelfList<Item> link;
	explicit Item(int32_t p_id) :
		id(p_id), link(this) {}
};

std::vector<int32_t> ids_of(SelfList<Item>::List &p_list) {
	std::vector<int32_t> ids;
	const SelfList<Item> *previous = nullptr;
	for (SelfList<Item> *it = p_list.first(); it; it = it->next()) {
		// Checks the backward link at each step, since a walk along next() alone would miss a
		// broken prev().
		EXPECT_EQ(it->prev(), previous);
		ids.push_back(it->self()->id);
		previous = it;
	}
	return ids;
}

} // namespace

TEST(SelfList, LinksLiveInTheObjectsAndUnlinkThemselves) {
	SelfList<Item>::List list;
	Item a(1), b(2), c(3);
	list.add(&b.link);
	list.add(&a.link);
	list.add_last(&c.link);
	// add() puts an element in front and add_last() at the back, so b, then a, then c reads 1, 2,
	// 3.
	EXPECT_EQ(ids_of(list), (std::vector<int32_t>{ 1, 2, 3 }));
	EXPECT_TRUE(b.link.in_list());

	b.link.remove_from_list();
	EXPECT_FALSE(b.link.in_list());
	EXPECT_EQ(ids_of(list), (std::vector<int32_t>{ 1, 3 }));
	{
		Item d(4);
		list.add_last(&d.link);
		EXPECT_EQ(ids_of(list), (std::vector<int32_t>{ 1, 3, 4 }));
	}
	EXPECT_EQ(ids_of(list), (std::vector<int32_t>{ 1, 3 }));

	ErrorCapture capture;
	list.add(&a.link); // Already listed: refused.
	EXPECT_EQ(capture.last().error, "Condition \"p_elem->_root\" is true.");
	SelfList<Item>::List other;
	other.remove(&a.link);
	EXPECT_EQ(capture.last().error, "Condition \"p_elem->_root != this\" is true.");
	EXPECT_EQ(ids_of(list), (std::vector<int32_t>{ 1, 3 }));
	list.clear();
	EXPECT_TRUE(list.is_empty());
	EXPECT_FALSE(a.link.in_list());
}

TEST(SelfList, AListDestroyedWithElementsUnlinksThem) {
	ErrorCapture capture;
	Item a(1);
	{
		SelfList<Item>::List list;
		list.add(&a.link);
	}
	// The dying list reports the element it still holds, once.
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(a.link.in_list()); // Its destructor must not reach the dead list.
}

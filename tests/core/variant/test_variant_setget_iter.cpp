// Iteration (ranges, characters, elements, keys, objects without the protocol) and
// duplication (containers copied, packed arrays detached, objects shared).

#include "core/variant/variant_setget.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/object.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace variant_setget_iter_test {
namespace {

// The elements a full walk gives; r_valid_at_start is the valid flag of iter_init.
std::vector<Variant> iter_walk(const Variant &p_value, bool *r_valid_at_start = nullptr, Variant *r_iter = nullptr) {
	std::vector<Variant> elements;
	// A recognisable start value lets the caller see whether iter_init wrote to the iterator.
	Variant iter = Variant("untouched");
	bool valid = false;
	bool more = p_value.iter_init(iter, valid);
	// Saved before the loop, because iter_get and iter_next overwrite the same flag.
	if (r_valid_at_start != nullptr) {
		*r_valid_at_start = valid;
	}
	// The cap ends the test with a wrong element count, instead of a hang, if an iterator fails to
	// finish.
	while (more && elements.size() < 100) {
		elements.push_back(p_value.iter_get(iter, valid));
		EXPECT_TRUE(valid);
		more = p_value.iter_next(iter, valid);
	}
	if (r_iter != nullptr) {
		*r_iter = iter;
	}
	return elements;
}

TEST(VariantSetgetIter, EveryIterableTypeWalksItsElements) {
	PackedByteArray bytes;
	bytes.push_back(200);
	bytes.push_back(7);
	struct Case {
		Variant value;
		std::vector<Variant> elements;
	};
	// Two components are a start and an excluded end, and a third is the step: (10, 0, -3) gives
	// 10, 7, 4, 1. A step of zero, a step away from the end, or equal bounds give an empty walk.
	// Integer ranges give ints and float ranges give floats, so 2.5 walks 0.0, 1.0, 2.0.
	const Case cases[] = {
		{ 3, { int64_t(0), int64_t(1), int64_t(2) } },
		{ -2, {} },
		{ 2.5, { 0.0, 1.0, 2.0 } },
		{ 0.5, { 0.0 } },
		{ Vector2i(2, 5), { int64_t(2), int64_t(3), int64_t(4) } },
		{ Vector2(0.5, 3.0), { 0.5, 1.5, 2.5 } },
		{ Vector3(0, 10, 3), { 0.0, 3.0, 6.0, 9.0 } },
		{ Vector3i(10, 0, -3), { int64_t(10), int64_t(7), int64_t(4), int64_t(1) } },
		{ Vector3i(0, 5, -1), {} },
		{ Vector3i(5, 5, 1), {} },
		{ Vector3i(0, 5, 0), {} },
		{ "ab", { "a", "b" } },
		{ container_test::make_array({ 1, "x" }), { 1, "x" } },
		{ container_test::make_dictionary({ { "k", 1 }, { 2, 3 } }), { "k", 2 } },
		{ bytes, { int64_t(200), int64_t(7) } },
		{ Dictionary(), {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.value.get_type()).utf8().get_data() + std::string(" ") + String(c.value).utf8().get_data());
		bool valid = false;
		const std::vector<Variant> elements = iter_walk(c.value, &valid);
		// An empty walk is still a valid one; valid turns false for values that cannot be
		// iterated.
		EXPECT_TRUE(valid);
		ASSERT_EQ(elements.size(), c.elements.size());
		for (size_t i = 0; i < elements.size(); i++) {
			// The type is compared separately, so an int range that hands out floats is caught
			// whatever equality makes of 1 and 1.0.
			EXPECT_EQ(elements[i].get_type(), c.elements[i].get_type());
			EXPECT_EQ(elements[i], c.elements[i]);
		}
	}
	// An empty value leaves a String or container iterator as it was; a number sets it.
	Variant iter;
	iter_walk(String(), nullptr, &iter);
	EXPECT_EQ(iter, Variant("untouched"));
	iter_walk(0, nullptr, &iter);
	EXPECT_EQ(iter, Variant(int64_t(0)));
}

// Walks its iterator from 0 up to `limit` in steps of 2 and hands out ten times the iterator;
// with `drop` set, _iter_init empties the state array instead.
class IterStepper : public Object {
	VXCLASS(IterStepper, Object);

protected:
	static void _bind_methods();

public:
	int64_t limit = 5;
	bool drop = false;

	// The state Array is shared with the caller, so writing element 0 is how the iterator gets
	// back to it. The element must already exist, as nothing here resizes the array.
	bool iter_start(Array p_state) {
		if (drop) {
			p_state.clear();
			// Claims there is a first element although the state is now empty, so the caller
			// cannot rely on the returned bool alone.
			return true;
		}
		p_state[0] = 0;
		return limit > 0;
	}
	bool iter_step(Array p_state) {
		const int64_t next = int64_t(p_state[0]) + 2;
		p_state[0] = next;
		return next < limit;
	}
	// Receives the iterator itself, not the state array the other two work on.
	int64_t iter_value(int64_t p_iter) const { return p_iter * 10; }
};

void IterStepper::_bind_methods() {
	// Iteration finds these methods under the bound names, so the names here must stay as they are
	// while the C++ ones may differ.
	ClassDB::bind_method("_iter_init", &IterStepper::iter_start);
	ClassDB::bind_method("_iter_next", &IterStepper::iter_step);
	ClassDB::bind_method("_iter_get", &IterStepper::iter_value);
}

// With limit 5 the iterator takes 0, 2 and 4, giving 0, 20 and 40; the next step reaches 6 and
// ends the walk.
TEST(VariantSetgetIter, ObjectsIterateThroughTheirMethods) {
	IterStepper *stepper = memnew(IterStepper);
	const Variant holder = stepper;
	const std::vector<Variant> elements = iter_walk(holder);
	const std::vector<Variant> expected = { int64_t(0), int64_t(20), int64_t(40) };
	EXPECT_EQ(elements, expected);

	stepper->drop = true;
	bool valid = true;
	Variant iter = 7;
	// iter_start returned true, but with the state array emptied there is no iterator to read
	// back, so the start counts as failed.
	EXPECT_FALSE(holder.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(iter, Variant(7)); // Unchanged.
	memdelete(stepper);
}

TEST(VariantSetgetIter, WhatCannotBeIteratedSaysSo) {
	bool valid = true;
	Variant iter;
	EXPECT_FALSE(Variant(true).iter_init(iter, valid));
	EXPECT_FALSE(valid);
	EXPECT_FALSE(Variant(Rect2()).iter_next(iter, valid));
	EXPECT_FALSE(valid);

	// An object without the iteration methods, then a freed one.
	Object *object = memnew(Object);
	Variant holder = object;
	EXPECT_FALSE(holder.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(holder.iter_get(iter, valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	memdelete(object);
	// holder outlives the object on purpose: the iteration call has to notice that the object is
	// gone instead of calling into it.
	EXPECT_FALSE(holder.iter_next(iter, valid));
	EXPECT_FALSE(valid);

	// An iterator that no longer designates an element reads nothing outside the value.
	const Variant array = container_test::make_array({ 1 });
	for (const Variant &base : { array, Variant("a"), Variant(PackedInt32Array()) }) {
		// 1 is the first index past a single element, and -1 does not wrap here as it does in
		// get_indexed. 2^40 would become 0, a real element, if it were cut to 32 bits.
		for (const Variant &bad : { Variant(int64_t(1)), Variant(int64_t(-1)), Variant(int64_t(1) << 40) }) {
			valid = true;
			EXPECT_EQ(base.iter_get(bad, valid).get_type(), Variant::NIL);
			EXPECT_FALSE(valid);
		}
	}
}

TEST(VariantSetgetIter, DuplicationDetachesContainersButSharesObjects) {
	Object *object = memnew(Object);
	const Dictionary inner = container_test::make_dictionary({ { "o", object } });
	const Array outer = container_test::make_array({ inner });
	const Variant source = outer;

	const Variant shallow = source.duplicate();
	const Variant deep = source.duplicate(true);
	EXPECT_FALSE(shallow.identity_compare(source));
	// A shallow copy has a new outer Array but holds the very same inner Dictionary.
	EXPECT_TRUE((*VariantInternal::get_array(&shallow))[0].identity_compare(inner));
	const Variant deep_inner = (*VariantInternal::get_array(&deep))[0];
	EXPECT_FALSE(deep_inner.identity_compare(inner));
	EXPECT_EQ(deep_inner, Variant(inner));
	// Even the deep copy stops at objects: the copied Dictionary points to the same instance.
	EXPECT_EQ(VariantInternal::get_dictionary(&deep_inner)->get_valid("o").get_live_object(), object);

	PackedInt32Array ints;
	ints.push_back(1);
	const Variant packed = ints;
	Variant copy = packed.duplicate();
	bool valid = false;
	bool oob = false;
	// The write goes to the duplicate; neither the Variant it came from nor the original array may
	// change.
	copy.set_indexed(0, 5, valid, oob);
	EXPECT_EQ(ints[0], 1);
	EXPECT_EQ((*VariantInternal::get_packed_array<int32_t>(&packed))[0], 1);
	EXPECT_FALSE(copy.identity_compare(packed));
	const Variant same = Variant(object).duplicate(true);
	EXPECT_EQ(same.get_live_object(), object);
	memdelete(object);

	// Nesting past 100 levels is cut with one report.
	Array top;
	// level is a second handle on the same Array, so pushing through it extends the chain under
	// top. After 101 rounds the chain runs from level 0 to level 101.
	Array level = top;
	for (int i = 0; i < 101; i++) {
		Array next;
		level.push_back(next);
		level = next;
	}
	ErrorCapture errors;
	Variant copied = Variant(top).duplicate(true);
	EXPECT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Max recursion reached");
	Array walk = copied;
	// A hundred steps down from level 0 arrive at level 100.
	for (int i = 0; i < 100; i++) {
		ASSERT_EQ(walk.size(), 1);
		walk = walk[0];
	}
	ASSERT_EQ(walk.size(), 1); // Level 100 is copied, holding an empty array for level 101.
	EXPECT_TRUE(Array(walk[0]).is_empty());
}

} // namespace
} // namespace variant_setget_iter_test

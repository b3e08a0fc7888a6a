/*
 * Exercises a seedable random generator both as a native object and through the class database.
 * Once a seed or state is set, the draws are fully determined, so most checks compare exact
 * values, or compare states to see whether a call consumed a draw. Each draw continues from the
 * state the previous one left, so reordering calls changes the expected results. ErrorCapture
 * records the reports that failing calls make, and must be cleared before a later count can be
 * read from zero.
 */
#include "core/math/random_number_generator.h"

#include "core/object/class_db.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RandomNumberGenerator, StartsFromTheClockAndReseeds) {
	RandomNumberGenerator a;
	EXPECT_NE(a.get_seed(), RandomPCG::DEFAULT_SEED);
	// Seeding a plain RandomPCG with the reported seed must give the same state, so construction
	// may not take a draw after seeding.
	RandomPCG reference(a.get_seed());
	EXPECT_EQ(a.get_state(), reference.get_state());

	a.set_seed(12345);
	EXPECT_EQ(a.get_seed(), 12345u);
	EXPECT_EQ(a.randi(), 1321476956u);
	EXPECT_EQ(a.randi(), 17539747u);
	EXPECT_EQ(a.randi(), 3348728241u);

	const uint64_t seed = a.get_seed();
	a.randomize();
	EXPECT_NE(a.get_seed(), seed);
}

TEST(RandomNumberGenerator, StateResumesASequence) {
	RandomNumberGenerator rng;
	rng.set_seed(99);
	rng.randf();
	// Saved after one draw, so restoring it differs from merely seeding with 99 again.
	const uint64_t saved = rng.get_state();
	const float first = rng.randf();
	const int32_t second = rng.randi_range(-50, 50);
	const float third = rng.randfn();
	rng.set_state(saved);
	EXPECT_EQ(rng.get_state(), saved);
	// Restoring a state leaves the reported seed alone: it is still the 99 set above.
	EXPECT_EQ(rng.get_seed(), 99u);
	EXPECT_BITS(rng.randf(), first);
	EXPECT_EQ(rng.randi_range(-50, 50), second);
	// The earlier call without arguments must equal mean 0 and deviation 1 spelled out.
	EXPECT_BITS(rng.randfn(0.0f, 1.0f), third);
}

TEST(RandomNumberGenerator, Ranges) {
	RandomNumberGenerator rng;
	rng.set_seed(4);
	const uint64_t state = rng.get_state();
	// Equal integer ends return without drawing, while the equal float range below still advances
	// the state.
	EXPECT_EQ(rng.randi_range(5, 5), 5);
	EXPECT_EQ(rng.get_state(), state);
	EXPECT_BITS(rng.randf_range(1.0f, 1.0f), 1.0f);
	EXPECT_NE(rng.get_state(), state);
	for (int i = 0; i < 200; i++) {
		const int32_t value = rng.randi_range(10, 1);
		ASSERT_GE(value, 1);
		ASSERT_LE(value, 10);
	}
}

TEST(RandomNumberGenerator, WeightedPicks) {
	RandomNumberGenerator rng;
	ErrorCapture capture;
	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.rand_weighted(PackedFloat32Array()), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
	EXPECT_EQ(capture.last().message, "Weights array is empty.");
	EXPECT_EQ(rng.get_state(), state);

	capture.clear();
	PackedFloat32Array weights;
	weights.push_back(0);
	weights.push_back(0);
	// A total weight of zero gives -1 but, unlike the empty array, no error report; the final
	// count checks this.
	EXPECT_EQ(rng.rand_weighted(weights), -1);
	weights.set(1, 2);
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(rng.rand_weighted(weights), 1);
	}
	EXPECT_EQ(capture.count(), 0u);
}

} // namespace

TEST(RandomNumberGenerator, ScriptsReachItThroughTheClassDatabase) {
	// Registration has to come first, because instantiate finds the class by its name.
	ClassDB::register_class<RandomNumberGenerator>();
	Ref<RandomNumberGenerator> rng(Object::cast_to<RandomNumberGenerator>(ClassDB::instantiate("RandomNumberGenerator")));
	ASSERT_TRUE(rng.is_valid());

	// The methods in registration order, by name only.
	List<MethodInfo> methods;
	ClassDB::get_method_list("RandomNumberGenerator", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(method.name.utf8().get_data());
	}
	const std::vector<std::string> expected = { "set_seed", "get_seed", "set_state", "get_state", "randi", "randf",
		"randfn", "randf_range", "randi_range", "rand_weighted", "randomize" };
	EXPECT_EQ(names, expected);

	// Properties set and read through the object model drive the same sequence as the native calls.
	rng->set("seed", int64_t(12345));
	RandomNumberGenerator native;
	native.set_seed(12345);
	Callable::CallError error;
	const Variant drawn = rng->callp("randi", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(drawn), int64_t(native.randi()));
	EXPECT_EQ(int64_t(rng->get("seed")), 12345);

	bool valid = false;
	// The registered default is a fixed 0, not the varying seed that a new instance starts with.
	EXPECT_EQ(int64_t(ClassDB::get_property_default_value("RandomNumberGenerator", "seed", &valid)), 0);
	EXPECT_TRUE(valid);
}

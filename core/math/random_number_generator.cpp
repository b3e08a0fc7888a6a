// RandomNumberGenerator: everything forwards to RandomPCG; this file also holds the
// class-database binding.

#include "core/math/random_number_generator.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

RandomNumberGenerator::RandomNumberGenerator() {
	// Starts from the default seed, then moves to a clock-dependent one mixed with it.
	random_pcg.randomize();
}

int64_t RandomNumberGenerator::rand_weighted(const PackedFloat32Array &p_weights) {
	return random_pcg.rand_weighted(p_weights.ptr(), p_weights.size());
}

void RandomNumberGenerator::_bind_methods() {
	ClassDB::bind_method("set_seed", &RandomNumberGenerator::set_seed);
	ClassDB::bind_method("get_seed", &RandomNumberGenerator::get_seed);
	ClassDB::bind_method("set_state", &RandomNumberGenerator::set_state);
	ClassDB::bind_method("get_state", &RandomNumberGenerator::get_state);
	ClassDB::bind_method("randi", &RandomNumberGenerator::randi);
	ClassDB::bind_method("randf", &RandomNumberGenerator::randf);
	ClassDB::bind_method("randfn", &RandomNumberGenerator::randfn, 0.0f, 1.0f);
	ClassDB::bind_method("randf_range", &RandomNumberGenerator::randf_range);
	ClassDB::bind_method("randi_range", &RandomNumberGenerator::randi_range);
	ClassDB::bind_method("rand_weighted", &RandomNumberGenerator::rand_weighted);
	ClassDB::bind_method("randomize", &RandomNumberGenerator::randomize);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "seed"), "set_seed", "get_seed");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "state"), "set_state", "get_state");
	// The recorded default is 0, although a new generator starts from a clock-dependent seed.
	ClassDB::set_property_default_value(get_class_static(), "seed", int64_t(0));
	ClassDB::set_property_default_value(get_class_static(), "state", int64_t(0));
}

// The constant-call classification of the utility functions; see variant_utility_const.h.
// Kept beside the registry's families (variant_utility_math.cpp, variant_utility_general.cpp)
// and in their order; a function added there belongs here too.

#include "core/variant/variant_utility_const.h"

#include "core/string/string_name.h"

#include <cstring>

namespace {

struct UtilityConstnessEntry {
	const char *name;
	bool allowed;
};

constexpr bool ALLOW = true;
constexpr bool REFUSE = false;

const UtilityConstnessEntry utility_constness[] = {
	// Math and interpolation: functions of their arguments only.
	{ "sin", ALLOW },
	{ "cos", ALLOW },
	{ "tan", ALLOW },
	{ "sinh", ALLOW },
	{ "cosh", ALLOW },
	{ "tanh", ALLOW },
	{ "asin", ALLOW },
	{ "acos", ALLOW },
	{ "atan", ALLOW },
	{ "atan2", ALLOW },
	{ "asinh", ALLOW },
	{ "acosh", ALLOW },
	{ "atanh", ALLOW },
	{ "sqrt", ALLOW },
	{ "fmod", ALLOW },
	{ "fposmod", ALLOW },
	{ "posmod", ALLOW },
	{ "floor", ALLOW },
	{ "floorf", ALLOW },
	{ "floori", ALLOW },
	{ "ceil", ALLOW },
	{ "ceilf", ALLOW },
	{ "ceili", ALLOW },
	{ "round", ALLOW },
	{ "roundf", ALLOW },
	{ "roundi", ALLOW },
	{ "abs", ALLOW },
	{ "absf", ALLOW },
	{ "absi", ALLOW },
	{ "sign", ALLOW },
	{ "signf", ALLOW },
	{ "signi", ALLOW },
	{ "snapped", ALLOW },
	{ "snappedf", ALLOW },
	{ "snappedi", ALLOW },
	{ "pow", ALLOW },
	{ "log", ALLOW },
	{ "exp", ALLOW },
	{ "is_nan", ALLOW },
	{ "is_inf", ALLOW },
	{ "is_equal_approx", ALLOW },
	{ "is_zero_approx", ALLOW },
	{ "is_finite", ALLOW },
	{ "ease", ALLOW },
	{ "step_decimals", ALLOW },
	{ "lerp", ALLOW },
	{ "lerpf", ALLOW },
	{ "cubic_interpolate", ALLOW },
	{ "cubic_interpolate_angle", ALLOW },
	{ "cubic_interpolate_in_time", ALLOW },
	{ "cubic_interpolate_angle_in_time", ALLOW },
	{ "bezier_interpolate", ALLOW },
	{ "bezier_derivative", ALLOW },
	{ "angle_difference", ALLOW },
	{ "lerp_angle", ALLOW },
	{ "inverse_lerp", ALLOW },
	{ "remap", ALLOW },
	{ "smoothstep", ALLOW },
	{ "move_toward", ALLOW },
	{ "rotate_toward", ALLOW },
	{ "deg_to_rad", ALLOW },
	{ "rad_to_deg", ALLOW },
	{ "linear_to_db", ALLOW },
	{ "db_to_linear", ALLOW },
	{ "wrap", ALLOW },
	{ "wrapi", ALLOW },
	{ "wrapf", ALLOW },
	{ "max", ALLOW },
	{ "maxi", ALLOW },
	{ "maxf", ALLOW },
	{ "min", ALLOW },
	{ "mini", ALLOW },
	{ "minf", ALLOW },
	{ "clamp", ALLOW },
	{ "clampi", ALLOW },
	{ "clampf", ALLOW },
	{ "nearest_po2", ALLOW },
	{ "pingpong", ALLOW },

	// Random numbers: all but one read and advance the process-wide generator.
	{ "randomize", REFUSE },
	{ "randi", REFUSE },
	{ "randf", REFUSE },
	{ "randi_range", REFUSE },
	{ "randf_range", REFUSE },
	{ "randfn", REFUSE },
	{ "seed", REFUSE },
	{ "rand_from_seed", ALLOW }, // A function of the seed it is given; no shared state.

	// General.
	{ "weakref", REFUSE }, // Builds an object.
	{ "typeof", ALLOW },
	{ "type_convert", ALLOW },
	{ "str", ALLOW },
	{ "error_string", ALLOW },
	{ "type_string", ALLOW },
	{ "print", REFUSE },
	{ "print_rich", REFUSE },
	{ "printerr", REFUSE },
	{ "printt", REFUSE },
	{ "prints", REFUSE },
	{ "printraw", REFUSE },
	{ "print_verbose", REFUSE },
	{ "push_error", REFUSE },
	{ "push_warning", REFUSE },
	// The text form writes objects out property by property, and reads them back by
	// instantiating classes.
	{ "var_to_str", REFUSE },
	{ "str_to_var", REFUSE },
	// Without objects, the binary form is a conversion of plain values.
	{ "var_to_bytes", ALLOW },
	{ "bytes_to_var", ALLOW },
	{ "var_to_bytes_with_objects", REFUSE },
	{ "bytes_to_var_with_objects", REFUSE },
	{ "hash", ALLOW },
	{ "instance_from_id", REFUSE },
	{ "is_instance_id_valid", REFUSE },
	{ "is_instance_valid", REFUSE },
	{ "rid_allocate_id", REFUSE }, // Advances a process-wide counter.
	{ "rid_from_int64", ALLOW },
	{ "is_same", ALLOW },
};

constexpr int32_t UTILITY_CONSTNESS_COUNT = int32_t(sizeof(utility_constness) / sizeof(utility_constness[0]));

} // namespace

UtilityConstness get_utility_function_constness(const StringName &p_name) {
	const String name = p_name;
	const CharString ascii = name.utf8();
	for (const UtilityConstnessEntry &entry : utility_constness) {
		if (strcmp(entry.name, ascii.get_data()) == 0) {
			return entry.allowed ? UtilityConstness::ALLOWED : UtilityConstness::REFUSED;
		}
	}
	return UtilityConstness::UNCLASSIFIED;
}

bool is_utility_function_allowed_in_const_calls(const StringName &p_name) {
	return get_utility_function_constness(p_name) == UtilityConstness::ALLOWED;
}

int32_t get_utility_constness_table_size() {
	return UTILITY_CONSTNESS_COUNT;
}

const char *get_utility_constness_table_name(int32_t p_index) {
	if (p_index < 0 || p_index >= UTILITY_CONSTNESS_COUNT) {
		return nullptr;
	}
	return utility_constness[p_index].name;
}

#pragma once
// The script-overridable cost callbacks of the A* classes (`_estimate_cost`,
// `_compute_cost`): how a call reaches an override before the built-in cost runs.
//
// A call asks the attached script instance first, by name; a call that comes back without
// a call error is the answer. Then a native extension class's implementation, looked up
// once per object and callback and remembered (a missing one too). Only when neither
// answers does the class's own cost run. The callbacks are reached by name alone: they are
// not registered among the class's methods.

#include "core/string/string_name.h"

class Object;
class Variant;

namespace a_star_internal {

// One callback's per-object state.
struct AStarCostCallback {
	StringName name;
	bool looked_up = false;				// The extension class was asked on this object.
	void *extension_function = nullptr; // Its answer: null for no implementation.

	explicit AStarCostCallback(const char *p_name) :
		name(p_name) {}
};

// Offers a cost to p_owner's overrides; true, with the cost in r_cost, when one answered.
bool a_star_call_override(const Object *p_owner, AStarCostCallback &p_callback, const Variant &p_from, const Variant &p_to, float &r_cost);

} // namespace a_star_internal

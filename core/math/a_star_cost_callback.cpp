// The override order of the A* cost callbacks; see the header.

#include "core/math/a_star_cost_callback.h"

#include "core/object/object.h"
#include "core/object/script_instance.h"

bool a_star_internal::a_star_call_override(const Object *p_owner, AStarCostCallback &p_callback, const Variant &p_from, const Variant &p_to, float &r_cost) {
	ScriptInstance *instance = p_owner->get_script_instance();
	if (instance != nullptr) {
		const Variant *args[2] = { &p_from, &p_to };
		Callable::CallError error;
		const Variant result = instance->callp(p_callback.name, args, 2, error);
		// Any call error (no such method, wrong arguments) leaves the cost to the next in line.
		if (error.error == Callable::CallError::CALL_OK) {
			r_cost = float(double(result));
			return true;
		}
	}

	// Native extension classes attach their implementation here, looked up by name and the
	// callback's signature hash, once they exist; until then the answer is "none", and it is
	// remembered like any other.
	if (!p_callback.looked_up) {
		p_callback.extension_function = nullptr;
		p_callback.looked_up = true;
	}
	return false;
}

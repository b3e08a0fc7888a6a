#pragma once
// A stand-in script for the A* tests: attached to a graph or grid, it answers the cost
// callbacks by name with test-given bodies and counts the calls, the way a script language
// would route `_compute_cost` and `_estimate_cost` to script code.

#include "core/object/placeholder_script_instance.h"
#include "core/object/script.h"
#include "core/object/script_instance.h"
#include "tests/test_host/stub_script.h"
#include "tests/test_host/stub_script_instance.h"
#include "tests/test_host/text_helpers.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace a_star_test {

// The running instance: `methods` maps a callback name to its body; a body that sets
// `fail` makes the call report a call error, as a failing script method would.
class CostInstance : public StubScriptInstance {
public:
	using Body = std::function<Variant(const Variant &p_from, const Variant &p_to, bool &r_fail)>;

	std::map<std::string, Body> methods;
	std::map<std::string, int> calls; // Calls per name, answered or not.
	std::vector<std::string> log;	  // Call names in order.

	bool has_method(const StringName &p_method) const override { return methods.count(text(p_method)) > 0; }
	Variant callp(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) override {
		const std::string name = text(p_method);
		calls[name]++;
		log.push_back(name);
		auto found = methods.find(name);
		if (found == methods.end() || p_argcount != 2) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return Variant();
		}
		bool fail = false;
		const Variant result = found->second(*p_args[0], *p_args[1], fail);
		r_error.error = fail ? Callable::CallError::CALL_ERROR_INVALID_ARGUMENT : Callable::CallError::CALL_OK;
		return result;
	}
};

// Attaches a new cost script to p_object; the object owns the returned instance.
inline CostInstance *attach_cost_script(Object *p_object) {
	CostInstance *instance = memnew(CostInstance);
	StubScript *script = memnew(StubScript);
	script->instance_base_type = "RefCounted";
	instance->script = Ref<Script>(script);
	p_object->set_script_instance(instance);
	return instance;
}

} // namespace a_star_test

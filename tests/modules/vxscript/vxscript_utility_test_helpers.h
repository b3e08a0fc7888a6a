#pragma once
// Shared by the utility-function tests: a registry filled for the length of one test, and a
// call of one function by name that returns both channels, the result and the call error.

#include "modules/vxscript/vxscript_utility_functions.h"

#include <gtest/gtest.h>

#include <vector>

namespace vxscript_test {

class UtilityRegistryTest : public testing::Test {
protected:
	void SetUp() override { VXScriptUtilityFunctions::register_functions(); }
	void TearDown() override { VXScriptUtilityFunctions::unregister_functions(); }
};

struct UtilityOutcome {
	Variant result;
	Callable::CallError error;
};

// Calls the registered function with the error reset, as the interpreter does; p_result is
// what the result slot holds before the call.
inline UtilityOutcome call_utility(const char *p_name, const std::vector<Variant> &p_args, const Variant &p_result = Variant()) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	UtilityOutcome outcome;
	outcome.result = p_result;
	VXScriptUtilityFunctions::UtilityFunctionPtr function = VXScriptUtilityFunctions::get_function(p_name);
	if (function != nullptr) {
		function(&outcome.result, pointers.data(), int(pointers.size()), outcome.error);
	}
	return outcome;
}

} // namespace vxscript_test

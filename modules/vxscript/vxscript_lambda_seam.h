#pragma once
// How the interpreter turns a lambda expression into a Callable without knowing the callable
// classes: the first VXScript made installs the two factories of vxscript_lambda_callable.h,
// and the create-lambda instructions call them. While none is installed those instructions stop the
// run with a runtime error, so a lambda never silently becomes a null Callable.
//
// The factories are written during start-up and read without a lock.

#include "core/templates/vector.h"
#include "core/variant/callable.h"

class Object;
class VXScriptFunction;
class VXScriptRuntimeClass;

class VXScriptLambdaSeam {
public:
	// A lambda that runs without an instance: the defining script, the lambda's function and
	// the captured values in capture order.
	typedef Callable (*CreateLambda)(VXScriptRuntimeClass *p_script, VXScriptFunction *p_function, const Vector<Variant> &p_captures);
	// A lambda that runs on p_owner's script instance. A reference-counted owner is kept alive
	// by the callable; any other owner is held by its id and may be freed first.
	typedef Callable (*CreateSelfLambda)(Object *p_owner, VXScriptFunction *p_function, const Vector<Variant> &p_captures);

	static CreateLambda create_lambda;
	static CreateSelfLambda create_self_lambda;
};

// The lambda factories, empty until the language installs its lambda callables.

#include "modules/vxscript/vxscript_lambda_seam.h"

VXScriptLambdaSeam::CreateLambda VXScriptLambdaSeam::create_lambda = nullptr;
VXScriptLambdaSeam::CreateSelfLambda VXScriptLambdaSeam::create_self_lambda = nullptr;

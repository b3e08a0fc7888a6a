#pragma once
// The bcdec module: fills Image's BC and BPTC decompression hooks at the scene level. The
// hooks hold no state and stay set after shutdown.

#include "modules/register_module_types.h"

void initialize_bcdec_module(ModuleInitializationLevel p_level);
void uninitialize_bcdec_module(ModuleInitializationLevel p_level);

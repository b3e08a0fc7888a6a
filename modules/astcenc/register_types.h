#pragma once
// The astcenc module: fills Image's ASTC decompression hook at the scene level (it installs
// no compressor). The hook holds no state and stays set after shutdown.

#include "modules/register_module_types.h"

void initialize_astcenc_module(ModuleInitializationLevel p_level);
void uninitialize_astcenc_module(ModuleInitializationLevel p_level);

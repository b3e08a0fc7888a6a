#pragma once
// The KTX module: the ".ktx" and ".ktx2" texture resource loader, which also fills Image's
// KTX buffer hook. Registered at the scene level, removed at the same level on shutdown.

#include "modules/register_module_types.h"

void initialize_ktx_module(ModuleInitializationLevel p_level);
void uninitialize_ktx_module(ModuleInitializationLevel p_level);

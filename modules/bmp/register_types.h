#pragma once
// The BMP module: the ".bmp" image loader, which also fills Image's BMP buffer hook.
// Registered at the scene level, removed at the same level on shutdown.

#include "modules/register_module_types.h"

void initialize_bmp_module(ModuleInitializationLevel p_level);
void uninitialize_bmp_module(ModuleInitializationLevel p_level);

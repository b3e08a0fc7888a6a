#pragma once
// The TGA module: the ".tga" image loader, which also fills Image's TGA buffer hook.
// Registered at the scene level, removed at the same level on shutdown.

#include "modules/register_module_types.h"

void initialize_tga_module(ModuleInitializationLevel p_level);
void uninitialize_tga_module(ModuleInitializationLevel p_level);

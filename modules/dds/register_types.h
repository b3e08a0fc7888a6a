#pragma once
// The DDS module: the ".dds" texture resource loader. Registered at the scene level,
// removed at the same level on shutdown.

#include "modules/register_module_types.h"

void initialize_dds_module(ModuleInitializationLevel p_level);
void uninitialize_dds_module(ModuleInitializationLevel p_level);

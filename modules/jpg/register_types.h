#pragma once
// The JPEG module: the ".jpg"/".jpeg" image loader, which also fills Image's JPEG load and
// save hooks. Registered at the scene level, removed at the same level on shutdown.

#include "modules/register_module_types.h"

void initialize_jpg_module(ModuleInitializationLevel p_level);
void uninitialize_jpg_module(ModuleInitializationLevel p_level);

#pragma once
// The WebP module: the ".webp" image loader and the WebP saver, which also fill Image's
// WebP hooks. Registered at the scene level, removed at the same level on shutdown.

#include "modules/register_module_types.h"

void initialize_webp_module(ModuleInitializationLevel p_level);
void uninitialize_webp_module(ModuleInitializationLevel p_level);

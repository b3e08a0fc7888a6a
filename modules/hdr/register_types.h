#pragma once
// The HDR module: the ".hdr" (Radiance RGBE) image loader. Registered at the scene level,
// removed at the same level on shutdown. It installs no Image hook: HDR pictures are read
// from files only.

#include "modules/register_module_types.h"

void initialize_hdr_module(ModuleInitializationLevel p_level);
void uninitialize_hdr_module(ModuleInitializationLevel p_level);

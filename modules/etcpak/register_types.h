#pragma once
// The etcpak module: fills Image's ETC1 and ETC2 decompression hooks at the scene level. The
// hooks hold no state and stay set after shutdown.

#include "modules/register_module_types.h"

void initialize_etcpak_module(ModuleInitializationLevel p_level);
void uninitialize_etcpak_module(ModuleInitializationLevel p_level);

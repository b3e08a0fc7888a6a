#pragma once
// The script language module. Today it holds the language's tokenizers (source text and
// compiled token streams), which need no registration; the language itself registers here
// once it can run scripts.

#include "modules/register_module_types.h"

void initialize_vxscript_module(ModuleInitializationLevel p_level);
void uninitialize_vxscript_module(ModuleInitializationLevel p_level);

#pragma once
// The script language module: at the servers level it registers the script class, creates
// the language and registers it with the script server, and takes both down again at the
// same level on shutdown.

#include "modules/register_module_types.h"

void initialize_vxscript_module(ModuleInitializationLevel p_level);
void uninitialize_vxscript_module(ModuleInitializationLevel p_level);

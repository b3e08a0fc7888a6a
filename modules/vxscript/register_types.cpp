// The script language module's registration. The tokenizers are plain classes used by the
// parser that comes with the language, so there is nothing to register yet.

#include "modules/vxscript/register_types.h"

void initialize_vxscript_module(ModuleInitializationLevel p_level) {
	(void)p_level;
}

void uninitialize_vxscript_module(ModuleInitializationLevel p_level) {
	(void)p_level;
}

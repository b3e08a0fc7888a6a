// The script language module's registration. The tokenizers and the parser are plain classes
// with nothing to register yet; the parser's annotation registry fills itself on first use
// and holds StringNames, so it is emptied at shutdown before the name table goes away.

#include "modules/vxscript/register_types.h"

#include "modules/vxscript/vxscript_parser.h"

void initialize_vxscript_module(ModuleInitializationLevel p_level) {
	(void)p_level;
}

void uninitialize_vxscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	VXScriptParser::clear_annotation_registry();
}

// The script language module's registration. The script classes are registered with the
// servers, before start-up seals the class database (a class first met after that is
// refused). The parser's annotation registry fills itself on first use and holds
// StringNames, so it is emptied at shutdown before the name table goes away.

#include "modules/vxscript/register_types.h"

#include "core/object/class_db.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_native_class.h"
#include "modules/vxscript/vxscript_parser.h"

void initialize_vxscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ClassDB::register_class<VXScript>();
	ClassDB::register_class<VXScriptNativeClass>();
	ClassDB::register_class<VXScriptFunctionState>();
}

void uninitialize_vxscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	VXScriptParser::clear_annotation_registry();
}

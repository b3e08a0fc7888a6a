// The script language module's registration. Everything happens at the servers level: the
// script classes are registered before start-up seals the class database (a class first
// met after that is refused), and the language exists before the script server initialises
// its languages. Shutdown undoes it in the opposite order of need: the language leaves the
// script server before it is deleted, and the parser's annotation registry, which holds
// StringNames, is emptied before the name table goes away.
//
// The module owns the language object. The resource loader and saver, the script cache and
// the utility function registry are created and freed at the marked places below.

#include "modules/vxscript/register_types.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_language.h"
#include "modules/vxscript/vxscript_native_class.h"
#include "modules/vxscript/vxscript_parser.h"

namespace {

VXScriptLanguage *script_language_vx = nullptr;

} // namespace

void initialize_vxscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ClassDB::register_class<VXScript>();
	ClassDB::register_class<VXScriptNativeClass>();
	ClassDB::register_class<VXScriptFunctionState>();

	script_language_vx = memnew(VXScriptLanguage);
	ScriptServer::register_language(script_language_vx);

	// Resource loader and saver: add them at the end of their lists here.
	// Script cache: create it here, and give the language its clear_script_cache hook.
	// Utility functions: register them here, and give the language its
	// get_utility_functions hook.
}

void uninitialize_vxscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	if (script_language_vx != nullptr) {
		ScriptServer::unregister_language(script_language_vx);
	}
	// Script cache: delete it here, after the language left the script server and before
	// the language object is deleted.
	VXScriptLanguage::set_module_hooks(VXScriptLanguage::ModuleHooks());
	if (script_language_vx != nullptr) {
		memdelete(script_language_vx);
		script_language_vx = nullptr;
	}
	// Resource loader and saver: remove them from their lists here.
	VXScriptParser::clear_annotation_registry();
	// Utility functions: empty their registry here.
}

// The script language module's registration. Everything happens at the servers level: the
// script classes are registered before start-up seals the class database (a class first
// met after that is refused), and the language exists before the script server initialises
// its languages. Shutdown undoes it in the opposite order of need: the language leaves the
// script server before it is deleted, and the parser's annotation registry, which holds
// StringNames, is emptied before the name table goes away.
//
// The module owns the language object, the script cache and the script resource loader and
// saver, and fills the utility function registry, which it empties last.

#include "modules/vxscript/register_types.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_language.h"
#include "modules/vxscript/vxscript_native_class.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_resource_format.h"
#include "modules/vxscript/vxscript_utility_functions.h"

namespace {

VXScriptLanguage *script_language_vx = nullptr;
VXScriptCache *script_cache_vx = nullptr;
Ref<ResourceFormatLoaderVXScript> script_loader_vx;
Ref<ResourceFormatSaverVXScript> script_saver_vx;

// The editors' list of the language's public functions, in registration order.
void list_vxscript_utility_functions(List<MethodInfo> *r_functions) {
	List<StringName> names;
	VXScriptUtilityFunctions::get_function_list(&names);
	for (const StringName &name : names) {
		r_functions->push_back(VXScriptUtilityFunctions::get_function_info(name));
	}
}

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

	script_loader_vx.instantiate();
	ResourceLoader::add_resource_format_loader(script_loader_vx);
	script_saver_vx.instantiate();
	ResourceSaver::add_resource_format_saver(script_saver_vx);
	script_cache_vx = memnew(VXScriptCache);

	VXScriptLanguage::ModuleHooks hooks;
	hooks.clear_script_cache = &VXScriptCache::clear_all;
	VXScriptUtilityFunctions::register_functions();
	hooks.get_utility_functions = &list_vxscript_utility_functions;
	VXScriptLanguage::set_module_hooks(hooks);
}

void uninitialize_vxscript_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	if (script_language_vx != nullptr) {
		ScriptServer::unregister_language(script_language_vx);
	}
	// The cache goes after the language left the script server and before the language
	// object is deleted.
	if (script_cache_vx != nullptr) {
		memdelete(script_cache_vx);
		script_cache_vx = nullptr;
	}
	VXScriptLanguage::set_module_hooks(VXScriptLanguage::ModuleHooks());
	if (script_language_vx != nullptr) {
		memdelete(script_language_vx);
		script_language_vx = nullptr;
	}
	if (script_loader_vx.is_valid()) {
		ResourceLoader::remove_resource_format_loader(script_loader_vx);
		script_loader_vx.unref();
	}
	if (script_saver_vx.is_valid()) {
		ResourceSaver::remove_resource_format_saver(script_saver_vx);
		script_saver_vx.unref();
	}
	VXScriptParser::clear_annotation_registry();
	VXScriptUtilityFunctions::unregister_functions();
}

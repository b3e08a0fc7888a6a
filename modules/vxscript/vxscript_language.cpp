// The language's life and its shared tables: construction and destruction of the singleton,
// the global table in slot order, the named globals, the orphaned inner classes, finish,
// and the keyword lists.

#include "modules/vxscript/vxscript_language.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_native_class.h"
#include "modules/vxscript/vxscript_runtime_seam.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <limits>

// Keeps the values that all scripts share in one table addressed by slot number, and hands the
// table's address to the interpreter again after every store. The constructor registers the
// singleton and interns the callback names; init then fills the table with core constants, math
// constants, class proxies and engine singletons. Lookups by name try the named globals before the
// slots. At the end, finish breaks the references that tie live scripts together while it holds
// the language mutex, and the destructor withdraws the published table before its storage goes.
VXScriptLanguage *VXScriptLanguage::singleton = nullptr;
VXScriptLanguage::ModuleHooks VXScriptLanguage::module_hooks;
Mutex VXScriptLanguage::language_mutex;
SelfList<VXScript>::List VXScriptLanguage::live_scripts;
SelfList<VXScriptFunction>::List VXScriptLanguage::live_functions;
HashMap<String, ObjectID> VXScriptLanguage::orphaned_subclasses;

namespace {

// In the order the keyword table lists them; the first eleven are the control-flow words.
const char *const vxscript_reserved_words[] = {
	"break", "continue", "elif", "else", "for", "if", "match", "pass", "return", "when", "while",
	"class", "class_name", "const", "enum", "extends", "func", "namespace", "signal", "static", "trait", "var",
	"await", "breakpoint", "self", "super", "yield",
	"and", "as", "in", "is", "not", "or",
	"false", "null", "true",
	"INF", "NAN", "PI", "TAU",
	"assert", "preload", "void"
};
// is_control_flow_keyword tests only this many leading entries, so a new control-flow word must go
// into that first group and raise this number. The assertion below checks the total, not the
// grouping.
constexpr int32_t VXSCRIPT_CONTROL_FLOW_WORDS = 11;
static_assert(sizeof(vxscript_reserved_words) / sizeof(vxscript_reserved_words[0]) == 43);

// The constructor copies these by index, so they must stand in the order of CallbackName: "_set"
// is at 3, the value of CALLBACK_SET. The assertion below catches a missing entry but not two
// swapped ones.
const char *const vxscript_callback_names[] = {
	"_init", "_static_init", "_notification", "_set", "_get", "_get_property_list",
	"_validate_property", "_property_can_revert", "_property_get_revert", "script/source"
};
static_assert(sizeof(vxscript_callback_names) / sizeof(vxscript_callback_names[0]) == VXScriptLanguage::CALLBACK_MAX);

// A reference to the first script from p_element on that can still be referenced; scripts
// already being destroyed are stepped over (their destructors unlink them).
Ref<VXScript> first_live_script_from(SelfList<VXScript> *p_element) {
	for (SelfList<VXScript> *element = p_element; element != nullptr; element = element->next()) {
		Ref<VXScript> script(element->self());
		if (script.is_valid()) {
			return script;
		}
	}
	return Ref<VXScript>();
}

} // namespace

VXScriptLanguage::VXScriptLanguage() {
	// A second language object stops here, unregistered and with its callback names unset; the
	// first stays in charge.
	ERR_FAIL_COND(singleton);
	singleton = this;
	VXScript::language = this;
	for (int32_t i = 0; i < CALLBACK_MAX; i++) {
		callback_names[i] = StringName(vxscript_callback_names[i]);
	}
	// The constructing thread starts with no parse-error break on show.
	_reset_parse_error();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		// 2047: one below the interpreter's fixed depth limit, which this setting does not move.
		settings->global_def_with_info(PropertyInfo(Variant::INT, "debug/settings/vxscript/max_call_stack", PROPERTY_HINT_RANGE, "512," + String::num_int64(2047) + ",1"), 1024);
	}
}

VXScriptLanguage::~VXScriptLanguage() {
	// An object that never became the singleton must not withdraw the tables of the one that did.
	if (singleton != this) {
		return;
	}
	// Has to come first: the value table is a member and is freed after this body, and the
	// interpreter must not keep a pointer into it.
	VXScriptRuntimeLanguage::publish_globals(nullptr, 0, nullptr);
	singleton = nullptr;
	VXScript::language = nullptr;
	{
		// The orphan table is static and would outlive this object, so its entries are dropped by
		// hand.
		MutexLock lock(language_mutex);
		orphaned_subclasses.clear();
	}
}

void VXScriptLanguage::_publish_globals() {
	// ptrw() gives this Vector storage of its own if a copy shares it, so the address must be
	// taken afresh here and not kept from before.
	global_values_ptr = global_values.is_empty() ? nullptr : global_values.ptrw();
	// The named globals are published as the address of the map itself, so adding or removing one
	// needs no new publishing.
	VXScriptRuntimeLanguage::publish_globals(global_values_ptr, int32_t(global_values.size()), &named_globals);
}

void VXScriptLanguage::store_global(const StringName &p_name, const Variant &p_value) {
	const int32_t *slot = global_indices.getptr(p_name);
	if (slot != nullptr) {
		global_values.write[*slot] = p_value;
		// Writing may have unshared the storage: the published pointer must follow it.
		_publish_globals();
		return;
	}
	// The index is taken before the append: with 12 values stored, the new name gets slot 12 and
	// the table grows to 13. Swapping the two lines would put every new name one slot too far.
	global_indices.insert(p_name, int32_t(global_values.size()));
	global_values.push_back(p_value);
	_publish_globals();
}

void VXScriptLanguage::init() {
	for (int32_t i = 0; i < CoreConstants::global_constant_count(); i++) {
		store_global(StringName(CoreConstants::global_constant_name_at(i)), CoreConstants::global_constant_value_at(i));
	}
	store_global(StringName("PI"), Math_PI);
	store_global(StringName("TAU"), Math_TAU);
	store_global(StringName("INF"), std::numeric_limits<double>::infinity());
	store_global(StringName("NAN"), std::numeric_limits<double>::quiet_NaN());

	List<StringName> classes;
	ClassDB::get_class_list(&classes);
	for (const StringName &name : classes) {
		// A name that already has a slot, such as a core constant, keeps its value. The same test
		// stops a repeated init from replacing the proxies.
		if (!global_indices.has(name)) {
			// The table's Variant holds the proxy's only reference.
			Ref<VXScriptNativeClass> proxy(memnew(VXScriptNativeClass(name)));
			store_global(name, Variant(proxy.ptr()));
		}
	}

	Engine *engine = Engine::get_singleton();
	if (engine != nullptr) {
		List<Engine::Singleton> singletons;
		engine->get_singletons(&singletons);
		for (const Engine::Singleton &entry : singletons) {
			// Stored without the test used for classes, so a singleton that shares its name with a
			// class takes over that slot and the name then yields the object, not the proxy.
			store_global(entry.name, entry.ptr);
		}
	}
}

void VXScriptLanguage::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	store_global(p_variable, p_value);
}

void VXScriptLanguage::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	named_globals[p_name] = p_value;
}

void VXScriptLanguage::remove_named_global_constant(const StringName &p_name) {
	ERR_FAIL_COND(!named_globals.has(p_name));
	named_globals.erase(p_name);
}

// A named global hides an indexed one of the same name. An unknown name reports an error and
// returns nil, which a stored nil also looks like; has_any_global_constant tells them apart.
Variant VXScriptLanguage::get_any_global_constant(const StringName &p_name) {
	const Variant *named = named_globals.getptr(p_name);
	if (named != nullptr) {
		return *named;
	}
	const int32_t *slot = global_indices.getptr(p_name);
	if (slot != nullptr) {
		return global_values[*slot];
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Could not find any global constant with name: %s.", p_name));
}

bool VXScriptLanguage::has_any_global_constant(const StringName &p_name) const {
	return named_globals.has(p_name) || global_indices.has(p_name);
}

// Only the id is stored, so an entry does not keep the class alive; a later orphan with the same
// name replaces the earlier one.
void VXScriptLanguage::add_orphaned_subclass(const String &p_qualified_name, ObjectID p_id) {
	MutexLock lock(language_mutex);
	orphaned_subclasses[p_qualified_name] = p_id;
}

Ref<VXScript> VXScriptLanguage::take_orphaned_subclass(const String &p_qualified_name) {
	ObjectID id;
	{
		MutexLock lock(language_mutex);
		const ObjectID *found = orphaned_subclasses.getptr(p_qualified_name);
		if (found == nullptr) {
			return Ref<VXScript>();
		}
		// Copied out before the erase, which would leave `found` pointing at a removed entry.
		id = *found;
		orphaned_subclasses.erase(p_qualified_name);
	}
	// Resolved after the lock is released. An id whose object has died finds nothing, and the
	// result is an empty reference.
	return Ref<VXScript>(Object::cast_to<VXScript>(ObjectDB::get_instance(id)));
}

void VXScriptLanguage::finish() {
	// Clearing scripts can lead back here, so a nested call returns at once. The flag is also what
	// is_language_finishing reports to scripts while they clear.
	if (is_finishing) {
		return;
	}
	is_finishing = true;
	debug_free_call_stack();
	// Runs before the mutex is taken and before the walk, so the cache's own references are gone
	// when the live scripts are cleared.
	if (module_hooks.clear_script_cache != nullptr) {
		module_hooks.clear_script_cache();
	}

	// Held to the end of the function. The mutex is recursive, so code run by the clearing can
	// lock it again on this thread.
	MutexLock lock(language_mutex);
	Ref<VXScript> script = first_live_script_from(live_scripts.first());
	while (script.is_valid()) {
		// Type records hold counted references to scripts. Two scripts that name each other in
		// their signatures or members would keep each other alive for good, so these references
		// are emptied before clear() runs.
		for (const auto &E : script->member_functions) {
			VXScriptFunction *function = E.value;
			for (int32_t i = 0; i < function->argument_types.size(); i++) {
				function->argument_types.write[i].script_type_ref = Ref<Script>();
			}
			function->return_type.script_type_ref = Ref<Script>();
		}
		for (auto &E : script->member_indices) {
			E.value.data_type.script_type_ref = Ref<Script>();
		}
		script->clear();
		// The next script is held before this one is released: releasing it may free the
		// scripts it still refers to, the next one among them.
		script = first_live_script_from(script->live_scripts_link.next());
	}
	// Whatever is still linked is only taken off the lists, not freed: the lists are class-wide
	// and must not lead to these objects afterwards.
	while (live_scripts.first() != nullptr) {
		live_scripts.remove(live_scripts.first());
	}
	while (live_functions.first() != nullptr) {
		live_functions.remove(live_functions.first());
	}
	// Lowered again so that a later finish does its work instead of returning early.
	is_finishing = false;
}

void VXScriptLanguage::get_reserved_words(List<String> *p_words) const {
	for (const char *word : vxscript_reserved_words) {
		p_words->push_back(word);
	}
}

bool VXScriptLanguage::is_control_flow_keyword(const String &p_keyword) const {
	// Compares whole words in the leading group only: "while", the last at index 10, matches, and
	// "class" at 11 does not.
	for (int32_t i = 0; i < VXSCRIPT_CONTROL_FLOW_WORDS; i++) {
		if (p_keyword == vxscript_reserved_words[i]) {
			return true;
		}
	}
	return false;
}

void VXScriptLanguage::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	Array scripts;
	scripts.push_back(Variant(p_script.ptr()));
	reload_scripts(scripts, p_soft_reload);
}

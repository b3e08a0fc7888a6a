// Tearing script classes down. Scripts hold each other in cycles (inner classes, constants,
// typed members, lambdas), which counting alone never frees; a dying script clears itself and
// every dependency no other live script needs, deletes all their functions in one place, and
// nulls the function handles that callables still hold, so nothing is left pointing at a
// deleted function.

#include "modules/vxscript/vxscript.h"

#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_language.h"

#include "core/object/script_language.h"
#include "core/string/print_string.h"

namespace {

// The live VXScript a value holds; null for anything else.
VXScript *live_script_of(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	return Object::cast_to<VXScript>(p_value.get_live_object());
}

} // namespace

VXScript::UpdatableFuncPtr::UpdatableFuncPtr(VXScriptFunction *p_function) {
	if (p_function == nullptr) {
		return;
	}
	function = p_function;
	script = p_function->script != nullptr ? Object::cast_to<VXScript>(p_function->script->get_runtime_object()) : nullptr;
	ERR_FAIL_NULL(script);
	MutexLock lock(script->updatable_func_ptrs_mutex);
	list_link = script->updatable_func_ptrs.push_back(this);
}

VXScript::UpdatableFuncPtr::~UpdatableFuncPtr() {
	// Null also when the script was destroyed first and detached this handle.
	if (script == nullptr) {
		return;
	}
	MutexLock lock(script->updatable_func_ptrs_mutex);
	if (list_link != nullptr) {
		script->updatable_func_ptrs.erase(list_link);
		list_link = nullptr;
	}
}

void VXScript::replace_updatable_func_ptrs(const HashMap<VXScriptFunction *, VXScriptFunction *> &p_replacements) {
	MutexLock lock(updatable_func_ptrs_mutex);
	for (UpdatableFuncPtr *handle : updatable_func_ptrs) {
		VXScriptFunction *const *replacement = p_replacements.getptr(handle->function);
		handle->function = replacement != nullptr ? *replacement : nullptr;
	}
	for (const auto &E : subclasses) {
		E.value->replace_updatable_func_ptrs(p_replacements);
	}
}

int32_t VXScript::get_updatable_func_ptr_count() {
	MutexLock lock(updatable_func_ptrs_mutex);
	return updatable_func_ptrs.size();
}

void VXScript::_collect_function_dependencies(VXScriptFunction *p_func, RBSet<VXScript *> &p_dependencies, const VXScript *p_except) {
	if (p_func == nullptr) {
		return;
	}
	for (VXScriptFunction *lambda : p_func->lambdas) {
		_collect_function_dependencies(lambda, p_dependencies, p_except);
	}
	for (const Variant &constant : p_func->constants) {
		VXScript *script = live_script_of(constant);
		if (script != nullptr && script != p_except) {
			script->_collect_dependencies(p_dependencies, p_except);
		}
	}
}

void VXScript::_collect_dependencies(RBSet<VXScript *> &p_dependencies, const VXScript *p_except) {
	if (p_dependencies.has(this)) {
		return;
	}
	if (this != p_except) {
		p_dependencies.insert(this);
	}
	for (const auto &E : member_functions) {
		_collect_function_dependencies(E.value, p_dependencies, p_except);
	}
	_collect_function_dependencies(implicit_initializer, p_dependencies, p_except);
	_collect_function_dependencies(implicit_ready, p_dependencies, p_except);
	_collect_function_dependencies(static_initializer, p_dependencies, p_except);
	for (const auto &E : subclasses) {
		if (E.value.ptr() != p_except) {
			E.value->_collect_dependencies(p_dependencies, p_except);
		}
	}
	for (const auto &E : constants) {
		VXScript *script = live_script_of(E.value);
		if (script != nullptr && script != p_except) {
			script->_collect_dependencies(p_dependencies, p_except);
		}
	}
}

RBSet<VXScript *> VXScript::get_dependencies() {
	RBSet<VXScript *> dependencies;
	_collect_dependencies(dependencies, this);
	return dependencies;
}

HashMap<VXScript *, RBSet<VXScript *>> VXScript::get_all_dependencies() {
	LocalVector<VXScript *> scripts;
	{
		MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
		for (SelfList<VXScript> *E = VXScriptLanguage::get_live_scripts().first(); E != nullptr; E = E->next()) {
			scripts.push_back(E->self());
		}
	}
	HashMap<VXScript *, RBSet<VXScript *>> all;
	for (VXScript *script : scripts) {
		if (script != nullptr && !script->destructing) {
			all[script] = script->get_dependencies();
		}
	}
	return all;
}

RBSet<VXScript *> VXScript::get_must_clear_dependencies() {
	const RBSet<VXScript *> dependencies = get_dependencies();
	const HashMap<VXScript *, RBSet<VXScript *>> all = get_all_dependencies();
	RBSet<VXScript *> protected_scripts;
	for (const auto &E : all) {
		if (dependencies.has(E.key)) {
			continue;
		}
		for (VXScript *needed : E.value) {
			if (dependencies.has(needed)) {
				protected_scripts.insert(needed);
			}
		}
	}
	RBSet<VXScript *> must_clear;
	for (VXScript *script : dependencies) {
		if (!protected_scripts.has(script) && !ScriptServer::is_global_class(StringName(script->fully_qualified_name))) {
			must_clear.insert(script);
		}
	}
	return must_clear;
}

void VXScript::_save_orphaned_subclasses(ClearData *p_clear_data) {
	LocalVector<Pair<ObjectID, String>> inner_classes;
	for (const auto &E : subclasses) {
		E.value->outer_class = nullptr;
		inner_classes.push_back(Pair<ObjectID, String>(E.value->get_instance_id(), E.value->fully_qualified_name));
		p_clear_data->scripts.insert(E.value);
	}
	subclasses.clear();
	for (const auto &E : constants) {
		VXScript *script = live_script_of(E.value);
		if (script != nullptr) {
			p_clear_data->scripts.insert(Ref<Script>(script));
		}
	}
	constants.clear();
	// Inner classes still held elsewhere keep working without their outer class; the
	// language keeps them, so that the outer class, compiled again, takes them back.
	for (const Pair<ObjectID, String> &inner : inner_classes) {
		if (ObjectDB::get_instance(inner.first) != nullptr) {
			VXScriptLanguage::add_orphaned_subclass(inner.second, inner.first);
		}
	}
}

void VXScript::clear(ClearData *p_clear_data) {
	if (clearing) {
		return;
	}
	clearing = true;

	ClearData own_data;
	const bool outermost = p_clear_data == nullptr;
	ClearData *data = outermost ? &own_data : p_clear_data;

	{
		MutexLock lock(updatable_func_ptrs_mutex);
		for (UpdatableFuncPtr *handle : updatable_func_ptrs) {
			handle->function = nullptr;
		}
	}

	// While the language finishes it clears every live script itself, so none is cleared
	// here as another's dependency.
	if (!VXScriptLanguage::is_language_finishing()) {
		for (VXScript *script : get_must_clear_dependencies()) {
			data->scripts.insert(Ref<Script>(script));
			script->clear(data);
		}
	}

	for (const auto &E : member_functions) {
		data->functions.insert(E.value);
	}
	member_functions.clear();

	for (auto &E : member_indices) {
		data->scripts.insert(E.value.data_type.script_type_ref);
		E.value.data_type.script_type_ref = Ref<Script>();
	}
	for (auto &E : static_variable_indices) {
		data->scripts.insert(E.value.data_type.script_type_ref);
		E.value.data_type.script_type_ref = Ref<Script>();
	}
	static_variables.clear();
	static_variable_indices.clear();

	for (VXScriptFunction **owned : { &implicit_initializer, &implicit_ready, &static_initializer }) {
		if (*owned != nullptr) {
			data->functions.insert(*owned);
			*owned = nullptr;
		}
	}
	initializer = nullptr;

	_save_orphaned_subclasses(data);

	if (!outermost) {
		return;
	}
	for (VXScriptFunction *function : data->functions) {
		memdelete(function);
	}
	data->functions.clear();
	for (const Ref<Script> &script : data->scripts) {
		if (Object::cast_to<VXScript>(script.ptr()) != nullptr) {
			VXScriptCache::forget_script(script->get_path());
		}
	}
	data->scripts.clear();
}

VXScript::~VXScript() {
	if (destructing) {
		return;
	}
	destructing = true;
	{
		MutexLock lock(updatable_func_ptrs_mutex);
		if (!updatable_func_ptrs.is_empty()) {
			print_verbose("VXScript: " + String::num_int64(updatable_func_ptrs.size()) + " orphaned lambdas becoming invalid at destruction of script '" + fully_qualified_name + "'.");
		}
	}
	clear();
	// Handles may outlive the script (a callable dropping its last reference to the script
	// before its handle); detached here, they never reach back into a freed script.
	{
		MutexLock lock(updatable_func_ptrs_mutex);
		for (UpdatableFuncPtr *handle : updatable_func_ptrs) {
			handle->script = nullptr;
			handle->list_link = nullptr;
		}
		updatable_func_ptrs.clear();
	}
	VXScriptFunctionState::clear_pending_states(pending_states);
	MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
	live_scripts_link.remove_from_list();
}

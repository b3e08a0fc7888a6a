// The language's shared run state, held here until the language singleton owns it.

#include "modules/vxscript/vxscript_runtime_seam.h"

std::atomic<uint32_t> VXScriptCallSite::records_epoch{ 1 };
LocalVector<Variant> VXScriptRuntimeLanguage::global_values;
HashMap<StringName, Variant> VXScriptRuntimeLanguage::named_globals;
VXScriptRuntimeClass *(*VXScriptRuntimeLanguage::runtime_class_of)(const Object *p_script) = nullptr;
VXScriptRuntimeInstance *(*VXScriptRuntimeLanguage::runtime_instance_of)(Object *p_object) = nullptr;
StringName (*VXScriptRuntimeLanguage::native_class_name_of)(const Object *p_proxy) = nullptr;

Mutex &VXScriptRuntimeLanguage::get_language_mutex() {
	static Mutex language_mutex;
	return language_mutex;
}

void VXScriptRuntimeLanguage::set_global_values(const LocalVector<Variant> &p_values) {
	global_values = p_values;
}

void VXScriptRuntimeLanguage::set_named_global(const StringName &p_name, const Variant &p_value) {
	named_globals[p_name] = p_value;
}

void VXScriptRuntimeLanguage::clear_globals() {
	global_values.clear();
	named_globals.clear();
}

const Variant *VXScriptRuntimeLanguage::get_global_value(int32_t p_index) {
	if (p_index < 0 || uint32_t(p_index) >= global_values.size()) {
		return nullptr;
	}
	return &global_values[p_index];
}

const Variant *VXScriptRuntimeLanguage::get_named_global(const StringName &p_name) {
	return named_globals.getptr(p_name);
}

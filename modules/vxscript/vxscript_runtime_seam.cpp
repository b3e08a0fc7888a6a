// The interpreter's view of the language's shared state; the language owns what it points at.

#include "modules/vxscript/vxscript_runtime_seam.h"

#include "modules/vxscript/vxscript_language.h"

// These statics hold what running functions look up, and they start out empty, so global lookups
// give null until tables are published. The epoch starts at 1 because a new call site records 0
// and so cannot match before it is written.
std::atomic<uint32_t> VXScriptCallSite::records_epoch{ 1 };
const Variant *VXScriptRuntimeLanguage::global_values = nullptr;
int32_t VXScriptRuntimeLanguage::global_count = 0;
const HashMap<StringName, Variant> *VXScriptRuntimeLanguage::named_globals = nullptr;
VXScriptRuntimeClass *(*VXScriptRuntimeLanguage::runtime_class_of)(const Object *p_script) = nullptr;
VXScriptRuntimeInstance *(*VXScriptRuntimeLanguage::runtime_instance_of)(Object *p_object) = nullptr;
StringName (*VXScriptRuntimeLanguage::native_class_name_of)(const Object *p_proxy) = nullptr;

Mutex &VXScriptRuntimeLanguage::get_language_mutex() {
	return VXScriptLanguage::get_language_mutex();
}

void VXScriptRuntimeLanguage::publish_globals(const Variant *p_values, int32_t p_count, const HashMap<StringName, Variant> *p_named) {
	// A null table or a count of 0 or less ends as null with count 0, so a positive count always
	// means a usable pointer.
	global_values = p_count > 0 ? p_values : nullptr;
	global_count = global_values != nullptr ? p_count : 0;
	named_globals = p_named;
}

const Variant *VXScriptRuntimeLanguage::get_global_value(int32_t p_index) {
	// With 3 globals, indices 0 to 2 pass; 3 and -1 give null.
	if (p_index < 0 || p_index >= global_count) {
		return nullptr;
	}
	return &global_values[p_index];
}

const Variant *VXScriptRuntimeLanguage::get_named_global(const StringName &p_name) {
	return named_globals != nullptr ? named_globals->getptr(p_name) : nullptr;
}

// ScriptExtension: the Script operations forwarded to a script or native extension, and the
// maker of the script instances such a script hands the engine (ScriptExtensionInstances).

#include "core/object/script_language_extension_call.h"

#include "core/object/placeholder_script_instance.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"

// --- ScriptExtensionInstances ----------------------------------------------------------------

namespace {

// Instances offered and not yet claimed, by address; guarded by the mutex.
Mutex &sle_instances_mutex() {
	// Built on first use, which C++ makes thread-safe for a local static, so an offer made during
	// static initialisation of another source finds a working mutex.
	static Mutex mutex;
	return mutex;
}

// This accessor does not lock: each caller in this file takes the mutex first and holds it while
// using the reference or a pointer into the map.
HashMap<uint64_t, ScriptInstance *> &sle_offered_instances() {
	static HashMap<uint64_t, ScriptInstance *> offered;
	return offered;
}

} // namespace

// Registers before returning, so the address can be claimed as soon as the caller hands it on. A
// null instance gives 0, the value claim() takes as no instance.
uint64_t ScriptExtensionInstances::offer(ScriptInstance *p_instance) {
	ERR_FAIL_NULL_V(p_instance, 0);
	const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(p_instance));
	MutexLock lock(sle_instances_mutex());
	sle_offered_instances().insert(address, p_instance);
	return address;
}

// Turns an answered address back into an instance only if it was offered. Ownership goes to the
// caller and the entry is erased: claiming the same address a second time finds nothing, is
// reported and gives null.
ScriptInstance *ScriptExtensionInstances::claim(uint64_t p_address, bool p_placeholder, const char *p_function) {
	// Zero means that no instance was made, which is a permitted answer, so it is not reported.
	if (p_address == 0) {
		return nullptr;
	}
	{
		// The block ends the lock before the error report below, so printing does not happen with
		// the mutex held.
		MutexLock lock(sle_instances_mutex());
		ScriptInstance **found = sle_offered_instances().getptr(p_address);
		// The placeholder test reads the registered pointer, not the answered number, so an
		// unknown address is not dereferenced. On a mismatch the entry stays registered and can
		// still be claimed as an ordinary instance.
		if (found != nullptr && (!p_placeholder || (*found)->is_placeholder())) {
			ScriptInstance *instance = *found;
			sle_offered_instances().erase(p_address);
			return instance;
		}
	}
	err_print_error(p_function, SCRIPT_LANGUAGE_EXTENSION_HEADER, __LINE__,
			"Refused the script instance answered as 0x" + String::num_uint64(p_address, 16) + ": it was not made through the extension interface" +
					(p_placeholder ? " as a placeholder" : "") + ", or was already taken.");
	return nullptr;
}

int32_t ScriptExtensionInstances::pending_count() {
	MutexLock lock(sle_instances_mutex());
	return int32_t(sle_offered_instances().size());
}

void ScriptExtensionInstances::clear() {
	HashMap<uint64_t, ScriptInstance *> offered;
	{
		// The map is copied and emptied under the lock, and the instances are deleted after it is
		// released. No claim can then return an instance about to be deleted, and destructors run
		// without the mutex held.
		MutexLock lock(sle_instances_mutex());
		offered = sle_offered_instances();
		sle_offered_instances().clear();
	}
	for (const auto &E : offered) {
		memdelete(E.value);
	}
}

// --- Instances -------------------------------------------------------------------------------

ScriptInstance *ScriptExtension::instance_create(Object *p_this) {
	// A call that writes nothing leaves null, which becomes address 0 and a silent null result.
	void *ret = nullptr;
	se_call(this, VX_instance_create, ret, p_this);
	return ScriptExtensionInstances::claim(uint64_t(reinterpret_cast<uintptr_t>(ret)), false, "ScriptExtension::instance_create");
}

PlaceHolderScriptInstance *ScriptExtension::placeholder_instance_create(Object *p_this) {
	void *ret = nullptr;
	se_call(this, VX_placeholder_instance_create, ret, p_this);
	ScriptInstance *instance = ScriptExtensionInstances::claim(uint64_t(reinterpret_cast<uintptr_t>(ret)), true, "ScriptExtension::placeholder_instance_create");
	// The downcast relies on claim() having checked is_placeholder(); a null result stays null
	// through the cast.
	return static_cast<PlaceHolderScriptInstance *>(instance);
}

bool ScriptExtension::instance_has(const Object *p_this) const {
	bool ret = false;
	se_call(this, VX_instance_has, ret, p_this);
	return ret;
}

void ScriptExtension::placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {
	se_call_void(this, VX_placeholder_erased, static_cast<void *>(p_placeholder));
}

// --- Queries ---------------------------------------------------------------------------------

bool ScriptExtension::editor_can_reload_from_file() {
	bool ret = false;
	se_call(this, VX_editor_can_reload_from_file, ret);
	return ret;
}

bool ScriptExtension::can_instantiate() const {
	bool ret = false;
	se_call(this, VX_can_instantiate, ret);
	return ret;
}

Ref<Script> ScriptExtension::get_base_script() const {
	Ref<Script> ret;
	se_call(this, VX_get_base_script, ret);
	return ret;
}

StringName ScriptExtension::get_global_name() const {
	StringName ret;
	se_call(this, VX_get_global_name, ret);
	return ret;
}

bool ScriptExtension::inherits_script(const Ref<Script> &p_script) const {
	bool ret = false;
	se_call(this, VX_inherits_script, ret, p_script);
	return ret;
}

StringName ScriptExtension::get_instance_base_type() const {
	StringName ret;
	se_call(this, VX_get_instance_base_type, ret);
	return ret;
}

bool ScriptExtension::has_source_code() const {
	bool ret = false;
	se_call(this, VX_has_source_code, ret);
	return ret;
}

String ScriptExtension::get_source_code() const {
	String ret;
	se_call(this, VX_get_source_code, ret);
	return ret;
}

void ScriptExtension::set_source_code(const String &p_code) {
	se_call_void(this, VX_set_source_code, p_code);
}

Error ScriptExtension::reload(bool p_keep_state) {
	// OK as the starting value makes a reload that writes no result count as a success.
	Error ret = OK;
	se_call(this, VX_reload, ret, p_keep_state);
	return ret;
}

bool ScriptExtension::has_method(const StringName &p_method) const {
	bool ret = false;
	se_call(this, VX_has_method, ret, p_method);
	return ret;
}

bool ScriptExtension::has_static_method(const StringName &p_method) const {
	bool ret = false;
	se_call(this, VX_has_static_method, ret, p_method);
	return ret;
}

// A Variant is used for the answer so that a non-integer can be told from a count. An answer of 2
// returns 2 and sets r_is_valid to true; null or a text falls through to the base class, which
// then also receives r_is_valid.
int32_t ScriptExtension::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Variant ret;
	if (se_call(this, VX_get_script_method_argument_count, ret, p_method) && ret.get_type() == Variant::INT) {
		if (r_is_valid != nullptr) {
			*r_is_valid = true;
		}
		return int32_t(ret);
	}
	return Script::get_script_method_argument_count(p_method, r_is_valid);
}

MethodInfo ScriptExtension::get_method_info(const StringName &p_method) const {
	Dictionary ret;
	se_call(this, VX_get_method_info, ret, p_method);
	return MethodInfo::from_dict(ret);
}

bool ScriptExtension::is_tool() const {
	bool ret = false;
	se_call(this, VX_is_tool, ret);
	return ret;
}

bool ScriptExtension::is_valid() const {
	bool ret = false;
	se_call(this, VX_is_valid, ret);
	return ret;
}

bool ScriptExtension::is_abstract() const {
	bool ret = false;
	se_call(this, VX_is_abstract, ret);
	return ret;
}

ScriptLanguage *ScriptExtension::get_language() const {
	ScriptLanguage *ret = nullptr;
	se_call(this, VX_get_language, ret);
	return ret;
}

bool ScriptExtension::has_script_signal(const StringName &p_signal) const {
	bool ret = false;
	se_call(this, VX_has_script_signal, ret, p_signal);
	return ret;
}

// Appends to the caller's list without clearing it, so a list reused for two scripts holds the
// signals of both.
void ScriptExtension::get_script_signal_list(List<MethodInfo> *r_signals) const {
	TypedArray<Dictionary> ret;
	se_call(this, VX_get_script_signal_list, ret);
	for (int64_t i = 0; i < ret.size(); i++) {
		r_signals->push_back(MethodInfo::from_dict(ret[i]));
	}
}

// Two calls are made, the value only after the first says yes, so on false r_value keeps the
// caller's value. If the second writes nothing, the result is true with a nil r_value.
bool ScriptExtension::has_property_default_value(const StringName &p_property, Variant &r_value) const {
	bool has = false;
	se_call(this, VX_has_property_default_value, has, p_property);
	if (!has) {
		return false;
	}
	Variant value;
	se_call(this, VX_get_property_default_value, value, p_property);
	r_value = value;
	return true;
}

void ScriptExtension::update_exports() {
	se_call_void(this, VX_update_exports);
}

void ScriptExtension::get_script_method_list(List<MethodInfo> *r_methods) const {
	TypedArray<Dictionary> ret;
	se_call(this, VX_get_script_method_list, ret);
	for (int64_t i = 0; i < ret.size(); i++) {
		r_methods->push_back(MethodInfo::from_dict(ret[i]));
	}
}

void ScriptExtension::get_script_property_list(List<PropertyInfo> *r_properties) const {
	TypedArray<Dictionary> ret;
	se_call(this, VX_get_script_property_list, ret);
	for (int64_t i = 0; i < ret.size(); i++) {
		r_properties->push_back(PropertyInfo::from_dict(ret[i]));
	}
}

int32_t ScriptExtension::get_member_line(const StringName &p_member) const {
	int32_t ret = 0;
	se_call(this, VX_get_member_line, ret, p_member);
	return ret;
}

namespace {

// A key or element as a name: a StringName as it is, a String interned, else the empty name.
StringName se_as_name(const Variant &p_value) {
	StringName name;
	// The conversion's result is ignored because name is already empty, which is the answer for a
	// value that is no name.
	vxvirtual::Type<StringName>::from_variant(p_value, name);
	return name;
}

} // namespace

void ScriptExtension::get_constants(HashMap<StringName, Variant> *r_constants) {
	Dictionary ret;
	se_call(this, VX_get_constants, ret);
	const Array keys = ret.keys();
	// Values are looked up by the original key, not the converted name. Keys 1 and 2 both convert
	// to the empty name, so the later one overwrites the earlier in r_constants.
	for (int64_t i = 0; i < keys.size(); i++) {
		(*r_constants)[se_as_name(keys[i])] = ret.get(keys[i], Variant());
	}
}

void ScriptExtension::get_members(HashSet<StringName> *r_members) {
	TypedArray<StringName> ret;
	se_call(this, VX_get_members, ret);
	for (int64_t i = 0; i < ret.size(); i++) {
		r_members->insert(se_as_name(ret[i]));
	}
}

bool ScriptExtension::is_placeholder_fallback_enabled() const {
	bool ret = false;
	se_call(this, VX_is_placeholder_fallback_enabled, ret);
	return ret;
}

Variant ScriptExtension::get_rpc_config() const {
	Variant ret;
	se_call(this, VX_get_rpc_config, ret);
	return ret;
}

// The script class record: the Script queries that only read it, paths, inner-class lookup,
// and the default values of static variables.

#include "modules/vxscript/vxscript.h"

#include "modules/vxscript/vxscript_cache.h"

#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_instance.h"
#include "modules/vxscript/vxscript_lambda_callable.h"
#include "modules/vxscript/vxscript_language.h"

#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// Answers questions about a compiled class from the maps that reload fills, and gives each new
// script its hooks, its place in the live-script list and a provisional path. Function, constant
// and member lookups stop at this class, while signal queries, inheritance tests and the
// collecting methods can follow the base chain. Qualified names are resolved through the outer
// class and inner-class links, and a path change runs down those same links. Static defaults need
// the compiler to have sized the value array first. The language mutex is taken here for the
// hooks, the live list and the instance set, not for the maps.
ScriptLanguage *VXScript::language = nullptr;

namespace {

// One member in the property list's order: by slot.
struct VXScriptMemberSort {
	int32_t index = 0;
	StringName name;
	bool operator<(const VXScriptMemberSort &p_other) const { return index < p_other.index; }
};

} // namespace

// The hooks go in first, under their own short hold of the language mutex; the lock is then taken
// again for the live-script list alone.
VXScript::VXScript() {
	install_runtime_hooks();
	{
		MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
		VXScriptLanguage::get_live_scripts().add(&live_scripts_link);
	}
	path = "vxscript://" + String::num_uint64(uint64_t(get_instance_id())) + ".vx";
}

namespace {

VXScriptRuntimeClass *runtime_class_of_script(const Object *p_script) {
	// The conversion to the second base class adjusts the pointer, and null stays null, so an
	// object that is no VXScript gives a null class.
	return const_cast<VXScript *>(Object::cast_to<VXScript>(p_script));
}

VXScriptRuntimeInstance *runtime_instance_of_object(Object *p_object) {
	return VXScriptInstance::of(p_object);
}

StringName native_class_name_of_proxy(const Object *p_proxy) {
	const VXScriptNativeClass *native_class = Object::cast_to<VXScriptNativeClass>(p_proxy);
	return native_class != nullptr ? native_class->get_name() : StringName();
}

} // namespace

void VXScript::install_runtime_hooks() {
	// Every script made checks, but writes only when a hook is missing: running code reads
	// the hooks without a lock, and after the first script this only reads them too.
	MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
	if (VXScriptRuntimeLanguage::runtime_class_of != &runtime_class_of_script) {
		VXScriptRuntimeLanguage::runtime_class_of = &runtime_class_of_script;
	}
	if (VXScriptRuntimeLanguage::runtime_instance_of != &runtime_instance_of_object) {
		VXScriptRuntimeLanguage::runtime_instance_of = &runtime_instance_of_object;
	}
	if (VXScriptRuntimeLanguage::native_class_name_of != &native_class_name_of_proxy) {
		VXScriptRuntimeLanguage::native_class_name_of = &native_class_name_of_proxy;
	}
	vxscript_install_lambda_factories();
}

ScriptLanguage *VXScript::get_language() const {
	return language;
}

Ref<Script> VXScript::get_base_script() const {
	return base_ptr != nullptr ? Ref<Script>(base_ptr) : Ref<Script>();
}

// A script counts as inheriting itself, since the walk starts at this class. Null and scripts of
// another language give false.
bool VXScript::inherits_script(const Ref<Script> &p_script) const {
	const VXScript *other = Object::cast_to<VXScript>(p_script.ptr());
	if (other == nullptr) {
		return false;
	}
	for (const VXScript *s = this; s != nullptr; s = s->base_ptr) {
		if (s == other) {
			return true;
		}
	}
	return false;
}

// The nearest native class decides. Without one the question passes to the base script, but only
// while that base is valid; otherwise the name is empty.
StringName VXScript::get_instance_base_type() const {
	if (native.is_valid()) {
		return native->get_name();
	}
	if (base.is_valid() && base->is_valid()) {
		return base->get_instance_base_type();
	}
	return StringName();
}

bool VXScript::instance_has(const Object *p_this) const {
	MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
	// The set is keyed by non-const pointers, so the const is dropped for the lookup alone.
	return instances.has(const_cast<Object *>(p_this));
}

// Changes the text only: the compiled record stays as it was until reload runs.
void VXScript::set_source_code(const String &p_code) {
	if (source != p_code) {
		source = p_code;
	}
}

bool VXScript::has_static_method(const StringName &p_method) const {
	VXScriptFunction *const *found = member_functions.getptr(p_method);
	return found != nullptr && (*found)->is_static;
}

// Looks at this class's own functions. A missing method and one without parameters both give 0,
// and r_is_valid tells them apart.
int32_t VXScript::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	VXScriptFunction *const *found = member_functions.getptr(p_method);
	if (r_is_valid != nullptr) {
		*r_is_valid = found != nullptr;
	}
	return found != nullptr ? (*found)->argument_count : 0;
}

MethodInfo VXScript::get_method_info(const StringName &p_method) const {
	VXScriptFunction *const *found = member_functions.getptr(p_method);
	return found != nullptr ? (*found)->method_info : MethodInfo();
}

bool VXScript::has_script_signal(const StringName &p_signal) const {
	if (signals.has(p_signal)) {
		return true;
	}
	return base.is_valid() && base->has_script_signal(p_signal);
}

// Own signals come before those of the bases, and names are not compared between the levels.
void VXScript::get_script_signal_list(List<MethodInfo> *r_signals) const {
	for (const auto &E : signals) {
		r_signals->push_back(E.value);
	}
	if (base.is_valid()) {
		base->get_script_signal_list(r_signals);
	}
}

void VXScript::get_constants(HashMap<StringName, Variant> *r_constants) {
	if (r_constants == nullptr) {
		return;
	}
	for (const auto &E : constants) {
		(*r_constants)[E.key] = E.value;
	}
}

void VXScript::get_members(HashSet<StringName> *r_members) {
	if (r_members == nullptr) {
		return;
	}
	for (const StringName &name : own_members) {
		r_members->insert(name);
	}
}

// Inherited functions are not searched here; a caller that wants them steps through
// get_runtime_base.
VXScriptFunction *VXScript::get_runtime_member_function(const StringName &p_name) const {
	VXScriptFunction *const *found = member_functions.getptr(p_name);
	return found != nullptr ? *found : nullptr;
}

// The result refers into the member map, so an unknown name has no value to return and crashes,
// and the reference must not outlive a change to the map.
const VXScriptDataType &VXScript::get_member_type(const StringName &p_member) const {
	CRASH_COND(!member_indices.has(p_member));
	return member_indices[p_member].data_type;
}

void VXScript::set_path(const String &p_path, bool p_take_over) {
	// An inner class has no resource of its own, so only the outermost class hands the path to the
	// resource base.
	if (outer_class == nullptr) {
		Script::set_path(p_path, p_take_over);
	}
	// Kept before the overwrite, because the cache needs the old path to find the entry it
	// renames.
	const String old_path = path;
	path = p_path;
	path_valid = true;
	VXScriptCache::rename_script(old_path, p_path);
	// Inner classes share the file's path, so the same path goes down through each nested level.
	for (const auto &E : subclasses) {
		E.value->set_path(p_path, p_take_over);
	}
}

String VXScript::get_script_path() const {
	if (!path_valid && !get_path().is_empty()) {
		return get_path();
	}
	return path;
}

String VXScript::get_debug_path() const {
	const String resource_path = get_path();
	const bool built_in = resource_path.is_empty() || resource_path.contains("::") || resource_path.begins_with("local://");
	if (built_in && !get_name().is_empty()) {
		return get_name() + "(" + get_script_path() + ")";
	}
	return get_script_path();
}

String VXScript::canonicalize_path(const String &p_path) {
	if (p_path.get_extension() == "vxc") {
		return p_path.get_basename() + ".vx";
	}
	return p_path;
}

VXScript *VXScript::find_class(const String &p_qualified_name) {
	PackedStringArray pieces = p_qualified_name.split("::");
	const String first = pieces.is_empty() ? String() : pieces[0];
	VXScript *root = this;
	while (root->outer_class != nullptr) {
		root = root->outer_class;
	}

	VXScript *current = nullptr;
	// An empty first piece means a name relative to this class, not to the root; has_class depends
	// on that.
	if (first.is_empty() || first == String(global_name)) {
		current = this;
	} else if (!root->path.is_empty() && p_qualified_name.begins_with(root->path)) {
		pieces = p_qualified_name.substr(root->path.length()).split("::");
		current = root;
	} else if (subclasses.has(first)) {
		current = subclasses[first].ptr();
	} else if (outer_class != nullptr) {
		// A name unknown here is tried in the enclosing class, and so outward until the outermost
		// class gives null.
		return outer_class->find_class(p_qualified_name);
	} else {
		return nullptr;
	}

	for (int32_t i = 1; i < pieces.size(); i++) {
		Ref<VXScript> *inner = current->subclasses.getptr(pieces[i]);
		if (inner == nullptr) {
			return nullptr;
		}
		current = inner->ptr();
	}
	return current;
}

bool VXScript::has_class(const VXScript *p_script) {
	if (fully_qualified_name.is_empty() && p_script->fully_qualified_name.get_slice("::", 0).is_empty()) {
		return p_script == this;
	}
	// A shared text prefix proves nothing by itself, so the remainder is looked up and the
	// pointers compared. A same-named class from another compiled record therefore gives false.
	if (p_script->fully_qualified_name.begins_with(fully_qualified_name)) {
		return find_class(p_script->fully_qualified_name.substr(fully_qualified_name.length())) == p_script;
	}
	return false;
}

void VXScript::init_static_defaults() {
	for (const auto &E : static_variable_indices) {
		const VXScriptDataType &type = E.value.data_type;
		// Untyped variables and those typed by a class keep the value they already have.
		if (!type.has_type || type.kind != VXScriptDataType::BUILTIN) {
			continue;
		}
		Variant value;
		if (type.builtin_type == Variant::ARRAY && type.has_container_element_type(0)) {
			const VXScriptDataType element = type.get_container_element_type(0);
			value = Array(Array(), element.get_element_builtin(), element.get_element_class_name(), element.get_element_script());
		} else if (type.builtin_type == Variant::DICTIONARY && type.has_container_element_types()) {
			// When only one of key and value is typed, the other falls back to Variant.
			const VXScriptDataType key = type.get_container_element_type_or_variant(0);
			const VXScriptDataType val = type.get_container_element_type_or_variant(1);
			value = Dictionary(Dictionary(), key.get_element_builtin(), key.get_element_class_name(), key.get_element_script(), val.get_element_builtin(), val.get_element_class_name(), val.get_element_script());
		} else {
			Callable::CallError ce;
			Variant::construct(type.builtin_type, value, nullptr, 0, ce);
		}
		// A slot outside the array is skipped, so the array must already have its full size for
		// the defaults to land.
		if (E.value.index >= 0 && E.value.index < static_variables.size()) {
			static_variables.write[E.value.index] = value;
		}
	}
}

void VXScript::collect_script_methods(List<MethodInfo> &r_list, bool p_include_base) const {
	// Goes from the derived class to its bases without removing duplicates, so an overridden
	// method is listed once per class that declares it, the most derived first.
	for (const VXScript *s = this; s != nullptr; s = p_include_base ? s->base_ptr : nullptr) {
		for (const auto &E : s->member_functions) {
			r_list.push_back(E.value->method_info);
		}
	}
}

void VXScript::collect_script_properties(List<PropertyInfo> &r_list, bool p_include_base) const {
	for (const VXScript *s = this; s != nullptr; s = p_include_base ? s->base_ptr : nullptr) {
		Vector<VXScriptMemberSort> sorted;
		for (const auto &E : s->member_indices) {
			// member_indices also holds inherited members, which would otherwise be listed again
			// at each level. If the base declares slot 0 and this class slots 1 and 2, the list
			// runs 1, 2, 0.
			if (s->own_members.has(E.key)) {
				sorted.push_back({ E.value.index, E.key });
			}
		}
		// The hash map's order says nothing about slots, so each class's members are sorted before
		// they are added.
		sorted.sort();
		for (const VXScriptMemberSort &member : sorted) {
			r_list.push_back(s->member_indices[member.name].property_info);
		}
	}
}

// The untemplated steps of the virtual-call routine (vxvirtual_call.h): finding an object's
// native extension, the one-time lookup of its override, the call, and the report of a
// required virtual that nothing implements.

#include "core/object/vxvirtual_call.h"

#include "core/object/class_db.h"
#include "core/os/error_macros.h"

namespace {

std::atomic<VXExtensionResolver> vx_extension_resolver{ nullptr };

} // namespace

void vx_set_extension_resolver(VXExtensionResolver p_resolver) {
	vx_extension_resolver.store(p_resolver, std::memory_order_release);
}

VXExtensionResolver vx_get_extension_resolver() {
	return vx_extension_resolver.load(std::memory_order_acquire);
}

namespace vxvirtual {

bool resolve_extension(const Object *p_object, VXExtensionBinding &r_binding) {
	const VXExtensionResolver resolver = vx_extension_resolver.load(std::memory_order_acquire);
	return resolver != nullptr && resolver(p_object, r_binding) && r_binding.record != nullptr;
}

void look_up(const VXVirtualDecl &p_decl, VXVirtualCache &p_cache, const VXExtensionBinding &p_binding, uint32_t p_hash) {
	const ObjectVXExtension &record = *p_binding.record;
	void *const context = record.class_context;
	void *found = nullptr;
	// A hashed lookup is final, null included: an extension that knows signatures has
	// answered for this one.
	if (record.lookup_virtual_data_hashed != nullptr && record.call_virtual_data != nullptr) {
		found = record.lookup_virtual_data_hashed(context, &p_cache.name, p_hash);
	} else if (record.lookup_virtual_hashed != nullptr) {
		found = reinterpret_cast<void *>(record.lookup_virtual_hashed(context, &p_cache.name, p_hash));
	} else if (ClassDB::get_virtual_method_compatibility_hashes(StringName(p_decl.class_name), p_cache.name).is_empty()) {
		// By name only while the virtual has a single signature: with older ones on record
		// the name cannot tell which the extension implements.
		if (record.lookup_virtual_data != nullptr && record.call_virtual_data != nullptr) {
			found = record.lookup_virtual_data(context, &p_cache.name);
		} else if (record.lookup_virtual != nullptr) {
			found = reinterpret_cast<void *>(record.lookup_virtual(context, &p_cache.name));
		}
	}
	p_cache.override_ptr.store(found, std::memory_order_release);
	p_cache.looked_up.store(true, std::memory_order_release);
}

void invoke(const VXExtensionBinding &p_binding, VXVirtualCache &p_cache, void *p_override, const void *const *p_args, void *r_ret) {
	// The form follows the record, whichever lookup gave the pointer.
	if (p_binding.record->call_virtual_data != nullptr) {
		p_binding.record->call_virtual_data(p_binding.instance, &p_cache.name, p_override, p_args, r_ret);
	} else {
		reinterpret_cast<ObjectVXExtension::OverrideFunction>(p_override)(p_binding.instance, p_args, r_ret);
	}
}

void report_missing(const Object *p_object, const VXVirtualDecl &p_decl) {
	const String routine = String(p_decl.class_name) + "::_vxvirtual_" + p_decl.name + "_call";
	const String message = "Required virtual method " + p_object->get_class() + "::" + p_decl.name + " must be overridden before calling.";
	err_print_error(routine.utf8().get_data(), p_decl.source_file, __LINE__, message);
}

} // namespace vxvirtual

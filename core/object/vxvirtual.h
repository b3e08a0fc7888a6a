#pragma once
// Script-overridable virtual operations: the light half, included by the headers of classes
// whose operations a script attached to the object, or a native extension that registered
// the object's class, may supply (script languages, scripts, stream and packet peers).
//
// Each such operation is tied to a virtual method named like it with a leading underscore
// ("get_name" calls "_get_name"). A class lists its virtuals once, in a static table of
// VXVirtualDecl (name, flags, declaring class), and gives each object one VXVirtualCache per
// row: the interned name and the extension's override, looked up at most once per object.
// The call routine itself (vxvirtual_call.h) is a template over the operation's value types
// and is included only by the sources that define the operations.
//
// The native-extension side is a seam: ObjectVXExtension is the part of an extension class
// record that the routine reads, and the routine finds an object's record and instance
// through one resolver function that the extension layer installs. Until it does, no object
// has an extension, and an operation is answered by the script or by its default.
//
// Threads: a cache entry is filled once; the override is stored before the looked-up flag
// (release), and read after it (acquire), so two first calls on two threads at most both
// look up and store the same answer. The report-once flags of the declarations are atomic,
// so a missing implementation is reported exactly once per class and virtual in the run.

#include "core/string/string_name.h"

#include <atomic>
#include <cstdint>

class Object;

// What the call routine reads of a native extension's class record. Any callback may be
// null, as the extension registered them.
struct ObjectVXExtension {
	// An override called directly: (extension instance, argument pointers, result slot).
	using OverrideFunction = void (*)(void *p_instance, const void *const *p_args, void *r_ret);

	void *class_context = nullptr; // The opaque pointer the extension registered with its class.
	void *(*lookup_virtual_data_hashed)(void *p_context, const StringName *p_name, uint32_t p_hash) = nullptr;
	OverrideFunction (*lookup_virtual_hashed)(void *p_context, const StringName *p_name, uint32_t p_hash) = nullptr;
	void *(*lookup_virtual_data)(void *p_context, const StringName *p_name) = nullptr;
	OverrideFunction (*lookup_virtual)(void *p_context, const StringName *p_name) = nullptr;
	// Calls an override through the data a data lookup gave.
	void (*call_virtual_data)(void *p_instance, const StringName *p_name, void *p_data, const void *const *p_args, void *r_ret) = nullptr;
};

// An object's extension class record and the instance handle the extension gave it.
struct VXExtensionBinding {
	const ObjectVXExtension *record = nullptr;
	void *instance = nullptr;
};

// Fills r_binding and answers true when the object's class was registered by a native
// extension. The extension layer installs it; null (the default) means no object has one.
using VXExtensionResolver = bool (*)(const Object *p_object, VXExtensionBinding &r_binding);
void vx_set_extension_resolver(VXExtensionResolver p_resolver);
VXExtensionResolver vx_get_extension_resolver();

// One overridable virtual of a class: fixed for the run, shared by every object.
struct VXVirtualDecl {
	const char *name;								  // "_get_name".
	uint32_t flags;									  // METHOD_FLAG_VIRTUAL, plus _CONST and _VIRTUAL_REQUIRED as declared.
	const char *class_name;							  // The declaring class: asked for older signatures, names the routine.
	const char *source_file;						  // The declaring class's header, for the missing-implementation report.
	mutable std::atomic<bool> report_pending{ true }; // Cleared by the first report of the run.
};

// One object's state for one virtual.
struct VXVirtualCache {
	StringName name; // Interned at construction; handed to the extension by address.
	std::atomic<bool> looked_up{ false };
	std::atomic<void *> override_ptr{ nullptr }; // An override function or call data; null when none.

	VXVirtualCache() = default;
	VXVirtualCache(const VXVirtualCache &) = delete;
	VXVirtualCache &operator=(const VXVirtualCache &) = delete;
};

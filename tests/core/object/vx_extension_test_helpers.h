#pragma once
// A stand-in for a native extension, for the tests of classes whose operations an extension
// may supply: a class record whose lookups answer from a table of override functions by
// virtual name (and log every question), and a scope that installs the resolver telling the
// call routine which objects belong to which fake extension. Also a helper that gives an
// object a script answering the listed virtuals.

#include "core/object/vxvirtual.h"
#include "tests/core/object/script_test_helpers.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vx_test {

using Override = ObjectVXExtension::OverrideFunction;

class FakeExtension {
public:
	ObjectVXExtension record;
	std::map<std::string, Override> overrides;
	std::vector<std::string> lookups;	  // "hashed <name>", "name <name>", "data <name>" ...
	std::vector<uint32_t> hashes;		  // The hash of each hashed lookup.
	std::atomic<int32_t> data_calls{ 0 }; // Calls through call_virtual_data.
	std::mutex lookups_mutex;			  // Lookups may come from several threads.

	// Which callbacks the record has.
	enum Mode {
		HASHED,				   // lookup_virtual_hashed only.
		UNHASHED,			   // lookup_virtual only.
		HASHED_AND_UNHASHED,   // Both: the unhashed one must never be asked.
		DATA_HASHED,		   // lookup_virtual_data_hashed and call_virtual_data.
		HASHED_WITH_DATA_CALL, // lookup_virtual_hashed and call_virtual_data.
	};

	explicit FakeExtension(Mode p_mode = HASHED) {
		record.class_context = this;
		if (p_mode == HASHED || p_mode == HASHED_AND_UNHASHED || p_mode == HASHED_WITH_DATA_CALL) {
			record.lookup_virtual_hashed = &lookup_hashed;
		}
		if (p_mode == UNHASHED || p_mode == HASHED_AND_UNHASHED) {
			record.lookup_virtual = &lookup_by_name;
		}
		if (p_mode == DATA_HASHED) {
			record.lookup_virtual_data_hashed = &lookup_data_hashed;
		}
		if (p_mode == DATA_HASHED || p_mode == HASHED_WITH_DATA_CALL) {
			record.call_virtual_data = &call_data;
		}
	}

private:
	Override find(const StringName *p_name) {
		const auto it = overrides.find(std::string(String(*p_name).utf8().get_data()));
		return it == overrides.end() ? nullptr : it->second;
	}
	static Override lookup_hashed(void *p_context, const StringName *p_name, uint32_t p_hash) {
		FakeExtension *self = static_cast<FakeExtension *>(p_context);
		std::lock_guard<std::mutex> lock(self->lookups_mutex);
		self->lookups.push_back("hashed " + text(*p_name));
		self->hashes.push_back(p_hash);
		return self->find(p_name);
	}
	static Override lookup_by_name(void *p_context, const StringName *p_name) {
		FakeExtension *self = static_cast<FakeExtension *>(p_context);
		std::lock_guard<std::mutex> lock(self->lookups_mutex);
		self->lookups.push_back("name " + text(*p_name));
		return self->find(p_name);
	}
	static void *lookup_data_hashed(void *p_context, const StringName *p_name, uint32_t p_hash) {
		FakeExtension *self = static_cast<FakeExtension *>(p_context);
		std::lock_guard<std::mutex> lock(self->lookups_mutex);
		self->lookups.push_back("data " + text(*p_name));
		self->hashes.push_back(p_hash);
		return reinterpret_cast<void *>(self->find(p_name));
	}
	// The data is the override function itself; the instance is the extension.
	static void call_data(void *p_instance, const StringName *, void *p_data, const void *const *p_args, void *r_ret) {
		static_cast<FakeExtension *>(p_instance)->data_calls++;
		reinterpret_cast<Override>(p_data)(p_instance, p_args, r_ret);
	}
};

// Installs the resolver while alive; objects attached to a fake extension get its record,
// with the extension itself as their instance handle.
class ExtensionScope {
public:
	ExtensionScope() {
		previous = vx_get_extension_resolver();
		bound().clear();
		vx_set_extension_resolver(&resolve);
	}
	~ExtensionScope() {
		vx_set_extension_resolver(previous);
		bound().clear();
	}
	void attach(const Object *p_object, FakeExtension *p_extension) { bound()[p_object] = p_extension; }

private:
	VXExtensionResolver previous = nullptr;
	static std::map<const Object *, FakeExtension *> &bound() {
		static std::map<const Object *, FakeExtension *> objects;
		return objects;
	}
	static bool resolve(const Object *p_object, VXExtensionBinding &r_binding) {
		const auto it = bound().find(p_object);
		if (it == bound().end()) {
			return false;
		}
		r_binding.record = &it->second->record;
		r_binding.instance = it->second;
		return true;
	}
};

// The argument p_index of an override as a T.
template <typename T>
const T &arg(const void *const *p_args, int p_index) {
	return *static_cast<const T *>(p_args[p_index]);
}

// Makes a script whose instances answer the given virtuals with fixed values, as the value
// set_script takes (it holds the script).
inline Variant answering_script(const std::map<std::string, Variant> &p_answers) {
	Ref<script_test::ProbeScript> script;
	script.instantiate();
	for (const auto &answer : p_answers) {
		const Variant value = answer.second;
		script->instance_methods.insert(StringName(String(answer.first.c_str())), [value](Object *, const Variant **, int32_t) { return value; });
	}
	return Variant(static_cast<Object *>(script.ptr()));
}

// Resets every report-once flag of a declaration table, so that a test sees its own first
// reports whatever ran before it.
template <typename T>
void rearm_reports() {
	for (VXVirtualDecl &decl : T::virtual_decls) {
		decl.report_pending.store(true);
	}
}

} // namespace vx_test

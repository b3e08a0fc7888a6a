#pragma once
// What the interpreter needs of the script classes, their instances and the language, as
// three small interfaces. VXScript and VXScriptInstance implement the first two (and the
// interpreter's tests their own stand-ins); the language's shared state is reached through
// the third. Keeping the interpreter on these few calls means it never
// depends on how a script class stores its members or functions.
//
// Threads: the pending-state lists and every state's links are guarded by the language
// mutex (recursive). A call site's cache is a sequence lock of its own (below). Everything
// else here is read-only while functions run.

#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/self_list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <atomic>

class Object;
class VXScriptFunction;
class VXScriptRuntimeClass;
class VXScriptFunctionState;

// What one call instruction of a function learnt about the name it calls: on instances of
// `script`, that name runs `target` (null: it reaches no script function), defined by
// `defining`. Valid while the function-record epoch is the one recorded: every record made
// or destroyed (a class rebuilt by reload, or cleared) moves it on, so a resolution never
// outlives the functions it names.
//
// Threads: a sequence lock. Readers never block and retry nothing: a read that overlaps a
// write is a miss. A writer that finds another writing leaves the entry to it.
class VXScriptCallSite {
public:
	struct Resolution {
		const VXScriptRuntimeClass *script = nullptr;
		const VXScriptRuntimeClass *defining = nullptr;
		VXScriptFunction *target = nullptr;
	};

	// True, with r_resolution filled, when the entry holds a resolution for p_script made in
	// the current epoch.
	bool read(const VXScriptRuntimeClass *p_script, Resolution &r_resolution) const {
		const uint32_t before = sequence.load(std::memory_order_acquire);
		if ((before & 1) != 0) {
			return false;
		}
		r_resolution.script = script.load(std::memory_order_relaxed);
		r_resolution.defining = defining.load(std::memory_order_relaxed);
		r_resolution.target = target.load(std::memory_order_relaxed);
		const uint32_t made_in = epoch.load(std::memory_order_relaxed);
		std::atomic_thread_fence(std::memory_order_acquire);
		return sequence.load(std::memory_order_relaxed) == before && r_resolution.script == p_script && made_in == current_epoch();
	}
	void write(const Resolution &p_resolution) {
		uint32_t before = sequence.load(std::memory_order_relaxed);
		if ((before & 1) != 0 || !sequence.compare_exchange_strong(before, before + 1, std::memory_order_acquire)) {
			return;
		}
		std::atomic_thread_fence(std::memory_order_release);
		script.store(p_resolution.script, std::memory_order_relaxed);
		defining.store(p_resolution.defining, std::memory_order_relaxed);
		target.store(p_resolution.target, std::memory_order_relaxed);
		epoch.store(current_epoch(), std::memory_order_relaxed);
		sequence.store(before + 2, std::memory_order_release);
	}

	// The function-record epoch: moved on by every VXScriptFunction made or destroyed, and by
	// whoever changes which function a name reaches in some other way.
	static uint32_t current_epoch() { return records_epoch.load(std::memory_order_acquire); }
	static void advance_epoch() { records_epoch.fetch_add(1, std::memory_order_acq_rel); }

private:
	std::atomic<uint32_t> sequence{ 0 }; // Odd while a writer fills the entry.
	std::atomic<uint32_t> epoch{ 0 };
	std::atomic<const VXScriptRuntimeClass *> script{ nullptr };
	std::atomic<const VXScriptRuntimeClass *> defining{ nullptr };
	std::atomic<VXScriptFunction *> target{ nullptr };

	static std::atomic<uint32_t> records_epoch;
};

// A compiled script class as the interpreter sees it.
class VXScriptRuntimeClass {
public:
	// Calls of this class's functions suspended by an await; guarded by the language mutex.
	SelfList<VXScriptFunctionState>::List pending_states;
	// The values of the static variables this class itself declares, by index; the
	// static-variable instructions read and write them without a lock.
	Vector<Variant> static_variables;

	// The script as an object: the value of a run's class slot.
	virtual Object *get_runtime_object() = 0;
	// The script this one extends; null when it extends a native class.
	virtual VXScriptRuntimeClass *get_runtime_base() const = 0;
	// The function of that name that this class itself defines (bases are not searched).
	virtual VXScriptFunction *get_runtime_member_function(const StringName &p_name) const = 0;
	// The native class the script's instances extend.
	virtual StringName get_runtime_native_class() const = 0;

protected:
	virtual ~VXScriptRuntimeClass() = default;
};

// One object's running script as the interpreter sees it.
class VXScriptRuntimeInstance {
public:
	// The member variables that member addresses index.
	Vector<Variant> members;
	// Calls on this instance suspended by an await; guarded by the language mutex.
	SelfList<VXScriptFunctionState>::List pending_states;

	// The object the script is attached to: the value of a run's self slot.
	virtual Object *get_runtime_owner() const = 0;
	virtual VXScriptRuntimeClass *get_runtime_script() const = 0;
	// The script function that a call of p_name on the owner runs, for the interpreter's
	// direct calls, resolved through r_site; null when the call must go the general way (the
	// owner's calls do not come to this instance, or no script function answers the name).
	virtual VXScriptFunction *get_runtime_call_target(const StringName &p_name, VXScriptCallSite &r_site) {
		(void)p_name;
		(void)r_site;
		return nullptr;
	}

protected:
	virtual ~VXScriptRuntimeInstance() = default;
};

// The language's shared state that runs read: its mutex and its globals. The language owns
// both (vxscript_language.h); this seam only lets the interpreter reach them without
// depending on the language class.
class VXScriptRuntimeLanguage {
public:
	// Recursive; guards every pending-state list and link.
	static Mutex &get_language_mutex();

	// Points the interpreter at the language's tables: p_count indexed globals from p_values
	// and the named ones. The language republishes after every change that may move them;
	// null tables make every global unknown.
	static void publish_globals(const Variant *p_values, int32_t p_count, const HashMap<StringName, Variant> *p_named);
	// Null when the index or name is unknown.
	static const Variant *get_global_value(int32_t p_index);
	static const Variant *get_named_global(const StringName &p_name);

	// The script class whose runtime object is p_script; null when p_script is none.
	// Installed by the first VXScript made; until then only the running function's class
	// and its bases are found.
	static VXScriptRuntimeClass *(*runtime_class_of)(const Object *p_script);

	// The instance of this language that p_object runs; null when it runs none (no script, or
	// a script of another language). Installed by the first VXScript made; until then script
	// type tests follow the objects' Script chains.
	static VXScriptRuntimeInstance *(*runtime_instance_of)(Object *p_object);

	// The class name of a native-class proxy object (VXScriptNativeClass), installed by the
	// first VXScript made; until then a native-class operand must be the class name itself.
	static StringName (*native_class_name_of)(const Object *p_proxy);

private:
	static const Variant *global_values;
	static int32_t global_count;
	static const HashMap<StringName, Variant> *named_globals;
};

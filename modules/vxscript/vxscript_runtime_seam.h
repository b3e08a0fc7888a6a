#pragma once
// What the interpreter needs of the script classes, their instances and the language, as
// three small interfaces. VXScript and VXScriptInstance implement the first two (and the
// interpreter's tests their own stand-ins); the language's shared state is reached through
// the third. Keeping the interpreter on these few calls means it never
// depends on how a script class stores its members or functions.
//
// Threads: the pending-state lists and every state's links are guarded by the language
// mutex (recursive). Everything else here is read-only while functions run.

#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/self_list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class Object;
class VXScriptFunction;
class VXScriptFunctionState;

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

#pragma once
// ClassDB: the process-wide registry of every class of the object model. One record
// (ClassInfo) per class name holds the parent, the API the class belongs to, how to create
// an instance, and the class's method binds, integer constants, enums, signals and
// properties. Classes enter at start-up through the registration templates (each runs the
// class's one-time initialisation, which adds the record and binds the class's members);
// afterwards the registry is read everywhere: objects are created by class name, scripts
// look members up by name, and Object routes calls and property access through the binds.
//
// Layout: `classes` is a HashMap from the interned class name to the record. Each record
// is a heap block of its own and never moves, so a record keeps a plain pointer
// to its parent's record (`parent_info`), and every query over base classes follows those
// pointers: one hash probe for the class, then pointer steps, never name lookups. Names are
// interned StringNames whose hash is stored in the name, so a probe hashes nothing.
//
// Threads: until the database is sealed, `classes` and every record are guarded by one
// read-write lock with writer preference (`classes_lock`). Registrations take it for
// writing, queries for reading. ClassDB::seal ends registration (start-up seals once every
// class is in, before scripts run): from then on `classes` and the records never change, so
// queries read them without any lock (the read lock alone costs more than a call by name
// should), and every change is refused, reported, under the write lock. Sealing and
// reopening (RegistrationScope, cleanup) need the database to themselves. The lock is not
// re-entrant, so nothing here calls out (into binds, objects, validators or the error
// handlers' ClassDB queries) while holding it longer than the report of a failed
// registration. The registration templates and Object's class initialisation also hold the
// engine-wide recursive lock for their whole run, so two registrations never interleave.
// The resource-extension, native-structure, API and default-value tables take no lock: they
// are used during single-threaded start-up, by tools on the main thread, and at shutdown.
//
// Each class keeps a pointer to its record in a slot of its own (Object::ClassRecordSlot, filled
// when it registers), so a call by name on an object finds the record without building or
// looking up the class name.
//
// Lifetime: ClassDB::cleanup deletes every bind and drops every record and name (it must run
// before the name table goes), and unseals. It also starts a new class-database lifetime,
// which invalidates every class's slot: every class registers again, lazily, the next time
// one of its objects is initialised or a registration template names it.

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/os/rw_lock.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"

#include <atomic>

struct ObjectVXExtension;
// The binders' bodies (method_bind_templates.h).
template <typename T>
struct ClassDBBinder;

class ClassDB {
public:
	enum APIType : int32_t {
		API_CORE = 0,
		API_EDITOR = 1,
		API_EXTENSION = 2,
		API_EDITOR_EXTENSION = 3,
		API_NONE = 4,
	};

	struct PropertySetGet {
		int32_t index = -1;				   // The extra first argument of setter and getter; -1 for none.
		StringName setter;				   // Empty: read-only.
		StringName getter;				   // Empty: write-only.
		MethodBind *setter_bind = nullptr; // Resolved at registration; null when not bound then.
		MethodBind *getter_bind = nullptr;
		Variant::Type type = Variant::NIL;
	};

	struct ClassInfo {
		struct EnumInfo {
			List<StringName> constant_names; // In registration order.
			bool is_bitfield = false;
		};

		APIType api = API_NONE;
		ClassInfo *parent_info = nullptr;									  // The parent's record; null for a root class.
		void *class_tag = nullptr;											  // The class's static type tag; stored, never read here.
		ObjectVXExtension *vxextension = nullptr;							  // Set only for native-extension classes.
		HashMap<StringName, MethodBind *> method_map;						  // Owned binds, in binding order.
		HashMap<StringName, LocalVector<MethodBind *>> compatibility_methods; // Owned; older signatures.
		HashMap<StringName, int64_t> constant_values;
		HashMap<StringName, EnumInfo> enums;
		HashMap<StringName, MethodInfo> signals;
		List<PropertyInfo> property_order; // Every entry, groups and markers included.
		HashMap<StringName, PropertyInfo> property_infos;
		HashMap<StringName, PropertySetGet> property_accessors;
		HashMap<StringName, Vector<uint32_t>> virtual_compatibility_hashes;
		StringName inherits;
		StringName name;
		bool disabled = false; // Cannot be created; hides its methods from the listings.
		bool exposed = false;  // Visible to scripts.
		bool reloadable = false;
		bool is_virtual = false;										  // Meant to be extended by extensions or scripts.
		Object *(*creation_func)(bool p_notify_postinitialize) = nullptr; // Null: abstract.

		// Built by seal(): every method of the class and its ancestors (the most derived bind
		// of each name) in one open-addressed table keyed by the name's entry, so a sealed
		// lookup is one probe instead of a hash map probe per class level. A power-of-two
		// size at most half full; empty until sealed and after unseal.
		struct SealedMethod {
			const void *name = nullptr; // StringName::data_unique_pointer(); null: free slot.
			MethodBind *bind = nullptr;
		};
		LocalVector<SealedMethod> sealed_methods;
	};

	struct NativeStruct {
		String code;	   // The declaration text as registered.
		uint64_t size = 0; // In bytes.
	};

private:
	// Object's class registration and calls by name reach the records directly.
	friend class Object;

	static RWLock classes_lock;
	static std::atomic<bool> sealed;
	static HashMap<StringName, ClassInfo *> classes; // Owned records.
	static HashMap<StringName, StringName> resource_extensions;
	static HashMap<StringName, StringName> compatibility_classes;
	static HashMap<StringName, NativeStruct> native_structs;
	static APIType current_api;
	static HashMap<StringName, HashMap<StringName, Variant>> property_defaults;
	static HashSet<StringName> defaults_collected;

	// The shared creation function of the native classes: a new T, initialised, notified
	// when asked. A failed allocation (reported by the allocator) gives null, and nothing is
	// constructed.
	template <typename T>
	static Object *creator(bool p_notify_postinitialize) {
		void *memory = Memory::alloc_static(sizeof(T), false);
		if (memory == nullptr) {
			return nullptr;
		}
		// The block is memnew's own kind, so memdelete frees it.
		T *object = ::new (memory) T;
		object->initialize();
		if (p_notify_postinitialize) {
			object->notify_postinitialize();
		}
		return object;
	}

	enum VirtualMode {
		VIRTUAL_KEEP, // Leave is_virtual as it is.
		VIRTUAL_SET,
		VIRTUAL_CLEAR,
	};
	// What a registration template hands to its body.
	struct Registration {
		void (*initialize)() = nullptr;
		const char *class_name = nullptr;
		Object *(*creator)(bool) = nullptr; // Null: an abstract registration, which keeps the stored one.
		void *tag = nullptr;
		VirtualMode virtual_mode = VIRTUAL_KEEP;
		void (*custom_data_hook)() = nullptr; // Null: none runs.
	};
	// The body of the registration templates, under the engine-wide lock: initialises the
	// class, then marks it exposed and stores its creation function (when given), tag,
	// virtual flag and API, then runs the custom-data hook. A class without a record is
	// reported under the template's name and left as it is.
	static void _register_class(const Registration &p_registration);
	// The fields a registration writes; under the write lock.
	static void _fill_registered_record(ClassInfo *t, const Registration &p_registration);

	// Holds the read lock for a scope, unless the database is sealed (then nothing changes it
	// and nothing needs locking).
	class ReadScope {
		const bool locked;

	public:
		ReadScope() :
			locked(!is_sealed()) {
			if (locked) {
				classes_lock.read_lock();
			}
		}
		~ReadScope() {
			if (locked) {
				classes_lock.read_unlock();
			}
		}
		ReadScope(const ReadScope &) = delete;
		ReadScope &operator=(const ReadScope &) = delete;
	};
	// Under the write lock: true, after the report, when the database is sealed and p_class
	// must not change.
	static bool _refuse_sealed(const StringName &p_class);

	// The record of the object's class from the class's own slot; null when the class has not
	// registered in this database lifetime.
	static ClassInfo *_record_of(const Object *p_object) {
		const Object::ClassRecordSlot &slot = p_object->_get_class_record_slot();
		if (slot.generation.load(std::memory_order_acquire) != Object::get_class_db_generation()) {
			return nullptr;
		}
		return static_cast<ClassInfo *>(slot.record.load(std::memory_order_relaxed));
	}
	// _record_of, else the record found by the class's name; under the read scope.
	static ClassInfo *_record_or_find(const Object *p_object);
	// Fills (or, with p_clear, empties) every record's sealed_methods; under the write lock.
	static void _build_sealed_methods(bool p_clear);
	static MethodBind *_method_in_chain(const ClassInfo *p_info, const StringName &p_name) {
		if (p_info != nullptr && !p_info->sealed_methods.is_empty()) {
			const uint32_t mask = p_info->sealed_methods.size() - 1;
			const void *key = p_name.data_unique_pointer();
			for (uint32_t i = p_name.hash() & mask;; i = (i + 1) & mask) {
				const ClassInfo::SealedMethod &slot = p_info->sealed_methods[i];
				if (slot.name == key) {
					return slot.bind;
				}
				if (slot.name == nullptr) {
					return nullptr;
				}
			}
		}
		for (const ClassInfo *ti = p_info; ti != nullptr; ti = ti->parent_info) {
			MethodBind *const *bind = ti->method_map.getptr(p_name);
			if (bind != nullptr && *bind != nullptr) {
				return *bind;
			}
		}
		return nullptr;
	}

	static ClassInfo *_find(const StringName &p_class) {
		ClassInfo *const *info = classes.getptr(p_class);
		return info != nullptr ? *info : nullptr;
	}
	static Object *_instantiate_internal(const StringName &p_class, bool p_notify_postinitialize);
	// Whether a found record can create objects (not disabled, has a creation function).
	static bool _can_instantiate(const ClassInfo *p_info);
	static MethodBind *_bind_vararg_method_unlocked(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_defaults, bool p_compatibility);

public:
	// --- Registration ---------------------------------------------------------------------

	// Adds the record of a class under its parent (empty for a root). A parent that is not
	// registered yet is reported and the class stays a root.
	static void _add_class2(const StringName &p_class, const StringName &p_inherits);

	// Registers T as an exposed class that can be created; p_virtual marks it as meant to be
	// extended. Then runs T's custom-data hook (its own or the one it inherits).
	template <typename T>
	static void register_class(bool p_virtual = false) {
		_register_class({ &T::initialize_class, T::get_class_static(), &creator<T>, T::get_class_ptr_static(), p_virtual ? VIRTUAL_SET : VIRTUAL_CLEAR, &T::custom_data_hook });
	}
	// Registers T as an exposed class that cannot be created by name: no creation function
	// is stored (one stored earlier stays), the virtual flag is left alone and no hook runs.
	template <typename T>
	static void register_abstract_class() {
		_register_class({ &T::initialize_class, T::get_class_static(), nullptr, T::get_class_ptr_static(), VIRTUAL_KEEP, nullptr });
	}
	// Registers T with its own factory, T::_create_ptr_func (bool notify) -> Object *, which
	// answers whatever instance the installed implementation provides (null when none).
	template <typename T>
	static void register_custom_instance_class() {
		_register_class({ &T::initialize_class, T::get_class_static(), &T::_create_ptr_func, T::get_class_ptr_static(), VIRTUAL_KEEP, &T::custom_data_hook });
	}

	// --- Sealing ---------------------------------------------------------------------------

	// Ends registration: queries stop locking and every change to the classes is refused
	// with a report. Call it once every class is registered, while no other thread uses the
	// database; cleanup() unseals.
	static void seal();
	static bool is_sealed() { return sealed.load(std::memory_order_acquire); }
	// Opens a sealed database again. Like cleanup(), only while no other thread uses it:
	// readers of a sealed database hold no lock. For RegistrationScope, tests and benchmarks.
	static void unseal();

	// One round of registration: opens the database for the scope (see unseal) and seals it
	// at the end. Start-up wraps all registration in one.
	class RegistrationScope {
	public:
		RegistrationScope();
		~RegistrationScope();
		RegistrationScope(const RegistrationScope &) = delete;
		RegistrationScope &operator=(const RegistrationScope &) = delete;
	};

	// --- Hierarchy -------------------------------------------------------------------------

	static bool class_exists(const StringName &p_class);
	// Every class name, sorted by character codes.
	static void get_class_list(List<StringName> *p_classes);
	// Every other class that has p_class in its ancestry, in registration order.
	static void get_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes);
	// Reported for an unknown class (empty result).
	static StringName get_parent_class(const StringName &p_class);
	// The same for callers that already hold the lock.
	static StringName _get_parent_class(const StringName &p_class);
	// Empty, unreported, for an unknown class.
	static StringName get_parent_class_or_empty(const StringName &p_class);
	// The class, its parent, ... up to the root. False, leaving r_result alone, for an
	// unknown class.
	static bool get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_result);
	// True when p_class is p_inherits or derives from it.
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);

	// --- API tagging ------------------------------------------------------------------------

	static APIType get_api_type(const StringName &p_class);
	// The API stamped on the classes added from now on.
	static void set_current_api(APIType p_api) { current_api = p_api; }
	static APIType get_current_api() { return current_api; }
	// No digest of the API is kept: 0 for every API.
	static uint64_t get_api_hash(APIType p_api);

	// --- Resource file extensions and native structures (no lock) --------------------------

	// The first registration of an extension wins.
	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);
	static void get_resource_base_extensions(List<String> *p_extensions);
	static bool is_resource_extension(const StringName &p_extension);
	// The extensions of the class, of its ancestors and of its descendants, in registration
	// order.
	static void get_extensions_for_type(const StringName &p_class, List<String> *p_extensions);

	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static uint64_t get_native_struct_size(const StringName &p_name);

	// --- Instantiation and capabilities -----------------------------------------------------

	// A new object of the class (or of the class a compatibility name now names), having
	// received NOTIFICATION_POSTINITIALIZE; null, reported, when the class cannot be created.
	static Object *instantiate(const StringName &p_class);
	static Object *instantiate_direct(const StringName &p_class);
	// The same without NOTIFICATION_POSTINITIALIZE: the caller sends it.
	static Object *instantiate_without_postinitialization(const StringName &p_class);

	// Serves an old class name by another registered class (recorded or overwritten).
	static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);
	// A registered name as it is; else the recorded new name; else the name as it is.
	static StringName get_compatibility_remapped_class(const StringName &p_class);

	static bool can_instantiate(const StringName &p_class);
	static bool is_abstract(const StringName &p_class);
	// Creatable and registered as virtual.
	static bool is_virtual(const StringName &p_class);
	static bool is_class_enabled(const StringName &p_class);
	static bool is_class_exposed(const StringName &p_class);

	// --- Methods ------------------------------------------------------------------------------

	// Files a bind under p_name in its instance class (a compatibility bind among the older
	// signatures of that name) with the defaults of its last p_defcount arguments and the
	// hint flags. The database owns the bind from then on; a refused bind is deleted and
	// null is answered.
	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int32_t p_defcount);
	// The binders (defined in method_bind_templates.h, which the binding file includes): make
	// the bind of a member function, a static function (filed under p_class) or a member
	// taking (arguments, count, error), and file it with the defaults of its last arguments.
	// (Without that header, the use stops the compilation at the incomplete ClassDBBinder.)
	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const char *p_name, M p_method, VarArgs... p_defaults) {
		return ClassDBBinder<M>::bind_method(p_name, p_method, p_defaults...);
	}
	template <typename R, typename... P, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const char *p_name, R (*p_function)(P...), VarArgs... p_defaults) {
		return ClassDBBinder<R (*)(P...)>::bind_static_method(p_class, p_name, p_function, p_defaults...);
	}
	// p_info describes the name and the leading arguments; p_return_nil_is_variant marks a
	// Variant result in its description. p_flags is not used: the bind keeps the default.
	template <typename T, typename R>
	static MethodBind *bind_vararg_method(uint32_t p_flags, const StringName &p_name, R (T::*p_method)(const Variant **, int32_t, Callable::CallError &), const MethodInfo &p_info = MethodInfo(), const Vector<Variant> &p_defaults = Vector<Variant>(), bool p_return_nil_is_variant = true) {
		(void)p_flags; // Vararg binds keep the hint flags they were made with.
		return ClassDBBinder<T>::bind_vararg_method(p_name, p_method, p_info, p_defaults, p_return_nil_is_variant);
	}
	// The untemplated ends of the binders.
	static MethodBind *_bind_method_with_defaults(MethodBind *p_bind, const char *p_name, const Variant *p_defaults, int32_t p_default_count);
	static MethodBind *_bind_vararg_method_global(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_defaults);

	// Files a bind that already carries its name under p_class.
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_bind, bool p_compatibility = false);
	// The variable-argument path: names the bind, stores its defaults and files it.
	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_defaults, bool p_compatibility);
	// Replaces the hint flags of a bind of the class itself (base classes are not searched).
	static void set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags);

	// The first bind of that name along the class and its ancestors; null when none.
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	// The same for the object's class, found through the class's record slot when it has
	// registered (no class name is built), else by its name.
	static MethodBind *get_method_of(const Object *p_object, const StringName &p_name);
	// The bind whose signature hash is p_hash: the current one, else the first older one of
	// that hash (setting *r_is_deprecated). *r_method_exists is set when any bind of the name
	// was met. Both flags are only ever set to true.
	static MethodBind *get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists = nullptr, bool *r_is_deprecated = nullptr);
	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static int32_t get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false);
	// Every bind of the class and its ancestors, class by class, in binding order; disabled
	// classes and compatibility binds are left out.
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static MethodInfo method_info_from_bind(const MethodBind *p_bind);

	// Script-overridable methods: the class is checked, nothing is recorded.
	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>());
	static void add_extension_class_virtual_method(const StringName &p_class, const MethodInfo &p_method);
	static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);

	// The empty Array that binding code passes as the default of Array parameters.
	static const Array &get_shared_default_array();
	// True when p_array shares its storage with that Array (not: is equally empty).
	static bool is_shared_default_array(const Array &p_array);

	// --- Properties ---------------------------------------------------------------------------

	// Registers a property with its setter and getter method names (empty for read-only or
	// write-only), resolving their binds now; with p_index >= 0 both take that index as an
	// extra first argument. A later property of the same name replaces the earlier.
	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int32_t p_index = -1);
	// Group, subgroup and array markers shape only the ordered property list. The prefix
	// becomes the hint string ("prefix,depth" for a depth above 0).
	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int32_t p_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = String(), int32_t p_depth = 0);
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	// The count property of an array: an INT property with the ARRAY usage whose class name
	// is "label,element prefix".
	static void add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);

	// Writes a property through its setter. True when the class database knows the name
	// (*r_valid then tells whether the write worked).
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	// Reads a property through its getter; also answers constants (as int), methods (as
	// Callables), signals (as Signals) and "free". True when the name is known.
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName get_property_getter(const StringName &p_class, const StringName &p_property);
	// The first description along the ancestry, validated by p_validator when given.
	static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	// Every entry (markers included) class by class from the class up, in registration order;
	// with a validator each entry is a validated copy.
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);

	// The default-value cache (no lock; main thread). Explicit defaults win over collected
	// ones.
	static void set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default);
	// The default of the class's own property: on the first request for a class, the
	// values of a sample object (the engine singleton of that name, or a new instance) are
	// collected. NIL with *r_valid false when there is none.
	static Variant get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);
	// Drops the cache; at shutdown, before cleanup().
	static void cleanup_defaults();

	// --- Signals, integer constants and enums ----------------------------------------------

	// Files the signal under its name, replacing an earlier one.
	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	// Always searches the base classes.
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);
	// Class by class from the class up, in registration order; an unknown class is reported.
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);

	// Binds a constant of the class, in the enum p_enum when that is not empty (of a
	// qualified "Outer.Inner" name only the second piece is kept). A name the class already
	// has is refused; the enum's bitfield flag follows the latest constant bound to it.
	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	// Always searches the base classes; 0 with *p_success false when none has it.
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	// The first enum along the ancestry that lists the constant; empty when none.
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	// The constants of every enum of that name along the ancestry, derived classes first.
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	// True when any enum of that name along the ancestry is a bitfield.
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

	// --- Teardown -------------------------------------------------------------------------

	// Deletes every bind and drops every record, compatibility class, resource extension and
	// native structure; unseals and starts a new class-database lifetime. No other thread
	// may use the database meanwhile.
	static void cleanup();
};

#pragma once
// Object: the root of the engine's object model. Everything scriptable derives from it by
// single inheritance; every instance is registered in ObjectDB under an ObjectID from
// construction to destruction, so holders that may outlive it keep the identifier instead
// of the pointer.
//
// Class identity comes from the VXCLASS macro, which every class puts at the top of its
// body: it chains the class name, the is-a tests (by name and by a per-class type tag),
// the notification dispatch over the class levels and the class initialisation up to the
// base class. Initialising a class registers it with the class database (ClassDB) and runs
// its _bind_methods, once per class-database lifetime. Scripts, native-extension
// instances and instance bindings hook into the seams marked below as those parts of the
// object model arrive.
//
// Lifecycle: memnew constructs and runs postinitialize() (class initialisation, then
// NOTIFICATION_POSTINITIALIZE); memdelete runs predelete() (NOTIFICATION_PREDELETE, which
// a handler may cancel with cancel_free(), then NOTIFICATION_PREDELETE_CONFIRMED) and
// destroys and frees the object only when that agrees.
//
// Threads: the members are not locked; an object belongs to the thread that uses it, and
// only its identifier may be passed around freely (ObjectDB is thread-safe).

#include "core/object/object_db.h"
#include "core/object/object_id.h"
#include "core/object/property_info.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <atomic>
#include <type_traits>

class MethodBind;
class ScriptInstance;

// True when m_class declares a handler of its own, found through the static getter that
// every class level defines (a class that declares none inherits its parent's getter).
#define VXCLASS_HAS_OWN(m_class, m_inherits, m_getter) \
	(!std::is_same_v<decltype(m_class::m_getter()), decltype(m_inherits::m_getter())>)

// Declares the class identity of m_class, derived from m_inherits. Put it first in the class
// body; it leaves the access at private. The class may declare any of these handlers, each
// called at its own level of the chains: _notification(int), _set(name, value) -> bool,
// _get(name, r_value) const -> bool, _get_property_list(list) const,
// _validate_property(info) const, _property_can_revert(name) const -> bool and
// _property_get_revert(name, r_value) const -> bool. A handler runs only at the level that
// declares it (never again for the subclasses that inherit it). The walks: notifications and
// property lists go from the topmost level below Object down (reversed: up), each list
// block opened by a category entry naming its class; validation goes down; a write goes
// down and stops at the first level that takes the name; reads and reverts go up and stop
// at the first level that answers. Each class may also declare _bind_legacy_methods (earlier
// signatures, bound after _bind_methods) and custom_data_hook (run by the registration
// template; see Object).
#define VXCLASS(m_class, m_inherits)                                                                       \
public:                                                                                                    \
	typedef m_class self_type;                                                                             \
	typedef m_inherits super_type;                                                                         \
	static const char *get_class_static() {                                                                \
		return #m_class;                                                                                   \
	}                                                                                                      \
	static const char *get_parent_class_static() {                                                         \
		return m_inherits::get_class_static();                                                             \
	}                                                                                                      \
	/* The address of a per-class static: a type tag for is_class_ptr and cast_to. */                      \
	static void *get_class_ptr_static() {                                                                  \
		static int32_t tag;                                                                                \
		return &tag;                                                                                       \
	}                                                                                                      \
	/* A class that declares call_by_name has its own type of member pointer to it. */                     \
	static constexpr bool _calls_by_name_plainly_static() {                                                \
		return std::is_same_v<decltype(&m_class::call_by_name), decltype(&m_inherits::call_by_name)> &&    \
				m_inherits::_calls_by_name_plainly_static();                                               \
	}                                                                                                      \
	/* Where the class keeps its class database record (constant-initialised). */                          \
	static ClassRecordSlot &get_class_record_slot_static() {                                               \
		static constexpr bool plain = _calls_by_name_plainly_static();                                     \
		static ClassRecordSlot slot(plain);                                                                \
		return slot;                                                                                       \
	}                                                                                                      \
	/* Registers the class with the class database once per database lifetime, after its */                \
	/* base; a class binds (and binds earlier signatures) only with functions of its own. */               \
	static void initialize_class() {                                                                       \
		ClassRecordSlot &slot = get_class_record_slot_static();                                            \
		if (slot.generation.load(std::memory_order_acquire) != get_class_db_generation()) {                \
			const bool binds = &m_class::_bind_methods != &m_inherits::_bind_methods;                      \
			const bool binds_legacy = &m_class::_bind_legacy_methods != &m_inherits::_bind_legacy_methods; \
			_initialize_class_level(slot, &m_inherits::initialize_class, #m_class,                         \
					m_inherits::get_class_static(), binds ? &m_class::_bind_methods : nullptr,             \
					binds_legacy ? &m_class::_bind_legacy_methods : nullptr);                              \
		}                                                                                                  \
	}                                                                                                      \
	virtual const ClassRecordSlot &_get_class_record_slot() const override {                               \
		return get_class_record_slot_static();                                                             \
	}                                                                                                      \
	virtual const char *get_class_name_text() const override {                                             \
		return #m_class;                                                                                   \
	}                                                                                                      \
	/* One name per class, made on first use (and again after the name table restarts). */                 \
	virtual const StringName *get_class_name_ptr() const override {                                        \
		static const StringNameConstant name(#m_class);                                                    \
		return &name.get();                                                                                \
	}                                                                                                      \
	virtual String get_class() const override {                                                            \
		return String(#m_class);                                                                           \
	}                                                                                                      \
	virtual bool is_class(const String &p_class) const override {                                          \
		return p_class == #m_class || m_inherits::is_class(p_class);                                       \
	}                                                                                                      \
	virtual bool is_class_ptr(void *p_ptr) const override {                                                \
		return p_ptr == get_class_ptr_static() || m_inherits::is_class_ptr(p_ptr);                         \
	}                                                                                                      \
                                                                                                           \
protected:                                                                                                 \
	static constexpr auto _get_notification() {                                                            \
		return &m_class::_notification;                                                                    \
	}                                                                                                      \
	static constexpr auto _get_set() {                                                                     \
		return &m_class::_set;                                                                             \
	}                                                                                                      \
	static constexpr auto _get_get() {                                                                     \
		return &m_class::_get;                                                                             \
	}                                                                                                      \
	static constexpr auto _get_get_property_list() {                                                       \
		return &m_class::_get_property_list;                                                               \
	}                                                                                                      \
	static constexpr auto _get_validate_property() {                                                       \
		return &m_class::_validate_property;                                                               \
	}                                                                                                      \
	static constexpr auto _get_property_can_revert() {                                                     \
		return &m_class::_property_can_revert;                                                             \
	}                                                                                                      \
	static constexpr auto _get_property_get_revert() {                                                     \
		return &m_class::_property_get_revert;                                                             \
	}                                                                                                      \
	virtual void initialize_class_chain() override {                                                       \
		m_class::initialize_class();                                                                       \
	}                                                                                                      \
	virtual void notification_chain(int p_what, bool p_reversed) override {                                \
		if (!p_reversed) {                                                                                 \
			m_inherits::notification_chain(p_what, p_reversed);                                            \
		}                                                                                                  \
		if constexpr (VXCLASS_HAS_OWN(m_class, m_inherits, _get_notification)) {                           \
			m_class::_notification(p_what);                                                                \
		}                                                                                                  \
		if (p_reversed) {                                                                                  \
			m_inherits::notification_chain(p_what, p_reversed);                                            \
		}                                                                                                  \
	}                                                                                                      \
	/* A write goes to the topmost level that takes the name; reads and reverts ask the most */            \
	/* derived level first. */                                                                             \
	virtual bool set_property_chain(const StringName &p_name, const Variant &p_value) override {           \
		if (m_inherits::set_property_chain(p_name, p_value)) {                                             \
			return true;                                                                                   \
		}                                                                                                  \
		if constexpr (VXCLASS_HAS_OWN(m_class, m_inherits, _get_set)) {                                    \
			return m_class::_set(p_name, p_value);                                                         \
		}                                                                                                  \
		return false;                                                                                      \
	}                                                                                                      \
	virtual bool get_property_chain(const StringName &p_name, Variant &r_value) const override {           \
		if constexpr (VXCLASS_HAS_OWN(m_class, m_inherits, _get_get)) {                                    \
			if (m_class::_get(p_name, r_value)) {                                                          \
				return true;                                                                               \
			}                                                                                              \
		}                                                                                                  \
		return m_inherits::get_property_chain(p_name, r_value);                                            \
	}                                                                                                      \
	/* Each level: a category entry naming the class, the class database's properties of the */            \
	/* class, then its own. */                                                                             \
	virtual void get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const override {     \
		if (!p_reversed) {                                                                                 \
			m_inherits::get_property_list_chain(p_list, p_reversed);                                       \
		}                                                                                                  \
		_class_level_property_list(#m_class, p_list, true);                                                \
		if constexpr (VXCLASS_HAS_OWN(m_class, m_inherits, _get_get_property_list)) {                      \
			m_class::_get_property_list(p_list);                                                           \
		}                                                                                                  \
		if (p_reversed) {                                                                                  \
			m_inherits::get_property_list_chain(p_list, p_reversed);                                       \
		}                                                                                                  \
	}                                                                                                      \
	/* Base levels adjust a description first. */                                                          \
	virtual void validate_property_chain(PropertyInfo &p_property) const override {                        \
		m_inherits::validate_property_chain(p_property);                                                   \
		if constexpr (VXCLASS_HAS_OWN(m_class, m_inherits, _get_validate_property)) {                      \
			m_class::_validate_property(p_property);                                                       \
		}                                                                                                  \
	}                                                                                                      \
	virtual bool property_can_revert_chain(const StringName &p_name) const override {                      \
		if constexpr (VXCLASS_HAS_OWN(m_class, m_inherits, _get_property_can_revert)) {                    \
			if (m_class::_property_can_revert(p_name)) {                                                   \
				return true;                                                                               \
			}                                                                                              \
		}                                                                                                  \
		return m_inherits::property_can_revert_chain(p_name);                                              \
	}                                                                                                      \
	virtual bool property_get_revert_chain(const StringName &p_name, Variant &r_value) const override {    \
		if constexpr (VXCLASS_HAS_OWN(m_class, m_inherits, _get_property_get_revert)) {                    \
			if (m_class::_property_get_revert(p_name, r_value)) {                                          \
				return true;                                                                               \
			}                                                                                              \
		}                                                                                                  \
		return m_inherits::property_get_revert_chain(p_name, r_value);                                     \
	}                                                                                                      \
                                                                                                           \
private:

class Object;

// What a binding's owner (a native extension) hands in: how to make, free and tell of
// reference-count changes of its wrapper. Any callback may be null except where noted.
struct InstanceBindingCallbacks {
	void *(*create_callback)(void *p_token, Object *p_object) = nullptr; // Needed to make a binding.
	void (*free_callback)(void *p_token, Object *p_object, void *p_binding) = nullptr;
	bool (*reference_callback)(void *p_token, void *p_binding, bool p_increment) = nullptr;
};

// One binding slot of an object: the owner's wrapper, keyed by the owner's token.
struct InstanceBinding {
	void *binding = nullptr;
	void *token = nullptr;
	void (*free_callback)(void *p_token, Object *p_object, void *p_binding) = nullptr;
	bool (*reference_callback)(void *p_token, void *p_binding, bool p_increment) = nullptr;
};

class Object {
public:
	// Where a class keeps a pointer to its class database record, so that calls by name
	// reach the record without building the class name. Valid only while `generation` is
	// the current class-database generation; the record is stored first and the generation
	// published after it.
	struct ClassRecordSlot {
		std::atomic<uint32_t> generation{ 0 };
		std::atomic<void *> record{ nullptr }; // A ClassDB::ClassInfo.
		// False when the class or one of its bases (declared with VXCLASS) overrides
		// call_by_name: get_direct_method_bind must not pass the override by.
		const bool calls_by_name_plainly = true;

		constexpr ClassRecordSlot() = default;
		constexpr explicit ClassRecordSlot(bool p_calls_by_name_plainly) :
			calls_by_name_plainly(p_calls_by_name_plainly) {}
	};

	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		// Sent after NOTIFICATION_PREDELETE when the deletion was not cancelled; not exposed to
		// scripts.
		NOTIFICATION_PREDELETE_CONFIRMED = 3,
	};

	// How a signal connection behaves.
	enum ConnectFlags {
		CONNECT_DEFERRED = 1,
		CONNECT_PERSIST = 2,
		CONNECT_ONE_SHOT = 4,
		CONNECT_REFERENCE_COUNTED = 8,
	};

	// One signal connection: the emitter and signal, what is called and the ConnectFlags bits.
	// Ordered by signal, then by callable.
	struct Connection {
		::Signal signal;
		Callable callable;
		uint32_t flags = 0;

		bool operator<(const Connection &p_connection) const;
		// The Dictionary form: "signal", "callable" and "flags", in that order.
		operator Variant() const;
	};

private:
	// One entry of signal_map: a declared (class or user) signal that has been connected to
	// or added. Connections are keyed by the comparison base of their callable, so a bound
	// callable counts as its target for duplicates and disconnects.
	struct SignalData {
		struct Slot {
			int32_t reference_count = 0; // Connects minus disconnects of a counted connection.
			Connection connection;
			// The copy in the target's incoming_connections; null without a target object.
			List<Connection>::Element *target_entry = nullptr;
		};
		MethodInfo user_signal; // Empty name for class signals.
		HashMap<Callable, Slot> slot_map;
		bool removable = false; // Added through the script-facing add_user_signal.
	};

private:
	// Seams of later parts of the object model: the native-extension class record and
	// instance and the script instance join these members with their operations.
	int32_t predelete_state = 0; // 1 while a deletion proceeds; cancel_free() sets it back to 0.
	ObjectID instance_id;		 // Null after leave_object_db().
	bool message_translation = true;
	bool emitting = false; // Set while a direct signal call runs.
	bool signals_blocked = false;
	// This object's signals with their connections, and the connections that target it.
	HashMap<StringName, SignalData> signal_map;
	List<Connection> incoming_connections;
	bool reference_counted = false;
	bool queued_for_deletion = false;
	Variant script; // The attached script (NIL when none).
	// The attached script's instance for this object; owned. Null without a script, or when
	// the script could not be instantiated.
	ScriptInstance *script_instance = nullptr;
	// Metadata values in insertion order, and the "metadata/<name>" property paths that point
	// at values inside `metadata`.
	HashMap<StringName, Variant> metadata;
	HashMap<StringName, Variant *> metadata_paths;
	StringName translation_domain;
	// Instance bindings: `instance_binding_count` entries in an array whose capacity is the
	// smallest power of two not below the count (never shrunk). Lookups, creation and
	// freeing hold `binding_lock`; set_instance_binding and the destructor do not.
	InstanceBinding *_instance_bindings = nullptr;
	uint32_t instance_binding_count = 0;
	BinaryMutex binding_lock;

	// The lifetime of the class database the class levels register in. Every class level
	// remembers the generation it registered in (in its ClassRecordSlot) and registers again
	// once ClassDB::cleanup has started a new one. Starts at 1, so that 0 means "never
	// registered".
	static std::atomic<uint32_t> class_db_generation;
	friend class ClassDB;

	// Runs every binding's free callback in order and releases the array; the destructor's
	// step.
	void _free_instance_bindings();
	// Drops every outgoing and incoming connection; the destructor's step.
	void _clear_connections();

public:
	// The record of one signal emission in progress (object_signals.cpp).
	struct EmissionGuard;

private:
	// Marks this thread's emissions from this object as over; the destructor's first step.
	void _end_emissions_of_this();
	// Makes this thread's emissions from this object copy the connections they still call;
	// whatever destroys a connection slot calls it first.
	void _pin_emissions_of_this();
	// True when the class database declares the signal for this object's class.
	bool _is_declared_signal(const StringName &p_signal) const;

	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;

protected:
	// The class's own notification handler; a class declares its own to receive them.
	void _notification(int) {}
	static constexpr auto _get_notification() { return &Object::_notification; }
	// The class's script interface: binds its methods, properties, signals and constants.
	// Runs once per class-database lifetime, when the class registers.
	static void _bind_methods();
	// Binds earlier signatures of some of the class's methods as compatibility binds; runs
	// right after _bind_methods, only for a class that declares its own.
	static void _bind_legacy_methods() {}

	static uint32_t get_class_db_generation() { return class_db_generation.load(std::memory_order_acquire); }
	// One class level's registration, under the engine-wide lock unless r_slot is already
	// current: the parent's level first, then the record (ClassDB::_add_class2), then p_bind
	// and p_bind_legacy (each null for a class that has no function of its own of that
	// kind); the slot then points at the record of that name. A sealed database registers
	// nothing new: the class is reported once and its slot stays empty.
	static void _initialize_class_level(ClassRecordSlot &r_slot, void (*p_initialize_parent)(), const char *p_class, const char *p_parent, void (*p_bind)(), void (*p_bind_legacy)() = nullptr);
	// The slot of this object's most derived class.
	virtual const ClassRecordSlot &_get_class_record_slot() const { return get_class_record_slot_static(); }

	// The class levels' own property handlers; a class declares its own to take part.
	bool _set(const StringName &, const Variant &) { return false; }
	bool _get(const StringName &, Variant &) const { return false; }
	void _get_property_list(List<PropertyInfo> *) const {}
	void _validate_property(PropertyInfo &) const {}
	bool _property_can_revert(const StringName &) const { return false; }
	bool _property_get_revert(const StringName &, Variant &) const { return false; }
	static constexpr auto _get_set() { return &Object::_set; }
	static constexpr auto _get_get() { return &Object::_get; }
	static constexpr auto _get_get_property_list() { return &Object::_get_property_list; }
	static constexpr auto _get_validate_property() { return &Object::_validate_property; }
	static constexpr auto _get_property_can_revert() { return &Object::_property_can_revert; }
	static constexpr auto _get_property_get_revert() { return &Object::_property_get_revert; }

	// Each class level's one-time initialisation, base class first.
	virtual void initialize_class_chain() { Object::initialize_class(); }
	// Delivers a notification to every class level's handler: base first, or most derived
	// first when reversed.
	virtual void notification_chain(int, bool) {}
	// The class levels' property handlers, most derived first; true when one handled it.
	virtual bool set_property_chain(const StringName &, const Variant &) { return false; }
	virtual bool get_property_chain(const StringName &, Variant &) const { return false; }
	// Appends each class level's properties, base level first unless reversed.
	virtual void get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const;
	// Lets each class level adjust a description, base level first.
	virtual void validate_property_chain(PropertyInfo &) const {}
	virtual bool property_can_revert_chain(const StringName &) const { return false; }
	virtual bool property_get_revert_chain(const StringName &, Variant &) const { return false; }
	// One class level's share of the property list: with p_category a category entry naming
	// the class (usage PROPERTY_USAGE_CATEGORY, the name as hint string), then the properties
	// the class database has for that class alone, each validated by this object.
	void _class_level_property_list(const char *p_class, List<PropertyInfo> *p_list, bool p_category) const;

	// The script-facing forms of the calls and property accesses.
	Variant _call_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);
	Variant _call_deferred_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);
	void _set_deferred(const StringName &p_property, const Variant &p_value);
	void _set_bind(const StringName &p_name, const Variant &p_value) { set(p_name, p_value); }
	Variant _get_bind(const StringName &p_name) const { return get(p_name); }
	void _set_indexed_bind(const NodePath &p_path, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_path) const;
	int32_t _get_method_argument_count_bind(const StringName &p_method) const { return get_method_argument_count(p_method); }
	// The script-facing lists: each entry in its Dictionary form (names for the metadata).
	TypedArray<Dictionary> _get_property_list_bind() const;
	TypedArray<Dictionary> _get_method_list_bind() const;
	TypedArray<Dictionary> _get_signal_list_bind() const;
	TypedArray<Dictionary> _get_signal_connection_list_bind(const StringName &p_signal) const;
	TypedArray<Dictionary> _get_incoming_connections_bind() const;
	TypedArray<StringName> _get_meta_list_bind() const;

	// For RefCounted, which is the one class that passes true.
	explicit Object(bool p_reference_counted);

public:
	static const char *get_class_static() { return "Object"; }
	static const char *get_parent_class_static() { return ""; }
	static void *get_class_ptr_static() {
		static int32_t tag;
		return &tag;
	}
	static ClassRecordSlot &get_class_record_slot_static() {
		static ClassRecordSlot slot;
		return slot;
	}
	static constexpr bool _calls_by_name_plainly_static() { return true; }
	// Registers class Object with the class database once per database lifetime.
	static void initialize_class();
	// What the registration template runs once it has filled a class's record: a resource
	// family records the file extension it is saved under (the first class recorded for an
	// extension keeps it). Inherited from the nearest class that declares one; Object's does
	// nothing.
	static void custom_data_hook() {}

	// The class name as a static C text. Not kept as a StringName: a static name would outlive
	// a restart of the name table.
	virtual const char *get_class_name_text() const { return "Object"; }
	// The class name as an interned name, one per class: the same address on every call (its
	// entry is made again when the name table restarts). Ignores native-extension classes.
	virtual const StringName *get_class_name_ptr() const;
	virtual String get_class() const;
	virtual String get_save_class() const { return get_class(); }
	// True when the object is of that class or derives from it.
	virtual bool is_class(const String &p_class) const;
	virtual bool is_class_ptr(void *p_ptr) const { return p_ptr == get_class_ptr_static(); }

	// The name of the built-in "free" method, which every call by name checks first.
	static const StringNameConstant method_name_free;

	// Calls a method by name: "free" deletes the object (a reference-counted object that a
	// holder still holds is refused instead); otherwise the script instance, then the class
	// database's method bind. CALL_ERROR_INVALID_METHOD when neither has the method.
	virtual Variant call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// The same through a const reference: "free" is not const and deletes nothing, and only
	// const binds are called.
	virtual Variant call_const_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const;
	// The by-name call (call_by_name) under the name the Callable path uses.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		return call_by_name(p_method, p_args, p_argcount, r_error);
	}
	// has_method() and then call_by_name(), with one class-database look-up where nothing
	// stands between the call and a bound method (no script instance, no call_by_name
	// override). r_has_method false (and NIL, without a call) when the object has no such
	// method. What signal emission and Callable::call_if_valid use; the result comes back by
	// value so that it is built in the caller's variable, not moved there.
	Variant call_if_has_method(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error, bool &r_has_method);
	// The bound method that a call by name reaches with nothing in between: null when a
	// script instance or a call_by_name override may answer first, for "free", and when the
	// class has no such method.
	MethodBind *get_direct_method_bind(const StringName &p_method) const;
	// Calls with the Array's elements; a failed call is reported and answers NIL.
	Variant callv(const StringName &p_method, const Array &p_args);
	// True for "free", a script method and a bound method of the class or its ancestors.
	bool has_method(const StringName &p_method) const;
	// 0 for "free"; *r_is_valid false (and 0) for a method nobody has.
	int32_t get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	// The class database's methods of the class and its ancestors, then the script's.
	void get_method_list(List<MethodInfo> *p_list) const;

	// Property writes ask, in turn: the script instance, the native extension, the class
	// database's setters, the name "script", the "metadata/" paths, and the class levels'
	// own handlers; the first that handles the name ends the search. *r_valid (when given)
	// tells whether anyone handled it.
	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	// The same order for reads; NIL with *r_valid false when nobody has the name. A
	// "metadata/" name is found only once the metadata exists.
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	// set() and get() for String and StringName keys; other keys are not valid.
	virtual void set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	virtual Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const;
	// A nested property: the first name is a property, each following one a member of the
	// value before it. A write reads the chain, changes the last member and writes every
	// value back, the property itself last.
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	// Appends every property: the class levels', "script" (not for a Script), then one entry
	// per metadata value.
	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	bool property_can_revert(const StringName &p_name) const;
	// NIL when no provider has a revert value.
	Variant property_get_revert(const StringName &p_name) const;
	// Lets the class levels (and extension and script) adjust a property description.
	void validate_property(PropertyInfo &p_property) const;

	// "<Class#id>", the identifier in signed decimal.
	virtual String to_string();
	virtual StringName get_translation_domain() const { return translation_domain; }
	virtual void set_translation_domain(const StringName &p_domain) { translation_domain = p_domain; }

	// First initialisation step: the class and its bases are initialised.
	void initialize();
	// Sends NOTIFICATION_POSTINITIALIZE.
	void notify_postinitialize();
	// Both steps; what memnew runs on a new object.
	void postinitialize();
	// Runs the deletion notifications; false when a handler cancelled the deletion.
	bool predelete();
	// Cancels a deletion in progress; meant for a NOTIFICATION_PREDELETE handler.
	void cancel_free() { predelete_state = 0; }

	// Not reversed: class levels first; reversed: most derived first.
	void notification(int p_notification, bool p_reversed = false);

	ObjectID get_instance_id() const { return instance_id; }
	bool is_ref_counted() const { return reference_counted; }
	// Unregisters the object and nulls its identifier, keeping it out of reach of lookups.
	void leave_object_db();
	StringName get_class_name() const;

	bool is_queued_for_deletion() const { return queued_for_deletion; }
	void set_queued_for_deletion(bool p_queued) { queued_for_deletion = p_queued; }

	// The message translated through the object's translation domain; as it is while no
	// translation server exists or message translation is off.
	String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
	// The same for a message with a plural form: untranslated, the singular for n = 1 only.
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	void set_message_translation(bool p_enable) { message_translation = p_enable; }
	bool can_translate_messages() const { return message_translation; }

	// --- Signals ---------------------------------------------------------------------------
	// Adds a signal of this object alone; refused for an empty name, a class signal or a
	// name that already has an entry.
	void add_user_signal(const MethodInfo &p_signal);
	bool has_user_signal(const StringName &p_name) const;
	// The script-facing add: arguments are Dictionaries with "name" and "type"; the entry of
	// that name (even one the add refused) becomes removable.
	void _add_user_signal(const String &p_name, const Array &p_arguments);
	// Removes a user signal added through _add_user_signal, with its connections.
	void _remove_user_signal(const StringName &p_name);
	// Declared by the class database or a user signal.
	bool has_signal(const StringName &p_name) const;
	// Appends the class database's signals, then the user signals.
	void get_signal_list(List<MethodInfo> *p_signals) const;
	// ERR_INVALID_PARAMETER, after a report, for a null or dead callable, an undeclared
	// signal or a duplicate that is not reference-counted.
	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const StringName &p_signal, const Callable &p_callable) { _disconnect(p_signal, p_callable, false); }
	// True when the connection was removed; without p_force a counted connection loses one
	// count and goes only at 0.
	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	bool has_connections(const StringName &p_signal) const;
	// Calls every connection of the signal as it stood when the emission began.
	// ERR_CANT_ACQUIRE_RESOURCE when blocked, ERR_UNAVAILABLE for a signal without an entry,
	// ERR_METHOD_NOT_FOUND when a direct call failed (the rest still ran).
	Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
	template <typename... VarArgs>
	Error emit_signal(const StringName &p_name, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return emit_signalp(p_name, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}
	// The script-facing emit: the signal name first, then its arguments.
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Append copies, in connection order.
	void get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const;
	void get_outgoing_connections(List<Connection> *p_connections) const;
	void get_incoming_connections(List<Connection> *p_connections) const;
	void set_block_signals(bool p_block) { signals_blocked = p_block; }
	bool is_blocking_signals() const { return signals_blocked; }
	// Emits "property_list_changed".
	void notify_property_list_changed();

	// The attached script, NIL when none.
	Variant get_script() const { return script; }
	// Stores a Script, NIL or a non-object value (which counts as no script); an object that
	// is not a Script, and an abstract Script, are refused. The old script instance goes;
	// a Script that can be instantiated makes the new one. A change emits
	// "property_list_changed" then "script_changed".
	void set_script(const Variant &p_script);
	ScriptInstance *get_script_instance() const { return script_instance; }
	// Replaces the script instance (and with it the script) without notifying anyone; for
	// languages that make instances themselves. Takes ownership.
	void set_script_instance(ScriptInstance *p_instance);

	// What Object asks of an attached Script. Script is a resource and sits above Object in
	// the layer order, so it installs these when the first Script is constructed: an object
	// can only hold a Script once one exists.
	struct ScriptHooks {
		bool (*is_abstract)(const Object *p_script);
		bool (*can_instantiate)(const Object *p_script);
		ScriptInstance *(*instance_create)(Object *p_script, Object *p_owner);
		String (*get_path)(const Object *p_script);
		bool (*has_script_signal)(const Object *p_script, const StringName &p_signal);
		void (*get_script_signal_list)(const Object *p_script, List<MethodInfo> *r_signals);
		bool (*has_static_method)(const Object *p_script, const StringName &p_method);
		// Asks the script, then its base scripts, until one knows the method.
		int32_t (*get_method_argument_count)(const Object *p_script, const StringName &p_method, bool *r_is_valid);
		// The Script of an instance, as a Variant.
		Variant (*get_instance_script)(const ScriptInstance *p_instance);
		// How the text forms of callables, signals and call errors name a script: its
		// global name (when p_global_name and it has one), else the file name of its
		// resource file path, else empty.
		String (*get_text_name)(const Object *p_script, bool p_global_name);
		// Whether the script is p_base or inherits from it (the checks of script-typed
		// containers).
		bool (*inherits_script)(const Object *p_script, const Object *p_base);
		// The native class that the script's instances are made of.
		StringName (*get_instance_base_type)(const Object *p_script);
		// Whether the script compiled and can be used (a script-typed container read from
		// text is typed only by a valid one).
		bool (*is_valid)(const Object *p_script);
	};
	static void set_script_hooks(const ScriptHooks *p_hooks);
	// Null until the first Script is constructed.
	static const ScriptHooks *get_script_hooks();
	// The attached Script object, or null (no script, or a non-object value).
	Object *get_script_object() const;
	// What the text forms of callables, signals and call errors put after the class name:
	// "(" + the script's name (see ScriptHooks::get_text_name) + ")", or nothing.
	String get_script_text_suffix(bool p_global_name) const;

	// Metadata by name, in insertion order; each value is also the property
	// "metadata/<name>". A NIL value removes the entry; a new name must be an identifier.
	void set_meta(const StringName &p_name, const Variant &p_value);
	void remove_meta(const StringName &p_name) { set_meta(p_name, Variant()); }
	// The value; p_default when missing (reported when p_default is NIL).
	Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	bool has_meta(const StringName &p_name) const { return metadata.has(p_name); }
	// Appends the metadata names in insertion order.
	void get_meta_list(List<StringName> *p_list) const;
	// Sets every metadata entry of p_source on this object.
	void copy_meta_from(const Object *p_source);

	// Installs the first binding directly (no lock); refused when it is already set.
	void set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks);
	// The binding of p_token; made through p_callbacks (under the lock) when missing and
	// p_callbacks is given, else null.
	void *get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks);
	// True when a binding of p_token exists.
	bool has_instance_binding(void *p_token);
	// Frees the first binding of p_token through its free callback and drops its entry.
	void free_instance_binding(void *p_token);

	// The object as T when it is a T (or derives from it), else null.
	template <typename T>
	static T *cast_to(Object *p_object) {
		return p_object != nullptr && p_object->is_class_ptr(T::get_class_ptr_static()) ? static_cast<T *>(p_object) : nullptr;
	}
	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return p_object != nullptr && p_object->is_class_ptr(T::get_class_ptr_static()) ? static_cast<const T *>(p_object) : nullptr;
	}

	Object();
	virtual ~Object();
};

// The hooks memnew and memdelete call on objects of the model.
inline void postinitialize_handler(Object *p_object) {
	p_object->postinitialize();
}
inline bool predelete_handler(Object *p_object) {
	return p_object->predelete();
}

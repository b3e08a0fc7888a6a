#pragma once
// Object: the root of the engine's object model. Everything scriptable derives from it by
// single inheritance; every instance is registered in ObjectDB under an ObjectID from
// construction to destruction, so holders that may outlive it keep the identifier instead
// of the pointer.
//
// Class identity comes from the VXCLASS macro, which every class puts at the top of its
// body: it chains the class name, the is-a tests (by name and by a per-class type tag),
// the notification dispatch over the class levels and the one-time class initialisation
// up to the base class. Registration in the class database, properties, signals, scripts,
// native-extension instances and instance bindings hook into the seams marked below as
// those parts of the object model arrive.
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
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <atomic>
#include <type_traits>

// Declares the class identity of m_class, derived from m_inherits. Put it first in the class
// body; it leaves the access at private.
#define VXCLASS(m_class, m_inherits)                                                               \
public:                                                                                            \
	typedef m_class self_type;                                                                     \
	typedef m_inherits super_type;                                                                 \
	static const char *get_class_static() {                                                        \
		return #m_class;                                                                           \
	}                                                                                              \
	static const char *get_parent_class_static() {                                                 \
		return m_inherits::get_class_static();                                                     \
	}                                                                                              \
	/* The address of a per-class static: a type tag for is_class_ptr and cast_to. */              \
	static void *get_class_ptr_static() {                                                          \
		static char tag;                                                                           \
		return &tag;                                                                               \
	}                                                                                              \
	static void initialize_class() {                                                               \
		static std::atomic<bool> initialized(false);                                               \
		if (initialized.load(std::memory_order_acquire)) {                                         \
			return;                                                                                \
		}                                                                                          \
		m_inherits::initialize_class();                                                            \
		/* Registration with the class database and the binding of the class's methods go here. */ \
		initialized.store(true, std::memory_order_release);                                        \
	}                                                                                              \
	virtual const char *get_class_name_text() const override {                                     \
		return #m_class;                                                                           \
	}                                                                                              \
	virtual String get_class() const override {                                                    \
		return String(#m_class);                                                                   \
	}                                                                                              \
	virtual bool is_class(const String &p_class) const override {                                  \
		return p_class == #m_class || m_inherits::is_class(p_class);                               \
	}                                                                                              \
	virtual bool is_class_ptr(void *p_ptr) const override {                                        \
		return p_ptr == get_class_ptr_static() || m_inherits::is_class_ptr(p_ptr);                 \
	}                                                                                              \
                                                                                                   \
protected:                                                                                         \
	static constexpr auto _get_notification() {                                                    \
		return &m_class::_notification;                                                            \
	}                                                                                              \
	virtual void initialize_class_chain() override {                                               \
		m_class::initialize_class();                                                               \
	}                                                                                              \
	virtual void notification_chain(int p_what, bool p_reversed) override {                        \
		if (!p_reversed) {                                                                         \
			m_inherits::notification_chain(p_what, p_reversed);                                    \
		}                                                                                          \
		/* A class that declares no handler of its own inherits its parent's: skip it here. */     \
		if constexpr (!std::is_same_v<decltype(m_class::_get_notification()),                      \
							  decltype(m_inherits::_get_notification())>) {                        \
			m_class::_notification(p_what);                                                        \
		}                                                                                          \
		if (p_reversed) {                                                                          \
			m_inherits::notification_chain(p_what, p_reversed);                                    \
		}                                                                                          \
	}                                                                                              \
                                                                                                   \
private:

class Object {
public:
	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		// Sent after NOTIFICATION_PREDELETE when the deletion was not cancelled; not exposed to
		// scripts.
		NOTIFICATION_PREDELETE_CONFIRMED = 3,
	};

private:
	// Seams of later parts of the object model: the native-extension class record and
	// instance, the signal map and incoming connections, the script instance and the
	// instance bindings join these members with their operations.
	int32_t predelete_state = 0; // 1 while a deletion proceeds; cancel_free() sets it back to 0.
	ObjectID instance_id;		 // Null after leave_object_db().
	bool message_translation = true;
	bool emitting = false; // Set while a direct signal call runs.
	bool reference_counted = false;
	bool queued_for_deletion = false;
	Variant script; // The attached script (NIL when none).
	// Metadata values in insertion order, and the "metadata/<name>" property paths that point
	// at values inside `metadata`.
	HashMap<StringName, Variant> metadata;
	HashMap<StringName, Variant *> metadata_paths;
	StringName translation_domain;

	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;

protected:
	// The class's own notification handler; a class declares its own to receive them.
	void _notification(int) {}
	static constexpr auto _get_notification() { return &Object::_notification; }

	// Each class level's one-time initialisation, base class first.
	virtual void initialize_class_chain() { Object::initialize_class(); }
	// Delivers a notification to every class level's handler: base first, or most derived
	// first when reversed.
	virtual void notification_chain(int, bool) {}

	// For RefCounted, which is the one class that passes true.
	explicit Object(bool p_reference_counted);

public:
	static const char *get_class_static() { return "Object"; }
	static const char *get_parent_class_static() { return ""; }
	static void *get_class_ptr_static() {
		static char tag;
		return &tag;
	}
	// Registers class Object once (a seam for the class database).
	static void initialize_class();

	// The class name as a static C text. Not kept as a StringName: a static name would outlive
	// a restart of the name table.
	virtual const char *get_class_name_text() const { return "Object"; }
	virtual String get_class() const;
	virtual String get_save_class() const { return get_class(); }
	// True when the object is of that class or derives from it.
	virtual bool is_class(const String &p_class) const;
	virtual bool is_class_ptr(void *p_ptr) const { return p_ptr == get_class_ptr_static(); }

	// Calls a method by name. "free" deletes the object (a reference-counted object that a
	// holder still holds is refused instead); the other names answer
	// CALL_ERROR_INVALID_METHOD until script instances and method binds answer them.
	virtual Variant call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// The same through a const reference: "free" is not const and deletes nothing.
	virtual Variant call_const_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const;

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

	// The attached script, NIL when none.
	Variant get_script() const { return script; }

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

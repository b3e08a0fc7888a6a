// Object's scripting interface: the methods, callbacks, signals and constants every class
// inherits from Object, and the functions that hand Object's lists to scripts as typed
// Arrays.
//
// The registration order is part of the interface: method lists report methods in binding
// order, so the binds below keep a fixed sequence. Methods are bound by name alone (the
// class database keeps no argument names); only the variable-argument methods describe
// their leading argument, which they check themselves.

#include "core/object/method_bind_templates.h"

// --- The lists handed to scripts -----------------------------------------------------------

namespace {
// Each entry goes through its own conversion to Dictionary and keeps its place in the list, so the
// order in which the caller's getter filled the list is the order scripts see. An empty list gives
// an empty array.
template <typename T>
TypedArray<Dictionary> to_dictionaries(const List<T> &p_list) {
	TypedArray<Dictionary> result;
	for (const T &entry : p_list) {
		result.push_back(Dictionary(entry));
	}
	return result;
}

// Connection converts to Variant rather than straight to Dictionary, hence a separate function.
// That operator builds a new Dictionary with the keys "signal", "callable" and "flags", so a
// script that edits an entry does not alter the connection itself.
TypedArray<Dictionary> connections_to_dictionaries(const List<Object::Connection> &p_connections) {
	TypedArray<Dictionary> result;
	for (const Object::Connection &connection : p_connections) {
		result.push_back(Variant(connection));
	}
	return result;
}
} // namespace

// This and the wrappers below exist because the native getters append to a caller's List, which a
// script has no means of passing. Each one fills a local List and returns it converted.
TypedArray<Dictionary> Object::_get_property_list_bind() const {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	return convert_property_list(&properties);
}

TypedArray<Dictionary> Object::_get_method_list_bind() const {
	List<MethodInfo> methods;
	get_method_list(&methods);
	return to_dictionaries(methods);
}

// The order comes from get_signal_list: signals of the attached script first, then those of the
// class, then user signals. Entries of signal_map that merely hold connections of a declared
// signal have an empty user_signal name and are left out there, so such a signal is not listed
// twice.
TypedArray<Dictionary> Object::_get_signal_list_bind() const {
	List<MethodInfo> signals;
	get_signal_list(&signals);
	return to_dictionaries(signals);
}

// A signal without an entry in signal_map, whether never connected or not existing at all, gives
// an empty array and no error. is_connected and has_connections differ here: they report a name
// that is not declared.
TypedArray<Dictionary> Object::_get_signal_connection_list_bind(const StringName &p_signal) const {
	List<Connection> connections;
	get_signal_connection_list(p_signal, &connections);
	return connections_to_dictionaries(connections);
}

// These are the copies that connect stored in this object as the target. The "signal" value of
// each entry carries the emitter, so a script can find the other side from it.
TypedArray<Dictionary> Object::_get_incoming_connections_bind() const {
	List<Connection> connections;
	get_incoming_connections(&connections);
	return connections_to_dictionaries(connections);
}

// Walks the metadata map directly, which spares the intermediate List that get_meta_list would
// need. Only the names are returned; a value is read with get_meta.
TypedArray<StringName> Object::_get_meta_list_bind() const {
	TypedArray<StringName> result;
	for (const auto &E : metadata) {
		result.push_back(E.key);
	}
	return result;
}

// --- Object's bindings ---------------------------------------------------------------------

void Object::_bind_methods() {
	// Values after the method pointer are defaults for the trailing parameters. Changing one
	// alters what existing scripts get when they leave that argument out.
	ClassDB::bind_method("get_class", &Object::get_class);
	ClassDB::bind_method("is_class", &Object::is_class);
	ClassDB::bind_method("set", &Object::_set_bind);
	ClassDB::bind_method("get", &Object::_get_bind);
	ClassDB::bind_method("set_indexed", &Object::_set_indexed_bind);
	ClassDB::bind_method("get_indexed", &Object::_get_indexed_bind);
	// The public name is bound to the _bind wrapper, not to the native method of the same name,
	// here and for the other list getters.
	ClassDB::bind_method("get_property_list", &Object::_get_property_list_bind);
	ClassDB::bind_method("get_method_list", &Object::_get_method_list_bind);
	ClassDB::bind_method("property_can_revert", &Object::property_can_revert);
	ClassDB::bind_method("property_get_revert", &Object::property_get_revert);
	ClassDB::bind_method("notification", &Object::notification, false);
	ClassDB::bind_method("to_string", &Object::to_string);
	ClassDB::bind_method("get_instance_id", &Object::get_instance_id);
	ClassDB::bind_method("set_script", &Object::set_script);
	ClassDB::bind_method("get_script", &Object::get_script);
	// A null value removes the entry instead of storing it, so a stored null never makes has_meta
	// and get_meta disagree.
	ClassDB::bind_method("set_meta", &Object::set_meta);
	ClassDB::bind_method("remove_meta", &Object::remove_meta);
	// The null default is also what get_meta takes as "no default given": a script asking for a
	// missing name without a second argument gets null and an error report, while any non-null
	// default is returned silently.
	ClassDB::bind_method("get_meta", &Object::get_meta, Variant());
	ClassDB::bind_method("has_meta", &Object::has_meta);
	ClassDB::bind_method("get_meta_list", &Object::_get_meta_list_bind);
	// Bound to the underscore variant because it takes a name and an array of dictionaries instead
	// of a MethodInfo, and because it marks the signal as removable. remove_user_signal below
	// refuses a signal that native code added through add_user_signal.
	ClassDB::bind_method("add_user_signal", &Object::_add_user_signal, ClassDB::get_shared_default_array());
	ClassDB::bind_method("has_user_signal", &Object::has_user_signal);
	ClassDB::bind_method("remove_user_signal", &Object::_remove_user_signal);

	// Only the signal name is described; whatever follows is passed on to the targets. For
	// emit_signal("hit", 5), _emit_signal receives two arguments, takes "hit" as the name and
	// calls emit_signalp with the one that remains.
	const MethodInfo emit_signal_info("emit_signal", PropertyInfo(Variant::STRING_NAME, "signal"));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "emit_signal", &Object::_emit_signal, emit_signal_info, Vector<Variant>(), false);
	const MethodInfo call_info("call", PropertyInfo(Variant::STRING_NAME, "method"));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call", &Object::_call_bind, call_info);
	const MethodInfo call_deferred_info("call_deferred", PropertyInfo(Variant::STRING_NAME, "method"));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_deferred", &Object::_call_deferred_bind, call_deferred_info, Vector<Variant>(), false);

	ClassDB::bind_method("set_deferred", &Object::_set_deferred);
	ClassDB::bind_method("callv", &Object::callv);
	ClassDB::bind_method("has_method", &Object::has_method);
	ClassDB::bind_method("get_method_argument_count", &Object::_get_method_argument_count_bind);
	ClassDB::bind_method("has_signal", &Object::has_signal);
	ClassDB::bind_method("get_signal_list", &Object::_get_signal_list_bind);
	ClassDB::bind_method("get_signal_connection_list", &Object::_get_signal_connection_list_bind);
	ClassDB::bind_method("get_incoming_connections", &Object::_get_incoming_connections_bind);
	// With flags 0 a target is called directly during the emission, stays connected afterwards,
	// and connecting the same callable again is an error.
	ClassDB::bind_method("connect", &Object::connect, 0);
	ClassDB::bind_method("disconnect", &Object::disconnect);
	ClassDB::bind_method("is_connected", &Object::is_connected);
	ClassDB::bind_method("has_connections", &Object::has_connections);
	ClassDB::bind_method("set_block_signals", &Object::set_block_signals);
	ClassDB::bind_method("is_blocking_signals", &Object::is_blocking_signals);
	ClassDB::bind_method("notify_property_list_changed", &Object::notify_property_list_changed);
	ClassDB::bind_method("set_message_translation", &Object::set_message_translation);
	ClassDB::bind_method("can_translate_messages", &Object::can_translate_messages);
	ClassDB::bind_method("tr", &Object::tr, StringName());
	ClassDB::bind_method("tr_n", &Object::tr_n, StringName());
	ClassDB::bind_method("get_translation_domain", &Object::get_translation_domain);
	ClassDB::bind_method("set_translation_domain", &Object::set_translation_domain);
	ClassDB::bind_method("is_queued_for_deletion", &Object::is_queued_for_deletion);
	ClassDB::bind_method("cancel_free", &Object::cancel_free);

	// Only a description is registered here: unlike the binds above, no member function is given.
	ClassDB::add_virtual_method("Object", MethodInfo("free"), false);

	// Both signals are emitted without arguments, by set_script and notify_property_list_changed.
	// The declaration is what lets connect accept them: it refuses a name that neither the script,
	// the class nor a user signal provides.
	ClassDB::add_signal("Object", MethodInfo("script_changed"));
	ClassDB::add_signal("Object", MethodInfo("property_list_changed"));

	// The callbacks scripts may define: declared for the documentation of the interface; the
	// object calls them through the script instance.
	MethodInfo init_info("_init");
	// The flag is added with |= so that the flags a MethodInfo starts with are kept.
	init_info.flags |= METHOD_FLAG_OBJECT_CORE;
	ClassDB::add_virtual_method("Object", init_info);
	MethodInfo to_string_info("_to_string");
	// The constructor takes a name and arguments only, so the return type is set separately. The
	// return value has no name, hence the empty String.
	to_string_info.return_val = PropertyInfo(Variant::STRING, String());
	to_string_info.flags |= METHOD_FLAG_OBJECT_CORE;
	ClassDB::add_virtual_method("Object", to_string_info);
	MethodInfo notification_info("_notification", PropertyInfo(Variant::INT, "what"));
	notification_info.arguments_metadata.push_back(3); // A 32-bit integer.
	notification_info.flags |= METHOD_FLAG_OBJECT_CORE;
	ClassDB::add_virtual_method("Object", notification_info);
	// Type NIL alone would read as "no value"; PROPERTY_USAGE_NIL_IS_VARIANT makes it mean a value
	// of any type.
	MethodInfo set_info("_set", PropertyInfo(Variant::STRING_NAME, "property"), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	set_info.return_val = PropertyInfo(Variant::BOOL, String());
	set_info.flags |= METHOD_FLAG_OBJECT_CORE;
	ClassDB::add_virtual_method("Object", set_info);

	// The empty enumeration name registers these as plain constants of Object, belonging to no
	// enumeration.
	ClassDB::bind_integer_constant("Object", StringName(), "NOTIFICATION_POSTINITIALIZE", NOTIFICATION_POSTINITIALIZE);
	ClassDB::bind_integer_constant("Object", StringName(), "NOTIFICATION_PREDELETE", NOTIFICATION_PREDELETE);
	ClassDB::bind_integer_constant("Object", StringName(), "NOTIFICATION_EXTENSION_RELOADED", NOTIFICATION_EXTENSION_RELOADED);
	// The enumeration's name is taken from the type's binding information instead of being spelled
	// out, so the constants are filed under the same name that describes a ConnectFlags value
	// elsewhere.
	const StringName connect_flags = BindType<ConnectFlags>::get_info().class_name;
	ClassDB::bind_integer_constant("Object", connect_flags, "CONNECT_DEFERRED", CONNECT_DEFERRED);
	ClassDB::bind_integer_constant("Object", connect_flags, "CONNECT_PERSIST", CONNECT_PERSIST);
	ClassDB::bind_integer_constant("Object", connect_flags, "CONNECT_ONE_SHOT", CONNECT_ONE_SHOT);
	// Connecting one callable twice with this flag leaves a single slot with a count of 2: the
	// first unforced _disconnect lowers it to 1 and keeps the connection, the second removes it.
	ClassDB::bind_integer_constant("Object", connect_flags, "CONNECT_REFERENCE_COUNTED", CONNECT_REFERENCE_COUNTED);
}

// UndoRedo: recording, replay, the cutting of the history and the class-database binding.
//
// Objects that the history owns are freed only after their action has left `actions` (or
// after its list has been moved out of the action), so that whatever their deletion runs
// finds the history in a consistent state; see the header on re-entrancy.

#include "core/object/undo_redo.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/os/os.h"
#include "core/templates/local_vector.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant_callable.h"

VARIANT_ENUM_CAST(UndoRedo::MergeMode)

namespace {

// How long after an action was started (or last merged into) the same action may still
// continue it.
constexpr uint64_t MERGE_WINDOW_MSEC = 800;

uint64_t ticks_msec() {
	const OS *os = OS::get_singleton();
	return os != nullptr ? os->get_ticks_msec() : 0;
}

// The name a method operation reports under: the method the callable ends in, through any
// bind and unbind wrappers, else the callable's text form. Only the kinds known to carry a
// method name are asked for it, since asking a custom callable that has none is reported.
StringName method_operation_name(const Callable &p_callable) {
	const Callable *base = p_callable.get_comparison_base();
	StringName method;
	if (base->is_standard()) {
		method = base->get_method();
	} else if (base->is_custom() && dynamic_cast<const VariantCallable *>(base->get_custom()) != nullptr) {
		// Script-language callables with a function name join this branch once scripts exist.
		method = base->get_method();
	}
	return method.is_empty() ? StringName(String(p_callable)) : method;
}

// The arguments bound to a callable made by binding (none for any other kind), as the
// method hook receives them.
Vector<Variant> bound_arguments(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		const CallableCustomBind *bind = dynamic_cast<const CallableCustomBind *>(p_callable.get_custom());
		if (bind != nullptr) {
			return bind->get_binds();
		}
	}
	return Vector<Variant>();
}

// The call-error text of a failed method operation: the arguments that reached the target
// are the bound ones, since the history passes none of its own.
String method_call_error_text(Object *p_object, const Callable &p_callable, const StringName &p_name, const Callable::CallError &p_error) {
	Vector<Variant> reached;
	p_callable.fill_bound_arguments(reached);
	LocalVector<const Variant *> argptrs;
	for (int64_t i = 0; i < reached.size(); i++) {
		argptrs.push_back(&reached[i]);
	}
	// The text reads the argument an invalid-argument error names; one the history cannot
	// show is described as unknown.
	const bool named_argument_shown = p_error.error != Callable::CallError::CALL_ERROR_INVALID_ARGUMENT ||
			(p_error.argument >= 0 && uint32_t(p_error.argument) < argptrs.size());
	return Variant::get_call_error_text(p_object, p_name, named_argument_shown ? argptrs.ptr() : nullptr, int(argptrs.size()), p_error);
}

} // namespace

// The checks shared by every recording operation, reported from the operation itself: an
// action is open and is recorded at current_action + 1.
#define UNDO_REDO_FAIL_UNLESS_RECORDING() \
	ERR_FAIL_COND(action_level <= 0);     \
	ERR_FAIL_COND((current_action + 1) >= actions.size())

// An undo operation of a MERGE_ENDS merge is dropped silently unless forced to stay.
#define UNDO_REDO_SKIP_MERGED_UNDO()                             \
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) { \
		return;                                                  \
	}                                                            \
	((void)0)

// --- Recording ---------------------------------------------------------------------------

void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_undo_in_reverse) {
	const uint64_t ticks = ticks_msec();
	if (action_level == 0) {
		_drop_redo_actions();
		const int32_t count = int32_t(actions.size());
		if (p_mode != MERGE_DISABLE && count > 0) {
			Action &last = actions.write[count - 1];
			if (last.name == p_name && last.undo_in_reverse == p_undo_in_reverse && ticks < last.tick_msec + MERGE_WINDOW_MSEC) {
				// The commit replays the last action again.
				current_action = count - 2;
				List<Operation> replaced;
				if (p_mode == MERGE_ENDS) {
					replaced = std::move(last.do_operations);
				}
				merge_skip_count = p_mode == MERGE_ALL ? last.do_operations.size() : 0;
				last.tick_msec = ticks;
				if (last.undo_in_reverse) {
					// Back to recording order, so that new undo operations append in order.
					last.undo_operations.reverse();
				}
				merge_mode = p_mode;
				merge_in_progress = true;
				action_level++;
				force_keep_in_merge_ends = false;
				for (Operation &operation : replaced) {
					release_reference(operation);
				}
				return;
			}
		}

		Action action;
		action.name = p_name;
		action.tick_msec = ticks;
		action.undo_in_reverse = p_undo_in_reverse;
		actions.push_back(std::move(action));
		merge_mode = MERGE_DISABLE;
		merge_skip_count = 0;
	}
	action_level++;
	force_keep_in_merge_ends = false;
}

void UndoRedo::commit_action(bool p_execute) {
	ERR_FAIL_COND(action_level <= 0);
	action_level--;
	if (action_level > 0) {
		return;
	}

	const bool merged = merge_in_progress;
	if (merged) {
		// The replay below adds the 1 back: a merge is no new version.
		version--;
		merge_in_progress = false;
	}
	// The open action is the last one, unless something dropped it meanwhile (a trim while
	// it was opened inside another commit): then a done action must keep its order.
	const bool open_action_exists = (current_action + 1) < actions.size();
	if (open_action_exists && actions[actions.size() - 1].undo_in_reverse) {
		actions.write[actions.size() - 1].undo_operations.reverse();
	}

	commit_depth++;
	const bool performed = _redo(p_execute);
	commit_depth--;
	if (merged && !performed) {
		version++; // Nothing was replayed to add it back.
	}

	while (max_steps > 0 && actions.size() > max_steps) {
		_drop_oldest_action();
	}

	if (!merged && commit_hook != nullptr && !actions.is_empty()) {
		commit_hook(commit_hook_data, actions[actions.size() - 1].name);
	}
}

void UndoRedo::_add_method_operation(const Callable &p_callable, bool p_undo) {
	Operation operation;
	operation.kind = Operation::KIND_METHOD;
	operation.object_id = p_callable.get_object_id();
	operation.held_reference = Ref<RefCounted>(Object::cast_to<RefCounted>(ObjectDB::get_instance(operation.object_id)));
	operation.callable = p_callable;
	operation.name = method_operation_name(p_callable);
	Action &action = actions.write[current_action + 1];
	(p_undo ? action.undo_operations : action.do_operations).push_back(std::move(operation));
}

void UndoRedo::_add_object_operation(Object *p_object, Operation::Kind p_kind, const StringName &p_property, const Variant &p_value, bool p_undo) {
	Operation operation;
	operation.kind = p_kind;
	operation.object_id = p_object->get_instance_id();
	operation.held_reference = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
	operation.name = p_property;
	operation.value = p_value;
	Action &action = actions.write[current_action + 1];
	(p_undo ? action.undo_operations : action.do_operations).push_back(std::move(operation));
}

// A method operation's target must still exist when it has one.
#define UNDO_REDO_FAIL_IF_TARGET_GONE(m_callable)             \
	const ObjectID object_id = (m_callable).get_object_id();  \
	const Object *object = ObjectDB::get_instance(object_id); \
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr)

void UndoRedo::add_do_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	UNDO_REDO_FAIL_UNLESS_RECORDING();
	UNDO_REDO_FAIL_IF_TARGET_GONE(p_callable);
	_add_method_operation(p_callable, false);
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	UNDO_REDO_FAIL_UNLESS_RECORDING();
	UNDO_REDO_SKIP_MERGED_UNDO();
	UNDO_REDO_FAIL_IF_TARGET_GONE(p_callable);
	_add_method_operation(p_callable, true);
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	UNDO_REDO_FAIL_UNLESS_RECORDING();
	_add_object_operation(p_object, Operation::KIND_PROPERTY, p_property, p_value, false);
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	UNDO_REDO_FAIL_UNLESS_RECORDING();
	UNDO_REDO_SKIP_MERGED_UNDO();
	_add_object_operation(p_object, Operation::KIND_PROPERTY, p_property, p_value, true);
}

void UndoRedo::add_do_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	UNDO_REDO_FAIL_UNLESS_RECORDING();
	_add_object_operation(p_object, Operation::KIND_REFERENCE, StringName(), Variant(), false);
}

void UndoRedo::add_undo_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	UNDO_REDO_FAIL_UNLESS_RECORDING();
	UNDO_REDO_SKIP_MERGED_UNDO();
	_add_object_operation(p_object, Operation::KIND_REFERENCE, StringName(), Variant(), true);
}

void UndoRedo::start_force_keep_in_merge_ends() {
	UNDO_REDO_FAIL_UNLESS_RECORDING();
	force_keep_in_merge_ends = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
	UNDO_REDO_FAIL_UNLESS_RECORDING();
	force_keep_in_merge_ends = false;
}

#undef UNDO_REDO_FAIL_IF_TARGET_GONE
#undef UNDO_REDO_SKIP_MERGED_UNDO
#undef UNDO_REDO_FAIL_UNLESS_RECORDING

// --- Replay ------------------------------------------------------------------------------

void UndoRedo::_process_operation_list(const List<Operation>::Element *p_first, bool p_execute) {
	// A snapshot: an operation may record into, replay or clear this history, which could
	// free the list being walked. The copies also keep counted targets alive meanwhile.
	LocalVector<Operation> operations;
	for (const List<Operation>::Element *element = p_first; element != nullptr; element = element->next()) {
		operations.push_back(element->get());
	}

	for (const Operation &operation : operations) {
		Object *object = ObjectDB::get_instance(operation.object_id);
		if (object == nullptr) {
			continue; // Freed since it was recorded, or a method without an object.
		}
		switch (operation.kind) {
			case Operation::KIND_METHOD: {
				if (p_execute) {
					Callable::CallError error;
					Variant result;
					operation.callable.callp(nullptr, 0, result, error);
					if (error.error != Callable::CallError::CALL_OK) {
						ERR_PRINT("Error calling UndoRedo method operation '" + String(operation.name) + "': " +
								method_call_error_text(object, operation.callable, operation.name, error) + ".");
					}
				}
				if (method_hook != nullptr) {
					const Vector<Variant> binds = bound_arguments(operation.callable);
					if (binds.is_empty()) {
						method_hook(method_hook_data, object, operation.name, nullptr, 0);
					} else {
						LocalVector<const Variant *> argptrs;
						for (int64_t i = 0; i < binds.size(); i++) {
							argptrs.push_back(&binds[i]);
						}
						method_hook(method_hook_data, object, operation.name, argptrs.ptr(), int(argptrs.size()));
					}
				}
			} break;
			case Operation::KIND_PROPERTY: {
				if (p_execute) {
					bool valid = false; // A property the object does not take is not this history's fault.
					object->set(operation.name, operation.value, &valid);
				}
				if (property_hook != nullptr) {
					property_hook(property_hook_data, object, operation.name, operation.value);
				}
			} break;
			case Operation::KIND_REFERENCE:
				break;
		}
	}
}

bool UndoRedo::_redo(bool p_execute) {
	ERR_FAIL_COND_V(action_level > 0, false);
	if ((current_action + 1) >= actions.size()) {
		return false;
	}
	current_action++;

	const List<Operation>::Element *first = actions[current_action].do_operations.front();
	while (merge_skip_count > 0 && first != nullptr) {
		first = first->next();
		merge_skip_count--;
	}
	merge_skip_count = 0; // Consumed by this replay, whatever was left.
	_process_operation_list(first, p_execute);

	version++;
	emit_signal("version_changed");
	return true;
}

bool UndoRedo::undo() {
	ERR_FAIL_COND_V(action_level > 0, false);
	if (current_action < 0) {
		return false;
	}
	_process_operation_list(actions[current_action].undo_operations.front(), true);
	// Kept inside the history even when an operation cleared or cut it meanwhile.
	current_action = CLAMP(current_action - 1, int32_t(-1), int32_t(actions.size()) - 1);
	version--;
	emit_signal("version_changed");
	return true;
}

// --- Cutting the history -------------------------------------------------------------------

void UndoRedo::release_reference(Operation &p_operation) {
	if (p_operation.kind != Operation::KIND_REFERENCE) {
		return;
	}
	if (p_operation.held_reference.is_valid()) {
		p_operation.held_reference.unref();
		return;
	}
	// A counted object without a held reference was already dying when it was recorded:
	// its holders free it, never the history.
	if (p_operation.object_id.is_ref_counted()) {
		return;
	}
	Object *object = ObjectDB::get_instance(p_operation.object_id);
	if (object != nullptr) {
		memdelete(object);
	}
}

void UndoRedo::_drop_redo_actions() {
	if ((current_action + 1) >= actions.size()) {
		return;
	}
	LocalVector<List<Operation>> owned;
	for (int64_t i = current_action + 1; i < actions.size(); i++) {
		owned.push_back(std::move(actions.write[i].do_operations));
	}
	actions.resize(current_action + 1);
	for (List<Operation> &operations : owned) {
		for (Operation &operation : operations) {
			release_reference(operation);
		}
	}
}

void UndoRedo::_drop_oldest_action() {
	_drop_redo_actions();
	if (actions.is_empty()) {
		return;
	}
	List<Operation> owned = std::move(actions.write[0].undo_operations);
	actions.remove_at(0);
	if (current_action >= 0) {
		current_action--;
	}
	for (Operation &operation : owned) {
		release_reference(operation);
	}
}

void UndoRedo::clear_history(bool p_bump_version) {
	ERR_FAIL_COND(action_level > 0);
	_drop_redo_actions();
	while (!actions.is_empty()) {
		_drop_oldest_action();
	}
	if (p_bump_version) {
		version++;
		emit_signal("version_changed");
	}
}

// --- Queries -----------------------------------------------------------------------------

int32_t UndoRedo::get_history_count() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return int32_t(actions.size());
}

int32_t UndoRedo::get_current_action() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return current_action;
}

String UndoRedo::get_action_name(int32_t p_id) {
	ERR_FAIL_INDEX_V(p_id, actions.size(), "");
	return actions[p_id].name;
}

String UndoRedo::get_current_action_name() const {
	ERR_FAIL_COND_V(action_level > 0, "");
	if (current_action < 0) {
		return String();
	}
	return actions[current_action].name;
}

UndoRedo::~UndoRedo() {
	// Frees what the history owns and tells listeners one last time. With an action still
	// open this is refused, and the lists go with their counted references only.
	clear_history();
}

// --- Script interface ----------------------------------------------------------------------

void UndoRedo::_bind_methods() {
	ClassDB::bind_method("create_action", &UndoRedo::create_action, MERGE_DISABLE, false);
	ClassDB::bind_method("commit_action", &UndoRedo::commit_action, true);
	ClassDB::bind_method("is_committing_action", &UndoRedo::is_committing_action);

	ClassDB::bind_method("add_do_method", &UndoRedo::add_do_method);
	ClassDB::bind_method("add_undo_method", &UndoRedo::add_undo_method);
	ClassDB::bind_method("add_do_property", &UndoRedo::add_do_property);
	ClassDB::bind_method("add_undo_property", &UndoRedo::add_undo_property);
	ClassDB::bind_method("add_do_reference", &UndoRedo::add_do_reference);
	ClassDB::bind_method("add_undo_reference", &UndoRedo::add_undo_reference);
	ClassDB::bind_method("start_force_keep_in_merge_ends", &UndoRedo::start_force_keep_in_merge_ends);
	ClassDB::bind_method("end_force_keep_in_merge_ends", &UndoRedo::end_force_keep_in_merge_ends);

	ClassDB::bind_method("get_history_count", &UndoRedo::get_history_count);
	ClassDB::bind_method("get_current_action", &UndoRedo::get_current_action);
	ClassDB::bind_method("get_action_name", &UndoRedo::get_action_name);
	ClassDB::bind_method("clear_history", &UndoRedo::clear_history, true);

	ClassDB::bind_method("get_current_action_name", &UndoRedo::get_current_action_name);
	ClassDB::bind_method("has_undo", &UndoRedo::has_undo);
	ClassDB::bind_method("has_redo", &UndoRedo::has_redo);
	ClassDB::bind_method("get_version", &UndoRedo::get_version);
	ClassDB::bind_method("set_max_steps", &UndoRedo::set_max_steps);
	ClassDB::bind_method("get_max_steps", &UndoRedo::get_max_steps);
	ClassDB::bind_method("redo", &UndoRedo::redo);
	ClassDB::bind_method("undo", &UndoRedo::undo);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps", "get_max_steps");

	ClassDB::add_signal(get_class_static(), MethodInfo("version_changed"));

	const StringName merge_mode_enum = BindType<MergeMode>::get_info().class_name;
	ClassDB::bind_integer_constant(get_class_static(), merge_mode_enum, "MERGE_DISABLE", MERGE_DISABLE);
	ClassDB::bind_integer_constant(get_class_static(), merge_mode_enum, "MERGE_ENDS", MERGE_ENDS);
	ClassDB::bind_integer_constant(get_class_static(), merge_mode_enum, "MERGE_ALL", MERGE_ALL);
}

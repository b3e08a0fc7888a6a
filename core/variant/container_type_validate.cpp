// The element-type check of typed containers (see container_type_validate.h).

#include "core/variant/container_type_validate.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

namespace {

// Whether p_script is p_base or inherits from it. Both are Scripts, so the hooks that the
// first Script installed are there.
bool container_script_inherits(const Object *p_script, const Object *p_base) {
	// The same script is settled by pointer, without the hooks.
	if (p_script == p_base) {
		return true;
	}
	const Object::ScriptHooks *hooks = Object::get_script_hooks();
	// If this assertion is compiled out, a missing hook table counts as "does not inherit", so the
	// caller refuses the object.
	DEV_ASSERT(hooks != nullptr);
	return hooks != nullptr && hooks->inherits_script(p_script, p_base);
}

} // namespace

bool ContainerTypeValidate::validate(Variant &r_variant, const char *p_operation) const {
	if (type == Variant::NIL) {
		return true;
	}
	const Variant::Type value_type = r_variant.get_type();
	if (value_type == type) {
		return type == Variant::OBJECT ? validate_object(r_variant, p_operation) : true;
	}
	// A null object fits every object container.
	if (value_type == Variant::NIL && type == Variant::OBJECT) {
		return true;
	}
	// The conversions start here and overwrite r_variant, so a caller must go on with the
	// converted value, not the one it passed in.
	if (type == Variant::STRING && value_type == Variant::STRING_NAME) {
		r_variant = r_variant.operator String();
		return true;
	}
	if (type == Variant::STRING_NAME && value_type == Variant::STRING) {
		r_variant = r_variant.operator StringName();
		return true;
	}
	// One way only: a FLOAT offered to an INT container matches no branch and ends in the report
	// below.
	if (type == Variant::FLOAT && value_type == Variant::INT) {
		// Through a 32-bit float, as stored containers expect: see the header.
		r_variant = Variant(r_variant.operator float());
		return true;
	}
	ERR_FAIL_V_MSG(false, vformat("Attempted to %s a variable of type '%s' into a %s of type '%s'.", p_operation, Variant::get_type_name(value_type), context_name, Variant::get_type_name(Variant::Type(type))));
}

bool ContainerTypeValidate::validate_object(const Variant &p_variant, const char *p_operation) const {
	// A NIL is refused here, although validate() accepts it for an OBJECT container before it gets
	// this far.
	ERR_FAIL_COND_V(p_variant.get_type() != Variant::OBJECT, false);
	if (p_variant.operator Object *() == nullptr) {
		return true;
	}
	// Without a class name the check ends here, so a script in the record is not consulted.
	if (class_name.is_empty()) {
		return true;
	}
	// The stored pointer of a plain object dangles once the object is freed: only an object
	// that ObjectDB still knows is looked at.
	const Object *object = p_variant.get_live_object();
	// The failure report quotes its condition, so this variable's name appears in the message.
	const bool previously_freed = object == nullptr;
	ERR_FAIL_COND_V_MSG(previously_freed, false, vformat("Attempted to %s a previously freed object into a %s.", p_operation, context_name));
	if (!object->is_class(String(class_name))) {
		// The condition text is a fixed string; the test that decides is the is_class() call
		// above.
		_ERR_AT(_ERR_COND_TEXT("!ClassDB::is_parent_class(object->get_class_name(), class_name)") _ERR_RET("false"),
				vformat("Attempted to %s an object of type '%s' into a %s, which does not inherit from '%s'.", p_operation, object->get_class(), context_name, class_name),
				false, REPORT_ERROR);
		return false;
	}
	const Object *required = get_script_object();
	if (required == nullptr) {
		return true;
	}
	const Object *other_script = object->get_script_object();
	// Both script refusals below share this text, which names the class of the required Script
	// object.
	const String refusal = vformat("Attempted to %s an object into a %s, that does not inherit from '%s'.", p_operation, context_name, required->get_class());
	if (other_script == nullptr) {
		_ERR_AT(_ERR_COND_TEXT("other_script.is_null()") _ERR_RET("false"), refusal, false, REPORT_ERROR);
		return false;
	}
	if (!container_script_inherits(other_script, required)) {
		_ERR_AT(_ERR_COND_TEXT("!other_script->inherits_script(script)") _ERR_RET("false"), refusal, false, REPORT_ERROR);
		return false;
	}
	return true;
}

Variant ContainerTypeValidate::script_from(const Variant &p_script) {
	Object *object = p_script.get_type() == Variant::OBJECT ? p_script.get_live_object() : nullptr;
	return object != nullptr && object->is_class("Script") ? Variant(object) : Variant();
}

bool ContainerTypeValidate::admits_type_of(const ContainerTypeValidate &p_other) const {
	// INT and FLOAT records do not admit each other, even though validate() turns an INT into a
	// FLOAT: elements taken over unchecked would not be converted.
	if (type != p_other.type) {
		return false;
	}
	if (class_name.is_empty()) {
		return true;
	}
	// The other record takes objects of any class, including ones this record refuses.
	if (p_other.class_name.is_empty()) {
		return false;
	}
	// The other class must be the same or the narrower one: if B derives from A, a record for A
	// admits one for B, but not the reverse.
	if (p_other.class_name != class_name && !ClassDB::is_parent_class(p_other.class_name, class_name)) {
		return false;
	}
	const Object *required = get_script_object();
	if (required == nullptr) {
		return true;
	}
	const Object *other_script = p_other.get_script_object();
	// With no script on the other side, its container may hold objects without one, which this
	// record refuses.
	return other_script != nullptr && container_script_inherits(other_script, required);
}

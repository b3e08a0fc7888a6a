// Reads and writes through keys, indices, names, the owner object's engine properties and a
// script's static variables. The general forms go through the Variant services and ignore
// their validity flags, as the language does for these accesses; the validated forms call the
// record's pre-resolved entries. Keyed and indexed reads go through a temporary so that a
// destination that is also the container is never released while its element is copied.

#include "modules/vxscript/vxscript_vm_internal.h"

#include "core/object/class_db.h"
#include "core/variant/variant_internal.h"
#include "core/variant/vformat.h"

namespace vxscript_vm_internal {

namespace {

// The script class a static-variable instruction's class operand names: the running class or
// one of its bases without a lookup, any other class through the language.
VXScriptRuntimeClass *vm_static_class(const Run &r, const Variant &p_class) {
	const Object *object = held_object(p_class);
	if (object == nullptr) {
		return nullptr;
	}
	for (VXScriptRuntimeClass *script = r.script; script != nullptr; script = script->get_runtime_base()) {
		if (script->get_runtime_object() == object) {
			return script;
		}
	}
	return VXScriptRuntimeLanguage::runtime_class_of != nullptr ? VXScriptRuntimeLanguage::runtime_class_of(object) : nullptr;
}

// OPCODE_SET_STATIC_VARIABLE and OPCODE_GET_STATIC_VARIABLE. The index is checked although
// the compiler guarantees it: a class reloaded since may have fewer static variables.
bool vm_static_variable(Run &r, bool p_set) {
	const int32_t *w = r.code + r.ip;
	Variant *value = address(r, w[1]);
	const Variant *type = address(r, w[2]);
	if (unlikely(value == nullptr || type == nullptr)) {
		return false;
	}
	VXScriptRuntimeClass *script = vm_static_class(r, *type);
	if (unlikely(script == nullptr)) {
		r.error_text = "Cannot access a static variable of a value that is not a script class.";
		return false;
	}
	const int32_t index = w[3];
	if (unlikely(index < 0 || index >= script->static_variables.size())) {
		r.error_text = vformat("Static variable %d does not exist in the class.", index);
		return false;
	}
	if (p_set) {
		script->static_variables.write[index] = *value;
	} else {
		*value = script->static_variables[index];
	}
	r.ip += 4;
	return true;
}

} // namespace

bool run_access_instruction(Run &r, int32_t p_opcode) {
	const int32_t *w = r.code + r.ip;
	const VXScriptFunction *f = r.function;
	switch (p_opcode) {
		case OPCODE_SET_KEYED:
		case OPCODE_SET_KEYED_VALIDATED:
		case OPCODE_SET_INDEXED_VALIDATED: {
			Variant *target = address(r, w[1]);
			const Variant *key = address(r, w[2]);
			const Variant *value = address(r, w[3]);
			if (unlikely(target == nullptr || key == nullptr || value == nullptr)) {
				return false;
			}
			bool valid = false;
			if (p_opcode == OPCODE_SET_KEYED) {
				target->set(*key, *value, &valid);
				r.ip += 4;
				return true;
			}
			if (p_opcode == OPCODE_SET_KEYED_VALIDATED) {
				DEV_ASSERT(w[4] >= 0 && w[4] < f->_keyed_setters_count);
				f->_keyed_setters_ptr[w[4]](target, key, value, &valid);
			} else {
				DEV_ASSERT(w[4] >= 0 && w[4] < f->_indexed_setters_count);
				f->_indexed_setters_ptr[w[4]](target, *VariantInternal::get_int(key), value, &valid);
			}
			r.ip += 5;
			return true;
		}
		case OPCODE_GET_KEYED:
		case OPCODE_GET_KEYED_VALIDATED:
		case OPCODE_GET_INDEXED_VALIDATED: {
			const Variant *source = address(r, w[1]);
			const Variant *key = address(r, w[2]);
			Variant *dst = address(r, w[3]);
			if (unlikely(source == nullptr || key == nullptr || dst == nullptr)) {
				return false;
			}
			bool valid = false;
			if (p_opcode == OPCODE_GET_KEYED) {
				Variant value = source->get(*key, &valid);
				*dst = std::move(value);
				r.ip += 4;
				return true;
			}
			Variant value;
			if (p_opcode == OPCODE_GET_KEYED_VALIDATED) {
				DEV_ASSERT(w[4] >= 0 && w[4] < f->_keyed_getters_count);
				f->_keyed_getters_ptr[w[4]](source, key, &value, &valid);
			} else {
				DEV_ASSERT(w[4] >= 0 && w[4] < f->_indexed_getters_count);
				f->_indexed_getters_ptr[w[4]](source, *VariantInternal::get_int(key), &value, &valid);
			}
			*dst = std::move(value);
			r.ip += 5;
			return true;
		}
		case OPCODE_SET_NAMED:
		case OPCODE_SET_NAMED_VALIDATED: {
			Variant *target = address(r, w[1]);
			const Variant *value = address(r, w[2]);
			if (unlikely(target == nullptr || value == nullptr)) {
				return false;
			}
			if (p_opcode == OPCODE_SET_NAMED) {
				bool valid = false;
				target->set_named(global_name(r, w[3]), *value, valid);
			} else {
				DEV_ASSERT(w[3] >= 0 && w[3] < f->_setters_count);
				f->_setters_ptr[w[3]](target, value);
			}
			r.ip += 4;
			return true;
		}
		case OPCODE_GET_NAMED:
		case OPCODE_GET_NAMED_VALIDATED: {
			const Variant *source = address(r, w[1]);
			Variant *dst = address(r, w[2]);
			if (unlikely(source == nullptr || dst == nullptr)) {
				return false;
			}
			if (p_opcode == OPCODE_GET_NAMED) {
				bool valid = false;
				Variant value = source->get_named(global_name(r, w[3]), valid);
				*dst = std::move(value);
			} else {
				// Written in place: the compiler has given dst the member's type.
				DEV_ASSERT(w[3] >= 0 && w[3] < f->_getters_count);
				f->_getters_ptr[w[3]](source, dst);
			}
			r.ip += 4;
			return true;
		}
		case OPCODE_SET_MEMBER:
		case OPCODE_GET_MEMBER: {
			Variant *value = address(r, w[1]);
			// Written only in functions that run on an instance; without one there is no owner.
			Object *owner = r.instance != nullptr ? r.instance->get_runtime_owner() : nullptr;
			if (unlikely(value == nullptr || owner == nullptr)) {
				return false;
			}
			if (p_opcode == OPCODE_SET_MEMBER) {
				bool valid = false;
				ClassDB::set_property(owner, global_name(r, w[2]), *value, &valid);
			} else {
				Variant read;
				ClassDB::get_property(owner, global_name(r, w[2]), read);
				*value = std::move(read);
			}
			r.ip += 3;
			return true;
		}
		case OPCODE_SET_STATIC_VARIABLE:
		case OPCODE_GET_STATIC_VARIABLE:
			return vm_static_variable(r, p_opcode == OPCODE_SET_STATIC_VARIABLE);
		default:
			break;
	}
	DEV_ASSERT(false);
	return false;
}

} // namespace vxscript_vm_internal

// Instructions that test, check or convert a value against a declared type: type tests,
// typed assignments, casts and typed returns. Container types compare exactly (element
// built-in type, class name and script); object tests resolve the object's id first, so a
// freed object is told apart from a null one.

#include "modules/vxscript/vxscript_vm_internal.h"

#include "core/object/class_db.h"
#include "core/object/script.h"
#include "core/object/script_instance.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/vformat.h"

namespace vxscript_vm_internal {

// Turns either form of the operand into one name, so callers can compare classes without knowing
// which form was compiled in. An operand that is neither a name nor a live proxy, or a proxy while
// the language's hook is unset, gives an empty name.
StringName native_class_name(const Variant &p_class) {
	if (p_class.get_type() == Variant::STRING_NAME || p_class.get_type() == Variant::STRING) {
		return p_class;
	}
	const Object *proxy = held_object(p_class);
	if (proxy != nullptr && VXScriptRuntimeLanguage::native_class_name_of != nullptr) {
		return VXScriptRuntimeLanguage::native_class_name_of(proxy);
	}
	return StringName();
}

// p_object must not be null: it is dereferenced below, and callers test for a live object first.
// Scripts are compared by identity, walking from the object's own script towards its bases. A null
// p_script answers false, so an operand that holds no live script matches nothing.
bool object_has_script(Object *p_object, const Object *p_script) {
	if (p_script == nullptr) {
		return false;
	}
	// An instance of this language walks its classes through the seam, which every script
	// class of the language answers, compiled as a resource or not.
	VXScriptRuntimeInstance *runtime = VXScriptRuntimeLanguage::runtime_instance_of != nullptr ? VXScriptRuntimeLanguage::runtime_instance_of(p_object) : nullptr;
	// Once a runtime instance is found its chain decides alone; a miss here does not go on to the
	// Script walk below.
	if (runtime != nullptr) {
		for (VXScriptRuntimeClass *script = runtime->get_runtime_script(); script != nullptr; script = script->get_runtime_base()) {
			if (script->get_runtime_object() == p_script) {
				return true;
			}
		}
		return false;
	}
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance == nullptr) {
		return false;
	}
	for (Ref<Script> script = instance->get_script(); script.is_valid(); script = script->get_base_script()) {
		if (script.ptr() == p_script) {
			return true;
		}
	}
	return false;
}

namespace {
// Compares by identity. Anything but a live object counts as no script, so a nil operand matches a
// container that was typed without one.
bool vm_same_script(const Variant &p_a, const Variant &p_b) {
	const Object *a = p_a.get_type() == Variant::OBJECT ? p_a.get_live_object() : nullptr;
	const Object *b = p_b.get_type() == Variant::OBJECT ? p_b.get_live_object() : nullptr;
	return a == b;
}

bool vm_object_is_class(Object *p_object, const StringName &p_class) {
	return ClassDB::is_parent_class(p_object->get_class_name(), p_class);
}

} // namespace

// All three parts must agree, with no widening: an array typed for a base class fails against an
// operand naming a derived class, and the reverse fails too.
bool array_element_is(const Array &p_array, int32_t p_builtin, const StringName &p_class_name, const Variant &p_script) {
	return int32_t(p_array.get_typed_builtin()) == p_builtin && p_array.get_typed_class_name() == p_class_name && vm_same_script(p_array.get_typed_script(), p_script);
}

bool dictionary_types_are(const Dictionary &p_dictionary, int32_t p_key_builtin, const StringName &p_key_class, const Variant &p_key_script,
		int32_t p_value_builtin, const StringName &p_value_class, const Variant &p_value_script) {
	return int32_t(p_dictionary.get_typed_key_builtin()) == p_key_builtin && p_dictionary.get_typed_key_class_name() == p_key_class &&
			vm_same_script(p_dictionary.get_typed_key_script(), p_key_script) && int32_t(p_dictionary.get_typed_value_builtin()) == p_value_builtin &&
			p_dictionary.get_typed_value_class_name() == p_value_class && vm_same_script(p_dictionary.get_typed_value_script(), p_value_script);
}

namespace {
// The container checks shared by the test, assign and return forms.
bool vm_is_typed_array(Run &r, const Variant &p_value, const Variant &p_script, int32_t p_builtin, int32_t p_name) {
	return p_value.get_type() == Variant::ARRAY && array_element_is(*VariantInternal::get_array(&p_value), p_builtin, global_name(r, p_name), p_script);
}

// p_words points at four consecutive words: key type, key class name index, value type, value
// class name index. The scripts come separately because their words are addresses that the caller
// must resolve and null-check.
bool vm_is_typed_dictionary(Run &r, const Variant &p_value, const Variant &p_key_script, const Variant &p_value_script, const int32_t *p_words) {
	return p_value.get_type() == Variant::DICTIONARY &&
			dictionary_types_are(*VariantInternal::get_dictionary(&p_value), p_words[0], global_name(r, p_words[1]), p_key_script, p_words[2], global_name(r, p_words[3]), p_value_script);
}

// Builds into a local before moving it out, so p_from and r_dst may be the same slot.
void vm_construct(Variant::Type p_type, const Variant &p_from, Variant *r_dst) {
	Callable::CallError ce;
	const Variant *args[1] = { &p_from };
	Variant value;
	Variant::construct(p_type, value, args, 1, ce);
	*r_dst = std::move(value);
}
} // namespace

// For most opcodes the first word is the target and the second the source; the casts swap them.
// Both are resolved before the switch, so a bad address stops the run with nothing written.
bool run_type_instruction(Run &r, int32_t p_opcode) {
	const int32_t *w = r.code + r.ip;
	Variant *first = address(r, w[1]);
	const Variant *second = address(r, w[2]);
	if (unlikely(first == nullptr || second == nullptr)) {
		return false;
	}
	switch (p_opcode) {
		case OPCODE_TYPE_TEST_BUILTIN:
			*first = second->get_type() == Variant::Type(w[3]);
			r.ip += 4;
			return true;
		case OPCODE_TYPE_TEST_ARRAY:
		case OPCODE_ASSIGN_TYPED_ARRAY: {
			const Variant *script = address(r, w[3]);
			if (unlikely(script == nullptr)) {
				return false;
			}
			// The answer is taken before the target is written, so the target may share a slot
			// with the source or the script operand. The instruction is six words long: opcode,
			// target, source, script, element type, name index.
			const bool typed = vm_is_typed_array(r, *second, *script, w[4], w[5]);
			r.ip += 6;
			if (p_opcode == OPCODE_TYPE_TEST_ARRAY) {
				*first = typed;
				return true;
			}
			if (!typed) {
				return false;
			}
			*first = *second;
			return true;
		}
		case OPCODE_TYPE_TEST_DICTIONARY:
		case OPCODE_ASSIGN_TYPED_DICTIONARY: {
			const Variant *key_script = address(r, w[3]);
			const Variant *value_script = address(r, w[4]);
			if (unlikely(key_script == nullptr || value_script == nullptr)) {
				return false;
			}
			// Words 5 to 8 describe the key and value types, which makes the instruction nine
			// words long.
			const bool typed = vm_is_typed_dictionary(r, *second, *key_script, *value_script, w + 5);
			r.ip += 9;
			if (p_opcode == OPCODE_TYPE_TEST_DICTIONARY) {
				*first = typed;
				return true;
			}
			if (!typed) {
				return false;
			}
			*first = *second;
			return true;
		}
		case OPCODE_TYPE_TEST_NATIVE:
		case OPCODE_TYPE_TEST_SCRIPT: {
			bool freed = false;
			Object *object = second->get_live_object_checked(freed);
			// A freed object stops the run with a message, while a null reference goes on and
			// simply tests false.
			if (freed) {
				r.error_text = "Left operand of 'is' is a previously freed instance.";
				return false;
			}
			bool result = false;
			if (object != nullptr) {
				if (p_opcode == OPCODE_TYPE_TEST_NATIVE) {
					result = vm_object_is_class(object, global_name(r, w[3]));
				} else {
					const Variant *script = address(r, w[3]);
					if (unlikely(script == nullptr)) {
						return false;
					}
					result = object_has_script(object, held_object(*script));
				}
			}
			*first = result;
			r.ip += 4;
			return true;
		}
		case OPCODE_ASSIGN_TYPED_BUILTIN: {
			const Variant::Type type = Variant::Type(w[3]);
			// A value of the right type is copied as it is; another is converted, so an int 3
			// assigned to a float variable is stored as 3.0.
			if (second->get_type() == type) {
				*first = *second;
			} else {
				vm_construct(type, *second, first);
			}
			r.ip += 4;
			return true;
		}
		case OPCODE_ASSIGN_TYPED_NATIVE:
		case OPCODE_ASSIGN_TYPED_SCRIPT:
			// The compiler has proved the type; the class operand is not read.
			*first = *second;
			r.ip += 4;
			return true;
		case OPCODE_CAST_TO_BUILTIN: {
			// Here the source comes first and the target second.
			Variant *dst = address(r, w[2]);
			// dst needs no null check, since the same word was already resolved and checked as the
			// second operand above.
			vm_construct(Variant::Type(w[3]), *first, dst);
			r.ip += 4;
			return true;
		}
		case OPCODE_CAST_TO_NATIVE:
		case OPCODE_CAST_TO_SCRIPT: {
			Variant *dst = address(r, w[2]);
			const Variant *type = address(r, w[3]);
			if (unlikely(type == nullptr)) {
				return false;
			}
			Object *object = held_object(*first);
			bool keep;
			if (p_opcode == OPCODE_CAST_TO_NATIVE) {
				// A value without a live object passes unchanged; an object of another class gives nil.
				keep = object == nullptr || vm_object_is_class(object, native_class_name(*type));
			} else {
				// Unlike the native cast, a value without a live object becomes nil here, as does
				// an object whose script chain lacks the type.
				keep = object != nullptr && object_has_script(object, held_object(*type));
			}
			*dst = keep ? *first : Variant();
			r.ip += 4;
			return true;
		}
		default:
			break;
	}
	// Reached only when the caller sends an opcode that this switch does not handle.
	DEV_ASSERT(false);
	return false;
}

// Success leaves the value in r.result. r.ip is not moved on any path, as a return has no next
// instruction to run.
bool run_typed_return_instruction(Run &r, int32_t p_opcode) {
	const int32_t *w = r.code + r.ip;
	const Variant *value = address(r, w[1]);
	if (unlikely(value == nullptr)) {
		return false;
	}
	switch (p_opcode) {
		case OPCODE_RETURN_TYPED_BUILTIN: {
			const Variant::Type type = Variant::Type(w[2]);
			if (value->get_type() == type) {
				r.result = *value;
				return true;
			}
			// Only strict conversions are accepted: an int 2 returned from a float function
			// becomes 2.0.
			if (Variant::can_convert_strict(value->get_type(), type)) {
				vm_construct(type, *value, &r.result);
				return true;
			}
			Callable::CallError ce;
			// Constructing without arguments gives the type's default, so r.result holds a value
			// of the declared type, such as 0 for int, even though the run stops.
			Variant::construct(type, r.result, nullptr, 0, ce);
			return false;
		}
		case OPCODE_RETURN_TYPED_ARRAY: {
			const Variant *script = address(r, w[2]);
			// The null test comes first because the check dereferences script.
			if (unlikely(script == nullptr) || !vm_is_typed_array(r, *value, *script, w[3], w[4])) {
				return false;
			}
			r.result = *value;
			return true;
		}
		case OPCODE_RETURN_TYPED_DICTIONARY: {
			const Variant *key_script = address(r, w[2]);
			const Variant *value_script = address(r, w[3]);
			// The type words start at w + 4 here, one earlier than in the assign form, because a
			// return has no target word.
			if (unlikely(key_script == nullptr || value_script == nullptr) || !vm_is_typed_dictionary(r, *value, *key_script, *value_script, w + 4)) {
				return false;
			}
			r.result = *value;
			return true;
		}
		case OPCODE_RETURN_TYPED_NATIVE:
		case OPCODE_RETURN_TYPED_SCRIPT: {
			const Variant *type = address(r, w[2]);
			if (unlikely(type == nullptr)) {
				return false;
			}
			// Only objects and nil can satisfy a class return type; nil skips the class checks
			// below and is returned as it is.
			if (value->get_type() != Variant::OBJECT && value->get_type() != Variant::NIL) {
				if (p_opcode == OPCODE_RETURN_TYPED_NATIVE) {
					r.error_text = vformat("Trying to return value of type \"%s\" from a function whose return type is \"%s\".",
							Variant::get_type_name(value->get_type()), native_class_name(*type));
				}
				return false;
			}
			if (value->get_type() == Variant::OBJECT) {
				bool freed = false;
				Object *object = value->get_live_object_checked(freed);
				// A freed object is no value of the declared class: it never passes as null.
				if (freed) {
					return false;
				}
				// A null reference fits every declared class, so only a live object is checked.
				if (object != nullptr) {
					const bool fits = p_opcode == OPCODE_RETURN_TYPED_NATIVE ? vm_object_is_class(object, native_class_name(*type)) : object_has_script(object, held_object(*type));
					if (!fits) {
						return false;
					}
				}
			}
			r.result = *value;
			return true;
		}
		default:
			break;
	}
	DEV_ASSERT(false);
	return false;
}

} // namespace vxscript_vm_internal

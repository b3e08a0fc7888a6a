// Constructions, calls and lambda creation: the argument-list instructions. Each resolves its
// n address words into the run's instruction-argument array, then reads its fixed tail.
// Lambdas become Callables through the factories of vxscript_lambda_seam.h. The general forms
// compute into a temporary before they store, so a destination that is also an argument is
// read before it is overwritten; the validated forms write into the destination in place,
// which the compiler has given the result's type.
//
// Engine methods are called on the object their base holds only while it is alive and of
// the method's class: a validated call on any other object would read it as the wrong type.

#include "modules/vxscript/vxscript_lambda_seam.h"
#include "modules/vxscript/vxscript_vm_internal.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

namespace vxscript_vm_internal {

namespace {

// The object a method-bind call runs on; null (with the run's error text set) when the base
// holds no live object of the method's class.
Object *vm_method_target(Run &r, const Variant &p_base, const MethodBind *p_method) {
	bool freed = false;
	Object *object = p_base.get_type() == Variant::OBJECT ? p_base.get_live_object_checked(freed) : nullptr;
	const String where = "function '" + String(p_method->get_name()) + "'";
	if (object == nullptr) {
		r.error_text = freed ? "Attempt to call " + where + " on a previously freed instance." : "Attempt to call " + where + " on a null instance.";
		return nullptr;
	}
	if (!ClassDB::is_parent_class(object->get_class_name(), p_method->get_instance_class())) {
		r.error_text = "Invalid call. Nonexistent " + where + " in base '" + String(object->get_class_name()) + "'.";
		return nullptr;
	}
	return object;
}

// Gives a validated call's destination the method's result type, which validated calls
// write into in place.
void vm_prepare_validated_result(const MethodBind *p_method, Variant *r_dst) {
	const Variant::Type type = p_method->get_argument_type(-1);
	if (type != Variant::NIL && r_dst->get_type() != type) {
		VariantInternal::retype(r_dst, type);
	}
}

// OPCODE_CALL_SELF_BASE: the base classes' implementation of a function of the running script.
bool vm_call_self_base(Run &r, const StringName &p_name, int32_t p_argc, Variant *r_dst) {
	VXScriptRuntimeClass *last = r.function->script;
	VXScriptFunction *target = nullptr;
	for (VXScriptRuntimeClass *base = last != nullptr ? last->get_runtime_base() : nullptr; base != nullptr; base = base->get_runtime_base()) {
		last = base;
		target = base->get_runtime_member_function(p_name);
		if (target != nullptr) {
			break;
		}
	}
	Callable::CallError err;
	Variant result;
	if (target != nullptr) {
		result = target->call(r.instance, r.instruction_args, p_argc, err);
	} else {
		if (p_name == StringName("_init")) {
			return true; // The native base has no script initialiser to run.
		}
		MethodBind *method = last != nullptr ? ClassDB::get_method(last->get_runtime_native_class(), p_name) : nullptr;
		Object *owner = r.instance != nullptr ? r.instance->get_runtime_owner() : nullptr;
		if (method == nullptr) {
			err.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		} else if (owner == nullptr) {
			err.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		} else {
			result = method->call(owner, r.instruction_args, p_argc, err);
		}
	}
	if (err.error != Callable::CallError::CALL_OK) {
		r.error_text = VXScriptFunction::_get_call_error("function '" + String(p_name) + "'", r.instruction_args, result, err);
		return false;
	}
	*r_dst = std::move(result);
	return true;
}

// OPCODE_CREATE_LAMBDA and OPCODE_CREATE_SELF_LAMBDA. The captures are copied before the
// destination is written, so a destination that is also a capture is read first.
bool vm_create_lambda(Run &r, bool p_self, int32_t p_capture_count, int32_t p_index, Variant *r_dst) {
	DEV_ASSERT(p_index >= 0 && p_index < r.function->_lambdas_count);
	VXScriptFunction *lambda = r.function->_lambdas_ptr[p_index];
	Object *owner = nullptr;
	if (p_self) {
		owner = r.instance != nullptr ? r.instance->get_runtime_owner() : nullptr;
		if (owner == nullptr) {
			r.error_text = "Cannot create a self lambda without an instance to run on.";
			return false;
		}
	}
	if ((p_self ? VXScriptLambdaSeam::create_self_lambda == nullptr : VXScriptLambdaSeam::create_lambda == nullptr)) {
		r.error_text = "Lambdas are not available in this build.";
		return false;
	}
	Vector<Variant> captures;
	captures.resize(p_capture_count);
	Variant *values = captures.ptrw();
	for (int32_t i = 0; i < p_capture_count; i++) {
		values[i] = *r.instruction_args[i];
	}
	*r_dst = p_self ? VXScriptLambdaSeam::create_self_lambda(owner, lambda, captures) : VXScriptLambdaSeam::create_lambda(r.script, lambda, captures);
	return true;
}

} // namespace

bool run_construct_instruction(Run &r, int32_t p_opcode) {
	const int32_t *w = r.code + r.ip;
	const int32_t n = w[1];
	if (!load_argument_list(r, n)) {
		return false;
	}
	const int32_t *tail = w + 2 + n;
	const VXScriptFunction *f = r.function;
	switch (p_opcode) {
		case OPCODE_CONSTRUCT:
		case OPCODE_CONSTRUCT_VALIDATED: {
			const int32_t argc = tail[0];
			Variant *dst = address(r, w[2 + argc]);
			if (p_opcode == OPCODE_CONSTRUCT) {
				Callable::CallError err;
				Variant value;
				Variant::construct(Variant::Type(tail[1]), value, r.instruction_args, argc, err);
				*dst = std::move(value);
			} else {
				DEV_ASSERT(tail[1] >= 0 && tail[1] < f->_constructors_count);
				Variant value;
				f->_constructors_ptr[tail[1]](&value, r.instruction_args);
				*dst = std::move(value);
			}
			r.ip += n + 4;
			return true;
		}
		case OPCODE_CONSTRUCT_ARRAY:
		case OPCODE_CONSTRUCT_TYPED_ARRAY: {
			const int32_t argc = tail[0];
			Variant *dst = address(r, w[2 + argc]);
			Array array;
			if (p_opcode == OPCODE_CONSTRUCT_TYPED_ARRAY) {
				const Variant *script = r.instruction_args[argc + 1];
				array.set_typed(uint32_t(tail[1]), global_name(r, tail[2]), *script);
			}
			array.resize(argc);
			for (int32_t i = 0; i < argc; i++) {
				array.set(i, *r.instruction_args[i]);
			}
			*dst = std::move(array);
			r.ip += n + (p_opcode == OPCODE_CONSTRUCT_ARRAY ? 3 : 5);
			return true;
		}
		case OPCODE_CONSTRUCT_DICTIONARY:
		case OPCODE_CONSTRUCT_TYPED_DICTIONARY: {
			const int32_t pairs = tail[0];
			Variant *dst = address(r, w[2 + 2 * pairs]);
			Dictionary dictionary;
			if (p_opcode == OPCODE_CONSTRUCT_TYPED_DICTIONARY) {
				const Variant *key_script = r.instruction_args[2 * pairs + 1];
				const Variant *value_script = r.instruction_args[2 * pairs + 2];
				dictionary.set_typed(uint32_t(tail[1]), global_name(r, tail[2]), *key_script, uint32_t(tail[3]), global_name(r, tail[4]), *value_script);
			}
			for (int32_t i = 0; i < pairs; i++) {
				dictionary[*r.instruction_args[2 * i]] = *r.instruction_args[2 * i + 1];
			}
			*dst = std::move(dictionary);
			r.ip += n + (p_opcode == OPCODE_CONSTRUCT_DICTIONARY ? 3 : 7);
			return true;
		}
		default:
			break;
	}
	DEV_ASSERT(false);
	return false;
}

bool run_call_instruction(Run &r, int32_t p_opcode) {
	const int32_t *w = r.code + r.ip;
	const int32_t n = w[1];
	if (!load_argument_list(r, n)) {
		return false;
	}
	const int32_t *tail = w + 2 + n;
	const VXScriptFunction *f = r.function;
	// Every form but the static-builtin one keeps argc first in its tail.
	const int32_t argc = p_opcode == OPCODE_CALL_BUILTIN_STATIC ? tail[2] : (p_opcode == OPCODE_CALL_NATIVE_STATIC ? tail[1] : tail[0]);
	const int32_t length = n + (p_opcode == OPCODE_CALL_BUILTIN_STATIC ? 5 : 4);
	// The destination is the last address word.
	Variant *dst = address(r, w[1 + n]);
	switch (p_opcode) {
		case OPCODE_CALL:
		case OPCODE_CALL_RETURN:
		case OPCODE_CALL_ASYNC: {
			Variant *base = address(r, w[2 + argc]);
			Callable::CallError err;
			Variant result;
			base->call_by_name(global_name(r, tail[1]), r.instruction_args, argc, result, err);
			if (p_opcode != OPCODE_CALL) {
				*dst = std::move(result);
			}
		} break;
		case OPCODE_CALL_UTILITY: {
			Callable::CallError err;
			Variant result;
			Variant::call_utility_function(global_name(r, tail[1]), &result, r.instruction_args, argc, err);
			*dst = std::move(result);
		} break;
		case OPCODE_CALL_UTILITY_VALIDATED: {
			DEV_ASSERT(tail[1] >= 0 && tail[1] < f->_utilities_count);
			Variant result;
			f->_utilities_ptr[tail[1]](&result, r.instruction_args, argc);
			*dst = std::move(result);
		} break;
		case OPCODE_CALL_VXSCRIPT_UTILITY: {
			DEV_ASSERT(tail[1] >= 0 && tail[1] < f->_language_utilities_count);
			Callable::CallError err;
			Variant result;
			f->_language_utilities_ptr[tail[1]](&result, r.instruction_args, argc, err);
			*dst = std::move(result);
		} break;
		case OPCODE_CALL_BUILTIN_TYPE_VALIDATED: {
			DEV_ASSERT(tail[1] >= 0 && tail[1] < f->_builtin_methods_count);
			Variant *base = address(r, w[2 + argc]);
			f->_builtin_methods_ptr[tail[1]](base, r.instruction_args, argc, dst);
		} break;
		case OPCODE_CALL_SELF_BASE:
			if (!vm_call_self_base(r, global_name(r, tail[1]), argc, dst)) {
				return false;
			}
			break;
		case OPCODE_CALL_METHOD_BIND:
		case OPCODE_CALL_METHOD_BIND_RETURN:
		case OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN:
		case OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN: {
			DEV_ASSERT(tail[1] >= 0 && tail[1] < f->_methods_count);
			const MethodBind *method = f->_methods_ptr[tail[1]];
			Object *object = vm_method_target(r, *address(r, w[2 + argc]), method);
			if (object == nullptr) {
				return false;
			}
			if (p_opcode == OPCODE_CALL_METHOD_BIND || p_opcode == OPCODE_CALL_METHOD_BIND_RETURN) {
				Callable::CallError err;
				Variant result = method->call(object, r.instruction_args, argc, err);
				if (p_opcode == OPCODE_CALL_METHOD_BIND_RETURN) {
					*dst = std::move(result);
				}
			} else if (p_opcode == OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN) {
				vm_prepare_validated_result(method, dst);
				method->validated_call(object, r.instruction_args, dst);
			} else {
				*dst = Variant();
				method->validated_call(object, r.instruction_args, nullptr);
			}
		} break;
		case OPCODE_CALL_BUILTIN_STATIC: {
			Callable::CallError err;
			Variant result;
			Variant::call_static_by_name(Variant::Type(tail[0]), global_name(r, tail[1]), r.instruction_args, argc, result, err);
			*dst = std::move(result);
		} break;
		case OPCODE_CALL_NATIVE_STATIC: {
			DEV_ASSERT(tail[0] >= 0 && tail[0] < f->_methods_count);
			const MethodBind *method = f->_methods_ptr[tail[0]];
			Callable::CallError err;
			Variant result = method->call(nullptr, r.instruction_args, argc, err);
			if (err.error != Callable::CallError::CALL_OK) {
				r.error_text = VXScriptFunction::_get_call_error("static function '" + String(method->get_name()) + "' in type '" + String(method->get_instance_class()) + "'",
						r.instruction_args, result, err);
				return false;
			}
			*dst = std::move(result);
		} break;
		case OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN:
		case OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN: {
			DEV_ASSERT(tail[1] >= 0 && tail[1] < f->_methods_count);
			const MethodBind *method = f->_methods_ptr[tail[1]];
			if (p_opcode == OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN) {
				vm_prepare_validated_result(method, dst);
				method->validated_call(nullptr, r.instruction_args, dst);
			} else {
				*dst = Variant();
				method->validated_call(nullptr, r.instruction_args, nullptr);
			}
		} break;
		case OPCODE_CREATE_LAMBDA:
		case OPCODE_CREATE_SELF_LAMBDA:
			if (!vm_create_lambda(r, p_opcode == OPCODE_CREATE_SELF_LAMBDA, argc, tail[1], dst)) {
				return false;
			}
			break;
		default:
			DEV_ASSERT(false);
			return false;
	}
	r.ip += length;
	return true;
}

} // namespace vxscript_vm_internal

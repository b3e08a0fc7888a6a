// The interpreter loop: entry (argument checks and conversions, the frame), the dispatch of
// the hot instructions (operators, assignments, jumps, returns, lines), and the exit that
// destroys the frame. Families with heavier work are handed to their own files.
//
// A call by name that reaches a script function of a script instance enters the callee here
// straight from the call instruction: the callee reads its arguments where the caller's
// instruction names them, and the instance resolves the name once per call site and class
// (VXScriptCallSite). Only what the call through the object would do differently (another
// target, "_ready", "free", objects that answer calls themselves) goes the general way.
//
// The frame lives on the calling thread's machine stack, so a call costs no allocation
// unless it suspends. A frame larger than VM_MAX_STACK_FRAME_BYTES comes from the heap
// instead: its size is the compiler's to choose, and a thread stack is small.
//
// Nesting is limited twice: by count (MAX_CALL_DEPTH) and by the machine stack the nested runs
// have taken since the outermost one, because 2048 levels do not fit every thread's stack
// (a Windows thread has 1 or 2 MiB). Either limit makes the call return its type's default.
//
// Runtime errors end the run silently with the result as it was; the text is kept in the
// thread's last runtime error, with the function and line, for the debugger.

#include "modules/vxscript/vxscript_debugger_seam.h"
#include "modules/vxscript/vxscript_vm_internal.h"

#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/vformat.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <new>

static_assert(sizeof(Variant) == 24, "the frame layout counts 24 bytes per slot");

using namespace vxscript_vm_internal;

// Where the compiler takes the addresses of labels, the loop dispatches from each instruction
// straight to the next (VM_NEXT); elsewhere the same handlers run as the cases of one switch.
#if defined(__GNUC__) || defined(__clang__)
#define VM_THREADED_DISPATCH
#define VM_LABEL(m_name) \
	m_name:
#else
#define VM_LABEL(m_name)
#endif
// GCC merges the handlers' identical jumps back into one unless told not to, which would undo
// the per-instruction jumps.
#if defined(__GNUC__) && !defined(__clang__)
#define VM_KEEP_DISPATCH_JUMPS __attribute__((optimize("no-crossjumping", "no-gcse")))
#else
#define VM_KEEP_DISPATCH_JUMPS
#endif

namespace {

constexpr uint32_t VM_MAX_STACK_FRAME_BYTES = 64 * 1024;

thread_local int32_t vm_call_depth = 0;
// Where the outermost run on this thread started, to bound the machine stack that nested runs
// take (see enter_run).
thread_local uintptr_t vm_stack_origin = 0;
std::atomic<uint32_t> vm_max_stack_bytes{ VXScriptFunction::DEFAULT_MAX_STACK_BYTES };

VXScriptFunction::RuntimeError &vm_last_error() {
	static thread_local VXScriptFunction::RuntimeError error;
	return error;
}

// The process-wide lock that serialises first executions of untyped operators.
Mutex &vm_operator_cache_mutex() {
	static Mutex mutex;
	return mutex;
}

enum class RunEnd {
	END,
	RETURNED,
	SUSPENDED,
	STOPPED,
};

uint32_t vm_frame_bytes(const VXScriptFunction *p_function) {
	const uint64_t bytes = uint64_t(p_function->stack_size) * sizeof(Variant) + uint64_t(p_function->instruction_args_size) * sizeof(Variant *) + sizeof(Variant);
	return uint32_t((bytes + 15) & ~uint64_t(15));
}

// Evaluates into dst, which the validated evaluators require to hold the result type already
// and to be neither operand; an aliased destination gets the value through a temporary.
void vm_evaluate_into(Variant::ValidatedOperatorEvaluator p_evaluator, Variant::Type p_return_type, const Variant *p_a, const Variant *p_b, Variant *r_dst) {
	if (r_dst == p_a || r_dst == p_b) {
		Variant value;
		VariantInternal::retype(&value, p_return_type);
		p_evaluator(p_a, p_b, &value);
		*r_dst = std::move(value);
		return;
	}
	VariantInternal::retype(r_dst, p_return_type);
	p_evaluator(p_a, p_b, r_dst);
}

// OPCODE_OPERATOR. Words 5 to 8 cache (signature, result type, evaluator) for the operand
// types of the first execution. The signature is published last with release order and read
// with acquire order, so a reader that sees it also sees the other three words; first
// executions are serialised by one lock so that only one writer fills a site.
bool vm_run_operator(Run &r) {
	int32_t *words = r.function->_code_ptr + r.ip;
	const Variant *a = address(r, words[1]);
	const Variant *b = address(r, words[2]);
	Variant *dst = address(r, words[3]);
	if (unlikely(a == nullptr || b == nullptr || dst == nullptr)) {
		return false;
	}
	const Variant::Operator op = Variant::Operator(words[4]);
	const int32_t signature = vxscript_operator_signature(a->get_type(), b->get_type());
	const int32_t cached = __atomic_load_n(&words[VXSCRIPT_OPERATOR_SIGNATURE_WORD], __ATOMIC_ACQUIRE);

	if (cached == 0) {
		MutexLock lock(vm_operator_cache_mutex());
		const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(op, a->get_type(), b->get_type());
		if (evaluator == nullptr) {
			return false;
		}
		const Variant::Type return_type = Variant::get_operator_return_type(op, a->get_type(), b->get_type());
		vm_evaluate_into(evaluator, return_type, a, b, dst);
		if (signature != 0 && __atomic_load_n(&words[VXSCRIPT_OPERATOR_SIGNATURE_WORD], __ATOMIC_RELAXED) == 0) {
			words[VXSCRIPT_OPERATOR_RETURN_TYPE_WORD] = int32_t(return_type);
			memcpy(&words[VXSCRIPT_OPERATOR_EVALUATOR_WORD], &evaluator, sizeof(evaluator));
			__atomic_store_n(&words[VXSCRIPT_OPERATOR_SIGNATURE_WORD], signature, __ATOMIC_RELEASE);
		}
	} else if (cached == signature) {
		Variant::ValidatedOperatorEvaluator evaluator;
		memcpy(&evaluator, &words[VXSCRIPT_OPERATOR_EVALUATOR_WORD], sizeof(evaluator));
		vm_evaluate_into(evaluator, Variant::Type(words[VXSCRIPT_OPERATOR_RETURN_TYPE_WORD]), a, b, dst);
	} else {
		// Other operand types than the first execution saw: the general path, unchecked.
		bool valid = false;
		Variant value;
		Variant::evaluate(op, *a, *b, value, valid);
		*dst = std::move(value);
	}
	r.ip += VXSCRIPT_OPERATOR_LENGTH;
	return true;
}

// The loop keeps ip and the address bases in locals, which the stores of the instructions
// cannot alias, so they stay in registers; r.ip is written back before a family handler runs
// and read again after it.
VM_KEEP_DISPATCH_JUMPS RunEnd vm_execute(Run &r) {
	const int32_t *const code = r.code;
	Variant *const bases[ADDR_TYPE_MAX] = { r.bases[ADDR_TYPE_STACK], r.bases[ADDR_TYPE_CONSTANT], r.bases[ADDR_TYPE_MEMBER] };
	int32_t ip = r.ip;
	// As address() in vxscript_vm_internal.h, on the local bases.
	const auto operand = [&bases, &r](int32_t p_word) -> Variant * {
		const uint32_t type = uint32_t(vxscript_address_type(p_word));
		if (unlikely(type >= uint32_t(ADDR_TYPE_MAX) || bases[type] == nullptr)) {
			return nullptr;
		}
#ifdef DEV_ENABLED
		const int32_t index = vxscript_address_index(p_word);
		DEV_ASSERT(type != ADDR_TYPE_STACK || index < r.function->stack_size);
		DEV_ASSERT(type != ADDR_TYPE_CONSTANT || index < r.function->_constant_count);
		DEV_ASSERT(type != ADDR_TYPE_MEMBER || index < r.instance->members.size());
#else
		(void)r;
#endif
		return bases[type] + vxscript_address_index(p_word);
	};
#define VM_CALL_OUT(m_call)         \
	{                               \
		r.ip = ip;                  \
		const bool ok = m_call;     \
		ip = r.ip;                  \
		if (unlikely(!ok)) {        \
			return RunEnd::STOPPED; \
		}                           \
	}

	const int32_t *w = nullptr;
#ifdef VM_THREADED_DISPATCH
	// One entry per opcode, then the end: each handler jumps to the next one itself, so every
	// instruction has its own indirect jump for the branch predictor.
	static const void *const dispatch_table[] = {
		&&vm_opcode_operator,				  // OPCODE_OPERATOR
		&&vm_opcode_operator_validated,		  // OPCODE_OPERATOR_VALIDATED
		&&vm_family,						  // OPCODE_TYPE_TEST_BUILTIN
		&&vm_family,						  // OPCODE_TYPE_TEST_ARRAY
		&&vm_family,						  // OPCODE_TYPE_TEST_DICTIONARY
		&&vm_family,						  // OPCODE_TYPE_TEST_NATIVE
		&&vm_family,						  // OPCODE_TYPE_TEST_SCRIPT
		&&vm_family,						  // OPCODE_SET_KEYED
		&&vm_family,						  // OPCODE_SET_KEYED_VALIDATED
		&&vm_opcode_set_indexed_validated,	  // OPCODE_SET_INDEXED_VALIDATED
		&&vm_family,						  // OPCODE_GET_KEYED
		&&vm_family,						  // OPCODE_GET_KEYED_VALIDATED
		&&vm_opcode_get_indexed_validated,	  // OPCODE_GET_INDEXED_VALIDATED
		&&vm_family,						  // OPCODE_SET_NAMED
		&&vm_family,						  // OPCODE_SET_NAMED_VALIDATED
		&&vm_family,						  // OPCODE_GET_NAMED
		&&vm_family,						  // OPCODE_GET_NAMED_VALIDATED
		&&vm_family,						  // OPCODE_SET_MEMBER
		&&vm_family,						  // OPCODE_GET_MEMBER
		&&vm_family,						  // OPCODE_SET_STATIC_VARIABLE
		&&vm_family,						  // OPCODE_GET_STATIC_VARIABLE
		&&vm_opcode_assign,					  // OPCODE_ASSIGN
		&&vm_opcode_assign_constant,		  // OPCODE_ASSIGN_NULL
		&&vm_opcode_assign_constant,		  // OPCODE_ASSIGN_TRUE
		&&vm_opcode_assign_constant,		  // OPCODE_ASSIGN_FALSE
		&&vm_family,						  // OPCODE_ASSIGN_TYPED_BUILTIN
		&&vm_family,						  // OPCODE_ASSIGN_TYPED_ARRAY
		&&vm_family,						  // OPCODE_ASSIGN_TYPED_DICTIONARY
		&&vm_family,						  // OPCODE_ASSIGN_TYPED_NATIVE
		&&vm_family,						  // OPCODE_ASSIGN_TYPED_SCRIPT
		&&vm_family,						  // OPCODE_CAST_TO_BUILTIN
		&&vm_family,						  // OPCODE_CAST_TO_NATIVE
		&&vm_family,						  // OPCODE_CAST_TO_SCRIPT
		&&vm_family,						  // OPCODE_CONSTRUCT
		&&vm_family,						  // OPCODE_CONSTRUCT_VALIDATED
		&&vm_family,						  // OPCODE_CONSTRUCT_ARRAY
		&&vm_family,						  // OPCODE_CONSTRUCT_TYPED_ARRAY
		&&vm_family,						  // OPCODE_CONSTRUCT_DICTIONARY
		&&vm_family,						  // OPCODE_CONSTRUCT_TYPED_DICTIONARY
		&&vm_opcode_call,					  // OPCODE_CALL
		&&vm_opcode_call,					  // OPCODE_CALL_RETURN
		&&vm_opcode_call,					  // OPCODE_CALL_ASYNC
		&&vm_family,						  // OPCODE_CALL_UTILITY
		&&vm_family,						  // OPCODE_CALL_UTILITY_VALIDATED
		&&vm_family,						  // OPCODE_CALL_VXSCRIPT_UTILITY
		&&vm_family,						  // OPCODE_CALL_BUILTIN_TYPE_VALIDATED
		&&vm_family,						  // OPCODE_CALL_SELF_BASE
		&&vm_family,						  // OPCODE_CALL_METHOD_BIND
		&&vm_family,						  // OPCODE_CALL_METHOD_BIND_RETURN
		&&vm_family,						  // OPCODE_CALL_BUILTIN_STATIC
		&&vm_family,						  // OPCODE_CALL_NATIVE_STATIC
		&&vm_family,						  // OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN
		&&vm_family,						  // OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN
		&&vm_family,						  // OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN
		&&vm_family,						  // OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN
		&&vm_opcode_await,					  // OPCODE_AWAIT
		&&vm_opcode_await_resume,			  // OPCODE_AWAIT_RESUME
		&&vm_family,						  // OPCODE_CREATE_LAMBDA
		&&vm_family,						  // OPCODE_CREATE_SELF_LAMBDA
		&&vm_opcode_jump,					  // OPCODE_JUMP
		&&vm_opcode_jump_conditional,		  // OPCODE_JUMP_IF
		&&vm_opcode_jump_conditional,		  // OPCODE_JUMP_IF_NOT
		&&vm_opcode_jump_to_default_argument, // OPCODE_JUMP_TO_DEFAULT_ARGUMENT
		&&vm_opcode_jump_if_shared,			  // OPCODE_JUMP_IF_SHARED
		&&vm_opcode_return,					  // OPCODE_RETURN
		&&vm_opcode_return_typed,			  // OPCODE_RETURN_TYPED_BUILTIN
		&&vm_opcode_return_typed,			  // OPCODE_RETURN_TYPED_ARRAY
		&&vm_opcode_return_typed,			  // OPCODE_RETURN_TYPED_DICTIONARY
		&&vm_opcode_return_typed,			  // OPCODE_RETURN_TYPED_NATIVE
		&&vm_opcode_return_typed,			  // OPCODE_RETURN_TYPED_SCRIPT
		&&vm_family,						  // OPCODE_ITERATE_BEGIN
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_INT
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_FLOAT
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_VECTOR2
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_VECTOR2I
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_VECTOR3
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_VECTOR3I
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_STRING
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_DICTIONARY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_BEGIN_OBJECT
		&&vm_family,						  // OPCODE_ITERATE
		&&vm_opcode_iterate_int,			  // OPCODE_ITERATE_INT
		&&vm_family,						  // OPCODE_ITERATE_FLOAT
		&&vm_family,						  // OPCODE_ITERATE_VECTOR2
		&&vm_family,						  // OPCODE_ITERATE_VECTOR2I
		&&vm_family,						  // OPCODE_ITERATE_VECTOR3
		&&vm_family,						  // OPCODE_ITERATE_VECTOR3I
		&&vm_family,						  // OPCODE_ITERATE_STRING
		&&vm_family,						  // OPCODE_ITERATE_DICTIONARY
		&&vm_family,						  // OPCODE_ITERATE_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_BYTE_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_INT32_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_INT64_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_FLOAT32_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_FLOAT64_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_STRING_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_VECTOR2_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_VECTOR3_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_COLOR_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_PACKED_VECTOR4_ARRAY
		&&vm_family,						  // OPCODE_ITERATE_OBJECT
		&&vm_opcode_store_global,			  // OPCODE_STORE_GLOBAL
		&&vm_opcode_store_global,			  // OPCODE_STORE_NAMED_GLOBAL
		&&vm_family,						  // OPCODE_TYPE_ADJUST_BOOL
		&&vm_family,						  // OPCODE_TYPE_ADJUST_INT
		&&vm_family,						  // OPCODE_TYPE_ADJUST_FLOAT
		&&vm_family,						  // OPCODE_TYPE_ADJUST_STRING
		&&vm_family,						  // OPCODE_TYPE_ADJUST_VECTOR2
		&&vm_family,						  // OPCODE_TYPE_ADJUST_VECTOR2I
		&&vm_family,						  // OPCODE_TYPE_ADJUST_RECT2
		&&vm_family,						  // OPCODE_TYPE_ADJUST_RECT2I
		&&vm_family,						  // OPCODE_TYPE_ADJUST_VECTOR3
		&&vm_family,						  // OPCODE_TYPE_ADJUST_VECTOR3I
		&&vm_family,						  // OPCODE_TYPE_ADJUST_TRANSFORM2D
		&&vm_family,						  // OPCODE_TYPE_ADJUST_VECTOR4
		&&vm_family,						  // OPCODE_TYPE_ADJUST_VECTOR4I
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PLANE
		&&vm_family,						  // OPCODE_TYPE_ADJUST_QUATERNION
		&&vm_family,						  // OPCODE_TYPE_ADJUST_AABB
		&&vm_family,						  // OPCODE_TYPE_ADJUST_BASIS
		&&vm_family,						  // OPCODE_TYPE_ADJUST_TRANSFORM3D
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PROJECTION
		&&vm_family,						  // OPCODE_TYPE_ADJUST_COLOR
		&&vm_family,						  // OPCODE_TYPE_ADJUST_STRING_NAME
		&&vm_family,						  // OPCODE_TYPE_ADJUST_NODE_PATH
		&&vm_family,						  // OPCODE_TYPE_ADJUST_RID
		&&vm_family,						  // OPCODE_TYPE_ADJUST_OBJECT
		&&vm_family,						  // OPCODE_TYPE_ADJUST_CALLABLE
		&&vm_family,						  // OPCODE_TYPE_ADJUST_SIGNAL
		&&vm_family,						  // OPCODE_TYPE_ADJUST_DICTIONARY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_BYTE_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_INT32_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_INT64_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_FLOAT32_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_FLOAT64_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_STRING_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_VECTOR2_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_VECTOR3_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_COLOR_ARRAY
		&&vm_family,						  // OPCODE_TYPE_ADJUST_PACKED_VECTOR4_ARRAY
		&&vm_opcode_assert,					  // OPCODE_ASSERT
		&&vm_opcode_breakpoint,				  // OPCODE_BREAKPOINT
		&&vm_opcode_line,					  // OPCODE_LINE
		&&vm_end							  // OPCODE_END
	};
	static_assert(std::size(dispatch_table) == VXSCRIPT_OPCODE_DISPATCH_COUNT + 1, "one dispatch entry per opcode, in opcode order, then the end");
#define VM_NEXT()                                                                                                                \
	{                                                                                                                            \
		w = code + ip;                                                                                                           \
		goto *dispatch_table[uint32_t(w[0]) < uint32_t(VXSCRIPT_OPCODE_DISPATCH_COUNT) ? w[0] : VXSCRIPT_OPCODE_DISPATCH_COUNT]; \
	}
#else
#define VM_NEXT() continue
#endif

	for (;;) {
		w = code + ip;
		switch (w[0]) {
			case OPCODE_OPERATOR:
				VM_LABEL(vm_opcode_operator)
				VM_CALL_OUT(vm_run_operator(r));
				VM_NEXT();
			case OPCODE_OPERATOR_VALIDATED:
				VM_LABEL(vm_opcode_operator_validated) {
					const Variant *a = operand(w[1]);
					const Variant *b = operand(w[2]);
					Variant *dst = operand(w[3]);
					if (unlikely(a == nullptr || b == nullptr || dst == nullptr)) {
						return RunEnd::STOPPED;
					}
					DEV_ASSERT(w[4] >= 0 && w[4] < r.function->_operator_funcs_count);
					r.function->_operator_funcs_ptr[w[4]](a, b, dst);
					ip += 5;
				}
				VM_NEXT();
			case OPCODE_ASSIGN:
				VM_LABEL(vm_opcode_assign) {
					Variant *dst = operand(w[1]);
					const Variant *src = operand(w[2]);
					if (unlikely(dst == nullptr || src == nullptr)) {
						return RunEnd::STOPPED;
					}
					*dst = *src;
					ip += 3;
				}
				VM_NEXT();
			case OPCODE_ASSIGN_NULL:
			case OPCODE_ASSIGN_TRUE:
			case OPCODE_ASSIGN_FALSE:
				VM_LABEL(vm_opcode_assign_constant) {
					Variant *dst = operand(w[1]);
					if (unlikely(dst == nullptr)) {
						return RunEnd::STOPPED;
					}
					if (w[0] == OPCODE_ASSIGN_NULL) {
						*dst = Variant();
					} else {
						*dst = w[0] == OPCODE_ASSIGN_TRUE;
					}
					ip += 2;
				}
				VM_NEXT();
			case OPCODE_JUMP:
				VM_LABEL(vm_opcode_jump)
				ip = w[1];
				VM_NEXT();
			case OPCODE_JUMP_IF:
			case OPCODE_JUMP_IF_NOT:
				VM_LABEL(vm_opcode_jump_conditional) {
					const Variant *test = operand(w[1]);
					if (unlikely(test == nullptr)) {
						return RunEnd::STOPPED;
					}
					// A bool test, the typed case, without the general truth test.
					const bool truth = test->get_type() == Variant::BOOL ? *VariantInternal::get_bool(test) : test->booleanize();
					ip = truth == (w[0] == OPCODE_JUMP_IF) ? w[2] : ip + 3;
				}
				VM_NEXT();
			case OPCODE_JUMP_IF_SHARED:
				VM_LABEL(vm_opcode_jump_if_shared) {
					const Variant *value = operand(w[1]);
					if (unlikely(value == nullptr)) {
						return RunEnd::STOPPED;
					}
					const Variant::Type type = value->get_type();
					const bool shared = type == Variant::OBJECT || type == Variant::DICTIONARY || type == Variant::ARRAY;
					ip = shared ? w[2] : ip + 3;
				}
				VM_NEXT();
			case OPCODE_JUMP_TO_DEFAULT_ARGUMENT:
				VM_LABEL(vm_opcode_jump_to_default_argument) {
					DEV_ASSERT(r.defaulted_args >= 0 && r.defaulted_args <= r.function->_default_arg_count);
					ip = r.function->_default_arg_ptr[r.defaulted_args];
				}
				VM_NEXT();
			case OPCODE_RETURN:
				VM_LABEL(vm_opcode_return) {
					const Variant *value = operand(w[1]);
					if (unlikely(value == nullptr)) {
						return RunEnd::STOPPED;
					}
					r.result = *value;
					return RunEnd::RETURNED;
				}
			case OPCODE_RETURN_TYPED_BUILTIN:
			case OPCODE_RETURN_TYPED_ARRAY:
			case OPCODE_RETURN_TYPED_DICTIONARY:
			case OPCODE_RETURN_TYPED_NATIVE:
			case OPCODE_RETURN_TYPED_SCRIPT:
				VM_LABEL(vm_opcode_return_typed)
				r.ip = ip;
				return run_typed_return_instruction(r, w[0]) ? RunEnd::RETURNED : RunEnd::STOPPED;
			case OPCODE_CALL:
			case OPCODE_CALL_RETURN:
			case OPCODE_CALL_ASYNC:
				VM_LABEL(vm_opcode_call) {
					r.ip = ip;
					const DirectCall direct = run_direct_call_instruction(r);
					if (unlikely(direct == DirectCall::STOPPED)) {
						return RunEnd::STOPPED;
					}
					if (direct == DirectCall::GENERAL) {
						VM_CALL_OUT(run_call_instruction(r, w[0]));
					} else {
						ip = r.ip;
					}
				}
				VM_NEXT();
			case OPCODE_AWAIT:
				VM_LABEL(vm_opcode_await) {
					bool suspended = false;
					VM_CALL_OUT(run_await_instruction(r, suspended));
					if (suspended) {
						return RunEnd::SUSPENDED;
					}
				}
				VM_NEXT();
			case OPCODE_AWAIT_RESUME:
				VM_LABEL(vm_opcode_await_resume) {
					// Only reached by a resumed run: a run that does not suspend skips it.
					Variant *dst = operand(w[1]);
					if (unlikely(dst == nullptr || r.resumed == nullptr)) {
						return RunEnd::STOPPED;
					}
					*dst = r.resumed->result;
					ip += 2;
				}
				VM_NEXT();
			case OPCODE_ITERATE_INT:
				VM_LABEL(vm_opcode_iterate_int) {
					// The step of an int range loop, the commonest loop, without leaving the loop;
					// anything unusual (a replaced counter, another container) takes the family's path.
					Variant *counter = operand(w[1]);
					const Variant *container = operand(w[2]);
					Variant *iterator = operand(w[3]);
					if (likely(counter != nullptr && container != nullptr && iterator != nullptr && counter->get_type() == Variant::INT && container->get_type() == Variant::INT)) {
						const int64_t next = *VariantInternal::get_int(counter) + 1;
						*VariantInternal::get_int(counter) = next;
						if (next < *VariantInternal::get_int(container)) {
							if (likely(iterator->get_type() == Variant::INT)) {
								*VariantInternal::get_int(iterator) = next;
							} else {
								*iterator = next;
							}
							ip += 5;
						} else {
							ip = w[4];
						}
						VM_NEXT();
					}
					VM_CALL_OUT(run_iterate_instruction(r, OPCODE_ITERATE_INT));
				}
				VM_NEXT();
			case OPCODE_GET_INDEXED_VALIDATED:
				VM_LABEL(vm_opcode_get_indexed_validated) {
					// Typed element reads and writes in loops, kept in the loop as the operators
					// are; the same steps as the access family's.
					const Variant *source = operand(w[1]);
					const Variant *index = operand(w[2]);
					Variant *dst = operand(w[3]);
					if (unlikely(source == nullptr || index == nullptr || dst == nullptr)) {
						return RunEnd::STOPPED;
					}
					DEV_ASSERT(w[4] >= 0 && w[4] < r.function->_indexed_getters_count);
					bool oob = false;
					Variant value;
					r.function->_indexed_getters_ptr[w[4]](source, *VariantInternal::get_int(index), &value, &oob);
					*dst = std::move(value);
					ip += 5;
				}
				VM_NEXT();
			case OPCODE_SET_INDEXED_VALIDATED:
				VM_LABEL(vm_opcode_set_indexed_validated) {
					Variant *target = operand(w[1]);
					const Variant *index = operand(w[2]);
					const Variant *value = operand(w[3]);
					if (unlikely(target == nullptr || index == nullptr || value == nullptr)) {
						return RunEnd::STOPPED;
					}
					DEV_ASSERT(w[4] >= 0 && w[4] < r.function->_indexed_setters_count);
					bool oob = false;
					r.function->_indexed_setters_ptr[w[4]](target, *VariantInternal::get_int(index), value, &oob);
					ip += 5;
				}
				VM_NEXT();
			case OPCODE_STORE_GLOBAL:
			case OPCODE_STORE_NAMED_GLOBAL:
				VM_LABEL(vm_opcode_store_global) {
					Variant *dst = operand(w[1]);
					if (unlikely(dst == nullptr)) {
						return RunEnd::STOPPED;
					}
					const Variant *value = w[0] == OPCODE_STORE_GLOBAL ? VXScriptRuntimeLanguage::get_global_value(w[2])
																	   : VXScriptRuntimeLanguage::get_named_global(global_name(r, w[2]));
					if (value == nullptr) {
						r.error_text = w[0] == OPCODE_STORE_GLOBAL ? String("Global not found.")
																   : vformat("Global named \"%s\" not found.", global_name(r, w[2]));
						return RunEnd::STOPPED;
					}
					*dst = *value;
					ip += 3;
				}
				VM_NEXT();
			case OPCODE_ASSERT:
				VM_LABEL(vm_opcode_assert)
				ip += 3;
				VM_NEXT();
			case OPCODE_BREAKPOINT:
				VM_LABEL(vm_opcode_breakpoint)
				ip += 1;
				VM_NEXT();
			case OPCODE_LINE:
				VM_LABEL(vm_opcode_line) {
					r.line = w[1];
					ip += 2;
					ScriptDebugState *debugger = VXScriptDebuggerSeam::get_active_state();
					if (unlikely(debugger != nullptr)) {
						r.ip = ip;
						run_debugger_line(r, debugger);
					}
				}
				VM_NEXT();
			default:
				VM_LABEL(vm_family) {
					const int32_t op = w[0];
					if (op < 0 || op >= VXSCRIPT_OPCODE_DISPATCH_COUNT) {
						return RunEnd::END;
					}
					if (op <= OPCODE_TYPE_TEST_SCRIPT || (op >= OPCODE_ASSIGN_TYPED_BUILTIN && op <= OPCODE_CAST_TO_SCRIPT)) {
						VM_CALL_OUT(run_type_instruction(r, op));
					} else if (op >= OPCODE_SET_KEYED && op <= OPCODE_GET_STATIC_VARIABLE) {
						VM_CALL_OUT(run_access_instruction(r, op));
					} else if (op >= OPCODE_CONSTRUCT && op <= OPCODE_CONSTRUCT_TYPED_DICTIONARY) {
						VM_CALL_OUT(run_construct_instruction(r, op));
					} else if ((op >= OPCODE_CALL && op <= OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN) || op == OPCODE_CREATE_LAMBDA || op == OPCODE_CREATE_SELF_LAMBDA) {
						VM_CALL_OUT(run_call_instruction(r, op));
					} else if (op >= OPCODE_ITERATE_BEGIN && op <= OPCODE_ITERATE_OBJECT) {
						VM_CALL_OUT(run_iterate_instruction(r, op));
					} else {
						DEV_ASSERT(op >= OPCODE_TYPE_ADJUST_BOOL && op <= OPCODE_TYPE_ADJUST_PACKED_VECTOR4_ARRAY);
						VM_CALL_OUT(run_type_adjust_instruction(r, op));
					}
				}
				VM_NEXT();
		}
#ifdef VM_THREADED_DISPATCH
	vm_end:
		return RunEnd::END;
#endif
	}
#undef VM_CALL_OUT
#undef VM_NEXT
}

// Constructs a frame slot as the empty value of its start type; the common scalar types
// without the general retype call.
inline void vm_init_slot(Variant::Type p_type, Variant *r_slot) {
	switch (p_type) {
		case Variant::NIL:
			new (r_slot) Variant();
			break;
		case Variant::BOOL:
			new (r_slot) Variant(false);
			break;
		case Variant::INT:
			new (r_slot) Variant(int64_t(0));
			break;
		case Variant::FLOAT:
			new (r_slot) Variant(0.0);
			break;
		default:
			new (r_slot) Variant();
			VariantInternal::retype(r_slot, p_type);
			break;
	}
}

// Fills slot 3 + i from argument i: as given when the parameter is untyped or the value
// already fits, else converted; false when it cannot be converted.
bool vm_store_argument(const VXScriptDataType &p_type, const Variant &p_value, Variant *r_slot) {
	// A value of the parameter's built-in type, the common typed call, needs no further test
	// unless the type is a container with element types.
	const bool same_builtin = p_type.kind == VXScriptDataType::BUILTIN && p_value.get_type() == p_type.builtin_type && !p_type.has_container_element_types();
	if (!p_type.has_type || same_builtin || p_type.is_type(p_value, false)) {
		new (r_slot) Variant(p_value);
		return true;
	}
	if (!p_type.is_type(p_value, true)) {
		return false;
	}
	if (p_type.kind != VXScriptDataType::BUILTIN) {
		new (r_slot) Variant(p_value);
		return true;
	}
	if (p_type.builtin_type == Variant::DICTIONARY && p_type.has_container_element_types()) {
		const VXScriptDataType key = p_type.get_container_element_type_or_variant(0);
		const VXScriptDataType value = p_type.get_container_element_type_or_variant(1);
		new (r_slot) Variant(Dictionary(p_value, key.get_element_builtin(), key.get_element_class_name(), key.get_element_script(),
				value.get_element_builtin(), value.get_element_class_name(), value.get_element_script()));
		return true;
	}
	if (p_type.builtin_type == Variant::ARRAY && p_type.has_container_element_type(0)) {
		const VXScriptDataType &element = p_type.container_element_types[0];
		new (r_slot) Variant(Array(p_value, element.get_element_builtin(), element.get_element_class_name(), element.get_element_script()));
		return true;
	}
	new (r_slot) Variant();
	Callable::CallError ce;
	const Variant *args[1] = { &p_value };
	Variant::construct(p_type.builtin_type, *r_slot, args, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		r_slot->~Variant();
		return false;
	}
	return true;
}

// Where a run's arguments come from: the caller's pointers (a call from outside), or the
// argument words of the caller's call instruction, read in the caller's frame (a direct call).
struct VMArguments {
	const Variant *const *pointers = nullptr;
	Run *caller = nullptr;
	const int32_t *words = nullptr;

	// Null when a word names no storage, which stops the calling run.
	const Variant *get(int32_t p_index) const {
		return pointers != nullptr ? pointers[p_index] : address(*caller, words[p_index]);
	}
};

#if defined(__GNUC__) || defined(__clang__)
#define VM_ALWAYS_INLINE __attribute__((always_inline)) inline
#define VM_NEVER_INLINE __attribute__((noinline))
#else
#define VM_ALWAYS_INLINE inline
#define VM_NEVER_INLINE
#endif

// Fills the locals of a fresh frame: the arguments, then every other slot with its start
// value. On failure (an argument of the wrong type, or an argument word without storage) the
// slots filled are released and nothing is left to destroy.
VM_ALWAYS_INLINE bool vm_fill_frame_inline(const VXScriptFunction *p_function, const VMArguments &p_args, int p_argcount, Variant *r_stack, Callable::CallError &r_err, bool &r_bad_operand) {
	const VXScriptDataType *types = p_function->argument_types.ptr();
	const int32_t typed_count = int32_t(p_function->argument_types.size());
	static const VXScriptDataType untyped;
	for (int i = 0; i < p_argcount; i++) {
		const Variant *value = p_args.get(i);
		Variant *slot = &r_stack[ADDR_FIXED_SLOTS + i];
		// The common cases without the full test: an untyped parameter, or a value of the
		// parameter's plain built-in type.
		if (likely(value != nullptr)) {
			const VXScriptDataType *type = i < typed_count ? &types[i] : nullptr;
			if (type == nullptr || !type->has_type || (type->kind == VXScriptDataType::BUILTIN && value->get_type() == type->builtin_type && !type->has_container_element_types())) {
				new (slot) Variant(*value);
				continue;
			}
		}
		if (value == nullptr || !vm_store_argument(i < typed_count ? types[i] : untyped, *value, slot)) {
			if (value == nullptr) {
				r_bad_operand = true;
			} else {
				r_err.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
				r_err.argument = i;
				r_err.expected = types[i].builtin_type;
			}
			for (int j = 0; j < i; j++) {
				r_stack[ADDR_FIXED_SLOTS + j].~Variant();
			}
			return false;
		}
	}
	const int32_t first = ADDR_FIXED_SLOTS + p_argcount;
	if (p_function->_slot_start_values_ptr != nullptr) {
		memcpy(static_cast<void *>(&r_stack[first]), static_cast<const void *>(&p_function->_slot_start_values_ptr[first]), sizeof(Variant) * (p_function->stack_size - first));
		return true;
	}
	for (int32_t i = first; i < p_function->stack_size; i++) {
		vm_init_slot(Variant::Type(p_function->_slot_types_ptr[i]), &r_stack[i]);
	}
	return true;
}

// The same out of line, for calls from outside: its locals need not stay on the machine stack
// while the run goes on, and those calls nest through more frames than direct calls do.
VM_NEVER_INLINE bool vm_fill_frame(const VXScriptFunction *p_function, const VMArguments &p_args, int p_argcount, Variant *r_stack, Callable::CallError &r_err, bool &r_bad_operand) {
	return vm_fill_frame_inline(p_function, p_args, p_argcount, r_stack, r_err, r_bad_operand);
}

// One run of p_function: entry, the loop, exit. With a saved frame it continues a suspended
// run and the arguments are not read. r_bad_operand is set when an argument word of a direct
// call names no storage; the body then does not run. Inlined into both entries, so that a
// nested call costs one machine frame less (the stack bound counts them). A direct call
// (t_direct) fills its frame inline.
template <bool t_direct>
VM_ALWAYS_INLINE Variant vm_run(VXScriptFunction *p_function, VXScriptRuntimeInstance *p_instance, const VMArguments &p_args, int p_argcount, Callable::CallError &r_err,
		VXScriptFunction::SavedFrame *p_state, bool &r_bad_operand) {
	VXScriptFunction *const f = p_function;
	if (unlikely(f->_code_ptr == nullptr)) {
		return VXScriptFunction::_get_default_variant_for_data_type(f->return_type);
	}
	ERR_FAIL_COND_V_MSG(f->_slot_types_count != f->stack_size, VXScriptFunction::_get_default_variant_for_data_type(f->return_type), "The function's frame size changed after its tables were cached.");
	r_err.error = Callable::CallError::CALL_OK;
	const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
	if (vm_call_depth == 0) {
		vm_stack_origin = here;
	}
	if (vm_call_depth >= VXScriptFunction::MAX_CALL_DEPTH || (vm_stack_origin > here && vm_stack_origin - here > vm_max_stack_bytes.load(std::memory_order_relaxed))) {
		VXScriptFunction::RuntimeError &error = vm_last_error();
		error.text = "Stack overflow: too many nested script calls.";
		error.function = f->name;
		error.source = f->source;
		error.line = f->initial_line;
		return VXScriptFunction::_get_default_variant_for_data_type(f->return_type);
	}
	vm_call_depth++;

	Run r;
	r.function = f;
	r.code = f->_code_ptr;
	uint8_t *block = nullptr;
	bool heap_frame = false;

	if (p_state == nullptr) {
		if (p_argcount > f->argument_count) {
			r_err.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_err.expected = f->argument_count;
			vm_call_depth--;
			return VXScriptFunction::_get_default_variant_for_data_type(f->return_type);
		}
		if (p_argcount < f->argument_count - f->_default_arg_count) {
			r_err.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_err.expected = f->argument_count - f->_default_arg_count;
			vm_call_depth--;
			return VXScriptFunction::_get_default_variant_for_data_type(f->return_type);
		}
		DEV_ASSERT(ADDR_FIXED_SLOTS + f->argument_count <= f->stack_size);
		r.defaulted_args = f->argument_count - p_argcount;
		r.alloca_size = vm_frame_bytes(f);
		heap_frame = r.alloca_size > VM_MAX_STACK_FRAME_BYTES;
		block = heap_frame ? static_cast<uint8_t *>(memalloc(r.alloca_size)) : static_cast<uint8_t *>(__builtin_alloca(r.alloca_size));
		r.stack = reinterpret_cast<Variant *>(block);

		const bool filled = t_direct ? vm_fill_frame_inline(f, p_args, p_argcount, r.stack, r_err, r_bad_operand)
									 : vm_fill_frame(f, p_args, p_argcount, r.stack, r_err, r_bad_operand);
		if (unlikely(!filled)) {
			if (heap_frame) {
				memfree(block);
			}
			vm_call_depth--;
			return VXScriptFunction::_get_default_variant_for_data_type(f->return_type);
		}
		r.instance = p_instance;
		r.ip = 0;
		r.line = f->initial_line;
	} else {
		// A frame whose values were destroyed (or made for another record) cannot continue.
		if (p_state->stack_size != f->stack_size || p_state->stack.size() < int64_t(sizeof(Variant)) * f->stack_size) {
			vm_call_depth--;
			ERR_FAIL_V_MSG(VXScriptFunction::_get_default_variant_for_data_type(f->return_type), "The saved frame does not belong to this function or was already cleared.");
		}
		block = p_state->stack.ptrw();
		r.stack = reinterpret_cast<Variant *>(block);
		r.alloca_size = p_state->alloca_size;
		r.instance = p_state->instance;
		r.ip = p_state->ip;
		r.line = p_state->line;
		r.defaulted_args = p_state->defaulted_args;
		r.resumed = p_state;
	}

	// A direct call on the caller's own instance shares the caller's class, self and class
	// values and member base instead of taking references of its own: the caller's frame
	// outlives this one, and no instruction writes the fixed slots.
	const Run *caller = p_args.caller;
	const bool shared_fixed_slots = p_state == nullptr && caller != nullptr && r.instance != nullptr && caller->instance == r.instance;
	if (shared_fixed_slots) {
		r.script = caller->script;
		DEV_ASSERT(r.script == r.instance->get_runtime_script());
	} else {
		r.script = r.instance != nullptr ? r.instance->get_runtime_script() : f->script;
	}
	if (shared_fixed_slots) {
		memcpy(static_cast<void *>(&r.stack[ADDR_STACK_SELF]), static_cast<const void *>(&caller->stack[ADDR_STACK_SELF]), 2 * sizeof(Variant));
	} else {
		if (r.instance != nullptr) {
			new (&r.stack[ADDR_STACK_SELF]) Variant(r.instance->get_runtime_owner());
		} else {
			new (&r.stack[ADDR_STACK_SELF]) Variant();
		}
		if (r.script != nullptr) {
			new (&r.stack[ADDR_STACK_CLASS]) Variant(r.script->get_runtime_object());
		} else {
			new (&r.stack[ADDR_STACK_CLASS]) Variant();
		}
	}
	new (&r.stack[ADDR_STACK_NIL]) Variant();
	r.instruction_args = f->instruction_args_size > 0 ? reinterpret_cast<const Variant **>(block + sizeof(Variant) * f->stack_size) : nullptr;
	r.bases[ADDR_TYPE_STACK] = r.stack;
	r.bases[ADDR_TYPE_CONSTANT] = f->_constants_ptr;
	if (shared_fixed_slots) {
		r.bases[ADDR_TYPE_MEMBER] = caller->bases[ADDR_TYPE_MEMBER];
	} else {
		r.bases[ADDR_TYPE_MEMBER] = r.instance != nullptr && !r.instance->members.is_empty() ? r.instance->members.ptrw() : nullptr;
	}

	const RunEnd end = vm_execute(r);
	if (end == RunEnd::STOPPED) {
		VXScriptFunction::RuntimeError &error = vm_last_error();
		error.text = r.error_text;
		error.function = f->name;
		error.source = f->source;
		error.line = r.line;
	}

	// A suspended run moved its values into the new state; a finished one destroys them. A
	// resumed run that suspended again handed its whole buffer over (vxscript_vm_await.cpp),
	// and may already be running again elsewhere: nothing of it is touched.
	const bool frame_handed_over = end == RunEnd::SUSPENDED && p_state != nullptr && p_state->stack.ptr() != block;
	if (end != RunEnd::SUSPENDED) {
		for (int32_t i = ADDR_FIXED_SLOTS; i < f->stack_size; i++) {
			r.stack[i].~Variant();
		}
	}
	if (frame_handed_over) {
		// Released by the await.
	} else if (shared_fixed_slots) {
		DEV_ASSERT(memcmp(static_cast<const void *>(&r.stack[ADDR_STACK_SELF]), static_cast<const void *>(&caller->stack[ADDR_STACK_SELF]), 2 * sizeof(Variant)) == 0);
	} else {
		r.stack[ADDR_STACK_SELF].~Variant();
		r.stack[ADDR_STACK_CLASS].~Variant();
		r.stack[ADDR_STACK_NIL].~Variant();
	}
	if (p_state != nullptr) {
		p_state->stack_size = 0;
	}
	if (heap_frame) {
		memfree(block);
	}
	vm_call_depth--;
	return std::move(r.result);
}

// The script instance that a call by name on p_base reaches, when it may be called directly:
// the run's own instance for self, else the instance of a live object; null otherwise.
VXScriptRuntimeInstance *vm_direct_call_instance(const Run &r, int32_t p_base_word, const Variant &p_base) {
	if (p_base.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	// Self holds the run's owner, alive while its instance is.
	if (p_base_word == vxscript_address(ADDR_TYPE_STACK, ADDR_STACK_SELF)) {
		return r.instance;
	}
	if (VXScriptRuntimeLanguage::runtime_instance_of == nullptr) {
		return nullptr;
	}
	Object *object = p_base.get_live_object();
	return object != nullptr ? VXScriptRuntimeLanguage::runtime_instance_of(object) : nullptr;
}

} // namespace

Variant VXScriptFunction::call(VXScriptRuntimeInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, SavedFrame *p_state) {
	VMArguments args;
	args.pointers = p_args;
	bool bad_operand = false;
	return vm_run<false>(this, p_instance, args, p_argcount, r_err, p_state, bad_operand);
}

Variant VXScriptFunction::_get_default_variant_for_data_type(const VXScriptDataType &p_data_type) {
	if (p_data_type.kind != VXScriptDataType::BUILTIN) {
		return Variant();
	}
	if (p_data_type.builtin_type == Variant::ARRAY) {
		Array array;
		if (p_data_type.has_container_element_type(0)) {
			const VXScriptDataType &element = p_data_type.container_element_types[0];
			array.set_typed(element.builtin_type, element.native_type, element.get_element_script());
		}
		return array;
	}
	if (p_data_type.builtin_type == Variant::DICTIONARY) {
		Dictionary dictionary;
		if (p_data_type.has_container_element_types()) {
			const VXScriptDataType key = p_data_type.get_container_element_type_or_variant(0);
			const VXScriptDataType value = p_data_type.get_container_element_type_or_variant(1);
			dictionary.set_typed(key.builtin_type, key.native_type, key.get_element_script(), value.builtin_type, value.native_type, value.get_element_script());
		}
		return dictionary;
	}
	Callable::CallError ce;
	Variant variant;
	Variant::construct(p_data_type.builtin_type, variant, nullptr, 0, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, Variant());
	return variant;
}

String VXScriptFunction::_get_call_error(const String &p_where, const Variant **p_argptrs, const Variant &p_ret, const Callable::CallError &p_err) {
	switch (p_err.error) {
		case Callable::CallError::CALL_OK:
			return String();
		case Callable::CallError::CALL_ERROR_INVALID_METHOD:
			if (p_ret.get_type() == Variant::STRING && !String(p_ret).is_empty()) {
				return "Invalid call " + p_where + ": " + String(p_ret);
			}
			return "Invalid call. Nonexistent " + p_where + ".";
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			if (p_err.argument < 0 || p_argptrs == nullptr || p_argptrs[p_err.argument] == nullptr) {
				ERR_PRINT("Bug: Invalid CallError argument index or null pointer.");
				return "Bug: Invalid CallError argument index or null pointer.";
			}
			return "Invalid type in " + p_where + ". Cannot convert argument " + String::num_int64(p_err.argument + 1) + " from " +
					Variant::get_type_name(p_argptrs[p_err.argument]->get_type()) + " to " + Variant::get_type_name(Variant::Type(p_err.expected)) + ".";
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			return "Invalid call to " + p_where + ". Expected " + String::num_int64(p_err.expected) + " arguments.";
		case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			return "Attempt to call " + p_where + " on a null instance.";
		case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
			return "Attempt to call " + p_where + " on a const instance.";
	}
	return "Bug: Invalid call error code " + String::num_int64(int32_t(p_err.error)) + ".";
}

const VXScriptFunction::RuntimeError &VXScriptFunction::get_last_runtime_error() {
	return vm_last_error();
}

void VXScriptFunction::set_max_stack_bytes(uint32_t p_bytes) {
	vm_max_stack_bytes.store(p_bytes, std::memory_order_relaxed);
}

uint32_t VXScriptFunction::get_max_stack_bytes() {
	return vm_max_stack_bytes.load(std::memory_order_relaxed);
}

void VXScriptFunction::clear_last_runtime_error() {
	vm_last_error() = RuntimeError();
}

namespace vxscript_vm_internal {

DirectCall run_direct_call_instruction(Run &r) {
	const int32_t *w = r.code + r.ip;
	const int32_t n = w[1];
	const int32_t *tail = w + 2 + n;
	const int32_t argc = tail[0];
	const Variant *base = address(r, w[2 + argc]);
	if (unlikely(base == nullptr)) {
		return DirectCall::GENERAL;
	}
	VXScriptRuntimeInstance *instance = vm_direct_call_instance(r, w[2 + argc], *base);
	if (instance == nullptr) {
		return DirectCall::GENERAL;
	}
	const VXScriptFunction *f = r.function;
	DEV_ASSERT(tail[1] >= 0 && tail[1] < f->_global_names_count);
	VXScriptFunction *target = instance->get_runtime_call_target(global_name(r, tail[1]), f->_call_sites[tail[1]]);
	if (target == nullptr) {
		return DirectCall::GENERAL;
	}
	Variant *dst = nullptr;
	if (w[0] != OPCODE_CALL) {
		dst = address(r, w[1 + n]);
		if (unlikely(dst == nullptr)) {
			return DirectCall::STOPPED;
		}
	}
	VMArguments args;
	args.caller = &r;
	args.words = w + 2;
	Callable::CallError unread; // Calls by name do not examine their call error.
	bool bad_operand = false;
	Variant result = vm_run<true>(target, instance, args, argc, unread, nullptr, bad_operand);
	if (unlikely(bad_operand)) {
		return DirectCall::STOPPED;
	}
	if (dst != nullptr) {
		*dst = std::move(result);
	}
	r.ip += n + 4;
	return DirectCall::DONE;
}

} // namespace vxscript_vm_internal

#undef VM_ALWAYS_INLINE
#undef VM_NEVER_INLINE

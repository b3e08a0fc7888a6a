// The Expression life cycle (parse, execute), the evaluator and the script interface.
//
// The evaluator walks the tree depth first and left to right (operands before the operator,
// base before index or arguments, key before value), with no short-circuit, and stops at the
// first failure with one message. Each node is handed to the Variant machinery a script would
// use, so the language has no semantics of its own beyond the order of evaluation.
//
// Constant-call mode, for text from outside the game's code, limits method calls to const
// methods and utility functions to those without side effects or object access
// (variant_utility_const.h).

#include "core/math/expression.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/os/memory.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_utility_const.h"
#include "core/variant/vformat.h"

namespace {

// The argument pointers of a call, in order, over values that outlive the call.
Vector<const Variant *> expression_argument_pointers(const Vector<Variant> &p_values) {
	Vector<const Variant *> pointers;
	// The pointers aim into the storage of p_values, so that vector must not be resized or
	// reassigned until the call that uses them has returned. No arguments give an empty vector,
	// which goes to the callee with a count of zero.
	pointers.resize(p_values.size());
	for (int32_t i = 0; i < p_values.size(); i++) {
		pointers.write[i] = &p_values[i];
	}
	return pointers;
}

} // namespace

// Nodes don't release their successors, so without this call the whole chain of the last parse
// would leak.
Expression::~Expression() {
	_free_nodes();
}

void Expression::_free_nodes() {
	// A loop, not nested destructors: a long text makes a chain of many thousand nodes.
	while (nodes != nullptr) {
		// The link is read before the node is deleted, because it lives inside that node.
		ENode *next = nodes->next;
		memdelete(nodes);
		nodes = next;
	}
	// The root is itself one of the nodes just freed, so keeping it would leave a dangling
	// pointer.
	root = nullptr;
}

// Drops the old tree before reading the new text, so a failed parse leaves nothing of the earlier
// expression to execute. error_set has to be cleared before parsing starts, since the parser gives
// up after its first token when it finds the flag set.
Error Expression::parse(const String &p_expression, const Vector<String> &p_input_names) {
	_free_nodes();
	error_str = String();
	error_set = false;
	str_ofs = 0;
	parse_depth = 0;
	// The parser turns a name into its position in this list, and execute sees only positions.
	// With the names a, b and the inputs [2, 5], `b - a` reads input 1, then input 0, and gives 3.
	// A name listed twice resolves to its first position.
	input_names = p_input_names;
	expression = p_expression;

	root = _parse_expression();
	// The flag decides, not the returned pointer. An aborted parse may have made nodes that no
	// root reaches, and freeing the chain releases those too.
	if (error_set) {
		_free_nodes();
		return ERR_INVALID_PARAMETER;
	}
	DEV_ASSERT(root != nullptr);
	return OK;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	// Also stops an object that has never been parsed, as error_set starts out true.
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_str));

	execution_error = false;
	Variant output;
	String error_text;
	const bool failed = _execute(p_inputs, p_base, root, output, p_const_calls_only, error_text);
	if (failed) {
		// A successful run leaves error_str alone, so after execute the text describes that run
		// only if has_execute_failed() is true.
		execution_error = true;
		error_str = error_text;
		// With p_show_error false nothing is reported here. Callers should then ask
		// has_execute_failed(), because nil can also be the value of a valid expression.
		ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_str);
	}
	return output;
}

bool Expression::_execute_arguments(const Array &p_inputs, Object *p_instance, const Vector<ENode *> &p_nodes, Vector<Variant> &r_values, bool p_const_calls_only, String &r_error_str, int32_t p_depth) {
	// Sized once up front, so the slot handed to each evaluation stays in place while nested calls
	// fill vectors of their own. On failure the later slots are never evaluated and the caller
	// discards the list.
	r_values.resize(p_nodes.size());
	for (int32_t i = 0; i < p_nodes.size(); i++) {
		if (_execute_depth(p_inputs, p_instance, p_nodes[i], r_values.write[i], p_const_calls_only, r_error_str, p_depth)) {
			return true;
		}
	}
	return false;
}

bool Expression::_execute_depth(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str, int32_t p_depth) {
	ERR_FAIL_NULL_V(p_node, true);
	// Operator and postfix chains make deep trees without any bracket; refuse them here
	// instead of running out of stack.
	if (p_depth >= MAX_EVALUATION_DEPTH) {
		r_error_str = vformat("Expression too deep to evaluate (more than %d levels).", MAX_EVALUATION_DEPTH);
		return true;
	}
	// The root runs at depth 0, so depths 0 to 511 are accepted. A sum of 512 terms has 511 nested
	// operators and its first term at depth 511, which passes; one more term puts it at 512 and is
	// refused.
	const int32_t depth = p_depth + 1;

	switch (p_node->type) {
		case ENode::TYPE_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			// Parsing can't know how many inputs will be passed. Too few fail only when a missing
			// one is reached, and surplus inputs are ignored.
			if (in->index < 0 || in->index >= p_inputs.size()) {
				r_error_str = vformat("Invalid input %d (not passed) in expression", in->index);
				return true;
			}
			r_ret = p_inputs[in->index];
		} break;
		case ENode::TYPE_CONSTANT: {
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
		} break;
		case ENode::TYPE_SELF: {
			// Bare member names and bare calls are parsed with a self node as their base, so they
			// end here too when no instance is given.
			if (p_instance == nullptr) {
				r_error_str = "self can't be used because instance is null (not passed)";
				return true;
			}
			r_ret = p_instance;
		} break;
		case ENode::TYPE_OPERATOR: {
			const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
			Variant a;
			if (_execute_depth(p_inputs, p_instance, op->nodes[0], a, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Variant b;
			// A unary operator has no second node and leaves b nil. Both sides of `and` and `or`
			// run: in `x != 0 and 10 / x` the division is evaluated even when x is 0.
			if (op->nodes[1] != nullptr && _execute_depth(p_inputs, p_instance, op->nodes[1], b, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			bool valid = true;
			// The left operand is a. For `2 - 3 - 4` the root holds `2 - 3` on its left, so a is
			// -1, b is 4 and the result is -5.
			Variant::evaluate(op->op, a, b, r_ret, valid);
			if (!valid) {
				r_error_str = vformat("Invalid operands to operator %s, %s and %s.", Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_INDEX: {
			const IndexNode *index = static_cast<const IndexNode *>(p_node);
			Variant base;
			if (_execute_depth(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Variant idx;
			if (_execute_depth(p_inputs, p_instance, index->index, idx, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get(idx, &valid);
			// A stored nil is a proper result, so success is judged by the flag and not by the
			// value.
			if (!valid) {
				r_error_str = vformat("Invalid index of type %s for base type %s", Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_NAMED_INDEX: {
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
			Variant base;
			if (_execute_depth(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get_named(index->name, valid);
			if (!valid) {
				r_error_str = vformat("Invalid named index '%s' for base type %s", String(index->name), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_ARRAY: {
			const ArrayNode *array = static_cast<const ArrayNode *>(p_node);
			// Built anew on each run, so a caller that changes the returned array alters neither
			// the tree nor a later result.
			Array arr;
			arr.resize(array->array.size());
			for (int32_t i = 0; i < array->array.size(); i++) {
				Variant value;
				if (_execute_depth(p_inputs, p_instance, array->array[i], value, p_const_calls_only, r_error_str, depth)) {
					return true;
				}
				arr[i] = value;
			}
			r_ret = arr;
		} break;
		case ENode::TYPE_DICTIONARY: {
			const DictionaryNode *dictionary = static_cast<const DictionaryNode *>(p_node);
			Dictionary d;
			// The parser stores two nodes per pair, so two pairs are visited at i = 0 and i = 2.
			// When a key repeats, both values are evaluated and the later one stays: `{1: 2, 1:
			// 3}` gives 3 under key 1.
			for (int32_t i = 0; i + 1 < dictionary->dict.size(); i += 2) {
				Variant key;
				if (_execute_depth(p_inputs, p_instance, dictionary->dict[i], key, p_const_calls_only, r_error_str, depth)) {
					return true;
				}
				Variant value;
				if (_execute_depth(p_inputs, p_instance, dictionary->dict[i + 1], value, p_const_calls_only, r_error_str, depth)) {
					return true;
				}
				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::TYPE_CONSTRUCTOR: {
			const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
			Vector<Variant> values;
			if (_execute_arguments(p_inputs, p_instance, constructor->arguments, values, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Vector<const Variant *> argp = expression_argument_pointers(values);
			Callable::CallError ce;
			Variant::construct(constructor->data_type, r_ret, argp.ptrw(), int32_t(argp.size()), ce);
			// The parser doesn't check constructor arguments, so a wrong count surfaces here just
			// like a wrong type.
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat("Invalid arguments to construct '%s'", Variant::get_type_name(constructor->data_type));
				return true;
			}
		} break;
		case ENode::TYPE_BUILTIN_FUNC: {
			const BuiltinFuncNode *builtin = static_cast<const BuiltinFuncNode *>(p_node);
			// Refused before its arguments are evaluated: nothing of the call runs.
			if (p_const_calls_only && !is_utility_function_allowed_in_const_calls(builtin->func)) {
				r_error_str = vformat("Utility function '%s' is not allowed in constant mode.", String(builtin->func));
				return true;
			}
			Vector<Variant> values;
			if (_execute_arguments(p_inputs, p_instance, builtin->arguments, values, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Vector<const Variant *> argp = expression_argument_pointers(values);
			// Cleared first, so a function that writes no result yields nil.
			r_ret = Variant();
			Callable::CallError ce;
			Variant::call_utility_function(builtin->func, &r_ret, argp.ptrw(), int32_t(argp.size()), ce);
			// For functions with a fixed argument list the parser has already refused a wrong
			// count.
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = "Builtin call failed: " + Variant::get_call_error_text(builtin->func, argp.ptrw(), int32_t(argp.size()), ce);
				return true;
			}
		} break;
		case ENode::TYPE_CALL: {
			const CallNode *call = static_cast<const CallNode *>(p_node);
			Variant base;
			// The constant-call flag travels into the base and the arguments, so calls nested
			// there are limited as well. Unlike a utility function, a method is checked only after
			// these have been evaluated.
			if (_execute_depth(p_inputs, p_instance, call->base, base, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Vector<Variant> values;
			if (_execute_arguments(p_inputs, p_instance, call->arguments, values, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Vector<const Variant *> argp = expression_argument_pointers(values);
			Callable::CallError ce;
			if (p_const_calls_only) {
				base.call_const_by_name(call->method, argp.ptrw(), int32_t(argp.size()), r_ret, ce);
			} else {
				base.call_by_name(call->method, argp.ptrw(), int32_t(argp.size()), r_ret, ce);
			}
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat("On call to '%s':", String(call->method));
				return true;
			}
		} break;
	}
	return false;
}

void Expression::_bind_methods() {
	// The trailing values are the defaults scripts get, and they must match those declared in the
	// header. The shared default array can serve every call because execute only reads its inputs.
	ClassDB::bind_method("parse", &Expression::parse, Vector<String>());
	ClassDB::bind_method("execute", &Expression::execute, ClassDB::get_shared_default_array(), Variant(), true, false);
	ClassDB::bind_method("has_execute_failed", &Expression::has_execute_failed);
	ClassDB::bind_method("get_error_text", &Expression::get_error_text);
}

// The Expression parser: one recursive function reads operands (with their postfix indexing,
// member reads and calls) into a flat list alternating operands and operators, then folds the
// list by a fixed priority table: the leftmost operator of the smallest priority number goes
// first, so every binary operator groups from the left, `**` included. Brackets, argument
// lists, elements, keys and indices recurse, and that recursion is bounded by MAX_DEPTH.
//
// Nodes go on the object's chain as they are made, whether or not the parse succeeds; the
// first recorded error wins and most errors end the parse at once.

#include "core/math/expression.h"

#include "core/os/memory.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

namespace {

// Folding order: smaller numbers bind tighter.
int32_t expression_priority(Variant::Operator p_op, bool &r_unary) {
	r_unary = false;
	switch (p_op) {
		case Variant::OP_POWER:
			return 0;
		case Variant::OP_BIT_NEGATE:
			r_unary = true;
			return 1;
		case Variant::OP_NEGATE:
			r_unary = true;
			return 2;
		case Variant::OP_MULTIPLY:
		case Variant::OP_DIVIDE:
		case Variant::OP_MODULE:
			return 3;
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
			return 4;
		case Variant::OP_SHIFT_LEFT:
		case Variant::OP_SHIFT_RIGHT:
			return 5;
		case Variant::OP_BIT_AND:
			return 6;
		case Variant::OP_BIT_XOR:
			return 7;
		case Variant::OP_BIT_OR:
			return 8;
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
		case Variant::OP_LESS:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER:
		case Variant::OP_GREATER_EQUAL:
			return 9;
		case Variant::OP_IN:
			return 11;
		case Variant::OP_NOT:
			r_unary = true;
			return 12;
		case Variant::OP_AND:
			return 13;
		case Variant::OP_OR:
			return 14;
		default:
			return -1; // Never pushed by the parser.
	}
}

// The operator an operator token pushes in operator position; false for other tokens.
bool expression_binary_operator(Expression::TokenType p_type, Variant::Operator &r_op) {
	switch (p_type) {
		case Expression::TK_OP_IN:
			r_op = Variant::OP_IN;
			return true;
		case Expression::TK_OP_EQUAL:
			r_op = Variant::OP_EQUAL;
			return true;
		case Expression::TK_OP_NOT_EQUAL:
			r_op = Variant::OP_NOT_EQUAL;
			return true;
		case Expression::TK_OP_LESS:
			r_op = Variant::OP_LESS;
			return true;
		case Expression::TK_OP_LESS_EQUAL:
			r_op = Variant::OP_LESS_EQUAL;
			return true;
		case Expression::TK_OP_GREATER:
			r_op = Variant::OP_GREATER;
			return true;
		case Expression::TK_OP_GREATER_EQUAL:
			r_op = Variant::OP_GREATER_EQUAL;
			return true;
		case Expression::TK_OP_AND:
			r_op = Variant::OP_AND;
			return true;
		case Expression::TK_OP_OR:
			r_op = Variant::OP_OR;
			return true;
		case Expression::TK_OP_NOT:
			r_op = Variant::OP_NOT;
			return true;
		case Expression::TK_OP_ADD:
			r_op = Variant::OP_ADD;
			return true;
		case Expression::TK_OP_SUB:
			r_op = Variant::OP_SUBTRACT;
			return true;
		case Expression::TK_OP_MUL:
			r_op = Variant::OP_MULTIPLY;
			return true;
		case Expression::TK_OP_DIV:
			r_op = Variant::OP_DIVIDE;
			return true;
		case Expression::TK_OP_MOD:
			r_op = Variant::OP_MODULE;
			return true;
		case Expression::TK_OP_POW:
			r_op = Variant::OP_POWER;
			return true;
		case Expression::TK_OP_SHIFT_LEFT:
			r_op = Variant::OP_SHIFT_LEFT;
			return true;
		case Expression::TK_OP_SHIFT_RIGHT:
			r_op = Variant::OP_SHIFT_RIGHT;
			return true;
		case Expression::TK_OP_BIT_AND:
			r_op = Variant::OP_BIT_AND;
			return true;
		case Expression::TK_OP_BIT_OR:
			r_op = Variant::OP_BIT_OR;
			return true;
		case Expression::TK_OP_BIT_XOR:
			r_op = Variant::OP_BIT_XOR;
			return true;
		case Expression::TK_OP_BIT_INVERT:
			r_op = Variant::OP_BIT_NEGATE;
			return true;
		default:
			return false;
	}
}

Expression::ExpressionNode expression_op_entry(Variant::Operator p_op) {
	Expression::ExpressionNode entry;
	entry.is_op = true;
	entry.op = p_op;
	return entry;
}

Expression::ExpressionNode expression_operand_entry(Expression::ENode *p_node) {
	Expression::ExpressionNode entry;
	entry.is_op = false;
	entry.node = p_node;
	return entry;
}

} // namespace

template <typename T>
T *Expression::alloc_node() {
	T *node = memnew(T);
	node->next = nodes;
	nodes = node;
	return node;
}

Expression::ENode *Expression::_parse_expression() {
	if (parse_depth >= MAX_DEPTH) {
		_set_error(vformat("Expression nested too deeply (more than %d levels of brackets, calls and indices).", MAX_DEPTH));
		return nullptr;
	}
	struct DepthGuard {
		int32_t &depth;
		explicit DepthGuard(int32_t &p_depth) :
			depth(p_depth) { depth++; }
		~DepthGuard() { depth--; }
	} depth_guard(parse_depth);

	Vector<ExpressionNode> list;
	Token tk;
	_get_token(tk);
	if (error_set) {
		return nullptr;
	}

	while (true) {
		// Prefix operators before the operand apply innermost first (the reduction sees to it).
		while (tk.type == TK_OP_NOT || tk.type == TK_OP_SUB || tk.type == TK_OP_BIT_INVERT) {
			const Variant::Operator op = tk.type == TK_OP_NOT ? Variant::OP_NOT : (tk.type == TK_OP_SUB ? Variant::OP_NEGATE : Variant::OP_BIT_NEGATE);
			list.push_back(expression_op_entry(op));
			_get_token(tk);
			if (error_set) {
				return nullptr;
			}
		}

		ENode *operand = nullptr;
		switch (tk.type) {
			case TK_CURLY_BRACKET_OPEN:
				operand = _parse_dictionary();
				break;
			case TK_BRACKET_OPEN: {
				ArrayNode *array = alloc_node<ArrayNode>();
				array->type = ENode::TYPE_ARRAY;
				if (!_parse_arguments(array->array, TK_BRACKET_CLOSE, "Expected ',' or ']'")) {
					return nullptr;
				}
				operand = array;
			} break;
			case TK_PARENTHESIS_OPEN: {
				ENode *sub = _parse_expression();
				if (error_set) {
					return nullptr;
				}
				_get_token(tk);
				if (tk.type != TK_PARENTHESIS_CLOSE) {
					_set_error("Expected ')'");
					return nullptr;
				}
				operand = sub;
			} break;
			case TK_IDENTIFIER:
				operand = _parse_identifier(tk.value);
				break;
			case TK_BUILTIN_FUNC: {
				const StringName func = tk.value;
				_get_token(tk);
				if (tk.type != TK_PARENTHESIS_OPEN) {
					_set_error("Expected '('");
					return nullptr;
				}
				BuiltinFuncNode *call = alloc_node<BuiltinFuncNode>();
				call->type = ENode::TYPE_BUILTIN_FUNC;
				call->func = func;
				if (!_parse_arguments(call->arguments, TK_PARENTHESIS_CLOSE, "Expected ',' or ')'")) {
					return nullptr;
				}
				if (!Variant::is_utility_function_vararg(func)) {
					const int32_t expected = Variant::get_utility_function_argument_count(func);
					if (expected != call->arguments.size()) {
						// The list is read to its end; the postfix step below stops on this error.
						_set_error("Builtin func '" + String(func) + "' expects " + String::num_int64_base10(expected) + " arguments.");
					}
				}
				operand = call;
			} break;
			case TK_SELF: {
				SelfNode *self = alloc_node<SelfNode>();
				self->type = ENode::TYPE_SELF;
				operand = self;
			} break;
			case TK_CONSTANT: {
				ConstantNode *constant = alloc_node<ConstantNode>();
				constant->type = ENode::TYPE_CONSTANT;
				constant->value = tk.value;
				operand = constant;
			} break;
			case TK_BASIC_TYPE: {
				const Variant::Type data_type = Variant::Type(int64_t(tk.value));
				_get_token(tk);
				if (tk.type != TK_PARENTHESIS_OPEN) {
					_set_error("Expected '('");
					return nullptr;
				}
				ConstructorNode *constructor = alloc_node<ConstructorNode>();
				constructor->type = ENode::TYPE_CONSTRUCTOR;
				constructor->data_type = data_type;
				if (!_parse_arguments(constructor->arguments, TK_PARENTHESIS_CLOSE, "Expected ',' or ')'")) {
					return nullptr;
				}
				operand = constructor;
			} break;
			case TK_INPUT: {
				InputNode *input = alloc_node<InputNode>();
				input->type = ENode::TYPE_INPUT;
				input->index = int32_t(int64_t(tk.value));
				operand = input;
			} break;
			default:
				_set_error("Expected expression.");
				return nullptr;
		}
		if (operand == nullptr) {
			return nullptr;
		}

		operand = _parse_postfix(operand);
		if (operand == nullptr) {
			return nullptr;
		}
		list.push_back(expression_operand_entry(operand));

		const int32_t before_operator = str_ofs;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}
		Variant::Operator op;
		if (!expression_binary_operator(tk.type, op)) {
			str_ofs = before_operator; // The token ends this expression; the caller reads it.
			break;
		}
		list.push_back(expression_op_entry(op));
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}
	}

	bool operands_adjacent = false;
	ENode *result = _reduce(list, operands_adjacent);
	if (operands_adjacent) {
		_set_error("Yet another parser bug....");
		ERR_FAIL_V(nullptr);
	}
	return result;
}

Expression::ENode *Expression::_parse_postfix(ENode *p_operand) {
	ENode *operand = p_operand;
	Token tk;
	while (true) {
		const int32_t saved = str_ofs;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}
		if (tk.type == TK_BRACKET_OPEN) {
			IndexNode *index = alloc_node<IndexNode>();
			index->type = ENode::TYPE_INDEX;
			index->base = operand;
			index->index = _parse_expression();
			if (index->index == nullptr) {
				return nullptr;
			}
			_get_token(tk);
			if (tk.type != TK_BRACKET_CLOSE) {
				_set_error("Expected ']' at end of index.");
				return nullptr;
			}
			operand = index;
		} else if (tk.type == TK_PERIOD) {
			_get_token(tk);
			if (tk.type != TK_IDENTIFIER && tk.type != TK_BUILTIN_FUNC) {
				_set_error("Expected identifier after '.'");
				return nullptr;
			}
			const StringName name = tk.value;
			const int32_t before_call = str_ofs;
			_get_token(tk);
			if (tk.type == TK_PARENTHESIS_OPEN) {
				CallNode *call = alloc_node<CallNode>();
				call->type = ENode::TYPE_CALL;
				call->base = operand;
				call->method = name;
				if (!_parse_arguments(call->arguments, TK_PARENTHESIS_CLOSE, "Expected ',' or ')'")) {
					return nullptr;
				}
				operand = call;
			} else {
				str_ofs = before_call;
				NamedIndexNode *named = alloc_node<NamedIndexNode>();
				named->type = ENode::TYPE_NAMED_INDEX;
				named->base = operand;
				named->name = name;
				operand = named;
			}
		} else {
			str_ofs = saved;
			return operand;
		}
	}
}

bool Expression::_parse_arguments(Vector<ENode *> &r_arguments, TokenType p_close, const char *p_message) {
	Token tk;
	while (true) {
		const int32_t saved = str_ofs;
		_get_token(tk);
		if (tk.type == p_close) {
			return true;
		}
		str_ofs = saved;
		ENode *argument = _parse_expression();
		if (argument == nullptr) {
			return false;
		}
		r_arguments.push_back(argument);

		const int32_t after_argument = str_ofs;
		_get_token(tk);
		if (tk.type == TK_COMMA) {
			continue;
		}
		if (tk.type == p_close) {
			str_ofs = after_argument; // The next round ends the list.
			continue;
		}
		// Read on to the closing bracket; the postfix step then stops on this error.
		_set_error(p_message);
	}
}

Expression::ENode *Expression::_parse_dictionary() {
	DictionaryNode *dictionary = alloc_node<DictionaryNode>();
	dictionary->type = ENode::TYPE_DICTIONARY;
	Token tk;
	while (true) {
		const int32_t saved = str_ofs;
		_get_token(tk);
		if (tk.type == TK_CURLY_BRACKET_CLOSE) {
			return dictionary;
		}
		str_ofs = saved;
		ENode *key = _parse_expression();
		if (key == nullptr) {
			return nullptr;
		}
		dictionary->dict.push_back(key);
		_get_token(tk);
		if (tk.type != TK_COLON) {
			_set_error("Expected ':'");
			return nullptr;
		}
		ENode *value = _parse_expression();
		if (value == nullptr) {
			return nullptr;
		}
		dictionary->dict.push_back(value);

		const int32_t after_value = str_ofs;
		_get_token(tk);
		if (tk.type == TK_COMMA) {
			continue;
		}
		if (tk.type == TK_CURLY_BRACKET_CLOSE) {
			str_ofs = after_value;
			continue;
		}
		_set_error("Expected ',' or '}'");
	}
}

Expression::ENode *Expression::_parse_identifier(const String &p_name) {
	Token tk;
	const int32_t saved = str_ofs;
	_get_token(tk);
	if (tk.type == TK_PARENTHESIS_OPEN) {
		// A bare call goes to the base instance.
		SelfNode *self = alloc_node<SelfNode>();
		self->type = ENode::TYPE_SELF;
		CallNode *call = alloc_node<CallNode>();
		call->type = ENode::TYPE_CALL;
		call->base = self;
		call->method = p_name;
		if (!_parse_arguments(call->arguments, TK_PARENTHESIS_CLOSE, "Expected ',' or ')'")) {
			return nullptr;
		}
		return call;
	}
	str_ofs = saved;

	for (int32_t i = 0; i < input_names.size(); i++) {
		if (input_names[i] == p_name) {
			InputNode *input = alloc_node<InputNode>();
			input->type = ENode::TYPE_INPUT;
			input->index = i;
			return input;
		}
	}

	// Not an input: a member of the base instance.
	SelfNode *self = alloc_node<SelfNode>();
	self->type = ENode::TYPE_SELF;
	NamedIndexNode *named = alloc_node<NamedIndexNode>();
	named->type = ENode::TYPE_NAMED_INDEX;
	named->base = self;
	named->name = p_name;
	return named;
}

Expression::ENode *Expression::_reduce(Vector<ExpressionNode> &r_list, bool &r_operands_adjacent) {
	// Folding never creates an operator, so the smallest priority left never falls: taking the
	// leftmost operator of the smallest priority again and again is one left-to-right pass per
	// priority. The entries are linked so that each fold is O(1), which keeps the whole
	// reduction linear in the length of the text instead of quadratic.
	const int32_t count = r_list.size();
	LocalVector<int32_t> next_entry;
	LocalVector<int32_t> prev_entry;
	next_entry.resize(count);
	prev_entry.resize(count);
	for (int32_t i = 0; i < count; i++) {
		next_entry[i] = i + 1 < count ? i + 1 : -1;
		prev_entry[i] = i - 1;
	}
	int32_t remaining = count;
	ExpressionNode *entries = r_list.ptrw();
	auto unlink = [&](int32_t p_entry) {
		const int32_t prev = prev_entry[p_entry];
		const int32_t next = next_entry[p_entry];
		if (prev >= 0) {
			next_entry[prev] = next;
		}
		if (next >= 0) {
			prev_entry[next] = prev;
		}
		remaining--;
	};

	constexpr int32_t LOWEST_PRIORITY = 14;
	for (int32_t level = 0; level <= LOWEST_PRIORITY && remaining > 1; level++) {
		// Entry 0 is never unlinked: it is an operand, or the first of a prefix run, which
		// becomes the operand its run folds into.
		int32_t i = 0;
		while (i >= 0) {
			bool unary = false;
			if (!entries[i].is_op || expression_priority(entries[i].op, unary) != level) {
				i = next_entry[i];
				continue;
			}
			if (unary) {
				int32_t operand = i;
				while (entries[operand].is_op) {
					operand = next_entry[operand];
					if (operand < 0) {
						// The loop always ends the list on an operand; this is our own fault.
						_set_error("Unexpected end of expression.");
						ERR_FAIL_V(nullptr);
					}
				}
				// Apply the run of prefix operators innermost first.
				int32_t op_entry = prev_entry[operand];
				while (true) {
					OperatorNode *op = alloc_node<OperatorNode>();
					op->type = ENode::TYPE_OPERATOR;
					op->op = entries[op_entry].op;
					op->nodes[0] = entries[operand].node;
					op->nodes[1] = nullptr;
					entries[op_entry] = expression_operand_entry(op);
					unlink(operand);
					if (op_entry == i) {
						break;
					}
					operand = op_entry;
					op_entry = prev_entry[op_entry];
				}
				i = next_entry[i];
				continue;
			}

			const int32_t left = prev_entry[i];
			const int32_t right = next_entry[i];
			if (left < 0 || right < 0 || entries[left].is_op) {
				_set_error("Unexpected two consecutive operators.");
				ERR_FAIL_V(nullptr); // The list alternates; this is our own fault.
			}
			if (entries[right].is_op) {
				_set_error("Unexpected two consecutive operators.");
				return nullptr;
			}
			OperatorNode *op = alloc_node<OperatorNode>();
			op->type = ENode::TYPE_OPERATOR;
			op->op = entries[i].op;
			op->nodes[0] = entries[left].node;
			op->nodes[1] = entries[right].node;
			entries[left] = expression_operand_entry(op);
			unlink(i);
			unlink(right);
			i = next_entry[left];
		}
	}

	if (remaining > 1) {
		// Only a unary operator in operator position leaves two operands side by side.
		r_operands_adjacent = true;
		return nullptr;
	}
	if (count == 0 || entries[0].is_op) {
		_set_error("Expected expression.");
		ERR_FAIL_V(nullptr); // The loop always pushes an operand; this is our own fault.
	}
	return entries[0].node;
}

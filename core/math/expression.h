#pragma once
// Expression: a small expression language over Variant values (constants, named inputs,
// operators, indexing, member reads, method calls, type constructors and the global utility
// functions), parsed once and evaluated as often as the caller likes.
//
// The work is split in three files: the tokenizer (expression_tokenizer.cpp) scans one token
// per call from a read position kept in the object, with no look-ahead buffer, so the parser
// steps back by restoring that position; the parser (expression_parser.cpp) reads one operand
// at a time into a flat list of operands and operators and folds it by a fixed priority
// table; the evaluator (expression.cpp) walks the tree depth first and hands each node to
// the engine's own Variant machinery (operators, constructors, keyed and named reads, method
// calls, utility functions), so the language can never do what a script could not.
//
// Every node of a parse is pushed on one chain owned by the object, and the tree's child
// pointers never own: a failed or replaced parse frees all nodes at once, including those an
// aborted parse left unreachable. The chain is freed in a loop, never by nested destructors.
//
// Text from outside (a spin box, translation plural rules, the debugger) is hostile: the
// parser refuses nesting deeper than MAX_DEPTH brackets, calls and indices, and the evaluator
// refuses a tree deeper than MAX_EVALUATION_DEPTH levels (long operator chains and postfix chains make
// deep trees without brackets), each with an error text, so neither can exhaust the stack.
//
// Not thread-safe: parse and execute write the object's state (read position, error text,
// flags), so one Expression is used by one thread at a time.

#include "core/object/ref_counted.h"
#include "core/templates/packed_arrays.h"
#include "core/variant/array.h"

class Expression : public RefCounted {
	VXCLASS(Expression, RefCounted);

public:
	// How deeply brackets, argument lists, elements and indices may nest in the text. Real
	// expressions stay far below; the limit keeps the parser's recursion well inside the
	// smallest thread stack the engine creates.
	static constexpr int32_t MAX_DEPTH = 128;
	// How deep a parsed tree may be when evaluated. Operator and postfix chains nest without
	// brackets (a + b + c + ... is a chain of left operands), so this is larger than
	// MAX_DEPTH, and still small enough for any thread's stack.
	static constexpr int32_t MAX_EVALUATION_DEPTH = 512;

	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_INPUT,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	// "CURLY BRACKET OPEN" ... "ERROR"; for messages and tests only.
	static const char *get_token_name(TokenType p_type);

	struct Token {
		TokenType type = TK_EOF;
		// The identifier or name, the constant, the type number or the input index.
		Variant value;
	};

	struct ENode {
		enum Type {
			TYPE_INPUT,
			TYPE_CONSTANT,
			TYPE_SELF,
			TYPE_OPERATOR,
			TYPE_INDEX,
			TYPE_NAMED_INDEX,
			TYPE_ARRAY,
			TYPE_DICTIONARY,
			TYPE_CONSTRUCTOR,
			TYPE_BUILTIN_FUNC,
			TYPE_CALL
		};

		// The node allocated just before this one: the chain of every node of the parse.
		ENode *next = nullptr;
		Type type = TYPE_INPUT;

		ENode() {}
		// Releases this node's own members only; the chain is freed by its owner.
		virtual ~ENode() {}
	};

	struct InputNode : public ENode {
		int32_t index = 0;
	};
	struct ConstantNode : public ENode {
		Variant value;
	};
	struct SelfNode : public ENode {};
	struct OperatorNode : public ENode {
		Variant::Operator op = Variant::OP_ADD;
		// The second is null for a unary operator.
		ENode *nodes[2] = { nullptr, nullptr };
	};
	struct IndexNode : public ENode {
		ENode *base = nullptr;
		ENode *index = nullptr;
	};
	struct NamedIndexNode : public ENode {
		ENode *base = nullptr;
		StringName name;
	};
	struct ArrayNode : public ENode {
		Vector<ENode *> array;
	};
	struct DictionaryNode : public ENode {
		// Key and value alternating, keys at even positions.
		Vector<ENode *> dict;
	};
	struct ConstructorNode : public ENode {
		Variant::Type data_type = Variant::NIL;
		Vector<ENode *> arguments;
	};
	struct BuiltinFuncNode : public ENode {
		StringName func;
		Vector<ENode *> arguments;
	};
	struct CallNode : public ENode {
		ENode *base = nullptr;
		StringName method;
		Vector<ENode *> arguments;
	};

	// An entry of the parser's flat list: an operator, or an operand's node.
	struct ExpressionNode {
		bool is_op = false;
		union {
			Variant::Operator op;
			ENode *node;
		};
	};

private:
	// Tests read the tokens one at a time.
	friend struct ExpressionTestAccess;

	String expression;
	// Read position in `expression`, in characters.
	int32_t str_ofs = 0;
	// The first parse error, or the last evaluation error.
	String error_str;
	// True once a parse error is recorded; a new object has no valid parse.
	bool error_set = true;
	ENode *root = nullptr;
	// Head of the chain of every node the current parse allocated.
	ENode *nodes = nullptr;
	Vector<String> input_names;
	// True when the last execute failed.
	bool execution_error = false;
	// Nesting of the parse under way, in calls of _parse_expression.
	int32_t parse_depth = 0;

	// Keeps the first message of a parse; later ones are dropped.
	void _set_error(const String &p_err);
	Error _get_token(Token &r_token);
	// Takes the character at the read position and advances, or 0 at the end (not moving).
	char32_t _next_char();
	// The character at the read position, 0 at the end.
	char32_t _peek_char() const;
	Error _scan_string(char32_t p_quote, Token &r_token);
	Error _scan_number(char32_t p_first, Token &r_token);
	Error _scan_word(char32_t p_first, Token &r_token);

	template <typename T>
	T *alloc_node();
	void _free_nodes();

	ENode *_parse_expression();
	ENode *_parse_postfix(ENode *p_operand);
	bool _parse_arguments(Vector<ENode *> &r_arguments, TokenType p_close, const char *p_message);
	ENode *_parse_dictionary();
	ENode *_parse_identifier(const String &p_name);
	// Folds the flat list into one tree; r_operands_adjacent when a unary operator stood in
	// operator position.
	ENode *_reduce(Vector<ExpressionNode> &r_list, bool &r_operands_adjacent);

	bool _execute_depth(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str, int32_t p_depth);
	bool _execute_arguments(const Array &p_inputs, Object *p_instance, const Vector<ENode *> &p_nodes, Vector<Variant> &r_values, bool p_const_calls_only, String &r_error_str, int32_t p_depth);

protected:
	static void _bind_methods();

public:
	// OK, or ERR_INVALID_PARAMETER with the message in get_error_text().
	Error parse(const String &p_expression, const Vector<String> &p_input_names = Vector<String>());
	// The value of the parsed expression over the inputs (by position of the input names);
	// `self`, bare names and bare calls refer to p_base. With p_const_calls_only, methods
	// that could change their value or object are refused. Nil after a failure.
	Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true, bool p_const_calls_only = false);
	bool has_execute_failed() const { return execution_error; }
	String get_error_text() const { return error_str; }

	// The recursive evaluator: true on failure, with the message in r_error_str.
	bool _execute(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str) {
		return _execute_depth(p_inputs, p_instance, p_node, r_ret, p_const_calls_only, r_error_str, 0);
	}

	Expression() {}
	~Expression() override;
};

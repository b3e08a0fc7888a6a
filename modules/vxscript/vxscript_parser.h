#pragma once
// The script language's parser: one token stream in, one syntax tree and a list of errors
// out.
//
// Descent is hand-written recursive descent for declarations and statements, and
// precedence climbing over a constant rule table (one row per token kind) for expressions.
// Every parse function takes the token that selected it as already consumed (`previous`)
// and returns the node it built, or null when nothing usable was read; errors are data:
// `push_error` appends them to `errors` and the parse always runs to the end of the script,
// resynchronising at statement boundaries, so one run reports everything it can find.
//
// Ownership is by arena: every node is linked into `node_list` when it is allocated, nodes
// point at each other without owning, and the whole list is freed together when the parser
// is destroyed or cleared. Nodes made on failed paths stay on the list and go with it. The
// parser is therefore not copyable (two owners of one list would free it twice).
//
// Nesting (brackets, operators, blocks, classes, patterns) is bounded by
// `MAX_NESTING_DEPTH`, so that hostile input cannot exhaust the thread's stack: past it the
// rest of the script is reported once and skipped.
//
// A parser has no lock and serves one thread at a time. The annotation registry is shared by
// all parsers; the first parser constructed fills it under a lock (again after the engine
// restarts its name table), and afterwards it is only read.

#include "core/object/property_info.h"
#include "core/object/script.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"
#include "modules/vxscript/vxscript_tokenizer.h"

class VXScriptParser {
public:
	// Nesting levels allowed before the rest of a script is refused.
	static constexpr int MAX_NESTING_DEPTH = 128;

	struct Node;
	struct AnnotationInfo;
	struct AnnotationNode;
	struct ArrayNode;
	struct AssertNode;
	struct AssignableNode;
	struct AssignmentNode;
	struct AwaitNode;
	struct BinaryOpNode;
	struct BreakNode;
	struct BreakpointNode;
	struct CallNode;
	struct CastNode;
	struct ClassNode;
	struct ConstantNode;
	struct ContinueNode;
	struct DictionaryNode;
	struct EnumNode;
	struct ExpressionNode;
	struct ForNode;
	struct FunctionNode;
	struct GetNodeNode;
	struct IdentifierNode;
	struct IfNode;
	struct LambdaNode;
	struct LiteralNode;
	struct MatchNode;
	struct MatchBranchNode;
	struct ParameterNode;
	struct PassNode;
	struct PatternNode;
	struct PreloadNode;
	struct ReturnNode;
	struct SelfNode;
	struct SignalNode;
	struct SubscriptNode;
	struct SuiteNode;
	struct TernaryOpNode;
	struct TypeNode;
	struct TypeTestNode;
	struct UnaryOpNode;
	struct VariableNode;
	struct WhileNode;

	// The static type of a script value. The parser leaves every one unresolved; the analyzer
	// fills them in.
	class DataType {
	public:
		enum Kind : int32_t {
			BUILTIN,
			NATIVE,
			SCRIPT,
			CLASS, // A class of a parsed script, reached through `class_type`.
			ENUM,
			VARIANT,   // Any value.
			RESOLVING, // Being resolved: meeting it again means a cycle.
			UNRESOLVED,
		};

		enum TypeSource : int32_t {
			UNDETERMINED,
			INFERRED_WEAK, // Learned from a value; may change.
			EXPLICIT,	   // Written in the script.
			INFERRED_HARD, // Inferred with ":=": fixed from then on.
		};

		// Array: [element]; Dictionary: [key, value].
		Vector<DataType> container_element_types;
		Kind kind = UNRESOLVED;
		TypeSource type_source = UNDETERMINED;
		bool is_constant = false;
		bool is_read_only = false;
		bool is_meta_type = false;	 // The type itself used as a value (a class name, an enum).
		bool is_pseudo_type = false; // An enum named as a value.
		bool is_coroutine = false;	 // Calls of this function value must be awaited.
		Variant::Type builtin_type = Variant::NIL;
		StringName native_type; // Engine class, or an enum's qualified name.
		StringName enum_type;
		Ref<Script> script_type;
		String script_path;
		ClassNode *class_type = nullptr; // Not owned.
		MethodInfo method_info;
		HashMap<StringName, int64_t> enum_values;

		bool is_set() const { return kind != RESOLVING && kind != UNRESOLVED; }
		bool is_hard_type() const { return type_source > INFERRED_WEAK; }
		bool is_variant() const { return kind == VARIANT || kind == RESOLVING || kind == UNRESOLVED; }
		bool has_container_element_type(int p_index) const { return p_index >= 0 && p_index < container_element_types.size(); }
		// The element type; an index out of the list is reported and gives a weak Variant type.
		DataType get_container_element_type(int p_index) const;
		// The type as scripts write it, for messages.
		String to_string() const;
		// The property description that publishes a variable of this type.
		PropertyInfo to_property_info(const String &p_name) const;

		static DataType make_variant();

		DataType() = default;
		DataType(const DataType &p_other) { *this = p_other; }
		DataType &operator=(const DataType &p_other);
	};

	struct ParserError {
		String message;
		int32_t line = 0;
		int32_t column = 0;
	};

	// Annotation targets: where an annotation may stand.
	enum AnnotationTarget : uint32_t {
		TARGET_SCRIPT = 1,
		TARGET_CLASS = 2,
		TARGET_VARIABLE = 4,
		TARGET_CONSTANT = 8,
		TARGET_SIGNAL = 16,
		TARGET_FUNCTION = 32,
		TARGET_STATEMENT = 64,
		TARGET_STANDALONE = 128, // Alone on its line.
		TARGET_CLASS_LEVEL = TARGET_CLASS | TARGET_VARIABLE | TARGET_CONSTANT | TARGET_SIGNAL | TARGET_FUNCTION,
	};

	typedef bool (VXScriptParser::*AnnotationAction)(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

	struct AnnotationInfo {
		uint32_t target_kind = 0; // AnnotationTarget bits.
		AnnotationAction apply = nullptr;
		MethodInfo info; // Name with "@", declared arguments, defaults, vararg flag.
	};

	// ---- Syntax tree -------------------------------------------------------------------

	struct Node {
		enum Type : int32_t {
			NONE,
			ANNOTATION,
			ARRAY,
			ASSERT,
			ASSIGNMENT,
			AWAIT,
			BINARY_OP,
			BREAK,
			BREAKPOINT,
			CALL,
			CAST,
			CLASS,
			CONSTANT,
			CONTINUE,
			DICTIONARY,
			ENUM,
			FOR,
			FUNCTION,
			GET_NODE,
			IDENTIFIER,
			IF,
			LAMBDA,
			LITERAL,
			MATCH,
			MATCH_BRANCH,
			PARAMETER,
			PASS,
			PATTERN,
			PRELOAD,
			RETURN,
			SELF,
			SIGNAL,
			SUBSCRIPT,
			SUITE,
			TERNARY_OP,
			TYPE,
			TYPE_TEST,
			UNARY_OP,
			VARIABLE,
			WHILE,
		};

		Type type = NONE;
		int32_t start_line = 0;
		int32_t end_line = 0;
		int32_t start_column = 0;
		int32_t end_column = 0;
		int32_t leftmost_column = 0;
		int32_t rightmost_column = 0;
		Node *next = nullptr;				// The node allocated before this one (the parser's arena list).
		List<AnnotationNode *> annotations; // In source order.
		DataType datatype;

		virtual DataType get_datatype() const { return datatype; }
		virtual void set_datatype(const DataType &p_datatype) { datatype = p_datatype; }
		virtual bool is_expression() const { return false; }
		virtual ~Node() {}
	};

	struct ExpressionNode : public Node {
		bool reduced = false;
		bool is_constant = false;
		Variant reduced_value;

		bool is_expression() const override { return true; }
	};

	struct AssignableNode : public Node {
		IdentifierNode *identifier = nullptr;
		ExpressionNode *initializer = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool infer_datatype = false; // Written with ":=".
		bool use_conversion_assign = false;
		int32_t usages = 0;
	};

	struct AnnotationNode : public Node {
		StringName name; // With the "@".
		Vector<ExpressionNode *> arguments;
		Vector<Variant> resolved_arguments;
		AnnotationInfo *info = nullptr;
		PropertyInfo export_info;
		bool is_resolved = false;
		bool is_applied = false;

		// Runs the registered handler, at most once per node.
		bool apply(VXScriptParser *p_this, Node *p_target, ClassNode *p_class);

		AnnotationNode() { type = ANNOTATION; }
	};

	struct ArrayNode : public ExpressionNode {
		Vector<ExpressionNode *> elements;
		ArrayNode() { type = ARRAY; }
	};

	struct AssertNode : public Node {
		ExpressionNode *condition = nullptr;
		ExpressionNode *message = nullptr;
		AssertNode() { type = ASSERT; }
	};

	struct AssignmentNode : public ExpressionNode {
		enum Operation : int32_t {
			OP_NONE,
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_SHIFT_LEFT,
			OP_BIT_SHIFT_RIGHT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
		};
		Operation operation = OP_NONE;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *assignee = nullptr;
		ExpressionNode *assigned_value = nullptr;
		bool use_conversion_assign = false;
		AssignmentNode() { type = ASSIGNMENT; }
	};

	struct AwaitNode : public ExpressionNode {
		ExpressionNode *to_await = nullptr;
		AwaitNode() { type = AWAIT; }
	};

	struct BinaryOpNode : public ExpressionNode {
		enum OpType : int32_t {
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_SHIFT_LEFT,
			OP_BIT_SHIFT_RIGHT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
			OP_LOGIC_AND,
			OP_LOGIC_OR,
			OP_CONTENT_TEST,
			OP_COMPARE_EQUAL,
			OP_COMPARE_NOT_EQUAL,
			OP_COMPARE_LESS,
			OP_COMPARE_LESS_EQUAL,
			OP_COMPARE_GREATER,
			OP_COMPARE_GREATER_EQUAL,
		};
		OpType operation = OP_ADDITION;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *left_operand = nullptr;
		ExpressionNode *right_operand = nullptr;
		BinaryOpNode() { type = BINARY_OP; }
	};

	struct BreakNode : public Node {
		BreakNode() { type = BREAK; }
	};

	struct BreakpointNode : public Node {
		BreakpointNode() { type = BREAKPOINT; }
	};

	struct CallNode : public ExpressionNode {
		ExpressionNode *callee = nullptr; // Null for an implicit "super(...)".
		Vector<ExpressionNode *> arguments;
		StringName function_name;
		bool is_super = false;
		bool is_static = false;
		CallNode() { type = CALL; }
	};

	struct CastNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *cast_type = nullptr;
		CastNode() { type = CAST; }
	};

	struct EnumNode : public Node {
		struct Value {
			IdentifierNode *identifier = nullptr;
			ExpressionNode *custom_value = nullptr;
			EnumNode *parent_enum = nullptr;
			int32_t index = -1;
			bool resolved = false;
			int64_t value = 0;
			int32_t line = 0;
			int32_t leftmost_column = 0;
			int32_t rightmost_column = 0;
		};

		IdentifierNode *identifier = nullptr; // Null for an unnamed enum.
		Vector<Value> values;
		Variant dictionary;
		EnumNode() { type = ENUM; }
	};

	struct ClassNode : public Node {
		struct Member {
			enum Type : int32_t {
				UNDEFINED,
				CLASS,
				CONSTANT,
				FUNCTION,
				SIGNAL,
				VARIABLE,
				ENUM,
				ENUM_VALUE, // A key of an unnamed enum.
				GROUP,		// A standalone export grouping annotation.
			};

			Type type = UNDEFINED;
			union {
				ClassNode *m_class = nullptr;
				ConstantNode *constant;
				FunctionNode *function;
				SignalNode *signal;
				VariableNode *variable;
				EnumNode *m_enum;
				AnnotationNode *annotation;
			};
			EnumNode::Value enum_value;

			String get_type_name() const;
			String get_name() const;
			DataType get_datatype() const;
			Node *get_source_node() const;

			Member() {}
			Member(ClassNode *p_class) :
				type(CLASS), m_class(p_class) {}
			Member(ConstantNode *p_constant) :
				type(CONSTANT), constant(p_constant) {}
			Member(FunctionNode *p_function) :
				type(FUNCTION), function(p_function) {}
			Member(SignalNode *p_signal) :
				type(SIGNAL), signal(p_signal) {}
			Member(VariableNode *p_variable) :
				type(VARIABLE), variable(p_variable) {}
			Member(EnumNode *p_enum) :
				type(ENUM), m_enum(p_enum) {}
			Member(AnnotationNode *p_annotation) :
				type(GROUP), annotation(p_annotation) {}
			Member(const EnumNode::Value &p_value) :
				type(ENUM_VALUE), enum_value(p_value) {}
		};

		IdentifierNode *identifier = nullptr;
		String icon_path;
		String simplified_icon_path;
		Vector<Member> members;
		HashMap<StringName, int> member_indices;
		ClassNode *outer = nullptr;
		bool extends_used = false;
		bool onready_used = false;
		bool has_static_data = false;
		bool annotated_static_unload = false;
		String extends_path;
		Vector<IdentifierNode *> extends; // Outermost first.
		DataType base_type;
		String qualified_name;
		bool resolved_interface = false;
		bool resolved_body = false;

		bool has_member(const StringName &p_name) const { return member_indices.has(p_name); }
		// Only for a name that has_member confirmed.
		Member get_member(const StringName &p_name) const;
		// Enters a member under its identifier's name; a later member of one name wins the map.
		template <typename T>
		void add_member(T *p_member_node);
		void add_member(const EnumNode::Value &p_enum_value);
		void add_member_group(AnnotationNode *p_annotation_node);

		ClassNode() { type = CLASS; }
	};

	struct ConstantNode : public AssignableNode {
		ConstantNode() { type = CONSTANT; }
	};

	struct ContinueNode : public Node {
		ContinueNode() { type = CONTINUE; }
	};

	struct DictionaryNode : public ExpressionNode {
		struct Pair {
			ExpressionNode *key = nullptr;
			ExpressionNode *value = nullptr;
		};
		enum Style : int32_t {
			KEY_EQUALS_VALUE, // { key = value }
			KEY_COLON_VALUE,  // { key: value }
		};
		Vector<Pair> elements;
		Style style = KEY_COLON_VALUE;
		DictionaryNode() { type = DICTIONARY; }
	};

	struct ForNode : public Node {
		IdentifierNode *variable = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool use_conversion_assign = false;
		ExpressionNode *list = nullptr;
		SuiteNode *loop = nullptr;
		ForNode() { type = FOR; }
	};

	struct FunctionNode : public Node {
		IdentifierNode *identifier = nullptr; // Null for an unnamed lambda.
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		TypeNode *return_type = nullptr;
		SuiteNode *body = nullptr;
		bool is_static = false;
		bool is_coroutine = false; // The body awaits.
		Variant rpc_config;		   // Set by "@rpc".
		MethodInfo info;
		LambdaNode *source_lambda = nullptr;
		Vector<Variant> default_arg_values;
		bool resolved_signature = false;
		bool resolved_body = false;
		FunctionNode() { type = FUNCTION; }
	};

	struct GetNodeNode : public ExpressionNode {
		String full_path;
		bool use_dollar = true; // False when written with "%".
		GetNodeNode() { type = GET_NODE; }
	};

	struct IdentifierNode : public ExpressionNode {
		enum Source : int32_t {
			SOURCE_UNDEFINED,
			SOURCE_FUNCTION_PARAMETER,
			SOURCE_LOCAL_VARIABLE,
			SOURCE_LOCAL_CONSTANT,
			SOURCE_LOCAL_ITERATOR,
			SOURCE_LOCAL_BIND,
			SOURCE_MEMBER_VARIABLE,
			SOURCE_MEMBER_CONSTANT,
			SOURCE_MEMBER_FUNCTION,
			SOURCE_MEMBER_SIGNAL,
			SOURCE_MEMBER_CLASS,
			SOURCE_INHERITED_VARIABLE,
			SOURCE_STATIC_VARIABLE,
		};
		StringName name;
		SuiteNode *suite = nullptr; // The block it is written in.
		Source source = SOURCE_UNDEFINED;
		union {
			ParameterNode *parameter_source = nullptr;
			IdentifierNode *bind_source; // A for variable or a pattern bind.
			VariableNode *variable_source;
			ConstantNode *constant_source;
			SignalNode *signal_source;
			FunctionNode *function_source;
		};
		bool function_is_static = false;
		FunctionNode *source_function = nullptr; // The function that declares the local.
		int32_t usages = 0;
		IdentifierNode() { type = IDENTIFIER; }
	};

	struct IfNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *true_block = nullptr;
		SuiteNode *false_block = nullptr; // An "elif" is a block holding one IfNode.
		IfNode() { type = IF; }
	};

	struct LambdaNode : public ExpressionNode {
		FunctionNode *function = nullptr;
		FunctionNode *parent_function = nullptr;
		LambdaNode *parent_lambda = nullptr;
		Vector<IdentifierNode *> captures;
		HashMap<StringName, int> captures_indices;
		bool use_self = false;
		LambdaNode() { type = LAMBDA; }
	};

	struct LiteralNode : public ExpressionNode {
		Variant value;
		LiteralNode() { type = LITERAL; }
	};

	struct MatchNode : public Node {
		ExpressionNode *test = nullptr;
		Vector<MatchBranchNode *> branches;
		MatchNode() { type = MATCH; }
	};

	struct MatchBranchNode : public Node {
		Vector<PatternNode *> patterns;
		SuiteNode *block = nullptr;
		bool has_wildcard = false;		 // Matches every value (an unguarded bind or "_").
		SuiteNode *guard_body = nullptr; // Holds the "when" expression.
		MatchBranchNode() { type = MATCH_BRANCH; }
	};

	struct ParameterNode : public AssignableNode {
		ParameterNode() { type = PARAMETER; }
	};

	struct PassNode : public Node {
		PassNode() { type = PASS; }
	};

	struct PatternNode : public Node {
		enum Type : int32_t {
			PT_LITERAL,
			PT_EXPRESSION,
			PT_BIND,
			PT_ARRAY,
			PT_DICTIONARY,
			PT_REST,
			PT_WILDCARD,
		};
		struct Pair {
			ExpressionNode *key = nullptr;		  // Null for the rest entry.
			PatternNode *value_pattern = nullptr; // Null for a key-only entry.
		};
		Type pattern_type = PT_LITERAL;
		union {
			LiteralNode *literal = nullptr;
			ExpressionNode *expression;
			IdentifierNode *bind;
		};
		Vector<PatternNode *> array;
		bool rest_used = false;
		Vector<Pair> dictionary;
		// Filled in the top-level pattern of a branch only, in insertion order.
		HashMap<StringName, IdentifierNode *> binds;
		PatternNode() { Node::type = PATTERN; }
	};

	struct PreloadNode : public ExpressionNode {
		ExpressionNode *path = nullptr;
		String resolved_path = "<missing path>";
		Ref<Resource> resource;
		PreloadNode() { type = PRELOAD; }
	};

	struct ReturnNode : public Node {
		ExpressionNode *return_value = nullptr;
		bool void_return = false;
		ReturnNode() { type = RETURN; }
	};

	struct SelfNode : public ExpressionNode {
		ClassNode *current_class = nullptr;
		SelfNode() { type = SELF; }
	};

	struct SignalNode : public Node {
		IdentifierNode *identifier = nullptr;
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		MethodInfo method_info;
		int32_t usages = 0;
		SignalNode() { type = SIGNAL; }
	};

	struct SubscriptNode : public ExpressionNode {
		ExpressionNode *base = nullptr;
		union {
			ExpressionNode *index = nullptr;
			IdentifierNode *attribute;
		};
		bool is_attribute = false; // "a.b" rather than "a[i]".
		SubscriptNode() { type = SUBSCRIPT; }
	};

	struct SuiteNode : public Node {
		struct Local {
			enum Type : int32_t {
				UNDEFINED,
				CONSTANT,
				VARIABLE,
				PARAMETER,
				FOR_VARIABLE,
				PATTERN_BIND,
			};
			Type type = UNDEFINED;
			union {
				ConstantNode *constant = nullptr;
				VariableNode *variable;
				ParameterNode *parameter;
				IdentifierNode *bind; // A for variable or a pattern bind.
			};
			StringName name;
			FunctionNode *source_function = nullptr;
			int32_t start_line = 0;
			int32_t end_line = 0;
			int32_t start_column = 0;
			int32_t end_column = 0;
			int32_t leftmost_column = 0;
			int32_t rightmost_column = 0;

			String get_name() const;
			DataType get_datatype() const;

			Local() {}
			Local(Type p_type, Node *p_node, const StringName &p_name, FunctionNode *p_source_function);
		};

		SuiteNode *parent_block = nullptr;
		Vector<Node *> statements;
		Local empty; // What failed lookups return.
		Vector<Local> locals;
		HashMap<StringName, int> locals_indices;
		FunctionNode *parent_function = nullptr;
		IfNode *parent_if = nullptr; // Set on an "if"'s true block.
		bool has_return = false;	 // Every path through the block returns.
		bool has_continue = false;
		bool is_in_loop = false;

		// This block and then its parent blocks.
		bool has_local(const StringName &p_name) const;
		const Local &get_local(const StringName &p_name) const;
		void add_local(const Local &p_local);
		void add_local(ConstantNode *p_constant, FunctionNode *p_source_function);
		void add_local(VariableNode *p_variable, FunctionNode *p_source_function);
		void add_local(ParameterNode *p_parameter, FunctionNode *p_source_function);

		SuiteNode() { type = SUITE; }
	};

	struct TernaryOpNode : public ExpressionNode {
		ExpressionNode *condition = nullptr;
		ExpressionNode *true_expr = nullptr;
		ExpressionNode *false_expr = nullptr;
		TernaryOpNode() { type = TERNARY_OP; }
	};

	struct TypeNode : public Node {
		Vector<IdentifierNode *> type_chain; // Empty for "void".
		Vector<TypeNode *> container_types;
		TypeNode() { type = Node::TYPE; }
	};

	struct TypeTestNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *test_type = nullptr;
		DataType test_datatype;
		TypeTestNode() { type = TYPE_TEST; }
	};

	struct UnaryOpNode : public ExpressionNode {
		enum OpType : int32_t {
			UNARY_PLUS,
			UNARY_MINUS,
			UNARY_COMPLEMENT,
			UNARY_NOT,
		};
		OpType operation = UNARY_PLUS;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *operand = nullptr;
		UnaryOpNode() { type = UNARY_OP; }
	};

	struct VariableNode : public AssignableNode {
		enum PropertyStyle : int32_t {
			PROP_NONE,
			PROP_INLINE, // Accessor bodies in the declaration's block.
			PROP_SETGET, // Accessors named by existing functions.
		};
		PropertyStyle property = PROP_NONE;
		union {
			FunctionNode *setter = nullptr;
			IdentifierNode *setter_pointer;
		};
		IdentifierNode *setter_parameter = nullptr;
		union {
			FunctionNode *getter = nullptr;
			IdentifierNode *getter_pointer;
		};
		bool exported = false;
		bool onready = false;
		PropertyInfo export_info;
		int32_t assignments = 0;
		bool is_static = false;
		VariableNode() { type = VARIABLE; }
	};

	struct WhileNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *loop = nullptr;
		WhileNode() { type = WHILE; }
	};

	// ---- Expression rule table ---------------------------------------------------------

	enum Precedence : int32_t {
		PREC_NONE,
		PREC_ASSIGNMENT,
		PREC_CAST,
		PREC_TERNARY,
		PREC_LOGIC_OR,
		PREC_LOGIC_AND,
		PREC_LOGIC_NOT,
		PREC_CONTENT_TEST,
		PREC_COMPARISON,
		PREC_BIT_OR,
		PREC_BIT_XOR,
		PREC_BIT_AND,
		PREC_BIT_SHIFT,
		PREC_ADDITION,
		PREC_FACTOR,
		PREC_SIGN,
		PREC_BIT_NOT,
		PREC_POWER,
		PREC_TYPE_TEST,
		PREC_AWAIT,
		PREC_CALL,
		PREC_ATTRIBUTE,
		PREC_SUBSCRIPT,
	};

	typedef ExpressionNode *(VXScriptParser::*ParseFunction)(ExpressionNode *p_previous_operand, bool p_can_assign);

	struct ParseRule {
		ParseFunction prefix = nullptr;
		ParseFunction infix = nullptr;
		Precedence precedence = PREC_NONE;
	};

	// ---- Parser state ------------------------------------------------------------------

	bool is_tool = false; // The script carries "@tool".
	String script_path;
	bool parse_body = true;	   // False: only the script's head is read.
	ClassNode *head = nullptr; // The script's own class; the root of the tree.
	List<ParserError> errors;

	// Parses source text. OK, or ERR_PARSE_ERROR with `errors` filled and the tree partial.
	Error parse(const String &p_source_code, const String &p_script_path, bool p_for_completion, bool p_parse_body = true);
	// Parses a compiled script's token buffer: OK, the buffer reader's error (nothing else
	// changes), or ERR_PARSE_ERROR.
	Error parse_binary(const Vector<uint8_t> &p_buffer, const String &p_script_path);
	// Frees the previous parse and returns to the state of a new parser.
	void clear();

	ClassNode *get_tree() const { return head; }
	bool is_tool_script() const { return is_tool; }
	const List<ParserError> &get_errors() const { return errors; }

	// Appends an error at the origin node's start, or at `previous` without one.
	void push_error(const String &p_message, const Node *p_origin = nullptr);

	// The class of this tree that a "::"-separated qualified name designates.
	ClassNode *find_class(const String &p_qualified_name) const;
	bool has_class(const ClassNode *p_class) const;

	// The shared registry, filled by the first parser constructed.
	static const HashMap<StringName, AnnotationInfo> &get_valid_annotations();
	static bool register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments = Vector<Variant>(), bool p_is_vararg = false);
	// The registered annotations' signatures, in registration order.
	static void get_annotation_list(List<MethodInfo> *r_annotations);
	// Empties the registry, for the module's shutdown: its names must not outlive the name
	// table. The next parser constructed fills it again.
	static void clear_annotation_registry();

	VXScriptParser();
	~VXScriptParser();
	VXScriptParser(const VXScriptParser &) = delete;
	VXScriptParser &operator=(const VXScriptParser &) = delete;

private:
	friend struct AnnotationNode;
	// The later stages work on the same tree: they set `current_class` while they apply
	// annotations, allocate nodes of their own and position them.
	friend class VXScriptAnalyzer;
	friend class VXScriptCompiler;

	static HashMap<StringName, AnnotationInfo> valid_annotations;
	static void _register_annotations();

	bool panic_mode = false;
	bool can_break = false;
	bool can_continue = false;
	bool in_lambda = false;		 // Any token may end a statement of a lambda body.
	bool lambda_ended = false;	 // A lambda body just ended inside an expression.
	bool depth_exceeded = false; // The rest of the script is being skipped.
	int nesting_depth = 0;
	List<bool> multiline_stack;
	Node *node_list = nullptr;				// Newest node first, linked through `next`.
	VXScriptTokenizer *tokenizer = nullptr; // Set only while an entry point runs.
	VXScriptTokenizer::Token previous;
	VXScriptTokenizer::Token current;
	ClassNode *current_class = nullptr;
	FunctionNode *current_function = nullptr;
	LambdaNode *current_lambda = nullptr;
	SuiteNode *current_suite = nullptr;
	List<AnnotationNode *> annotation_stack; // Oldest first.
	List<Node *> nodes_in_progress;			 // Nodes whose extents still grow.

	// Entry and bookkeeping (vxscript_parser.cpp).
	Error _run_parse();
	void free_nodes();
	template <typename T>
	T *alloc_node();
	void complete_extents(Node *p_node);
	void update_extents(Node *p_node);
	void reset_extents(Node *p_node, const VXScriptTokenizer::Token &p_token);
	void reset_extents(Node *p_node, const Node *p_from);
	VXScriptTokenizer::Token advance();
	bool check(VXScriptTokenizer::Token::Type p_token_type) const;
	bool match(VXScriptTokenizer::Token::Type p_token_type);
	bool consume(VXScriptTokenizer::Token::Type p_token_type, const String &p_error_message);
	bool is_at_end() const;
	bool is_statement_end_token() const;
	bool is_statement_end() const;
	void end_statement(const String &p_context);
	void synchronize();
	void push_multiline(bool p_state);
	void pop_multiline();
	// Counts one level of nesting; false (reported once, the rest skipped) past the limit.
	bool enter_nesting();
	void leave_nesting() { nesting_depth--; }
	static String debug_name(const VXScriptTokenizer::Token &p_token);

	// Script and classes (vxscript_parser_classes.cpp).
	void parse_program();
	void handle_standalone_annotation(AnnotationNode *p_annotation, bool p_at_class_level);
	void move_annotations_to_head();
	ClassNode *parse_class(bool p_is_static);
	void parse_class_name();
	void parse_extends();
	void parse_class_body(bool p_is_multiline);
	template <typename T>
	void parse_class_member(T *(VXScriptParser::*p_parse_function)(bool), AnnotationTarget p_target, const String &p_member_kind, bool p_is_static = false);
	static String canonical_script_path(const String &p_path);

	// Declarations (vxscript_parser_declarations.cpp).
	SignalNode *parse_signal(bool p_is_static);
	FunctionNode *parse_function(bool p_is_static);
	void parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type);
	ParameterNode *parse_parameter();
	VariableNode *parse_variable(bool p_is_static);
	VariableNode *parse_variable(bool p_is_static, bool p_allow_property);
	VariableNode *parse_property(VariableNode *p_variable, bool p_need_indent);
	void parse_property_getter(VariableNode *p_variable);
	void parse_property_setter(VariableNode *p_variable);
	ConstantNode *parse_constant(bool p_is_static);
	EnumNode *parse_enum(bool p_is_static);
	TypeNode *parse_type(bool p_allow_void = false);

	// Statements (vxscript_parser_statements.cpp).
	Node *parse_statement();
	SuiteNode *parse_suite(const String &p_context, SuiteNode *p_suite = nullptr, bool p_for_lambda = false);
	void declare_local(Node *p_statement);
	ReturnNode *parse_return();
	IfNode *parse_if(const String &p_token = "if");
	WhileNode *parse_while();
	ForNode *parse_for();
	BreakNode *parse_break();
	ContinueNode *parse_continue();
	AssertNode *parse_assert();
	MatchNode *parse_match();
	MatchBranchNode *parse_match_branch();
	PatternNode *parse_match_pattern(PatternNode *p_root_pattern = nullptr);
	void declare_binds(SuiteNode *p_suite, PatternNode *p_pattern);

	// Expressions (vxscript_parser_expressions.cpp, vxscript_parser_collections.cpp).
	static const ParseRule *get_rule(VXScriptTokenizer::Token::Type p_token_type);
	ExpressionNode *parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign = false);
	ExpressionNode *parse_expression(bool p_can_assign, bool p_stop_on_assign = false);
	IdentifierNode *parse_identifier();
	ExpressionNode *parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_self(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_array(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_call(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_await(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_invalid_token(ExpressionNode *p_previous_operand, bool p_can_assign);

	// Annotations (vxscript_parser_annotations.cpp).
	AnnotationNode *parse_annotation(uint32_t p_valid_targets);
	void clear_pending_annotations();
	bool validate_annotation_arguments(AnnotationNode *p_annotation);
	bool tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool no_op_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

	// Export annotations (vxscript_parser_exports.cpp).
	template <PropertyHint t_hint, Variant::Type t_type>
	bool export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	template <PropertyUsageFlags t_usage>
	bool export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	static void register_export_annotations();
};

template <typename T>
void VXScriptParser::ClassNode::add_member(T *p_member_node) {
	member_indices[p_member_node->identifier->name] = members.size();
	members.push_back(Member(p_member_node));
}

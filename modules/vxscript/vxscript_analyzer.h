#pragma once
// The static analyzer of the script language: resolves one parser's syntax tree in place.
//
// It builds no second tree. It writes data types, flags, folded constant values and
// converted annotation arguments into the parser's nodes, and appends every problem it
// finds to the parser's error list, then goes on with a Variant fallback so that one run
// reports as much as it can. The work on a class runs in three stages, always in order:
// inheritance (the base type), interface (every member's type) and bodies (functions,
// accessors, lambdas). Scripts that name each other are reached through the script cache,
// which raises another script's parser reference one stage at a time, so a script is
// analysed only as deep as someone asked. Every step marks its node when it starts (a flag,
// or a RESOLVING data type), so a step re-entered through a cycle returns at once or reports
// a cyclic reference.
//
// The operations are split by concern over several files: the driver and other scripts'
// classes (vxscript_analyzer.cpp), inheritance (vxscript_analyzer_inheritance.cpp), class
// interface and members (vxscript_analyzer_classes.cpp), bodies, functions and lambdas
// (vxscript_analyzer_bodies.cpp), annotations and assignable declarations
// (vxscript_analyzer_annotations.cpp), written types (vxscript_analyzer_types.cpp),
// compatibility and operator types (vxscript_analyzer_compat.cpp), value types and typed
// literals (vxscript_analyzer_values.cpp); expressions, identifiers, calls and statements
// in their own files.
//
// Threads: an analyzer runs on the thread that loads its script and takes no locks.

#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_parser.h"

#include "core/object/property_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

class VXScript;
class Script;

// The equality that typed collections rely on: same kind and the same type within it.
bool operator==(const VXScriptParser::DataType &p_left, const VXScriptParser::DataType &p_right);
bool operator!=(const VXScriptParser::DataType &p_left, const VXScriptParser::DataType &p_right);

class VXScriptAnalyzer : public VXScriptCacheAnalyzer {
public:
	typedef VXScriptParser::DataType DataType;
	typedef VXScriptParser::Node Node;
	typedef VXScriptParser::ExpressionNode ExpressionNode;
	typedef VXScriptParser::AnnotationNode AnnotationNode;
	typedef VXScriptParser::ArrayNode ArrayNode;
	typedef VXScriptParser::AssertNode AssertNode;
	typedef VXScriptParser::AssignableNode AssignableNode;
	typedef VXScriptParser::AssignmentNode AssignmentNode;
	typedef VXScriptParser::AwaitNode AwaitNode;
	typedef VXScriptParser::BinaryOpNode BinaryOpNode;
	typedef VXScriptParser::CallNode CallNode;
	typedef VXScriptParser::CastNode CastNode;
	typedef VXScriptParser::ClassNode ClassNode;
	typedef VXScriptParser::ConstantNode ConstantNode;
	typedef VXScriptParser::DictionaryNode DictionaryNode;
	typedef VXScriptParser::EnumNode EnumNode;
	typedef VXScriptParser::ForNode ForNode;
	typedef VXScriptParser::FunctionNode FunctionNode;
	typedef VXScriptParser::GetNodeNode GetNodeNode;
	typedef VXScriptParser::IdentifierNode IdentifierNode;
	typedef VXScriptParser::IfNode IfNode;
	typedef VXScriptParser::LambdaNode LambdaNode;
	typedef VXScriptParser::LiteralNode LiteralNode;
	typedef VXScriptParser::MatchNode MatchNode;
	typedef VXScriptParser::MatchBranchNode MatchBranchNode;
	typedef VXScriptParser::ParameterNode ParameterNode;
	typedef VXScriptParser::PatternNode PatternNode;
	typedef VXScriptParser::PreloadNode PreloadNode;
	typedef VXScriptParser::ReturnNode ReturnNode;
	typedef VXScriptParser::SelfNode SelfNode;
	typedef VXScriptParser::SignalNode SignalNode;
	typedef VXScriptParser::SubscriptNode SubscriptNode;
	typedef VXScriptParser::SuiteNode SuiteNode;
	typedef VXScriptParser::TernaryOpNode TernaryOpNode;
	typedef VXScriptParser::TypeNode TypeNode;
	typedef VXScriptParser::TypeTestNode TypeTestNode;
	typedef VXScriptParser::UnaryOpNode UnaryOpNode;
	typedef VXScriptParser::VariableNode VariableNode;
	typedef VXScriptParser::WhileNode WhileNode;

private:
	VXScriptParser *parser = nullptr; // Not owned.
	EnumNode *current_enum = nullptr; // Its values come first in identifier lookup.
	LambdaNode *current_lambda = nullptr;
	List<LambdaNode *> *pending_lambdas = nullptr; // Owned; made on first use.
	// For every class node asked about, the parser reference that owns it; null when none
	// was found, so the search is not repeated.
	HashMap<const ClassNode *, Ref<VXScriptParserRef>> external_class_parser_cache;
	bool static_context = false; // Inside a static function, static variable or their lambdas.
	// The other scripts this one reached, by path, in the order they were reached. The
	// parser keeps no such table, so its analyzer does.
	HashMap<String, Ref<VXScriptParserRef>> depended_parsers;

	// The cache's factory: makes this analyzer for a parser reference.
	static VXScriptCacheAnalyzer *_create_for_cache(VXScriptParser *p_parser, VXScriptParserRef *p_ref);

public:
	// ---- Driver and stages (vxscript_analyzer.cpp) -----------------------------------

	// The whole analysis: OK, ERR_PARSE_ERROR, or the code of raising another script.
	Error analyze();
	Error resolve_inheritance();
	Error resolve_interface();
	Error resolve_body();

	// The cache's stages.
	Error solve_inheritance() override { return resolve_inheritance(); }
	Error solve_interface() override { return resolve_interface(); }
	Error solve_bodies() override { return resolve_body(); }

	// Makes the script cache use this analyzer for the scripts it raises.
	static void install_cache_factory();
	// The analyzer of another script's reference (made on first use); null when the cache
	// makes analyzers of another kind.
	static VXScriptAnalyzer *get_analyzer_of(const Ref<VXScriptParserRef> &p_ref);

	VXScriptParser *get_parser() const { return parser; }

	// The reference of another script this one depends on, made through the cache on first
	// use; null when the script cannot be had.
	Ref<VXScriptParserRef> get_depended_parser_for(const String &p_path);
	const HashMap<String, Ref<VXScriptParserRef>> &get_depended_parsers() const { return depended_parsers; }

	// Appends a script error at the node. The analyzer issues no warnings.
	void push_error(const String &p_message, const Node *p_origin);

	explicit VXScriptAnalyzer(VXScriptParser *p_parser);
	~VXScriptAnalyzer() override;
	VXScriptAnalyzer(const VXScriptAnalyzer &) = delete;
	VXScriptAnalyzer &operator=(const VXScriptAnalyzer &) = delete;

	// ---- Every resolve/reduce step (public for the compiler, the editor and tests) ---

	// Inheritance and other scripts' classes (vxscript_analyzer.cpp).
	Error resolve_class_inheritance(ClassNode *p_class, bool p_recursive);
	Error resolve_class_inheritance(ClassNode *p_class, const Node *p_source = nullptr);
	// The steps of one class of this parser: its name checks, its base, a named base.
	void check_class_name_hides(ClassNode *p_class);
	Error resolve_own_class_inheritance(ClassNode *p_class);
	Error find_class_base(ClassNode *p_class, DataType &r_base);
	Error find_named_base(ClassNode *p_class, IdentifierNode *p_id, DataType &r_base);
	// The head class of the script at p_path as a base, once its inheritance is resolved;
	// p_unparsed_message is reported when the script cannot be parsed, and p_base_name names
	// the base when its own inheritance fails.
	Error base_from_script(const String &p_path, const String &p_unparsed_message, const String &p_base_name, const Node *p_origin, DataType &r_base);
	Ref<VXScriptParserRef> find_external_parser_for_class(const ClassNode *p_class, const ClassNode *p_from_class, const String &p_context, const Node *p_source);
	Ref<VXScriptParserRef> find_external_parser_via_ref(const ClassNode *p_class, const Ref<VXScriptParserRef> &p_ref);
	Ref<VXScriptParserRef> find_external_parser_in_parser(const ClassNode *p_class, VXScriptParser *p_parser);
	void get_class_node_current_scope_classes(ClassNode *p_node, List<ClassNode *> *p_list, const Node *p_source);
	static bool class_exists(const StringName &p_class);
	// The built-in value type of a name (every type but Nil and Object), VARIANT_MAX when
	// the name is none.
	static Variant::Type get_builtin_type(const StringName &p_type);

	// Class interface and members (vxscript_analyzer_classes.cpp).
	void resolve_class_interface(ClassNode *p_class, bool p_recursive);
	void resolve_class_interface(ClassNode *p_class, const Node *p_source = nullptr);
	void resolve_class_member(ClassNode *p_class, int p_index, const Node *p_source = nullptr);
	void resolve_class_member(ClassNode *p_class, const StringName &p_name, const Node *p_source = nullptr);
	enum ExternalStep {
		EXTERNAL_INTERFACE,
		EXTERNAL_BODY,
	};
	// Asks the analyzer of the script that owns the class to run the step, and summarises
	// its errors here.
	void resolve_external_class_step(ClassNode *p_class, const Ref<VXScriptParserRef> &p_ref, const Node *p_source, ExternalStep p_step);
	void resolve_external_member(ClassNode *p_class, int p_index, const Ref<VXScriptParserRef> &p_ref, const Node *p_source);
	void resolve_own_member(ClassNode *p_class, int p_index, const Node *p_source);
	void mark_member_resolving(ClassNode *p_class, Node *p_node, IdentifierNode *p_identifier);
	void apply_member_annotations(Node *p_node, ClassNode *p_class, bool p_skip_warning_ignore);
	void resolve_signal(SignalNode *p_signal);
	void resolve_enum(ClassNode *p_class, EnumNode *p_enum);
	void resolve_enum_value(ClassNode *p_class, EnumNode::Value &r_value);
	// Folds an enum value's written expression; false, reported, when it is no int constant.
	bool reduce_enum_custom_value(EnumNode::Value &r_value);
	void cache_member_type_parsers(ClassNode *p_class, const ClassNode::Member &p_member, const Node *p_source);
	Error check_class_member_name_conflict(const ClassNode *p_class, const StringName &p_member_name, const Node *p_member_node);
	Error check_native_member_name_conflict(const StringName &p_member_name, const Node *p_member_node, const StringName &p_native_type_string);
	static DataType make_class_enum_type(const StringName &p_enum_name, const ClassNode *p_class, const String &p_script_path, bool p_meta = true);

	// Bodies, functions and lambdas (vxscript_analyzer_bodies.cpp).
	void resolve_class_body(ClassNode *p_class, bool p_recursive);
	void resolve_class_body(ClassNode *p_class, const Node *p_source = nullptr);
	void resolve_function_signature(FunctionNode *p_function, const Node *p_source = nullptr, bool p_is_lambda = false);
	void resolve_function_body(FunctionNode *p_function, bool p_is_lambda = false);
	void resolve_pending_lambda_bodies();
	// Queues a lambda whose signature is resolved; its body waits for the next drain.
	void add_pending_lambda(LambdaNode *p_lambda);
	void check_property_accessors(ClassNode *p_class, VariableNode *p_variable);
	// A lambda receives its captured values first, then its declared parameters.
	void convert_captures_to_parameters(LambdaNode *p_lambda);

	// Annotations and assignable declarations (vxscript_analyzer_annotations.cpp).
	void resolve_annotation(AnnotationNode *p_annotation);
	void resolve_assignable(AssignableNode *p_assignable, const char *p_kind);

	// Type specifiers and type builders (vxscript_analyzer_types.cpp).
	DataType resolve_datatype(TypeNode *p_type);
	// The pieces of one type chain's lookup; false means the fallback (already reported).
	bool check_container_count(TypeNode *p_type, const DataType &p_result);
	bool resolve_autoload_type(const StringName &p_name, TypeNode *p_type, DataType &r_type);
	bool resolve_type_in_scope(const StringName &p_name, TypeNode *p_type, DataType &r_type);
	bool resolve_nested_type_names(TypeNode *p_type, DataType &r_type);
	// The type of the script a constant holds: false when it holds none; r_failed when its
	// parse failed (reported).
	bool type_from_constant_script(const Variant &p_value, const Node *p_error_node, DataType &r_type, bool &r_failed);
	// The class type of the head of the script at the path, raised to its inheritance.
	bool head_type_of(const String &p_path, DataType &r_type);
	static DataType type_from_metatype(const DataType &p_meta_type);
	static DataType make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta);
	static DataType make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta);
	static DataType make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta);
	static DataType make_global_enum_type(const StringName &p_enum_name, const StringName &p_base, bool p_meta);
	static DataType make_script_meta_type(const Ref<Script> &p_script);
	Ref<VXScript> get_depended_shallow_script(const String &p_path, Error &r_error);

	// Compatibility and operator types (vxscript_analyzer_compat.cpp).
	bool check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion = false, const Node *p_source_node = nullptr);
	DataType get_operation_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid, const Node *p_source);
	DataType get_operation_type(Variant::Operator p_operation, const DataType &p_a, bool &r_valid, const Node *p_source);
	void forget_inferred_source_type(ExpressionNode *p_expression);

	// Value types, typed literals and constant collections (vxscript_analyzer_values.cpp).
	DataType type_from_property(const PropertyInfo &p_property, bool p_is_arg = false, bool p_is_readonly = false) const;
	DataType type_from_variant(const Variant &p_value, const Node *p_source);
	DataType type_from_vxscript(const Ref<VXScript> &p_script, const DataType &p_start, const Node *p_source);
	// The element type a typed collection value carries; UNRESOLVED when it is untyped.
	DataType element_type_of(const Variant &p_script, const StringName &p_class_name, uint32_t p_builtin);
	// Converts a constant element and tells whether a hard element fits the expected type.
	bool literal_element_fits(ExpressionNode *p_element, const DataType &p_expected);
	// The arguments that type a collection after an element type; false (reported) when
	// the element's script cannot be had.
	bool element_type_args(const DataType &p_type, const Node *p_source, uint32_t &r_builtin, StringName &r_class, Variant &r_script);
	void update_const_expression_builtin_type(ExpressionNode *p_expression, const DataType &p_type, const char *p_usage, bool p_is_cast = false);
	void update_array_literal_element_type(ArrayNode *p_array, const DataType &p_element_type);
	void update_dictionary_literal_element_type(DictionaryNode *p_dictionary, const DataType &p_key_element_type, const DataType &p_value_element_type);
	Variant make_expression_reduced_value(ExpressionNode *p_expression, bool &r_is_reduced);
	Array create_typed_array(const DataType &p_element_type, const Node *p_source);
	Dictionary create_typed_dictionary(const DataType &p_key_type, const DataType &p_value_type, const Node *p_source);

	// Expressions and operators.
	void reduce_expression(ExpressionNode *p_expression, bool p_is_root = false);
	void reduce_array(ArrayNode *p_array);
	void reduce_await(AwaitNode *p_await);
	void reduce_binary_op(BinaryOpNode *p_binary_op);
	void reduce_dictionary(DictionaryNode *p_dictionary);
	void reduce_literal(LiteralNode *p_literal);
	void reduce_self(SelfNode *p_self);
	void reduce_ternary_op(TernaryOpNode *p_ternary_op, bool p_is_root = false);
	void reduce_unary_op(UnaryOpNode *p_unary_op);
	// Marks the lambda under resolution and every lambda enclosing it as using self.
	void mark_lambda_use_self();

	// Identifiers.
	void reduce_identifier(IdentifierNode *p_identifier, bool p_can_be_builtin = false);
	// A null base means the instance type of the current class.
	void reduce_identifier_from_base(IdentifierNode *p_identifier, DataType *p_base = nullptr);
	void reduce_identifier_from_base_set_class(IdentifierNode *p_identifier, DataType p_identifier_datatype);
	DataType make_global_class_meta_type(const StringName &p_class_name, const Node *p_source);
	static DataType make_callable_type(const MethodInfo &p_info);
	static DataType make_signal_type(const MethodInfo &p_info);

	// Subscripts, get-node shorthand, preload and lambdas.
	void reduce_subscript(SubscriptNode *p_subscript, bool p_can_be_pseudo_type = false);
	void reduce_get_node(GetNodeNode *p_get_node);
	void reduce_preload(PreloadNode *p_preload);
	void reduce_lambda(LambdaNode *p_lambda);

	// Assignments, casts and type tests.
	void reduce_assignment(AssignmentNode *p_assignment);
	void reduce_cast(CastNode *p_cast);
	void reduce_type_test(TypeTestNode *p_type_test);

	// Calls and signatures.
	void reduce_call(CallNode *p_call, bool p_is_await = false, bool p_is_root = false);
	bool get_function_signature(const Node *p_source, bool p_is_constructor, DataType p_base_type, const StringName &p_function_name, DataType &r_return_type, List<DataType> &r_parameters_types, int &r_default_arg_count, uint32_t &r_method_flags, StringName *r_native_class = nullptr);
	bool get_signature_from_method_info(const MethodInfo &p_method_info, DataType &r_return_type, List<DataType> &r_parameters_types, int &r_default_arg_count, uint32_t &r_method_flags);
	static MethodInfo info_from_utility_func(const StringName &p_function);
	void validate_call_arguments(const MethodInfo &p_method, CallNode *p_call);
	void validate_call_arguments(const List<DataType> &p_parameters, int p_default_args_count, bool p_is_vararg, CallNode *p_call);
	static DataType make_builtin_meta_type(Variant::Type p_type);
	static DataType make_native_meta_type(const StringName &p_class_name);

	// Statements.
	void resolve_node(Node *p_node, bool p_is_root = true);
	void resolve_suite(SuiteNode *p_suite);
	void resolve_if(IfNode *p_if);
	void resolve_while(WhileNode *p_while);
	void resolve_for(ForNode *p_for);
	void resolve_match(MatchNode *p_match);
	void resolve_match_branch(MatchBranchNode *p_match_branch, ExpressionNode *p_match_test);
	void resolve_match_pattern(PatternNode *p_match_pattern, ExpressionNode *p_match_test);
	void resolve_return(ReturnNode *p_return);
	void resolve_assert(AssertNode *p_assert);
	void update_suite_type(Node *p_suite, Node *p_statement);
};

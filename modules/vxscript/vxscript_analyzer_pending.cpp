// Placeholders for the analyzer steps that reduce expressions, identifiers, calls and
// statements. Each leaves its node with a weak Variant type, so the class, member and type
// steps can already run over whole scripts; the real steps replace these one by one, and
// this file goes when the last one has.

#include "modules/vxscript/vxscript_analyzer.h"

typedef VXScriptParser::DataType PendingDataType;

void VXScriptAnalyzer::reduce_expression(ExpressionNode *p_expression, bool) {
	if (p_expression == nullptr || p_expression->reduced) {
		return;
	}
	p_expression->reduced = true;
	if (p_expression->type == Node::LITERAL) {
		reduce_literal(static_cast<LiteralNode *>(p_expression));
	}
	if (!p_expression->get_datatype().is_set()) {
		p_expression->set_datatype(PendingDataType::make_variant());
	}
}

void VXScriptAnalyzer::reduce_literal(LiteralNode *p_literal) {
	p_literal->reduced_value = p_literal->value;
	p_literal->is_constant = true;
	p_literal->set_datatype(type_from_variant(p_literal->reduced_value, p_literal));
}

void VXScriptAnalyzer::reduce_array(ArrayNode *) {}
void VXScriptAnalyzer::reduce_await(AwaitNode *) {}
void VXScriptAnalyzer::reduce_binary_op(BinaryOpNode *) {}
void VXScriptAnalyzer::reduce_dictionary(DictionaryNode *) {}
void VXScriptAnalyzer::reduce_self(SelfNode *) {}
void VXScriptAnalyzer::reduce_ternary_op(TernaryOpNode *, bool) {}
void VXScriptAnalyzer::reduce_unary_op(UnaryOpNode *) {}
void VXScriptAnalyzer::mark_lambda_use_self() {}

void VXScriptAnalyzer::reduce_identifier(IdentifierNode *, bool) {}
void VXScriptAnalyzer::reduce_identifier_from_base(IdentifierNode *, DataType *) {}
void VXScriptAnalyzer::reduce_identifier_from_base_set_class(IdentifierNode *, DataType) {}
PendingDataType VXScriptAnalyzer::make_global_class_meta_type(const StringName &, const Node *) {
	return PendingDataType::make_variant();
}
PendingDataType VXScriptAnalyzer::make_callable_type(const MethodInfo &) {
	return PendingDataType::make_variant();
}
PendingDataType VXScriptAnalyzer::make_signal_type(const MethodInfo &) {
	return PendingDataType::make_variant();
}

void VXScriptAnalyzer::reduce_subscript(SubscriptNode *, bool) {}
void VXScriptAnalyzer::reduce_get_node(GetNodeNode *) {}
void VXScriptAnalyzer::reduce_preload(PreloadNode *) {}
void VXScriptAnalyzer::reduce_lambda(LambdaNode *) {}

void VXScriptAnalyzer::reduce_assignment(AssignmentNode *) {}
void VXScriptAnalyzer::reduce_cast(CastNode *) {}
void VXScriptAnalyzer::reduce_type_test(TypeTestNode *) {}

void VXScriptAnalyzer::reduce_call(CallNode *, bool, bool) {}
bool VXScriptAnalyzer::get_function_signature(const Node *, bool, DataType, const StringName &, DataType &, List<DataType> &, int &, uint32_t &, StringName *) {
	return false;
}
bool VXScriptAnalyzer::get_signature_from_method_info(const MethodInfo &, DataType &, List<DataType> &, int &, uint32_t &) {
	return true;
}
MethodInfo VXScriptAnalyzer::info_from_utility_func(const StringName &) {
	return MethodInfo();
}
void VXScriptAnalyzer::validate_call_arguments(const MethodInfo &, CallNode *) {}
void VXScriptAnalyzer::validate_call_arguments(const List<DataType> &, int, bool, CallNode *) {}
PendingDataType VXScriptAnalyzer::make_builtin_meta_type(Variant::Type) {
	return PendingDataType::make_variant();
}
PendingDataType VXScriptAnalyzer::make_native_meta_type(const StringName &) {
	return PendingDataType::make_variant();
}

void VXScriptAnalyzer::resolve_node(Node *, bool) {}
void VXScriptAnalyzer::resolve_suite(SuiteNode *) {}
void VXScriptAnalyzer::resolve_if(IfNode *) {}
void VXScriptAnalyzer::resolve_while(WhileNode *) {}
void VXScriptAnalyzer::resolve_for(ForNode *) {}
void VXScriptAnalyzer::resolve_match(MatchNode *) {}
void VXScriptAnalyzer::resolve_match_branch(MatchBranchNode *, ExpressionNode *) {}
void VXScriptAnalyzer::resolve_match_pattern(PatternNode *, ExpressionNode *) {}
void VXScriptAnalyzer::resolve_return(ReturnNode *) {}
void VXScriptAnalyzer::resolve_assert(AssertNode *) {}
void VXScriptAnalyzer::update_suite_type(Node *, Node *) {}

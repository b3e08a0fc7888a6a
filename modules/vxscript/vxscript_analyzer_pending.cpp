// Placeholders for the analyzer steps that reduce expressions, identifiers, calls and
// statements. Each leaves its node with a weak Variant type, so the class, member and type
// steps can already run over whole scripts; the real steps replace these one by one, and
// this file goes when the last one has.

#include "modules/vxscript/vxscript_analyzer.h"

typedef VXScriptParser::DataType PendingDataType;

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

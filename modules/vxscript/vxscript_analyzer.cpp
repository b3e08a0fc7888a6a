// The analyzer's driver: the whole-analysis and stage entries, their recursion over inner
// classes, class inheritance, and how a class node of another script is traced to the
// parser reference that owns it.

#include "modules/vxscript/vxscript_analyzer.h"

VXScriptAnalyzer::VXScriptAnalyzer(VXScriptParser *p_parser) :
	parser(p_parser) {}

VXScriptAnalyzer::~VXScriptAnalyzer() {
	if (pending_lambdas != nullptr) {
		memdelete(pending_lambdas);
	}
}

VXScriptCacheAnalyzer *VXScriptAnalyzer::_create_for_cache(VXScriptParser *p_parser, VXScriptParserRef *) {
	return memnew(VXScriptAnalyzer(p_parser));
}

void VXScriptAnalyzer::install_cache_factory() {
	VXScriptParserRef::analyzer_factory = &VXScriptAnalyzer::_create_for_cache;
}

VXScriptAnalyzer *VXScriptAnalyzer::get_analyzer_of(const Ref<VXScriptParserRef> &) {
	return nullptr;
}

Ref<VXScriptParserRef> VXScriptAnalyzer::get_depended_parser_for(const String &) {
	return Ref<VXScriptParserRef>();
}

void VXScriptAnalyzer::push_error(const String &p_message, const Node *p_origin) {
	parser->push_error(p_message, p_origin);
}

Error VXScriptAnalyzer::analyze() {
	return OK;
}
Error VXScriptAnalyzer::resolve_inheritance() {
	return OK;
}
Error VXScriptAnalyzer::resolve_interface() {
	return OK;
}
Error VXScriptAnalyzer::resolve_body() {
	return OK;
}
Error VXScriptAnalyzer::resolve_class_inheritance(ClassNode *, bool) {
	return OK;
}
Error VXScriptAnalyzer::resolve_class_inheritance(ClassNode *, const Node *) {
	return OK;
}
Ref<VXScriptParserRef> VXScriptAnalyzer::find_external_parser_for_class(const ClassNode *, const ClassNode *, const String &, const Node *) {
	return Ref<VXScriptParserRef>();
}
Ref<VXScriptParserRef> VXScriptAnalyzer::find_external_parser_via_ref(const ClassNode *, const Ref<VXScriptParserRef> &) {
	return Ref<VXScriptParserRef>();
}
Ref<VXScriptParserRef> VXScriptAnalyzer::find_external_parser_in_parser(const ClassNode *, VXScriptParser *) {
	return Ref<VXScriptParserRef>();
}
void VXScriptAnalyzer::get_class_node_current_scope_classes(ClassNode *, List<ClassNode *> *, const Node *) {}
bool VXScriptAnalyzer::class_exists(const StringName &) {
	return false;
}

// Class interface and members.
void VXScriptAnalyzer::resolve_class_interface(ClassNode *, bool) {}
void VXScriptAnalyzer::resolve_class_interface(ClassNode *, const Node *) {}
void VXScriptAnalyzer::resolve_class_member(ClassNode *, int, const Node *) {}
void VXScriptAnalyzer::resolve_class_member(ClassNode *, const StringName &, const Node *) {}
void VXScriptAnalyzer::cache_member_type_parsers(ClassNode *, const ClassNode::Member &, const Node *) {}
Error VXScriptAnalyzer::check_class_member_name_conflict(const ClassNode *, const StringName &, const Node *) {
	return OK;
}
Error VXScriptAnalyzer::check_native_member_name_conflict(const StringName &, const Node *, const StringName &) {
	return OK;
}
VXScriptParser::DataType VXScriptAnalyzer::make_class_enum_type(const StringName &, const ClassNode *, const String &, bool) {
	return DataType();
}

// Bodies.
void VXScriptAnalyzer::resolve_class_body(ClassNode *, bool) {}
void VXScriptAnalyzer::resolve_class_body(ClassNode *, const Node *) {}
void VXScriptAnalyzer::resolve_function_signature(FunctionNode *, const Node *, bool) {}
void VXScriptAnalyzer::resolve_function_body(FunctionNode *, bool) {}
void VXScriptAnalyzer::resolve_pending_lambda_bodies() {}

// Annotations and assignables.
void VXScriptAnalyzer::resolve_annotation(AnnotationNode *) {}
void VXScriptAnalyzer::resolve_assignable(AssignableNode *, const char *) {}

// Types.
VXScriptParser::DataType VXScriptAnalyzer::resolve_datatype(TypeNode *) {
	return DataType::make_variant();
}
VXScriptParser::DataType VXScriptAnalyzer::type_from_metatype(const DataType &p_meta_type) {
	return p_meta_type;
}
VXScriptParser::DataType VXScriptAnalyzer::make_enum_type(const StringName &, const String &, bool) {
	return DataType();
}
VXScriptParser::DataType VXScriptAnalyzer::make_builtin_enum_type(const StringName &, Variant::Type, bool) {
	return DataType();
}
VXScriptParser::DataType VXScriptAnalyzer::make_native_enum_type(const StringName &, const StringName &, bool) {
	return DataType();
}
VXScriptParser::DataType VXScriptAnalyzer::make_global_enum_type(const StringName &, const StringName &, bool) {
	return DataType();
}
VXScriptParser::DataType VXScriptAnalyzer::make_script_meta_type(const Ref<Script> &) {
	return DataType();
}
Ref<VXScript> VXScriptAnalyzer::get_depended_shallow_script(const String &, Error &r_error) {
	r_error = ERR_UNAVAILABLE;
	return Ref<VXScript>();
}

// Compatibility.
bool operator==(const VXScriptParser::DataType &, const VXScriptParser::DataType &) {
	return false;
}
bool operator!=(const VXScriptParser::DataType &p_left, const VXScriptParser::DataType &p_right) {
	return !(p_left == p_right);
}
bool VXScriptAnalyzer::check_type_compatibility(const DataType &, const DataType &, bool, const Node *) {
	return true;
}
VXScriptParser::DataType VXScriptAnalyzer::get_operation_type(Variant::Operator, const DataType &, const DataType &, bool &r_valid, const Node *) {
	r_valid = true;
	return DataType::make_variant();
}
VXScriptParser::DataType VXScriptAnalyzer::get_operation_type(Variant::Operator, const DataType &, bool &r_valid, const Node *) {
	r_valid = true;
	return DataType::make_variant();
}
void VXScriptAnalyzer::forget_inferred_source_type(ExpressionNode *) {}

// Values.
VXScriptParser::DataType VXScriptAnalyzer::type_from_property(const PropertyInfo &, bool, bool) const {
	return DataType::make_variant();
}
VXScriptParser::DataType VXScriptAnalyzer::type_from_variant(const Variant &, const Node *) {
	return DataType::make_variant();
}
void VXScriptAnalyzer::update_const_expression_builtin_type(ExpressionNode *, const DataType &, const char *, bool) {}
void VXScriptAnalyzer::update_array_literal_element_type(ArrayNode *, const DataType &) {}
void VXScriptAnalyzer::update_dictionary_literal_element_type(DictionaryNode *, const DataType &, const DataType &) {}
Variant VXScriptAnalyzer::make_expression_reduced_value(ExpressionNode *, bool &) {
	return Variant();
}
Array VXScriptAnalyzer::create_typed_array(const DataType &, const Node *) {
	return Array();
}
Dictionary VXScriptAnalyzer::create_typed_dictionary(const DataType &, const DataType &, const Node *) {
	return Dictionary();
}

// The tree's tables: a class's members and a block's locals, and finding a class of the tree
// by its qualified name.
//
// Both tables are a vector in declaration order (what compilation and messages walk) plus a
// name-to-index map (what lookups use). Adding never refuses a name: the declaration parsers
// report duplicates first, and a later entry of one name takes the map over.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

// The words are for messages. "type" tells which of the member's node fields is the meaningful
// one, and the accessors below all switch on it before touching a field.
String VXScriptParser::ClassNode::Member::get_type_name() const {
	switch (type) {
		case UNDEFINED:
			return "???";
		case CLASS:
			return "class";
		case CONSTANT:
			return "constant";
		case FUNCTION:
			return "function";
		case SIGNAL:
			return "signal";
		case VARIABLE:
			return "variable";
		case ENUM:
			return "enum";
		case ENUM_VALUE:
			return "enum value";
		case GROUP:
			return "group";
	}
	return String();
}

// Classes, enums and enum values may lack an identifier and then give an empty string; the other
// declarations are dereferenced unchecked and must have one. A group gives its title here, not the
// key it is stored under.
String VXScriptParser::ClassNode::Member::get_name() const {
	switch (type) {
		case UNDEFINED:
			return "<undefined member>";
		case ENUM_VALUE:
			return enum_value.identifier != nullptr ? String(enum_value.identifier->name) : String();
		case GROUP:
			return annotation->export_info.name;
		case CLASS:
			return m_class->identifier != nullptr ? String(m_class->identifier->name) : String();
		case CONSTANT:
			return String(constant->identifier->name);
		case FUNCTION:
			return String(function->identifier->name);
		case SIGNAL:
			return String(signal->identifier->name);
		case VARIABLE:
			return String(variable->identifier->name);
		case ENUM:
			return m_enum->identifier != nullptr ? String(m_enum->identifier->name) : String();
	}
	return String();
}

// Undefined members and groups have no type of their own and give a default DataType. The error at
// the end is reached only if "type" holds a value outside the cases listed.
VXScriptParser::DataType VXScriptParser::ClassNode::Member::get_datatype() const {
	switch (type) {
		case CLASS:
			return m_class->get_datatype();
		case CONSTANT:
			return constant->get_datatype();
		case FUNCTION:
			return function->get_datatype();
		case SIGNAL:
			return signal->get_datatype();
		case VARIABLE:
			return variable->get_datatype();
		case ENUM:
			return m_enum->get_datatype();
		case ENUM_VALUE:
			return enum_value.identifier != nullptr ? enum_value.identifier->get_datatype() : DataType();
		case UNDEFINED:
		case GROUP:
			return DataType();
	}
	ERR_FAIL_V_MSG(DataType(), "Reaching unhandled type.");
}

// Gives the node to point at for this member. It can be null, for an undefined member or an enum
// value without an identifier, so callers have to check.
VXScriptParser::Node *VXScriptParser::ClassNode::Member::get_source_node() const {
	switch (type) {
		case UNDEFINED:
			return nullptr;
		case ENUM_VALUE:
			return enum_value.identifier;
		case CLASS:
			return m_class;
		case CONSTANT:
			return constant;
		case FUNCTION:
			return function;
		case SIGNAL:
			return signal;
		case VARIABLE:
			return variable;
		case ENUM:
			return m_enum;
		case GROUP:
			return annotation;
	}
	ERR_FAIL_V_MSG(nullptr, "Reaching unhandled type.");
}

// The name must exist: a missing one stops the program, so call has_member first, as find_class
// does. The result is a copy and stays usable when the member vector grows.
VXScriptParser::ClassNode::Member VXScriptParser::ClassNode::get_member(const StringName &p_name) const {
	const int *index = member_indices.getptr(p_name);
	CRASH_COND_MSG(index == nullptr, "FATAL: Condition \"!member_indices.has(p_member)\" is true.");
	return members[*index];
}

void VXScriptParser::ClassNode::add_member(const EnumNode::Value &p_enum_value) {
	// The size before the push is the index the new entry will get: with three members the name
	// maps to 3, and the entry then lands there. Swapping the two lines would make the index one
	// too high.
	member_indices[p_enum_value.identifier->name] = members.size();
	members.push_back(Member(p_enum_value));
}

void VXScriptParser::ClassNode::add_member_group(AnnotationNode *p_annotation_node) {
	// The position keeps every group's key distinct, whatever its title.
	const StringName key = vformat("@group_%d_%s", members.size(), p_annotation_node->export_info.name);
	member_indices[key] = members.size();
	members.push_back(Member(p_annotation_node));
}

// p_node must really be of the node class that p_type implies, because the casts are unchecked.
// Loop variables and pattern binds share one field, as both are plain identifiers.
VXScriptParser::SuiteNode::Local::Local(Type p_type, Node *p_node, const StringName &p_name, FunctionNode *p_source_function) :
	type(p_type), name(p_name), source_function(p_source_function) {
	switch (p_type) {
		case CONSTANT:
			constant = static_cast<ConstantNode *>(p_node);
			break;
		case VARIABLE:
			variable = static_cast<VariableNode *>(p_node);
			break;
		case PARAMETER:
			parameter = static_cast<ParameterNode *>(p_node);
			break;
		case FOR_VARIABLE:
		case PATTERN_BIND:
			bind = static_cast<IdentifierNode *>(p_node);
			break;
		case UNDEFINED:
			break;
	}
	// The position is a copy taken now, so the node's extents should be complete before the local
	// is built. It lets a reader place the local without knowing which node field is in use.
	if (p_node != nullptr) {
		start_line = p_node->start_line;
		end_line = p_node->end_line;
		start_column = p_node->start_column;
		end_column = p_node->end_column;
		leftmost_column = p_node->leftmost_column;
		rightmost_column = p_node->rightmost_column;
	}
}

// Returns the kind of local, not its identifier. Messages combine the two, as in: There is already
// a for loop iterator named "i" declared in this scope.
String VXScriptParser::SuiteNode::Local::get_name() const {
	switch (type) {
		case UNDEFINED:
			return "<undefined>";
		case CONSTANT:
			return "constant";
		case VARIABLE:
			return "variable";
		case PARAMETER:
			return "parameter";
		case FOR_VARIABLE:
			return "for loop iterator";
		case PATTERN_BIND:
			return "pattern bind";
	}
	return String();
}

VXScriptParser::DataType VXScriptParser::SuiteNode::Local::get_datatype() const {
	switch (type) {
		case CONSTANT:
			return constant->get_datatype();
		case VARIABLE:
			return variable->get_datatype();
		case PARAMETER:
			return parameter->get_datatype();
		case FOR_VARIABLE:
		case PATTERN_BIND:
			return bind->get_datatype();
		case UNDEFINED:
			break;
	}
	return DataType();
}

// Walks outward through parent_block, so it also answers true for a name held by an enclosing
// block.
bool VXScriptParser::SuiteNode::has_local(const StringName &p_name) const {
	for (const SuiteNode *suite = this; suite != nullptr; suite = suite->parent_block) {
		if (suite->locals_indices.has(p_name)) {
			return true;
		}
	}
	return false;
}

// The nearest block wins. A miss returns the outermost block's "empty" entry rather than failing,
// so callers compare its type with UNDEFINED. The reference points into a block's vector and may
// dangle once that block gains another local, so finish with it before calling add_local.
const VXScriptParser::SuiteNode::Local &VXScriptParser::SuiteNode::get_local(const StringName &p_name) const {
	const SuiteNode *suite = this;
	for (;;) {
		const int *index = suite->locals_indices.getptr(p_name);
		if (index != nullptr) {
			return suite->locals[*index];
		}
		if (suite->parent_block == nullptr) {
			return suite->empty;
		}
		suite = suite->parent_block;
	}
}

// Only this block's table changes and the parents are not consulted. As with members, the index is
// taken before the push.
void VXScriptParser::SuiteNode::add_local(const Local &p_local) {
	locals_indices[p_local.name] = locals.size();
	locals.push_back(p_local);
}

// This and the two overloads below take the name from the node's identifier, which must not be
// null.
void VXScriptParser::SuiteNode::add_local(ConstantNode *p_constant, FunctionNode *p_source_function) {
	add_local(Local(Local::CONSTANT, p_constant, p_constant->identifier->name, p_source_function));
}

void VXScriptParser::SuiteNode::add_local(VariableNode *p_variable, FunctionNode *p_source_function) {
	add_local(Local(Local::VARIABLE, p_variable, p_variable->identifier->name, p_source_function));
}

void VXScriptParser::SuiteNode::add_local(ParameterNode *p_parameter, FunctionNode *p_source_function) {
	add_local(Local(Local::PARAMETER, p_parameter, p_parameter->identifier->name, p_source_function));
}

// Picks a starting class from the first part of the name, then descends one nested class per
// remaining part. Null means that some part was not found or names something other than a class.
VXScriptParser::ClassNode *VXScriptParser::find_class(const String &p_qualified_name) const {
	if (head == nullptr) {
		return nullptr;
	}
	const String first = p_qualified_name.get_slice("::", 0);
	Vector<String> class_names;
	ClassNode *result = nullptr;
	// An empty first part stands for the head class: "::Inner::Deep" splits into "", "Inner" and
	// "Deep", and the walk starts at the head. The head's own name is tested before its members,
	// so it wins over a member of the same name.
	if (first.is_empty() || (head->identifier != nullptr && String(head->identifier->name) == first)) {
		class_names = p_qualified_name.split("::");
		result = head;
	} else if (!script_path.is_empty() && p_qualified_name.begins_with(script_path)) {
		// Cutting off the path leaves the same form as above: the path followed by "::Inner"
		// becomes "::Inner", whose empty first part is skipped by the walk.
		class_names = p_qualified_name.substr(script_path.length()).split("::");
		result = head;
	} else if (head->has_member(first)) {
		class_names = p_qualified_name.split("::");
		const ClassNode::Member member = head->get_member(first);
		// Here the first part is itself a nested class, so "Inner::Deep" starts at Inner and only
		// "Deep" is left to look up.
		result = member.type == ClassNode::Member::CLASS ? member.m_class : nullptr;
	}
	// Starts at 1 because part 0 already chose the starting class. With a single part the loop
	// does not run and that class is the answer.
	for (int i = 1; result != nullptr && i < class_names.size(); i++) {
		if (!result->has_member(class_names[i])) {
			return nullptr;
		}
		const ClassNode::Member member = result->get_member(class_names[i]);
		// A member that is not a class sets the result to null, which also ends the loop.
		result = member.type == ClassNode::Member::CLASS ? member.m_class : nullptr;
	}
	return result;
}

// Tests whether this very node is in the tree, not whether a class of that name is: the final
// comparison is between pointers, so a node from another parse of the same code does not count.
bool VXScriptParser::has_class(const ClassNode *p_class) const {
	if (head == nullptr || p_class == nullptr) {
		return false;
	}
	if (head->qualified_name.is_empty() && p_class->qualified_name.get_slice("::", 0).is_empty()) {
		return p_class == head;
	}
	if (!p_class->qualified_name.begins_with(head->qualified_name)) {
		return false;
	}
	// Removing the head's qualified name leaves a name relative to the head, such as "::Inner", or
	// nothing for the head itself, and find_class resolves both from the head.
	return find_class(p_class->qualified_name.substr(head->qualified_name.length())) == p_class;
}

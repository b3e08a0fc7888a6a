// XMLParser's script face: the node accessors, navigation and opening, and the node types.
// Kept apart so that only this file instantiates the binding templates.

#include "core/io/xml_parser.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Registers the parser with ClassDB so that scripts can drive it: open a document, call read
// repeatedly, and query the current node between reads. The enum cast comes first because
// get_node_type returns NodeType and its binding needs the conversion when instantiated.
VARIANT_ENUM_CAST(XMLParser::NodeType)

void XMLParser::_bind_methods() {
	ClassDB::bind_method("read", &XMLParser::read);
	ClassDB::bind_method("get_node_type", &XMLParser::get_node_type);
	ClassDB::bind_method("get_node_name", &XMLParser::get_node_name);
	ClassDB::bind_method("get_node_data", &XMLParser::get_node_data);
	ClassDB::bind_method("get_node_offset", &XMLParser::get_node_offset);
	ClassDB::bind_method("get_attribute_count", &XMLParser::get_attribute_count);
	ClassDB::bind_method("get_attribute_name", &XMLParser::get_attribute_name);
	ClassDB::bind_method("get_attribute_value", &XMLParser::get_attribute_value);
	ClassDB::bind_method("has_attribute", &XMLParser::has_attribute);
	ClassDB::bind_method("get_named_attribute_value", &XMLParser::get_named_attribute_value);
	ClassDB::bind_method("get_named_attribute_value_safe", &XMLParser::get_named_attribute_value_safe);
	ClassDB::bind_method("is_empty", &XMLParser::is_empty);
	ClassDB::bind_method("get_current_line", &XMLParser::get_current_line);
	ClassDB::bind_method("skip_section", &XMLParser::skip_section);
	// Seeking also reads: in "<a>hi</a>", seek(3) already leaves the text "hi" current, and the
	// next read gives the end of "a".
	ClassDB::bind_method("seek", &XMLParser::seek);
	// Opening only places the cursor at 0; the first node needs a read. _open_buffer stays
	// unbound, since it takes a raw pointer whose bytes the caller must keep alive.
	ClassDB::bind_method("open", &XMLParser::open);
	ClassDB::bind_method("open_buffer", &XMLParser::open_buffer);

	// Taken from the binding type, not spelled out, so one name serves all the constants below.
	const StringName node_type_enum = BindType<NodeType>::get_info().class_name;
	// Values follow declaration order from 0, so inserting an enumerator earlier would renumber
	// those after it for scripts.
	ClassDB::bind_integer_constant("XMLParser", node_type_enum, "NODE_NONE", NODE_NONE);
	ClassDB::bind_integer_constant("XMLParser", node_type_enum, "NODE_ELEMENT", NODE_ELEMENT);
	ClassDB::bind_integer_constant("XMLParser", node_type_enum, "NODE_ELEMENT_END", NODE_ELEMENT_END);
	ClassDB::bind_integer_constant("XMLParser", node_type_enum, "NODE_TEXT", NODE_TEXT);
	ClassDB::bind_integer_constant("XMLParser", node_type_enum, "NODE_COMMENT", NODE_COMMENT);
	ClassDB::bind_integer_constant("XMLParser", node_type_enum, "NODE_CDATA", NODE_CDATA);
	ClassDB::bind_integer_constant("XMLParser", node_type_enum, "NODE_UNKNOWN", NODE_UNKNOWN);
}

/*
 * Feeds small documents to the XML parser and compares the nodes it reports with short text forms.
 * The table tests go through xml_read_all, which calls read() until it stops returning OK and
 * joins the xml_describe text of the nodes; an XmlCase pairs a document with that joined text.
 * xml_read_document passes the bytes in a Vector, while xml_read_exact lets the parser work in
 * place on a block of exact size. Other tests step with read(), seek() and skip_section() by hand,
 * because they check what stays behind between calls, and hold an ErrorCapture where a report is
 * expected.
 */
#include "core/io/xml_parser.h"

#include "core/io/file_access.h"

#include "core/object/class_db.h"

#include "tests/core/io/temp_file_path.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The node the parser describes, in one short form: <name k=v/> for element starts (the "/"
// when self-closing), </name> for ends, and T(...), C(...), D(...), U(...) for text, comment,
// CDATA and unknown nodes.
std::string xml_describe(const XMLParser &p_parser) {
	switch (p_parser.get_node_type()) {
		case XMLParser::NODE_ELEMENT: {
			std::string out = "<" + text(p_parser.get_node_name());
			// Attributes are listed by index, so their order and any duplicates stay visible, as
			// in the case with two attributes named k.
			for (int32_t i = 0; i < p_parser.get_attribute_count(); i++) {
				out += " " + text(p_parser.get_attribute_name(i)) + "=" + text(p_parser.get_attribute_value(i));
			}
			return out + (p_parser.is_empty() ? "/>" : ">");
		}
		case XMLParser::NODE_ELEMENT_END:
			return "</" + text(p_parser.get_node_name()) + ">";
		// Text is the one kind read through get_node_data(); get_node_name() reports an error and
		// returns an empty string on a text node.
		case XMLParser::NODE_TEXT:
			return "T(" + text(p_parser.get_node_data()) + ")";
		case XMLParser::NODE_COMMENT:
			return "C(" + text(p_parser.get_node_name()) + ")";
		case XMLParser::NODE_CDATA:
			return "D(" + text(p_parser.get_node_name()) + ")";
		case XMLParser::NODE_UNKNOWN:
			return "U(" + text(p_parser.get_node_name()) + ")";
		case XMLParser::NODE_NONE:
			break;
	}
	return "none";
}

// Every node up to the end, joined with "|". Bounded, so that a parser that stops advancing
// fails the test instead of hanging it.
std::string xml_read_all(XMLParser &p_parser) {
	std::string out;
	// The bound is tested before read(), so the parser is asked for at most 1000 nodes.
	for (int32_t i = 0; i < 1000 && p_parser.read() == OK; i++) {
		out += (out.empty() ? "" : "|") + xml_describe(p_parser);
	}
	return out;
}

// The length comes from the string's size and no terminator is added, so the parser sees exactly
// the document's bytes.
Vector<uint8_t> xml_bytes(const std::string &p_text) {
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_text.size()));
	memcpy(bytes.ptrw(), p_text.data(), p_text.size());
	return bytes;
}

std::string xml_read_document(const std::string &p_document) {
	Ref<XMLParser> parser;
	parser.instantiate();
	// EXPECT rather than ASSERT, since gtest's fatal checks only compile in functions returning
	// void. A failed open is recorded and the reading goes on.
	EXPECT_EQ(parser->open_buffer(xml_bytes(p_document)), OK);
	return xml_read_all(*parser.ptr());
}

// Reads bytes in place, from a heap block of exactly their size and with no zero byte after
// them, so that the address sanitizer catches any read past the end.
std::string xml_read_exact(const std::string &p_document) {
	std::vector<uint8_t> exact(p_document.begin(), p_document.end());
	exact.shrink_to_fit();
	// Declared after `exact`, so the parser is destroyed before the bytes it reads in place.
	XMLParser parser;
	EXPECT_EQ(parser._open_buffer(exact.data(), exact.size()), OK);
	return xml_read_all(parser);
}

struct XmlCase {
	const char *document;
	const char *nodes;
};

} // namespace

TEST(XMLParser, ReadsEachKindOfNode) {
	// Entities are decoded in a single pass: "&#65;&#x42;&amp;lt;&bogus;" gives A, B, then "&"
	// followed by the plain letters "lt;", and the unknown name stays as written. In "x y='1'" the
	// value goes to x and y is dropped. CDATA is not decoded at all.
	const XmlCase cases[] = {
		{ "<a b='1' c='x&amp;y'/>", "<a b=1 c=x&y/>" },
		{ "<r><br/><br /></r>", "<r>|<br/>|<br/>|</r>" },
		{ "<a x = '1'></a>", "<a x=1>|</a>" },
		{ "<a x y='1'></a>", "<a x=1>|</a>" },
		{ "<a k=\"it's\" k='\"q\"'></a>", "<a k=it's k=\"q\">|</a>" },
		{ "<a>a &lt; b</a>", "<a>|T(a < b)|</a>" },
		{ "<a>&#65;&#x42;&amp;lt;&bogus;</a>", "<a>|T(AB&lt;&bogus;)|</a>" },
		{ "<a><!-- x --></a>", "<a>|C( x )|</a>" },
		{ "<!DOCTYPE a [<!ENTITY b 'c'>]><a/>", "C(DOCTYPE a [<!ENTITY b 'c'>])|<a/>" },
		{ "<a><![CDATA[a]]b]]></a>", "<a>|D(a]]b)|</a>" },
		{ "<a><![CDATA[&lt;]]></a>", "<a>|D(&lt;)|</a>" },
		{ "<?xml version='1.0'?><a/>", "U(?xml version='1.0'?)|<a/>" },
		{ "<a></a >", "<a>|</a >" },
		{ "<\xc3\xa9 \xc3\xbc='\xc3\xb1'>\xe2\x82\xac</\xc3\xa9>", "<\xc3\xa9 \xc3\xbc=\xc3\xb1>|T(\xe2\x82\xac)|</\xc3\xa9>" },
		// One or two whitespace bytes between tags are dropped; three or more are a text.
		{ "<a>\n  <b/>", "<a>|T(\n  )|<b/>" },
		{ "<a>\n <b/>", "<a>|<b/>" },
		// Ends cleanly after a final line feed; a last node at the very last byte is not read.
		{ "<a>x</a>\n", "<a>|T(x)|</a>" },
		{ "<a/>x", "<a/>" },
		// Two bytes left: one more read succeeds and leaves the node as it was.
		{ "<a/>\r\n", "<a/>|<a/>" },
	};
	for (const XmlCase &c : cases) {
		SCOPED_TRACE(c.document);
		EXPECT_EQ(xml_read_document(c.document), c.nodes);
	}
}

TEST(XMLParser, TruncatedDocumentsEndAtTheirLastByte) {
	// What a cut leaves depends on where it falls. An attribute without an opened value is dropped
	// ("<a b=" gives "<a>"), one with an opened value keeps the bytes so far ("<a b='1" gives
	// b=1), and an entity without its semicolon stays raw.
	const XmlCase cases[] = {
		{ "<abc", "<abc>" },
		{ "<a b", "<a>" },
		{ "<a b=", "<a>" },
		{ "<a b='1", "<a b=1>" },
		{ "<a b='x&amp", "<a b=x&amp>" },
		{ "<a>text &am", "<a>|T(text &am)" },
		{ "</ab", "</ab>" },
		{ "<!-- abc", "C( abc)" },
		{ "<!-- abc --", "C( abc --)" },
		{ "<!DOCTYPE a [<!ENT", "C(DOCTYPE a [<!ENT)" },
		{ "<![CDATA[abc]", "D(abc])" },
		{ "<![CDA", "D()" },
		{ "<?xml ver", "U(?xml ver)" },
	};
	for (const XmlCase &c : cases) {
		SCOPED_TRACE(c.document);
		EXPECT_EQ(xml_read_exact(c.document), c.nodes);
	}

	// Every cut of a document holding each construct: nothing is read past the cut.
	const std::string whole = "<?xml version='1.0'?>\n<!DOCTYPE r [<!ENTITY e 'v'>]>\n<r a=\"1\" b='&lt;2'>\n"
							  "  <!-- note -->\n  <![CDATA[x]]y]]>\n  t &amp; u\n  <e/></r>\n";
	// Starts at 1 because an empty buffer is refused on opening, which xml_read_exact would count
	// as a failure.
	for (size_t cut = 1; cut <= whole.size(); cut++) {
		SCOPED_TRACE(cut);
		const std::string nodes = xml_read_exact(whole.substr(0, cut));
		// Catches a parser that no longer advances: 1000 nodes with their separators would give
		// far more than 1000 characters, while a cut of this short document stays well below that.
		EXPECT_LT(nodes.size(), 1000u);
	}
}

TEST(XMLParser, AttributesLastUntilTheNextElement) {
	XMLParser parser;
	ASSERT_EQ(parser.open_buffer(xml_bytes("<a k='v'/>some text<!--c--></a>")), OK);
	ASSERT_EQ(parser.read(), OK);
	// Neither the text nor the comment has attributes of its own; both still answer with k and the
	// empty flag of the self-closing element read before them.
	for (const XMLParser::NodeType type : { XMLParser::NODE_TEXT, XMLParser::NODE_COMMENT }) {
		ASSERT_EQ(parser.read(), OK);
		EXPECT_EQ(parser.get_node_type(), type);
		EXPECT_EQ(parser.get_attribute_count(), 1);
		EXPECT_TRUE(parser.is_empty());
		EXPECT_EQ(text(parser.get_named_attribute_value_safe("k")), "v");
	}
	// The closing tag resets both the attribute list and the empty flag.
	ASSERT_EQ(parser.read(), OK);
	EXPECT_EQ(parser.get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(parser.get_attribute_count(), 0);
	EXPECT_FALSE(parser.is_empty());
	// Reading at the end can be repeated: it fails the same way again and leaves the last node in
	// place.
	EXPECT_EQ(parser.read(), ERR_FILE_EOF);
	EXPECT_EQ(parser.read(), ERR_FILE_EOF);
	EXPECT_EQ(parser.get_node_type(), XMLParser::NODE_ELEMENT_END);
}

TEST(XMLParser, AccessorsReportMisuse) {
	XMLParser parser;
	// The duplicate k makes two attributes, so indices 0 and 1 are valid, and the lookup by name
	// finds the first one, "1".
	ASSERT_EQ(parser.open_buffer(xml_bytes("<a k='1' k='2'>t</a>")), OK);
	ASSERT_EQ(parser.read(), OK);
	EXPECT_TRUE(parser.has_attribute("k"));
	EXPECT_FALSE(parser.has_attribute("K"));
	EXPECT_EQ(text(parser.get_named_attribute_value("k")), "1");
	{
		ErrorCapture capture;
		EXPECT_EQ(text(parser.get_named_attribute_value("missing")), "");
		EXPECT_EQ(capture.last().error, "Condition \"idx < 0\" is true. Returning: \"\"");
		EXPECT_EQ(capture.last().message, "Attribute not found: 'missing'.");
		// The safe lookup gives the same empty string without a report, so the count of 1 below
		// still belongs to the call before.
		EXPECT_EQ(text(parser.get_named_attribute_value_safe("missing")), "");
		EXPECT_EQ(capture.count(), 1u);
		// The nearest index on either side of the valid range 0 to 1. The name and the value
		// accessor each report once, hence two reports per index.
		for (const int32_t index : { -1, 2 }) {
			capture.clear();
			EXPECT_EQ(text(parser.get_attribute_name(index)), "");
			EXPECT_EQ(text(parser.get_attribute_value(index)), "");
			ASSERT_EQ(capture.count(), 2u);
			EXPECT_NE(capture.last().error.find("p_idx"), std::string::npos);
			EXPECT_NE(capture.last().error.find("attributes.size()"), std::string::npos);
		}
		// The current node is still the element, and get_node_data() accepts text nodes only.
		// After the next read() the roles swap and get_node_name() is the one refused.
		capture.clear();
		EXPECT_EQ(text(parser.get_node_data()), "");
		EXPECT_EQ(capture.last().error, "Condition \"node_type != NODE_TEXT\" is true. Returning: \"\"");
	}
	ASSERT_EQ(parser.read(), OK);
	EXPECT_EQ(text(parser.get_node_data()), "t");
	ErrorCapture capture;
	EXPECT_EQ(text(parser.get_node_name()), "");
	EXPECT_EQ(capture.last().error, "Condition \"node_type == NODE_TEXT\" is true. Returning: \"\"");
}

TEST(XMLParser, OpeningRejectsEmptyInputAndKeepsTheLastNode) {
	XMLParser parser;
	ErrorCapture capture;
	// With nothing opened yet, read() simply answers with the end of the file.
	EXPECT_EQ(parser.read(), ERR_FILE_EOF);
	EXPECT_EQ(parser.open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().error, "Condition \"p_buffer.is_empty()\" is true. Returning: ERR_INVALID_DATA");
	const uint8_t byte = '<';
	// Size and pointer are checked separately: a valid pointer with size 0 fails here, a null
	// pointer with size 4 below.
	EXPECT_EQ(parser._open_buffer(&byte, 0), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().error, "Condition \"p_size == 0\" is true. Returning: ERR_INVALID_DATA");
	EXPECT_EQ(parser._open_buffer(nullptr, 4), ERR_INVALID_DATA);
	EXPECT_EQ(capture.last().error, "Parameter \"p_buffer\" is null.");
	EXPECT_EQ(parser.seek(0), ERR_FILE_EOF);
	EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
	// The refused opens left no document behind.
	EXPECT_EQ(parser.read(), ERR_FILE_EOF);

	ASSERT_EQ(parser.open_buffer(xml_bytes("<a/><b/>")), OK);
	ASSERT_EQ(parser.read(), OK);
	ASSERT_EQ(parser.open_buffer(xml_bytes("<c/><d/>")), OK);
	// Opening a new document replaces the input but not the current node; "a" stays until the next
	// read() moves on to "c".
	EXPECT_EQ(text(parser.get_node_name()), "a");
	EXPECT_EQ(xml_read_all(parser), "<c/>|<d/>");
}

TEST(XMLParser, OpensFiles) {
	TempFilePath temp("doc.xml");
	{
		// The inner scope drops the file reference before the parser opens the same path.
		Ref<FileAccess> file = FileAccess::open(temp.path, FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		file->store_string("<a k='v'>t</a>\n");
	}
	XMLParser parser;
	ASSERT_EQ(parser.open(temp.path), OK);
	EXPECT_EQ(xml_read_all(parser), "<a k=v>|T(t)|</a>");

	ErrorCapture capture;
	EXPECT_EQ(parser.open(temp.path + "_missing"), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.last().message, text("Cannot open file '" + temp.path + "_missing'."));

	// An empty file leaves the parser at the end of every document.
	ASSERT_EQ(parser.open(temp.path), OK);
	// Reads one node, so that the end of the test can show it surviving a failed open.
	ASSERT_EQ(parser.read(), OK);
	{
		// Opening for writing and storing nothing leaves a file of length 0.
		Ref<FileAccess> file = FileAccess::open(temp.path, FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
	}
	EXPECT_EQ(parser.open(temp.path), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last().error, "Condition \"length < 1\" is true. Returning: ERR_FILE_CORRUPT");
	// Unlike a failed open_buffer() on a fresh parser, there was a document here before; its
	// remaining nodes are gone, yet the description of the last one is kept.
	EXPECT_EQ(parser.read(), ERR_FILE_EOF);
	EXPECT_EQ(xml_describe(parser), "<a k=v>");
}

TEST(XMLParser, SeekReadsTheNodeAtAnOffsetAgain) {
	XMLParser parser;
	const std::string document = "<a>\n<b x='1'/>\n</a>\n";
	ASSERT_EQ(parser.open_buffer(xml_bytes(document)), OK);
	ASSERT_EQ(parser.read(), OK);
	ASSERT_EQ(parser.read(), OK);
	ASSERT_EQ(text(parser.get_node_name()), "b");
	const uint64_t offset = parser.get_node_offset();
	ASSERT_EQ(parser.read(), OK);
	const int32_t line = parser.get_current_line();
	// Line feeds are counted from 0: one before and one after the b element have been passed.
	EXPECT_EQ(line, 2);

	// seek() reads the node at the offset itself, so b can be described without another read().
	EXPECT_EQ(parser.seek(offset), OK);
	EXPECT_EQ(xml_describe(parser), "<b x=1/>");
	// Reading b again counts a line feed a second time, so after a seek backwards the number is no
	// longer the position in the document.
	EXPECT_EQ(parser.get_current_line(), line + 1); // The seek itself leaves the count alone.
	ErrorCapture capture;
	EXPECT_EQ(parser.seek(document.size()), ERR_FILE_EOF);
	EXPECT_EQ(capture.last().error, "Condition \"p_pos >= length\" is true. Returning: ERR_FILE_EOF");
	// The last byte passes the range check but holds no node, so the result is the same code
	// without a second report.
	EXPECT_EQ(parser.seek(document.size() - 1), ERR_FILE_EOF);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(XMLParser, CountsLinesAcrossEveryConstruct) {
	XMLParser parser;
	ASSERT_EQ(parser.open_buffer(xml_bytes("<a\nk='1\n2'>\ntext\n<!--\n\n--><![CDATA[\n]]><b/>")), OK);
	// Totals after each node: two line feeds inside the tag of a, one of them in the value of k
	// (2), two around "text" (4), two in the comment (6), one in the CDATA (7), and none in b.
	const int32_t expected[] = { 2, 4, 6, 7, 7 };
	for (const int32_t line : expected) {
		ASSERT_EQ(parser.read(), OK);
		EXPECT_EQ(parser.get_current_line(), line) << xml_describe(parser);
	}
}

TEST(XMLParser, SkipSectionStopsAtTheMatchingEnd) {
	XMLParser parser;
	ASSERT_EQ(parser.open_buffer(xml_bytes("<a><b><c/>t</b><b></b></a><d/>")), OK);
	ASSERT_EQ(parser.read(), OK);
	// The two b elements open and close inside a, and the self-closing c adds no level, so neither
	// "</b>" ends the skip.
	parser.skip_section();
	EXPECT_EQ(xml_describe(parser), "</a>");
	ASSERT_EQ(parser.read(), OK);
	parser.skip_section(); // A self-closing element has nothing to skip.
	EXPECT_EQ(xml_describe(parser), "<d/>");

	ASSERT_EQ(parser.open_buffer(xml_bytes("<a><b>unclosed")), OK);
	ASSERT_EQ(parser.read(), OK);
	// With no matching end the skip has to stop at the end of the document instead of looping.
	parser.skip_section();
	EXPECT_EQ(parser.read(), ERR_FILE_EOF);
}

TEST(XMLParser, ScriptsReachItThroughTheClassDatabase) {
	ClassDB::register_class<XMLParser>();
	List<MethodInfo> methods;
	// The last argument leaves out inherited methods; the comparison below then fixes the order as
	// well as the names.
	ClassDB::get_method_list("XMLParser", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(text(method.name));
	}
	const std::vector<std::string> expected = { "read", "get_node_type", "get_node_name", "get_node_data",
		"get_node_offset", "get_attribute_count", "get_attribute_name", "get_attribute_value", "has_attribute",
		"get_named_attribute_value", "get_named_attribute_value_safe", "is_empty", "get_current_line",
		"skip_section", "seek", "open", "open_buffer" };
	EXPECT_EQ(names, expected);
	// Starts false, so the lookup itself has to set it; the number alone could not tell a found
	// constant from a fallback value.
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("XMLParser", "NODE_UNKNOWN", &valid), 6);
	EXPECT_TRUE(valid);

	Ref<XMLParser> parser(Object::cast_to<XMLParser>(ClassDB::instantiate("XMLParser")));
	ASSERT_TRUE(parser.is_valid());
	// callp() takes pointers to Variants, so the arguments are kept in named variables that
	// outlive the calls.
	Variant bytes = xml_bytes("<a k='v'/>");
	const Variant *args[] = { &bytes };
	Callable::CallError error;
	EXPECT_EQ(int64_t(parser->callp("open_buffer", args, 1, error)), int64_t(OK));
	EXPECT_EQ(int64_t(parser->callp("read", nullptr, 0, error)), int64_t(OK));
	Variant name = "k";
	const Variant *name_args[] = { &name };
	EXPECT_EQ(text(String(parser->callp("get_named_attribute_value", name_args, 1, error))), "v");
}

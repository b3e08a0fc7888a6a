// Fuzz target for the XML parser, which reads configuration files of drivers and the SVG
// documents inside fonts: whatever the bytes, it must never read outside the document.
//
// The first byte chooses: bit 0 adopts the bytes in place (from a heap block of exactly
// their size, with no zero byte after it, so the address sanitizer sees any read past the
// end), else the parser takes its own copy; bit 1 skips the section of every element start.
// Every node is asked for its name, data and attributes. Beyond never crashing or leaking:
// - every read advances the cursor, so there are no more successful reads than bytes;
// - no node begins outside the document, and the line count never exceeds its line feeds;
// - seeking back to the first node's offset reads that node again.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/xml_parser.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void fuzz_xml_touch_node(const XMLParser &p_parser) {
	if (p_parser.get_node_type() == XMLParser::NODE_TEXT) {
		(void)p_parser.get_node_data();
	} else {
		(void)p_parser.get_node_name();
	}
	for (int32_t i = 0; i < p_parser.get_attribute_count(); i++) {
		const String name = p_parser.get_attribute_name(i);
		FUZZ_CHECK(p_parser.has_attribute(name));
		(void)p_parser.get_named_attribute_value_safe(name);
		(void)p_parser.get_attribute_value(i);
	}
}

String fuzz_xml_content(const XMLParser &p_parser) {
	return p_parser.get_node_type() == XMLParser::NODE_TEXT ? p_parser.get_node_data() : p_parser.get_node_name();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool types_ready = false;
	if (!types_ready) {
		types_ready = true;
	}
	FuzzInput input(p_data, p_size);
	const uint8_t options = input.take_byte();
	const size_t size = input.rest_size();
	if (size == 0) {
		return 0;
	}
	const uint64_t line_feeds = uint64_t(std::count(input.rest(), input.rest() + size, uint8_t('\n')));

	std::vector<uint8_t> exact(input.rest(), input.rest() + size);
	exact.shrink_to_fit();
	XMLParser parser;
	if (options & 1) {
		FUZZ_CHECK(parser._open_buffer(exact.data(), exact.size()) == OK);
	} else {
		Vector<uint8_t> copy;
		copy.resize(int64_t(size));
		std::copy(exact.begin(), exact.end(), copy.ptrw());
		FUZZ_CHECK(parser.open_buffer(copy) == OK);
	}

	size_t reads = 0;
	XMLParser::NodeType first_type = XMLParser::NODE_NONE;
	String first_content;
	while (parser.read() == OK) {
		reads++;
		FUZZ_CHECK(reads <= size);
		FUZZ_CHECK(parser.get_node_offset() < size);
		FUZZ_CHECK(uint64_t(parser.get_current_line()) <= line_feeds);
		fuzz_xml_touch_node(parser);
		if (reads == 1) {
			first_type = parser.get_node_type();
			first_content = fuzz_xml_content(parser);
		}
		if ((options & 2) && parser.get_node_type() == XMLParser::NODE_ELEMENT) {
			parser.skip_section();
			fuzz_xml_touch_node(parser);
		}
	}
	if (first_type != XMLParser::NODE_NONE) {
		FUZZ_CHECK(parser.seek(0) == OK);
		FUZZ_CHECK(parser.get_node_type() == first_type);
		FUZZ_CHECK(fuzz_xml_content(parser) == first_content);
	}
	return 0;
}

#pragma once
// XMLParser: a small, forgiving pull parser for XML held wholly in memory. Each read moves a
// cursor over the bytes and describes one node (element start or end, text, comment, CDATA
// or an unknown "<?" construct) in the parser's fields, which the accessors report.
//
// It validates nothing (no nesting, name, namespace or document type checks): malformed
// input yields odd nodes or an early end, never an error from read other than end of file.
//
// Every scan is bounded by the document's length, whatever the bytes: an unterminated tag,
// attribute, comment or CDATA section ends at the end of the document, as it would at a
// zero byte. So a buffer adopted through _open_buffer is never read past its size, even
// without the zero byte its callers are asked to put after it.
//
// Threads: a parser is used by one thread at a time; it takes no lock.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class XMLParser : public RefCounted {
	VXCLASS(XMLParser, RefCounted);

public:
	enum NodeType {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN,
	};

	struct Attribute {
		String name;
		String value;
	};

private:
	// The document copied by open and open_buffer, with one zero byte after it.
	Vector<uint8_t> owned_buffer;
	// The document being read: owned_buffer's bytes, or the caller's after _open_buffer.
	const uint8_t *buffer = nullptr;
	uint64_t cursor = 0;	   // Offset of the next byte to examine.
	uint64_t length = 0;	   // Bytes of the document, any terminating zero not counted.
	uint64_t current_line = 0; // Line feeds passed so far: the 0-based line of the cursor.

	// The name of an element start or end, or the content of any other node.
	String node_name;
	bool node_empty = false; // The element start closes itself ("/" before ">").
	NodeType node_type = NODE_NONE;
	uint64_t node_offset = 0;	  // Where the last read began; a valid seek position.
	Vector<Attribute> attributes; // In document order; names may repeat.

	// The byte at an offset; zero at and past the end, which is what bounds every scan.
	uint8_t _at(uint64_t p_pos) const { return p_pos < length ? buffer[p_pos] : 0; }
	// Moves the cursor one byte on, counting line feeds; never past the end.
	void _step();
	String _text(uint64_t p_from, uint64_t p_to) const;
	int32_t _find_attribute(const String &p_name) const;
	bool _can_read() const;

	void scan_node();
	void scan_element_start();
	void scan_element_end();
	bool scan_cdata();
	void scan_comment();
	void scan_unknown();

protected:
	static void _bind_methods();

public:
	// Reads the next node; ERR_FILE_EOF when nothing is left.
	Error read();
	NodeType get_node_type() const { return node_type; }
	// Not for text nodes, whose content get_node_data reports.
	String get_node_name() const;
	String get_node_data() const;
	uint64_t get_node_offset() const { return node_offset; }
	int32_t get_attribute_count() const { return int32_t(attributes.size()); }
	String get_attribute_name(int32_t p_idx) const;
	String get_attribute_value(int32_t p_idx) const;
	bool has_attribute(const String &p_name) const { return _find_attribute(p_name) >= 0; }
	String get_named_attribute_value(const String &p_name) const;
	// Empty, without a report, when there is no such attribute.
	String get_named_attribute_value_safe(const String &p_name) const;
	bool is_empty() const { return node_empty; }
	int32_t get_current_line() const { return int32_t(current_line); }

	// Reads on to the end of the current element start.
	void skip_section();
	// Reads the node that begins at a byte offset.
	Error seek(uint64_t p_pos);

	Error open(const String &p_path);
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	// Reads the caller's bytes in place; they must outlive the reading.
	Error _open_buffer(const uint8_t *p_buffer, size_t p_size);
};

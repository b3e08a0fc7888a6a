// The node scanner of XMLParser. Each scan_* step starts with the cursor on the byte that
// chose it and leaves it after the construct; bytes are read only through _at, which answers
// zero at the end of the document, so a construct cut short ends there like at a zero byte.

#include "core/io/xml_parser.h"

#include "core/io/file_access.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

namespace {

bool xml_is_whitespace(uint8_t p_byte) {
	return p_byte == ' ' || p_byte == '\t' || p_byte == '\n' || p_byte == '\r';
}

} // namespace

void XMLParser::_step() {
	if (cursor < length) {
		if (buffer[cursor] == '\n') {
			current_line++;
		}
		cursor++;
	}
}

String XMLParser::_text(uint64_t p_from, uint64_t p_to) const {
	DEV_ASSERT(p_from <= p_to && p_to <= length);
	if (p_to <= p_from) {
		return String();
	}
	return String::utf8(reinterpret_cast<const char *>(buffer + p_from), String::Size(p_to - p_from));
}

int32_t XMLParser::_find_attribute(const String &p_name) const {
	for (int32_t i = 0; i < int32_t(attributes.size()); i++) {
		if (attributes[i].name == p_name) {
			return i;
		}
	}
	return -1;
}

void XMLParser::scan_node() {
	node_offset = cursor;
	const uint64_t start = cursor;
	while (_at(cursor) != '<' && _at(cursor) != 0) {
		_step();
	}
	if (cursor > start) {
		// One or two whitespace bytes between tags are layout, not text.
		bool layout = cursor - start < 3;
		for (uint64_t i = start; i < cursor && layout; i++) {
			layout = xml_is_whitespace(buffer[i]);
		}
		if (!layout) {
			node_name = _text(start, cursor).xml_unescape();
			node_type = NODE_TEXT;
			return;
		}
	}
	if (_at(cursor) == 0) {
		return;
	}
	_step(); // The "<".
	switch (_at(cursor)) {
		case '/':
			scan_element_end();
			break;
		case '?':
			scan_unknown();
			break;
		case '!':
			if (!scan_cdata()) {
				scan_comment();
			}
			break;
		default:
			scan_element_start();
			break;
	}
}

void XMLParser::scan_element_start() {
	node_type = NODE_ELEMENT;
	node_empty = false;
	attributes.clear();

	const uint64_t name_start = cursor;
	while (!xml_is_whitespace(_at(cursor)) && _at(cursor) != '>' && _at(cursor) != 0) {
		_step();
	}
	uint64_t name_end = cursor;

	while (_at(cursor) != 0 && _at(cursor) != '>') {
		const uint8_t c = _at(cursor);
		if (xml_is_whitespace(c)) {
			_step();
			continue;
		}
		if (c == '/') {
			node_empty = true;
			_step();
			continue;
		}
		const uint64_t attr_name_start = cursor;
		while (!xml_is_whitespace(_at(cursor)) && _at(cursor) != '=' && _at(cursor) != 0) {
			_step();
		}
		if (_at(cursor) == 0) {
			break;
		}
		const uint64_t attr_name_end = cursor;
		_step();
		// Whatever lies between the name and the opening quote is skipped.
		while (_at(cursor) != '"' && _at(cursor) != '\'' && _at(cursor) != 0) {
			_step();
		}
		if (_at(cursor) == 0) {
			break;
		}
		const uint8_t quote = _at(cursor);
		_step();
		const uint64_t value_start = cursor;
		while (_at(cursor) != quote && _at(cursor) != 0) {
			_step();
		}
		const uint64_t value_end = cursor;
		if (_at(cursor) == quote) {
			_step();
		}
		Attribute attribute;
		attribute.name = _text(attr_name_start, attr_name_end);
		attribute.value = _text(value_start, value_end).xml_unescape();
		attributes.push_back(attribute);
	}

	// <br/>: the name ran up to the ">" and took the "/" with it.
	if (name_end > name_start && buffer[name_end - 1] == '/') {
		node_empty = true;
		name_end--;
	}
	node_name = _text(name_start, name_end);
	if (_at(cursor) == '>') {
		_step();
	}
}

void XMLParser::scan_element_end() {
	node_type = NODE_ELEMENT_END;
	node_empty = false;
	attributes.clear();
	_step(); // The "/".
	const uint64_t start = cursor;
	while (_at(cursor) != '>' && _at(cursor) != 0) {
		_step();
	}
	node_name = _text(start, cursor);
	if (_at(cursor) == '>') {
		_step();
	}
}

void XMLParser::scan_unknown() {
	node_type = NODE_UNKNOWN;
	const uint64_t start = cursor; // On the "?", which the name keeps.
	while (_at(cursor) != '>' && _at(cursor) != 0) {
		_step();
	}
	node_name = _text(start, cursor);
	if (_at(cursor) == '>') {
		_step();
	}
}

bool XMLParser::scan_cdata() {
	if (_at(cursor + 1) != '[') {
		return false;
	}
	node_type = NODE_CDATA;
	// "![CDATA[", taken on trust.
	for (int32_t i = 0; i < 8 && _at(cursor) != 0; i++) {
		_step();
	}
	if (_at(cursor) == 0) {
		node_name = String();
		return true;
	}
	const uint64_t start = cursor;
	uint64_t end = 0;
	bool closed = false;
	while (_at(cursor) != 0) {
		// The "]]" may lie in the unchecked opening; the content then is empty, never negative.
		if (_at(cursor) == '>' && buffer[cursor - 1] == ']' && buffer[cursor - 2] == ']') {
			end = MAX(cursor - 2, start);
			closed = true;
			_step();
			break;
		}
		_step();
	}
	node_name = _text(start, closed ? end : cursor);
	return true;
}

void XMLParser::scan_comment() {
	node_type = NODE_COMMENT;
	_step(); // The "!".
	uint64_t start = cursor;
	uint64_t end = 0;
	if (cursor + 1 < length && buffer[cursor] == '-' && buffer[cursor + 1] == '-') {
		_step();
		_step();
		start = cursor;
		end = length;
		while (cursor < length) {
			if (cursor + 2 < length && buffer[cursor] == '-' && buffer[cursor + 1] == '-' && buffer[cursor + 2] == '>') {
				end = cursor;
				_step();
				_step();
				_step();
				break;
			}
			_step();
		}
	} else {
		// A declaration: nested "<" and ">" pair up, as in a document type's internal subset.
		int64_t depth = 1;
		while (_at(cursor) != 0) {
			if (_at(cursor) == '<') {
				depth++;
			} else if (_at(cursor) == '>') {
				depth--;
				if (depth == 0) {
					break;
				}
			}
			_step();
		}
		end = cursor;
		if (_at(cursor) == '>') {
			_step();
		}
	}
	node_name = _text(start, end);
}

bool XMLParser::_can_read() const {
	// A node that would begin at the very last byte is never read.
	return buffer != nullptr && length > 0 && cursor < length - 1 && buffer[cursor] != 0;
}

Error XMLParser::read() {
	if (!_can_read()) {
		return ERR_FILE_EOF;
	}
	scan_node();
	return OK;
}

Error XMLParser::seek(uint64_t p_pos) {
	const uint8_t *data = buffer;
	ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
	ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
	cursor = p_pos;
	return read();
}

void XMLParser::skip_section() {
	if (node_empty) {
		return;
	}
	int64_t depth = 1;
	while (depth > 0 && read() == OK) {
		if (node_type == NODE_ELEMENT && !node_empty) {
			depth++;
		} else if (node_type == NODE_ELEMENT_END) {
			depth--;
		}
	}
}

String XMLParser::get_node_name() const {
	ERR_FAIL_COND_V(node_type == NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_node_data() const {
	ERR_FAIL_COND_V(node_type != NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_attribute_name(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].value;
}

String XMLParser::get_named_attribute_value(const String &p_name) const {
	const int32_t idx = _find_attribute(p_name);
	ERR_FAIL_COND_V_MSG(idx < 0, "", vformat("Attribute not found: '%s'.", p_name));
	return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	const int32_t idx = _find_attribute(p_name);
	return idx < 0 ? String() : attributes[idx].value;
}

Error XMLParser::open(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (file.is_null() && err == OK) {
		err = ERR_FILE_CANT_OPEN;
	}
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));

	// An empty file leaves the length at 0, so that reads of the old document end at once.
	length = file->get_length();
	ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);
	const uint64_t file_length = length;
	length = 0; // Until the copy is in place.
	Vector<uint8_t> copy;
	// The zero byte after the document is for callers that scan it as a C string.
	ERR_FAIL_COND_V_MSG(file_length >= uint64_t(INT64_MAX) || copy.resize_zeroed(int64_t(file_length + 1)) != OK, ERR_OUT_OF_MEMORY,
			vformat("Cannot hold the %d bytes of '%s' in memory.", int64_t(file_length), p_path));
	// A file that shrank while being read ends where its bytes did.
	length = file->get_buffer(copy.ptrw(), file_length);
	owned_buffer = copy;
	buffer = owned_buffer.ptr();
	cursor = 0;
	current_line = 0;
	return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);
	Vector<uint8_t> copy = p_buffer;
	copy.push_back(0);
	owned_buffer = copy;
	buffer = owned_buffer.ptr();
	length = uint64_t(p_buffer.size());
	cursor = 0;
	current_line = 0;
	return OK;
}

Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
	ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);
	owned_buffer.clear();
	buffer = p_buffer;
	length = p_size;
	cursor = 0;
	current_line = 0;
	return OK;
}

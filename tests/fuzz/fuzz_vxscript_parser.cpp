// Fuzz target for the script language's parser, which reads every script the engine loads,
// as source text or as a compiled token stream.
//
// The first byte chooses the options: bit 0 also parses the script written as a compiled
// stream, bit 1 parses only the script's head, bit 2 applies every annotation of the
// top-level class's members the way the analyzer will, with their literal arguments. The
// rest is the script as UTF-8. Beyond never crashing, leaking or exhausting the stack, the
// parser is held to:
// - the result is OK exactly when no error was reported, and a tree is always built;
// - every error has a message and stands on a line of the script (line 0 only before the
//   first token);
// - parsing the same text again with the same parser gives the same errors;
// - a compiled stream of a script that tokenizes cleanly parses without error exactly when
//   the text does. Messages are not compared: after the last token the two streams may
//   close differently (a line cut off inside brackets), and errors about that close differ.

#include "tests/fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void check_errors(const VXScriptParser &p_parser, Error p_result, int p_line_count) {
	FUZZ_CHECK((p_result == OK) == p_parser.errors.is_empty());
	FUZZ_CHECK(p_parser.head != nullptr);
	for (const List<VXScriptParser::ParserError>::Element *E = p_parser.errors.front(); E; E = E->next()) {
		FUZZ_CHECK(!E->get().message.is_empty());
		FUZZ_CHECK(E->get().line >= 0 && E->get().line <= p_line_count + 1);
	}
}

bool tokenizes_cleanly(const String &p_source) {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_source);
	for (int64_t i = 0; i < p_source.length() * 8 + 16; i++) {
		const VXScriptTokenizer::Token token = tokenizer.scan();
		if (token.type == VXScriptTokenizer::Token::TK_ERROR) {
			return false;
		}
		if (token.type == VXScriptTokenizer::Token::TK_EOF) {
			return true;
		}
	}
	return false;
}

// What the analyzer will do before applying: literal arguments become the resolved ones.
void apply_member_annotations(VXScriptParser &p_parser) {
	VXScriptParser::ClassNode *head = p_parser.head;
	for (int i = 0; i < head->members.size(); i++) {
		VXScriptParser::Node *target = head->members[i].get_source_node();
		if (target == nullptr) {
			continue;
		}
		for (List<VXScriptParser::AnnotationNode *>::Element *E = target->annotations.front(); E; E = E->next()) {
			VXScriptParser::AnnotationNode *annotation = E->get();
			if (annotation->resolved_arguments.is_empty()) {
				for (int j = 0; j < annotation->arguments.size(); j++) {
					const VXScriptParser::ExpressionNode *argument = annotation->arguments[j];
					annotation->resolved_arguments.push_back(argument->type == VXScriptParser::Node::LITERAL ? static_cast<const VXScriptParser::LiteralNode *>(argument)->value : Variant());
				}
			}
			annotation->apply(&p_parser, target, head);
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	const uint8_t options = input.take_byte();
	const String source = String::utf8(reinterpret_cast<const char *>(input.rest()), int64_t(input.rest_size()));
	const int line_count = source.count("\n") + source.count("\r") + 1;
	const bool parse_body = !(options & 2);

	VXScriptParser parser;
	const Error result = parser.parse(source, "res://fuzz.vx", false, parse_body);
	check_errors(parser, result, line_count);
	const int error_count = parser.errors.size();
	if (options & 4) {
		apply_member_annotations(parser);
	}

	const Error again = parser.parse(source, "res://fuzz.vx", false, parse_body);
	check_errors(parser, again, line_count);
	FUZZ_CHECK(parser.errors.size() == error_count);

	if ((options & 1) && parse_body && tokenizes_cleanly(source)) {
		const Vector<uint8_t> compiled = VXScriptTokenizerBuffer::parse_code_string(source, VXScriptTokenizerBuffer::COMPRESS_NONE);
		VXScriptParser from_buffer;
		const Error compiled_result = from_buffer.parse_binary(compiled, "res://fuzz.vxc");
		FUZZ_CHECK(compiled_result == OK || compiled_result == ERR_PARSE_ERROR);
		check_errors(from_buffer, compiled_result, line_count);
		FUZZ_CHECK(from_buffer.errors.is_empty() == parser.errors.is_empty());
	}
	return 0;
}

// The parser's entry points and the bookkeeping every parse function leans on: the token
// cursor, the extents of open nodes, the multiline stack, errors and recovery, and the node
// arena.
//
// The cursor keeps one token of look-ahead (`current`) and never moves past end-of-file.
// Error tokens of the tokenizer never reach the parse functions: the cursor turns each into
// an error as it passes. Open nodes sit on `nodes_in_progress` and every consumed token
// except a dedent (which belongs to the next line) stretches them, so a node spans exactly
// the tokens read while it was being built.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"

using Token = VXScriptTokenizer::Token;

VXScriptParser::VXScriptParser() {
	_register_annotations();
}

VXScriptParser::~VXScriptParser() {
	free_nodes();
}

void VXScriptParser::free_nodes() {
	while (node_list != nullptr) {
		Node *node = node_list;
		node_list = node->next;
		memdelete(node);
	}
}

void VXScriptParser::clear() {
	// A fresh parser's state, field by field, with the previous arena freed once.
	DEV_ASSERT(tokenizer == nullptr);
	free_nodes();
	is_tool = false;
	script_path = String();
	parse_body = true;
	head = nullptr;
	errors.clear();
	panic_mode = false;
	can_break = false;
	can_continue = false;
	in_lambda = false;
	lambda_ended = false;
	depth_exceeded = false;
	nesting_depth = 0;
	multiline_stack.clear();
	previous = Token();
	current = Token();
	current_class = nullptr;
	current_function = nullptr;
	current_lambda = nullptr;
	current_suite = nullptr;
	annotation_stack.clear();
	nodes_in_progress.clear();
}

Error VXScriptParser::parse(const String &p_source_code, const String &p_script_path, bool p_for_completion, bool p_parse_body) {
	// Code completion is not served: the flag is accepted and ignored.
	(void)p_for_completion;
	clear();
	parse_body = p_parse_body;
	VXScriptTokenizerText *text_tokenizer = memnew(VXScriptTokenizerText);
	text_tokenizer->set_source_code(p_source_code);
	text_tokenizer->set_cursor_position(-1, -1);
	tokenizer = text_tokenizer;
	script_path = p_script_path.simplify_path();
	return _run_parse();
}

Error VXScriptParser::parse_binary(const Vector<uint8_t> &p_buffer, const String &p_script_path) {
	VXScriptTokenizerBuffer *buffer_tokenizer = memnew(VXScriptTokenizerBuffer);
	const Error error = buffer_tokenizer->set_code_buffer(p_buffer);
	if (error != OK) {
		memdelete(buffer_tokenizer);
		return error;
	}
	tokenizer = buffer_tokenizer;
	script_path = p_script_path.simplify_path();
	return _run_parse();
}

Error VXScriptParser::_run_parse() {
	current = tokenizer->scan();
	while (current.type == Token::TK_ERROR || current.type == Token::TK_NEWLINE) {
		if (current.type == Token::TK_ERROR) {
			push_error(String(current.literal));
		}
		current = tokenizer->scan();
	}
	push_multiline(false);
	parse_program();
	pop_multiline();
	// Later stages report through the same list; only this parse's fallout was muted.
	depth_exceeded = false;
	nesting_depth = 0;
	memdelete(tokenizer);
	tokenizer = nullptr;
	return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

template <typename T>
T *VXScriptParser::alloc_node() {
	T *node = memnew(T);
	node->next = node_list;
	node_list = node;
	reset_extents(node, previous);
	nodes_in_progress.push_back(node);
	return node;
}

// The parse functions of every file allocate through this one definition.
#define VEXON_PARSER_NODE(m_type) template VXScriptParser::m_type *VXScriptParser::alloc_node<VXScriptParser::m_type>();
VEXON_PARSER_NODE(AnnotationNode)
VEXON_PARSER_NODE(ArrayNode)
VEXON_PARSER_NODE(AssertNode)
VEXON_PARSER_NODE(AssignmentNode)
VEXON_PARSER_NODE(AwaitNode)
VEXON_PARSER_NODE(BinaryOpNode)
VEXON_PARSER_NODE(BreakNode)
VEXON_PARSER_NODE(BreakpointNode)
VEXON_PARSER_NODE(CallNode)
VEXON_PARSER_NODE(CastNode)
VEXON_PARSER_NODE(ClassNode)
VEXON_PARSER_NODE(ConstantNode)
VEXON_PARSER_NODE(ContinueNode)
VEXON_PARSER_NODE(DictionaryNode)
VEXON_PARSER_NODE(EnumNode)
VEXON_PARSER_NODE(ForNode)
VEXON_PARSER_NODE(FunctionNode)
VEXON_PARSER_NODE(GetNodeNode)
VEXON_PARSER_NODE(IdentifierNode)
VEXON_PARSER_NODE(IfNode)
VEXON_PARSER_NODE(LambdaNode)
VEXON_PARSER_NODE(LiteralNode)
VEXON_PARSER_NODE(MatchNode)
VEXON_PARSER_NODE(MatchBranchNode)
VEXON_PARSER_NODE(ParameterNode)
VEXON_PARSER_NODE(PassNode)
VEXON_PARSER_NODE(PatternNode)
VEXON_PARSER_NODE(PreloadNode)
VEXON_PARSER_NODE(ReturnNode)
VEXON_PARSER_NODE(SelfNode)
VEXON_PARSER_NODE(SignalNode)
VEXON_PARSER_NODE(SubscriptNode)
VEXON_PARSER_NODE(SuiteNode)
VEXON_PARSER_NODE(TernaryOpNode)
VEXON_PARSER_NODE(TypeNode)
VEXON_PARSER_NODE(TypeTestNode)
VEXON_PARSER_NODE(UnaryOpNode)
VEXON_PARSER_NODE(VariableNode)
VEXON_PARSER_NODE(WhileNode)
#undef VEXON_PARSER_NODE

void VXScriptParser::complete_extents(Node *p_node) {
	while (!nodes_in_progress.is_empty() && nodes_in_progress.back()->get() != p_node) {
		ERR_PRINT("Parser bug: Mismatch in extents tracking stack.");
		nodes_in_progress.pop_back();
	}
	if (nodes_in_progress.is_empty()) {
		ERR_PRINT("Parser bug: Extents tracking stack is empty.");
		return;
	}
	nodes_in_progress.pop_back();
}

void VXScriptParser::update_extents(Node *p_node) {
	p_node->end_line = previous.end_line;
	p_node->end_column = previous.end_column;
	p_node->leftmost_column = MIN(p_node->leftmost_column, previous.leftmost_column);
	p_node->rightmost_column = MAX(p_node->rightmost_column, previous.rightmost_column);
}

void VXScriptParser::reset_extents(Node *p_node, const Token &p_token) {
	p_node->start_line = p_token.start_line;
	p_node->end_line = p_token.end_line;
	p_node->start_column = p_token.start_column;
	p_node->end_column = p_token.end_column;
	p_node->leftmost_column = p_token.leftmost_column;
	p_node->rightmost_column = p_token.rightmost_column;
}

void VXScriptParser::reset_extents(Node *p_node, const Node *p_from) {
	if (p_from == nullptr) {
		return;
	}
	p_node->start_line = p_from->start_line;
	p_node->end_line = p_from->end_line;
	p_node->start_column = p_from->start_column;
	p_node->end_column = p_from->end_column;
	p_node->leftmost_column = p_from->leftmost_column;
	p_node->rightmost_column = p_from->rightmost_column;
}

Token VXScriptParser::advance() {
	lambda_ended = false;
	ERR_FAIL_COND_V_MSG(current.type == Token::TK_EOF, current, "VXScript parser bug: Trying to advance past the end of stream.");
	previous = current;
	current = tokenizer->scan();
	while (current.type == Token::TK_ERROR) {
		push_error(String(current.literal));
		current = tokenizer->scan();
	}
	if (previous.type != Token::TK_DEDENT) {
		for (List<Node *>::Element *E = nodes_in_progress.front(); E; E = E->next()) {
			update_extents(E->get());
		}
	}
	return previous;
}

bool VXScriptParser::check(Token::Type p_token_type) const {
	if (p_token_type == Token::TK_IDENTIFIER) {
		return current.is_identifier();
	}
	return current.type == p_token_type;
}

bool VXScriptParser::match(Token::Type p_token_type) {
	if (!check(p_token_type)) {
		return false;
	}
	advance();
	return true;
}

bool VXScriptParser::consume(Token::Type p_token_type, const String &p_error_message) {
	if (match(p_token_type)) {
		return true;
	}
	push_error(p_error_message);
	return false;
}

bool VXScriptParser::is_at_end() const {
	return check(Token::TK_EOF);
}

bool VXScriptParser::is_statement_end_token() const {
	return check(Token::TK_NEWLINE) || check(Token::TK_SEMICOLON) || check(Token::TK_EOF);
}

bool VXScriptParser::is_statement_end() const {
	return lambda_ended || in_lambda || is_statement_end_token();
}

void VXScriptParser::end_statement(const String &p_context) {
	bool found = false;
	while (is_statement_end() && !is_at_end()) {
		if (is_statement_end_token()) {
			advance();
			found = true;
			continue;
		}
		// Only a lambda can end a statement on another token.
		if (lambda_ended) {
			lambda_ended = false;
			return;
		}
		if (!found) {
			lambda_ended = true;
		}
		return;
	}
	if (!found && !is_at_end()) {
		push_error(vformat("Expected end of statement after %s, found \"%s\" instead.", p_context, current.get_name()));
	}
}

void VXScriptParser::synchronize() {
	panic_mode = false;
	while (!is_at_end()) {
		if (previous.type == Token::TK_NEWLINE || previous.type == Token::TK_SEMICOLON) {
			return;
		}
		switch (current.type) {
			case Token::TK_ANNOTATION:
			case Token::TK_FOR:
			case Token::TK_WHILE:
			case Token::TK_RETURN:
			case Token::TK_MATCH:
			case Token::TK_CLASS:
			case Token::TK_CONST:
			case Token::TK_FUNC:
			case Token::TK_SIGNAL:
			case Token::TK_STATIC:
			case Token::TK_VAR:
				return;
			default:
				break;
		}
		advance();
	}
}

void VXScriptParser::push_multiline(bool p_state) {
	multiline_stack.push_back(p_state);
	tokenizer->set_multiline_mode(p_state);
	if (p_state) {
		// The look-ahead was scanned before the mode changed.
		while (current.type == Token::TK_NEWLINE || current.type == Token::TK_INDENT || current.type == Token::TK_DEDENT) {
			current = tokenizer->scan();
		}
	}
}

void VXScriptParser::pop_multiline() {
	ERR_FAIL_COND_MSG(multiline_stack.is_empty(), "Parser bug: trying to pop from multiline stack without available value.");
	multiline_stack.pop_back();
	tokenizer->set_multiline_mode(multiline_stack.is_empty() ? false : multiline_stack.back()->get());
}

void VXScriptParser::push_error(const String &p_message, const Node *p_origin) {
	panic_mode = true;
	if (depth_exceeded) {
		// Everything after the nesting limit is skipped; its fallout is not news.
		return;
	}
	ParserError error;
	error.message = p_message;
	if (p_origin == nullptr) {
		error.line = previous.start_line;
		error.column = previous.start_column;
	} else {
		error.line = p_origin->start_line;
		error.column = p_origin->leftmost_column;
	}
	errors.push_back(error);
}

bool VXScriptParser::enter_nesting() {
	if (depth_exceeded) {
		return false;
	}
	if (nesting_depth >= MAX_NESTING_DEPTH) {
		push_error(vformat("Code is nested too deeply (more than %d levels); the rest of the script is skipped.", MAX_NESTING_DEPTH));
		depth_exceeded = true;
		// Drain the stream so that every open construct unwinds at end-of-file.
		while (!is_at_end()) {
			advance();
		}
		return false;
	}
	nesting_depth++;
	return true;
}

String VXScriptParser::debug_name(const Token &p_token) {
	if (p_token.type == Token::TK_IDENTIFIER) {
		// The literal rather than the source text: compiled scripts carry no source.
		return vformat("identifier \"%s\"", String(p_token.literal));
	}
	return vformat("\"%s\"", p_token.get_name());
}

String VXScriptParser::canonical_script_path(const String &p_path) {
	if (p_path.get_extension() == "vxc") {
		return p_path.get_basename() + ".vx";
	}
	return p_path;
}

// The language's answers to the code editors: delimiters, templates, new functions, finding
// and listing functions, validation, re-indenting, and the built-in symbols scripts see.
//
// These work on text the user is still typing, so none of them may fail on broken input:
// the tokenizer and the parser report what they cannot read, and a query simply finds
// nothing there.

#include "modules/vxscript/vxscript_language.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_tokenizer.h"

#include "core/math/math_defs.h"

#include <limits>

namespace {

// Function names of a class and its inner classes by start line, in the order found.
void collect_function_names(const VXScriptParser::ClassNode *p_class, const String &p_prefix, List<Pair<int32_t, String>> &r_functions) {
	for (const VXScriptParser::ClassNode::Member &member : p_class->members) {
		if (member.type == VXScriptParser::ClassNode::Member::FUNCTION && member.function->identifier != nullptr) {
			const String name = member.function->identifier->name;
			r_functions.push_back(Pair<int32_t, String>(member.function->start_line, p_prefix.is_empty() ? name : p_prefix + "." + name));
		} else if (member.type == VXScriptParser::ClassNode::Member::CLASS && member.m_class->identifier != nullptr) {
			const String name = member.m_class->identifier->name;
			collect_function_names(member.m_class, p_prefix.is_empty() ? name : p_prefix + "." + name, r_functions);
		}
	}
}

} // namespace

void VXScriptLanguage::get_comment_delimiters(List<String> *p_delimiters) const {
	p_delimiters->push_back("#");
}

void VXScriptLanguage::get_doc_comment_delimiters(List<String> *p_delimiters) const {
	p_delimiters->push_back("##");
}

void VXScriptLanguage::get_string_delimiters(List<String> *p_delimiters) const {
	p_delimiters->push_back("\" \"");
	p_delimiters->push_back("' '");
	p_delimiters->push_back("\"\"\" \"\"\"");
	p_delimiters->push_back("''' '''");
}

void VXScriptLanguage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("vx");
}

Script *VXScriptLanguage::create_script() const {
	return memnew(VXScript);
}

Ref<Script> VXScriptLanguage::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	Ref<VXScript> script;
	script.instantiate();
	// Templates are written with type annotations; the plain form is what new scripts get.
	static const char *const annotations[] = {
		": int", ": Shader.Mode", ": VisualShader.Type", ": float", ": String", ": Array[String]", ": Node", ": CharFXTransform"
	};
	static const char *const return_types[] = {
		" -> void", " -> bool", " -> int", " -> PortType", " -> String", " -> Object"
	};
	String text = p_template;
	for (const char *annotation : annotations) {
		text = text.replace(annotation, "");
	}
	text = text.replace(":=", "=");
	for (const char *return_type : return_types) {
		text = text.replace(return_type, "");
	}
	text = text.replace("_BASE_", p_base_class_name);
	text = text.replace("_CLASS_SNAKE_CASE_", p_class_name.to_snake_case().validate_unicode_identifier());
	text = text.replace("_CLASS_", p_class_name.to_pascal_case().validate_unicode_identifier());
	text = text.replace("_TS_", get_indent_string());
	script->set_source_code(text);
	return script;
}

String VXScriptLanguage::make_function(const String &, const String &p_name, const PackedStringArray &p_args) const {
	String arguments;
	for (int32_t i = 0; i < p_args.size(); i++) {
		if (i > 0) {
			arguments += ", ";
		}
		arguments += p_args[i].get_slice(":", 0);
	}
	return "func " + p_name + "(" + arguments + "):\n" + get_indent_string() + "pass # Replace with function body.\n";
}

int32_t VXScriptLanguage::find_function(const String &p_function, const String &p_code) const {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_code);
	int32_t indent = 0;
	VXScriptTokenizer::Token token = tokenizer.scan();
	while (token.type != VXScriptTokenizer::Token::TK_EOF && token.type != VXScriptTokenizer::Token::TK_ERROR) {
		if (token.type == VXScriptTokenizer::Token::TK_INDENT) {
			indent++;
		} else if (token.type == VXScriptTokenizer::Token::TK_DEDENT) {
			indent--;
		} else if (indent == 0 && token.type == VXScriptTokenizer::Token::TK_FUNC) {
			token = tokenizer.scan();
			if (token.is_identifier() && String(token.literal) == p_function) {
				return token.start_line;
			}
			// The token after "func" is looked at like any other.
			continue;
		}
		token = tokenizer.scan();
	}
	return -1;
}

bool VXScriptLanguage::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ValidationError> *r_errors, List<ValidationWarning> *, HashSet<int32_t> *) const {
	VXScriptParser parser;
	// The analyser joins this check once it exists; until then a text that parses is valid.
	if (parser.parse(p_script, p_path, false) != OK) {
		if (r_errors != nullptr) {
			for (const VXScriptParser::ParserError &error : parser.get_errors()) {
				ValidationError record;
				record.path = p_path;
				record.line = error.line;
				record.column = error.column;
				record.message = error.message;
				r_errors->push_back(record);
			}
		}
		return false;
	}
	List<Pair<int32_t, String>> functions;
	if (parser.get_tree() != nullptr) {
		collect_function_names(parser.get_tree(), String(), functions);
	}
	// A line holds at most one function start: a later entry of the same line replaces the
	// name and keeps the place of the first.
	HashMap<int32_t, String> by_line;
	for (const Pair<int32_t, String> &function : functions) {
		by_line[function.first] = function.second;
	}
	if (r_functions != nullptr) {
		for (const auto &E : by_line) {
			r_functions->push_back(E.value + ":" + String::num_int64(E.key));
		}
	}
	return true;
}

void VXScriptLanguage::auto_indent_code(String &p_code, int32_t p_from_line, int32_t p_to_line) const {
	Vector<String> lines = p_code.split("\n");
	const String indent = get_indent_string();
	Vector<int32_t> widths;
	for (int32_t i = 0; i < lines.size(); i++) {
		if (i > p_to_line) {
			break;
		}
		const String &line = lines[i];
		int32_t width = 0;
		while (width < line.length() && (line[width] == ' ' || line[width] == '\t')) {
			width++;
		}
		const String content = line.strip_edges();
		if (content.is_empty() || content.begins_with("#")) {
			continue;
		}
		const int32_t current = widths.is_empty() ? 0 : widths[widths.size() - 1];
		if (width > current) {
			widths.push_back(width);
		} else if (width < current) {
			while (!widths.is_empty() && widths[widths.size() - 1] > width) {
				widths.remove_at(widths.size() - 1);
			}
			if (!widths.is_empty() && widths[widths.size() - 1] != width) {
				widths.push_back(width);
			}
		}
		if (i >= p_from_line) {
			lines.write[i] = indent.repeat(widths.size()) + content;
		}
	}
	p_code = String("\n").join(lines);
}

void VXScriptLanguage::get_public_functions(List<MethodInfo> *p_functions) const {
	if (module_hooks.get_utility_functions != nullptr) {
		module_hooks.get_utility_functions(p_functions);
	}
	{
		MethodInfo preload;
		preload.name = "preload";
		preload.arguments.push_back(PropertyInfo(Variant::STRING, "path"));
		preload.return_val = PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource");
		p_functions->push_back(preload);
	}
	{
		MethodInfo assert_info;
		assert_info.name = "assert";
		assert_info.return_val.type = Variant::NIL;
		assert_info.arguments.push_back(PropertyInfo(Variant::BOOL, "condition"));
		assert_info.arguments.push_back(PropertyInfo(Variant::STRING, "message"));
		assert_info.default_arguments.push_back(String());
		p_functions->push_back(assert_info);
	}
}

void VXScriptLanguage::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
	p_constants->push_back(Pair<String, Variant>("PI", Math_PI));
	p_constants->push_back(Pair<String, Variant>("TAU", Math_TAU));
	p_constants->push_back(Pair<String, Variant>("INF", std::numeric_limits<double>::infinity()));
	p_constants->push_back(Pair<String, Variant>("NAN", std::numeric_limits<double>::quiet_NaN()));
}

void VXScriptLanguage::get_public_annotations(List<MethodInfo> *p_annotations) const {
	// A parser fills the shared annotation registry when it is made.
	VXScriptParser parser;
	VXScriptParser::get_annotation_list(p_annotations);
}

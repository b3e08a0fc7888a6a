// The class name, base type, icon and tool flag a script file declares, read from its head
// alone, so that the class list can be built without compiling anything. Broken files are
// normal here (a script being edited): every failure ends the work quietly with what was
// found so far.
//
// The base type follows the chain of bases given as paths until one is named by a class
// name. A chain of path bases that loops back on itself (a file extending itself, directly
// or through others) would never end, so the walk gives up after a fixed number of files and
// leaves the base type unwritten.

#include "modules/vxscript/vxscript_language.h"

#include "modules/vxscript/vxscript_parser.h"

#include "core/io/file_access.h"

namespace {

// More files than any real chain of path bases names.
constexpr int32_t VXSCRIPT_MAX_BASE_PATH_DEPTH = 64;

String read_script_text(const String &p_path, bool &r_opened) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	r_opened = err == OK && file.is_valid();
	return r_opened ? file->get_as_utf8_string() : String();
}

String global_class_name_of(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool, int32_t p_depth);

// Follows the tree's class through its declared bases and writes the first base named by a
// class name (or "RefCounted" for a class without base).
void resolve_base_type(const VXScriptParser::ClassNode *p_class, const String &p_path, String *r_base_type, int32_t p_depth) {
	VXScriptParser base_parser;
	const VXScriptParser::ClassNode *current = p_class;
	String current_path = p_path;
	while (current != nullptr) {
		if (!current->extends_used) {
			*r_base_type = "RefCounted";
			return;
		}
		if (!current->extends_path.is_empty()) {
			const String base_path = current->extends_path;
			if (current->extends.is_empty()) {
				if (p_depth < VXSCRIPT_MAX_BASE_PATH_DEPTH) {
					global_class_name_of(base_path, r_base_type, nullptr, nullptr, nullptr, p_depth + 1);
				}
				return;
			}
			bool opened = false;
			const String text = read_script_text(base_path, opened);
			if (!opened || text.is_empty()) {
				return;
			}
			String resolved = base_path;
			if (resolved.is_relative_path()) {
				resolved = (current_path.get_base_dir() + "/" + resolved).simplify_path();
			}
			base_parser.clear();
			if (base_parser.parse(text, resolved, false, true) != OK) {
				return;
			}
			current_path = resolved;
			const VXScriptParser::ClassNode *found = base_parser.get_tree();
			for (const VXScriptParser::IdentifierNode *inner_name : current->extends) {
				const VXScriptParser::ClassNode *inner = nullptr;
				for (const VXScriptParser::ClassNode::Member &member : found->members) {
					if (member.type == VXScriptParser::ClassNode::Member::CLASS && member.m_class->identifier != nullptr && member.m_class->identifier->name == inner_name->name) {
						inner = member.m_class;
						break;
					}
				}
				if (inner == nullptr) {
					return;
				}
				found = inner;
			}
			current = found;
			continue;
		}
		if (current->extends.size() == 1) {
			*r_base_type = current->extends[0]->name;
		}
		return;
	}
}

String global_class_name_of(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool, int32_t p_depth) {
	bool opened = false;
	const String source = read_script_text(p_path, opened);
	if (!opened) {
		return String();
	}
	VXScriptParser parser;
	parser.parse(source, p_path, false, false);
	const VXScriptParser::ClassNode *tree = parser.get_tree();
	if (tree == nullptr) {
		return String();
	}
	if (r_base_type != nullptr) {
		resolve_base_type(tree, p_path, r_base_type, p_depth);
	}
	if (r_icon_path != nullptr) {
		*r_icon_path = tree->simplified_icon_path;
	}
	if (r_is_abstract != nullptr) {
		*r_is_abstract = false;
	}
	if (r_is_tool != nullptr) {
		*r_is_tool = parser.is_tool_script();
	}
	return tree->identifier != nullptr ? String(tree->identifier->name) : String();
}

} // namespace

String VXScriptLanguage::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	return global_class_name_of(p_path, r_base_type, r_icon_path, r_is_abstract, r_is_tool, 0);
}

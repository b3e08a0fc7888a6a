// Annotations: the process-wide registry of the language's annotations, reading one
// annotation with its arguments, checking it against its registry record and its place,
// and the handlers that are not exports ("@tool", "@icon", "@onready", "@static_unload",
// "@rpc" and the warning marks).
//
// The registry maps each name to where it may stand, its declared arguments (with defaults
// and a vararg flag) and its handler. The first parser constructed fills it under a lock,
// and again after the engine restarts its name table; otherwise it is only read. Handlers
// run through `AnnotationNode::apply`, at most once per annotation node.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

#include "core/object/class_db.h"
#include "core/variant/dictionary.h"

#include <atomic>
#include <mutex>

using Token = VXScriptTokenizer::Token;

// Shared by the parsers of one process. _register_annotations fills it, parse_annotation stores a
// pointer to the found record in the node, and AnnotationNode::apply looks the name up again to
// run the handler. Because nodes keep such pointers in info, the map must not be cleared or
// refilled while nodes are in use.
HashMap<StringName, VXScriptParser::AnnotationInfo> VXScriptParser::valid_annotations;

namespace {

PropertyInfo parser_annotation_argument(Variant::Type p_type, const char *p_name, const char *p_enum = nullptr) {
	PropertyInfo info(p_type, p_name);
	if (p_enum != nullptr) {
		info.class_name = p_enum;
	}
	return info;
}

} // namespace

const HashMap<StringName, VXScriptParser::AnnotationInfo> &VXScriptParser::get_valid_annotations() {
	_register_annotations();
	return valid_annotations;
}

// Refuses a name that is already there, so the first registration stands. The given defaults
// replace those in p_info. It takes no lock, and _register_annotations clears the map before
// filling it, so records added before that step are lost.
bool VXScriptParser::register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments, bool p_is_vararg) {
	ERR_FAIL_COND_V_MSG(valid_annotations.has(p_info.name), false, vformat(R"(Annotation "%s" already registered.)", p_info.name));
	AnnotationInfo new_annotation;
	new_annotation.info = p_info;
	new_annotation.info.default_arguments = p_default_arguments;
	if (p_is_vararg) {
		new_annotation.info.flags |= METHOD_FLAG_VARARG;
	}
	new_annotation.apply = p_apply;
	new_annotation.target_kind = p_target_kinds;
	valid_annotations[p_info.name] = new_annotation;
	return true;
}

void VXScriptParser::get_annotation_list(List<MethodInfo> *r_annotations) {
	_register_annotations();
	for (const auto &E : valid_annotations) {
		r_annotations->push_back(E.value.info);
	}
}

void VXScriptParser::_register_annotations() {
	// Names belong to one run of the name table: after the engine restarts it, the registry
	// is filled anew. Only the filling takes the lock; afterwards every parser only reads.
	static std::mutex registry_mutex;
	static std::atomic<uint32_t> registry_generation{ 0 };
	const uint32_t generation = StringName::table_generation();
	// Both tests are needed: the counter starts at 0, which alone does not prove a filled
	// registry, and after clear_annotation_registry the generation still matches while the map is
	// empty. The acquire load pairs with the release store at the end, which makes the records
	// visible too.
	if (registry_generation.load(std::memory_order_acquire) == generation && !valid_annotations.is_empty()) {
		return;
	}
	// The mutex is not recursive, so nothing called during the filling,
	// register_export_annotations included, may come back through get_valid_annotations or
	// get_annotation_list.
	std::lock_guard<std::mutex> lock(registry_mutex);
	// Repeated because another parser may have filled the map while this one waited; clearing it
	// again would pull records from under parsers already reading. The mutex orders the accesses,
	// so a relaxed load is enough.
	if (registry_generation.load(std::memory_order_relaxed) == generation && !valid_annotations.is_empty()) {
		return;
	}
	valid_annotations.clear();
	typedef VXScriptParser P;
	const Variant::Type STRING = Variant::STRING;
	register_annotation(MethodInfo("@tool"), TARGET_SCRIPT, &P::tool_annotation);
	register_annotation(MethodInfo("@icon", parser_annotation_argument(STRING, "icon_path")), TARGET_SCRIPT, &P::icon_annotation);
	register_annotation(MethodInfo("@static_unload"), TARGET_SCRIPT, &P::static_unload_annotation);
	register_annotation(MethodInfo("@onready"), TARGET_VARIABLE, &P::onready_annotation);
	register_export_annotations();
	// One declared argument, no default and the vararg flag mean one or more arguments. The mask
	// joins TARGET_CLASS with member kinds, so at the top of a script the owner is not yet known
	// and parse_program keeps the mark waiting.
	register_annotation(MethodInfo("@warning_ignore", parser_annotation_argument(STRING, "warning")), TARGET_CLASS | TARGET_VARIABLE | TARGET_CONSTANT | TARGET_SIGNAL | TARGET_FUNCTION | TARGET_STATEMENT, &P::no_op_annotation, Vector<Variant>(), true);
	register_annotation(MethodInfo("@warning_ignore_start", parser_annotation_argument(STRING, "warning")), TARGET_STANDALONE, &P::no_op_annotation, Vector<Variant>(), true);
	register_annotation(MethodInfo("@warning_ignore_restore", parser_annotation_argument(STRING, "warning")), TARGET_STANDALONE, &P::no_op_annotation, Vector<Variant>(), true);
	Vector<Variant> rpc_defaults;
	rpc_defaults.push_back("authority");
	rpc_defaults.push_back("call_remote");
	rpc_defaults.push_back("unreliable");
	rpc_defaults.push_back(0);
	register_annotation(MethodInfo("@rpc", parser_annotation_argument(STRING, "mode"), parser_annotation_argument(STRING, "sync"), parser_annotation_argument(STRING, "transfer_mode"), parser_annotation_argument(Variant::INT, "transfer_channel")), TARGET_FUNCTION, &P::rpc_annotation, rpc_defaults);
	// Stored last: an earlier store would let another parser skip the lock and read a half-filled
	// map.
	registry_generation.store(generation, std::memory_order_release);
}

// Leaves the stored generation alone; the emptiness test in _register_annotations is what makes
// the next parser fill the map again. It takes no lock, so no parser may be running meanwhile.
void VXScriptParser::clear_annotation_registry() {
	valid_annotations.clear();
}

// Runs the handler as a member function of p_this, so handlers can change parser state such as
// is_tool. The flag is set before the handler runs, and a repeated call returns true whatever the
// first one returned.
bool VXScriptParser::AnnotationNode::apply(VXScriptParser *p_this, Node *p_target, ClassNode *p_class) {
	if (is_applied) {
		return true;
	}
	is_applied = true;
	const AnnotationInfo *record = valid_annotations.getptr(name);
	ERR_FAIL_NULL_V(record, false);
	return (p_this->*(record->apply))(this, p_target, p_class);
}

// Expects the annotation token in previous. With a wrong name or place, the arguments and line
// break are still consumed, so the caller can go on behind them; the result is then null and the
// error already reported.
VXScriptParser::AnnotationNode *VXScriptParser::parse_annotation(uint32_t p_valid_targets) {
	AnnotationNode *annotation = alloc_node<AnnotationNode>();
	annotation->name = StringName(String(previous.literal));

	bool valid = true;
	AnnotationInfo *record = valid_annotations.getptr(annotation->name);
	if (record == nullptr) {
		const String name = annotation->name;
		if (name == "@deprecated") {
			push_error(R"("@deprecated" annotation does not exist. Use "## @deprecated: Reason here." instead.)");
		} else if (name == "@experimental") {
			push_error(R"("@experimental" annotation does not exist. Use "## @experimental: Reason here." instead.)");
		} else if (name == "@tutorial") {
			push_error(R"("@tutorial" annotation does not exist. Use "## @tutorial(Title): https://example.com" instead.)");
		} else {
			push_error(vformat(R"(Unrecognized annotation: "%s".)", annotation->name));
		}
		valid = false;
	} else {
		annotation->info = record;
		// One common bit is enough. "@tool" in a class body has TARGET_SCRIPT against
		// TARGET_CLASS_LEVEL | TARGET_STANDALONE, shares none, and gets the message about the top
		// of the script.
		if ((record->target_kind & p_valid_targets) == 0) {
			if (record->target_kind & TARGET_SCRIPT) {
				push_error(vformat(R"(Annotation "%s" must be at the top of the script, before "extends" and "class_name".)", annotation->name));
			} else {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name));
			}
			valid = false;
		}
	}

	if (check(Token::TK_PARENTHESIS_OPEN)) {
		// Switched on before "(" is passed and off before ")" is, because advancing already reads
		// the token behind it. Line breaks between arguments are skipped, while the one after ")"
		// still arrives for the match below.
		push_multiline(true);
		advance();
		do {
			if (check(Token::TK_PARENTHESIS_CLOSE)) {
				break;
			}
			ExpressionNode *argument = parse_expression(false);
			if (argument == nullptr) {
				push_error("Expected expression as the annotation argument.");
				valid = false;
			} else {
				annotation->arguments.push_back(argument);
			}
		} while (match(Token::TK_COMMA) && !is_at_end());
		pop_multiline();
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after annotation arguments.)*");
	}
	complete_extents(annotation);
	// Checked before the line break is taken, so that a count error stands at the ")".
	if (valid) {
		valid = validate_annotation_arguments(annotation);
	}
	// The line break after an annotation belongs to it.
	match(Token::TK_NEWLINE);
	return valid ? annotation : nullptr;
}

// Reports each waiting annotation at its own node, then empties the stack; parse_class_member
// relies on the emptying to end its loop.
void VXScriptParser::clear_pending_annotations() {
	for (List<AnnotationNode *>::Element *E = annotation_stack.front(); E; E = E->next()) {
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", E->get()->name), E->get());
	}
	annotation_stack.clear();
}

// Must run once per node, since it appends to resolved_arguments. The lower limit is declared
// minus defaults: "@icon" needs 1 - 0 = 1, while "@rpc" needs 4 - 4 = 0 and takes at most 4. The
// vararg flag lifts the upper limit.
bool VXScriptParser::validate_annotation_arguments(AnnotationNode *p_annotation) {
	const AnnotationInfo *record = valid_annotations.getptr(p_annotation->name);
	ERR_FAIL_NULL_V_MSG(record, false, vformat(R"(Annotation "%s" not found to validate.)", p_annotation->name));
	const MethodInfo &info = record->info;
	const int given = p_annotation->arguments.size();
	const int declared = info.arguments.size();
	const int defaults = info.default_arguments.size();

	if (!(info.flags & METHOD_FLAG_VARARG) && given > declared) {
		push_error(vformat(R"(Annotation "%s" requires at most %d arguments, but %d were given.)", p_annotation->name, declared, given));
		return false;
	}
	if (given < declared - defaults) {
		push_error(vformat(R"(Annotation "%s" requires at least %d arguments, but %d were given.)", p_annotation->name, declared - defaults, given));
		return false;
	}

	const String name = p_annotation->name;
	// These are applied while the script is still being parsed, so their values must be readable
	// from the literal alone. For other annotations resolved_arguments must be filled before a
	// handler that reads it, such as rpc_annotation, runs.
	if (name == "@icon" || name == "@warning_ignore_start" || name == "@warning_ignore_restore") {
		for (int i = 0; i < given; i++) {
			const ExpressionNode *argument = p_annotation->arguments[i];
			if (argument->type != Node::LITERAL || static_cast<const LiteralNode *>(argument)->value.get_type() != Variant::STRING) {
				push_error(vformat(R"(Argument %d of annotation "%s" must be a string literal.)", i + 1, p_annotation->name), argument);
				return false;
			}
			p_annotation->resolved_arguments.push_back(static_cast<const LiteralNode *>(argument)->value);
		}
	}
	return true;
}

bool VXScriptParser::tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	(void)p_annotation;
	(void)p_target;
	(void)p_class;
	is_tool = true;
	return true;
}

bool VXScriptParser::icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	(void)p_class;
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::CLASS, false, R"("@icon" annotation can only be applied to classes.)");
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);
	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	const String path = p_annotation->resolved_arguments[0];
	class_node->icon_path = path;
	if (path.is_empty() || path.is_absolute_path()) {
		class_node->simplified_icon_path = path.simplify_path();
	} else {
		class_node->simplified_icon_path = script_path.get_base_dir().path_join(path).simplify_path();
	}
	return true;
}

bool VXScriptParser::static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	(void)p_class;
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::CLASS, false, vformat(R"("%s" annotation can only be applied to classes.)", p_annotation->name));
	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	// parse_program only stores this annotation on the head, so a second one comes to light when
	// the stored annotations are applied.
	if (class_node->annotated_static_unload) {
		push_error(vformat(R"("%s" annotation can only be used once per script.)", p_annotation->name), p_annotation);
		return false;
	}
	class_node->annotated_static_unload = true;
	return true;
}

bool VXScriptParser::onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	(void)p_class;
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::VARIABLE, false, R"("@onready" annotation can only be applied to class variables.)");
	// Needs current_class to be the class that owns the variable, with its native base type
	// already resolved. With no current class, this test and the mark on the class are both
	// skipped.
	if (current_class != nullptr) {
		const StringName native = current_class->get_datatype().native_type;
		if (native != StringName("Node") && !ClassDB::is_parent_class(native, "Node")) {
			push_error(R"("@onready" can only be used in classes that inherit "Node".)", p_annotation);
			return false;
		}
	}
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(R"("@onready" annotation cannot be applied to a static variable.)", p_annotation);
		return false;
	}
	if (variable->onready) {
		push_error(R"("@onready" annotation can only be used once per variable.)", p_annotation);
		return false;
	}
	variable->onready = true;
	if (current_class != nullptr) {
		current_class->onready_used = true;
	}
	return true;
}

bool VXScriptParser::no_op_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	(void)p_annotation;
	(void)p_target;
	(void)p_class;
	return true;
}

bool VXScriptParser::rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	(void)p_class;
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::FUNCTION, false, vformat(R"("%s" annotation can only be applied to functions.)", p_annotation->name));
	FunctionNode *function = static_cast<FunctionNode *>(p_target);
	// A config that is not nil marks an earlier "@rpc". Even a config with a reported error is
	// stored below, so a second annotation is caught then too.
	if (function->rpc_config.get_type() != Variant::NIL) {
		push_error("RPC annotations can only be used once per function.", p_annotation);
		return false;
	}

	// Remote-call modes as the multiplayer layer numbers them.
	enum {
		RPC_MODE_ANY_PEER = 1,
		RPC_MODE_AUTHORITY = 2,
		TRANSFER_MODE_UNRELIABLE = 0,
		TRANSFER_MODE_UNRELIABLE_ORDERED = 1,
		TRANSFER_MODE_RELIABLE = 2,
	};
	Dictionary config;
	// Only this key has a preset; the others appear when their word is given. "any_peer" with
	// "reliable" yields rpc_mode 1 and transfer_mode 2, with no call_local or channel key.
	config["rpc_mode"] = RPC_MODE_AUTHORITY;
	uint8_t locality = 0;
	uint8_t permission = 0;
	uint8_t transfer = 0;
	for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
		// The channel is known by its position alone, the fourth. The three arguments before it
		// are told apart by their words and may come in any order.
		if (i == 3) {
			config["channel"] = p_annotation->resolved_arguments[i].operator int64_t();
			continue;
		}
		const String arg = p_annotation->resolved_arguments[i];
		if (arg == "call_local") {
			locality++;
			config["call_local"] = true;
		} else if (arg == "call_remote") {
			locality++;
			config["call_local"] = false;
		} else if (arg == "any_peer") {
			permission++;
			config["rpc_mode"] = RPC_MODE_ANY_PEER;
		} else if (arg == "authority") {
			permission++;
			config["rpc_mode"] = RPC_MODE_AUTHORITY;
		} else if (arg == "reliable") {
			transfer++;
			config["transfer_mode"] = TRANSFER_MODE_RELIABLE;
		} else if (arg == "unreliable") {
			transfer++;
			config["transfer_mode"] = TRANSFER_MODE_UNRELIABLE;
		} else if (arg == "unreliable_ordered") {
			transfer++;
			config["transfer_mode"] = TRANSFER_MODE_UNRELIABLE_ORDERED;
		} else {
			push_error(R"(Invalid RPC argument. Must be one of: "call_local"/"call_remote" (local calls), "any_peer"/"authority" (permission), "reliable"/"unreliable"/"unreliable_ordered" (transfer mode).)", p_annotation);
		}
	}
	// At most three words are counted, so no two counters can exceed 1 together and one message is
	// enough.
	if (locality > 1) {
		push_error(R"(Invalid RPC config. The locality ("call_local"/"call_remote") must be specified no more than once.)", p_annotation);
	} else if (permission > 1) {
		push_error(R"(Invalid RPC config. The permission ("any_peer"/"authority") must be specified no more than once.)", p_annotation);
	} else if (transfer > 1) {
		push_error(R"(Invalid RPC config. The transfer mode ("reliable"/"unreliable"/"unreliable_ordered") must be specified no more than once.)", p_annotation);
	}
	function->rpc_config = config;
	return true;
}

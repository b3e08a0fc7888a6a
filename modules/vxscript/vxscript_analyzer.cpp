// The analyzer's driver: the whole-analysis and stage entries, their recursion over inner
// classes, class inheritance, and how a class node of another script is traced to the
// parser reference that owns it.

#include "modules/vxscript/vxscript_analyzer.h"

// Runs the three analysis stages over a parser's class tree and finds which parser reference holds
// a class node from another script. A stage handles a class, then descends into its inner classes.
// Lookups try the script's own classes, then follow the base chain, asking other scripts'
// analyzers on the way. Two tables carry state between calls: depended_parsers by path, and
// external_class_parser_cache by node, which also remembers failed searches.
VXScriptAnalyzer::VXScriptAnalyzer(VXScriptParser *p_parser) :
	parser(p_parser) {}

VXScriptAnalyzer::~VXScriptAnalyzer() {
	// Only the list is freed here; the lambda nodes it points to are left alone.
	if (pending_lambdas != nullptr) {
		memdelete(pending_lambdas);
	}
}

VXScriptCacheAnalyzer *VXScriptAnalyzer::_create_for_cache(VXScriptParser *p_parser, VXScriptParserRef *) {
	return memnew(VXScriptAnalyzer(p_parser));
}

// Until this has run, get_analyzer_of returns null, and find_external_parser_via_ref cannot
// consult another script's tables.
void VXScriptAnalyzer::install_cache_factory() {
	VXScriptParserRef::analyzer_factory = &VXScriptAnalyzer::_create_for_cache;
}

VXScriptAnalyzer *VXScriptAnalyzer::get_analyzer_of(const Ref<VXScriptParserRef> &p_ref) {
	// The cache makes analyzers through whatever factory is installed; only our own factory
	// makes this class, so the cast is sound only then.
	if (p_ref.is_null() || VXScriptParserRef::analyzer_factory != &VXScriptAnalyzer::_create_for_cache) {
		return nullptr;
	}
	return static_cast<VXScriptAnalyzer *>(p_ref->ensure_analyzer());
}

Ref<VXScriptParserRef> VXScriptAnalyzer::get_depended_parser_for(const String &p_path) {
	Ref<VXScriptParserRef> *known = depended_parsers.getptr(p_path);
	if (known != nullptr) {
		return *known;
	}
	// Failures are not stored, neither here nor below, so a later call for the same path asks the
	// cache again.
	if (VXScriptCache::get_singleton() == nullptr) {
		return Ref<VXScriptParserRef>();
	}
	Error error = OK;
	// Asks for EMPTY only, so the caller must raise the reference as far as it needs. The error
	// code is dropped; a null reference is the only sign of failure.
	Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref(p_path, VXScriptParserRef::EMPTY, error, parser->script_path);
	if (ref.is_valid()) {
		depended_parsers.insert(p_path, ref);
	}
	return ref;
}

void VXScriptAnalyzer::push_error(const String &p_message, const Node *p_origin) {
	parser->push_error(p_message, p_origin);
}

// ---- Whole analysis and stages ------------------------------------------------------

Error VXScriptAnalyzer::analyze() {
	// Only the whole analysis clears the list. The single stages below keep earlier errors, so
	// resolve_body also returns ERR_PARSE_ERROR for an error left by the interface stage.
	parser->errors.clear();
	const Error inheritance = resolve_class_inheritance(parser->head, true);
	if (inheritance != OK) {
		return inheritance;
	}
	// Neither of these two stages returns a code. Bodies are resolved even after interface errors,
	// and the error list is checked once for both.
	resolve_class_interface(parser->head, true);
	resolve_class_body(parser->head, true);
	if (!parser->errors.is_empty()) {
		return ERR_PARSE_ERROR;
	}
	for (const auto &entry : depended_parsers) {
		if (entry.value.is_null()) {
			return ERR_PARSE_ERROR;
		}
		// Only makes sure every script used is known as far as its inheritance; what went
		// wrong there is that script's own report.
		entry.value->raise_status(VXScriptParserRef::INHERITANCE_DONE);
	}
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error VXScriptAnalyzer::resolve_inheritance() {
	return resolve_class_inheritance(parser->head, true);
}

Error VXScriptAnalyzer::resolve_interface() {
	resolve_class_interface(parser->head, true);
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error VXScriptAnalyzer::resolve_body() {
	resolve_class_body(parser->head, true);
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error VXScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, bool p_recursive) {
	if (p_class == nullptr) {
		return ERR_PARSE_ERROR;
	}
	// The typed null selects the overload that handles a single class. A bool here would call this
	// same method again without end.
	const Error result = resolve_class_inheritance(p_class, static_cast<const Node *>(nullptr));
	if (result != OK || !p_recursive) {
		return result;
	}
	// Outer classes come before inner ones, and the first failure stops the walk. With inner
	// classes B and C, an error in B leaves C unvisited; the interface and body walks visit both.
	for (int i = 0; i < p_class->members.size(); i++) {
		if (p_class->members[i].type != ClassNode::Member::CLASS) {
			continue;
		}
		const Error inner = resolve_class_inheritance(p_class->members[i].m_class, true);
		if (inner != OK) {
			return inner;
		}
	}
	return OK;
}

void VXScriptAnalyzer::resolve_class_interface(ClassNode *p_class, bool p_recursive) {
	if (p_class == nullptr) {
		return;
	}
	resolve_class_interface(p_class, static_cast<const Node *>(nullptr));
	if (!p_recursive) {
		return;
	}
	for (int i = 0; i < p_class->members.size(); i++) {
		if (p_class->members[i].type == ClassNode::Member::CLASS) {
			resolve_class_interface(p_class->members[i].m_class, true);
		}
	}
}

void VXScriptAnalyzer::resolve_class_body(ClassNode *p_class, bool p_recursive) {
	if (p_class == nullptr) {
		return;
	}
	resolve_class_body(p_class, static_cast<const Node *>(nullptr));
	if (!p_recursive) {
		return;
	}
	for (int i = 0; i < p_class->members.size(); i++) {
		if (p_class->members[i].type == ClassNode::Member::CLASS) {
			resolve_class_body(p_class->members[i].m_class, true);
		}
	}
}

// ---- Other scripts' classes ----------------------------------------------------------

Ref<VXScriptParserRef> VXScriptAnalyzer::find_external_parser_in_parser(const ClassNode *p_class, VXScriptParser *p_parser) {
	if (p_parser == nullptr) {
		return Ref<VXScriptParserRef>();
	}
	// The depended table lives with each parser's analyzer.
	VXScriptAnalyzer *owner = p_parser == parser ? this : nullptr;
	// An analyzer can read only its own table, so any other parser gives null. To search another
	// script's table, call this on that script's analyzer with that script's parser.
	if (owner == nullptr) {
		return Ref<VXScriptParserRef>();
	}
	const Ref<VXScriptParserRef> *ref = owner->depended_parsers.getptr(p_class->get_datatype().script_path);
	if (ref == nullptr || ref->is_null()) {
		return Ref<VXScriptParserRef>();
	}
	(*ref)->raise_status(VXScriptParserRef::SYNTAX_DONE);
	// Table entries are requested at EMPTY, which is why the raise precedes this. The path merely
	// suggests a candidate; has_class confirms that it holds this node.
	VXScriptParser *other = (*ref)->ensure_parser();
	if (other != nullptr && other->has_class(p_class)) {
		return *ref;
	}
	return Ref<VXScriptParserRef>();
}

Ref<VXScriptParserRef> VXScriptAnalyzer::find_external_parser_via_ref(const ClassNode *p_class, const Ref<VXScriptParserRef> &p_ref) {
	if (p_ref.is_null()) {
		return Ref<VXScriptParserRef>();
	}
	VXScriptAnalyzer *other = get_analyzer_of(p_ref);
	if (other != nullptr) {
		const Ref<VXScriptParserRef> *cached = other->external_class_parser_cache.getptr(p_class);
		// The entry may be a null left by a failed search, in which case the routes below are
		// still tried.
		if (cached != nullptr && cached->is_valid()) {
			(*cached)->raise_status(VXScriptParserRef::SYNTAX_DONE);
			VXScriptParser *cached_parser = (*cached)->ensure_parser();
			if (cached_parser != nullptr && cached_parser->has_class(p_class)) {
				return *cached;
			}
		}
	}
	VXScriptParser *ref_parser = p_ref->ensure_parser();
	if (ref_parser->has_class(p_class)) {
		return p_ref;
	}
	p_ref->raise_status(VXScriptParserRef::SYNTAX_DONE);
	if (other == nullptr) {
		return Ref<VXScriptParserRef>();
	}
	return other->find_external_parser_in_parser(p_class, ref_parser);
}

Ref<VXScriptParserRef> VXScriptAnalyzer::find_external_parser_for_class(const ClassNode *p_class, const ClassNode *p_from_class, const String &p_context, const Node *p_source) {
	if (p_class == nullptr) {
		return Ref<VXScriptParserRef>();
	}
	// A stored null is returned too, so a failed search is reported once and not repeated.
	const Ref<VXScriptParserRef> *cached = external_class_parser_cache.getptr(p_class);
	if (cached != nullptr) {
		return *cached;
	}
	if (parser->has_class(p_class)) {
		// Null also means that the class belongs to this script; callers cannot tell this from a
		// failed search.
		return Ref<VXScriptParserRef>();
	}

	Ref<VXScriptParserRef> result;
	const ClassNode *from = p_from_class != nullptr ? p_from_class : parser->head;
	// Bounded like every walk along base chains: a refused cycle must not make it endless.
	int steps = 0;
	// Example: A in this script extends B from another, and the class sought is one that B's
	// script depends on. At A this script's table is searched; if that misses, B's owner is found
	// in the cache or by path, and its analyzer searches its own table.
	for (const ClassNode *p = from; p != nullptr && result.is_null() && steps < 1024; p = p->base_type.class_type, steps++) {
		if (parser->has_class(p)) {
			result = find_external_parser_in_parser(p_class, parser);
			if (result.is_valid()) {
				break;
			}
		}
		const Ref<VXScriptParserRef> *owner = external_class_parser_cache.getptr(p);
		if (owner != nullptr) {
			result = find_external_parser_via_ref(p_class, *owner);
			if (result.is_valid()) {
				break;
			}
		}
		const Ref<VXScriptParserRef> *by_path = depended_parsers.getptr(p->get_datatype().script_path);
		if (by_path != nullptr && by_path->is_valid()) {
			result = find_external_parser_via_ref(p_class, *by_path);
		}
	}
	if (result.is_null()) {
		push_error(vformat("Parser bug (please report): Could not find external parser for class \"%s\". (%s)", p_class->qualified_name, p_context), p_source);
	}
	external_class_parser_cache.insert(p_class, result);
	return result;
}

void VXScriptAnalyzer::get_class_node_current_scope_classes(ClassNode *p_node, List<ClassNode *> *p_list, const Node *p_source) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_NULL(p_list);
	// Lists each class, then its base with that base's own scopes, then the outer class. If Inner
	// extends Base and both lie in Outer, the order is Inner, Base, Outer.
	for (ClassNode *c = p_node; c != nullptr; c = c->outer) {
		if (p_list->find(c) != nullptr) {
			// Stopping is enough, since the visit that listed this class also covers its bases and
			// outer classes. It also ends a cycle of bases.
			return;
		}
		p_list->push_back(c);
		ClassNode *base = c->base_type.class_type;
		if (base != nullptr) {
			// Called for its effect on the cache. The base's owner must be known before the
			// recursion, where the base becomes the starting point for further lookups.
			find_external_parser_for_class(base, c, "Trying to fetch classes in the current scope", p_source);
			get_class_node_current_scope_classes(base, p_list, p_source);
		}
		if (c->outer != nullptr) {
			find_external_parser_for_class(c->outer, c, "Trying to fetch classes in the current scope", p_source);
		}
	}
}

void VXScriptAnalyzer::cache_member_type_parsers(ClassNode *p_class, const ClassNode::Member &p_member, const Node *p_source) {
	// The results are ignored; the calls fill the cache. Element types are searched one level
	// deep, so an array of a foreign class is covered, but not the elements of a nested container.
	const DataType member_type = p_member.get_datatype();
	if (member_type.class_type != nullptr) {
		find_external_parser_for_class(member_type.class_type, p_class, "Trying to resolve datatype of class member", p_source);
	}
	for (const DataType &element : member_type.container_element_types) {
		if (element.class_type != nullptr) {
			find_external_parser_for_class(element.class_type, p_class, "Trying to resolve datatype of class member", p_source);
		}
	}
}

// Class inheritance: what each class extends, checks that its name hides nothing, and the
// refusal of cycles. A class whose inheritance failed keeps its RESOLVING marker, so asking
// again reports a cyclic reference instead of searching a second time.

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

// A class that is registered but not exposed counts as unknown here. Scripts cannot extend it by
// name, and a script class may share its name without being reported as hiding it.
bool VXScriptAnalyzer::class_exists(const StringName &p_class) {
	return ClassDB::class_exists(p_class) && ClassDB::is_class_exposed(p_class);
}

// Compares the name with each Variant type name in turn. VARIANT_MAX means "no such type", which
// is why callers test the result with "< VARIANT_MAX".
Variant::Type VXScriptAnalyzer::get_builtin_type(const StringName &p_type) {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type type = Variant::Type(i);
		// With OBJECT left out, a script class named "Object" is reported as hiding a native
		// class, not a built-in type.
		if (type == Variant::NIL || type == Variant::OBJECT) {
			continue;
		}
		if (p_type == StringName(Variant::get_type_name(type))) {
			return type;
		}
	}
	return Variant::VARIANT_MAX;
}

namespace {

// The base of a class written without extends clause.
VXScriptParser::DataType analyzer_implicit_base() {
	VXScriptParser::DataType base;
	base.kind = VXScriptParser::DataType::NATIVE;
	// Must differ from UNDETERMINED, or resolve_own_class_inheritance would refuse this base as
	// unresolved.
	base.type_source = VXScriptParser::DataType::INFERRED_HARD;
	base.builtin_type = Variant::OBJECT;
	base.native_type = "RefCounted";
	return base;
}

bool analyzer_is_autoload_singleton(const StringName &p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr && settings->has_autoload(p_name) && settings->get_autoload(p_name).singleton;
}

} // namespace

// Resolves the base of one class, whichever script it belongs to. A class of this parser goes to
// resolve_own_class_inheritance, and a class of another script is handed to that script's
// analyzer. A class already resolved returns OK at once, so repeated calls cost little and add no
// errors.
Error VXScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, const Node *p_source) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	Ref<VXScriptParserRef> ref = find_external_parser_for_class(p_class, nullptr, "Trying to resolve class inheritance", p_source);

	Error result = OK;
	// Must be tested before the other cases. The marker sets only the kind, so the type_source
	// test below does not recognise it, and a class still in progress would be entered again.
	if (p_class->base_type.kind == DataType::RESOLVING) {
		push_error(vformat("Could not resolve class \"%s\": Cyclic reference.", type_from_metatype(p_class->get_datatype()).to_string()), p_source);
		result = ERR_PARSE_ERROR;
	} else if (p_class->base_type.type_source != DataType::UNDETERMINED) {
		result = OK;
	} else if (parser->has_class(p_class)) {
		result = resolve_own_class_inheritance(p_class);
	} else if (ref.is_null()) {
		result = ERR_PARSE_ERROR;
	} else {
		const Error raised = ref->raise_status(VXScriptParserRef::SYNTAX_DONE);
		VXScriptAnalyzer *other = get_analyzer_of(ref);
		if (raised != OK || other == nullptr) {
			push_error(vformat("Could not parse script \"%s\": %s.", p_class->get_datatype().script_path, VXScriptCache::describe_error(raised != OK ? raised : ERR_UNAVAILABLE)), p_source);
			result = ERR_PARSE_ERROR;
		} else {
			// The other analyzer writes its errors to its own parser, so failure is recognised by
			// a grown error count: 2 before and 3 after means one new problem. This script then
			// gets an error of its own at p_source, where the user wrote the reference.
			const int before = other->parser->errors.size();
			other->resolve_class_inheritance(p_class, static_cast<const Node *>(nullptr));
			if (other->parser->errors.size() > before) {
				push_error(vformat("Could not resolve inheritance for class \"%s\".", p_class->qualified_name), p_source);
				result = ERR_PARSE_ERROR;
			}
		}
	}

	// Runs after failures too. Each base is looked up with the class that extends it as context.
	// The returned reference is dropped, so only what the lookup itself does matters here.
	for (ClassNode *c = p_class; c != nullptr && c->base_type.class_type != nullptr; c = c->base_type.class_type) {
		find_external_parser_for_class(c->base_type.class_type, c, "Trying to resolve class inheritance", p_source);
		if (c->base_type.class_type == p_class) {
			break; // A refused cycle still links back here.
		}
	}
	return result;
}

// Reports at most one clash per class, the first that matches in this order. It returns nothing,
// so a clash does not stop the inheritance from being resolved.
void VXScriptAnalyzer::check_class_name_hides(ClassNode *p_class) {
	if (p_class->identifier == nullptr) {
		return;
	}
	const StringName name = p_class->identifier->name;
	if (get_builtin_type(name) < Variant::VARIANT_MAX) {
		push_error(vformat("Class \"%s\" hides a built-in type.", name), p_class->identifier);
	} else if (class_exists(name)) {
		push_error(vformat("Class \"%s\" hides a native class.", name), p_class->identifier);
	} else if (ScriptServer::is_global_class(name)) {
		// A script's own global name is registered under its own path, so the head class must not
		// clash with itself. Both conditions are needed: an inner class that reuses the file's
		// global name is still reported.
		const bool is_self = VXScript::canonicalize_path(ScriptServer::get_global_class_path(name)) == VXScript::canonicalize_path(parser->script_path) && p_class == parser->head;
		if (!is_self) {
			push_error(vformat("Class \"%s\" hides a global script class.", name), p_class->identifier);
		}
	} else if (analyzer_is_autoload_singleton(name)) {
		push_error(vformat("Class \"%s\" hides an autoload singleton.", name), p_class->identifier);
	}
}

// Failures travel in result instead of returning early, because current_class has to be restored
// at the single exit. base_type is replaced only on success; after a failure the marker set below
// stays.
Error VXScriptAnalyzer::resolve_own_class_inheritance(ClassNode *p_class) {
	ClassNode *previous_class = parser->current_class;
	parser->current_class = p_class;

	check_class_name_hides(p_class);

	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	p_class->base_type = resolving;

	// Published before the base is known, so that a lookup which comes back to this class finds a
	// set datatype. The native type is still missing at this point; it is filled in and the
	// datatype set again once the base is accepted.
	DataType class_type;
	class_type.kind = DataType::CLASS;
	class_type.type_source = DataType::EXPLICIT;
	class_type.builtin_type = Variant::OBJECT;
	class_type.is_constant = true;
	class_type.is_meta_type = true;
	class_type.script_path = parser->script_path;
	class_type.class_type = p_class;
	p_class->set_datatype(class_type);

	DataType base;
	Error result = find_class_base(p_class, base);
	if (result == OK) {
		// OK from find_class_base is not enough, since it can hand over the datatype of a class as
		// it stands, even one not yet set.
		if (!base.is_set() || base.type_source == DataType::UNDETERMINED) {
			push_error(vformat("Could not resolve inheritance for class \"%s\".", p_class->identifier != nullptr ? String(p_class->identifier->name) : String("<main>")), p_class);
			result = ERR_PARSE_ERROR;
		}
	}
	// Take two inner classes, A extends B and B extends A. Resolving A resolves B first, and B
	// accepts A because A already has a datatype and its marker ends the walk. Back in A, the walk
	// goes from B to A, meets A's own name and refuses the cycle.
	if (result == OK) {
		// The chain is walked a bounded number of steps: a cycle through other scripts
		// that never reaches this class must not spin forever.
		int steps = 0;
		for (const ClassNode *c = base.class_type; c != nullptr && steps < 1024; c = c->base_type.class_type, steps++) {
			if (c->qualified_name == p_class->qualified_name) {
				push_error("Cyclic inheritance.", p_class);
				result = ERR_PARSE_ERROR;
				break;
			}
		}
	}
	if (result == OK) {
		p_class->base_type = base;
		class_type.native_type = base.native_type;
		p_class->set_datatype(class_type);
		// Annotations wait until the base and the final datatype are stored, so they see the
		// finished class. Each is resolved before it is applied, and none run for a class whose
		// base failed.
		for (AnnotationNode *annotation : p_class->annotations) {
			resolve_annotation(annotation);
			annotation->apply(parser, p_class, p_class->outer);
		}
	}
	parser->current_class = previous_class;
	return result;
}

// The chain starts either from a path or from its first name. After a path, every name in extends
// is a nested type, so the loop starts at 0; without one, find_named_base uses up extends[0] and
// the loop starts at 1.
Error VXScriptAnalyzer::find_class_base(ClassNode *p_class, DataType &r_base) {
	if (!p_class->extends_used) {
		r_base = analyzer_implicit_base();
		return OK;
	}

	int nested_from = 0;
	if (!p_class->extends_path.is_empty()) {
		if (p_class->extends_path.is_relative_path()) {
			p_class->extends_path = parser->script_path.get_base_dir().path_join(p_class->extends_path).simplify_path();
		}
		const String path = p_class->extends_path;
		const Error found = base_from_script(path, vformat("Could not resolve super class path \"%s\".", path), path, p_class, r_base);
		if (found != OK) {
			return found;
		}
	} else {
		if (p_class->extends.is_empty()) {
			push_error("Could not resolve an empty super class path.", p_class);
			return ERR_PARSE_ERROR;
		}
		const Error found = find_named_base(p_class, p_class->extends[0], r_base);
		if (found != OK) {
			return found;
		}
		nested_from = 1;
	}

	for (int i = nested_from; i < p_class->extends.size(); i++) {
		IdentifierNode *id = p_class->extends[i];
		if (r_base.kind != DataType::CLASS) {
			push_error(vformat("Cannot get nested types for extension from non-VXScript type \"%s\".", r_base.to_string()), id);
			return ERR_PARSE_ERROR;
		}
		reduce_identifier_from_base(id, &r_base);
		const DataType id_type = id->get_datatype();
		if (!id_type.is_set()) {
			push_error(vformat("Could not find nested type \"%s\".", id->name), id);
			return ERR_PARSE_ERROR;
		}
		// A SCRIPT type can only end the chain: with another name after it, the CLASS test at the
		// top of the next pass refuses it.
		if (id_type.kind != DataType::SCRIPT && id_type.kind != DataType::CLASS) {
			push_error(vformat("Identifier \"%s\" is not a preloaded script or class.", id->name), id);
			return ERR_PARSE_ERROR;
		}
		r_base = id_type;
	}
	return OK;
}

// Brings the other script as far as its own inheritance before reading its head class, because the
// caller copies the native type from that datatype. r_base is written only on success.
Error VXScriptAnalyzer::base_from_script(const String &p_path, const String &p_unparsed_message, const String &p_base_name, const Node *p_origin, DataType &r_base) {
	Ref<VXScriptParserRef> ref = get_depended_parser_for(p_path);
	if (ref.is_null()) {
		push_error(p_unparsed_message, p_origin);
		return ERR_PARSE_ERROR;
	}
	const Error raised = ref->raise_status(VXScriptParserRef::INHERITANCE_DONE);
	if (raised != OK) {
		push_error(vformat("Could not resolve super class inheritance from \"%s\".", p_base_name), p_origin);
		return raised;
	}
	r_base = ref->ensure_parser()->head->get_datatype();
	return OK;
}

// Looks for the name among global classes, autoload singletons, native classes and then the
// classes in scope. The first kind that knows the name decides: if it turns out unusable, the
// search fails and does not try the next kind.
Error VXScriptAnalyzer::find_named_base(ClassNode *p_class, IdentifierNode *p_id, DataType &r_base) {
	const StringName name = p_id->name;
	r_base.type_source = DataType::EXPLICIT;

	if (ScriptServer::is_global_class(name)) {
		const String path = ScriptServer::get_global_class_path(name);
		// The script's own global name is answered from the head class directly, without
		// requesting a parser for the script being analyzed.
		if (VXScript::canonicalize_path(path) == VXScript::canonicalize_path(parser->script_path)) {
			r_base = parser->head->get_datatype();
			return OK;
		}
		return base_from_script(path, vformat("Could not resolve super class \"%s\".", name), name, p_id, r_base);
	}

	if (analyzer_is_autoload_singleton(name)) {
		const String path = ProjectSettings::get_singleton()->get_autoload(name).path;
		if (path.get_extension().to_lower() != "vx") {
			push_error(vformat("Singleton %s is not a VXScript.", name), p_id);
			return ERR_PARSE_ERROR;
		}
		return base_from_script(path, vformat("Could not parse singleton from \"%s\".", path), name, p_id, r_base);
	}

	if (class_exists(name)) {
		if (Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(name)) {
			push_error(vformat("Cannot inherit native class \"%s\" because it is an engine singleton.", name), p_id);
			return ERR_PARSE_ERROR;
		}
		r_base.kind = DataType::NATIVE;
		r_base.builtin_type = Variant::OBJECT;
		r_base.native_type = name;
		return OK;
	}

	List<ClassNode *> scope;
	get_class_node_current_scope_classes(p_class, &scope, p_id);
	for (ClassNode *c : scope) {
		if (c->identifier != nullptr && c->identifier->name == name) {
			// A class being resolved already has a datatype, so it is not entered again here. The
			// chain walk in resolve_own_class_inheritance is what finds such a cycle.
			if (!c->get_datatype().is_set()) {
				const Error inner = resolve_class_inheritance(c, p_id);
				if (inner != OK) {
					return inner;
				}
			}
			r_base = c->get_datatype();
			return OK;
		}
		if (!c->has_member(name)) {
			continue;
		}
		resolve_class_member(c, name, p_id);
		const ClassNode::Member member = c->get_member(name);
		const DataType member_type = member.get_datatype();
		if (member.type == ClassNode::Member::CLASS) {
			r_base = member_type;
			return OK;
		}
		if (member.type == ClassNode::Member::CONSTANT) {
			if (member_type.kind == DataType::SCRIPT || member_type.kind == DataType::CLASS) {
				r_base = member_type;
				return OK;
			}
			push_error(vformat("Constant \"%s\" is not a preloaded script or class.", name), p_id);
			return ERR_PARSE_ERROR;
		}
		// A variable, function or other unsuitable member ends the search, even if a class later
		// in the scope list has the same name.
		push_error(vformat("Cannot use %s \"%s\" in extends chain.", member.get_type_name(), name), p_id);
		return ERR_PARSE_ERROR;
	}
	push_error(vformat("Could not find base class \"%s\".", name), p_id);
	return ERR_PARSE_ERROR;
}

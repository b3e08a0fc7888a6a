// One path's shared parse: raising it stage by stage, and letting it go.
//
// The stage is advanced before its step runs. A step may, through the analyser, raise other
// references that raise this one again; the nested raise finds the stage already reached
// and returns at once, which is how a cycle of scripts naming each other comes to an end.
// Spotting cyclic inheritance is the analyser's work, not this file's.

#include "modules/vxscript/vxscript_cache.h"

#include "modules/vxscript/vxscript_parser.h"

#include "core/io/resource_loader.h"

VXScriptParserRef::AnalyzerFactory VXScriptParserRef::analyzer_factory = nullptr;

VXScriptParser *VXScriptParserRef::ensure_parser() {
	if (parser == nullptr) {
		parser = memnew(VXScriptParser);
	}
	return parser;
}

VXScriptCacheAnalyzer *VXScriptParserRef::ensure_analyzer() {
	if (code_analyzer == nullptr && analyzer_factory != nullptr) {
		code_analyzer = analyzer_factory(ensure_parser(), this);
	}
	return code_analyzer;
}

Error VXScriptParserRef::raise_status(Stage p_target) {
	ERR_FAIL_COND_V(clearing, ERR_BUG);
	ERR_FAIL_COND_V(parser == nullptr && status != EMPTY, ERR_BUG);
	if (step_result != OK) {
		return step_result;
	}

	while (int32_t(status) < int32_t(p_target)) {
		switch (status) {
			case EMPTY: {
				ensure_parser()->clear();
				status = SYNTAX_DONE;
				const String remapped = ResourceLoader::_path_remap(script_path);
				if (VXScriptCache::is_token_stream_path(remapped)) {
					const Vector<uint8_t> bytes = VXScriptCache::get_binary_tokens(remapped);
					source_digest = VXScriptCache::token_stream_digest(bytes);
					step_result = parser->parse_binary(bytes, script_path);
				} else {
					const String source = VXScriptCache::get_source_code(remapped);
					source_digest = source.hash();
					step_result = parser->parse(source, script_path, false, true);
				}
			} break;
			case SYNTAX_DONE:
			case INHERITANCE_DONE:
			case INTERFACE_DONE: {
				const Stage from = status;
				status = Stage(int32_t(status) + 1);
				VXScriptCacheAnalyzer *analyzer = ensure_analyzer();
				if (analyzer == nullptr) {
					step_result = ERR_UNAVAILABLE;
				} else if (from == SYNTAX_DONE) {
					step_result = analyzer->solve_inheritance();
				} else if (from == INHERITANCE_DONE) {
					step_result = analyzer->solve_interface();
				} else {
					step_result = analyzer->solve_bodies();
				}
			} break;
			case BODY_DONE:
				return OK;
		}
		if (step_result != OK) {
			return step_result;
		}
	}
	return OK;
}

void VXScriptParserRef::discard() {
	if (clearing) {
		return;
	}
	clearing = true;
	VXScriptParser *old_parser = parser;
	VXScriptCacheAnalyzer *old_analyzer = code_analyzer;
	parser = nullptr;
	code_analyzer = nullptr;
	status = EMPTY;
	step_result = OK;
	source_digest = 0;
	clearing = false;
	// Freeing a parser releases the references it held for other scripts, which may reach
	// back here; the fields are already reset, so a nested discard finds nothing to free.
	if (old_analyzer != nullptr) {
		memdelete(old_analyzer);
	}
	if (old_parser != nullptr) {
		memdelete(old_parser);
	}
}

VXScriptParserRef::~VXScriptParserRef() {
	discard();
	if (!detached) {
		VXScriptCache::_forget_parser_ref(script_path, this);
	}
}

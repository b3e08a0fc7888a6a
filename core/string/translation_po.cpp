// TranslationPO's message map, plural rule parsing and plural lookups.

#include "core/string/translation_po.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/vformat.h"

namespace {

// A substring that is empty for a start outside the text or a count that is not positive,
// where String::substr would read a negative count as "to the end".
String po_substr(const String &p_text, int64_t p_from, int64_t p_chars) {
	// The plural code passes differences of find results, which can come out negative. For
	// 'nplurals=2; plural=n', with no closing semicolon, the expression starts at 19 but the last
	// semicolon is at 10, so the count is -9 and the rule is empty.
	if (p_from < 0 || p_from >= p_text.length() || p_chars <= 0) {
		return String();
	}
	return p_text.substr(p_from, p_chars);
}

} // namespace

void TranslationPO::_bind_methods() {
	ClassDB::bind_method("get_plural_forms", &TranslationPO::get_plural_forms);
	ClassDB::bind_method("get_plural_rule", &TranslationPO::get_plural_rule);
}

// --- Plural rules --------------------------------------------------------------------------

void TranslationPO::set_plural_rule(const String &p_plural_rule) {
	// A line such as 'Plural-Forms: nplurals=2; plural=(n != 1);'.
	const int64_t first_semicolon = p_plural_rule.find(";");
	const int64_t first_equals = p_plural_rule.find("=");
	// In the sample line the first "=" is at 22 and the first ";" at 24, so one character, "2", is
	// read. add_plural_message insists on exactly this many texts, so the header has to be read
	// before plural messages are added.
	plural_forms = int32_t(po_substr(p_plural_rule, first_equals + 1, first_semicolon - first_equals - 1).to_int());

	// Searching from the first semicolon finds the "=" of "plural=" before one inside "!=" or
	// "==". In the sample the expression runs from 33 to the last semicolon at 41: "(n != 1)".
	const int64_t expression_start = p_plural_rule.find("=", first_semicolon) + 1;
	const int64_t last_semicolon = p_plural_rule.rfind(";");
	plural_rule = po_substr(p_plural_rule, expression_start, last_semicolon - expression_start).strip_edges();

	// Each header gets a new root, so no branch of an earlier rule survives. plural_rule keeps its
	// outer brackets; only the tree drops them.
	plural_tree.instantiate();
	_build_plural_tree(plural_rule, plural_tree);
	expr.instantiate();
	// A catalogue may carry several headers; the evaluator's one input stays "n".
	if (plural_input_names.is_empty()) {
		plural_input_names.push_back("n");
	}
}

// A split leaves the condition in this node and hands each branch to a child. A leaf keeps two
// null children, which is how _eq_test knows that it has reached a value.
void TranslationPO::_build_plural_tree(const String &p_rule, const Ref<EQNode> &p_node, int32_t p_depth) {
	String rule = p_rule;
	const int64_t length = rule.length();
	if (length >= 2 && rule[0] == '(' && rule[length - 1] == ')') {
		// Drop the outer brackets only when they enclose the whole rule: '(a) || (b)' stays.
		int32_t depth = 0;
		// The scan covers the inside of the outer pair and stops once the depth falls below zero.
		// '(a) || (b)' reaches -1 at index 2, so its first bracket closes early; '(n != 1)' ends
		// at 0 and loses its pair.
		for (int64_t i = 1; i < length - 1 && depth >= 0; i++) {
			if (rule[i] == '(') {
				depth++;
			} else if (rule[i] == ')') {
				depth--;
			}
		}
		if (depth == 0) {
			rule = rule.substr(1, length - 2);
		}
	}

	// Taking the first "?" and the first ":" suits chains that continue in the false branch: 'n==1
	// ? 0 : n==2 ? 1 : 2' splits at 5 and 9 into 'n==1', '0' and 'n==2 ? 1 : 2'.
	int64_t question = -1;
	int64_t colon = -1;
	bool in_brackets = false;
	for (int64_t i = 0; i < rule.length(); i++) {
		const char32_t c = rule[i];
		if (in_brackets) {
			in_brackets = c != ')';
		} else if (c == '(') {
			in_brackets = true;
		} else if (c == '?' && question == -1) {
			question = i;
		} else if (c == ':' && colon == -1) {
			colon = i;
		}
	}

	// A "?" without a ":" has no false branch to split off; splitting would hand the whole
	// rule to itself again. Such a rule, like one nested too deep, stays one leaf that the
	// evaluator refuses.
	if (question == -1 || colon == -1 || p_depth >= MAX_PLURAL_RULE_DEPTH) {
		p_node->text = rule.strip_edges();
		return;
	}
	p_node->text = rule.substr(0, question).strip_edges();
	p_node->if_true.instantiate();
	_build_plural_tree(po_substr(rule, question + 1, colon - question - 1).strip_edges(), p_node->if_true, p_depth + 1);
	p_node->if_false.instantiate();
	_build_plural_tree(po_substr(rule, colon + 1, rule.length() - colon - 1).strip_edges(), p_node->if_false, p_depth + 1);
}

// Evaluates one text per level and returns on stepping into a null child, so the last value
// evaluated is the form index. For 'n==1 ? 0 : n==2 ? 1 : 2' and n = 2, 'n==1' is false, 'n==2' is
// true, '1' is evaluated, and 1 is returned.
int32_t TranslationPO::_eq_test(const Ref<EQNode> &p_node, const Variant &p_result) const {
	if (p_node.is_null()) {
		return p_result;
	}
	const Error err = expr->parse(p_node->text, plural_input_names);
	ERR_FAIL_COND_V_MSG(err != OK, 0, vformat("Cannot parse expression \"%s\". Error: %s", p_node->text, expr->get_error_text()));

	const Variant result = expr->execute(plural_inputs, nullptr, true, true);
	ERR_FAIL_COND_V_MSG(expr->has_execute_failed(), 0, vformat("Cannot evaluate expression \"%s\".", p_node->text));

	// A rule with no conditional uses its own value as the index: 'n != 1' gives false, index 0,
	// for a count of 1 and true, index 1, for 5.
	return _eq_test(result.booleanize() ? p_node->if_true : p_node->if_false, result);
}

// --- Messages ------------------------------------------------------------------------------

const Vector<StringName> *TranslationPO::_find_forms(const StringName &p_src_text, const StringName &p_context) const {
	const HashMap<StringName, Vector<StringName>> *messages = translation_map.getptr(p_context);
	return messages != nullptr ? messages->getptr(p_src_text) : nullptr;
}

void TranslationPO::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	HashMap<StringName, Vector<StringName>> &messages = translation_map[p_context];
	Vector<StringName> *forms = messages.getptr(p_src_text);
	if (forms == nullptr) {
		Vector<StringName> single;
		single.push_back(p_xlated_text);
		messages.insert(p_src_text, single);
		return;
	}
	WARN_PRINT(vformat("Double translations for \"%s\" under the same context \"%s\" for locale \"%s\".\nThere should only be one unique translation for a given string under the same context.", String(p_src_text), String(p_context), get_locale()));
	ERR_FAIL_INDEX(0, forms->size());
	// Only form 0 is overwritten; plural forms stored earlier for this source stay.
	forms->set(0, p_xlated_text);
}

void TranslationPO::add_plural_message(const StringName &p_src_text, const PackedStringArray &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.size() != plural_forms, vformat("Trying to add plural texts that don't match the required number of plural forms for locale \"%s\".", get_locale()));

	HashMap<StringName, Vector<StringName>> &messages = translation_map[p_context];
	if (Vector<StringName> *forms = messages.getptr(p_src_text)) {
		WARN_PRINT(vformat("Double translations for \"%s\" under the same context \"%s\" for locale %s.\nThere should only be one unique translation for a given string under the same context.", String(p_src_text), String(p_context), get_locale()));
		// The entry stays in the map and only its forms go, so the pushes below refill it from
		// form 0. Without this the new texts would follow the old ones.
		forms->clear();
	}
	for (const String &text : p_plural_xlated_texts) {
		messages[p_src_text].push_back(StringName(text));
	}
}

StringName TranslationPO::get_message(const StringName &p_src_text, const StringName &p_context) const {
	const Vector<StringName> *forms = _find_forms(p_src_text, p_context);
	if (forms == nullptr) {
		return StringName();
	}
	ERR_FAIL_COND_V_MSG(forms->is_empty(), StringName(), vformat("Source text \"%s\" is registered but doesn't have a translation. Please report this bug.", String(p_src_text)));
	return (*forms)[0];
}

StringName TranslationPO::get_plural_message(const StringName &p_src_text, const StringName &, int32_t p_n, const StringName &p_context) const {
	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for the documentation on translating negative numbers.");

	const Vector<StringName> *forms = _find_forms(p_src_text, p_context);
	if (forms == nullptr) {
		return StringName();
	}
	// The index is remembered, not the text, so a message replaced since the last lookup answers
	// with its new form. The size test covers a replacement with fewer forms.
	if (p_n == cached_plural_n && p_context == cached_plural_context && p_src_text == cached_plural_source && forms->size() > cached_plural_index) {
		return (*forms)[cached_plural_index];
	}
	ERR_FAIL_COND_V_MSG(forms->is_empty(), StringName(), vformat("Source text \"%s\" is registered but doesn't have a translation. Please report this bug.", String(p_src_text)));

	plural_inputs.clear();
	plural_inputs.push_back(p_n);
	// Without a plural rule the tree is null and the starting value 0 comes back, which picks the
	// singular; expr is not touched.
	const int32_t plural_index = _eq_test(plural_tree, 0);
	ERR_FAIL_COND_V_MSG(plural_index < 0 || forms->size() < plural_index + 1, StringName(), "Plural index returned or number of plural translations is not valid. Please report this bug.");

	cached_plural_source = p_src_text;
	cached_plural_context = p_context;
	cached_plural_n = p_n;
	cached_plural_index = plural_index;
	return (*forms)[plural_index];
}

void TranslationPO::erase_message(const StringName &p_src_text, const StringName &p_context) {
	if (HashMap<StringName, Vector<StringName>> *messages = translation_map.getptr(p_context)) {
		messages->erase(p_src_text);
	}
}

void TranslationPO::get_message_key_list(List<StringName> *r_messages) const {
	if (const HashMap<StringName, Vector<StringName>> *messages = translation_map.getptr(StringName())) {
		for (const auto &message : *messages) {
			r_messages->push_back(message.key);
		}
	}
}

int32_t TranslationPO::get_message_count() const {
	int32_t count = 0;
	for (const auto &context : translation_map) {
		// A source text present in two contexts counts twice, so the total can exceed the length
		// of get_message_list.
		count += int32_t(context.value.size());
	}
	return count;
}

PackedStringArray TranslationPO::get_message_list() const {
	List<StringName> keys;
	get_message_key_list(&keys);
	PackedStringArray list;
	for (const StringName &key : keys) {
		list.push_back(String(key));
	}
	return list;
}

PackedStringArray TranslationPO::get_translated_message_list() const {
	PackedStringArray list;
	if (const HashMap<StringName, Vector<StringName>> *messages = translation_map.getptr(StringName())) {
		for (const auto &message : *messages) {
			// One entry per form, so positions do not line up with get_message_list once a message
			// has plurals.
			for (const StringName &form : message.value) {
				list.push_back(String(form));
			}
		}
	}
	return list;
}

Dictionary TranslationPO::_get_messages() const {
	Dictionary contexts;
	for (const auto &context : translation_map) {
		Dictionary messages;
		for (const auto &message : context.value) {
			PackedStringArray forms;
			for (const StringName &form : message.value) {
				forms.push_back(String(form));
			}
			messages[message.key] = forms;
		}
		contexts[context.key] = messages;
	}
	return contexts;
}

// Takes the shape that _get_messages returns. Each context named in the dictionary is replaced as
// a whole, and contexts it does not name stay. Form counts are not compared with plural_forms, so
// lookups rely on their own index checks.
void TranslationPO::_set_messages(const Dictionary &p_messages) {
	const Array contexts = p_messages.keys();
	for (int64_t i = 0; i < contexts.size(); i++) {
		const Variant &context = contexts[i];
		const Dictionary messages = p_messages[context];
		HashMap<StringName, Vector<StringName>> map;
		const Array sources = messages.keys();
		for (int64_t j = 0; j < sources.size(); j++) {
			const Variant &source = sources[j];
			const PackedStringArray texts = messages[source];
			Vector<StringName> forms;
			for (const String &text : texts) {
				forms.push_back(StringName(text));
			}
			map.insert(StringName(source), forms);
		}
		translation_map[StringName(context)] = map;
	}
}

#pragma once
// TranslationPO: the translation that gettext catalogues fill, with message contexts and one
// text per plural form.
//
// Messages live in a map from context to a map from source text to forms (form 0 is the
// singular). The plural form for a count n is chosen by the catalogue's plural rule, a
// C-style expression of n with conditional operators. The rule is split once, at the
// top-level "?" and ":", into a tree of conditions (EQNode); each condition and leaf value
// is handed to Expression, which evaluates everything but the conditional operator.
//
// Rules come from files, so they are treated as hostile: the tree is at most
// MAX_PLURAL_RULE_DEPTH conditionals deep (deeper text stays in one leaf, which fails to
// parse and chooses form 0), and each node is evaluated without a base object and with
// constant calls only, so a rule can compute but never act.
//
// The last plural lookup is remembered, so a repeated lookup answers without evaluating.
//
// Threads: get_message only reads; get_plural_message writes the remembered lookup and the
// evaluator, so one object must not answer plural lookups on two threads at once.

#include "core/math/expression.h"
#include "core/string/translation.h"

class TranslationPO : public Translation {
	VXCLASS(TranslationPO, Translation);

public:
	// One node of a parsed plural rule: a condition with both branches, or a leaf value.
	class EQNode : public RefCounted {
	public:
		String text;
		Ref<EQNode> if_true;
		Ref<EQNode> if_false;
	};

	// Conditionals nested deeper than this are not split further.
	static constexpr int32_t MAX_PLURAL_RULE_DEPTH = 64;

private:
	HashMap<StringName, HashMap<StringName, Vector<StringName>>> translation_map;
	int32_t plural_forms = 0;
	String plural_rule;
	Ref<EQNode> plural_tree;
	Vector<String> plural_input_names;
	Ref<Expression> expr;
	mutable Array plural_inputs;
	mutable StringName cached_plural_source;
	mutable StringName cached_plural_context;
	mutable int32_t cached_plural_n = -1; // Never matches: negative counts are refused.
	mutable int32_t cached_plural_index = 0;

	void _build_plural_tree(const String &p_rule, const Ref<EQNode> &p_node, int32_t p_depth = 0);
	int32_t _eq_test(const Ref<EQNode> &p_node, const Variant &p_result) const;
	// The forms of a message, or null when its context or source is unknown.
	const Vector<StringName> *_find_forms(const StringName &p_src_text, const StringName &p_context) const;

protected:
	static void _bind_methods();

public:
	PackedStringArray get_message_list() const override;
	Dictionary _get_messages() const override;
	void _set_messages(const Dictionary &p_messages) override;
	void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName()) override;
	void add_plural_message(const StringName &p_src_text, const PackedStringArray &p_plural_xlated_texts, const StringName &p_context = StringName()) override;
	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int32_t p_n, const StringName &p_context = StringName()) const override;
	void erase_message(const StringName &p_src_text, const StringName &p_context = StringName()) override;
	// The source texts of the default context only.
	void get_message_key_list(List<StringName> *r_messages) const override;
	// Messages of every context.
	int32_t get_message_count() const override;
	// Every form of every message of the default context.
	PackedStringArray get_translated_message_list() const override;

	// Reads a catalogue's "Plural-Forms" header line: the number of forms and the rule.
	void set_plural_rule(const String &p_plural_rule);
	int32_t get_plural_forms() const { return plural_forms; }
	String get_plural_rule() const { return plural_rule; }
};

// Node: the smaller services on top of the tree: multiplayer authority and remote calls,
// automatic translation and the translation domain.
//
// The multiplayer API that serves a node is the one the scene tree configured for its path;
// until the multiplayer classes exist remote calls answer "unconfigured" and no node is the
// authority, as in a tree without API.
// Translation is decided per node from the nearest ancestor with a mode of its own and
// cached until a mode above changes; the domain is inherited the same way, fetched from the
// parent lazily.

#include "scene/main/node.h"

#include "scene/main/scene_tree.h"

Ref<RefCounted> Node::get_multiplayer() const {
	if (!is_inside_tree()) {
		return Ref<RefCounted>();
	}
	return get_tree()->get_multiplayer(get_path());
}

bool Node::is_multiplayer_authority() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	// The authority is the API's own peer; without an API no peer is.
	return false;
}

void Node::rpc_config(const StringName &p_method, const Variant &p_config) {
	if (data.rpc_config.get_type() != Variant::DICTIONARY) {
		data.rpc_config = Dictionary();
	}
	Dictionary config = data.rpc_config;
	if (p_config.get_type() == Variant::NIL) {
		config.erase(p_method);
		return;
	}
	ERR_FAIL_COND(p_config.get_type() != Variant::DICTIONARY);
	config[p_method] = p_config;
}

Error Node::rpcp(int32_t p_peer_id, const StringName &p_method, const Variant **p_args, int p_argcount) {
	(void)p_peer_id;
	(void)p_method;
	(void)p_args;
	(void)p_argcount;
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	// With an API the call would go to it; there is none yet.
	return ERR_UNCONFIGURED;
}

Variant Node::_rpc_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return ERR_INVALID_PARAMETER;
	}
	if (p_args[0]->get_type() != Variant::STRING_NAME && p_args[0]->get_type() != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return ERR_INVALID_PARAMETER;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return rpcp(0, *p_args[0], p_args + 1, p_argcount - 1);
}

Variant Node::_rpc_id_bind(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return ERR_INVALID_PARAMETER;
	}
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return ERR_INVALID_PARAMETER;
	}
	if (p_args[1]->get_type() != Variant::STRING_NAME && p_args[1]->get_type() != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 1;
		r_error.expected = Variant::STRING_NAME;
		return ERR_INVALID_PARAMETER;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return rpcp(int32_t(int64_t(*p_args[0])), *p_args[1], p_args + 2, p_argcount - 2);
}

bool Node::can_auto_translate() const {
	if (data.auto_translate_mode != AUTO_TRANSLATE_MODE_INHERIT || !data.is_auto_translate_dirty) {
		return data.is_auto_translating;
	}
	data.is_auto_translate_dirty = false;
	for (const Node *walk = data.parent; walk != nullptr; walk = walk->data.parent) {
		if (walk->data.auto_translate_mode != AUTO_TRANSLATE_MODE_INHERIT) {
			data.is_auto_translating = walk->data.auto_translate_mode == AUTO_TRANSLATE_MODE_ALWAYS;
			break;
		}
	}
	return data.is_auto_translating;
}

String Node::atr(const String &p_message, const StringName &p_context) const {
	return can_auto_translate() ? tr(StringName(p_message), p_context) : p_message;
}

String Node::atr_n(const String &p_message, const StringName &p_message_plural, int32_t p_n, const StringName &p_context) const {
	if (can_auto_translate()) {
		return tr_n(StringName(p_message), p_message_plural, p_n, p_context);
	}
	return p_n == 1 ? p_message : String(p_message_plural);
}

StringName Node::get_translation_domain() const {
	if (data.is_translation_domain_inherited && data.is_translation_domain_dirty) {
		// The cache of the inherited domain is the object's own field.
		const_cast<Node *>(this)->Object::set_translation_domain(data.parent != nullptr ? data.parent->get_translation_domain() : StringName());
		data.is_translation_domain_dirty = false;
	}
	return Object::get_translation_domain();
}

void Node::set_translation_domain(const StringName &p_domain) {
	if (!data.is_translation_domain_inherited && p_domain == Object::get_translation_domain()) {
		return;
	}
	Object::set_translation_domain(p_domain);
	data.is_translation_domain_inherited = false;
	data.is_translation_domain_dirty = false;
	_spread_translation_domain_change();
}

void Node::set_translation_domain_inherited() {
	if (data.is_translation_domain_inherited) {
		return;
	}
	data.is_translation_domain_inherited = true;
	data.is_translation_domain_dirty = true;
	_spread_translation_domain_change();
}

void Node::_spread_translation_domain_change() {
	data.blocked++;
	for (const auto &E : data.child_map) {
		Node *child = E.value;
		if (child->data.is_translation_domain_inherited) {
			child->data.is_translation_domain_dirty = true;
			child->_spread_translation_domain_change();
		}
	}
	data.blocked--;
	_send_notification(NOTIFICATION_TRANSLATION_CHANGED);
}

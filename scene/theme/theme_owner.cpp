// ThemeOwner: owner nodes, owner context and the theme search along the owner chain.

#include "scene/theme/theme_owner.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/object_db.h"
#include "scene/gui/control.h"
#include "scene/main/window.h"
#include "scene/theme/theme_db.h"

namespace {
// Control's own theme-changed notification; controls answer it once they carry themes.
constexpr int32_t CONTROL_NOTIFICATION_THEME_CHANGED = 45;

bool theme_owner_can_hold_theme(const Node *p_node) {
	return Object::cast_to<Window>(p_node) != nullptr || Object::cast_to<Control>(p_node) != nullptr;
}

// A window's owner node, or for a control (which has no theme of its own yet) the owner
// node it would have taken from its parent.
Node *theme_owner_node_of(const Node *p_node) {
	if (const Window *window = Object::cast_to<Window>(p_node)) {
		return window->get_theme_owner_node();
	}
	if (Object::cast_to<Control>(p_node) != nullptr) {
		const Node *parent = p_node->get_parent();
		return parent != nullptr && theme_owner_can_hold_theme(parent) ? theme_owner_node_of(parent) : nullptr;
	}
	return nullptr;
}

Ref<Theme> theme_owner_theme_of(const Node *p_node) {
	if (const Window *window = Object::cast_to<Window>(p_node)) {
		return window->get_theme();
	}
	return Ref<Theme>();
}

StringName theme_owner_variation_of(const Node *p_node) {
	if (const Window *window = Object::cast_to<Window>(p_node)) {
		return window->get_theme_type_variation();
	}
	return StringName();
}

// The owner node after p_node on the chain: its parent's owner node, while the parent is a
// control or window. An owner node set by hand below p_node ends the chain, so that every
// walk goes strictly up and ends.
Node *theme_owner_next_owner(const Node *p_node) {
	const Node *parent = p_node->get_parent();
	if (parent == nullptr || !theme_owner_can_hold_theme(parent)) {
		return nullptr;
	}
	Node *next = theme_owner_node_of(parent);
	return next != nullptr && next->is_ancestor_of(p_node) ? next : nullptr;
}

void theme_owner_notify_theme_changed(Node *p_node) {
	if (Object::cast_to<Window>(p_node) != nullptr) {
		p_node->notification(Window::NOTIFICATION_THEME_CHANGED);
	} else {
		p_node->notification(CONTROL_NOTIFICATION_THEME_CHANGED);
	}
}

// Calls p_visit with each valid theme of the search path: the owner chain from p_owner, then
// the context's themes; stops at the first visit that answers true.
template <typename Visit>
bool theme_owner_search(Node *p_owner, const ThemeContext *p_context, const Visit &p_visit) {
	for (Node *owner = p_owner; owner != nullptr; owner = theme_owner_next_owner(owner)) {
		const Ref<Theme> theme = theme_owner_theme_of(owner);
		if (theme.is_valid() && p_visit(theme)) {
			return true;
		}
	}
	if (p_context != nullptr) {
		for (const Ref<Theme> &theme : p_context->get_themes()) {
			if (theme.is_valid() && p_visit(theme)) {
				return true;
			}
		}
	}
	return false;
}
} // namespace

// --- Owner node ---

void ThemeOwner::set_owner_node(Node *p_node) {
	owner_control = ObjectID();
	owner_window = ObjectID();
	if (Control *control = Object::cast_to<Control>(p_node)) {
		owner_control = control->get_instance_id();
	} else if (Window *window = Object::cast_to<Window>(p_node)) {
		owner_window = window->get_instance_id();
	}
}

Node *ThemeOwner::get_owner_node() const {
	if (Control *control = Object::cast_to<Control>(ObjectDB::get_instance(owner_control))) {
		return control;
	}
	return Object::cast_to<Window>(ObjectDB::get_instance(owner_window));
}

bool ThemeOwner::has_owner_node() const {
	return get_owner_node() != nullptr;
}

// --- Owner context ---

Callable ThemeOwner::_owner_context_changed_callable() {
	return Callable(memnew((CallableCustomMethodPointer<ThemeOwner, void>)(this, &ThemeOwner::_owner_context_changed)));
}

ThemeContext *ThemeOwner::_get_active_owner_context() const {
	if (owner_context != nullptr) {
		return owner_context;
	}
	return ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_default_theme_context() : nullptr;
}

void ThemeOwner::set_owner_context(ThemeContext *p_context, bool p_notify) {
	ThemeContext *default_context = ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_default_theme_context() : nullptr;
	const Callable handler = _owner_context_changed_callable();
	if (owner_context != nullptr && owner_context->is_connected("changed", handler)) {
		owner_context->disconnect("changed", handler);
	} else if (default_context != nullptr && default_context->is_connected("changed", handler)) {
		default_context->disconnect("changed", handler);
	}
	owner_context = p_context;
	ThemeContext *active = p_context != nullptr ? p_context : default_context;
	if (active != nullptr) {
		active->connect("changed", handler);
	}
	if (p_notify) {
		_owner_context_changed();
	}
}

void ThemeOwner::_owner_context_changed() {
	if (holder == nullptr || !holder->is_inside_tree()) {
		return; // The holder is told when it enters the tree.
	}
	theme_owner_notify_theme_changed(holder);
}

// --- Propagation ---

void ThemeOwner::propagate_theme_changed(Node *p_to_node, Node *p_owner_node, bool p_notify, bool p_assign) {
	if (p_to_node == nullptr || !theme_owner_can_hold_theme(p_to_node)) {
		return;
	}
	bool assign = p_assign;
	if (p_to_node != p_owner_node && theme_owner_theme_of(p_to_node).is_valid()) {
		assign = false; // A node with its own theme keeps its owner, and so does its subtree.
	}
	if (assign) {
		if (Window *window = Object::cast_to<Window>(p_to_node)) {
			window->set_theme_owner_node(p_owner_node);
		}
	}
	if (p_notify) {
		theme_owner_notify_theme_changed(p_to_node);
	}
	// The count is read again after every child: a notification may add or remove children.
	for (int32_t i = 0; i < p_to_node->get_child_count(true); i++) {
		propagate_theme_changed(p_to_node->get_child(i, true), p_owner_node, p_notify, assign);
	}
}

Node *ThemeOwner::get_parent_owner_node(const Node *p_for_node) {
	ERR_FAIL_NULL_V(p_for_node, nullptr);
	return theme_owner_next_owner(p_for_node);
}

void ThemeOwner::assign_theme_on_parented(Node *p_for_node) {
	Node *owner_node = get_parent_owner_node(p_for_node);
	if (owner_node != nullptr) {
		propagate_theme_changed(p_for_node, owner_node, false, true);
	}
}

void ThemeOwner::clear_theme_on_unparented(Node *p_for_node) {
	if (get_parent_owner_node(p_for_node) != nullptr) {
		propagate_theme_changed(p_for_node, nullptr, false, true);
	}
}

// --- Lookup ---

void ThemeOwner::get_theme_type_dependencies(const Node *p_for_node, const StringName &p_theme_type, Vector<StringName> &r_list) const {
	const bool for_c = Object::cast_to<Control>(p_for_node) != nullptr;
	const bool for_w = Object::cast_to<Window>(p_for_node) != nullptr;
	ERR_FAIL_COND_MSG(!for_c && !for_w, "Only Control and Window nodes and derivatives can be polled for theming.");

	const StringName class_name = p_for_node->get_class_name();
	const StringName variation = theme_owner_variation_of(p_for_node);
	if (p_theme_type != StringName() && p_theme_type != class_name && p_theme_type != variation) {
		ThemeDB::get_native_type_dependencies(p_theme_type, r_list);
		return;
	}
	// The first theme that declares the variation decides its whole chain.
	const bool found = theme_owner_search(get_owner_node(), _get_active_owner_context(), [&](const Ref<Theme> &p_theme) {
		if (p_theme->get_type_variation_base(variation) == StringName()) {
			return false;
		}
		p_theme->get_type_dependencies(class_name, variation, r_list);
		return true;
	});
	if (!found) {
		ThemeDB::get_native_type_dependencies(class_name, r_list);
	}
}

Variant ThemeOwner::get_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types) {
	ERR_FAIL_COND_V_MSG(p_theme_types.is_empty(), Variant(), "At least one theme type must be specified.");
	Variant result;
	const ThemeContext *context = _get_active_owner_context();
	// The owner chain is the outer loop: a nearer theme wins even under a more general type.
	const bool found = theme_owner_search(get_owner_node(), context, [&](const Ref<Theme> &p_theme) {
		for (const StringName &type : p_theme_types) {
			if (p_theme->has_theme_item(p_data_type, p_name, type)) {
				result = p_theme->get_theme_item(p_data_type, p_name, type);
				return true;
			}
		}
		return false;
	});
	if (found) {
		return result;
	}
	const Ref<Theme> fallback = context != nullptr ? context->get_fallback_theme() : (ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_default_theme() : Ref<Theme>());
	if (fallback.is_valid()) {
		return fallback->get_theme_item(p_data_type, p_name, StringName());
	}
	// No theme at all (before themes are set up): an empty theme answers the kind's default.
	Ref<Theme> empty;
	empty.instantiate();
	return empty->get_theme_item(p_data_type, p_name, StringName());
}

bool ThemeOwner::has_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types) {
	ERR_FAIL_COND_V_MSG(p_theme_types.is_empty(), false, "At least one theme type must be specified.");
	return theme_owner_search(get_owner_node(), _get_active_owner_context(), [&](const Ref<Theme> &p_theme) {
		for (const StringName &type : p_theme_types) {
			if (p_theme->has_theme_item(p_data_type, p_name, type)) {
				return true;
			}
		}
		return false;
	});
}

// --- Theme defaults ---

float ThemeOwner::get_theme_default_base_scale() {
	float result = 0.0f;
	if (theme_owner_search(get_owner_node(), _get_active_owner_context(), [&](const Ref<Theme> &p_theme) {
			if (!p_theme->has_default_base_scale()) {
				return false;
			}
			result = p_theme->get_default_base_scale();
			return true;
		})) {
		return result;
	}
	return ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_fallback_base_scale() : 1.0f;
}

Ref<Font> ThemeOwner::get_theme_default_font() {
	Ref<Font> result;
	if (theme_owner_search(get_owner_node(), _get_active_owner_context(), [&](const Ref<Theme> &p_theme) {
			if (!p_theme->has_default_font()) {
				return false;
			}
			result = p_theme->get_default_font();
			return true;
		})) {
		return result;
	}
	return ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_fallback_font() : Ref<Font>();
}

int32_t ThemeOwner::get_theme_default_font_size() {
	int32_t result = 0;
	if (theme_owner_search(get_owner_node(), _get_active_owner_context(), [&](const Ref<Theme> &p_theme) {
			if (!p_theme->has_default_font_size()) {
				return false;
			}
			result = p_theme->get_default_font_size();
			return true;
		})) {
		return result;
	}
	return ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_fallback_font_size() : ThemeDB::DEFAULT_FALLBACK_FONT_SIZE;
}

// ThemeDB and ThemeContext: default and project themes, fallback values, contexts and the
// class theme item binds.

#include "scene/theme/theme_db.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"
#include "scene/main/node.h"

// --- ThemeContext ---

void ThemeContext::_bind_methods() {
	ClassDB::add_signal(get_class_static(), MethodInfo("changed"));
}

Callable ThemeContext::_theme_changed_callable() {
	// Each call allocates a new callable object. Disconnecting in set_themes therefore relies on
	// callables comparing by target object and method, not by identity.
	return Callable(memnew((CallableCustomMethodPointer<ThemeContext, void>)(this, &ThemeContext::_emit_changed)));
}

void ThemeContext::_emit_changed() {
	emit_signal("changed");
}

void ThemeContext::set_themes(const Vector<Ref<Theme>> &p_themes) {
	// The old themes are disconnected before the list is emptied, as the list is the only record
	// of what is connected. A theme present in both lists is disconnected here and connected again
	// below.
	for (const Ref<Theme> &theme : themes) {
		theme->disconnect_changed(_theme_changed_callable());
	}
	themes.clear();
	for (const Ref<Theme> &theme : p_themes) {
		// Dropping nulls lets the disconnect loop and get_fallback_theme use entries untested. For
		// example, with no project theme initialize_theme passes {null, default} and the context
		// keeps {default}.
		if (theme.is_null()) {
			continue;
		}
		themes.push_back(theme);
		theme->connect_changed(_theme_changed_callable());
	}
	_emit_changed();
}

Ref<Theme> ThemeContext::get_fallback_theme() const {
	if (!themes.is_empty()) {
		// Lookup runs from first to last, so the last theme has the lowest priority and serves as
		// the fallback.
		return themes[themes.size() - 1];
	}
	return ThemeDB::get_singleton() != nullptr ? ThemeDB::get_singleton()->get_default_theme() : Ref<Theme>();
}

// --- ThemeDB ---

ThemeDB *ThemeDB::singleton = nullptr;

void ThemeDB::_bind_methods() {
	ClassDB::add_signal(get_class_static(), MethodInfo("fallback_changed"));
}

ThemeDB::ThemeDB() {
	// A second object (one made by name, say) must not take over the live singleton.
	if (singleton == nullptr) {
		singleton = this;
	}
}

void ThemeDB::initialize_theme() {
	// A theme given through set_default_theme before this call is kept and enters the context.
	// Once the context exists, another call leaves its theme list alone.
	if (default_theme.is_null()) {
		default_theme.instantiate();
	}
	if (default_theme_context == nullptr) {
		default_theme_context = memnew(ThemeContext);
		Vector<Ref<Theme>> themes;
		// The project theme goes first so that its items win over those of the default theme.
		themes.push_back(project_theme);
		themes.push_back(default_theme);
		default_theme_context->set_themes(themes);
	}
}

void ThemeDB::_emit_fallback_changed() {
	emit_signal("fallback_changed");
}

void ThemeDB::set_fallback_base_scale(float p_base_scale) {
	if (fallback_base_scale == p_base_scale) {
		return;
	}
	fallback_base_scale = p_base_scale;
	_emit_fallback_changed();
}

void ThemeDB::set_fallback_font(const Ref<Font> &p_font) {
	// References compare by the object they point to, so setting the same font again emits
	// nothing, even if its contents have changed meanwhile. The icon and style box setters follow
	// the same rule.
	if (fallback_font == p_font) {
		return;
	}
	fallback_font = p_font;
	_emit_fallback_changed();
}

void ThemeDB::set_fallback_font_size(int32_t p_font_size) {
	if (fallback_font_size == p_font_size) {
		return;
	}
	fallback_font_size = p_font_size;
	_emit_fallback_changed();
}

void ThemeDB::set_fallback_icon(const Ref<Texture2D> &p_icon) {
	if (fallback_icon == p_icon) {
		return;
	}
	fallback_icon = p_icon;
	_emit_fallback_changed();
}

void ThemeDB::set_fallback_stylebox(const Ref<StyleBox> &p_stylebox) {
	if (fallback_stylebox == p_stylebox) {
		return;
	}
	fallback_stylebox = p_stylebox;
	_emit_fallback_changed();
}

ThemeContext *ThemeDB::get_nearest_theme_context(Node *p_for_node) const {
	ERR_FAIL_NULL_V(p_for_node, nullptr);
	ERR_FAIL_COND_V(!p_for_node->is_inside_tree(), nullptr);
	// Starts at the parent, so a node that has a context of its own gets the enclosing one.
	for (Node *node = p_for_node->get_parent(); node != nullptr; node = node->get_parent()) {
		// getptr looks up without inserting, which this const method needs, and yields a pointer
		// to the stored context pointer, hence the extra dereference.
		if (ThemeContext *const *context = node_theme_contexts.getptr(node)) {
			return *context;
		}
	}
	// The default context is not substituted; null tells the caller that no ancestor has a
	// context.
	return nullptr;
}

void ThemeDB::_bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, bool p_external, ThemeItemSetter p_setter) {
	// The property name is the key that must be unique within a class. Several properties may
	// still read the same theme item.
	ERR_FAIL_COND_MSG(theme_item_binds[p_class_name].has(p_prop_name), vformat("Failed to bind theme item '%s' in class '%s': already bound", p_prop_name, p_class_name));
	ThemeItemBind bind;
	bind.data_type = p_data_type;
	bind.class_name = p_class_name;
	bind.item_name = p_item_name;
	bind.type_name = p_type_name;
	bind.external = p_external;
	bind.setter = p_setter;
	// Every bind is stored twice and both copies must stay in step: the map finds duplicates by
	// property name and feeds get_class_item_binds, the list is what update_class_instance_items
	// runs.
	theme_item_binds[p_class_name][p_prop_name] = bind;
	theme_item_bind_lists[p_class_name].push_back(bind);
}

void ThemeDB::bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, ThemeItemSetter p_setter) {
	// The empty type name tells the setter to use the instance's own theme types; an external bind
	// names a fixed type instead.
	_bind_class_item(p_data_type, p_class_name, p_prop_name, p_item_name, StringName(), false, p_setter);
}

void ThemeDB::bind_class_external_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, ThemeItemSetter p_setter) {
	_bind_class_item(p_data_type, p_class_name, p_prop_name, p_item_name, p_type_name, true, p_setter);
}

// Appends to p_list without clearing it, and covers only the binds of p_class_name itself, not
// those of its ancestors.
void ThemeDB::get_class_item_binds(const StringName &p_class_name, List<ThemeItemBind> *p_list) const {
	ERR_FAIL_NULL(p_list);
	if (const HashMap<StringName, ThemeItemBind> *binds = theme_item_binds.getptr(p_class_name)) {
		for (const HashMap<StringName, ThemeItemBind>::Element &bind : *binds) {
			p_list->push_back(bind.value);
		}
	}
}

void ThemeDB::update_class_instance_items(Node *p_instance) {
	ERR_FAIL_NULL(p_instance);
	// A class the class database does not know (one never registered) still runs its own
	// binds; the walk then ends, as it has no known ancestors.
	StringName class_name = p_instance->get_class_name();
	while (class_name != StringName()) {
		if (const List<ThemeItemBind> *binds = theme_item_bind_lists.getptr(class_name)) {
			for (const ThemeItemBind &bind : *binds) {
				// Binds of an ancestor class get the same p_instance, because an object of a
				// derived class also contains the cache members of its ancestors.
				bind.setter(p_instance, bind.item_name, bind.type_name);
			}
		}
		class_name = ClassDB::get_parent_class_or_empty(class_name);
	}
}

void ThemeDB::get_native_type_dependencies(const StringName &p_type, Vector<StringName> &r_list) {
	if (p_type == StringName()) {
		return;
	}
	// A type variation is such a name: a theme type but no class, so it adds one entry and has no
	// chain to follow.
	if (!ClassDB::class_exists(p_type)) {
		r_list.push_back(p_type);
		return;
	}
	// For a class C derived from B, itself derived from A, this appends C, B, A after whatever
	// r_list already holds.
	for (StringName class_name = p_type; class_name != StringName(); class_name = ClassDB::get_parent_class_or_empty(class_name)) {
		r_list.push_back(class_name);
	}
}

ThemeDB::~ThemeDB() {
	if (default_theme_context != nullptr) {
		memdelete(default_theme_context);
		default_theme_context = nullptr;
	}
	// Takes the first element afresh on each pass, so no iterator is used after its element has
	// been removed.
	while (!node_theme_contexts.is_empty()) {
		const HashMap<Node *, ThemeContext *>::Iterator first = node_theme_contexts.begin();
		memdelete(first->value);
		node_theme_contexts.remove(first);
	}
	default_theme.unref();
	project_theme.unref();
	fallback_font.unref();
	fallback_icon.unref();
	fallback_stylebox.unref();
	// Mirrors the constructor's test: deleting a second object must not clear the live singleton.
	// Coming last, it leaves get_singleton answering while the themes and fallback resources above
	// are released.
	if (singleton == this) {
		singleton = nullptr;
	}
}

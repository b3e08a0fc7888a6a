#pragma once
// ThemeDB and ThemeContext: the themes that no node carries itself and the values used when
// no theme has an item.
//
// ThemeDB is the one process-wide object (created at start-up before the scene classes
// register, deleted at shutdown) that holds the built-in default theme, the project theme,
// five fallback values, the theme contexts and the class theme item binds. A bind records
// which theme item fills one member of a class's theme cache and the setter that does it;
// `update_class_instance_items` runs the setters of an object's class and of each ancestor
// class, so one call refills a whole cache.
//
// A ThemeContext is an ordered list of themes that controls and windows consult after the
// themes along their owner chain. The default context holds the project theme, then the
// default theme; its last theme is the fallback theme, which answers when nothing else did.
//
// Today the default theme is empty and the project theme is not loaded: the default-theme
// construction and the "gui/theme/custom" loading come with the themes issue.
//
// Threads: main thread only, no lock.

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "scene/resources/theme.h"

class Node;

class ThemeContext : public Object {
	VXCLASS(ThemeContext, Object);

	friend class ThemeDB;

	Node *node = nullptr;			// The node the context belongs to; null for the default one.
	ThemeContext *parent = nullptr; // The enclosing context; null for the default one.
	Vector<Ref<Theme>> themes;		// In lookup order; never holds null.

	Callable _theme_changed_callable();
	void _emit_changed();

protected:
	static void _bind_methods();

public:
	// Replaces the themes (null entries are dropped) and emits "changed", even when the list
	// is the same.
	void set_themes(const Vector<Ref<Theme>> &p_themes);
	Vector<Ref<Theme>> get_themes() const { return themes; }
	Node *get_node() const { return node; }
	ThemeContext *get_parent() const { return parent; }
	// The last theme, or ThemeDB's default theme when the context holds none.
	Ref<Theme> get_fallback_theme() const;
};

class ThemeDB : public Object {
	VXCLASS(ThemeDB, Object);

public:
	// Fills one theme cache member of p_instance from the item p_item_name of p_type_name
	// (empty: the instance's own theme types).
	using ThemeItemSetter = void (*)(Node *p_instance, const StringName &p_item_name, const StringName &p_type_name);

	struct ThemeItemBind {
		Theme::DataType data_type = Theme::DATA_TYPE_MAX;
		StringName class_name;
		StringName item_name;
		StringName type_name;
		bool external = false;
		ThemeItemSetter setter = nullptr;
	};

	static constexpr int32_t DEFAULT_FALLBACK_FONT_SIZE = 16;

private:
	static ThemeDB *singleton;

	Ref<Theme> default_theme;
	Ref<Theme> project_theme;
	float fallback_base_scale = 1.0f;
	Ref<Font> fallback_font;
	int32_t fallback_font_size = DEFAULT_FALLBACK_FONT_SIZE;
	Ref<Texture2D> fallback_icon;
	Ref<StyleBox> fallback_stylebox;

	ThemeContext *default_theme_context = nullptr;		 // Owned; made by initialize_theme.
	HashMap<Node *, ThemeContext *> node_theme_contexts; // Owned contexts by node.
	// By class, then by the cache member's property name, in binding order.
	HashMap<StringName, HashMap<StringName, ThemeItemBind>> theme_item_binds;
	HashMap<StringName, List<ThemeItemBind>> theme_item_bind_lists;

	void _emit_fallback_changed();
	void _bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, bool p_external, ThemeItemSetter p_setter);

protected:
	static void _bind_methods();

public:
	static ThemeDB *get_singleton() { return singleton; }

	// Makes the default theme (empty until the default theme is built) and the default context.
	void initialize_theme();

	void set_default_theme(const Ref<Theme> &p_theme) { default_theme = p_theme; }
	Ref<Theme> get_default_theme() const { return default_theme; }
	Ref<Theme> get_project_theme() const { return project_theme; }

	// Each setter emits "fallback_changed" when the value really changes.
	void set_fallback_base_scale(float p_base_scale);
	float get_fallback_base_scale() const { return fallback_base_scale; }
	void set_fallback_font(const Ref<Font> &p_font);
	Ref<Font> get_fallback_font() const { return fallback_font; }
	void set_fallback_font_size(int32_t p_font_size);
	int32_t get_fallback_font_size() const { return fallback_font_size; }
	void set_fallback_icon(const Ref<Texture2D> &p_icon);
	Ref<Texture2D> get_fallback_icon() const { return fallback_icon; }
	void set_fallback_stylebox(const Ref<StyleBox> &p_stylebox);
	Ref<StyleBox> get_fallback_stylebox() const { return fallback_stylebox; }

	// Null before initialize_theme.
	ThemeContext *get_default_theme_context() const { return default_theme_context; }
	// The context registered for the nearest ancestor of p_for_node (itself excluded), or null.
	ThemeContext *get_nearest_theme_context(Node *p_for_node) const;

	void bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, ThemeItemSetter p_setter);
	void bind_class_external_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, ThemeItemSetter p_setter);
	void get_class_item_binds(const StringName &p_class_name, List<ThemeItemBind> *p_list) const;
	// Runs the setters bound for p_instance's class, then for each ancestor class.
	void update_class_instance_items(Node *p_instance);
	// The class and its ancestors, nearest first, when the class database knows p_type;
	// else p_type itself; nothing for an empty name.
	static void get_native_type_dependencies(const StringName &p_type, Vector<StringName> &r_list);

	ThemeDB();
	~ThemeDB() override;
};

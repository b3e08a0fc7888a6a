#pragma once
// Theme: the look of the user interface as named items of six kinds (colors, constants,
// fonts, font sizes, icons, style boxes), each stored under a theme type (a class name or a
// type variation) and an item name.
//
// Layout: one two-level map per kind, theme type then item name, both in insertion order,
// so item lists come out in the order the theme defined them. Reference items may hold
// null: such an item exists for lists and clearing but answers no has-test, and its getter
// falls back (fonts and font sizes to the theme's defaults, then to ThemeDB's fallbacks).
//
// Every valid resource stored in an item slot holds one reference-counted connection from
// its "changed" signal to the theme, so a style box changed in place makes the theme emit
// "changed" too.
//
// This is the part that theme lookup needs: items, defaults and type variations. Renaming,
// merging, serialization and the script interface come with the themes issue.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"

class Theme : public Resource {
	VXCLASS(Theme, Resource);

public:
	enum DataType {
		DATA_TYPE_COLOR,
		DATA_TYPE_CONSTANT,
		DATA_TYPE_FONT,
		DATA_TYPE_FONT_SIZE,
		DATA_TYPE_ICON,
		DATA_TYPE_STYLEBOX,
		DATA_TYPE_MAX,
	};

	template <typename T>
	using ThemeMap = HashMap<StringName, HashMap<StringName, T>>;

private:
	float default_base_scale = 0.0f; // Set when greater than 0.
	Ref<Font> default_font;
	int32_t default_font_size = -1; // Set when greater than 0.

	ThemeMap<Ref<Texture2D>> icon_map;
	ThemeMap<Ref<StyleBox>> style_map;
	ThemeMap<Ref<Font>> font_map;
	ThemeMap<int32_t> font_size_map;
	ThemeMap<Color> color_map;
	ThemeMap<int32_t> constant_map;
	// Type variation to its base type, and the reverse.
	HashMap<StringName, StringName> variation_map;
	HashMap<StringName, List<StringName>> variations_by_base;

	Callable _item_changed_callable();
	void _on_item_changed() { _propagate_change(false); }
	void _connect_item(const Ref<Resource> &p_resource);
	void _disconnect_item(const Ref<Resource> &p_resource);
	// Emits "property_list_changed" first when p_list_changed, then "changed".
	void _propagate_change(bool p_list_changed);

	template <typename T>
	void _set_resource_item(ThemeMap<Ref<T>> &r_map, const StringName &p_name, const StringName &p_theme_type, const Ref<T> &p_value);
	template <typename T>
	void _clear_resource_item(ThemeMap<Ref<T>> &r_map, const char *p_word, const StringName &p_name, const StringName &p_theme_type);

public:
	static bool is_valid_type_name(const String &p_name);
	static bool is_valid_item_name(const String &p_name);

	void set_icon(const StringName &p_name, const StringName &p_theme_type, const Ref<Texture2D> &p_icon);
	virtual Ref<Texture2D> get_icon(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_icon(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_icon(const StringName &p_name, const StringName &p_theme_type);
	void get_icon_list(const StringName &p_theme_type, List<StringName> *p_list) const;

	void set_stylebox(const StringName &p_name, const StringName &p_theme_type, const Ref<StyleBox> &p_style);
	virtual Ref<StyleBox> get_stylebox(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_stylebox(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_stylebox(const StringName &p_name, const StringName &p_theme_type);
	void get_stylebox_list(const StringName &p_theme_type, List<StringName> *p_list) const;

	void set_font(const StringName &p_name, const StringName &p_theme_type, const Ref<Font> &p_font);
	virtual Ref<Font> get_font(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_font(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_font(const StringName &p_name, const StringName &p_theme_type);
	void get_font_list(const StringName &p_theme_type, List<StringName> *p_list) const;

	void set_font_size(const StringName &p_name, const StringName &p_theme_type, int32_t p_font_size);
	virtual int32_t get_font_size(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_font_size(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_font_size(const StringName &p_name, const StringName &p_theme_type);
	void get_font_size_list(const StringName &p_theme_type, List<StringName> *p_list) const;

	void set_color(const StringName &p_name, const StringName &p_theme_type, const Color &p_color);
	virtual Color get_color(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_color(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_color(const StringName &p_name, const StringName &p_theme_type);
	void get_color_list(const StringName &p_theme_type, List<StringName> *p_list) const;

	void set_constant(const StringName &p_name, const StringName &p_theme_type, int32_t p_constant);
	virtual int32_t get_constant(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_constant(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_constant(const StringName &p_name, const StringName &p_theme_type);
	void get_constant_list(const StringName &p_theme_type, List<StringName> *p_list) const;

	// By data type. Fonts and font sizes asked under a type variation count only the
	// variation's own items, not the theme's defaults.
	void set_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type, const Variant &p_value);
	Variant get_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const;
	bool has_theme_item(DataType p_data_type, const StringName &p_name, const StringName &p_theme_type) const;

	void set_default_base_scale(float p_base_scale);
	float get_default_base_scale() const { return default_base_scale; }
	bool has_default_base_scale() const { return default_base_scale > 0.0f; }
	void set_default_font(const Ref<Font> &p_font);
	Ref<Font> get_default_font() const { return default_font; }
	bool has_default_font() const { return default_font.is_valid(); }
	void set_default_font_size(int32_t p_font_size);
	int32_t get_default_font_size() const { return default_font_size; }
	bool has_default_font_size() const { return default_font_size > 0; }

	// Marks p_theme_type (not a class name) as a variation of p_base_type.
	void set_type_variation(const StringName &p_theme_type, const StringName &p_base_type);
	void clear_type_variation(const StringName &p_theme_type);
	bool is_type_variation(const StringName &p_theme_type, const StringName &p_base_type) const;
	// Empty when p_theme_type is no variation in this theme.
	StringName get_type_variation_base(const StringName &p_theme_type) const;
	// Every variation of p_base_type, each followed by its own variations.
	void get_type_variation_list(const StringName &p_base_type, List<StringName> *p_list) const;
	// The variation, its base, that base's base... (stopping before p_base_type), then
	// p_base_type's class chain.
	void get_type_dependencies(const StringName &p_base_type, const StringName &p_type_variation, Vector<StringName> &r_list) const;
};

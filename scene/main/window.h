#pragma once
// Window: the viewport that is also a window. It shows its viewport either as a native
// window that the display server opens for it, or embedded: drawn by the nearest ancestor
// viewport that embeds sub-windows, which frames it and forwards input to it. The tree's
// root is a Window bound to the display server's main window.
//
// The record follows one rule for every setter: store the field, then pass the value on to
// the embedder (a frame refresh) while embedded, or to the display server while a native
// window exists; with neither, storing is all. Mode, flags and current screen are caches
// while a native window exists: their getters ask the display server and keep the answer.
//
// Every change of size, limits or content scale goes through one size update
// (_apply_window_size), which clamps the size and then recomputes the content scale, the
// viewport's render size and its 2D size override (_apply_content_scale).
//
// The class is split over several sources by concern: window.cpp (the record, embedder or
// native window, visibility, lifecycle, plain properties), window_events.cpp (window events,
// input, focus, mouse-over), window_size.cpp (size limits, content scaling, transforms),
// window_popup.cpp (popups, transient and exclusive windows), window_layout.cpp (property
// hooks and layout direction), window_theme.cpp (theme lookup and overrides) and
// window_bind.cpp (script interface).
//
// Threads: main thread only, like every node in a tree. The display server calls the
// window's callbacks from its event processing on the main thread.

#include "scene/main/viewport.h"
#include "servers/display_server.h"

class Control;

class Window : public Viewport {
	VXCLASS(Window, Viewport);

public:
	enum {
		NOTIFICATION_VISIBILITY_CHANGED = 30,
		NOTIFICATION_POPUP_PLACED = 31,
		NOTIFICATION_THEME_CHANGED = 32,
	};

	// Numbers equal the display server's window modes and pass to it unchanged.
	enum Mode {
		MODE_WINDOWED = DisplayServer::WINDOW_MODE_WINDOWED,
		MODE_MINIMIZED = DisplayServer::WINDOW_MODE_MINIMIZED,
		MODE_MAXIMIZED = DisplayServer::WINDOW_MODE_MAXIMIZED,
		MODE_FULLSCREEN = DisplayServer::WINDOW_MODE_FULLSCREEN,
		MODE_EXCLUSIVE_FULLSCREEN = DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN,
	};

	// Numbers equal the display server's window flags; flag n is bit n of a flags mask.
	enum Flags {
		FLAG_RESIZE_DISABLED = DisplayServer::WINDOW_FLAG_RESIZE_DISABLED,
		FLAG_BORDERLESS = DisplayServer::WINDOW_FLAG_BORDERLESS,
		FLAG_ALWAYS_ON_TOP = DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP,
		FLAG_TRANSPARENT = DisplayServer::WINDOW_FLAG_TRANSPARENT,
		FLAG_NO_FOCUS = DisplayServer::WINDOW_FLAG_NO_FOCUS,
		FLAG_POPUP = DisplayServer::WINDOW_FLAG_POPUP,
		FLAG_EXTEND_TO_TITLE = DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE,
		FLAG_MOUSE_PASSTHROUGH = DisplayServer::WINDOW_FLAG_MOUSE_PASSTHROUGH,
		FLAG_SHARP_CORNERS = DisplayServer::WINDOW_FLAG_SHARP_CORNERS,
		FLAG_EXCLUDE_FROM_CAPTURE = DisplayServer::WINDOW_FLAG_EXCLUDE_FROM_CAPTURE,
		FLAG_MAX = DisplayServer::WINDOW_FLAG_MAX,
	};

	enum ContentScaleMode {
		CONTENT_SCALE_MODE_DISABLED,
		CONTENT_SCALE_MODE_CANVAS_ITEMS,
		CONTENT_SCALE_MODE_VIEWPORT,
	};

	enum ContentScaleAspect {
		CONTENT_SCALE_ASPECT_IGNORE,
		CONTENT_SCALE_ASPECT_KEEP,
		CONTENT_SCALE_ASPECT_KEEP_WIDTH,
		CONTENT_SCALE_ASPECT_KEEP_HEIGHT,
		CONTENT_SCALE_ASPECT_EXPAND,
	};

	enum ContentScaleStretch {
		CONTENT_SCALE_STRETCH_FRACTIONAL,
		CONTENT_SCALE_STRETCH_INTEGER,
	};

	enum LayoutDirection {
		LAYOUT_DIRECTION_INHERITED,
		LAYOUT_DIRECTION_APPLICATION_LOCALE,
		LAYOUT_DIRECTION_LTR,
		LAYOUT_DIRECTION_RTL,
		LAYOUT_DIRECTION_SYSTEM_LOCALE,
		LAYOUT_DIRECTION_MAX,
		LAYOUT_DIRECTION_LOCALE = LAYOUT_DIRECTION_APPLICATION_LOCALE,
	};

	// Where a new native window is placed: at `position`, or centred on a screen.
	enum WindowInitialPosition {
		WINDOW_INITIAL_POSITION_ABSOLUTE,
		WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS,
		WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS,
	};

	// The theme items that the window's own placement and sizing read. The theme code fills
	// these slots when it registers; until then an embedded window has no title bar and a
	// frame without offsets, and a theme change only asks for a frame refresh.
	struct ThemeHooks {
		int32_t (*title_height)(const Window *p_window) = nullptr;
		// Per-component maximum of the offsets, or of the minimum sizes, of the style boxes
		// "embedded_border" and "embedded_unfocused_border".
		Vector2i (*frame_offset)(const Window *p_window) = nullptr;
		Vector2i (*frame_minimum_size)(const Window *p_window) = nullptr;
		// The close button of an embedded window's title bar, in the embedder's coordinates,
		// and the width of the band around the frame that resizes the window.
		Rect2i (*close_button_rect)(const Window *p_window) = nullptr;
		int32_t (*resize_margin)(const Window *p_window) = nullptr;
		// Refreshes the window's theme item cache from its theme.
		void (*update_theme_item_cache)(Window *p_window) = nullptr;
		// The theme's share of every notification (theme context on entering and leaving,
		// the inherited theme on parenting, cache invalidation), run before the window's own.
		void (*notification)(Window *p_window, int32_t p_what) = nullptr;
		// Run by the destructor: drops the theme owner and the override connections.
		void (*destroy)(Window *p_window) = nullptr;
		// The local overrides, by the theme's data type numbers (0 color, 1 constant, 2 font,
		// 3 font size, 4 icon, 5 style box). get answers whether the override exists; set
		// with a nil value removes it, with any other value adds it through the add
		// operation (a value of the wrong kind reaches it as null and is reported there).
		bool (*get_theme_override)(const Window *p_window, int32_t p_data_type, const StringName &p_name, Variant &r_value) = nullptr;
		void (*set_theme_override)(Window *p_window, int32_t p_data_type, const StringName &p_name, const Variant &p_value) = nullptr;
		// The item names of one data type that the built-in default theme defines for the
		// window's class, in the theme's order.
		void (*default_theme_item_names)(const Window *p_window, int32_t p_data_type, List<StringName> *r_names) = nullptr;
		// The type variations of the window's class in the default theme, then the project's.
		void (*theme_type_variations)(const Window *p_window, List<StringName> *r_variations) = nullptr;
	};
	static ThemeHooks theme_hooks;

private:
	DisplayServer::WindowID window_id = DisplayServer::INVALID_WINDOW_ID;
	bool initialized = false; // Set on NOTIFICATION_POSTINITIALIZE.
	String title;
	String tr_title; // The title as shown: translated when the node auto-translates.
	int32_t current_screen = 0;
	Vector2i position; // Screen coordinates when native, embedder coordinates when embedded.
	Vector2i size = Vector2i(100, 100);
	Vector2i min_size;
	Vector2i max_size; // The renderer's maximum viewport size at construction.
	Vector<Vector2> mouse_passthrough_polygon;
	Mode mode = MODE_WINDOWED;
	bool flags[FLAG_MAX] = {};
	bool visible = true;
	bool focused = false;
	WindowInitialPosition initial_position = WINDOW_INITIAL_POSITION_ABSOLUTE;
	bool force_native = false;			// Prefer a native window even below an embedding viewport.
	bool use_font_oversampling = false; // Root window only.
	bool transient = false;
	bool transient_to_focused = false;
	bool exclusive = false;
	bool wrap_controls = false;
	bool child_controls_update_pending = false;
	bool embedded_frame_refresh_pending = false;
	bool keep_inside_embedder = false; // Dialogs set it.
	bool unparent_when_invisible = false;
	bool keep_title_visible = false;
	LayoutDirection layout_dir = LAYOUT_DIRECTION_INHERITED;

	Vector2i content_scale_size;
	ContentScaleMode content_scale_mode = CONTENT_SCALE_MODE_DISABLED;
	ContentScaleAspect content_scale_aspect = CONTENT_SCALE_ASPECT_IGNORE;
	ContentScaleStretch content_scale_stretch = CONTENT_SCALE_STRETCH_FRACTIONAL;
	float content_scale_factor = 1.0f;
	Vector2i effective_max_size; // (0, 0) means no maximum.

	Window *transient_parent = nullptr;	  // Not owned.
	Window *exclusive_child = nullptr;	  // Not owned; one of transient_children.
	HashSet<Window *> transient_children; // Not owned.

	// -- Theme lookup and overrides --
	// The theme state (theme owner, theme and variation, local overrides, lookup caches and
	// the window's own theme items) lives behind one pointer, defined in window_theme.cpp, so
	// that this header stays light for its many includers and the window's constructor and
	// destructor need not know it: the slot makes and frees it with the window.
	struct ThemeState;
	// Declare the theme's resource classes at namespace scope: this header does not include
	// them, and an elaborated name in a member declaration lands in the enclosing namespace.
	using ThemeRef = Ref<class Theme>;
	using StyleBoxRef = Ref<class StyleBox>;
	using FontRef = Ref<class Font>;
	class ThemeStateSlot {
		ThemeState *state = nullptr;

	public:
		explicit ThemeStateSlot(Window *p_window);
		~ThemeStateSlot();
		ThemeStateSlot(const ThemeStateSlot &) = delete;
		ThemeStateSlot &operator=(const ThemeStateSlot &) = delete;
		ThemeState *operator->() const { return state; }
	};
	ThemeStateSlot theme_state{ this };

protected:
	// The script interface (window_bind.cpp); it also installs the theme hooks and binds the
	// window's theme items.
	static void _bind_methods();

private:
	static void _install_theme_hooks();
	static void _bind_theme_items();
	void _clear_theme_lookup_caches();
	void _on_theme_override_changed();
	void _theme_changed();
	// Entering the tree takes the nearest theme context (telling the window); leaving drops it.
	void _theme_enter_tree();
	void _theme_exit_tree();

public:
	// Item lookups: a local override (own theme type only), the cache, then the theme search.
	Ref<Texture2D> get_theme_icon(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Ref<StyleBox> get_theme_stylebox(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Ref<Font> get_theme_font(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int32_t get_theme_font_size(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Color get_theme_color(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int32_t get_theme_constant(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	// By the theme's data type number (0 color ... 5 style box); nil for any other number.
	Variant get_theme_item(int32_t p_data_type, const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_icon(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_stylebox(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_font(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_font_size(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_color(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_constant(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	float get_theme_default_base_scale() const;
	Ref<Font> get_theme_default_font() const;
	int32_t get_theme_default_font_size() const;

	// Local overrides; adding a null resource is refused.
	void add_theme_icon_override(const StringName &p_name, const Ref<Texture2D> &p_icon);
	void add_theme_style_override(const StringName &p_name, const Ref<StyleBox> &p_style);
	void add_theme_stylebox_override(const StringName &p_name, const Ref<StyleBox> &p_style) { add_theme_style_override(p_name, p_style); }
	void add_theme_font_override(const StringName &p_name, const Ref<Font> &p_font);
	void add_theme_font_size_override(const StringName &p_name, int32_t p_font_size);
	void add_theme_color_override(const StringName &p_name, const Color &p_color);
	void add_theme_constant_override(const StringName &p_name, int32_t p_constant);
	void remove_theme_icon_override(const StringName &p_name);
	void remove_theme_style_override(const StringName &p_name);
	void remove_theme_stylebox_override(const StringName &p_name) { remove_theme_style_override(p_name); }
	void remove_theme_font_override(const StringName &p_name);
	void remove_theme_font_size_override(const StringName &p_name);
	void remove_theme_color_override(const StringName &p_name);
	void remove_theme_constant_override(const StringName &p_name);
	bool has_theme_icon_override(const StringName &p_name) const;
	bool has_theme_stylebox_override(const StringName &p_name) const;
	bool has_theme_font_override(const StringName &p_name) const;
	bool has_theme_font_size_override(const StringName &p_name) const;
	bool has_theme_color_override(const StringName &p_name) const;
	bool has_theme_constant_override(const StringName &p_name) const;
	// Override changes in between send one theme-changed notification, at the end.
	void begin_bulk_theme_override();
	void end_bulk_theme_override();

	void set_theme(const Ref<Theme> &p_theme);
	Ref<Theme> get_theme() const;
	void set_theme_type_variation(const StringName &p_theme_type);
	StringName get_theme_type_variation() const;

	// The owner node of the theme owner (a control, a window or null).
	Node *get_theme_owner_node() const;
	void set_theme_owner_node(Node *p_node);
	bool has_theme_owner_node() const;

private:
	// -- end of theme --

	Viewport *embedder = nullptr;  // Set only while inside the tree, visible and embedded.
	Transform2D content_transform; // Maps viewport pixels into the window.
	bool mouse_inside = false;

	// The override of the contents' minimum size: a script method of this name, or an
	// extension's virtual, looked up once (the flags; no extension provides one yet).
	struct {
		StringName name = StringName("_get_contents_minimum_size");
		bool looked_up = false;
		bool overridden = false;
	} contents_min_size_script_hook;

	static int32_t root_layout_direction; // 0 application locale, 1 LTR, 2 RTL, 3 system.

	// --- window.cpp ---
	void _make_window();
	void _clear_window();
	void _update_from_window();
	void _register_window_callbacks();
	void _refresh_embedded_frame();
	void _update_tr_title();
	void _check_title_fits();
	// Centres the window in p_embedder's visible rectangle unless placed absolutely.
	void _center_in_embedder(Viewport *p_embedder);
	void _set_update_mode(int32_t p_mode);
	void _set_viewport_active(bool p_active);
	void _enter_tree();
	void _exit_tree();

	// --- window_events.cpp ---
	void _on_window_event(DisplayServer::WindowEvent p_event);
	void _on_rect_changed(const Rect2i &p_rect);
	void _on_input_event(const Ref<InputEvent> &p_event);
	void _on_input_text(const String &p_text);
	void _on_files_dropped(const Vector<String> &p_files);
	static void _notify_window_subtree(Node *p_node, int32_t p_what);

	// --- window_size.cpp ---
	void _refresh_effective_max_size();
	void _flush_child_controls_update();

	// --- window_popup.cpp ---
	void _link_transient_parent();
	void _unlink_transient_parent();
	void _set_transient_exclusive_child(bool p_clear_invalid = false);
	bool _try_parent_dialog(Node *p_from_node);
	Window *_nearest_visible_window() const;
	// Passes `position` on: a frame refresh while embedded, the display server while native.
	void _apply_position();

protected:
	void _notification(int32_t p_what);
	void add_child_notify(Node *p_child) override;
	void remove_child_notify(Node *p_child) override;
	// Property hooks of the theme override properties (window_layout.cpp).
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	void _validate_property(PropertyInfo &p_property) const;

	// The appended virtual operations, in this order.
	// The rectangle popup() places the window in; empty means no correction.
	virtual Rect2i _popup_adjust_rect() const { return Rect2i(); }
	virtual void _after_popup() {}
	virtual void _update_theme_item_cache();
	// Given every input event the window takes, before anything else.
	virtual void _input_from_window(const Ref<InputEvent> &p_event) { (void)p_event; }

public:
	virtual void set_visible(bool p_visible);
	virtual void popup(const Rect2i &p_screen_rect = Rect2i());
	// The contents' minimum size from the child controls, times content_scale_factor.
	virtual Vector2 _compute_contents_minimum_size();

	// --- Identity, visibility and lifecycle (window.cpp) ---
	int32_t get_window_id() const override;
	bool is_embedded_in_parent() const override { return is_embedded(); }
	bool is_embedded() const; // Computed on every call through _find_embedder.
	Viewport *get_embedder() const { return embedder; }
	Viewport *_find_embedder() const;
	static Window *find_window_by_id(DisplayServer::WindowID p_window_id);

	void show() { set_visible(true); }
	void hide() { set_visible(false); }
	bool is_visible() const { return visible; }

	void set_title(const String &p_title);
	String get_title() const { return title; }
	String get_translated_title() const { return tr_title; }
	void set_mode(Mode p_mode);
	Mode get_mode() const;
	void set_flag(Flags p_flag, bool p_enabled);
	bool get_flag(Flags p_flag) const;
	void set_current_screen(int32_t p_screen);
	int32_t get_current_screen() const;
	void set_mouse_passthrough_polygon(const Vector<Vector2> &p_region);
	Vector<Vector2> get_mouse_passthrough_polygon() const { return mouse_passthrough_polygon; }
	void set_initial_position(WindowInitialPosition p_initial_position);
	WindowInitialPosition get_initial_position() const { return initial_position; }
	void set_force_native(bool p_force_native);
	bool get_force_native() const { return force_native; }
	void set_use_font_oversampling(bool p_oversampling);
	bool is_using_font_oversampling() const { return use_font_oversampling; }
	void set_unparent_when_invisible(bool p_unparent);
	bool is_unparent_when_invisible() const { return unparent_when_invisible; }
	void set_keep_inside_embedder(bool p_keep) { keep_inside_embedder = p_keep; }
	bool get_keep_inside_embedder() const { return keep_inside_embedder; }
	bool is_maximize_allowed() const;
	void request_attention();

	// --- Events, input and focus (window_events.cpp) ---
	void grab_focus();
	bool has_focus() const;
	void move_to_foreground(); // Deprecated: warns once, then does what grab_focus does.
	void start_drag();
	void start_resize(DisplayServer::WindowResizeEdge p_edge);
	void set_ime_active(bool p_active);
	void set_ime_position(const Vector2i &p_pos);
	bool can_draw() const;
	void update_mouse_cursor_state() override;
	void update_mouse_over(Vector2 p_position) override;
	void handle_mouse_leave() override;
	bool accepts_input_events() const override { return exclusive_child == nullptr; }
	// Fits a dragged rectangle into the parent's size, below the title bar.
	Rect2i clamp_rect_to_embedder(const Rect2i &p_rect, const Rect2i &p_parent_rect) const;
	// The window events an embedder or the display server sends.
	void _process_window_event(DisplayServer::WindowEvent p_event) { _on_window_event(p_event); }
	void _process_rect_change(const Rect2i &p_rect) { _on_rect_changed(p_rect); }
	void _process_input_event(const Ref<InputEvent> &p_event) { _on_input_event(p_event); }
	// Called by an embedder that is destroyed while still listing this window.
	void _embedder_gone() { embedder = nullptr; }

	// --- Size limits and content scaling (window_size.cpp) ---
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const { return size; }
	void reset_size();
	void set_position(const Vector2i &p_position);
	Vector2i get_position() const { return position; }
	void set_min_size(const Vector2i &p_min_size);
	Vector2i get_min_size() const { return min_size; }
	void set_max_size(const Vector2i &p_max_size);
	Vector2i get_max_size() const { return max_size; }
	Vector2i get_effective_max_size() const { return effective_max_size; }
	Vector2i get_position_with_decorations() const;
	Vector2i get_size_with_decorations() const;
	void set_wrap_controls(bool p_enable);
	bool is_wrapping_controls() const { return wrap_controls; }
	void child_controls_changed();
	Vector2 get_contents_minimum_size() const;
	Vector2 get_effective_min_size() const;
	void set_keep_title_visible(bool p_keep);
	bool get_keep_title_visible() const { return keep_title_visible; }
	void set_content_scale_size(const Vector2i &p_size);
	Vector2i get_content_scale_size() const { return content_scale_size; }
	void set_content_scale_mode(ContentScaleMode p_mode);
	ContentScaleMode get_content_scale_mode() const { return content_scale_mode; }
	void set_content_scale_aspect(ContentScaleAspect p_aspect);
	ContentScaleAspect get_content_scale_aspect() const { return content_scale_aspect; }
	void set_content_scale_stretch(ContentScaleStretch p_stretch);
	ContentScaleStretch get_content_scale_stretch() const { return content_scale_stretch; }
	void set_content_scale_factor(float p_factor);
	float get_content_scale_factor() const { return content_scale_factor; }
	Transform2D get_content_transform() const { return content_transform; }
	void _apply_window_size();
	void _apply_content_scale();
	Vector2i _clamp_to_size_limits(const Vector2i &p_size) const;
	Transform2D get_final_transform() const override;
	Transform2D get_screen_transform_internal(bool p_absolute_position = false) const override;
	Transform2D get_popup_anchor_transform() const override;
	Viewport *get_container_root_viewport() const override;
	bool is_size_2d_override_stretch_enabled() const override { return true; }

	// --- Popups, transient and exclusive windows (window_popup.cpp) ---
	void popup_on_parent(const Rect2i &p_parent_rect);
	void popup_centered(const Vector2i &p_minsize = Vector2i());
	void popup_centered_clamped(const Vector2i &p_size = Vector2i(), float p_fallback_ratio = 0.75f);
	void popup_centered_ratio(float p_ratio = 0.8f);
	void popup_exclusive(Node *p_from_node, const Rect2i &p_screen_rect = Rect2i());
	void popup_exclusive_on_parent(Node *p_from_node, const Rect2i &p_parent_rect);
	void popup_exclusive_centered(Node *p_from_node, const Vector2i &p_minsize = Vector2i());
	void popup_exclusive_centered_clamped(Node *p_from_node, const Vector2i &p_size = Vector2i(), float p_fallback_ratio = 0.75f);
	void popup_exclusive_centered_ratio(Node *p_from_node, float p_ratio = 0.8f);
	Rect2i get_parent_rect() const;
	Rect2i get_usable_parent_rect() const;
	void move_to_center();
	void set_transient(bool p_transient);
	bool is_transient() const { return transient; }
	void set_transient_to_focused(bool p_transient_to_focused) { transient_to_focused = p_transient_to_focused; }
	bool is_transient_to_focused() const { return transient_to_focused; }
	void set_exclusive(bool p_exclusive);
	bool is_exclusive() const { return exclusive; }
	Window *get_transient_parent() const { return transient_parent; }
	Window *get_exclusive_child() const { return exclusive_child; }
	bool has_transient_child(Window *p_window) const { return transient_children.has(p_window); }

	// --- Layout direction and translation (window_layout.cpp) ---
	void set_layout_direction(LayoutDirection p_direction);
	LayoutDirection get_layout_direction() const { return layout_dir; }
	bool is_layout_rtl() const;
	static void set_root_layout_direction(int32_t p_root_dir) { root_layout_direction = p_root_dir; }
	void set_auto_translate(bool p_enable);
	bool is_auto_translating() const;

	// The nearest window among the enclosing viewports (the embedded-window focus hand-off).
	Window *get_host_window() const;

	Window();
	~Window() override;
};

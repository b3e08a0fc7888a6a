/*
 * A caller takes the singleton, obtains a RID from create_menu or get_system_menu, fills that menu
 * through the add calls, then reads or changes single items by index. A RID names the menu and an
 * integer names the item inside it; items have no other handle, so the find calls turn a text, a
 * tag or a submenu back into an index. Submenus are menus with RIDs of their own that an item
 * refers to, so a menu tree is built by linking RIDs. Callables given to a menu or an item carry
 * events back to the caller.
 */
#pragma once
// NativeMenu: the server of the platform's own menus (global menu bars, popup menus), which
// the display server's global-menu calls forward to by menu RID. This base class is the
// plain server of a platform without native menus: every menu operation warns once per call
// that global menus are unsupported and answers neutrally, so callers never need to ask
// first. Platform servers override what they support.
//
// Only the interface and the plain answers live here; the platforms' menus and the script
// face arrive with their own servers.
//
// The newest constructed NativeMenu is the singleton; its destructor clears it. Main thread
// only.

#include "core/io/resource.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/object.h"
#include "core/os/keyboard.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

class NativeMenu : public Object {
	VXCLASS(NativeMenu, Object);

	static NativeMenu *singleton;

public:
	// This numbering is separate from DisplayServer::Feature, although both begin with a
	// FEATURE_GLOBAL_MENU of 0. Value 1 means popup menus here but sub-windows there, so a value
	// of one enum must not be cast to the other.
	enum Feature {
		FEATURE_GLOBAL_MENU,
		FEATURE_POPUP_MENU,
		FEATURE_OPEN_CLOSE_CALLBACK,
		FEATURE_HOVER_CALLBACK,
		FEATURE_KEY_CALLBACK,
	};

	// The invalid id takes 0, so a zero-initialised SystemMenus names no menu and the real ids run
	// from 1 to 5. The values follow from position: a new id belongs at the end, or the later ones
	// shift.
	enum SystemMenus {
		INVALID_MENU_ID,
		MAIN_MENU_ID,
		APPLICATION_MENU_ID,
		WINDOW_MENU_ID,
		HELP_MENU_ID,
		DOCK_MENU_ID,
	};

	// This is a plain read without a check. The result is null once the destructor has cleared the
	// pointer, so code that may run during shutdown has to test it.
	static NativeMenu *get_singleton() { return singleton; }

	virtual bool has_feature(Feature p_feature) const;
	virtual bool has_system_menu(SystemMenus p_menu_id) const;
	virtual RID get_system_menu(SystemMenus p_menu_id) const;
	virtual String get_system_menu_name(SystemMenus p_menu_id) const;

	// The returned RID is a bare handle without reference counting: letting it go out of scope
	// releases nothing, and the menu has to be given back through free_menu.
	virtual RID create_menu();
	virtual bool has_menu(const RID &p_rid) const;
	virtual void free_menu(const RID &p_rid);
	virtual Size2 get_size(const RID &p_rid) const;
	virtual void popup(const RID &p_rid, const Vector2i &p_position);
	virtual void set_interface_direction(const RID &p_rid, bool p_is_rtl);
	// Opening and closing are set by two separate calls here, while DisplayServer's
	// global_menu_set_popup_callbacks takes both Callables at once.
	virtual void set_popup_open_callback(const RID &p_rid, const Callable &p_callback);
	virtual Callable get_popup_open_callback(const RID &p_rid) const;
	virtual void set_popup_close_callback(const RID &p_rid, const Callable &p_callback);
	virtual Callable get_popup_close_callback(const RID &p_rid) const;
	virtual void set_minimum_width(const RID &p_rid, float p_width);
	virtual float get_minimum_width(const RID &p_rid) const;
	virtual bool is_opened(const RID &p_rid) const;

	// Icons are Texture2D resources, seen from below the scene layer as Resources.
	virtual int add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu_rid, const Variant &p_tag = Variant(), int p_index = -1);
	// Default arguments are chosen by the static type of the pointer, not by the override that
	// runs. An override of any add call should therefore repeat the same defaults, or a call
	// through NativeMenu and one through the platform class would pass different values.
	virtual int add_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1);
	virtual int add_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1);
	virtual int add_icon_item(const RID &p_rid, const Ref<Resource> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1);
	virtual int add_icon_check_item(const RID &p_rid, const Ref<Resource> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1);
	virtual int add_radio_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1);
	virtual int add_icon_radio_check_item(const RID &p_rid, const Ref<Resource> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1);
	// The state count and the starting state come before the callbacks and have no defaults, so
	// each caller must give both.
	virtual int add_multistate_item(const RID &p_rid, const String &p_label, int p_max_states, int p_default_state, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = Key::NONE, int p_index = -1);
	virtual int add_separator(const RID &p_rid, int p_index = -1);

	virtual int find_item_index_with_text(const RID &p_rid, const String &p_text) const;
	// Leaving p_tag out of an add call passes a nil Variant, so items added that way cannot be
	// told apart by tag.
	virtual int find_item_index_with_tag(const RID &p_rid, const Variant &p_tag) const;
	// Walks the items through the virtual getters, so it serves every platform.
	virtual int find_item_index_with_submenu(const RID &p_rid, const RID &p_submenu_rid) const;

	virtual bool is_item_checked(const RID &p_rid, int p_idx) const;
	virtual bool is_item_checkable(const RID &p_rid, int p_idx) const;
	virtual bool is_item_radio_checkable(const RID &p_rid, int p_idx) const;
	virtual Callable get_item_callback(const RID &p_rid, int p_idx) const;
	virtual Callable get_item_key_callback(const RID &p_rid, int p_idx) const;
	virtual Variant get_item_tag(const RID &p_rid, int p_idx) const;
	virtual String get_item_text(const RID &p_rid, int p_idx) const;
	// The submenu comes back as a RID, whereas DisplayServer's counterpart answers with a root
	// name and so has to translate between the two.
	virtual RID get_item_submenu(const RID &p_rid, int p_idx) const;
	virtual Key get_item_accelerator(const RID &p_rid, int p_idx) const;
	virtual bool is_item_disabled(const RID &p_rid, int p_idx) const;
	virtual bool is_item_hidden(const RID &p_rid, int p_idx) const;
	virtual String get_item_tooltip(const RID &p_rid, int p_idx) const;
	virtual int get_item_state(const RID &p_rid, int p_idx) const;
	virtual int get_item_max_states(const RID &p_rid, int p_idx) const;
	virtual Ref<Resource> get_item_icon(const RID &p_rid, int p_idx) const;
	virtual int get_item_indentation_level(const RID &p_rid, int p_idx) const;

	virtual void set_item_checked(const RID &p_rid, int p_idx, bool p_checked);
	virtual void set_item_checkable(const RID &p_rid, int p_idx, bool p_checkable);
	virtual void set_item_radio_checkable(const RID &p_rid, int p_idx, bool p_checkable);
	virtual void set_item_callback(const RID &p_rid, int p_idx, const Callable &p_callback);
	virtual void set_item_key_callback(const RID &p_rid, int p_idx, const Callable &p_key_callback);
	// Despite the plural name this takes a single Callable, and the interface has no getter to
	// read it back.
	virtual void set_item_hover_callbacks(const RID &p_rid, int p_idx, const Callable &p_callback);
	virtual void set_item_tag(const RID &p_rid, int p_idx, const Variant &p_tag);
	virtual void set_item_text(const RID &p_rid, int p_idx, const String &p_text);
	virtual void set_item_submenu(const RID &p_rid, int p_idx, const RID &p_submenu_rid);
	virtual void set_item_accelerator(const RID &p_rid, int p_idx, Key p_keycode);
	virtual void set_item_disabled(const RID &p_rid, int p_idx, bool p_disabled);
	virtual void set_item_hidden(const RID &p_rid, int p_idx, bool p_hidden);
	virtual void set_item_tooltip(const RID &p_rid, int p_idx, const String &p_tooltip);
	virtual void set_item_state(const RID &p_rid, int p_idx, int p_state);
	virtual void set_item_max_states(const RID &p_rid, int p_idx, int p_max_states);
	virtual void set_item_icon(const RID &p_rid, int p_idx, const Ref<Resource> &p_icon);
	virtual void set_item_indentation_level(const RID &p_rid, int p_idx, int p_level);

	// A walk over the items needs this count as well as the per-item getters, so a platform that
	// supports items has to override them together.
	virtual int get_item_count(const RID &p_rid) const;
	virtual bool is_system_menu(const RID &p_rid) const;
	// Look an index up again after adding or removing items instead of keeping it, since it only
	// says where an item stands in its menu.
	virtual void remove_item(const RID &p_rid, int p_idx);
	virtual void clear(const RID &p_rid);

	NativeMenu();
	~NativeMenu() override;
};

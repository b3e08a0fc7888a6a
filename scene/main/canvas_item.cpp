// CanvasItem: life in the tree, visibility, the cached global transform, top level, the
// redraw cycle and draw order. Appearance setters and coordinate queries live in
// canvas_item_properties.cpp, drawing commands in canvas_item_draw.cpp.
//
// Entering attaches the server item before anything is drawn, so the first redraw (queued by
// the attach) always lands in an item that has a parent; leaving undoes every connection and
// list membership in the reverse order.

#include "scene/main/canvas_item.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/vxvirtual_call.h"
#include "core/os/thread_safe.h"
#include "core/string/ustring.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/world_2d.h"
#include "servers/rendering_server.h"

// Keeps a node's canvas state in step with the rendering server while the node enters, changes in
// and leaves the scene tree. Entering settles `parent_visible` from the parent, then attaches the
// server item, which picks its canvas parent and queues a redraw. Visibility and transform changes
// walk down the branch through flags that later walks rely on to stop early, so those flags must
// stay consistent between parent and child. Redraws, some transform notifications and root
// reordering go through deferred calls, so the code they reach checks again that the item is still
// in the tree.
CanvasItem *CanvasItem::current_item_drawn = nullptr;

namespace {
const StringNameConstant canvas_item_signal_draw("draw");
const StringNameConstant canvas_item_signal_visibility_changed("visibility_changed");
const StringNameConstant canvas_item_signal_hidden("hidden");
const StringNameConstant canvas_item_signal_item_rect_changed("item_rect_changed");
const StringNameConstant canvas_item_signal_child_order_changed("child_order_changed");
const StringNameConstant canvas_item_method_top_level_raise_self("_top_level_raise_self");

RenderingServer *canvas_item_rs() {
	return RenderingServer::get_singleton();
}
} // namespace

// --- Tree life ---

Callable CanvasItem::_child_order_callable() const {
	// A new callable is built on every call, so `is_connected` and `disconnect` find the earlier
	// connection only if both compare equal. That needs the same viewport and the same bound
	// parent as when connecting.
	Viewport *viewport = get_viewport();
	Callable mark(memnew((CallableCustomMethodPointer<Viewport, void, Node *>)(viewport, &Viewport::mark_canvas_parent_dirty)));
	const Variant parent = get_parent();
	const Variant *args[1] = { &parent };
	return mark.bindp(args, 1);
}

Callable CanvasItem::_window_visibility_callable() {
	return Callable(memnew((CallableCustomMethodPointer<CanvasItem, void>)(this, &CanvasItem::on_window_visibility_changed)));
}

void CanvasItem::_connect_child_order(bool p_connect) {
	if (get_viewport() == nullptr || get_parent() == nullptr) {
		return;
	}
	// The connection is counted: with three siblings the parent holds one connection counted three
	// times, and it goes away when the third sibling disconnects.
	if (p_connect) {
		// Siblings share one counted connection.
		get_parent()->connect(canvas_item_signal_child_order_changed, _child_order_callable(), CONNECT_REFERENCE_COUNTED);
	} else if (get_parent()->is_connected(canvas_item_signal_child_order_changed, _child_order_callable())) {
		get_parent()->disconnect(canvas_item_signal_child_order_changed, _child_order_callable());
	}
}

void CanvasItem::_enter_tree() {
	ERR_FAIL_COND(!is_inside_tree());

	Node *parent = get_parent();
	if (parent != nullptr) {
		// The direct parent is cast here, not `get_parent_item`, so a top-level item still follows
		// its parent's visibility and still joins its `child_items`. Walks over that list must
		// therefore test `top_level` themselves.
		if (CanvasItem *parent_item = Object::cast_to<CanvasItem>(parent)) {
			parent_visible = parent_item->is_visible_in_tree();
			if (parent_item->child_items == nullptr) {
				parent_item->child_items = memnew(List<CanvasItem *>);
			}
			child_link = parent_item->child_items->push_back(this);
		} else if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(parent)) {
			parent_visible = layer->is_visible();
		} else {
			Viewport *viewport = nullptr;
			// Under a plain node no canvas item or layer passes visibility down, so the nearest
			// viewport above decides. A window can be hidden and is followed through its signal;
			// any other viewport counts as visible.
			for (Node *n = parent; n != nullptr && viewport == nullptr; n = n->get_parent()) {
				viewport = Object::cast_to<Viewport>(n);
			}
			ERR_FAIL_NULL(viewport);
			if (Window *window = Object::cast_to<Window>(viewport)) {
				listened_window = window;
				window->connect(canvas_item_signal_visibility_changed, _window_visibility_callable());
				parent_visible = window->is_visible();
			} else {
				parent_visible = true;
			}
		}
	}

	// The cached transform may have been computed under another parent, so it is dropped before
	// anything can read it.
	mark_global_transform_dirty(true);
	attach_to_canvas();

	// Needs `parent_visible` settled above. While the item was outside the tree, visibility
	// changes did not reach the server, so the combined state is sent now.
	canvas_item_rs()->canvas_item_set_visible(canvas_item, is_visible_in_tree());
	if (is_visible_in_tree()) {
		notification(NOTIFICATION_VISIBILITY_CHANGED);
	}
	texture_filter_changed(false);
	texture_repeat_changed(false);

	// `notify_transform` is not tested here: an item whose notifications are not blocked is listed
	// once on entering, even if it never asked for later ones.
	if (!transform_notify_blocked && !transform_change_link.in_list()) {
		get_tree()->add_transform_change(&transform_change_link);
	}
	_connect_child_order(true);
	if (is_physics_interpolated_and_enabled()) {
		notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	}
}

void CanvasItem::_exit_tree() {
	// Done first, while the tree is still reachable; otherwise the tree's list would keep a link
	// to an item that has left.
	if (transform_change_link.in_list()) {
		get_tree()->remove_transform_change(&transform_change_link);
	}
	detach_from_canvas();
	if (child_link != nullptr) {
		CanvasItem *parent_item = Object::cast_to<CanvasItem>(get_parent());
		DEV_ASSERT(parent_item != nullptr && parent_item->child_items != nullptr);
		parent_item->child_items->erase(child_link);
		// An empty list is freed and the pointer set back to null, which is what `_enter_tree` and
		// `propagate_transform_dirty` test before using it.
		if (parent_item->child_items->is_empty()) {
			memdelete(parent_item->child_items);
			parent_item->child_items = nullptr;
		}
		child_link = nullptr;
	}
	if (listened_window != nullptr) {
		listened_window->disconnect(canvas_item_signal_visibility_changed, _window_visibility_callable());
		listened_window = nullptr;
	}
	mark_global_transform_dirty(true);
	// With this flag false, `is_visible_in_tree` is false outside the tree, and `set_visible` then
	// only stores the flag and notifies.
	parent_visible = false;
	_connect_child_order(false);
}

void CanvasItem::attach_to_canvas() {
	CanvasItem *parent_item = get_parent_item();
	Viewport *viewport = get_viewport();
	if (get_parent() != nullptr && viewport != nullptr) {
		viewport->mark_canvas_parent_dirty(get_parent());
	}

	RenderingServer *rs = canvas_item_rs();
	if (parent_item != nullptr) {
		// The layer is copied from the parent item, so the parent must be attached before its
		// children.
		canvas_layer = parent_item->canvas_layer;
		rs->canvas_item_set_parent(canvas_item, parent_item->canvas_item);
		rs->canvas_item_set_visibility_layer(canvas_item, visibility_layer);
	} else {
		canvas_layer = nullptr;
		// The search starts at the item and stops at the first viewport, so a layer outside a
		// nested viewport is never picked. A top-level item comes through here too and still finds
		// the layer it sits in.
		for (Node *n = this; n != nullptr && Object::cast_to<Viewport>(n) == nullptr; n = n->get_parent()) {
			if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(n)) {
				canvas_layer = layer;
				break;
			}
		}
		RID canvas;
		if (canvas_layer != nullptr) {
			canvas = canvas_layer->get_canvas();
		} else if (viewport != nullptr && viewport->find_world_2d().is_valid()) {
			canvas = viewport->find_world_2d()->get_canvas();
		}
		rs->canvas_item_set_parent(canvas_item, canvas);
		rs->canvas_item_set_visibility_layer(canvas_item, visibility_layer);
		// The name depends on the canvas: for a canvas with id 7 the group is "_root_canvas7". An
		// item that changes canvas must leave the old group first, which `detach_from_canvas`
		// does.
		root_canvas_group = StringName("_root_canvas" + uitos(canvas.get_id()));
		add_to_group(root_canvas_group);
		// Resets the counter of the same owner, layer or viewport, that `_top_level_raise_self`
		// asks for an index.
		if (canvas_layer != nullptr) {
			canvas_layer->reset_sort_counter();
		} else if (viewport != nullptr) {
			viewport->_gui_restart_canvas_sort_index();
		}
	}

	// A redraw queued before a detach may have left the flag set, and `queue_redraw` would then
	// return early. If that older call still runs, it only records the commands again, because
	// `run_redraw` clears the item first.
	redraw_pending = false;
	queue_redraw();
	notification(NOTIFICATION_ENTER_CANVAS);
}

void CanvasItem::detach_from_canvas() {
	// Sent before anything is undone, so handlers still see the old layer and group.
	notification(NOTIFICATION_EXIT_CANVAS, true);
	canvas_item_rs()->canvas_item_set_parent(canvas_item, RID());
	canvas_layer = nullptr;
	if (!root_canvas_group.is_empty()) {
		remove_from_group(root_canvas_group);
		root_canvas_group = StringName();
	}
}

void CanvasItem::_notification(int32_t p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			_enter_tree();
			break;
		case NOTIFICATION_EXIT_TREE:
			_exit_tree();
			break;
		case NOTIFICATION_PARENTED:
			// The global transform depends on the parent, so a new parent invalidates it for the
			// whole branch.
			notify_transform_changed();
			break;
		case NOTIFICATION_VISIBILITY_CHANGED:
			emit_signal(canvas_item_signal_visibility_changed);
			break;
		case NOTIFICATION_WORLD_2D_CHANGED:
			// Root items hang under the world's canvas and are grouped by its id, so both have to
			// be redone against the new world.
			detach_from_canvas();
			attach_to_canvas();
			break;
		case NOTIFICATION_RESET_PHYSICS_INTERPOLATION:
			if (is_visible_in_tree() && is_physics_interpolated()) {
				canvas_item_rs()->canvas_item_reset_physics_interpolation(canvas_item);
			}
			break;
	}
}

void CanvasItem::physics_interpolated_changed() {
	canvas_item_rs()->canvas_item_set_interpolated(canvas_item, is_physics_interpolated());
}

// --- Visibility ---

void CanvasItem::set_visible(bool p_visible) {
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;
	// Under a hidden ancestor nothing changes on screen, so the server and the children are left
	// alone. When the ancestor is shown, `parent_visibility_changed` finds `visible` set and
	// applies it then.
	if (!parent_visible) {
		notification(NOTIFICATION_VISIBILITY_CHANGED);
		return;
	}
	apply_visibility_in_tree(p_visible);
}

// Handles a change of the combined visibility: the server is told first, then the item's own
// listeners, then its children, so a parent is notified before its branch. Showing queues a redraw
// because `run_redraw` records nothing for a hidden item.
void CanvasItem::apply_visibility_in_tree(bool p_visible) {
	canvas_item_rs()->canvas_item_set_visible(canvas_item, p_visible);
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	if (p_visible) {
		queue_redraw();
	} else {
		emit_signal(canvas_item_signal_hidden);
	}
	// Children may not be added, moved or removed while the walk runs.
	data.blocked++;
	for (int32_t i = 0; i < get_child_count(true); i++) {
		if (CanvasItem *child = Object::cast_to<CanvasItem>(get_child(i, true))) {
			child->parent_visibility_changed(p_visible);
		}
	}
	data.blocked--;
}

void CanvasItem::parent_visibility_changed(bool p_parent_visible) {
	parent_visible = p_parent_visible;
	// A hidden item stays hidden whatever happens above, so the walk ends here. Its children keep
	// `parent_visible` false, which is still right.
	if (visible) {
		apply_visibility_in_tree(p_parent_visible);
	}
}

void CanvasItem::on_window_visibility_changed() {
	parent_visibility_changed(listened_window->is_visible());
}

// --- Transforms ---

Transform2D CanvasItem::get_transform() const {
	return Transform2D();
}

CanvasItem *CanvasItem::get_parent_item() const {
	if (top_level) {
		return nullptr;
	}
	return Object::cast_to<CanvasItem>(get_parent());
}

Transform2D CanvasItem::get_global_transform() const {
	if (!global_transform_dirty) {
		return global_transform;
	}
	const CanvasItem *parent_item = get_parent_item();
	// The parent's transform is applied last: a parent moved by (10, 0) with a child at (5, 0)
	// puts the child at (15, 0). The recursion also cleans the ancestors up to the first top-level
	// item, so a clean item has clean ancestors.
	const Transform2D value = parent_item != nullptr ? parent_item->get_global_transform() * get_transform() : get_transform();
	global_transform = value;
	global_transform_dirty = false;
	return value;
}

Transform2D CanvasItem::peek_global_transform() const {
	if (!global_transform_dirty) {
		return global_transform;
	}
	const CanvasItem *parent_item = get_parent_item();
	// Stores the value but leaves the dirty flag set, so the next read computes it again and a
	// later change above still stops at this item.
	global_transform = parent_item != nullptr ? parent_item->peek_global_transform() * get_transform() : get_transform();
	return global_transform;
}

bool CanvasItem::_may_use_tree_from_this_thread(const Node *p_caller) const {
	return p_caller->_is_caller_in_thread_group();
}

void CanvasItem::propagate_transform_dirty(CanvasItem *p_item) {
	// A dirty item's branch is already dirty, because cleaning a child also cleans its parents, so
	// there is nothing left to mark below. No notification is queued here either; an item gets its
	// next one only after its transform has been read.
	if (p_item->global_transform_dirty) {
		return;
	}
	p_item->global_transform_dirty = true;
	if (p_item->notify_transform && !p_item->transform_change_link.in_list() && !p_item->transform_notify_blocked && p_item->is_inside_tree()) {
		// The thread test is made on the item that started the walk, not on `p_item`. When it
		// fails, the listing is deferred, because the tree's list may not be touched from here.
		if (_may_use_tree_from_this_thread(this)) {
			get_tree()->add_transform_change(&p_item->transform_change_link);
		} else {
			Callable(memnew((CallableCustomMethodPointer<CanvasItem, void>)(p_item, &CanvasItem::queue_transform_notification))).call_deferredp(nullptr, 0);
		}
	}
	if (p_item->child_items != nullptr) {
		for (CanvasItem *child : *p_item->child_items) {
			if (!child->top_level) {
				propagate_transform_dirty(child);
			}
		}
	}
}

void CanvasItem::queue_transform_notification() {
	// The conditions are tested again because, between the deferral and this call, the item may
	// have left the tree, been listed already or had notifications turned off.
	if (is_inside_tree() && notify_transform && !transform_change_link.in_list()) {
		get_tree()->add_transform_change(&transform_change_link);
	}
}

void CanvasItem::notify_transform_changed() {
	propagate_transform_dirty(this);
	// Unlike the global notification, this one is sent at once for every change, even if the item
	// was already dirty.
	if (is_inside_tree() && !transform_notify_blocked && notify_local_transform) {
		notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	}
}

void CanvasItem::force_update_transform() {
	ERR_FAIL_COND(!is_inside_tree());
	if (!transform_change_link.in_list()) {
		return;
	}
	// Unlinked before notifying, so the next flush does not deliver the same change twice, and a
	// change made by the handler can list the item again.
	get_tree()->remove_transform_change(&transform_change_link);
	notification(NOTIFICATION_TRANSFORM_CHANGED);
}

void CanvasItem::set_notify_transform(bool p_enable) {
	if (notify_transform == p_enable) {
		return;
	}
	notify_transform = p_enable;
	if (p_enable && is_inside_tree()) {
		// A clean cache lets the next change of an ancestor reach this item.
		get_global_transform();
	}
}

void CanvasItem::set_use_identity_transform(bool p_enable) {
	use_identity_transform = p_enable;
	RenderingServer *rs = canvas_item_rs();
	rs->canvas_item_set_use_identity_transform(canvas_item, p_enable);
	if (is_inside_tree()) {
		rs->canvas_item_set_transform(canvas_item, p_enable ? Transform2D() : get_transform());
	}
}

// --- Top level ---

void CanvasItem::set_as_top_level(bool p_top_level) {
	if (top_level == p_top_level) {
		return;
	}
	if (!is_inside_tree()) {
		top_level = p_top_level;
		notify_transform_changed();
		return;
	}
	// The old canvas parent and group are left before the flag flips, since `attach_to_canvas`
	// chooses the new parent through `get_parent_item`, which reads the flag.
	detach_from_canvas();
	top_level = p_top_level;
	on_top_level_changed();
	attach_to_canvas();
	notify_transform_changed();
	if (get_viewport() != nullptr) {
		get_viewport()->on_canvas_item_top_level_changed();
	}
}

void CanvasItem::on_top_level_changed() {
	for (int32_t i = 0; i < get_child_count(true); i++) {
		if (CanvasItem *child = Object::cast_to<CanvasItem>(get_child(i, true))) {
			// The default handler calls `on_top_level_changed` on the child, so the news travels
			// down the branch until it meets a node that is not a canvas item.
			child->on_parent_top_level_changed();
		}
	}
}

void CanvasItem::on_parent_top_level_changed() {
	on_top_level_changed();
}

Rect2 CanvasItem::get_anchoring_rect() const {
	return Rect2();
}

// --- Redraw ---

void CanvasItem::queue_redraw() {
	if (!is_inside_tree() || redraw_pending) {
		return;
	}
	redraw_pending = true;
	// Deferred so that many changes before the next flush cost one redraw; `redraw_pending` makes
	// the further calls return early.
	Callable(memnew((CallableCustomMethodPointer<CanvasItem, void>)(this, &CanvasItem::run_redraw))).call_deferredp(nullptr, 0);
}

void CanvasItem::run_redraw() {
	if (!is_inside_tree()) {
		redraw_pending = false;
		return;
	}
	// Cleared before the visibility test, so a hidden item drops its old commands. Showing it
	// again queues a new redraw.
	canvas_item_rs()->canvas_item_clear(canvas_item);
	if (!is_visible_in_tree()) {
		redraw_pending = false;
		return;
	}
	drawing = true;
	// Saved and restored rather than set to null, so a redraw that runs inside another one gives
	// the outer item back.
	CanvasItem *previous = current_item_drawn;
	current_item_drawn = this;
	notification(NOTIFICATION_DRAW);
	emit_signal(canvas_item_signal_draw);
	call_draw_virtual();
	current_item_drawn = previous;
	drawing = false;
	// Reset only after all handlers have run, so a `queue_redraw` made while drawing is ignored as
	// long as the flag is still set.
	redraw_pending = false;
}

void CanvasItem::call_draw_virtual() {
	// A script's "_draw" answers first; an extension's is looked up once per object.
	static VXVirtualDecl draw_decl = { "_draw", METHOD_FLAG_VIRTUAL, "CanvasItem", "scene/main/canvas_item.h" };
	vx_call_void(this, draw_decl, draw_virtual_cache);
}

void CanvasItem::item_rect_changed(bool p_size_changed) {
	if (p_size_changed) {
		queue_redraw();
	}
	emit_signal(canvas_item_signal_item_rect_changed);
}

// --- Draw order ---

void CanvasItem::move_to_front() {
	if (get_parent() != nullptr) {
		get_parent()->move_child(this, -1);
	}
}

void CanvasItem::update_draw_order() {
	if (!is_inside_tree()) {
		return;
	}
	// A root item has no parent item to be ordered under, so the whole group is renumbered. The
	// deferred, unique call merges several moves before the flush into one pass.
	if (!root_canvas_group.is_empty()) {
		get_tree()->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, root_canvas_group, canvas_item_method_top_level_raise_self);
		return;
	}
	ERR_FAIL_NULL_MSG(get_parent_item(), "Moved child is in incorrect state (no canvas group, no canvas item parent).");
	// The index counts internal children too, so those share one numbering with the ordinary
	// siblings.
	canvas_item_rs()->canvas_item_set_draw_index(canvas_item, get_index(true));
}

void CanvasItem::_top_level_raise_self() {
	if (!is_inside_tree()) {
		return;
	}
	// Each item takes the next number from the counter shared by its canvas, so the order in which
	// the group call reaches the items becomes their draw order.
	int32_t index = 0;
	if (canvas_layer != nullptr) {
		index = canvas_layer->next_sort_index();
	} else if (get_viewport() != nullptr) {
		index = get_viewport()->_gui_next_canvas_sort_index();
	}
	canvas_item_rs()->canvas_item_set_draw_index(canvas_item, index);
}

// --- Life ---

CanvasItem::CanvasItem() :
	transform_change_link(this) {
	draw_virtual_cache.name = StringName("_draw");
	// Without a rendering server the id stays invalid, and the destructor then has nothing to
	// free.
	if (canvas_item_rs() != nullptr) {
		canvas_item = canvas_item_rs()->canvas_item_create();
	}
}

CanvasItem::~CanvasItem() {
	if (canvas_item.is_valid()) {
		if (RenderingServer::get_singleton() == nullptr) {
			ERR_PRINT("Parameter \"RenderingServer::get_singleton()\" is null.");
		} else {
			RenderingServer::get_singleton()->free_rid(canvas_item);
		}
	}
	// Normally the last child to leave the tree has already freed the list; this covers one that
	// is still there.
	if (child_items != nullptr) {
		memdelete(child_items);
	}
	// The link unlinks itself when destroyed.
}

#pragma once
// Camera2D: while it is the current camera of its viewport, decides what part of the 2D
// canvas the viewport shows.
//
// Each update takes the node's global position and rotation, lets a target follow them
// through drag margins, optional limit smoothing and optional position smoothing, clamps the
// view to four scroll limits, adds a fixed offset, scales by the inverse zoom, and hands the
// inverse of that view transform to the viewport as its canvas transform. It then calls
// "_camera_moved" on the viewport's camera group so that other nodes can follow the view.
//
// The cameras of one viewport find each other through a scene-tree group named after the
// viewport's RID and negotiate the viewport's current-camera record with a group call. A
// camera may serve a viewport other than its own; that custom viewport is trusted only while
// its object id still resolves, so a freed one is never dereferenced.
//
// With physics interpolation the view is computed once per physics tick and each frame
// shows a transform interpolated between the last two ticks.
//
// Files: camera_2d.cpp (current camera, tree life, processing), camera_2d_view.cpp (the view
// computation), camera_2d_bind.cpp (script interface).
//
// Threads: none; the camera runs on the thread that processes the scene tree.

#include "scene/2d/node_2d.h"

class Viewport;

class Camera2D : public Node2D {
	VXCLASS(Camera2D, Node2D);

public:
	enum AnchorMode {
		ANCHOR_MODE_FIXED_TOP_LEFT,
		ANCHOR_MODE_DRAG_CENTER,
	};
	enum Camera2DProcessCallback {
		CAMERA2D_PROCESS_PHYSICS,
		CAMERA2D_PROCESS_IDLE,
	};

private:
	struct InterpolationRecord {
		Transform2D xform_current;				 // Camera transform of the latest physics tick.
		Transform2D xform_previous;				 // The one of the tick before.
		uint32_t last_physics_tick = UINT32_MAX; // So that physics frame 0 counts as new.
	};

	Vector2 target_position;   // Followed point after drag and limit smoothing.
	Vector2 smoothed_position; // After position smoothing; the view is built around it.
	bool first_update = true;  // The next computation snaps to the node.
	bool just_exited = false;  // Left the tree; cleared by a deferred call.
	ObjectID custom_viewport_id;
	Viewport *custom_viewport = nullptr; // Trusted only while custom_viewport_id resolves.
	Viewport *active_viewport = nullptr; // The viewport served while in the tree.
	StringName camera_group;			 // "__cameras_" + the active viewport's RID id.
	StringName canvas_camera_group;		 // "__cameras_c" + the canvas RID id.
	RID canvas_rid;
	Vector2 offset;
	Vector2 zoom = Vector2(1, 1);
	Vector2 zoom_inverse = Vector2(1, 1); // Size factor of the visible canvas rectangle.
	AnchorMode anchor_mode = ANCHOR_MODE_DRAG_CENTER;
	bool ignore_rotation = true;
	bool enabled = true;
	real_t position_smoothing_speed = 5.0;
	bool position_smoothing_enabled = false;
	real_t current_angle = 0.0;
	real_t rotation_smoothing_speed = 5.0;
	bool rotation_smoothing_enabled = false;
	int32_t limits[4] = { -10000000, -10000000, 10000000, 10000000 }; // Indexed by Side.
	bool limit_smoothing_enabled = false;							  // Limits act on the target before smoothing.
	real_t drag_margins[4] = { 0.2f, 0.2f, 0.2f, 0.2f };			  // Fractions of half the screen.
	bool drag_horizontal_enabled = false;
	bool drag_vertical_enabled = false;
	real_t drag_horizontal_offset = 0.0;
	real_t drag_vertical_offset = 0.0;
	bool drag_h_offset_dirty = false;
	bool drag_v_offset_dirty = false;
	Vector2 screen_center; // Canvas point at the view's centre after the last computation.
	// Stored and reported only: nothing draws them.
	bool editor_draw_screen = true;
	bool editor_draw_limits = false;
	bool editor_draw_drag_margin = false;
	Camera2DProcessCallback process_callback = CAMERA2D_PROCESS_IDLE;
	InterpolationRecord interpolation;
	ObjectID recorded_viewport_id; // The viewport whose current-camera record was set to this.

	// Whether a custom viewport is recorded and has since been freed.
	bool _custom_viewport_lost() const;
	// The recorded custom viewport while it lives, else the node's own.
	Viewport *_choose_viewport() const;
	// The two group names from the active viewport's RID and the stored canvas RID.
	void _name_groups();
	void _join_groups();
	void _leave_groups();
	void _update_processing();
	void _update_smoothing_processing();
	void _advance_interpolation_tick();
	void _clear_just_exited() { just_exited = false; }
	// _update_scroll with the smoothed position put back afterwards.
	void _update_scroll_keeping_smoothing();
	void _enter_tree();
	void _exit_tree();
	// The target moved toward the node as the drag margins or drag offsets ask.
	void _follow_node(const Vector2 &p_node, const Size2 &p_screen);

protected:
	void _notification(int32_t p_what);
	void _validate_property(PropertyInfo &p_property) const;
	static void _bind_methods();

public:
	// --- Current camera ---
	void make_current();
	// Group-call target: p_which is the camera that becomes current.
	void _make_current(Object *p_which);
	void clear_current();
	bool is_current() const;

	// --- View ---
	// The canvas transform the view asks for; updates the target, smoothing and centre.
	virtual Transform2D get_camera_transform();
	// Pushes the view to the viewport and tells the camera group.
	void _update_scroll();
	void force_update_scroll() { _update_scroll(); }
	void reset_smoothing();
	void align();
	Vector2 get_target_position() const { return target_position; }
	Vector2 get_screen_center_position() const { return screen_center; }

	// --- Settings ---
	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const { return offset; }
	void set_anchor_mode(AnchorMode p_anchor_mode);
	AnchorMode get_anchor_mode() const { return anchor_mode; }
	void set_ignore_rotation(bool p_ignore);
	bool is_ignoring_rotation() const { return ignore_rotation; }
	void set_enabled(bool p_enabled);
	bool is_enabled() const { return enabled; }
	// Refuses components within 0.00001 of 0; negative ones mirror the view.
	void set_zoom(const Vector2 &p_zoom);
	Vector2 get_zoom() const { return zoom; }
	void set_custom_viewport(Node *p_viewport);
	Node *get_custom_viewport() const;
	void set_process_callback(Camera2DProcessCallback p_mode);
	Camera2DProcessCallback get_process_callback() const { return process_callback; }
	void set_limit(Side p_side, int32_t p_limit);
	int32_t get_limit(Side p_side) const;
	void set_limit_smoothing_enabled(bool p_enabled);
	bool is_limit_smoothing_enabled() const { return limit_smoothing_enabled; }
	void set_drag_horizontal_enabled(bool p_enabled) { drag_horizontal_enabled = p_enabled; }
	bool is_drag_horizontal_enabled() const { return drag_horizontal_enabled; }
	void set_drag_vertical_enabled(bool p_enabled) { drag_vertical_enabled = p_enabled; }
	bool is_drag_vertical_enabled() const { return drag_vertical_enabled; }
	void set_drag_horizontal_offset(real_t p_offset);
	real_t get_drag_horizontal_offset() const { return drag_horizontal_offset; }
	void set_drag_vertical_offset(real_t p_offset);
	real_t get_drag_vertical_offset() const { return drag_vertical_offset; }
	void set_drag_margin(Side p_side, real_t p_margin);
	real_t get_drag_margin(Side p_side) const;
	void set_position_smoothing_enabled(bool p_enabled);
	bool is_position_smoothing_enabled() const { return position_smoothing_enabled; }
	void set_position_smoothing_speed(real_t p_speed);
	real_t get_position_smoothing_speed() const { return position_smoothing_speed; }
	void set_rotation_smoothing_enabled(bool p_enabled);
	bool is_rotation_smoothing_enabled() const { return rotation_smoothing_enabled; }
	void set_rotation_smoothing_speed(real_t p_speed);
	real_t get_rotation_smoothing_speed() const { return rotation_smoothing_speed; }
	// An older single smoothing value: above 0 it turns position smoothing on at that speed.
	void _set_old_smoothing(real_t p_speed);
	void set_screen_drawing_enabled(bool p_enabled) { editor_draw_screen = p_enabled; }
	bool is_screen_drawing_enabled() const { return editor_draw_screen; }
	void set_limit_drawing_enabled(bool p_enabled) { editor_draw_limits = p_enabled; }
	bool is_limit_drawing_enabled() const { return editor_draw_limits; }
	void set_margin_drawing_enabled(bool p_enabled) { editor_draw_drag_margin = p_enabled; }
	bool is_margin_drawing_enabled() const { return editor_draw_drag_margin; }

	Camera2D();
	~Camera2D() override;
};

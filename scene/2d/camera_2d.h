#pragma once
// Camera2D: the 2D camera, reduced to the part the viewport needs today: whether it is
// enabled, which the viewport asks when it picks the next current camera of a group.
// Following, limits, smoothing and making itself current come with the 2D issue.

#include "scene/main/canvas_item.h"

class Camera2D : public CanvasItem {
	VXCLASS(Camera2D, CanvasItem);

	bool enabled = true;

public:
	void set_enabled(bool p_enabled) { enabled = p_enabled; }
	bool is_enabled() const { return enabled; }
};

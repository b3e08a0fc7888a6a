#pragma once
// Camera3D: the 3D camera, reduced to the part the viewport needs today: its rendering-server
// camera, registration with the viewport while inside the tree, and making itself current.
// Projections, culling and becoming current on entering the tree come with the 3D issue.

#include "core/templates/rid.h"
#include "scene/3d/node_3d.h"

class Camera3D : public Node3D {
	VXCLASS(Camera3D, Node3D);

	RID camera;
	Viewport *vp = nullptr; // The viewport it registered with.

protected:
	void _notification(int32_t p_what);

public:
	enum {
		NOTIFICATION_BECAME_CURRENT = 50,
		NOTIFICATION_LOST_CURRENT = 51,
	};

	RID get_camera_rid() const { return camera; }
	void make_current();
	bool is_current() const;

	Camera3D();
	~Camera3D() override;
};

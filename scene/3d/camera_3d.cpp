// Camera3D (the part the viewport needs today): registration and becoming current.

#include "scene/3d/camera_3d.h"

#include "scene/main/viewport.h"
#include "servers/rendering_server.h"

// Registers the camera with the viewport it enters and unregisters from that same remembered one
// on leaving; in between, the viewport holds which camera is current.
void Camera3D::_notification(int32_t p_what) {
	if (p_what == NOTIFICATION_ENTER_TREE) {
		vp = get_viewport();
		if (vp != nullptr) {
			vp->register_camera_3d(this);
		}
	} else if (p_what == NOTIFICATION_EXIT_TREE) {
		if (vp != nullptr) {
			vp->unregister_camera_3d(this);
			vp = nullptr;
		}
	}
}

void Camera3D::make_current() {
	if (vp != nullptr) {
		vp->set_current_camera_3d(this);
	}
}

bool Camera3D::is_current() const {
	return vp != nullptr && vp->get_camera_3d() == this;
}

Camera3D::Camera3D() {
	if (RenderingServer::get_singleton() != nullptr) {
		camera = RenderingServer::get_singleton()->camera_create();
	}
}

Camera3D::~Camera3D() {
	// The id is invalid when no server existed at construction, and the server may be gone by now.
	if (camera.is_valid() && RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->free_rid(camera);
	}
}

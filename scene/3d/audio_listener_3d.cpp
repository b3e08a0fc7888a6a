// AudioListener3D (the part the viewport needs today): registration and becoming current.

#include "scene/3d/audio_listener_3d.h"

#include "scene/main/viewport.h"

// Remembers the viewport found on entering the tree, so that leaving unregisters from that same
// one; while none is held, make_current does nothing and is_current answers false.
void AudioListener3D::_notification(int32_t p_what) {
	if (p_what == NOTIFICATION_ENTER_TREE) {
		vp = get_viewport();
		if (vp != nullptr) {
			vp->register_audio_listener_3d(this);
		}
	} else if (p_what == NOTIFICATION_EXIT_TREE) {
		if (vp != nullptr) {
			vp->unregister_audio_listener_3d(this);
			vp = nullptr;
		}
	}
}

void AudioListener3D::make_current() {
	if (vp != nullptr) {
		vp->set_current_audio_listener_3d(this);
	}
}

bool AudioListener3D::is_current() const {
	return vp != nullptr && vp->get_audio_listener_3d() == this;
}

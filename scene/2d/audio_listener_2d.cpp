// AudioListener2D (the part the viewport needs today).

#include "scene/2d/audio_listener_2d.h"

#include "scene/main/viewport.h"

void AudioListener2D::make_current() {
	if (get_viewport() == nullptr) {
		return;
	}
	get_viewport()->set_current_audio_listener_2d(this);
	current = true;
}

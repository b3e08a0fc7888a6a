#pragma once
// AudioListener2D: the 2D listener, reduced to the part the viewport needs today: being told
// that another listener replaced it. Positions and the audio server come with the audio issue.

#include "scene/main/canvas_item.h"

class AudioListener2D : public CanvasItem {
	VXCLASS(AudioListener2D, CanvasItem);

	bool current = false;

public:
	bool is_current() const { return current; }
	// Makes this the viewport's current 2D listener.
	void make_current();
	// Called by the viewport when another listener becomes current.
	void clear_current() { current = false; }
};

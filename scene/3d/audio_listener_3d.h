#pragma once
// AudioListener3D: the 3D listener, reduced to the part the viewport needs today:
// registration with the viewport while inside the tree and making itself current. Positions
// and the audio server come with the audio issue.

#include "scene/3d/node_3d.h"

class AudioListener3D : public Node3D {
	VXCLASS(AudioListener3D, Node3D);

	Viewport *vp = nullptr; // The viewport it registered with.

protected:
	void _notification(int32_t p_what);

public:
	void make_current();
	bool is_current() const;
};

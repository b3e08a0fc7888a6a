#pragma once
// Font: the base of every font resource. Themes, windows and controls hold fonts only by
// reference and never draw with them yet, so the base is all they need; the font kinds
// (font files, variations, system fonts) and the text server faces come with the font
// issue, which grows this class.

#include "core/io/resource.h"

class Font : public Resource {
	VXCLASS(Font, Resource);
};

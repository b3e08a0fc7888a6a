// CanvasItem's drawing commands.

#include "scene/main/canvas_item.h"

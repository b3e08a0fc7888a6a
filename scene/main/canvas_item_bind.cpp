// CanvasItem's script interface.

#include "scene/main/canvas_item.h"

void CanvasItem::_bind_methods() {}
void CanvasItem::_register_compatibility_methods() {}

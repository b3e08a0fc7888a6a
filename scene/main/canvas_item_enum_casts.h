#pragma once
// The script-side descriptions of CanvasItem's enumerations ("CanvasItem.TextureFilter" and
// so on), for the binding files of CanvasItem and of the classes that take its enums.
// Include after core/object/method_bind_templates.h.

#include "core/object/method_bind_templates.h"
#include "scene/main/canvas_item.h"

VARIANT_ENUM_CAST(CanvasItem::TextureFilter);
VARIANT_ENUM_CAST(CanvasItem::TextureRepeat);
VARIANT_ENUM_CAST(CanvasItem::ClipChildrenMode);

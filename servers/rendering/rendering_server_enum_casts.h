#pragma once
// The script-binding casts of RenderingServer's enums: those of the front-end, canvas and
// scene enum fragments (the storage fragment's are cast by rendering_server_storage_enum_casts.h,
// which rendering_server.h includes), made from their rows so that a new enum row is castable
// at once, and those of the mesh surface format. A cast may be defined once per translation
// unit and the unity build puts several binding files into one, so every binding file that
// takes these enums includes this header instead of writing its own casts. It pulls in the
// method-bind templates: include it from binding sources only, never from a header that
// other code includes.

// clang-format off
#include "servers/rendering/rendering_server_enum_cast_rows.h"
#include "servers/rendering/rendering_server_enums_canvas.inc"
#include "servers/rendering/rendering_server_enums_frontend.inc"
#include "servers/rendering/rendering_server_enums_scene.inc"

#include "servers/rendering/rendering_server_enum_cast_rows_end.h"
// clang-format on

// The mesh surface format's enums, and the image format that texture operations take: the
// format word travels as a bit set.
VARIANT_ENUM_CAST(RenderingServer::ArrayType)
VARIANT_ENUM_CAST(RenderingServer::ArrayCustomFormat)
VARIANT_BITFIELD_CAST(RenderingServer::ArrayFormat)
VARIANT_ENUM_CAST(RenderingServer::PrimitiveType)
VARIANT_ENUM_CAST(RenderingServer::BlendShapeMode)
VARIANT_ENUM_CAST(Image::Format)

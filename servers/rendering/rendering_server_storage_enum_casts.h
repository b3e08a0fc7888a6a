#pragma once
// Lets the storage-side enums of RenderingServer travel through bound methods and Variants
// as integers with their enum's name, made from the storage fragment's rows so that a new
// enum row is castable at once. Included at the end of rendering_server.h, once the class is
// complete, because resources outside the server's own bindings pass these enums too.

// clang-format off
#include "servers/rendering/rendering_server_enum_cast_rows.h"
#include "servers/rendering/rendering_server_enums_storage.inc"

#include "servers/rendering/rendering_server_enum_cast_rows_end.h"
// clang-format on

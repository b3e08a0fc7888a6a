#pragma once
// Lets the storage-side enums of RenderingServer travel through bound methods and Variants
// as integers with their enum's name, made from the storage fragment's rows so that a new
// enum row is castable at once. Included at the end of rendering_server.h, once the class is
// complete, because resources outside the server's own bindings pass these enums too.

#include "core/object/method_bind_templates.h"
#include "servers/rendering_server.h"

#define VEXON_RS_ENUM_CONSUMER
#define VEXON_RS_ENUM(m_name) VARIANT_ENUM_CAST(RenderingServer::m_name)
#define VEXON_RS_VALUE(m_name, m_value)
#define VEXON_RS_ENUM_END()
#define VEXON_RS_CONSTANT(m_name, m_value)
#include "servers/rendering/rendering_server_enums_storage.inc"
#undef VEXON_RS_ENUM_CONSUMER
#undef VEXON_RS_ENUM
#undef VEXON_RS_VALUE
#undef VEXON_RS_ENUM_END
#undef VEXON_RS_CONSTANT

// Gives the enum rows the meaning "one Variant cast per enum": include it, then the enum
// fragments whose enums are to be cast, then rendering_server_enum_cast_rows_end.h. No include
// guard: one use per list of fragments. The casts need the method-bind templates and the
// complete RenderingServer class.

#include "core/object/method_bind_templates.h"
#include "servers/rendering_server.h"

#define VEXON_RS_ENUM_CONSUMER
#define VEXON_RS_ENUM(m_name) VARIANT_ENUM_CAST(RenderingServer::m_name)
#define VEXON_RS_VALUE(m_name, m_value)
#define VEXON_RS_ENUM_END()
#define VEXON_RS_CONSTANT(m_name, m_value)

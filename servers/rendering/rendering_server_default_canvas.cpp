// The forwarders of the rendering server's canvas table.

#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_viewport.h"

#include "servers/rendering/rendering_server_default_forward.h"

#include "servers/rendering/rendering_server_canvas.inc"

#include "servers/rendering/rendering_server_rows_end.h"

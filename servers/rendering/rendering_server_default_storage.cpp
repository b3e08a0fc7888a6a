// The forwarders of the rendering server's storage table.

#include "servers/rendering/environment/renderer_gi.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_utilities.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/material_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/texture_storage.h"

#include "servers/rendering/rendering_server_default_forward.h"

#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"

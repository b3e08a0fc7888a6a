// The forwarders of the rendering server's scene table.

#include "servers/rendering/environment/renderer_fog.h"
#include "servers/rendering/environment/renderer_gi.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/storage/camera_attributes_storage.h"
#include "servers/rendering/storage/light_storage.h"

#include "servers/rendering/rendering_server_default_forward.h"

#include "servers/rendering/rendering_server_scene.inc"

#include "servers/rendering/rendering_server_rows_end.h"

#pragma once
// Lets the storage-side enums of RenderingServer travel through bound methods and Variants
// as integers with their enum's name. Included at the end of rendering_server.h, once the
// class is complete.

#include "core/object/method_bind_templates.h"
#include "servers/rendering_server.h"

VARIANT_ENUM_CAST(RenderingServer::TextureType)
VARIANT_ENUM_CAST(RenderingServer::TextureLayeredType)
VARIANT_ENUM_CAST(RenderingServer::CubeMapLayer)
VARIANT_ENUM_CAST(RenderingServer::TextureDetectRoughnessChannel)
VARIANT_ENUM_CAST(RenderingServer::ShaderMode)
VARIANT_ENUM_CAST(RenderingServer::MultimeshTransformFormat)
VARIANT_ENUM_CAST(RenderingServer::MultimeshPhysicsInterpolationQuality)
VARIANT_ENUM_CAST(RenderingServer::DecalTexture)
VARIANT_ENUM_CAST(RenderingServer::VoxelGIQuality)
VARIANT_ENUM_CAST(RenderingServer::ParticlesMode)
VARIANT_ENUM_CAST(RenderingServer::ParticlesTransformAlign)
VARIANT_ENUM_CAST(RenderingServer::ParticlesDrawOrder)
VARIANT_ENUM_CAST(RenderingServer::ParticlesCollisionType)
VARIANT_ENUM_CAST(RenderingServer::ParticlesCollisionHeightfieldResolution)
VARIANT_ENUM_CAST(RenderingServer::GlobalShaderParameterType)

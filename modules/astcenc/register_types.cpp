// The astcenc module's registration.

#include "modules/astcenc/register_types.h"

#include "modules/astcenc/image_compress_astcenc.h"

#include "core/io/image.h"

// Points Image's static ASTC hook at the decoder during the scene level; calls for other levels
// return without effect.
void initialize_astcenc_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	Image::_image_decompress_astc_func = _decompress_astc;
}

void uninitialize_astcenc_module(ModuleInitializationLevel) {
}

// The etcpak module's registration: one hook for both the ETC1 and the ETC2 slots.

#include "modules/etcpak/register_types.h"

#include "modules/etcpak/image_decompress_etcpak.h"

#include "core/io/image.h"

void initialize_etcpak_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	Image::_image_decompress_etc1_func = _decompress_etc;
	Image::_image_decompress_etc2_func = _decompress_etc;
}

void uninitialize_etcpak_module(ModuleInitializationLevel) {
}

// PCKPacker's script face. The default key is a published example, not the engine's pack
// key: packs written with it are readable only by a build configured with the same key.

#include "core/io/pck_packer.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

void PCKPacker::_bind_methods() {
	ClassDB::bind_method("pck_start", &PCKPacker::pck_start, 32, String("7c2e91a4d35b08f6e1c97a2b4d60f8e35a9c1b7d2e4f6a8c0b3d5e7f9a1c2e4d"), false);
	ClassDB::bind_method("add_file", &PCKPacker::add_file, false);
	ClassDB::bind_method("add_file_removal", &PCKPacker::add_file_removal);
	ClassDB::bind_method("flush", &PCKPacker::flush, false);
}

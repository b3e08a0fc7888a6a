// The script face of PackedDataContainer and its views: packing, the buffer as the stored
// "__data__" property, the size and the object iteration protocol. Kept apart so that only
// this file instantiates the binding templates.

#include "core/io/packed_data_container.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"

void PackedDataContainer::_bind_methods() {
	ClassDB::bind_method("_set_data", &PackedDataContainer::_set_data);
	ClassDB::bind_method("_get_data", &PackedDataContainer::_get_data);
	ClassDB::bind_method("_iter_init", &PackedDataContainer::_iter_init);
	ClassDB::bind_method("_iter_get", &PackedDataContainer::_iter_get);
	ClassDB::bind_method("_iter_next", &PackedDataContainer::_iter_next);
	ClassDB::bind_method("pack", &PackedDataContainer::pack);
	ClassDB::bind_method("size", &PackedDataContainer::size);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
}

void PackedDataContainerRef::_bind_methods() {
	ClassDB::bind_method("size", &PackedDataContainerRef::size);
	ClassDB::bind_method("_iter_init", &PackedDataContainerRef::_iter_init);
	ClassDB::bind_method("_iter_get", &PackedDataContainerRef::_iter_get);
	ClassDB::bind_method("_iter_next", &PackedDataContainerRef::_iter_next);
}

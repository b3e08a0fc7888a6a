// The shared disk accessor behaviour (disk_access_behaviour.h) on the test host's portable
// accessors; the Windows tests run the same table on the Windows layer's.

#include "tests/core/io/disk_access_behaviour.h"

namespace disk_access_behaviour {

struct HostDiskAccessors {
	using File = FileAccessTestHost;
	using Dir = DirAccessTestHost;
};

INSTANTIATE_TYPED_TEST_SUITE_P(TestHost, DiskFileBehaviour, testing::Types<HostDiskAccessors>);
INSTANTIATE_TYPED_TEST_SUITE_P(TestHost, DiskDirBehaviour, testing::Types<HostDiskAccessors>);

} // namespace disk_access_behaviour

// The shared disk accessor behaviour (tests/core/io/disk_access_behaviour.h), files and
// folders alike, on the Windows layer's accessors: the same table the host accessors pass.

#include "tests/core/io/disk_access_behaviour.h"

#include "platform/windows/dir_access_windows.h"
#include "platform/windows/file_access_windows.h"

namespace disk_access_behaviour {

struct WindowsDiskAccessors {
	using File = FileAccessWindows;
	using Dir = DirAccessWindows;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Windows, DiskFileBehaviour, testing::Types<WindowsDiskAccessors>);
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, DiskDirBehaviour, testing::Types<WindowsDiskAccessors>);

} // namespace disk_access_behaviour

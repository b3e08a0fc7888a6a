#pragma once
// Small helpers shared by the Variant tests: engine text as standard strings (so that gtest
// prints it on failure) and objects whose lifetime the tests watch.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "tests/test_host/text_helpers.h"

#include <string>

namespace variant_test {

using ::text;

// A counted object of its own class, for telling objects apart in texts and casts.
class Counted : public RefCounted {
	VXCLASS(Counted, RefCounted);
};

} // namespace variant_test

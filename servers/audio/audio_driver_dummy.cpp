// AudioDriverDummy: starts without a device, at the configured mix rate unless one was set.

#include "servers/audio/audio_driver_dummy.h"

Error AudioDriverDummy::init() {
	if (mix_rate == -1) {
		mix_rate = _get_configured_mix_rate();
	}
	return OK;
}

#include "core/os/global_lock.h"

#include <mutex>
#include <new>

namespace {
// Built on first use and never destroyed: errors may be reported from any static
// initialiser or destructor, before or after this file's own statics live.
std::recursive_mutex &global_mutex() {
	alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
	static std::recursive_mutex *mutex = new (storage) std::recursive_mutex;
	return *mutex;
}
} // namespace

void _global_lock() {
	global_mutex().lock();
}

void _global_unlock() {
	global_mutex().unlock();
}

#pragma once
// The engine-wide recursive lock shared by the small global registries (the error-handler
// list among them). Recursive, so a registry callback may re-enter another registry (an
// error handler that itself reports an error) on the same thread without deadlock.

void _global_lock();
void _global_unlock();

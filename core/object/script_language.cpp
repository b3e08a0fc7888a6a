// The script-language registry (see script_language.h).

#include "core/object/script_language.h"

void ScriptServer::thread_enter() {
}

void ScriptServer::thread_exit() {
}

/*
 * Keeps the list of text servers and the primary one, and publishes the manager through a static
 * pointer from its constructor to its destructor.
 */
#include "servers/text_server.h"

TextServerManager *TextServerManager::singleton = nullptr;

void TextServerManager::add_interface(const Ref<TextServer> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	for (int i = 0; i < interfaces.size(); i++) {
		if (interfaces[i] == p_interface) {
			ERR_PRINT("TextServer: Interface was already added.");
			return;
		}
	}
	interfaces.push_back(p_interface);
}

Ref<TextServer> TextServerManager::get_interface(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, interfaces.size(), nullptr);
	return interfaces[p_index];
}

Ref<TextServer> TextServerManager::find_interface(const String &p_name) const {
	for (int i = 0; i < interfaces.size(); i++) {
		if (interfaces[i]->get_name() == p_name) {
			return interfaces[i];
		}
	}
	// An unknown name gives a null reference without an error report, unlike a bad index.
	return Ref<TextServer>();
}

void TextServerManager::set_primary_interface(const Ref<TextServer> &p_primary_interface) {
	primary_interface = p_primary_interface;
}

TextServerManager::TextServerManager() {
	singleton = this;
}

TextServerManager::~TextServerManager() {
	primary_interface.unref();
	interfaces.clear();
	// If a manager made later has taken the pointer over, it must stay.
	if (singleton == this) {
		singleton = nullptr;
	}
}

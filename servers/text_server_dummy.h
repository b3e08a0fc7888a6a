#pragma once
// The text server that supports nothing: start-up adds it as the first interface, so that a
// text server always exists, even when no real one was built or the project asks for none.
// Every query answers empty ("no text here"), never with an error.

#include "servers/text_server_extension.h"

class TextServerDummy : public TextServerExtension {
	VXCLASS(TextServerDummy, TextServerExtension);

public:
	// Every other operation keeps the extension's empty answer: no features, no fonts, no
	// shaped text. Only the name tells the dummy apart.
	String get_name() const override { return "Dummy"; }
};

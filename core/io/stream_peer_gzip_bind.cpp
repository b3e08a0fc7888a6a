// StreamPeerGZIP's script face: starting either direction, finishing and clearing.

#include "core/io/stream_peer_gzip.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Registers the methods with ClassDB under their C++ names; the defaults false and 65535 repeat
// those in the class declaration and must change together with them.
void StreamPeerGZIP::_bind_methods() {
	ClassDB::bind_method("start_compression", &StreamPeerGZIP::start_compression, false, 65535);
	ClassDB::bind_method("start_decompression", &StreamPeerGZIP::start_decompression, false, 65535);
	ClassDB::bind_method("finish", &StreamPeerGZIP::finish);
	ClassDB::bind_method("clear", &StreamPeerGZIP::clear);
}

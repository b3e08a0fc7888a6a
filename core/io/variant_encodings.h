#pragma once
// Fills the slots through which the Variant layer reaches the encodings that live above it:
// the script utilities (var_to_bytes, bytes_to_var, var_to_str, str_to_var) and
// PackedByteArray's encode_var/decode_var family and its compress/decompress methods. Variant cannot include core/io, so the
// encodings are handed down once at start-up, before any script runs.

// Installs the binary encoding, the script-facing text encoding and the compressors into
// every slot.
void install_variant_encodings();

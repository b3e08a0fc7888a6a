// Concatenation of texts and containers, and the text formatting operator.

#include "core/variant/variant_op.h"

void register_text_and_container_operators() {
}

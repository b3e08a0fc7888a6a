// Arithmetic evaluators on numbers, vectors, colours, quaternions and transforms.

#include "core/variant/variant_op.h"

void register_arithmetic_operators() {
}

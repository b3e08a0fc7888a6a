// Division, modulo and power evaluators on numbers and vectors.

#include "core/variant/variant_op.h"

void register_division_operators() {
}

// Membership evaluators: OP_IN.

#include "core/variant/variant_op.h"

void register_membership_operators() {
}

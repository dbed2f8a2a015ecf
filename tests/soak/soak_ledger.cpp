/*
 * Builds the ledger on the first call; later calls share it.
 */
#include "tests/soak/soak_ledger.h"

extern "C" SoakLedger* soak_ledger() {
    static SoakLedger ledger;
    return &ledger;
}

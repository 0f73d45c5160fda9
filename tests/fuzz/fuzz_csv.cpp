// libFuzzer target for the CSV reader (STOCKDESK_FUZZ=ON, clang).
#include "SheetFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!SheetFuzz::csv(data, size).sound)
        std::abort();
    return 0;
}

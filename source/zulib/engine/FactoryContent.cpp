#include "zulib/engine/FactoryContent.h"

#include "zulib/patch/FactoryBanks.h"
#include "zulib/patch/Sysex.h"

namespace zulib
{

std::vector<Single> loadFactorySingles()
{
    Sysex reader;
    reader.read(factoryBankBytes(), Sysex::AnyChannel);
    return std::move(reader.singles);
}

} // namespace zulib

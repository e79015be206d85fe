#include "zulib/engine/FactoryContent.h"

#if __has_include("zulib/patch/FactoryBanks.h") // TEMPORARY until the bank library lands
#include "zulib/patch/FactoryBanks.h"
#define ORVO_HAVE_FACTORY_BANKS 1
#endif
#include "zulib/patch/Sysex.h"

namespace zulib
{

std::vector<Single> loadFactorySingles()
{
#ifndef ORVO_HAVE_FACTORY_BANKS
    return {};
#else
    std::vector<uint8_t> buffer;
    for (size_t bank = 0; bank < factoryBankImageSizes.size(); ++bank)
        buffer.insert(buffer.end(), factoryBankImages[bank],
                      factoryBankImages[bank] + factoryBankImageSizes[bank]);
    Sysex reader;
    reader.read(buffer, Sysex::AnyChannel);
    return std::move(reader.singles);
#endif
}

} // namespace zulib

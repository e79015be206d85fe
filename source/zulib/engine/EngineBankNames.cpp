// The engine's names of bank positions, shared with everything that shows a position.

#include "zulib/engine/Engine.h"
#include "zulib/patch/FactoryBanks.h"

namespace zulib
{

std::string Engine::storageLocationName(uint32_t index)
{
    return factoryStorageLocationName(index);
}

std::string Engine::bankName(uint32_t index)
{
    return factoryBankName(index);
}

} // namespace zulib

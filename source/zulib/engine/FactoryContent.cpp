#include "zulib/engine/FactoryContent.h"

#include "zulib/patch/FactoryBanks.h"
#include "zulib/patch/Sysex.h"

namespace zulib
{

const std::vector<Single>& factorySingles()
{
    // Built on first use; the language makes concurrent first calls wait for the one building.
    static const std::vector<Single> singles = []
    {
        Sysex reader;
        reader.read(factoryBankBytes(), Sysex::AnyChannel);
        return std::move(reader.singles);
    }();
    return singles;
}

const Waveforms& sharedWaveforms()
{
    struct Loaded
    {
        Loaded() { table.loadFromMemory(); }
        Waveforms table;
    };
    // Finished while the first engine is being built, so destroyed only after every engine.
    static const Loaded loaded;
    return loaded.table;
}

} // namespace zulib

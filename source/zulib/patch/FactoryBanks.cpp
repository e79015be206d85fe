/*
 * Serves the factory content linked into the program: declares the twelve embedded images by their
 * assembler symbol names, tables their sizes, pointers and bank names in bank order, and turns a
 * single's position into a bank name and a place on the instrument. factoryBankBytes joins the
 * images in that same order.
 */
#include "zulib/patch/FactoryBanks.h"

#include <cstdio>

// The images are produced by the bank builder at build time and placed into read-only data.
namespace zulib::embedded
{
// Each use declares one image's bytes and length under C++ names bound to the symbol names the
// bank builder emits.
#define ORVO_FACTORY_BANK(n)                                                                                 \
    extern const unsigned char factory_bank##n[] __asm__("factory_bank" #n "_bytes");                        \
    extern const unsigned long long factory_bank##n##_size __asm__("factory_bank" #n "_length");
ORVO_FACTORY_BANK(00)
ORVO_FACTORY_BANK(01)
ORVO_FACTORY_BANK(02)
ORVO_FACTORY_BANK(03)
ORVO_FACTORY_BANK(04)
ORVO_FACTORY_BANK(05)
ORVO_FACTORY_BANK(06)
ORVO_FACTORY_BANK(07)
ORVO_FACTORY_BANK(08)
ORVO_FACTORY_BANK(09)
ORVO_FACTORY_BANK(10)
ORVO_FACTORY_BANK(11)
#undef ORVO_FACTORY_BANK
} // namespace zulib::embedded

namespace zulib
{

namespace
{
constexpr char kLocationLetters[] = "IiEe";
constexpr char kUserBankName[] = "User";
} // namespace

// Every image is taken to be exactly FactoryBankImageSize bytes long.
const std::array<size_t, FactoryBankCount> factoryBankImageSizes = {
    FactoryBankImageSize, FactoryBankImageSize, FactoryBankImageSize, FactoryBankImageSize,
    FactoryBankImageSize, FactoryBankImageSize, FactoryBankImageSize, FactoryBankImageSize,
    FactoryBankImageSize, FactoryBankImageSize, FactoryBankImageSize, FactoryBankImageSize,
};

const std::array<const uint8_t*, FactoryBankCount> factoryBankImages = {
    embedded::factory_bank00, embedded::factory_bank01, embedded::factory_bank02, embedded::factory_bank03,
    embedded::factory_bank04, embedded::factory_bank05, embedded::factory_bank06, embedded::factory_bank07,
    embedded::factory_bank08, embedded::factory_bank09, embedded::factory_bank10, embedded::factory_bank11,
};

const std::array<const char*, FactoryBankCount> factoryBankNames = {
    "Zu Int",    "ROM A1-01", "ROM A1-02", "ROM A1-03", "ROM A1-04", "ROM A1-05",
    "ROM A2-00", "ROM E1-01", "ROM E1-02", "ROM J1-01", "ROM J1-02", "ROM J1-03",
};

std::vector<uint8_t> factoryBankBytes()
{
    std::vector<uint8_t> bytes;
    // Reserving the whole total up front means the twelve inserts never reallocate.
    bytes.reserve(FactoryBankCount * FactoryBankImageSize);
    for (size_t bank = 0; bank < FactoryBankCount; ++bank)
        bytes.insert(bytes.end(), factoryBankImages[bank],
                     factoryBankImages[bank] + factoryBankImageSizes[bank]);
    return bytes;
}

std::string factoryBankName(uint32_t position)
{
    // For example, position 130 gives bank 2, "ROM A1-02"; position 800 gives 12, past the table,
    // so it reads as "User".
    const uint32_t bank = position / FactorySinglesPerBank;
    return bank < FactoryBankCount ? factoryBankNames[bank] : kUserBankName;
}

std::string factoryStorageLocationName(uint32_t position)
{
    // For example, position 45 is below 64, so it adds 0 and bit 5 adds 1, picking 'i'; (45 >> 3)
    // & 3 is 1, giving 'B'; 45 & 7 is 5, giving 6; the result is "iB-6".
    const uint32_t letter = (position < FactorySinglesPerBank ? 0 : 2) + ((position >> 5) & 1);
    char text[8];
    std::snprintf(text, sizeof(text), "%c%c-%d", kLocationLetters[letter],
                  static_cast<char>('A' + ((position >> 3) & 3)), static_cast<int>(position & 7) + 1);
    return text;
}

} // namespace zulib

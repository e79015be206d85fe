// Writes the wave ROM image: orvo-waverom-generator <output.wav>
// The image is synthesized from fixed seeds, so every run writes the same bytes.

#include "RomImage.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }
    const waverom::RomContent content = waverom::buildRomContent();
    if (content.samples.size() != waverom::kDataSamples || content.cues.size() != 235)
    {
        std::fprintf(stderr, "wave ROM layout is off: %zu samples, %zu cues\n", content.samples.size(),
                     content.cues.size());
        return 1;
    }
    const std::vector<uint8_t> image = waverom::riffImage(content);
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr)
    {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    if (std::fclose(file) != 0 || !written)
    {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

#pragma once
// Writes stereo WAV files with libsndfile, block by block.

#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace render
{

enum class SampleFormat
{
    Pcm16,
    Pcm24,
    Float,
};

class WavWriter
{
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False and a message in error when the file cannot be created.
    bool open(const std::string& path, int sampleRate, SampleFormat format, std::string& error);
    // False and a message in error when the frames cannot be written.
    bool write(const float* left, const float* right, int32_t frames, std::string& error);
    // Finishes the file (its header holds the length). False when that fails.
    bool close(std::string& error);

private:
    SNDFILE* m_file = nullptr;
    std::string m_path;
    std::vector<float> m_interleaved;
};

} // namespace render

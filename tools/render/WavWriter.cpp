/*
 * Wraps a libsndfile handle for a stereo WAV file. open creates the file in the chosen sample
 * format, write interleaves each left/right block into a reused buffer and appends it, and close
 * finishes the file; the destructor closes it if close was never called. Calls go open, then any
 * number of writes, then close.
 */
#include "WavWriter.h"

#include <sndfile.h>

namespace render
{

WavWriter::~WavWriter()
{
    if (m_file)
        sf_close(m_file);
}

bool WavWriter::open(const std::string& path, int sampleRate, SampleFormat format, std::string& error)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    const int subtype = format == SampleFormat::Pcm16   ? SF_FORMAT_PCM_16
                        : format == SampleFormat::Pcm24 ? SF_FORMAT_PCM_24
                                                        : SF_FORMAT_FLOAT;
    info.format = SF_FORMAT_WAV | subtype;
    m_file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!m_file)
    {
        // With a null handle, sf_strerror gives the error of the open that failed.
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // Integer formats clip what lies beyond full scale instead of wrapping around.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_path = path;
    return true;
}

bool WavWriter::write(const float* left, const float* right, int32_t frames, std::string& error)
{
    m_interleaved.resize(static_cast<size_t>(frames) * 2);
    for (int32_t i = 0; i < frames; ++i)
    {
        m_interleaved[static_cast<size_t>(i) * 2] = left[i];
        m_interleaved[static_cast<size_t>(i) * 2 + 1] = right[i];
    }
    // A partial write counts as a failure.
    if (sf_writef_float(m_file, m_interleaved.data(), frames) != frames)
    {
        error = "cannot write " + m_path + ": " + sf_strerror(m_file);
        return false;
    }
    return true;
}

bool WavWriter::close(std::string& error)
{
    if (!m_file)
        return true;
    const int status = sf_close(m_file);
    // The handle is cleared before the status is checked, so neither a second close nor the
    // destructor closes it again.
    m_file = nullptr;
    if (status != 0)
    {
        error = "cannot finish " + m_path + ": " + sf_error_number(status);
        return false;
    }
    return true;
}

} // namespace render

#pragma once
// RIFF/WAVE files of linear PCM: reading any such file (integer or float samples, any rate
// and channel count, chunks in any order), writing 16-bit ones as they are recorded, and
// converting samples to another rate and channel count.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::media {

struct PcmFormat {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  bool isFloat = false;  // IEEE float samples (32 or 64 bits) instead of integers

  int bytesPerFrame() const { return channels * (bitsPerSample / 8); }
  bool operator==(const PcmFormat&) const = default;
};

// The samples of a WAV file as stored: the format and the "data" chunk's whole frames.
struct WavData {
  PcmFormat format;
  std::string pcm;

  std::uint64_t frames() const;
  double duration() const;  // seconds
};

// Reads a WAV file. Nothing, with `error` set, when the file is missing or unreadable, is
// not RIFF/WAVE, lacks a "fmt " or "data" chunk, or holds samples that are not linear PCM
// (8, 16, 24 or 32-bit integers, 32 or 64-bit floats). A "data" chunk that claims more
// than the file holds (a recording cut short) gives the whole frames that are there.
std::optional<WavData> readWavFile(const std::string& path, std::string* error = nullptr);
std::optional<WavData> parseWav(std::string_view bytes, std::string* error = nullptr);

// The 44-byte header of a canonical WAV file of 16-bit integer samples.
std::string wavHeader(int sampleRate, int channels, std::uint32_t dataBytes);

// Converts interleaved samples of one format into 16-bit interleaved samples at another rate
// and channel count (mono takes the mean of the channels; more channels repeat the last
// one; rates by linear interpolation). Feed it chunk by chunk; `finish` gives the tail.
class PcmConverter {
 public:
  PcmConverter(const PcmFormat& from, int toRate, int toChannels);
  void convert(std::string_view pcm, std::vector<std::int16_t>& out);
  void finish(std::vector<std::int16_t>& out);

 private:
  void emit(const float* a, const float* b, double frac, std::vector<std::int16_t>& out) const;

  PcmFormat from_;
  int toChannels_;
  double step_;                // input frames per output frame
  double pos_ = 0;             // next output position, in input frames from the chunk's start
  std::vector<float> prev_;    // the last frame of the previous chunk (position -1)
  bool havePrev_ = false;
};

// Writes a WAV file of 16-bit samples as they arrive; `finish` sets the sizes in the header.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or empties) the file and writes a header for no samples.
  bool open(const std::string& path, int sampleRate, int channels, std::string* error);
  bool append(const std::int16_t* samples, std::size_t count);
  // Completes the header and closes the file. False when any write failed.
  bool finish();
  bool isOpen() const { return file_ != nullptr; }
  std::uint64_t framesWritten() const { return dataBytes_ / (2 * static_cast<std::uint64_t>(channels_)); }

 private:
  std::FILE* file_ = nullptr;
  int sampleRate_ = 0;
  int channels_ = 1;
  std::uint64_t dataBytes_ = 0;
  bool failed_ = false;
};

}  // namespace platform::media

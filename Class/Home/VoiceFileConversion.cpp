#include "Home/VoiceFileConversion.h"

#include <cstdint>
#include <cstring>

#include <sys/types.h>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include "platform/foundation/owner_only_file.h"

namespace {

constexpr char kAmrMagic[] = "#!AMR\n";
constexpr int kAmrMagicBytes = 6;
constexpr int kPcmFrameBytes = voice::kPcmFrameSamples * 2;
// The widest input layout read: two channels of 16 bits.
constexpr int kMaxRawFrameBytes = voice::kPcmFrameSamples * 2 * 2;

void putLE32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

void putLE16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

std::uint32_t getLE32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool supportedLayout(int channels, int bitsPerSample) {
  return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16);
}

// Leaves `fp` at the first sample of the "data" chunk of a RIFF/WAVE file and reports the
// chunk's size. Chunks before it (fmt, LIST, fact, ...) are stepped over by their sizes,
// with the pad byte that follows a chunk of odd size.
bool seekToDataChunk(FILE* fp, std::uint32_t* dataSize) {
  unsigned char head[12];
  if (std::fseek(fp, 0, SEEK_SET) != 0 || std::fread(head, 1, 12, fp) != 12) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  for (;;) {
    unsigned char chunk[8];
    if (std::fread(chunk, 1, 8, fp) != 8) return false;
    const std::uint32_t size = getLE32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      *dataSize = size;
      return true;
    }
    const off_t skip = static_cast<off_t>(size) + (size & 1u);
    if (fseeko(fp, skip, SEEK_CUR) != 0) return false;
  }
}

// Closes a file written to; false when anything written could not be flushed.
bool closeWritten(FILE* fp) {
  const bool clean = std::ferror(fp) == 0;
  return std::fclose(fp) == 0 && clean;
}

}  // namespace

namespace voice {

int amrFrameSize(int frameType) {
  // Speech bits per 20 ms frame at 4.75, 5.15, 5.90, 6.70, 7.40, 7.95, 10.2 and
  // 12.2 kbit/s, rounded up to whole bytes, plus the header byte.
  static constexpr int kSizes[8] = {13, 14, 16, 18, 20, 21, 27, 32};
  return frameType >= 0 && frameType < 8 ? kSizes[frameType] : 0;
}

}  // namespace voice

bool writeWavHeader(FILE* fp, int frames) {
  const std::uint32_t dataSize = static_cast<std::uint32_t>(frames) * kPcmFrameBytes;
  unsigned char h[voice::kWavHeaderBytes] = {};
  std::memcpy(h, "RIFF", 4);
  putLE32(h + 4, dataSize + 40);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  putLE32(h + 16, 20);     // fmt chunk size: the four zero bytes at 36 belong to it
  putLE16(h + 20, 1);      // PCM
  putLE16(h + 22, 1);      // mono
  putLE32(h + 24, 8000);   // samples per second
  putLE32(h + 28, 16000);  // bytes per second
  putLE16(h + 32, 2);      // block align
  putLE16(h + 34, 16);     // bits per sample
  std::memcpy(h + 40, "data", 4);
  putLE32(h + 44, dataSize);
  return std::fwrite(h, 1, sizeof h, fp) == sizeof h;
}

int readFirstAmrFrame(FILE* fp, unsigned char* frame, int* frameSize, unsigned char* header) {
  const int c = std::fgetc(fp);
  *header = c == EOF ? 0 : static_cast<unsigned char>(c);
  *frameSize = voice::amrFrameSize((*header >> 3) & 0x0F);
  frame[0] = *header;
  if (c == EOF || *frameSize == 0) return 0;
  const auto rest = static_cast<std::size_t>(*frameSize - 1);
  return std::fread(frame + 1, 1, rest, fp) == rest ? 1 : 0;
}

int readNextAmrFrame(FILE* fp, unsigned char* frame, int frameSize, unsigned char header) {
  if (frameSize < 1 || frameSize > voice::kMaxAmrFrameBytes) return 0;
  for (;;) {
    const int c = std::fgetc(fp);
    if (c == EOF) return 0;
    if (static_cast<unsigned char>(c) == header) break;
  }
  frame[0] = header;
  const auto rest = static_cast<std::size_t>(frameSize - 1);
  return std::fread(frame + 1, 1, rest, fp) == rest ? 1 : 0;
}

int readPcmFrame(short* samples, FILE* fp, int channels, int bitsPerSample) {
  if (!supportedLayout(channels, bitsPerSample)) return 0;
  const int bytesPerSample = bitsPerSample / 8;
  const int items = voice::kPcmFrameSamples * channels;
  const auto frameBytes = static_cast<std::size_t>(items * bytesPerSample);
  unsigned char raw[kMaxRawFrameBytes];
  if (std::fread(raw, 1, frameBytes, fp) != frameBytes) return 0;
  for (int i = 0; i < voice::kPcmFrameSamples; ++i) {
    int sum = 0;
    for (int ch = 0; ch < channels; ++ch) {
      const unsigned char* p = raw + (i * channels + ch) * bytesPerSample;
      // 8-bit PCM is unsigned around 128; 16-bit is signed little-endian.
      sum += bytesPerSample == 1 ? (p[0] - 128) * 256 : static_cast<std::int16_t>(p[0] | p[1] << 8);
    }
    samples[i] = static_cast<short>(sum / channels);
  }
  return items;
}

int convertWavFileToAmr(const char* wavPath, const char* amrPath, int channels, int bitsPerSample) {
  if (!supportedLayout(channels, bitsPerSample)) return 0;
  FILE* wav = std::fopen(wavPath, "rb");
  if (!wav) return 0;
  FILE* amr = platform::OwnerOnlyFile::fopen(amrPath, "wb");
  if (!amr) {
    std::fclose(wav);
    return 0;
  }
  bool written = std::fwrite(kAmrMagic, 1, kAmrMagicBytes, amr) == kAmrMagicBytes;

  int frames = 0;
  std::uint32_t dataSize = 0;
  if (written && seekToDataChunk(wav, &dataSize)) {
    // A recording that was never finished may carry 0 or all ones as its data size; its
    // samples then run to the end of the file. Otherwise whatever follows the chunk (a
    // trailing LIST chunk, say) is not sound.
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(voice::kPcmFrameSamples * channels * bitsPerSample / 8);
    const bool sizeKnown = dataSize != 0 && dataSize != 0xFFFFFFFFu;
    const std::uint32_t maxFrames = sizeKnown ? dataSize / frameBytes : 0xFFFFFFFFu;

    void* encoder = Encoder_Interface_init(0);
    short samples[voice::kPcmFrameSamples];
    unsigned char frame[voice::kMaxAmrFrameBytes];
    while (static_cast<std::uint32_t>(frames) < maxFrames && readPcmFrame(samples, wav, channels, bitsPerSample) > 0) {
      const int n = Encoder_Interface_Encode(encoder, MR122, samples, frame, 0);
      if (n <= 0 || n > voice::kMaxAmrFrameBytes ||
          std::fwrite(frame, 1, static_cast<std::size_t>(n), amr) != static_cast<std::size_t>(n)) {
        written = false;
        break;
      }
      ++frames;
    }
    Encoder_Interface_exit(encoder);
  }
  std::fclose(wav);
  written = closeWritten(amr) && written;
  return written ? frames : 0;
}

int convertAmrFileToWav(const char* amrPath, const char* wavPath) {
  FILE* amr = std::fopen(amrPath, "rb");
  if (!amr) return 0;
  char magic[kAmrMagicBytes];
  if (std::fread(magic, 1, kAmrMagicBytes, amr) != kAmrMagicBytes || std::memcmp(magic, kAmrMagic, kAmrMagicBytes) != 0) {
    std::fclose(amr);
    return 0;
  }

  unsigned char frame[voice::kMaxAmrFrameBytes] = {};
  short samples[voice::kPcmFrameSamples] = {};
  unsigned char pcm[kPcmFrameBytes];
  int frameSize = 0;
  unsigned char header = 0;
  readFirstAmrFrame(amr, frame, &frameSize, &header);
  // A first frame of a type without a size (comfort noise, no data, reserved) leaves no
  // way to find the frames that follow: nothing is decoded.
  if (frameSize == 0) {
    std::fclose(amr);
    return 0;
  }

  FILE* wav = platform::OwnerOnlyFile::fopen(wavPath, "wb");
  if (!wav) {
    std::fclose(amr);
    return 0;
  }
  bool written = writeWavHeader(wav, 0);
  void* decoder = Decoder_Interface_init();
  auto decodeAndWrite = [&] {
    Decoder_Interface_Decode(decoder, frame, samples, 0);
    for (int i = 0; i < voice::kPcmFrameSamples; ++i) putLE16(pcm + 2 * i, static_cast<std::uint16_t>(samples[i]));
    written = written && std::fwrite(pcm, 1, sizeof pcm, wav) == sizeof pcm;
  };

  // The first frame is decoded even when the file ended inside it (the cleared rest of
  // the buffer stands in): a file of the magic alone gives one empty frame.
  decodeAndWrite();
  int frames = 1;
  for (;;) {
    std::memset(frame, 0, sizeof frame);
    std::memset(samples, 0, sizeof samples);
    if (!written || !readNextAmrFrame(amr, frame, frameSize, header)) break;
    decodeAndWrite();
    ++frames;
  }
  Decoder_Interface_exit(decoder);
  std::fclose(amr);

  written = written && std::fseek(wav, 0, SEEK_SET) == 0 && writeWavHeader(wav, frames);
  written = closeWritten(wav) && written;
  return written ? frames : 0;
}

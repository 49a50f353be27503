/*
 * Reads RIFF/WAVE files into a format plus the raw PCM bytes, converts PCM of any accepted layout
 * to interleaved 16-bit samples at another rate and channel count, and writes 16-bit PCM WAV files
 * as samples arrive. parseWav walks the chunks and hands the "fmt " body to readFormat, which
 * checks it; the "data" bytes stay packed and sampleAt decodes them on demand. PcmConverter keeps
 * the last frame and a fractional position between convert calls, so chunked input resamples as
 * one stream until finish(). WavWriter writes a header with a zero size at open, appends samples,
 * and rewrites the header with the real size in finish() or the destructor.
 */
#include "platform/media/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/foundation/owner_only_file.h"

namespace platform::media {

namespace {

// Little-endian reads and writes, the byte order of every RIFF field; the readers expect the
// caller to have checked that at plus the width fits inside b.
std::uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

// Sets the message when one is wanted and returns false, so callers can write return fail(...).
bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The WAVE format tags accepted: integer PCM, IEEE float, and the extensible form that carries the
// real tag in its sub-format.
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Reads the "fmt " chunk's body into `format`.
bool readFormat(std::string_view body, PcmFormat& format, std::string* error) {
  // Fields sit at fixed offsets: tag 0, channels 2, sample rate 4, block align 12, bits 14; the
  // byte rate at 8 is not read.
  if (body.size() < 16) return fail(error, "the \"fmt \" chunk is too short");
  std::uint16_t tag = le16(body, 0);
  if (tag == kFormatExtensible) {
    // The real format tag is the first two bytes of the sub-format GUID.
    if (body.size() < 40) return fail(error, "the extensible \"fmt \" chunk is too short");
    tag = le16(body, 24);
  }
  format.channels = le16(body, 2);
  // Clamped so a rate past the int range fails the range check below instead of turning negative.
  format.sampleRate = static_cast<int>(std::min<std::uint32_t>(le32(body, 4), 0x7fffffff));
  format.bitsPerSample = le16(body, 14);
  const std::uint16_t blockAlign = le16(body, 12);
  if (tag == kFormatPcm) {
    format.isFloat = false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16 && format.bitsPerSample != 24 &&
        format.bitsPerSample != 32)
      return fail(error, "unsupported PCM sample width " + std::to_string(format.bitsPerSample));
  } else if (tag == kFormatFloat) {
    format.isFloat = true;
    if (format.bitsPerSample != 32 && format.bitsPerSample != 64)
      return fail(error, "unsupported float sample width " + std::to_string(format.bitsPerSample));
  } else {
    return fail(error, "not linear PCM (format tag " + std::to_string(tag) + ")");
  }
  if (format.channels < 1 || format.channels > 8)
    return fail(error, "unsupported channel count " + std::to_string(format.channels));
  if (format.sampleRate < 1 || format.sampleRate > 768000)
    return fail(error, "unsupported sample rate " + std::to_string(format.sampleRate));
  // The block alignment must agree with the format's frame size, so every later frame count taken
  // from bytesPerFrame() lines up with the data.
  if (blockAlign != format.bytesPerFrame()) return fail(error, "the block alignment does not match the format");
  return true;
}

// Scales one sample to about -1..1: 8-bit is unsigned around 128, so 0 gives -1.0; 24-bit is
// sign-extended, so 0xFFFFFF gives -1/8388608; integer widths divide by 2 to the power of bits
// minus one. memcpy reads the 32- and 64-bit values in host byte order without needing an aligned
// pointer. Any other width gives 0, and readFormat lets none through.
float sampleAt(const PcmFormat& f, const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  switch (f.bitsPerSample) {
    case 8:
      return (static_cast<int>(u[0]) - 128) / 128.0f;
    case 16:
      return static_cast<std::int16_t>(u[0] | u[1] << 8) / 32768.0f;
    case 24: {
      std::int32_t v = u[0] | u[1] << 8 | u[2] << 16;
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v / 8388608.0);
    }
    case 32:
      if (f.isFloat) {
        float v;
        std::memcpy(&v, p, 4);
        return v;
      } else {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v / 2147483648.0);
      }
    case 64: {
      double v;
      std::memcpy(&v, p, 8);
      return static_cast<float>(v);
    }
  }
  return 0;
}

}  // namespace

// Whole frames only: trailing bytes short of a frame are not counted, and an unset format gives 0.
std::uint64_t WavData::frames() const {
  const int bpf = format.bytesPerFrame();
  return bpf > 0 ? pcm.size() / static_cast<std::uint64_t>(bpf) : 0;
}

double WavData::duration() const {
  return format.sampleRate > 0 ? static_cast<double>(frames()) / format.sampleRate : 0.0;
}

// Walks the chunks after the 12-byte RIFF header, skipping any it does not know, and returns at
// the first "data" chunk, so chunks after it are never read. The loop stops once fewer than 8
// bytes remain for a chunk header.
std::optional<WavData> parseWav(std::string_view bytes, std::string* error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    fail(error, "not a RIFF/WAVE file");
    return std::nullopt;
  }
  WavData wav;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint64_t size = le32(bytes, at + 4);
    const std::size_t body = at + 8;
    // Bytes after this chunk's header; body never passes bytes.size() because the loop has checked
    // at + 8.
    const std::size_t available = bytes.size() - body;
    if (id == "fmt ") {
      if (size > available) {
        fail(error, "the \"fmt \" chunk is cut short");
        return std::nullopt;
      }
      if (!readFormat(bytes.substr(body, size), wav.format, error)) return std::nullopt;
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        fail(error, "the \"data\" chunk comes before the \"fmt \" chunk");
        return std::nullopt;
      }
      // A writer that never finished leaves a size larger than the file: take what is there.
      std::uint64_t n = std::min<std::uint64_t>(size, available);
      // Cut to whole frames: a size of 1000 with 998 bytes left and 4-byte frames keeps 996.
      n -= n % static_cast<std::uint64_t>(wav.format.bytesPerFrame());
      wav.pcm.assign(bytes.substr(body, n));
      return wav;
    }
    // An odd size skips one pad byte, so the chunk after a 7-byte body starts 8 bytes after that
    // body.
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  fail(error, haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
  return std::nullopt;
}

// The whole file is read into memory before parsing; bad() separates a read error from the normal
// end of the file, and a parse error gets the path in front.
std::optional<WavData> readWavFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail(error, "cannot open " + path);
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    fail(error, "cannot read " + path);
    return std::nullopt;
  }
  const std::string all = bytes.str();
  std::string why;
  auto wav = parseWav(all, &why);
  if (!wav) fail(error, path + ": " + why);
  return wav;
}

// The 44-byte header of a 16-bit integer PCM file; the RIFF size is 36 plus the data, which is the
// file size minus 8. For 16000 Hz mono the byte rate is 32000 and the block align 2.
std::string wavHeader(int sampleRate, int channels, std::uint32_t dataBytes) {
  std::string h;
  h.reserve(44);
  h += "RIFF";
  put32(h, 36 + dataBytes);
  h += "WAVEfmt ";
  put32(h, 16);
  put16(h, kFormatPcm);
  put16(h, static_cast<std::uint16_t>(channels));
  put32(h, static_cast<std::uint32_t>(sampleRate));
  put32(h, static_cast<std::uint32_t>(sampleRate * channels * 2));
  put16(h, static_cast<std::uint16_t>(channels * 2));
  put16(h, 16);
  h += "data";
  put32(h, dataBytes);
  return h;
}

// --- PcmConverter ---

PcmConverter::PcmConverter(const PcmFormat& from, int toRate, int toChannels)
    : from_(from),
      toChannels_(toChannels),
      step_(static_cast<double>(from.sampleRate) / toRate),
      prev_(static_cast<std::size_t>(toChannels), 0.0f) {}

void PcmConverter::emit(const float* a, const float* b, double frac, std::vector<std::int16_t>& out) const {
  for (int c = 0; c < toChannels_; ++c) {
    // frac == 0 keeps a sample exactly, so same-rate 16-bit input comes out bit for bit.
    const double v = frac == 0 ? a[c] : a[c] + (b[c] - a[c]) * frac;
    out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(v * 32768.0), -32768L, 32767L)));
  }
}

// pos_ is the read position in this chunk's frames and step_ is source frames per output frame
// (48000 to 16000 gives 3); a position in -1..0 reads from prev_, the previous chunk's last frame.
// With n = 4 and step 1.5, outputs come from 0 and 1.5; 3.0 stops the loop since frame 4 has not
// arrived, pos_ becomes -1, and the next chunk begins with prev_ exactly.
void PcmConverter::convert(std::string_view pcm, std::vector<std::int16_t>& out) {
  const int bpf = from_.bytesPerFrame();
  const int width = from_.bitsPerSample / 8;
  const std::size_t n = bpf > 0 ? pcm.size() / static_cast<std::size_t>(bpf) : 0;
  if (n == 0) return;
  // The chunk's frames with the output's channels, as floats.
  std::vector<float> frames(n * static_cast<std::size_t>(toChannels_));
  for (std::size_t i = 0; i < n; ++i) {
    const char* frame = pcm.data() + i * static_cast<std::size_t>(bpf);
    float* dst = &frames[i * static_cast<std::size_t>(toChannels_)];
    // Mono output averages every source channel; otherwise output channel c takes source channel
    // c, repeating the last source channel when there are fewer, so mono to stereo duplicates it.
    if (toChannels_ == 1) {
      double sum = 0;
      for (int c = 0; c < from_.channels; ++c) sum += sampleAt(from_, frame + c * width);
      dst[0] = static_cast<float>(sum / from_.channels);
    } else {
      for (int c = 0; c < toChannels_; ++c) dst[c] = sampleAt(from_, frame + std::min(c, from_.channels - 1) * width);
    }
  }
  // The first chunk after construction or finish() starts at position 0; prev_ is only read once a
  // chunk has filled it.
  if (!havePrev_) {
    havePrev_ = true;
    pos_ = 0;
  }
  const auto frameAt = [&](long i) -> const float* {
    return i < 0 ? prev_.data() : &frames[static_cast<std::size_t>(i) * static_cast<std::size_t>(toChannels_)];
  };
  while (true) {
    const double fl = std::floor(pos_);
    const long i = static_cast<long>(fl);
    if (i + 1 >= static_cast<long>(n)) break;
    emit(frameAt(i), frameAt(i + 1), pos_ - fl, out);
    pos_ += step_;
  }
  pos_ -= static_cast<double>(n);
  std::copy_n(frameAt(static_cast<long>(n) - 1), toChannels_, prev_.begin());
}

// Emits the positions still due between the last frame and the end, then resets so the next
// convert starts fresh: pos_ at -0.5 with step 3 gives one more frame.
void PcmConverter::finish(std::vector<std::int16_t>& out) {
  if (!havePrev_) return;
  // Positions between the last frame and the end hold the last frame.
  while (pos_ < 0) {
    emit(prev_.data(), prev_.data(), 0, out);
    pos_ += step_;
  }
  havePrev_ = false;
}

// --- WavWriter ---

WavWriter::~WavWriter() { finish(); }

// Any file already open is finished first, so a writer can be reused; the header carries a data
// size of 0 until finish() writes the real one.
bool WavWriter::open(const std::string& path, int sampleRate, int channels, std::string* error) {
  finish();
  file_ = OwnerOnlyFile::fopen(path, "wb");  // a person's voice
  if (!file_) return fail(error, "cannot create " + path + ": " + std::strerror(errno));
  sampleRate_ = sampleRate;
  channels_ = channels;
  dataBytes_ = 0;
  failed_ = false;
  const std::string header = wavHeader(sampleRate, channels, 0);
  // Flushed at once: a prepared recording is a valid (empty) WAV file on disk.
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size() || std::fflush(file_) != 0) {
    failed_ = true;
    return fail(error, "cannot write " + path);
  }
  return true;
}

// Samples are written little-endian whatever the host order; after a failed write every call
// returns false until the next open().
bool WavWriter::append(const std::int16_t* samples, std::size_t count) {
  if (!file_ || failed_) return false;
  if (count == 0) return true;
  std::string bytes;
  bytes.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) put16(bytes, static_cast<std::uint16_t>(samples[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    return false;
  }
  dataBytes_ += bytes.size();
  return true;
}

// Flushes, rewrites the header at the start with the byte count now known (cut to 32 bits), and
// closes; any failed step marks the file failed. With no file open it returns the last outcome, so
// the destructor's second call changes nothing.
bool WavWriter::finish() {
  if (!file_) return !failed_;
  const std::string header = wavHeader(sampleRate_, channels_, static_cast<std::uint32_t>(dataBytes_));
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fwrite(header.data(), 1, header.size(), file_) != header.size())
    failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace platform::media

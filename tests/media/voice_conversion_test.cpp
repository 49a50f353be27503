// WAV <-> AMR-NB conversion on files the tests make themselves: tones and noise made in
// code, wrapped in WAV files of the shapes recorders write, and AMR files made with the
// codec directly.
#include <gtest/gtest.h>
#include <opencore-amrnb/interf_enc.h>

#include <cmath>
#include <numbers>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Home/VoiceFileConversion.h"
#include "support/harness.h"

namespace {

using Samples = std::vector<std::int16_t>;
using Bytes = std::string;

constexpr int kRate = 8000;
constexpr int kFrame = 160;

Samples tone(int count, double hz = 440.0, double amplitude = 8000.0) {
  Samples s(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) s[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate)));
  return s;
}

Samples noise(int count, std::uint32_t seed = 7) {
  Samples s(static_cast<std::size_t>(count));
  for (auto& v : s) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<std::int16_t>(static_cast<int>(seed >> 16) - 32768) / 4;
  }
  return s;
}

void le16(Bytes& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void le32(Bytes& b, std::uint32_t v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}
std::uint32_t readLE32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

Bytes riffChunk(const std::string& id, const Bytes& body) {
  Bytes b = id;
  le32(b, static_cast<std::uint32_t>(body.size()));
  b += body;
  if (body.size() % 2) b += '\0';  // pad byte after a chunk of odd size
  return b;
}

struct WavShape {
  int channels = 1;
  int bits = 16;
  Bytes before = {};     // chunks between "fmt " and "data"
  Bytes after = {};      // chunks after "data"
  bool withData = true;
  bool unfinished = false;  // data size left at 0, as a recording that never ended
};

// A RIFF/WAVE file with the usual 16-byte fmt chunk. The mono samples are written in the
// shape's layout (both channels alike; 8-bit as unsigned bytes).
Bytes wav(const Samples& mono, const WavShape& shape = {}) {
  Bytes fmt;
  le16(fmt, 1);
  le16(fmt, static_cast<unsigned>(shape.channels));
  le32(fmt, kRate);
  le32(fmt, static_cast<std::uint32_t>(kRate * shape.channels * shape.bits / 8));
  le16(fmt, static_cast<unsigned>(shape.channels * shape.bits / 8));
  le16(fmt, static_cast<unsigned>(shape.bits));
  Bytes pcm;
  for (auto v : mono) {
    for (int c = 0; c < shape.channels; ++c) {
      if (shape.bits == 8) pcm += static_cast<char>((v >> 8) + 128);
      else le16(pcm, static_cast<std::uint16_t>(v));
    }
  }
  Bytes body = "WAVE" + riffChunk("fmt ", fmt) + shape.before;
  if (shape.withData) {
    Bytes data = riffChunk("data", pcm);
    if (shape.unfinished) data.replace(4, 4, Bytes(4, '\0'));
    body += data;
  }
  body += shape.after;
  Bytes file = "RIFF";
  le32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

// An AMR file of `frames` frames of a tone encoded in `mode`.
Bytes amr(int frames, Mode mode = MR122) {
  Bytes out = "#!AMR\n";
  void* enc = Encoder_Interface_init(0);
  const Samples s = tone(frames * kFrame);
  unsigned char buf[64];
  for (int f = 0; f < frames; ++f) {
    const int n = Encoder_Interface_Encode(enc, mode, s.data() + f * kFrame, buf, 0);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
  }
  Encoder_Interface_exit(enc);
  return out;
}

// Sign changes per second and root mean square of the samples of a decoded WAV.
struct Sound {
  double crossingsPerSecond = 0;
  double rms = 0;
};
Sound analyse(const Bytes& wavFile) {
  Samples s;
  for (std::size_t i = voice::kWavHeaderBytes; i + 1 < wavFile.size(); i += 2)
    s.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(wavFile[i]) | static_cast<std::uint8_t>(wavFile[i + 1]) << 8));
  Sound r;
  int crossings = 0;
  double energy = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    energy += double(s[i]) * s[i];
    if (i && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  }
  r.crossingsPerSecond = crossings * double(kRate) / double(s.size());
  r.rms = std::sqrt(energy / double(s.size()));
  return r;
}

// The 48-byte header the decoder writes for `frames` frames, spelled out byte by byte.
Bytes expectedWavHeader(int frames) {
  Bytes h = "RIFF";
  le32(h, static_cast<std::uint32_t>(frames * 320 + 40));
  h += "WAVEfmt ";
  le32(h, 20);
  le16(h, 1);
  le16(h, 1);
  le32(h, 8000);
  le32(h, 16000);
  le16(h, 2);
  le16(h, 16);
  le32(h, 0);
  h += "data";
  le32(h, static_cast<std::uint32_t>(frames * 320));
  return h;
}

class VoiceConversion : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return h_.sandbox() + "/" + name; }
  std::string put(const std::string& name, const Bytes& bytes) const {
    std::filesystem::create_directories(h_.sandbox());
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }
  Bytes get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
  int encode(const std::string& wavName, const std::string& amrName, int channels = 1, int bits = 16) const {
    return convertWavFileToAmr(path(wavName).c_str(), path(amrName).c_str(), channels, bits);
  }
  int decode(const std::string& amrName, const std::string& wavName) const {
    return convertAmrFileToWav(path(amrName).c_str(), path(wavName).c_str());
  }

  fstest::Harness h_;
};

// Every frame written is a 12.2 kbit/s frame: 32 bytes beginning with 3C.
void expectAmrFrames(const Bytes& file, int frames) {
  ASSERT_EQ(file.size(), 6u + 32u * static_cast<std::size_t>(frames));
  EXPECT_EQ(file.substr(0, 6), "#!AMR\n");
  for (int f = 0; f < frames; ++f) ASSERT_EQ(static_cast<std::uint8_t>(file[6 + 32 * f]), 0x3C) << "frame " << f;
}

TEST_F(VoiceConversion, EncodingCountsWholeFramesOfTheDataChunk) {
  Bytes listOdd = riffChunk("LIST", Bytes("INFOIS", 5));  // odd size: a pad byte follows
  Bytes fact = riffChunk("fact", Bytes(4, '\x01'));
  const struct {
    const char* name;
    Bytes file;
    int frames;
  } cases[] = {
      {"sixty seconds", wav(tone(60 * kRate)), 3000},
      {"partial last frame", wav(noise(25 * kFrame + 77)), 25},
      {"under one frame", wav(noise(100)), 0},
      {"no samples", wav({}), 0},
      {"chunks before data", wav(tone(50 * kFrame), {.before = listOdd + fact}), 50},
      {"chunk after data", wav(tone(10 * kFrame), {.after = riffChunk("LIST", Bytes(2 * 320, 'x'))}), 10},
      {"unfinished recording", wav(noise(7 * kFrame), {.unfinished = true}), 7},
      {"no data chunk", wav(tone(20 * kFrame), {.withData = false}), 0},
      {"not a RIFF file", Bytes(20 * 320, '\x10'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put("in.wav", c.file);
    EXPECT_EQ(encode("in.wav", "out.amr"), c.frames);
    expectAmrFrames(get("out.amr"), c.frames);
  }
}

TEST_F(VoiceConversion, ChunksBeforeDataAreSkippedNotEncoded) {
  const Samples s = noise(40 * kFrame);
  put("plain.wav", wav(s));
  put("chunky.wav", wav(s, {.before = riffChunk("LIST", Bytes(33, 'L')) + riffChunk("junk", Bytes(12, 'J'))}));
  ASSERT_EQ(encode("plain.wav", "plain.amr"), 40);
  ASSERT_EQ(encode("chunky.wav", "chunky.amr"), 40);
  EXPECT_EQ(get("plain.amr"), get("chunky.amr"));
}

TEST_F(VoiceConversion, EncodingFailuresWriteNothingOrTheMagicAlone) {
  put("in.wav", wav(tone(10 * kFrame)));
  EXPECT_EQ(encode("missing.wav", "a.amr"), 0);
  EXPECT_FALSE(exists("a.amr"));
  EXPECT_EQ(encode("in.wav", "no-such-folder/b.amr"), 0);
  EXPECT_EQ(encode("in.wav", "c.amr", 3, 16), 0);
  EXPECT_EQ(encode("in.wav", "c.amr", 1, 24), 0);
  // An earlier file under the output name is replaced, not appended to.
  put("d.amr", Bytes(1000, 'z'));
  EXPECT_EQ(encode("in.wav", "d.amr"), 10);
  expectAmrFrames(get("d.amr"), 10);
}

TEST_F(VoiceConversion, OtherInputLayoutsEncodeTheSameTone) {
  const struct {
    int channels, bits;
  } layouts[] = {{1, 16}, {2, 16}, {1, 8}, {2, 8}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(testing::Message() << l.channels << " channels, " << l.bits << " bits");
    put("in.wav", wav(tone(2 * kRate), {.channels = l.channels, .bits = l.bits}));
    ASSERT_EQ(encode("in.wav", "out.amr", l.channels, l.bits), 100);
    ASSERT_EQ(decode("out.amr", "out.wav"), 100);
    const Sound s = analyse(get("out.wav"));
    EXPECT_NEAR(s.crossingsPerSecond, 880, 45);
    EXPECT_GT(s.rms, 3000);
  }
}

TEST_F(VoiceConversion, DecodingWritesOneWavFramePerAmrFrame) {
  // Frames of the first frame's type are found past stray bytes; a cut-off last frame is dropped.
  Bytes stray = amr(8);
  stray.insert(6 + 32 * 3, Bytes("\x00\x01\x02", 3));
  const Bytes eleven = amr(11);
  const struct {
    const char* name;
    Bytes file;
    int frames;
  } cases[] = {
      {"magic only", "#!AMR\n", 1},
      {"12.2 kbit/s frames", amr(40), 40},
      {"4.75 kbit/s frames", amr(30, MR475), 30},
      {"7.95 kbit/s frames", amr(12, MR795), 12},
      {"stray bytes between frames", stray, 8},
      {"cut-off last frame", eleven.substr(0, eleven.size() - 10), 10},
      {"first frame cut off", Bytes("#!AMR\n\x3C\x10\x20", 9), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put("in.amr", c.file);
    EXPECT_EQ(decode("in.amr", "out.wav"), c.frames);
    const Bytes out = get("out.wav");
    ASSERT_EQ(out.size(), 48u + 320u * static_cast<std::size_t>(c.frames));
    EXPECT_EQ(out.substr(0, 48), expectedWavHeader(c.frames));
  }
}

TEST_F(VoiceConversion, FourPointSevenFiveFramesAreReadAsThirteenBytes) {
  // If the decoder took 32-byte steps the tone would not survive: 13-byte frames decode
  // back to the same 440 Hz.
  put("in.amr", amr(100, MR475));
  ASSERT_EQ(get("in.amr").size(), 6u + 13u * 100u);
  ASSERT_EQ(decode("in.amr", "out.wav"), 100);
  EXPECT_NEAR(analyse(get("out.wav")).crossingsPerSecond, 880, 45);
}

TEST_F(VoiceConversion, DecodingRefusesWhatItCannotReadAndMakesNoWav) {
  Bytes frames = amr(3).substr(6);
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"wide-band magic", "#!AMR-WB\n" + frames},
      {"bad magic", "#!AMX\n" + frames},
      {"shorter than the magic", "#!AM"},
      {"empty", ""},
      // Frame types 8-15 have no size to step by (comfort noise, reserved, no data).
      {"comfort noise first", "#!AMR\n\x44" + Bytes(40, '\x55') + frames},
      {"type 12 first", "#!AMR\n\x64" + frames},
      {"no data first", "#!AMR\n\x7C" + frames},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path("out.wav"));
    put("in.amr", c.file);
    EXPECT_EQ(decode("in.amr", "out.wav"), 0);
    EXPECT_FALSE(exists("out.wav"));
  }
  EXPECT_EQ(decode("missing.amr", "out.wav"), 0);
  EXPECT_FALSE(exists("out.wav"));
  put("in.amr", amr(3));
  EXPECT_EQ(decode("in.amr", "no-such-folder/out.wav"), 0);
}

TEST_F(VoiceConversion, SixtySecondsRoundTrip) {
  put("rec.wav", wav(tone(60 * kRate)));
  ASSERT_EQ(encode("rec.wav", "rec.amr"), 3000);
  EXPECT_EQ(get("rec.amr").size(), 96006u);
  ASSERT_EQ(decode("rec.amr", "play.wav"), 3000);
  const Bytes played = get("play.wav");
  EXPECT_EQ(played.size(), 48u + 960000u);
  EXPECT_EQ(readLE32(played, 4), 960040u);
  EXPECT_EQ(readLE32(played, 44), 960000u);
  const Sound s = analyse(played);
  EXPECT_NEAR(s.crossingsPerSecond, 880, 20);
  EXPECT_GT(s.rms, 0.5 * 8000 / std::sqrt(2.0));
  EXPECT_LT(s.rms, 1.5 * 8000 / std::sqrt(2.0));
  // The decoded file, with its 20-byte fmt chunk, is itself a WAV the encoder reads.
  EXPECT_EQ(encode("play.wav", "again.amr"), 3000);
}

}  // namespace

#pragma once
// What the fed microphone hears in the voice tests.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/sandbox.h"
#include "platform/media/wav.h"

namespace fstest {

// `seconds` of a voice-like tone at 8000 Hz, mono, as `name` in the sandbox's tmp folder.
inline std::string writeVoiceWav(const std::string& name, double seconds) {
  const std::string path = platform::Sandbox::join(platform::Sandbox::tmp(), name);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 8000));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.15));
  platform::media::WavWriter writer;
  EXPECT_TRUE(writer.open(path, 8000, 1, nullptr));
  writer.append(samples.data(), samples.size());
  EXPECT_TRUE(writer.finish());
  return path;
}

}  // namespace fstest

// The signing cost of every request: MD5 of the URL-encoded JSON parameters (the session
// code appended), on a 4 KiB parameter text with Chinese texts and reserved characters.
// The client's path (Utility::encodeURL, Utility::md5, as Manager signs) runs beside a peer
// written plainly here: a C percent-encoder into one buffer and OpenSSL's MD5. Goal: the
// client within 1.2 times the peer.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/Utility.h"
#include "support/end_of_main.h"

namespace {

const std::string kSessionCode = "0123456789abcdef0123456789abcdef";

// Valid JSON of exactly 4096 bytes: records up to the limit, then a filler text.
std::string parameters4KiB() {
  nlohmann::json data = {{"companyId", "1024"}, {"userId", "77"}, {"type", "text"}, {"records", nlohmann::json::array()}};
  for (int i = 0;; ++i) {
    nlohmann::json next = data;
    next["records"].push_back({{"id", i}, {"content", "今天拜访客户 & 签约 (第" + std::to_string(i) + "次) 100% ok?"},
                               {"latitude", "31.230416"}, {"longitude", "121.473701"}});
    if (next.dump().size() + 12 > 4096) break;
    data = std::move(next);
  }
  data["note"] = "";
  data["note"] = std::string(4096 - data.dump().size(), 'x');
  return data.dump();
}

// The peer: RFC 3986 escaping (A-Z a-z 0-9 - . _ ~ stay) into a buffer, the code after
// it, MD5, 32 hex digits.
void plainSignature(const char* text, size_t n, const char* code, size_t codeLength, char* out, char* buffer) {
  static const char hex[] = "0123456789ABCDEF";
  char* p = buffer;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      *p++ = static_cast<char>(c);
    } else {
      *p++ = '%';
      *p++ = hex[c >> 4];
      *p++ = hex[c & 15];
    }
  }
  for (size_t i = 0; i < codeLength; ++i) *p++ = code[i];
  unsigned char digest[16];
  unsigned int length = 0;
  EVP_Digest(buffer, static_cast<size_t>(p - buffer), digest, &length, EVP_md5(), nullptr);
  for (unsigned int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
}

double g_clientNs = 0, g_peerNs = 0;

void report() {
  if (g_clientNs <= 0 || g_peerNs <= 0) return;
  std::printf("signing a 4 KiB request: client %.2f us, plain C + OpenSSL MD5 %.2f us, ratio %.2f (goal 1.2)\n",
              g_clientNs / 1000, g_peerNs / 1000, g_clientNs / g_peerNs);
}

void BM_RequestSignature(benchmark::State& state) {
  const std::string text = parameters4KiB();
  for (auto _ : state) {
    auto token = Utility::md5(Utility::encodeURL(text) + kSessionCode);
    benchmark::DoNotOptimize(token);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_PlainCSignature(benchmark::State& state) {
  const std::string text = parameters4KiB();
  std::vector<char> buffer(text.size() * 3 + kSessionCode.size());
  char token[33];
  for (auto _ : state) {
    plainSignature(text.data(), text.size(), kSessionCode.data(), kSessionCode.size(), token, buffer.data());
    benchmark::DoNotOptimize(token);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// Both tokens agree, so the peer does the same work.
bool sameToken() {
  const std::string text = parameters4KiB();
  std::vector<char> buffer(text.size() * 3 + kSessionCode.size());
  char token[33];
  plainSignature(text.data(), text.size(), kSessionCode.data(), kSessionCode.size(), token, buffer.data());
  return Utility::md5(Utility::encodeURL(text) + kSessionCode) == token;
}

// Interleaved runs of both, timed by wall clock, for the ratio.
void BM_SigningRatio(benchmark::State& state) {
  if (!sameToken()) {
    state.SkipWithError("the peer's token differs from the client's");
    return;
  }
  const std::string text = parameters4KiB();
  std::vector<char> buffer(text.size() * 3 + kSessionCode.size());
  char token[33];
  constexpr int kRounds = 2000;
  double client = 0, peer = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(Utility::md5(Utility::encodeURL(text) + kSessionCode));
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      plainSignature(text.data(), text.size(), kSessionCode.data(), kSessionCode.size(), token, buffer.data());
      benchmark::DoNotOptimize(token);
    }
    auto t2 = std::chrono::steady_clock::now();
    client += std::chrono::duration<double, std::nano>(t1 - t0).count() / kRounds;
    peer += std::chrono::duration<double, std::nano>(t2 - t1).count() / kRounds;
  }
  const double n = static_cast<double>(state.iterations());
  g_clientNs = client / n;
  g_peerNs = peer / n;
  state.counters["client_us"] = g_clientNs / 1000;
  state.counters["peer_us"] = g_peerNs / 1000;
  state.counters["ratio"] = g_clientNs / g_peerNs;
  state.counters["goal_ratio"] = 1.2;
}

BENCHMARK(BM_RequestSignature)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCSignature)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SigningRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  fstest::EndOfMain end;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  report();
  return 0;
}

// A shared file of 100 MB fetched over loopback from the stand-in server (in a child
// process), its first answer broken off half-way, then resumed: through FileDownload into
// the shared-file cache under its cache name (If-Range with the validator), beside a bare
// libcurl fetch making the same two requests in the same run. Prints the ratio (goal:
// under 1.5x) and the main thread's longest loop turn while FileDownload writes the file
// on it (goal: under 4 ms; processor time of the turn, so the wait for the socket is not
// counted).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/LocalFileManager.h"
#include "bench_support.h"
#include "platform/foundation/main_loop.h"
#include "platform/net/file_download.h"
#include "server/server.h"
#include "server_child.h"
#include "support/end_of_main.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = 100u << 20;
constexpr const char* kPath = "files/bench-share-100mb.bin";
constexpr const char* kTag = "\"bench-share-1\"";

// Serves the file; every answer that is not a range is broken off half-way, as a
// connection lost in the middle of a download.
void serveCutFile(standin::Server& server) {
  auto bytes = std::make_shared<std::string>(kFileBytes, '\0');
  for (std::size_t i = 0; i < bytes->size(); ++i) (*bytes)[i] = static_cast<char>((i * 31 + i / 4093) & 0xff);
  server.routes().add(kPath, standin::Access::Open, [bytes](standin::Context& ctx) {
    standin::Reply r;
    r.contentType = "application/octet-stream";
    r.headers = {{"Accept-Ranges", "bytes"}, {"ETag", kTag}};
    r.body = *bytes;
    const bool sameVersion = ctx.request.ifRange.empty() || ctx.request.ifRange == kTag;
    if (ctx.request.range.empty() || !sameVersion) r.cutAfter = r.body.size() / 2;
    else r.status = 206;
    return r;
  });
}

struct Figures {
  double clientMs = 0, curlMs = 0, longestTurnMs = 0;
  int clientRuns = 0, curlRuns = 0;
  long turns = 0, turnsOver4 = 0;
} figures;

std::size_t onCurlWrite(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// The same two requests with libcurl alone: the whole file until the connection breaks,
// then the rest with Range and If-Range, appended, and the file moved into place.
bool bareCurlFetch(const std::string& url, const std::string& partial, const std::string& destination) {
  CURL* easy = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, (std::string("If-Range: ") + kTag).c_str());
  bool whole = false;
  for (int attempt = 0; attempt < 2 && !whole; ++attempt) {
    FILE* out = std::fopen(partial.c_str(), attempt == 0 ? "wb" : "ab");
    if (!out) break;
    const auto have = static_cast<curl_off_t>(std::ftell(out));
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onCurlWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, out);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, have);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, have > 0 ? headers : nullptr);
    whole = curl_easy_perform(easy) == CURLE_OK;
    std::fclose(out);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  std::error_code ec;
  if (whole) fs::rename(partial, destination, ec);
  return whole && !ec && fs::file_size(destination, ec) == kFileBytes;
}

void removeFiles(const std::string& destination, const std::string& partial) {
  std::error_code ec;
  fs::remove(destination, ec);
  fs::remove(partial, ec);
  fs::remove(partial + ".validator", ec);
}

void BM_ShareFileResumedFileDownload(benchmark::State& state) {
  fstest::Harness h;
  fsbench::ServerChild server(serveCutFile);
  const std::string url = server.baseURL() + kPath;
  const std::string name = LocalFileManager::cacheNameForURL(url).value_or("bench.bin");
  const std::string destination = LocalFileManager::manager()->pathForShareresource(name);
  const std::string partial = LocalFileManager::manager()->tempPathForFile(name);
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    removeFiles(destination, partial);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    platform::net::FileDownload d(url, destination);
    d.setTemporaryPath(partial);
    int ended = 0;
    bool finished = false;
    d.setFinishHandler([&] {
      ++ended;
      finished = true;
    });
    d.setFailureHandler([&](const platform::net::DownloadError&) { ++ended; });
    d.setProgressHandler([](std::int64_t, std::int64_t) {});
    d.start();
    const auto end = t0 + std::chrono::seconds(120);
    int started = 1;
    while (!finished && std::chrono::steady_clock::now() < end) {
      if (ended == started && started < 2) {
        ++started;
        d.start();  // the rest, after the break
      }
      const double c0 = fsbench::threadMs();
      platform::MainLoop::main().waitForWork(0.01);
      const double turn = fsbench::threadMs() - c0;
      longest = std::max(longest, turn);
      ++figures.turns;
      if (turn > 4) ++figures.turnsOver4;
    }
    if (!finished || !d.resumed() || fs::file_size(destination) != kFileBytes) {
      state.SkipWithError("the file did not arrive whole through a resume");
      break;
    }
    figures.clientMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++figures.clientRuns;
  }
  figures.longestTurnMs = longest;
  state.counters["longest_turn_cpu_ms"] = longest;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileBytes));
  removeFiles(destination, partial);
  platform::net::FileDownload::closeIdleConnections();
}
BENCHMARK(BM_ShareFileResumedFileDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ShareFileResumedBareCurl(benchmark::State& state) {
  fstest::Harness h;
  fsbench::ServerChild server(serveCutFile);
  const std::string url = server.baseURL() + kPath;
  const std::string destination = LocalFileManager::manager()->pathForShareresource("bare.bin");
  const std::string partial = LocalFileManager::manager()->tempPathForFile("bare.bin");
  for (auto _ : state) {
    state.PauseTiming();
    removeFiles(destination, partial);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    if (!bareCurlFetch(url, partial, destination)) {
      state.SkipWithError("the bare fetch failed");
      break;
    }
    figures.curlMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++figures.curlRuns;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileBytes));
  removeFiles(destination, partial);
}
BENCHMARK(BM_ShareFileResumedBareCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  fstest::EndOfMain end;
  benchmark::Initialize(&argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (figures.clientRuns && figures.curlRuns) {
    const double client = figures.clientMs / figures.clientRuns, bare = figures.curlMs / figures.curlRuns;
    std::printf("100 MB shared file, cut half-way and resumed: FileDownload %.0f ms, bare libcurl %.0f ms, ratio %.2fx "
                "(goal under 1.5x)\n",
                client, bare, client / bare);
  }
  if (figures.clientRuns)
    std::printf("longest main-loop turn while the file was written: %.2f ms of processor time (goal under 4 ms); "
                "%ld of %ld turns over 4 ms\n",
                figures.longestTurnMs, figures.turnsOver4, figures.turns);
  curl_global_cleanup();
  return 0;
}

// Fills a folder with made-up pictures and clips for trying the capture path without a
// camera: fieldstaff-sample-media <folder>. Files already there are kept.
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/media/picture_file.h"
#include "platform/media/video.h"

// Creates the given folder and writes five sample pictures and three sample clips into it through
// the platform media writers, leaving any existing file name untouched. Each failed write prints
// its path and error to stderr and is counted; the exit code is 2 for a wrong argument count, 1 if
// any write failed, otherwise 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // The error_code overload keeps a failure here from throwing, and ec is never checked.
  std::filesystem::create_directories(dir, ec);
  // Sizes cover landscape, portrait and square shapes, such as 3264x2448 and its swap 2448x3264.
  const struct {
    const char* name;
    int w, h;
  } pictures[] = {{"IMG_0001.jpg", 3264, 2448}, {"IMG_0002.jpg", 2448, 3264}, {"IMG_0003.jpg", 1600, 1200},
                  {"IMG_0004.jpg", 1200, 1200}, {"IMG_0005.jpg", 640, 960}};
  const struct {
    const char* name;
    double seconds;
  } clips[] = {{"MOV_0001.mov", 3}, {"MOV_0002.mov", 6}, {"MOV_0003.mov", 12}};
  int failures = 0;
  for (const auto& p : pictures) {
    const auto path = (dir / p.name).string();
    // Skipping existing paths lets repeated runs fill only the gaps.
    if (std::filesystem::exists(path)) continue;
    std::string error;
    if (!platform::media::writeSamplePicture(path, p.w, p.h, &error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      ++failures;
    }
  }
  for (const auto& c : clips) {
    const auto path = (dir / c.name).string();
    if (std::filesystem::exists(path)) continue;
    std::string error;
    // Every clip shares the 960x540 size and the 30 argument, and only the duration varies.
    if (!platform::media::writeSampleClip(path, c.seconds, 960, 540, 30, true, &error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}

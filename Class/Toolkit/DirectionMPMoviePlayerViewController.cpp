#include "Toolkit/DirectionMPMoviePlayerViewController.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "Core/LocalFileManager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/graphics/image.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;
namespace fs = std::filesystem;

// The player's pictures, in points.
namespace PlayerLook {
// Tiled behind the movie where it does not cover the screen.
constexpr const char* kPattern = "movie_pattern";
// The view is turned this far (clockwise) into the portrait window.
constexpr double kTurn = std::numbers::pi / 2;
}  // namespace PlayerLook

namespace {

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool hasControlOrSpace(const std::string& s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f) return true;
  return false;
}

// True when `path`, resolved, names a regular file below `root`, resolved.
bool isFileInside(const std::string& path, const std::string& root) {
  std::error_code ec;
  const fs::path rootPath = fs::weakly_canonical(root, ec);
  if (ec || rootPath.empty()) return false;
  const fs::path file = fs::weakly_canonical(path, ec);
  if (ec || !fs::is_regular_file(file, ec)) return false;
  const fs::path rel = file.lexically_relative(rootPath);
  return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

}  // namespace

DirectionMPMoviePlayerViewController::DirectionMPMoviePlayerViewController(std::string content)
    : MoviePlayerViewController(std::move(content)) {}

std::shared_ptr<DirectionMPMoviePlayerViewController> DirectionMPMoviePlayerViewController::initWithContentURL(
    const std::string& content) {
  return std::make_shared<DirectionMPMoviePlayerViewController>(content);
}

std::optional<std::string> DirectionMPMoviePlayerViewController::playableSource(const std::string& address) {
  if (address.empty() || hasControlOrSpace(address)) return std::nullopt;
  for (const char* scheme : {"http://", "https://"}) {
    if (!startsWithNoCase(address, scheme)) continue;
    const std::string rest = address.substr(std::string(scheme).size());
    const std::string host = rest.substr(0, rest.find_first_of("/?#"));
    // A host, not only a user or a port.
    if (host.empty() || host.front() == '@' || host.front() == ':' || host.back() == '@') return std::nullopt;
    return address;
  }
  std::string path = address;
  if (startsWithNoCase(address, "file://")) {
    path = address.substr(7);
    // "file://localhost/..." names the same file as "file:///...".
    if (startsWithNoCase(path, "localhost/")) path = path.substr(9);
    if (path.find('%') != std::string::npos) return std::nullopt;  // no escapes to hide ".." behind
  }
  if (path.empty() || path.front() != '/') return std::nullopt;
  if (!isFileInside(path, LocalFileManager::manager()->libCachePath())) return std::nullopt;
  return path;
}

bool DirectionMPMoviePlayerViewController::playFullScreen(ViewController& presenter, const std::string& address,
                                                          platform::media::MovieScalingMode mode) {
  const auto source = playableSource(address);
  if (!source) {
    Log::error("video not played: an address that is neither http(s) nor a file of the caches");
    return false;
  }
  NotificationCenter::defaultCenter().post(kStartNotification);
  auto player = initWithContentURL(*source);
  player->setScalingMode(mode);
  presenter.presentViewController(player, true);
  return true;
}

bool DirectionMPMoviePlayerViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
  return platform::ui::isLandscape(orientation);
}

void DirectionMPMoviePlayerViewController::loadView() {
  // Landscape-shaped and turned into the portrait screen; a presentation moves only its
  // centre (a turned view keeps its size).
  const Size screen = Device::current().screenSize();
  auto v = std::make_shared<View>(
      Rect{(screen.width - screen.height) / 2, (screen.height - screen.width) / 2, screen.height, screen.width});
  v->setTransform(AffineTransform::rotation(PlayerLook::kTurn));
  setView(v);
}

void DirectionMPMoviePlayerViewController::viewDidLoad() {
  MoviePlayerViewController::viewDidLoad();
  view()->setBackgroundPattern(Image::named(PlayerLook::kPattern));
  // The platform's full-screen player leaves when its movie has played to the end.
  setFinishedHandler([weak = weakAs<DirectionMPMoviePlayerViewController>()] {
    if (auto self = weak.lock(); self && self->presentingViewController()) self->dismissViewControllerAnimated(true);
  });
}

void DirectionMPMoviePlayerViewController::viewWillAppear(bool animated) {
  MoviePlayerViewController::viewWillAppear(animated);
  // The portrait status strip would cut across the turned movie.
  statusBarWasHidden_ = Application::sharedApplication().isStatusBarHidden();
  Application::sharedApplication().setStatusBarHidden(true);
}

void DirectionMPMoviePlayerViewController::viewDidDisappear(bool animated) {
  MoviePlayerViewController::viewDidDisappear(animated);
  Application::sharedApplication().setStatusBarHidden(statusBarWasHidden_);
  NotificationCenter::defaultCenter().post(kFinishedNotification);
}

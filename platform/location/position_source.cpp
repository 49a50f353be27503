#include "platform/location/position_source.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/module.h"
#include "platform/foundation/resettable.h"
#include "platform/location/nmea.h"
#include "platform/location/positioning_module.h"

namespace platform::location {

namespace {

struct SharedState {
  std::string nmeaOverride;
  std::shared_ptr<PositionSource> shared;
  std::string sharedTrack;  // the track the shared source was made for ("" = the machine's)
};

SharedState& state() {
  static SharedState* s = [] {
    auto* st = new SharedState();
    Resettable::add([] {
      auto& me = state();
      me.nmeaOverride.clear();
      me.shared.reset();
      me.sharedTrack.clear();
    });
    return st;
  }();
  return *s;
}

// Replays an NMEA track on the main loop's clock, so that virtual time in tests yields the
// same fixes at the same moments every run.
class NmeaReplaySource final : public PositionSource {
 public:
  explicit NmeaReplaySource(std::string path) : path_(std::move(path)) {}

 protected:
  void startUpdates() override {
    if (!loaded_) load();
    if (track_.empty()) {
      const LocationError error{LocationErrorCode::LocationUnknown, loadError_};
      timer_ = MainLoop::main().after(0, weak_from_this(), [this, error] { reportError(error); });
      return;
    }
    ++generation_;
    const double now = Clock::monotonic();
    if (!origin_) origin_ = now;
    const double elapsed = now - *origin_;
    // The fix the track stands at now (the first one at the very start).
    std::size_t current = 0;
    while (current + 1 < track_.size() && track_[current + 1].offset <= elapsed) ++current;
    deliverAt(current, 0);
  }

  void stopUpdates() override {
    ++generation_;
    timer_.cancel();
  }

 private:
  void load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
      loadError_ = "cannot read the position track " + path_;
      return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    track_ = parseNmeaTrack(text.str());
    loaded_ = true;
    if (track_.empty()) loadError_ = "the position track " + path_ + " holds no fix";
  }

  void deliverAt(std::size_t index, double delay) {
    timer_ = MainLoop::main().after(delay, weak_from_this(), [this, index, generation = generation_] {
      report(track_[index].fix);
      // A handler may have stopped (and even restarted) the replay meanwhile.
      if (generation != generation_ || index + 1 >= track_.size()) return;
      const double due = *origin_ + track_[index + 1].offset;
      deliverAt(index + 1, std::max(0.0, due - Clock::monotonic()));
    });
  }

  std::string path_;
  bool loaded_ = false;
  std::string loadError_;
  std::vector<NmeaTrackFix> track_;
  std::optional<double> origin_;  // monotonic time of the first start: the track's time zero
  Timer timer_;
  std::uint64_t generation_ = 0;  // counts starts and stops
};

// The machine's own positioning service through Qt Positioning, whose module is opened
// when the source first starts.
class SystemSource final : public PositionSource {
 protected:
  void startUpdates() override {
    if (!device_) device_ = open();
    if (!device_) {
      const LocationError error{LocationErrorCode::LocationUnknown, "no positioning service on this machine"};
      MainLoop::main().post(weak_from_this(), [this, error] { reportError(error); });
      return;
    }
    device_->startUpdates();
  }

  void stopUpdates() override {
    if (device_) device_->stopUpdates();
  }

 private:
  std::unique_ptr<SystemPositioning> open() {
    const auto& service = Module::table<const Positioning>("fieldstaff_positioning", "fieldstaff_positioning");
    if (!service) return nullptr;
    std::weak_ptr<Object> weak = weak_from_this();
    return service->openDefault(
        [weak](const PositionFix& fix) {
          MainLoop::main().post(weak, [weak, fix] {
            if (auto self = std::static_pointer_cast<SystemSource>(weak.lock())) self->report(fix);
          });
        },
        [weak](const LocationError& error) {
          MainLoop::main().post(weak, [weak, error] {
            if (auto self = std::static_pointer_cast<SystemSource>(weak.lock())) self->reportError(error);
          });
        });
  }

  std::unique_ptr<SystemPositioning> device_;
};

}  // namespace

PositionSource::~PositionSource() = default;

std::shared_ptr<PositionSource> PositionSource::shared() {
  auto& s = state();
  const std::string track = nmeaFile();
  if (!s.shared || s.sharedTrack != track) {
    s.shared = track.empty() ? makeSystem() : makeNmeaReplay(track);
    s.sharedTrack = track;
  }
  return s.shared;
}

void PositionSource::setNmeaFile(const std::string& path) { state().nmeaOverride = path; }

std::string PositionSource::nmeaFile() {
  if (!state().nmeaOverride.empty()) return state().nmeaOverride;
  const char* env = std::getenv("FIELDSTAFF_NMEA_FILE");
  return env ? std::string(env) : std::string();
}

std::shared_ptr<PositionSource> PositionSource::makeNmeaReplay(const std::string& path) {
  return std::make_shared<NmeaReplaySource>(path);
}

std::shared_ptr<PositionSource> PositionSource::makeSystem() { return std::make_shared<SystemSource>(); }

PositionSource::SubscriptionId PositionSource::subscribe(std::weak_ptr<const void> owner, UpdateHandler onUpdate,
                                                         ErrorHandler onError) {
  prune();
  const SubscriptionId id = nextId_++;
  subscriptions_.push_back({id, owner, std::move(onUpdate), std::move(onError)});
  if (!running_) {
    running_ = true;
    startUpdates();
  } else if (lastError_ || lastFix_) {
    // Running for others already: the newcomer hears at once what the others know, as it
    // would from a device that has a fix (or has failed to get one).
    MainLoop::main().post(owner, [this, id, fix = lastFix_, error = lastError_, self = weak_from_this()] {
      const auto alive = self.lock();
      if (!alive) return;
      for (const auto& s : subscriptions_) {
        if (s.id != id) continue;
        const auto sub = s;  // the handler may unsubscribe
        if (error) {
          if (sub.onError) sub.onError(*error);
        } else if (fix && sub.onUpdate) {
          sub.onUpdate(*fix);
        }
        break;
      }
    });
  }
  return id;
}

void PositionSource::unsubscribe(SubscriptionId id) {
  std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
  prune();
}

void PositionSource::prune() {
  std::erase_if(subscriptions_, [](const Subscription& s) { return s.owner.expired(); });
  if (subscriptions_.empty() && running_) {
    running_ = false;
    lastError_.reset();
    stopUpdates();
  }
}

template <class Call>
void PositionSource::notify(const Call& call) {
  // Handlers may subscribe or unsubscribe; each one still subscribed when its turn comes runs.
  const auto snapshot = subscriptions_;
  for (const auto& s : snapshot) {
    const bool still = std::any_of(subscriptions_.begin(), subscriptions_.end(),
                                   [&](const Subscription& x) { return x.id == s.id; });
    auto alive = s.owner.lock();
    if (still && alive) call(s);
  }
  prune();
}

void PositionSource::report(PositionFix fix) {
  fix.timestamp = Clock::now();
  lastFix_ = fix;
  lastError_.reset();
  notify([&](const Subscription& s) {
    if (s.onUpdate) s.onUpdate(fix);
  });
}

void PositionSource::reportError(const LocationError& error) {
  Log::error("position: " + error.message);
  lastError_ = error;
  notify([&](const Subscription& s) {
    if (s.onError) s.onError(error);
  });
}

}  // namespace platform::location

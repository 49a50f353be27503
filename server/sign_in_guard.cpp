#include "server/sign_in_guard.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace standin {

namespace {

// Records kept of each kind; past this the stale ones go, then the least recent.
constexpr std::size_t kMostRecords = 10000;

template <typename Map, typename Stale, typename Last>
void makeRoom(Map& records, Stale stale, Last last) {
  if (records.size() < kMostRecords) return;
  for (auto it = records.begin(); it != records.end();) it = stale(it->second) ? records.erase(it) : std::next(it);
  while (records.size() >= kMostRecords)
    records.erase(std::min_element(records.begin(), records.end(),
                                   [&](const auto& a, const auto& b) { return last(a.second) < last(b.second); }));
}

}  // namespace

SignInGuard::SignInGuard(Limits limits, std::function<double()> clock) : limits_(limits), clock_(std::move(clock)) {}

double SignInGuard::now() const {
  if (clock_) return clock_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool SignInGuard::locked(std::map<std::string, Failures>& records, const std::string& key, double t) {
  const auto it = records.find(key);
  if (it == records.end()) return false;
  if (t >= it->second.lockedUntil && t - it->second.last >= limits_.forgetAfter) {
    records.erase(it);
    return false;
  }
  return t < it->second.lockedUntil;
}

void SignInGuard::count(std::map<std::string, Failures>& records, const std::string& key, int threshold, double t) {
  if (!records.count(key))
    makeRoom(
        records, [&](const Failures& f) { return t >= f.lockedUntil && t - f.last >= limits_.forgetAfter; },
        [](const Failures& f) { return f.last; });
  Failures& f = records[key];
  if (f.count > 0 && t >= f.lockedUntil && t - f.last >= limits_.forgetAfter) f = Failures{};
  ++f.count;
  f.last = t;
  if (f.count >= threshold) {
    const double lock = limits_.lockSeconds * std::pow(2.0, std::min(f.count - threshold, 30));
    f.lockedUntil = t + std::min(lock, limits_.longestLock);
  }
}

bool SignInGuard::signInAllowed(const std::string& number, const std::string& address) {
  std::lock_guard lock(mutex_);
  const double t = now();
  const bool numberLocked = locked(numbers_, number, t);
  const bool addressLocked = locked(addresses_, address, t);
  return !numberLocked && !addressLocked;
}

void SignInGuard::failed(const std::string& number, const std::string& address) {
  std::lock_guard lock(mutex_);
  const double t = now();
  count(numbers_, number, limits_.failuresPerNumber, t);
  count(addresses_, address, limits_.failuresPerAddress, t);
}

void SignInGuard::succeeded(const std::string& number) {
  std::lock_guard lock(mutex_);
  numbers_.erase(number);
}

bool SignInGuard::registrationAllowed(const std::string& address) {
  std::lock_guard lock(mutex_);
  const double t = now();
  if (!registrations_.count(address))
    makeRoom(
        registrations_, [&](const std::deque<double>& d) { return d.empty() || t - d.back() >= limits_.registrationWindow; },
        [](const std::deque<double>& d) { return d.empty() ? 0.0 : d.back(); });
  auto& times = registrations_[address];
  while (!times.empty() && t - times.front() >= limits_.registrationWindow) times.pop_front();
  if (static_cast<int>(times.size()) >= limits_.registrationsPerAddress) return false;
  times.push_back(t);
  return true;
}

}  // namespace standin

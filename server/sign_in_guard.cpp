/*
 * Implements SignInGuard. beginSignIn checks three failure records (the number with the address,
 * the address alone, and the number from addresses that are not its owner's), and if none refuses
 * it marks each with one more pending attempt. The returned Attempt settles them once, as failed
 * or succeeded, and counts as failed when destroyed unsettled. A success also clears the pair's
 * count, takes those failures off the strangers' count and records the address as an owner's. One
 * mutex guards every map, and makeRoom bounds each map before a new key goes in.
 */
#include "server/sign_in_guard.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace standin {

namespace {

// Records kept of each kind; past this the stale ones go, then the least recent.
constexpr std::size_t kMostRecords = 10000;
// The addresses remembered as a number's owner's; past this the least recent goes.
constexpr std::size_t kOwnerAddresses = 16;

// Acts only when the map is already full: it first drops every stale record, then, while still
// full, erases the record with the smallest last(), scanning the whole map each time.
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

// A clock given to the constructor wins; otherwise the steady clock's seconds are used, which
// never go backwards.
double SignInGuard::now() const {
  if (clock_) return clock_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// True only when there were failures, any lock is over, and forgetAfter seconds (900 by default)
// have passed since the last one.
bool SignInGuard::forgotten(const Failures& f, double t) const {
  return f.count > 0 && t >= f.lockedUntil && t - f.last >= limits_.forgetAfter;
}

template <typename Key>
bool SignInGuard::refused(Records<Key>& records, const Key& key, int threshold, double t) {
  // With threshold 5, a count of 3 allows two attempts pending at once; a count of 5 or more
  // allows one, and only after lockedUntil.
  const auto it = records.find(key);
  if (it == records.end()) return false;
  Failures& f = it->second;
  if (forgotten(f, t)) {
    if (f.pending == 0) {
      records.erase(it);
      return false;
    }
    // A forgotten record with attempts still pending keeps its pending count but starts again with
    // no failures.
    f.count = 0;
    f.lockedUntil = 0;
  }
  // Attempts under way count as failures: no more of them than would reach the
  // threshold, and once it has been reached, one at a time between locks.
  return t < f.lockedUntil || f.pending >= std::max(1, threshold - f.count);
}

// Adds one pending attempt. Room is made only for a new key, and records with attempts pending
// rank at infinity, so they come after every idle record in the least-recent order.
template <typename Key>
void SignInGuard::pend(Records<Key>& records, const Key& key, double t) {
  // A record with attempts under way is never the one to go.
  if (!records.count(key))
    makeRoom(
        records, [&](const Failures& f) { return f.pending == 0 && forgotten(f, t); },
        [](const Failures& f) { return f.pending ? std::numeric_limits<double>::infinity() : f.last; });
  // operator[] creates a zeroed record when the key is missing.
  ++records[key].pending;
}

template <typename Key>
int SignInGuard::settle(Records<Key>& records, const Key& key, int threshold, bool failed, double t) {
  const auto it = records.find(key);
  if (it == records.end()) return 0;
  Failures& f = it->second;
  --f.pending;
  if (failed) {
    // A failure that comes after the old ones were forgotten starts a fresh count and keeps the
    // pending attempts.
    if (forgotten(f, t)) f = Failures{0, f.pending, 0, 0};
    ++f.count;
    f.last = t;
    if (f.count >= threshold) {
      // With 30 s and threshold 5, failure 5 locks for 30 s, failure 6 for 60 and failure 7 for
      // 120; failure 10 would give 960, which is capped to 900. The exponent stops at 30 so pow
      // stays bounded.
      const double lock = limits_.lockSeconds * std::pow(2.0, std::min(f.count - threshold, 30));
      f.lockedUntil = t + std::min(lock, limits_.longestLock);
    }
  }
  const int left = f.count;
  if (f.count == 0 && f.pending == 0) records.erase(it);
  return left;
}

// A linear scan of at most kOwnerAddresses entries.
bool SignInGuard::ownerAddress(const std::string& number, const std::string& address) const {
  const auto it = owners_.find(number);
  if (it == owners_.end()) return false;
  const auto& known = it->second.addresses;
  return std::find(known.begin(), known.end(), address) != known.end();
}

SignInGuard::Attempt SignInGuard::beginSignIn(const std::string& number, const std::string& address) {
  std::lock_guard lock(mutex_);
  const double t = now();
  const NumberAndAddress pair{number, address};
  // Decided once here and carried in the Attempt, so settle touches the same stranger record that
  // pend raised.
  const bool stranger = !ownerAddress(number, address);
  const bool byPair = refused(pairs_, pair, limits_.failuresPerNumberAndAddress, t);
  const bool byAddress = refused(addresses_, address, limits_.failuresPerAddress, t);
  const bool byNumber = stranger && refused(strangers_, number, limits_.strangerFailuresPerNumber, t);
  Attempt attempt;
  // All three checks run before any pend, so a refused sign-in leaves no pending count; the
  // default Attempt converts to false.
  if (byPair || byAddress || byNumber) return attempt;
  pend(pairs_, pair, t);
  pend(addresses_, address, t);
  if (stranger) pend(strangers_, number, t);
  attempt.guard_ = this;
  attempt.number_ = number;
  attempt.address_ = address;
  attempt.stranger_ = stranger;
  return attempt;
}

void SignInGuard::settle(Attempt& attempt, bool failed) {
  std::lock_guard lock(mutex_);
  const double t = now();
  const NumberAndAddress pair{attempt.number_, attempt.address_};
  settle(addresses_, attempt.address_, limits_.failuresPerAddress, failed, t);
  // own is the pair's failure count; it is still intact on success, because settle with failed
  // false leaves count unchanged.
  const int own = settle(pairs_, pair, limits_.failuresPerNumberAndAddress, failed, t);
  if (attempt.stranger_) settle(strangers_, attempt.number_, limits_.strangerFailuresPerNumber, failed, t);
  if (failed) return;
  // The address's failures for the number were its owner's own: forgotten, and no longer
  // held against strangers.
  if (const auto it = pairs_.find(pair); it != pairs_.end()) {
    it->second.count = 0;
    it->second.lockedUntil = 0;
    if (it->second.pending == 0) pairs_.erase(it);
  }
  // After three wrong passwords from a new address and then the right one, own is 3, so the
  // number's stranger count loses those 3 and keeps everyone else's.
  if (const auto it = strangers_.find(attempt.number_); attempt.stranger_ && it != strangers_.end()) {
    Failures& f = it->second;
    f.count = std::max(0, f.count - own);
    if (f.count == 0 && f.pending == 0 && t >= f.lockedUntil) strangers_.erase(it);
  }
  // Owners are never stale, so when the map is full the number signed in least recently goes.
  if (!owners_.count(attempt.number_))
    makeRoom(
        owners_, [](const Owner&) { return false; }, [](const Owner& o) { return o.last; });
  Owner& owner = owners_[attempt.number_];
  // Moving the address to the back keeps the most recent last; past 16 addresses the oldest drops
  // off.
  std::erase(owner.addresses, attempt.address_);
  owner.addresses.push_back(attempt.address_);
  if (owner.addresses.size() > kOwnerAddresses) owner.addresses.pop_front();
  owner.last = t;
}

// The moved-from Attempt loses its guard, so only one of the two ever settles.
SignInGuard::Attempt::Attempt(Attempt&& other) noexcept
    : guard_(std::exchange(other.guard_, nullptr)),
      number_(std::move(other.number_)),
      address_(std::move(other.address_)),
      stranger_(other.stranger_) {}

// An Attempt dropped unsettled, by an exception or an early return, is counted as a failure.
SignInGuard::Attempt::~Attempt() { failed(); }

// exchange makes failed and succeeded act at most once between them; any later call does nothing.
void SignInGuard::Attempt::failed() {
  if (auto* guard = std::exchange(guard_, nullptr)) guard->settle(*this, true);
}

void SignInGuard::Attempt::succeeded() {
  if (auto* guard = std::exchange(guard_, nullptr)) guard->settle(*this, false);
}

bool SignInGuard::registrationAllowed(const std::string& address) {
  std::lock_guard lock(mutex_);
  const double t = now();
  // Room is made only for a new address, first by dropping records whose last registration is a
  // whole window old.
  if (!registrations_.count(address))
    makeRoom(
        registrations_, [&](const std::deque<double>& d) { return d.empty() || t - d.back() >= limits_.registrationWindow; },
        [](const std::deque<double>& d) { return d.empty() ? 0.0 : d.back(); });
  auto& times = registrations_[address];
  while (!times.empty() && t - times.front() >= limits_.registrationWindow) times.pop_front();
  // A refused registration is not recorded, so waiting out the window always frees a slot; with
  // the defaults, an eleventh registration within the hour is refused.
  if (static_cast<int>(times.size()) >= limits_.registrationsPerAddress) return false;
  times.push_back(t);
  return true;
}

}  // namespace standin

/*
 * Keeps the session codes in a map keyed by code, each entry holding its last use time and an
 * opening serial, all under one mutex. `open` and `forSignature` drop idle entries first; `list`
 * and `count` only skip them. `forSignature` copies the live codes under the lock, hashes the data
 * once with no lock held, then takes the lock again to confirm the matching code is still present
 * and not idle before refreshing its last use.
 */
#include "server/sessions.h"

#include <algorithm>
#include <chrono>

#include "server/signing.h"

namespace standin {

namespace {

// When a person's ninth session opens, their entry with the lowest serial is erased first, so at
// most eight stay.
constexpr std::size_t kSessionsPerUser = 8;
// Hex MD5: a token of any other length matches no session, and costs no hashing.
constexpr std::size_t kTokenLength = 32;

}  // namespace

Sessions::Sessions(double idleSeconds, std::function<double()> clock)
    : idleSeconds_(idleSeconds), clock_(std::move(clock)) {}

double Sessions::now() const {
  if (clock_) return clock_();
  // A steady clock keeps wall-clock changes from ending or stretching sessions.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Sessions::endIdle() {
  const double t = now();
  std::erase_if(byCode_, [&](const auto& e) { return t - e.second.lastUsed > idleSeconds_; });
}

std::string Sessions::open(std::int64_t userId, std::int64_t companyId) {
  const std::string code = randomHex(16);
  std::lock_guard lock(mutex_);
  endIdle();
  auto oldest = byCode_.end();
  std::size_t mine = 0;
  for (auto it = byCode_.begin(); it != byCode_.end(); ++it) {
    if (it->second.session.userId != userId) continue;
    ++mine;
    if (oldest == byCode_.end() || it->second.serial < oldest->second.serial) oldest = it;
  }
  // `mine` counts only this person's entries, so `oldest` points at one of them whenever this
  // erase runs.
  if (mine >= kSessionsPerUser) byCode_.erase(oldest);
  // `++serial_` gives each new entry a larger serial than any before, so the lowest serial marks
  // the oldest open.
  byCode_[code] = Entry{Session{code, userId, companyId}, now(), ++serial_};
  return code;
}

void Sessions::close(const std::string& code) {
  std::lock_guard lock(mutex_);
  byCode_.erase(code);
}

void Sessions::closeAll() {
  std::lock_guard lock(mutex_);
  byCode_.clear();
}

std::size_t Sessions::count() const {
  return list().size();
}

std::vector<Session> Sessions::list() const {
  std::vector<const Entry*> live;
  std::lock_guard lock(mutex_);
  const double t = now();
  // Being const, `list` skips idle entries without erasing them; `count` sees the same filter.
  for (const auto& [code, e] : byCode_)
    if (t - e.lastUsed <= idleSeconds_) live.push_back(&e);
  std::sort(live.begin(), live.end(), [](const Entry* a, const Entry* b) { return a->serial < b->serial; });
  std::vector<Session> out;
  for (const Entry* e : live) out.push_back(e->session);
  return out;
}

std::optional<Session> Sessions::forSignature(std::string_view data, std::string_view token) {
  if (token.size() != kTokenLength) return std::nullopt;
  std::vector<std::string> codes;
  {
    std::lock_guard lock(mutex_);
    endIdle();
    codes.reserve(byCode_.size());
    for (const auto& [code, e] : byCode_) codes.push_back(code);
  }
  if (codes.empty()) return std::nullopt;
  const SignatureCheck check(data);
  for (const auto& code : codes) {
    if (!sameSecret(check.tokenFor(code), token)) continue;
    // It may have ended while the data was hashed.
    std::lock_guard lock(mutex_);
    auto it = byCode_.find(code);
    if (it == byCode_.end()) return std::nullopt;
    const double t = now();
    // An entry that went idle while the data was hashed is erased here, as `endIdle` would do.
    if (t - it->second.lastUsed > idleSeconds_) {
      byCode_.erase(it);
      return std::nullopt;
    }
    it->second.lastUsed = t;
    return it->second.session;
  }
  return std::nullopt;
}

}  // namespace standin

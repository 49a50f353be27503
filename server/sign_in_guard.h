#pragma once
// What stands between a password guesser and the accounts: sign-in failures counted per
// number and per address, and registrations counted per address.
// - After `failuresPerNumber` wrong passwords for one number, sign-ins for that number are
//   refused for `lockSeconds`, twice as long after each further failure, up to
//   `longestLock`; the same after `failuresPerAddress` failures from one address. A right
//   password clears its number's count; failures are forgotten `forgetAfter` seconds after
//   the last one. Right sign-ins never count, so people sharing an address are held up
//   only by failures.
// - One address registers at most `registrationsPerAddress` times in `registrationWindow`
//   seconds.
// It keeps a bounded number of records; the oldest go first.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace standin {

class SignInGuard {
 public:
  struct Limits {
    int failuresPerNumber = 5;
    int failuresPerAddress = 30;
    double lockSeconds = 30;
    double longestLock = 15 * 60;
    double forgetAfter = 15 * 60;
    int registrationsPerAddress = 10;
    double registrationWindow = 60 * 60;
  };
  // `clock`: seconds on a steady clock (tests turn one by hand); empty: the system's.
  SignInGuard(Limits limits, std::function<double()> clock);

  // Whether a sign-in for `number` from `address` is looked at now.
  bool signInAllowed(const std::string& number, const std::string& address);
  void failed(const std::string& number, const std::string& address);
  void succeeded(const std::string& number);
  // Whether `address` may register now; a registration allowed is counted.
  bool registrationAllowed(const std::string& address);

 private:
  struct Failures {
    int count = 0;
    double last = 0;
    double lockedUntil = 0;
  };
  double now() const;
  bool locked(std::map<std::string, Failures>& records, const std::string& key, double t);
  void count(std::map<std::string, Failures>& records, const std::string& key, int threshold, double t);

  Limits limits_;
  std::function<double()> clock_;
  std::mutex mutex_;
  std::map<std::string, Failures> numbers_;
  std::map<std::string, Failures> addresses_;
  std::map<std::string, std::deque<double>> registrations_;
};

}  // namespace standin

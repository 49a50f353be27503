#pragma once
// What stands between a password guesser and the accounts: sign-in failures counted per
// number and address, per number, and per address; registrations counted per address.
// - After `failuresPerNumberAndAddress` wrong passwords for one number from one address,
//   that address's sign-ins to the number are refused for `lockSeconds`, twice as long
//   after each further failure, up to `longestLock`; the same for all of an address's
//   sign-ins after `failuresPerAddress` failures from it. A right password clears the
//   count of its number and address; failures are forgotten `forgetAfter` seconds after
//   the last one. Right sign-ins never count, so people sharing an address are held up
//   only by failures.
// - An address that has signed in to a number with its right password is the owner's.
//   After `strangerFailuresPerNumber` failures for a number from addresses that are not
//   its owner's, sign-ins to it from such addresses are refused the same way; its owner's
//   addresses go on signing in, held only by their own failures. Someone who knows a
//   number can then slow its owner only on an address the owner has not signed in from.
// - A sign-in counts as a failure from the moment it is let through to its password
//   check until it is known right: attempts sent together cannot all pass the check
//   before the first of them is counted.
// - One address registers at most `registrationsPerAddress` times in `registrationWindow`
//   seconds.
// It keeps a bounded number of records; the oldest go first.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace standin {

class SignInGuard {
 public:
  struct Limits {
    int failuresPerNumberAndAddress = 5;
    int strangerFailuresPerNumber = 5;
    int failuresPerAddress = 30;
    double lockSeconds = 30;
    double longestLock = 15 * 60;
    double forgetAfter = 15 * 60;
    int registrationsPerAddress = 10;
    double registrationWindow = 60 * 60;
  };
  // `clock`: seconds on a steady clock (tests turn one by hand); empty: the system's.
  SignInGuard(Limits limits, std::function<double()> clock);

  // A sign-in let through to its password check, or refused (false). Until it is settled
  // it counts as a failure would; left unsettled, it is one.
  class Attempt {
   public:
    Attempt() = default;
    Attempt(Attempt&& other) noexcept;
    Attempt& operator=(Attempt&&) = delete;
    ~Attempt();
    explicit operator bool() const { return guard_ != nullptr; }
    void failed();
    // The right password: not a failure, the failures of its number and address are
    // forgotten, and the address is the owner's from now on.
    void succeeded();

   private:
    friend class SignInGuard;
    SignInGuard* guard_ = nullptr;
    std::string number_;
    std::string address_;
    bool stranger_ = false;  // counted among the number's failures from strangers
  };
  // Whether a sign-in for `number` from `address` is looked at now.
  Attempt beginSignIn(const std::string& number, const std::string& address);
  // Whether `address` may register now; a registration allowed is counted.
  bool registrationAllowed(const std::string& address);

 private:
  struct Failures {
    int count = 0;
    int pending = 0;  // attempts let through and not yet settled
    double last = 0;
    double lockedUntil = 0;
  };
  template <typename Key>
  using Records = std::map<Key, Failures>;
  using NumberAndAddress = std::pair<std::string, std::string>;
  // The addresses that have signed in to a number, the most recent last.
  struct Owner {
    std::deque<std::string> addresses;
    double last = 0;
  };

  double now() const;
  bool forgotten(const Failures& f, double t) const;
  template <typename Key>
  bool refused(Records<Key>& records, const Key& key, int threshold, double t);
  template <typename Key>
  void pend(Records<Key>& records, const Key& key, double t);
  // Settles one pending attempt; returns the count of failures left.
  template <typename Key>
  int settle(Records<Key>& records, const Key& key, int threshold, bool failed, double t);
  bool ownerAddress(const std::string& number, const std::string& address) const;
  void settle(Attempt& attempt, bool failed);

  Limits limits_;
  std::function<double()> clock_;
  std::mutex mutex_;
  Records<NumberAndAddress> pairs_;
  Records<std::string> strangers_;  // by number
  Records<std::string> addresses_;
  std::map<std::string, Owner> owners_;
  std::map<std::string, std::deque<double>> registrations_;
};

}  // namespace standin

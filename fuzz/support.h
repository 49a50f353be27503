#pragma once
// What every fuzz target shares: the least of the platform the client's code needs (a Qt
// application for fonts, a private sandbox, virtual time, a keychain service of its own,
// a log that goes nowhere), set up once per process, and a check that stops the run with
// a message when a target finds a property broken.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

// Idempotent; call at the start of every input.
void setUpOnce();

// Runs posted main-loop work, so nothing from one input carries over to the next.
void settle();

// Aborts (and so fails the run) with `what` when `ok` is false.
void require(bool ok, const char* what);

// The input as text.
inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzsupport

// The stand-in company server on its own: fieldstaff-server [--host H] [--port N] [--demo]
// [--db FILE]. It listens on loopback unless told otherwise.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/server.h"
#include "server/users.h"

namespace {
void usage() {
  std::fprintf(stderr,
               "usage: fieldstaff-server [--host 127.0.0.1] [--port 8080] [--demo] [--db FILE]\n"
               "  --demo  seed a demonstration company (sign in as %s / %s)\n",
               standin::users::kDemoMobile, standin::users::kDemoPassword);
}
}  // namespace

// Arguments are read left to right. A flag that needs a value but comes last, or any unknown
// argument, ends in usage.
int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 8080;
  standin::Server::Options options;
  options.quiet = false;
  options.keepAlive = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--host" && i + 1 < argc) host = argv[++i];
    else if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
    else if (a == "--db" && i + 1 < argc) options.databasePath = argv[++i];
    else if (a == "--demo") options.demo = true;
    else {
      usage();
      // --help and -h exit 0; anything else unrecognised exits 2, e.g. "--port" as the last
      // argument.
      return a == "--help" || a == "-h" ? 0 : 2;
    }
  }

  // Wait for SIGINT or SIGTERM in this thread; the server's threads must not take them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Set before the Server is built, so every thread it starts inherits the block and sigwait below
  // is the only receiver.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  standin::giveLargeBlocksBack();
  try {
    standin::Server server(options);
    // A negative result means nothing is listening, so the process exits 1.
    if (server.start(host, port) < 0) {
      std::fprintf(stderr, "cannot listen on %s:%d\n", host.c_str(), port);
      return 1;
    }
    std::printf("fieldstaff-server listening on %s\n", server.baseURL().c_str());
    if (options.demo)
      std::printf("demonstration company: sign in as %s with password %s\n", standin::users::kDemoMobile,
                  standin::users::kDemoPassword);
    // Flushes so the lines reach a pipe or file before the thread blocks in sigwait.
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    // stop runs before the server is destroyed at the end of the try block.
    server.stop();
  } catch (const std::exception& e) {
    // Any std::exception from building, starting or stopping the server ends the process with 1.
    std::fprintf(stderr, "fieldstaff-server: %s\n", e.what());
    return 1;
  }
  return 0;
}

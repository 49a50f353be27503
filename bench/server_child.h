#pragma once
// The stand-in server in a child process, so the CPU and the main thread a benchmark
// measures are the client's alone. The child leaves with _exit, so the server's own
// clean-up never runs: its folder of uploaded files (hundreds of megabytes after a run of
// uploads) is made here instead and removed by both processes, the child once the parent
// has closed the pipe or gone, the parent once the child has ended, however it ended.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "server/server.h"

namespace fsbench {

class ServerChild {
 public:
  // Forks; the child makes a server with `options`, runs `setUp` on it, listens on a free
  // loopback port and serves until this object goes.
  explicit ServerChild(const std::function<void(standin::Server&)>& setUp,
                       standin::Server::Options options = {}) {
    const std::string& db = options.databasePath;
    if (options.filesFolder.empty() && (db.empty() || db == ":memory:" || db.starts_with("file:"))) {
      std::string name = (std::filesystem::temp_directory_path() / "fieldstaff-bench-server-XXXXXX").string();
      if (!::mkdtemp(name.data())) return;
      options.filesFolder = filesFolder_ = name;
    }
    int portPipe[2], quitPipe[2];
    if (pipe(portPipe) != 0 || pipe(quitPipe) != 0) return;
    child_ = fork();
    if (child_ < 0) return;
    if (child_ == 0) {
      close(portPipe[0]);
      close(quitPipe[1]);
      standin::Server server(options);
      setUp(server);
      const int port = server.start();
      if (write(portPipe[1], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) _exit(1);
      char c;
      while (read(quitPipe[0], &c, 1) > 0) {
      }
      server.stop();
      removeFilesFolder();  // the parent may have gone without waiting for this child
      _exit(0);
    }
    close(portPipe[1]);
    close(quitPipe[0]);
    quit_ = quitPipe[1];
    if (read(portPipe[0], &port_, sizeof port_) != static_cast<ssize_t>(sizeof port_)) port_ = 0;
    close(portPipe[0]);
    if (port_ <= 0) std::fprintf(stderr, "the stand-in server did not start\n");
  }
  ~ServerChild() {
    if (quit_ >= 0) close(quit_);  // the server stops
    int status = 0;
    if (child_ > 0) waitpid(child_, &status, 0);
    removeFilesFolder();
  }
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;

  int port() const { return port_ > 0 ? port_ : 0; }
  int pid() const { return child_; }
  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }
  // The folder the server keeps uploaded files in, when this object made it.
  const std::string& filesFolder() const { return filesFolder_; }

 private:
  void removeFilesFolder() const {
    std::error_code ignored;
    if (!filesFolder_.empty()) std::filesystem::remove_all(filesFolder_, ignored);
  }

  std::string filesFolder_;
  pid_t child_ = -1;
  int quit_ = -1;
  int port_ = 0;
};

}  // namespace fsbench

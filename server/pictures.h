#pragma once
// Pictures served by the stand-in server: uploaded ones and the demonstration set.
//
//   GET /<path>                200 the picture's bytes, with Accept-Ranges: bytes, a strong
//                              ETag made from the bytes and Last-Modified (when it was put)
//   GET /<path>, Range: bytes=N-, bytes=N-M or bytes=-S (the last S bytes)
//                              206 that part with its Content-Range; 416 when nothing of
//                              the picture is in the range. With If-Range the range is
//                              honoured only when it names the current ETag or
//                              Last-Modified; otherwise the answer is the whole picture (200).
//   GET /<unknown path>        404
//
// Tests can make the next answers for a picture break off half-way (dropNext); an error
// status or an answer held back come from the server's faults (Fault::answer,
// Fault::serverErrorPage, Fault::stall) on the picture's path.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/routes.h"

namespace standin {
class Server;
}

namespace standin::pictures {

// Keeps `bytes` as the picture at `path` ("pictures/..." without a leading "/") and
// answers GET requests for it from now on. A picture already there is replaced.
void put(Server& server, const std::string& path, const std::string& bytes,
         const std::string& contentType = "image/png");
// Keeps `bytes` at `path` without adding its route: the demonstration files of other
// features, whose routes (served by `answer`) are added with the feature's routes.
void store(Database& db, const std::string& path, const std::string& bytes, const std::string& contentType);
// Keeps an uploaded file on disk, in the server's folder of files, and serves it at `path`
// ("files/..."; every such path is served from what is kept) from now on and after a
// restart on the same store. The file is on the disk (synced, with its folder) before its
// row is written. `allowed`, when given, is asked under the store's lock just before the
// file is taken, so that a bound it checks holds however many uploads race; the rows it
// adds for the file are committed with the file's row in one transaction, or neither is.
// False when the file is not kept (not allowed, or the disk refused it).
bool keep(Server& server, const std::string& path, const std::string& bytes, const std::string& contentType,
          const std::function<bool()>& allowed = {});
// The file at `path` is served no more, and its bytes on disk are removed once the
// transaction its row leaves in commits (Database::Transaction).
void remove(Server& server, const std::string& path);
// Run when the store opens, before anything is served: what a crash left half done goes.
// Files of the folder no row names are removed, and a shared file marked deleted is not
// served and its bytes are removed.
void sweep(Server& server);
// Answers a GET for the file kept at the request's path (ranges, ETag; 404 when none).
Reply answer(Context& ctx);
// The picture's bytes, or "" when there is none.
std::string bytesAt(Server& server, const std::string& path);
// Bytes of files kept on disk read whole into memory, in every server of the program so far
// (for tests: a download is sent from its file on the disk, none of it read whole).
std::uint64_t keptBytesReadWhole();
// The next `times` answers for the picture send half of its body, then close.
void dropNext(Server& server, const std::string& path, int times = 1);

// A PNG picture of width x height pixels, the same for the same seed: a soft gradient, or
// with `noise` random pixels stored without compression (its size is then about
// width * height * 3 bytes).
std::string png(int width, int height, std::uint32_t seed, bool noise = false);

// A demonstration voice note: three seconds of AMR-NB frames (12.2 kbit/s, silent).
std::string demoVoice();

// Paths of the demonstration pictures (avatars, then photos).
const std::vector<std::string>& demoPaths();

Feature feature();

}  // namespace standin::pictures

// Build step: turns a schema file into a fresh SQLite database file.
// Usage: make_seed_db schema.sql out.db
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Without exactly two arguments the tool prints its usage and exits with 2, apart from the 1 used
// for read, open or schema failures.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s schema.sql out.db\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream schema;
  schema << in.rdbuf();
  // Any earlier output is deleted first, so the schema runs on an empty database instead of on
  // tables an old file already holds.
  std::remove(argv[2]);
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[2], &db) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", argv[2]);
    sqlite3_close(db);
    return 1;
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) std::fprintf(stderr, "%s: %s\n", argv[1], error ? error : "error");
  sqlite3_free(error);
  sqlite3_close(db);
  // On failure the partly built file is deleted, so no half-applied schema is left behind as
  // output.
  if (rc != SQLITE_OK) std::remove(argv[2]);
  return rc == SQLITE_OK ? 0 : 1;
}

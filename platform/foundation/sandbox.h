#pragma once
// The app's home folder and its standard sub-folders. Everything the client writes lives
// below the home, which a setting (FIELDSTAFF_HOME) or the test harness chooses.
#include <string>

namespace platform {

class Sandbox {
 public:
  static std::string home();
  static std::string documents();   // home/Documents
  static std::string library();     // home/Library
  static std::string caches();      // home/Library/Caches
  static std::string preferences(); // home/Library/Preferences
  static std::string tmp();         // home/tmp

  // Chooses the home (creates the standard folders). Without a call, FIELDSTAFF_HOME or
  // $XDG_DATA_HOME/fieldstaff-client (~/.local/share/fieldstaff-client) is used.
  static void setHome(const std::string& path);

  // The application package's resources (images, seed files).
  static std::string resourcePath();
  static void setResourcePath(const std::string& path);

  // Joins path pieces with "/".
  static std::string join(const std::string& a, const std::string& b);
  // Like mkdir -p, owner-only (OwnerOnlyFile::makeFolders).
  static bool makeFolders(const std::string& path);
};

}  // namespace platform

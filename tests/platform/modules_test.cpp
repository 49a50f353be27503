// The modules opened on first use: each one opens with every symbol bound and hands out its
// table, the folder named in the environment is searched first, a missing one is a reported
// failure, and the client starts without any of them or the libraries behind them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/module.h"
#include "support/harness.h"

using platform::Module;

namespace {

std::string builtFile(const std::string& name) {
  for (const auto& folder : Module::folders())
    if (std::filesystem::exists(folder + "/" + name)) return folder + "/" + name;
  return {};
}

TEST(Modules, EachOpensAndHandsOutItsTable) {
  struct Case {
    const char* name;
    const char* entry;
  };
  for (const Case& c : {Case{"fieldstaff_video", "fieldstaff_video_codec"},
                        Case{"fieldstaff_multimedia", "fieldstaff_multimedia_devices"},
                        Case{"fieldstaff_positioning", "fieldstaff_positioning"},
                        Case{"fieldstaff_pdf", "fieldstaff_pdf_renderer"},
                        Case{"fieldstaff_contacts", "fieldstaff_contacts_reader"}}) {
    std::string error;
    void* entry = Module::entry(c.name, c.entry, &error);
    ASSERT_NE(entry, nullptr) << c.name << ": " << error;
    EXPECT_NE(reinterpret_cast<const void* (*)()>(entry)(), nullptr) << c.name;
    EXPECT_EQ(Module::entry(c.name, "no_such_entry", &error), nullptr);
    EXPECT_NE(error.find("lacks no_such_entry"), std::string::npos) << error;
  }
}

TEST(Modules, TheEnvironmentsFolderIsSearchedFirstAndAMissingModuleIsReported) {
  fstest::Harness h;
  const std::string built = builtFile("libfieldstaff_video.so");
  ASSERT_FALSE(built.empty());
  // A module only the named folder holds.
  const std::string folder = h.sandbox() + "/modules";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(built, folder + "/libfieldstaff_elsewhere.so");
  setenv("FIELDSTAFF_MODULE_DIR", folder.c_str(), 1);
  EXPECT_EQ(Module::folders().front(), folder);
  std::string error;
  EXPECT_NE(Module::entry("fieldstaff_elsewhere", "fieldstaff_video_codec", &error), nullptr) << error;

  // A name not asked for before in this process: a failure is remembered with the folders
  // tried then.
  static int runs = 0;
  const std::string nowhere = "fieldstaff_nowhere" + std::to_string(runs++);
  EXPECT_EQ(Module::entry(nowhere, "entry", &error), nullptr);
  EXPECT_NE(error.find("lib" + nowhere + ".so"), std::string::npos) << error;
  EXPECT_NE(error.find(folder), std::string::npos) << "the folders tried are named: " << error;
  unsetenv("FIELDSTAFF_MODULE_DIR");
}

// What the dynamic loader brings in before main() runs: none of the modules, none of the
// libraries they stand in front of, and none of the system libraries opened on first use.
TEST(Modules, TheClientStartsWithoutThem) {
  const std::string client = builtFile("fieldstaff-client");
  ASSERT_FALSE(client.empty()) << "the modules are built beside the client";
  FILE* pipe = popen(("LD_TRACE_LOADED_OBJECTS=1 '" + client + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) listing.append(buf, n);
  EXPECT_EQ(pclose(pipe), 0) << listing;
  ASSERT_NE(listing.find("libQt6Gui"), std::string::npos) << listing;  // the listing is the real one
  for (const char* lib : {"libfieldstaff_", "libavcodec", "libavformat", "libswscale", "libswresample",
                          "libQt6Multimedia", "libQt6Positioning", "libpoppler", "libebook-contacts", "libedataserver", "libcurl", "libpulse", "libsecret",
                          "libcrypto"})
    EXPECT_EQ(listing.find(lib), std::string::npos) << lib << " is loaded at start-up:\n" << listing;
}

}  // namespace

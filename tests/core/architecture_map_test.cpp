// The "Where is ..." table of docs/ARCHITECTURE.md is the map of the sources: every file it
// names must exist and every function it names must be declared or defined in the file
// named before it in the same row, so that a rename or a move which forgets the map fails
// here rather than misleading the next reader.
//
// A row's second column is read as its backticked words, in order:
//  - a word with a "/" (or a file ending such as ".cpp") is a file from the source root; a
//    bare file name ("task2.svg") lies in the folder of the file before it; "*" and
//    "<...>" in the last part match any name;
//  - any other word is a name ("Class::fn", "fn", "fn(args)", "get*") that the last named
//    file must declare: "Class::fn" written out, or "fn" followed by "(", "{", "=", ";",
//    ",", "[" or "}", or after class/struct/namespace/enum/using/#define (with a qualifier,
//    the class or namespace named must be declared there too); comments do not count.
// No concept may stand in two rows: a second row for it is merged into the first.
//
// The same sources are held to the colour rule (the "Colours" tests at the end).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct MapRow {
  int line = 0;
  std::string topic;
  std::string where;
};

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows of the first table under "## Where is", header and rule left out.
std::vector<MapRow> mapRows(const std::string& doc) {
  std::vector<MapRow> rows;
  bool inside = false, header = true;
  std::size_t start = 0;
  for (int line = 1; start < doc.size(); ++line) {
    std::size_t end = doc.find('\n', start);
    if (end == std::string::npos) end = doc.size();
    const std::string_view text(doc.data() + start, end - start);
    start = end + 1;
    if (text.starts_with("## ")) {
      inside = text.starts_with("## Where is");
      continue;
    }
    if (!inside || !text.starts_with("|")) continue;
    if (header || text.starts_with("|-") || text.starts_with("| -")) {
      header = false;
      continue;
    }
    const std::size_t second = text.find('|', 1);
    const std::size_t last = text.rfind('|');
    if (second == std::string_view::npos || last <= second) {
      rows.push_back({line, std::string(text), ""});
      continue;
    }
    rows.push_back(
        {line, std::string(text.substr(1, second - 1)), std::string(text.substr(second + 1, last - second - 1))});
  }
  return rows;
}

bool identChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "*" matches any run of characters.
bool globMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= name.size(); ++i)
      if (globMatch(pattern.substr(1), name.substr(i))) return true;
    return false;
  }
  return !name.empty() && pattern[0] == name[0] && globMatch(pattern.substr(1), name.substr(1));
}

bool pathExists(const fs::path& root, std::string relative) {
  // "<language>" stands for any one name.
  for (std::size_t open; (open = relative.find('<')) != std::string::npos;) {
    const std::size_t close = relative.find('>', open);
    if (close == std::string::npos) break;
    relative.replace(open, close - open + 1, "*");
  }
  const fs::path path = root / relative;
  if (relative.find('*') == std::string::npos) return fs::exists(path);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path.parent_path(), error))
    if (globMatch(path.filename().string(), entry.path().filename().string())) return true;
  return false;
}

// C and C++ text with its comments blanked out (line breaks kept), so that a name left
// standing in a comment does not count as declared. Texts in quotes are passed over whole,
// or blanked too (`blankTexts`, their quotes and line breaks kept).
std::string withoutComments(std::string text, bool blankTexts = false) {
  enum { Code, Line, Block, Quoted } state = Code;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i], next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case Code:
        if (c == '/' && next == '/') state = Line;
        else if (c == '/' && next == '*') state = Block;
        else if (c == '"' || c == '\'') {
          if (c == '"' && i > 0 && text[i - 1] == 'R') {  // a raw text: R"tag( ... )tag"
            const std::size_t open = text.find('(', i);
            if (open == std::string::npos) return text;
            const std::string end = ")" + text.substr(i + 1, open - i - 1) + "\"";
            const std::size_t close = text.find(end, open);
            if (close == std::string::npos) return text;
            if (blankTexts)
              for (std::size_t k = open + 1; k < close; ++k)
                if (text[k] != '\n') text[k] = ' ';
            i = close + end.size() - 1;
            continue;
          }
          state = Quoted;
          quote = c;
        }
        if (state == Line || state == Block) text[i] = ' ';
        break;
      case Line:
        if (c == '\n') state = Code;
        else text[i] = ' ';
        break;
      case Block:
        if (c == '*' && next == '/') {
          text[i] = text[i + 1] = ' ';
          ++i;
          state = Code;
        } else if (c != '\n') {
          text[i] = ' ';
        }
        break;
      case Quoted:
        if (c == quote || c == '\n') {
          state = Code;
        } else if (blankTexts) {
          text[i] = ' ';
          if (c == '\\' && next != '\n' && next != '\0') text[++i] = ' ';
        } else if (c == '\\') {
          ++i;
        }
        break;
    }
  }
  return text;
}

bool isSourceFile(const std::string& path) {
  for (const char* ending : {".h", ".hpp", ".c", ".cc", ".cpp"})
    if (path.ends_with(ending)) return true;
  return false;
}

// Where `name` (a trailing "*" matching the rest of an identifier) stands in `text` as a
// whole word; each hit as [begin, end).
std::vector<std::pair<std::size_t, std::size_t>> wordHits(const std::string& text, std::string_view name) {
  const bool wildcard = name.ends_with("*");
  if (wildcard) name.remove_suffix(1);
  std::vector<std::pair<std::size_t, std::size_t>> hits;
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    if (at > 0 && identChar(text[at - 1])) continue;
    std::size_t end = at + name.size();
    if (wildcard)
      while (end < text.size() && identChar(text[end])) ++end;
    else if (end < text.size() && identChar(text[end]))
      continue;
    hits.emplace_back(at, end);
  }
  return hits;
}

// The word before `at`, passing over blanks and a qualifier such as "platform::".
std::string_view wordBefore(const std::string& text, std::size_t at) {
  std::size_t i = at;
  for (;;) {
    while (i > 0 && isSpace(text[i - 1])) --i;
    if (i >= 2 && text[i - 1] == ':' && text[i - 2] == ':') {
      i -= 2;
      while (i > 0 && identChar(text[i - 1])) --i;
      continue;
    }
    break;
  }
  const std::size_t end = i;
  while (i > 0 && identChar(text[i - 1])) --i;
  return std::string_view(text).substr(i, end - i);
}

bool declaredAsType(const std::string& text, std::size_t at) {
  static const std::set<std::string_view> kKeywords{"class", "struct", "union", "namespace", "enum", "using", "define"};
  return kKeywords.contains(wordBefore(text, at));
}

bool declaresName(const std::string& text, std::string_view name) {
  if (name.starts_with("~")) return false;  // a destructor is only found written out
  for (const auto& [begin, end] : wordHits(text, name)) {
    std::size_t next = end;
    while (next < text.size() && isSpace(text[next])) ++next;
    if (next < text.size() && std::string_view("({=;,[}").find(text[next]) != std::string_view::npos) return true;
    if (declaredAsType(text, begin)) return true;
  }
  return false;
}

bool declaresScope(const std::string& text, std::string_view scope) {
  for (const auto& [begin, end] : wordHits(text, scope))
    if (declaredAsType(text, begin)) {
      const std::string_view keyword = wordBefore(text, begin);
      if (keyword != "using" && keyword != "define") return true;
    }
  return false;
}

// `token` is "Scope::name", "name" or either with a trailing "*".
bool declares(const std::string& text, const std::string& token) {
  const std::size_t split = token.rfind("::");
  if (split == std::string::npos) return declaresName(text, token);
  if (!wordHits(text, token).empty()) return true;
  const std::string scope = token.substr(0, split);
  const std::size_t inner = scope.rfind("::");
  const std::string innermost = inner == std::string::npos ? scope : scope.substr(inner + 2);
  return declaresScope(text, innermost) && declaresName(text, std::string_view(token).substr(split + 2));
}

bool looksLikeFile(const std::string& word) {
  if (word.find('/') != std::string::npos) return true;
  if (word.find("::") != std::string::npos) return false;
  const std::size_t dot = word.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < word.size();
}

bool looksLikeName(const std::string& word) {
  std::size_t i = word.starts_with("~") ? 1 : 0;
  if (i >= word.size() || identChar(word[i]) == false || (word[i] >= '0' && word[i] <= '9')) return false;
  for (; i < word.size(); ++i) {
    const char c = word[i];
    if (identChar(c) || c == ':' || c == '~') continue;
    if (c == '*' && i + 1 == word.size()) continue;
    return false;
  }
  return true;
}

// What is wrong with one row; nothing when every file and name it gives is there.
std::vector<std::string> checkRow(const fs::path& root, const MapRow& row) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& what) {
    problems.push_back("line " + std::to_string(row.line) + " (" + row.topic + "): " + what);
  };
  std::vector<std::string> words;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = row.where.find('`', at);
    if (open == std::string::npos) break;
    const std::size_t close = row.where.find('`', open + 1);
    if (close == std::string::npos) {
      problem("a backtick is not closed");
      break;
    }
    words.push_back(row.where.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  std::string currentFile;
  std::map<std::string, std::string> texts;
  bool namedAFile = false;
  for (std::string word : words) {
    if (const std::size_t paren = word.find('('); paren != std::string::npos && word.ends_with(")")) word.resize(paren);
    if (looksLikeFile(word)) {
      std::string path = word;
      if (word.find('/') == std::string::npos) {
        if (currentFile.empty()) {
          problem("`" + word + "` has no folder and no file before it gives one");
          continue;
        }
        path = fs::path(currentFile).parent_path().append(word).generic_string();
      }
      if (!pathExists(root, path)) {
        problem("no file `" + path + "`");
        continue;
      }
      namedAFile = true;
      if (path.find_first_of("*<") == std::string::npos && fs::is_regular_file(root / path)) currentFile = path;
      continue;
    }
    if (!looksLikeName(word)) {
      problem("`" + word + "` is neither a file nor a name");
      continue;
    }
    if (currentFile.empty()) {
      problem("`" + word + "` comes before any file");
      continue;
    }
    auto text = texts.find(currentFile);
    if (text == texts.end()) {
      std::string content = readText(root / currentFile);
      if (isSourceFile(currentFile)) content = withoutComments(std::move(content));
      text = texts.emplace(currentFile, std::move(content)).first;
    }
    if (!declares(text->second, word)) problem("`" + word + "` is not declared in `" + currentFile + "`");
  }
  if (!namedAFile && problems.empty()) problem("names no file");
  return problems;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

TEST(ArchitectureMap, EveryFileAndFunctionItNamesExists) {
  const fs::path root = FIELDSTAFF_SOURCE_DIR;
  const auto rows = mapRows(readText(root / "docs/ARCHITECTURE.md"));
  ASSERT_FALSE(rows.empty()) << "no \"## Where is\" table in docs/ARCHITECTURE.md";
  std::vector<std::string> problems;
  std::map<std::string, int> concepts;
  for (const auto& row : rows) {
    for (auto& p : checkRow(root, row)) problems.push_back(std::move(p));
    if (auto [it, fresh] = concepts.emplace(row.topic, row.line); !fresh)
      problems.push_back("line " + std::to_string(row.line) + ": the concept of line " + std::to_string(it->second) +
                         " again (merge the rows): " + row.topic);
  }
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// The checker itself, on a small tree: it must catch a renamed function, a name that
// stands only in another file and a missing file, and accept what is there.
TEST(ArchitectureMap, CheckerCatchesRenamesAndAcceptsWhatIsThere) {
  const fs::path root = fs::path(testing::TempDir()) / "architecture_map_fixture";
  fs::remove_all(root);
  fs::create_directories(root / "lib/icons");
  std::ofstream(root / "lib/clock.h") << "namespace time {\nclass Clock {\n public:\n  void tick();\n};\n}\n";
  std::ofstream(root / "lib/clock.cpp") << "void time::Clock::tick() { beat(); }\nint getHours(int);\n"
                                           "// tock() was tick's old name; see \"http://x/\" class Watch\n";
  std::ofstream(root / "lib/icons/up.svg") << "<svg/>";
  std::ofstream(root / "lib/icons/down.svg") << "<svg/>";
  const struct {
    const char* where;
    bool clean;
  } cases[] = {
      {"`lib/clock.cpp` `time::Clock::tick`, `Clock::tick`, `getHours`, `get*`", true},
      {"`lib/clock.h` `Clock::tick`, `tick(ms)`, `time::Clock`", true},
      {"`lib/icons/up.svg`, `down.svg`, `lib/icons/*.svg`", true},
      {"`lib/clock.cpp` `Clock::tock`", false},   // renamed
      {"`lib/clock.h` `getHours`", false},        // only in another file
      {"`lib/clock.h` `Watch::tick`", false},     // another class
      {"`lib/clock.cpp` `tock`", false},          // only in a comment
      {"`lib/clock.cpp` `Watch::tick`", false},   // a class only in a comment
      {"`lib/watch.cpp` `tick`", false},          // no such file
      {"`tick` in `lib/clock.h`", false},         // a name before its file
      {"`lib/icons/up.svg`, `left.svg`", false},  // no such file in that folder
      {"the clock, nothing named", false},
  };
  for (const auto& c : cases) {
    const auto problems = checkRow(root, MapRow{1, "case", c.where});
    EXPECT_EQ(problems.empty(), c.clean) << c.where << "\n" << joined(problems);
  }
  fs::remove_all(root);
}

// --- Colours: hex colour text stands in the palette, or in the one Look of the one screen
// or view that has the colour. A colour that two places share, or that is a role's colour
// already, is taken from the palette by its role instead of being written again.

struct HexColour {
  std::string place;  // "file:line"
  std::string rgb;    // six lower-case hex digits
  bool inLook = false;
};

// The name a "{" at `brace` opens when it opens a namespace, struct or class; else "".
std::string scopeName(const std::string& code, std::size_t brace) {
  const std::size_t from = code.find_last_of(";{}", brace == 0 ? 0 : brace - 1);
  const std::string_view head(code.data() + (from == std::string::npos ? 0 : from + 1),
                              brace - (from == std::string::npos ? 0 : from + 1));
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < head.size();) {
    if (!identChar(head[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < head.size() && identChar(head[j])) ++j;
    words.push_back(head.substr(i, j - i));
    i = j;
  }
  for (std::size_t w = 0; w + 1 < words.size(); ++w)
    if (words[w] == "namespace" || words[w] == "struct" || words[w] == "class") return std::string(words[w + 1]);
  return "";
}

// Every "0x" with six hex digits in `text` (a C++ source), with whether it stands inside a
// namespace or struct named "...Look". Comments and quoted texts do not count.
std::vector<HexColour> hexColours(const std::string& file, const std::string& text) {
  const std::string code = withoutComments(text, true);
  std::vector<HexColour> found;
  std::vector<std::string> scopes;
  int line = 1;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '\n') {
      ++line;
    } else if (c == '{') {
      scopes.push_back(scopeName(code, i));
    } else if (c == '}') {
      if (!scopes.empty()) scopes.pop_back();
    } else if (c == '0' && i + 1 < code.size() && (code[i + 1] == 'x' || code[i + 1] == 'X') &&
               (i == 0 || !identChar(code[i - 1]))) {
      std::size_t j = i + 2;
      while (j < code.size() && std::isxdigit(static_cast<unsigned char>(code[j]))) ++j;
      if (j - i - 2 == 6 && (j == code.size() || !identChar(code[j]))) {
        HexColour h{file + ":" + std::to_string(line), code.substr(i + 2, 6), false};
        for (char& d : h.rgb) d = static_cast<char>(std::tolower(static_cast<unsigned char>(d)));
        for (const auto& scope : scopes) h.inLook = h.inLook || scope.ends_with("Look");
        found.push_back(std::move(h));
      }
      i = j - 1;
    }
  }
  return found;
}

// What is wrong with the colours of `sources` (file name -> text) beside `palette`'s text.
std::vector<std::string> colourProblems(const std::string& palette, const std::map<std::string, std::string>& sources) {
  std::set<std::string> roles;
  for (const auto& h : hexColours("palette", palette)) roles.insert(h.rgb);
  std::vector<std::string> problems;
  std::map<std::string, std::vector<std::string>> places;
  for (const auto& [file, text] : sources) {
    for (const auto& h : hexColours(file, text)) {
      if (!h.inLook) problems.push_back(h.place + ": 0x" + h.rgb + " outside a Look");
      if (roles.count(h.rgb)) problems.push_back(h.place + ": 0x" + h.rgb + " is a palette role's colour");
      places[h.rgb].push_back(h.place);
    }
  }
  for (const auto& [rgb, where] : places) {
    if (where.size() < 2) continue;
    std::string all;
    for (const auto& w : where) all += " " + w;
    problems.push_back("0x" + rgb + " stands in more than one place (a palette role):" + all);
  }
  return problems;
}

TEST(Colours, HexColoursStandInThePaletteOrInOneLook) {
  const fs::path root = FIELDSTAFF_SOURCE_DIR;
  const fs::path palette = root / "Class/Toolkit/Palette.h";
  std::map<std::string, std::string> sources;
  for (const auto& entry : fs::recursive_directory_iterator(root / "Class")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp") || entry.path() == palette) continue;
    sources.emplace(fs::relative(entry.path(), root).string(), readText(entry.path()));
  }
  ASSERT_GT(sources.size(), 100u);
  const std::string paletteText = readText(palette);
  ASSERT_GT(hexColours("palette", paletteText).size(), 10u);
  const auto problems = colourProblems(paletteText, sources);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// The checker itself, on small sources.
TEST(Colours, CheckerCatchesColoursOutsideALookSharedOrThePalettes) {
  const std::string palette = "namespace Palette {\nconstexpr Color kText = Color::hex(0x474747);\n}\n";
  const std::string look = "namespace ALook {\nconstexpr Color kInk = Color::hex(0x123abc);\n}\n";
  const struct {
    const char* name;
    std::map<std::string, std::string> sources;
    std::size_t problems;
  } cases[] = {
      {"one colour in a Look", {{"a.cpp", look}}, 0},
      {"in a Look struct", {{"b.h", "struct BLook {\n  static constexpr Color k = Color::hex(0xABCDEF);\n};\n"}}, 0},
      {"in comments, texts and longer numbers",
       {{"c.cpp", "// 0x123456\nauto s = \"0x654321\";\nauto r = R\"(0x111111)\";\nint n = 0x7fffffff;\n"}}, 0},
      {"outside a Look", {{"d.cpp", "void f() { view.setColor(Color::hex(0x222222)); }\n"}}, 1},
      {"in a namespace that is no Look", {{"e.cpp", "namespace {\nconstexpr Color k = Color::hex(0x333333);\n}\n"}}, 1},
      {"a role's colour", {{"f.cpp", "namespace FLook {\nconstexpr Color k = Color::hex(0x474747, 0.5);\n}\n"}}, 1},
      {"shared by two Looks", {{"a.cpp", look}, {"g.h", look}}, 1},
      {"after a Look has closed", {{"h.cpp", look + "Color k = Color::hex(0x444444);\n"}}, 1},
  };
  for (const auto& c : cases) {
    const auto problems = colourProblems(palette, c.sources);
    EXPECT_EQ(problems.size(), c.problems) << c.name << "\n" << joined(problems);
  }
}

}  // namespace

#include "content/builder/MenuScript.h"

#include <set>
#include <sstream>
#include <stdexcept>

namespace qc {

namespace {

// Colours in the scripts' encoding (0x00BBGGRR; negative: system colours).
constexpr int TextColour = 0x00301830;     // deep purple on the cream ground
// As 32 bits this is 0x80000008: the top bit marks a system colour and the low byte, 8, is its
// index. WindowColour is index 5 in the same way.
constexpr int WindowText = -2147483640;    // the system's window text colour
constexpr int WindowColour = -2147483643;  // the system's window colour

// Only the first four characters count, so "[BUT" stands for a button keyword with any ending. Put
// refuses value lines that start like this.
const char* const Keywords[] = {"[SET", "[BUT", "[LAB", "[CHE", "[LIS", "[EDI",
                                "[COM", "[IMA", "[TRA", "[RIC", "[ACT", "[END"};

// A string of nothing but blanks gives an empty one, as the second loop stops at a. A trailing CR
// is not trimmed, which is why the parser removes it first.
std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Changes ASCII letters only, independent of the locale; other bytes pass through as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// "[NAME]", the keyword of a block. Built by appending: g++ 12 at -O2 warns
// wrongly (-Wrestrict) on "[" + Upper(name) + "]".
std::string BlockKeyword(const std::string& name) {
  std::string k = "[";
  k += Upper(name);
  k += ']';
  return k;
}

// Emits one block in one language. It records the keys that were asked for, so that leftovers can
// be reported as mistakes. It keeps a reference to the block, which must outlive it.
class TEmitter {
 public:
  TEmitter(const TBlockDescription& b, int lang) : b_(b), lang_(lang) {}

  // Looks for the language's own key first, then the key without prefix, then, for German, the
  // English one. With only "en.caption" given, German output gets the English caption; English
  // never falls back to German.
  std::string Text(const std::string& key, const std::string& def = "", bool required = false) {
    const std::string lk = std::string(lang_ == 0 ? "en." : "de.") + key;
    // All three spellings count as used even if just one is taken, or else the English run would
    // report "de.caption" as unknown.
    used_.insert(key);
    used_.insert("en." + key);
    used_.insert("de." + key);
    auto it = b_.Values.find(lk);
    if (it == b_.Values.end()) it = b_.Values.find(key);
    if (it == b_.Values.end() && lang_ == 1) it = b_.Values.find("en." + key);
    if (it == b_.Values.end()) {
      if (required) Fail("the value \"" + key + "\" is missing");
      return def;
    }
    return Utf8ToCp1252(it->second);
  }
  // The default travels through Text as a string and is parsed back, so given and missing values
  // share one path.
  int Int(const std::string& key, int def, bool required = false) {
    const std::string t = Text(key, std::to_string(def), required);
    try {
      std::size_t n = 0;
      const int v = std::stoi(t, &n);
      // stoi stops at the first character it cannot use: "12px" gives 12 with n = 2 of 4, and is
      // refused here.
      if (n != t.size()) throw std::invalid_argument(t);
      return v;
    } catch (const std::exception&) {
      Fail("the value \"" + key + "\" is not a number: " + t);
    }
    return def;
  }
  std::vector<int> Ints(const std::string& key, std::size_t count) {
    std::istringstream s(Text(key, "", true));
    std::vector<int> v;
    int x;
    while (s >> x) v.push_back(x);
    // The eof test catches trailing junk: "10 20 x" yields the two numbers wanted, but reading
    // stops before the end.
    if (v.size() != count || !s.eof()) Fail("the value \"" + key + "\" needs " + std::to_string(count) + " numbers");
    return v;
  }
  // For values; block headers go through Keyword, which skips this test.
  void Put(const std::string& line) {
    for (const char* k : Keywords)
      if (line.compare(0, 4, k) == 0) Fail("the value line \"" + line + "\" would open a block");
    out_.push_back(line);
  }
  void PutInt(int v) { Put(std::to_string(v)); }
  // The description writes switches as numbers: any nonzero one becomes "1", while a word such as
  // "true" fails in Int.
  void PutBool(const std::string& key, bool def) { Put(Int(key, def ? 1 : 0) != 0 ? "1" : "0"); }
  void Keyword(const std::string& line) { out_.push_back(line); }
  // Call it only after the block's last read, since a key not yet asked for counts as unknown.
  void CheckAllUsed() {
    for (const auto& [k, v] : b_.Values)
      if (!used_.count(k)) Fail("unknown key \"" + k + "\"");
  }
  [[noreturn]] void Fail(const std::string& m) {
    throw std::runtime_error("line " + std::to_string(b_.Line) + " (" + b_.Kind + " " + b_.Name + "): " + m);
  }
  std::vector<std::string>& Out() { return out_; }
  int Lang() const { return lang_; }

 private:
  const TBlockDescription& b_;
  int lang_;
  std::set<std::string> used_;
  std::vector<std::string> out_;
};

void Rect(TEmitter& e) {
  for (int v : e.Ints("rect", 4)) e.PutInt(v);
}

void HintLines(TEmitter& e) {
  e.Put(e.Text("hint"));
  e.PutBool("showhint", false);
}

}  // namespace

// Decodes the character at i, which must lie inside t, and returns its length in bytes so that the
// caller can step on.
std::size_t DecodeUtf8(const std::string& t, std::size_t i, std::uint32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(t[i]);
  // The lead byte's high bits give the length; 0 marks a byte that cannot start a character, such
  // as a continuation byte.
  std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > t.size()) throw std::runtime_error("malformed UTF-8");
  cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char d = static_cast<unsigned char>(t[i + k]);
    if ((d & 0xC0) != 0x80) throw std::runtime_error("malformed UTF-8");
    // Each further byte adds six bits. For E2 82 AC, cp goes from 2 to 0x82 to 0x20AC, the euro
    // sign.
    cp = (cp << 6) | (d & 0x3Fu);
  }
  return n;
}

int Cp1252Byte(std::uint32_t cp) {
  // In these ranges Windows-1252 and Unicode agree. Code points 0x80 to 0x9F are left out and end
  // up as -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  switch (cp) {
    case 0x20AC: return 0x80;
    case 0x201A: return 0x82;
    case 0x201E: return 0x84;
    case 0x2026: return 0x85;
    case 0x2022: return 0x95;
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x2122: return 0x99;
    default: return -1;
  }
}

std::string Utf8ToCp1252(const std::string& t) {
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    std::uint32_t cp = 0;
    i += DecodeUtf8(t, i, cp);
    const int b = Cp1252Byte(cp);
    // Stops rather than putting in a substitute, so a text is never altered silently.
    if (b < 0) throw std::runtime_error("a character Windows-1252 lacks (U+" + std::to_string(cp) + ")");
    out += static_cast<char>(b);
  }
  return out;
}

TScreenDescription ParseScreenDescription(const std::string& text, const std::string& source) {
  TScreenDescription d;
  std::istringstream in(text);
  std::string line;
  int no = 0;
  TBlockDescription* cur = nullptr;
  auto fail = [&](const std::string& m) { throw std::runtime_error(source + ", line " + std::to_string(no) + ": " + m); };
  // Must match the branches of GenerateMenuScript: a kind listed only here would be accepted but
  // emit no lines.
  static const std::set<std::string> kinds = {"set", "button", "label", "check", "list",
                                              "image", "track", "rich", "action", "commit"};
  while (std::getline(in, line)) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "#" starts a comment only at the front of a line; later on it belongs to the value, so
    // captions may contain it.
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    const bool indented = line[0] == ' ' || line[0] == '\t';
    const std::string t = Trim(line);
    const std::size_t sp = t.find(' ');
    const std::string word = t.substr(0, sp);
    const std::string rest = sp == std::string::npos ? "" : t.substr(sp + 1);
    // Indentation alone tells a value from a block header; a header word with a blank before it
    // would be stored as a key.
    if (!indented) {
      if (word == "screen") {
        d.Screen = std::stoi(rest);
        continue;
      }
      if (!kinds.count(word)) fail("unknown block \"" + word + "\"");
      d.Blocks.push_back({});
      cur = &d.Blocks.back();
      cur->Kind = word;
      cur->Name = Trim(rest);
      cur->Line = no;
      // "set" needs no name because its keyword is fixed; the other kinds build theirs from the
      // name.
      if (word != "set" && cur->Name.empty()) fail("the block names nothing");
      continue;
    }
    if (!cur) fail("a value before the first block");
    std::string key = word;
    // -1 means no language prefix, so the value serves both languages.
    int lang = -1;
    if (key.rfind("en.", 0) == 0) lang = 0;
    if (key.rfind("de.", 0) == 0) lang = 1;
    const std::string bare = lang < 0 ? key : key.substr(3);
    // The value is the rest of the line, blanks inside kept.
    const std::string value = sp == std::string::npos ? "" : Trim(line).substr(sp + 1);
    // Caption lines may repeat, so they are kept apart from Values, where a second one would be
    // refused. "de.line" goes to the German list only, a plain "line" to both.
    if (bare == "line") {
      if (cur->Kind != "label") fail("\"line\" outside a label");
      if (lang != 1) cur->LabelLines[0].push_back(value);
      if (lang != 0) cur->LabelLines[1].push_back(value);
      continue;
    }
    // The prefix is part of the key, so "caption" and "de.caption" may stand side by side in a
    // block.
    if (cur->Values.count(key)) fail("\"" + key + "\" given twice");
    cur->Values[key] = value;
  }
  if (d.Screen <= 0 || d.Screen > 255) throw std::runtime_error(source + ": no screen number");
  return d;
}

std::vector<std::string> GenerateMenuScript(const TScreenDescription& d, int lang) {
  std::vector<std::string> out;
  for (const TBlockDescription& b : d.Blocks) {
    TEmitter e(b, lang);
    if (b.Kind == "set") {
      e.Keyword("[SETTINGS]");
      e.Put(e.Text("caption", "", true));
      e.PutBool("close", true);
      e.PutInt(e.Int("imagetop", PanelImageTop));
      e.Put(e.Text("picture", "", true));
      e.PutBool("showimage", true);
      e.PutBool("centre", true);
      e.PutInt(e.Int("x", 0));
      e.PutInt(e.Int("y", 0));
      e.PutBool("help", false);
    } else if (b.Kind == "button") {
      e.Keyword(BlockKeyword(b.Name));
      e.Put(e.Text("skin", "button"));
      e.Put(e.Text("caption", "", true));
      e.PutInt(e.Int("size", 10));
      e.PutBool("bold", true);
      e.PutInt(e.Int("tag", 0, true));
      Rect(e);
      e.PutBool("enabled", true);
      e.PutBool("visible", true);
      HintLines(e);
    } else if (b.Kind == "label") {
      e.Keyword(BlockKeyword(b.Name));
      const auto& lines = !b.LabelLines[lang].empty() ? b.LabelLines[lang] : b.LabelLines[0];
      if (lines.empty()) e.Fail("a label needs at least one caption line");
      e.PutInt(e.Int("align", 0));
      e.PutInt(static_cast<int>(lines.size()));
      for (const auto& l : lines) e.Put(Utf8ToCp1252(l));
      e.PutInt(e.Int("size", 10));
      e.PutBool("bold", true);
      const auto pos = e.Ints("pos", 2);
      e.PutInt(pos[0]);
      e.PutInt(pos[1]);
      // Width 0 sizes the label to its text; the height line is then not
      // read but still stands in its place.
      const int w = e.Int("width", 0);
      e.PutInt(w);
      e.PutInt(w != 0 ? e.Int("height", 0, true) : 0);
      e.PutInt(e.Int("colour", TextColour));
      e.PutBool("enabled", true);
      e.PutBool("visible", true);
      HintLines(e);
    } else if (b.Kind == "check") {
      e.Keyword(BlockKeyword(b.Name));
      e.PutInt(e.Int("group", 0));
      e.Put(e.Text("caption", "", true));
      e.PutInt(e.Int("size", 10));
      e.PutBool("bold", true);
      e.PutInt(e.Int("colour", TextColour));
      e.PutInt(e.Int("tag", 0));
      Rect(e);
      e.PutBool("checked", false);
      e.PutBool("enabled", true);
      e.PutBool("visible", true);
      HintLines(e);
    } else if (b.Kind == "list") {
      e.Keyword(BlockKeyword(b.Name));
      e.PutInt(e.Int("align", 0));
      e.PutInt(e.Int("size", 10));
      e.PutBool("bold", true);
      e.PutInt(e.Int("itemheight", 18));
      e.PutInt(e.Int("tag", 0));
      Rect(e);
      e.PutInt(e.Int("colour", WindowText));
      e.PutBool("enabled", true);
      e.PutBool("visible", true);
      e.PutBool("clear", true);
      HintLines(e);
    } else if (b.Kind == "image") {
      e.Keyword(BlockKeyword(b.Name));
      const auto pos = e.Ints("pos", 2);
      e.PutInt(pos[0]);
      e.PutInt(pos[1]);
      e.PutInt(e.Int("width", 0));
      e.PutInt(e.Int("height", 0));
      e.PutBool("enabled", true);
      e.PutBool("visible", true);
      e.PutBool("autosize", false);
      e.Put("-");
      e.Put("-");
      HintLines(e);
    } else if (b.Kind == "track") {
      e.Keyword(BlockKeyword(b.Name));
      Rect(e);
      e.PutInt(e.Int("min", 0));
      e.PutInt(e.Int("max", 255));
      e.PutInt(e.Int("value", 0));
      e.PutBool("enabled", true);
      e.PutBool("visible", true);
      HintLines(e);
    } else if (b.Kind == "rich") {
      e.Keyword(BlockKeyword(b.Name));
      e.PutInt(e.Int("align", 0));
      e.PutInt(e.Int("size", 10));
      e.PutBool("bold", false);
      e.PutInt(e.Int("tag", 0));
      Rect(e);
      e.PutInt(e.Int("colour", WindowText));
      e.PutInt(e.Int("background", WindowColour));
      e.Put("-");
      e.Put("-");
      e.PutBool("enabled", true);
      e.PutBool("visible", true);
    } else if (b.Kind == "action") {
      e.Keyword("[ACTION" + b.Name + "]");
    } else if (b.Kind == "commit") {
      e.Keyword("[ENDCOMMIT" + b.Name + "]");
    }
    e.CheckAllUsed();
    out.insert(out.end(), e.Out().begin(), e.Out().end());
  }
  return out;
}

}  // namespace qc

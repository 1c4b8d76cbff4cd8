// The menu scripts' generator of the data builder: every block written with
// all of its value lines in their fixed order, and descriptions that would
// give a broken script refused.
#include <gtest/gtest.h>

#include "content/builder/MenuScript.h"

namespace {

using namespace qc;
using Strings = std::vector<std::string>;

TEST(MenuGenerator, BlocksAndLanguages) {
  const std::string d =
      "screen 7\n"
      "set\n  en.caption A\n  de.caption \xC3\x84\n  picture Small.KQG\n  help 1\n"
      "label Label1\n  en.line one\n  en.line two\n  de.line eins\n  pos 3 4\n"
      "button Button2\n  caption OK\n  tag 100\n  rect 1 2 3 4\n"
      "action 1\ncommit 1\n";
  const auto s = ParseScreenDescription(d, "t");
  EXPECT_EQ(s.Screen, 7);
  const Strings en = GenerateMenuScript(s, 0);
  const Strings expected = {"[SETTINGS]", "A", "1", "21", "Small.KQG", "1", "1", "0", "0", "1",
                            "[LABEL1]", "0", "2", "one", "two", "10", "1", "3", "4", "0", "0", "3151920", "1", "1", "",
                            "0",
                            "[BUTTON2]", "button", "OK", "10", "1", "100", "1", "2", "3", "4", "1", "1", "", "0",
                            "[ACTION1]", "[ENDCOMMIT1]"};
  EXPECT_EQ(en, expected);
  const Strings de = GenerateMenuScript(s, 1);
  EXPECT_EQ(de.at(1), "\xC4");  // Windows-1252
  EXPECT_EQ(de.at(12), "1");
  EXPECT_EQ(de.at(13), "eins");
}

TEST(MenuGenerator, Refused) {
  const char* const bad[] = {
      "screen 1\nbutton Button1\n  caption [BUTTON2]\n  tag 1\n  rect 1 1 1 1\n",  // a value opening a block
      "screen 1\nbutton Button1\n  caption X\n  rect 1 1 1 1\n",                    // no tag
      "screen 1\nbutton Button1\n  caption X\n  tag 1\n  rect 1 1 1\n",             // three numbers
      "screen 1\nbutton Button1\n  caption X\n  tag 1\n  rect 1 1 1 1\n  colour 3\n",  // unknown key
      "screen 1\nlabel Label1\n  pos 1 1\n",                                         // no caption line
      "screen 1\nlabel Label1\n  line x\n  pos 1 1\n  width 10\n",                   // width without height
      "screen 1\nbutton Button1\n  caption \xE2\x86\x92\n  tag 1\n  rect 1 1 1 1\n",  // no Windows-1252 byte
  };
  for (const char* t : bad) {
    SCOPED_TRACE(t);
    const auto s = ParseScreenDescription(t, "t");
    EXPECT_THROW(GenerateMenuScript(s, 0), std::runtime_error);
  }
  EXPECT_THROW(ParseScreenDescription("set\n", "t"), std::runtime_error);
  EXPECT_THROW(ParseScreenDescription("screen 1\n  caption x\n", "t"), std::runtime_error);
  EXPECT_THROW(ParseScreenDescription("screen 1\nwidget X\n", "t"), std::runtime_error);
}

}  // namespace

/*
 * Clipboard text is converted in both directions and a copied file list is reduced to one path, by
 * direct calls with no display open. Program text is Windows-1252 with a return at each line end,
 * while offers are UTF-8.
 */
#include "ui/platform/clipboard_text.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(ClipboardText, OffersCarryLineFeedsAfterReturnsInUtf8) {
  const char text[] = "caf\xE9\rnext\r";
  EXPECT_EQ(ClipboardOfferFromText(text, sizeof text - 1), "caf\xC3\xA9\r\nnext\r\n");
  // The given length is 5, but the text ends at the zero after "ab".
  const char cut[] = "ab\0cd";
  EXPECT_EQ(ClipboardOfferFromText(cut, 5), "ab");
  EXPECT_EQ(ClipboardOfferFromText(nullptr, 3), "");
}

TEST(ClipboardText, OffersBecomeProgramTextWithReturnsForLineEnds) {
  struct Case {
    std::string offer;
    std::optional<std::string> text;
  } cases[] = {
      {"caf\xC3\xA9", "caf\xE9"},
      {"a\r\nb\nc", "a\rb\rc"},   // Windows and Linux line ends alike
      {"a\n\nb", "a\r\rb"},
      {std::string("ab\0cd", 5), "ab"},
      {"\xE2\x82\xAC \xC5\x82 \xFF", "\x80 ? ?"},  // € kept, ł and a stray byte replaced
      {"\n\n", std::nullopt},
      {"", std::nullopt},
  };
  // Line ends alone count as no text: "\n\n" gives nullopt, while "a\n\nb" keeps both of its ends
  // as returns.
  for (const Case& c : cases) EXPECT_EQ(ClipboardTextFromOffer(c.offer), c.text) << c.offer;
}

TEST(ClipboardText, UriListsNameOneLocalFile) {
  struct Case {
    const char* list;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/me/ring%20tone.wav\r\n", "/home/me/ring tone.wav"},
      {"# copied\nfile://localhost/tmp/a.wav", "/tmp/a.wav"},
      {"FILE:/tmp/b.wav\n", "/tmp/b.wav"},
      {"file:///tmp/a.wav\nfile:///tmp/b.wav\n", std::nullopt},  // two files
      {"http://example.com/a.wav", std::nullopt},
      {"file://otherhost/tmp/a.wav", std::nullopt},
      {"file:///tmp/a%00.wav", std::nullopt},
      {"file:///tmp/a%4", std::nullopt},
      {"file:relative.wav", std::nullopt},
      {"", std::nullopt},
  };
  // A bad escape refuses the whole list: %20 decodes to a space, but %00 would put a zero inside
  // the path and %4 lacks its second digit.
  for (const Case& c : cases) EXPECT_EQ(FileFromUriList(c.list), c.path) << c.list;
}

}  // namespace
}  // namespace tandrel

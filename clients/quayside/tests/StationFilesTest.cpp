// The card and item files: the exact text written, hand-edited files read, load/save/load,
// and saves that fail without harming the file they would replace.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "clients/quayside/StationFiles.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/GbkText.h"

namespace quayside {
namespace {

namespace fs = std::filesystem;
using platform::Utf8ToGbk;

// Reads a fixture from the CORVANE_FIXTURES folder. If the read fails, the test fails with the
// file's name, and the text comes back however ReadWholeFile left it.
std::string Fixture(const char* name) {
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(std::string(CORVANE_FIXTURES) + "/" + name, text)) << name;
  return text;
}

using TempFolder = test::TTempFolder;

// The second card has an empty name and 257 in its fourth field, so both cards, read back from
// expected_cards.xml, must match these values exactly.
std::vector<TStationCard> TwoCards() {
  return {{"127.0.0.67", 128, 32, 1, Utf8ToGbk("站台一"), 0},
          {"127.0.0.68", 64, 16, 257, "", 1}};
}

// The items cover GBK text with <, >, & and a bare newline, a negative and an INT32_MAX
// coordinate, an empty and a "0" send time, and a third item left mostly at its defaults. That
// third item's display time is 0.
std::vector<TDisplayItem> ThreeItems() {
  TDisplayItem a;
  a.DisplayText = Utf8ToGbk("欢迎乘车");
  a.DisplayMethod = 0;
  a.DisplaySpeed = 1;
  a.AutoSend = 1;
  a.SendTime = "1142899200";
  a.FontName = Utf8ToGbk("宋体");
  a.FontSize = 12;
  a.CardNo = 0;
  a.XCOOR = 0;
  a.YCOOR = 8;
  a.DispalyTime = 10;
  TDisplayItem b;
  b.DisplayText = Utf8ToGbk("列车<K101>晚点\n请耐心等候 & 谅解");
  b.DisplayMethod = 20;
  b.DisplaySpeed = 6;
  b.AutoSend = 0;
  b.SendTime = "";
  b.FontName = Utf8ToGbk("黑体");
  b.FontSize = 16;
  b.CardNo = 1;
  b.XCOOR = -4;
  b.YCOOR = 2147483647;
  b.DispalyTime = 500;
  TDisplayItem c;
  c.DisplayMethod = 3;
  c.DisplaySpeed = 2;
  c.AutoSend = 1;
  c.SendTime = "0";
  c.FontSize = 72;
  c.CardNo = 9;
  c.XCOOR = 16;
  c.DispalyTime = 0;  // written as 10
  return {a, b, c};
}

// As they read back: the item written with 0 seconds as 10.
std::vector<TDisplayItem> ThreeItemsAsRead() {
  std::vector<TDisplayItem> items = ThreeItems();
  items[2].DispalyTime = 10;
  return items;
}

// The writers must reproduce the fixtures byte for byte, and the readers must turn them back into
// the same values. On the item side this holds only once the third item's display time has become
// 10.
TEST(StationFiles, WritesExactlyTheAppendedText) {
  EXPECT_EQ(Fixture("expected_cards.xml"), CardsToXml(TwoCards()));
  EXPECT_EQ(Fixture("expected_items.xml"), ItemsToXml(ThreeItems()));
  EXPECT_EQ(TwoCards(), CardsFromXml(Fixture("expected_cards.xml")));
  EXPECT_EQ(ThreeItemsAsRead(), ItemsFromXml(Fixture("expected_items.xml")));
}

// Empty lists are written differently: no items write nothing at all, while no cards still write a
// ROOT with one empty ITEM. That text reads back as no cards.
TEST(StationFiles, EmptyLists) {
  EXPECT_EQ("", ItemsToXml({}));
  EXPECT_EQ("<ROOT>\r\n<ITEM/>\r\n</ROOT>\r\n", CardsToXml({}));
  EXPECT_TRUE(CardsFromXml("<ROOT>\r\n<ITEM/>\r\n</ROOT>\r\n").empty());
  EXPECT_TRUE(ItemsFromXml("").empty());
  EXPECT_TRUE(CardsFromXml("").empty());
}

TEST(StationFiles, HandEditedCardFile) {
  const std::vector<TStationCard> cards = CardsFromXml(Fixture("edited_cards.xml"));
  ASSERT_EQ(3u, cards.size());
  EXPECT_EQ((TStationCard{"127.0.0.67", 128, 32, 1, Utf8ToGbk("站台<一>"), 0}), cards[0]);
  // Card2 is the second card: "abc" reads 0, a number past the range saturates, Addr is
  // missing, and Type 2 gives colour mode 2 and yellow text.
  EXPECT_EQ((TStationCard{"127.0.0.68", 0, 2147483647, 0, Utf8ToGbk("候车室 & 售票厅"), 2}),
            cards[1]);
  // Type 2 maps to colour mode 2 and the text colour 0x0000FFFF.
  EXPECT_EQ(2, cards[1].ColorMode());
  EXPECT_EQ(0x0000FFFFu, cards[1].TextColor());
  EXPECT_EQ((TStationCard{"", 0, 0, 0, Utf8ToGbk("出站口"), 0}), cards[2]);
  // The third card has no Type, so it reads 0. That gives colour mode 1 and the text colour
  // 0x000000FF, unlike Type 2 above.
  EXPECT_EQ(1, cards[2].ColorMode());
  EXPECT_EQ(0x000000FFu, cards[2].TextColor());
}

TEST(StationFiles, CardNamesAndFieldsAreLookedForInOrder) {
  // Card5 before Card2: once Card2 is found, the search for Card5 goes on after it.
  auto cards = CardsFromXml("<ROOT><ITEM><Card5><Name>five</Name></Card5>"
                            "<Card2><Name>two</Name></Card2></ITEM></ROOT>");
  ASSERT_EQ(1u, cards.size());
  EXPECT_EQ("two", cards[0].Name);
  // Fields likewise: Name before IP is passed over once IP has been found.
  cards = CardsFromXml("<ROOT><ITEM><Card0><Name>n</Name><IP>1.2.3.4</IP><Type>1</Type>"
                       "</Card0></ITEM></ROOT>");
  ASSERT_EQ(1u, cards.size());
  EXPECT_EQ((TStationCard{"1.2.3.4", 0, 0, 0, "", 1}), cards[0]);
  // Only the first top-level element counts, and only its "ITEM" children.
  cards = CardsFromXml("<ROOT><OTHER><Card0/></OTHER></ROOT><ROOT><ITEM><Card0/></ITEM></ROOT>");
  EXPECT_TRUE(cards.empty());
}

// Two ITEMs each hold Card0 to Card6, named item*10+n. The first ITEM gives names 0 to 6, and the
// second adds only 10, 11 and 12 before the cap of ten cards, so cards[7] is "10" and cards[9] is
// "12".
TEST(StationFiles, AtMostTenCards) {
  std::string text = "<ROOT>";
  for (int item = 0; item < 2; ++item) {
    text += "<ITEM>";
    for (int n = 0; n < 7; ++n)
      text += "<Card" + std::to_string(n) + "><Name>" + std::to_string(item * 10 + n) +
              "</Name></Card" + std::to_string(n) + ">";
    text += "</ITEM>";
  }
  text += "</ROOT>";
  const std::vector<TStationCard> cards = CardsFromXml(text);
  ASSERT_EQ(10u, cards.size());
  EXPECT_EQ("6", cards[6].Name);
  EXPECT_EQ("10", cards[7].Name);
  EXPECT_EQ("12", cards[9].Name);

  // Eleven cards go out, and reading keeps ten of them. back[9] being "9" shows that the first ten
  // are the ones kept.
  std::vector<TStationCard> eleven(11);
  for (size_t i = 0; i < eleven.size(); ++i) eleven[i].Name = std::to_string(i);
  const std::vector<TStationCard> back = CardsFromXml(CardsToXml(eleven));
  ASSERT_EQ(10u, back.size());
  EXPECT_EQ("9", back[9].Name);
}

TEST(StationFiles, HandEditedItemFile) {
  const std::vector<TDisplayItem> items = ItemsFromXml(Fixture("edited_items.xml"));
  ASSERT_EQ(2u, items.size());
  // The text keeps the CR LF of the file it was written in.
  EXPECT_EQ(Utf8ToGbk("本次列车 <K101>\r\n终到北京"), items[0].DisplayText);
  EXPECT_EQ(2, items[0].DisplayMethod);
  EXPECT_EQ(3, items[0].DisplaySpeed);
  EXPECT_EQ(1, items[0].AutoSend);
  EXPECT_EQ("1142920800", items[0].SendTime);
  EXPECT_EQ(Utf8ToGbk("黑体"), items[0].FontName);
  EXPECT_EQ(16, items[0].FontSize);
  EXPECT_EQ(1, items[0].CardNo);
  EXPECT_EQ(4, items[0].XCOOR);
  EXPECT_EQ(-2, items[0].YCOOR);
  EXPECT_EQ(5, items[0].DispalyTime);  // a hand-set display time is kept
  // Missing fields are zero or empty; a display time of 0 stands for 10.
  TDisplayItem second;
  second.DisplayText = Utf8ToGbk("暂停检票");
  // A missing FontSize reads 0, so the expected value is set to 0 here rather than left at
  // whatever TDisplayItem starts with.
  second.FontSize = 0;
  second.DispalyTime = 10;
  EXPECT_EQ(second, items[1]);

  // Saved, the display times stay 5 and 10.
  const std::string saved = ItemsToXml(items);
  EXPECT_NE(std::string::npos, saved.find("<DispalyTime>5</DispalyTime>"));
  EXPECT_NE(std::string::npos, saved.find("<DispalyTime>10</DispalyTime>"));
}

// Each fixture is parsed, saved and loaded again, and the loaded list must equal the parsed one.
// The edited fixtures check that fields filled in by default, such as the display time of 10,
// survive a save.
TEST(StationFiles, LoadSaveLoad) {
  TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string cardFile = folder.File(CardFileName);
  const std::string itemFile = folder.File(ItemFileName);
  EXPECT_TRUE(LoadCards(cardFile).empty());  // missing files: empty lists, no message
  EXPECT_TRUE(LoadItems(itemFile).empty());

  for (const char* fixture : {"edited_cards.xml", "expected_cards.xml"}) {
    const auto first = CardsFromXml(Fixture(fixture));
    ASSERT_TRUE(SaveCards(cardFile, first));
    EXPECT_EQ(first, LoadCards(cardFile)) << fixture;
  }
  for (const char* fixture : {"edited_items.xml", "expected_items.xml"}) {
    const auto first = ItemsFromXml(Fixture(fixture));
    ASSERT_TRUE(SaveItems(itemFile, first));
    EXPECT_EQ(first, LoadItems(itemFile)) << fixture;
  }
  // No items: an empty file.
  ASSERT_TRUE(SaveItems(itemFile, {}));
  EXPECT_EQ(0u, fs::file_size(itemFile));
  EXPECT_TRUE(LoadItems(itemFile).empty());

}

// A damage check and the file text it is due for.
struct TFileKind {
  // The fixture whose whole text, and whose every cut, Damage is checked against.
  const char* Fixture;
  // Returns "" for a whole file and otherwise a reason for the damage.
  std::string (*Damage)(std::string_view);
};
const TFileKind kKinds[] = {{"expected_items.xml", &ItemFileDamage},
                            {"expected_cards.xml", &CardFileDamage}};

TEST(StationFiles, EveryCutOfAFileIsDamaged) {
  for (const TFileKind& kind : kKinds) {
    SCOPED_TRACE(kind.Fixture);
    const std::string whole = Fixture(kind.Fixture);
    // 7 is the length of "</ROOT>", so end is the index just past the closing tag. The assertion
    // below requires at least one byte, the line end, to follow it, so the whole text and the text
    // cut at end are two different inputs.
    const size_t end = whole.rfind("</ROOT>") + 7;
    ASSERT_LT(end, whole.size());
    // The end tag closed: only the line end after it is missing, nothing is lost.
    EXPECT_EQ("", kind.Damage(whole));
    EXPECT_EQ("", kind.Damage(whole.substr(0, end)));
    // Every prefix from 1 to end-1 bytes must be reported as damaged. The zero-length cut is
    // tested separately below, because an empty item file counts as whole.
    for (size_t cut = 1; cut < end; ++cut)
      EXPECT_NE("", kind.Damage(whole.substr(0, cut))) << "cut after " << cut << " bytes";
  }
  // A file cut to nothing: an item file without items is written that way, a card file never.
  EXPECT_EQ("", ItemFileDamage(""));
  EXPECT_EQ("", ItemFileDamage(" \r\n"));
  EXPECT_EQ("文件是空的", CardFileDamage(""));
}

TEST(StationFiles, RandomBytesAndOtherDocumentsAreDamaged) {
  // A fixed seed keeps the 200 random inputs the same on every run. Their lengths range from 1 to
  // 2000 bytes.
  std::mt19937 random(64);
  for (int n = 0; n < 200; ++n) {
    std::string bytes(1 + random() % 2000, '\0');
    for (char& c : bytes) c = char(random());
    for (const TFileKind& kind : kKinds) EXPECT_NE("", kind.Damage(bytes)) << n;
  }
  struct TCase {
    const char* Text;
    const char* Reason;
  };
  const TCase cases[] = {
      {"<OTHER><ITEM/></OTHER>", "根元素不是ROOT"},
      {"<ROOT><ITEM/></ROOT>\r\n<ROOT><ITEM/></ROOT>", "ROOT之后还有别的元素"},
      {"<ROOT><ITEM><DisplayText>x</ROOT>", "End tag does not correspond to DisplayText"},
      {"no markup at all", "Element tag not found"},
  };
  for (const TCase& c : cases)
    for (const TFileKind& kind : kKinds) EXPECT_EQ(c.Reason, kind.Damage(c.Text)) << c.Text;
  // What the program writes is whole, and so is a hand-edited file.
  EXPECT_EQ("", CardFileDamage(CardsToXml({})));
  EXPECT_EQ("", CardFileDamage(Fixture("edited_cards.xml")));
  EXPECT_EQ("", ItemFileDamage(Fixture("edited_items.xml")));
}

// Each load starts from a list with one element, so the test also shows that the list is emptied
// whatever the outcome.
TEST(StationFiles, LoadTellsMissingFromDamaged) {
  TempFolder folder;
  struct TCase {
    const char* Name;
    std::string Bytes;  // none: no such file
    bool Whole;
    const char* Reason;
  };
  const std::string text = Fixture("expected_items.xml");
  const TCase cases[] = {
      {"missing", {}, true, ""},
      {"items", text, true, ""},
      {"no items", "", true, ""},
      {"cut", text.substr(0, 700), false, "End of tag not found"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = folder.File(c.Name);
    // The "missing" case writes no file, yet LoadItems reports it as whole with an empty reason
    // and an empty list.
    if (std::string_view(c.Name) != "missing") {
      ASSERT_TRUE(platform::SaveFileAtomic(path, c.Bytes.data(), c.Bytes.size()));
    }
    std::vector<TDisplayItem> loaded(1);
    std::string reason;
    EXPECT_EQ(c.Whole, LoadItems(path, loaded, &reason));
    EXPECT_EQ(c.Reason, reason);
    EXPECT_EQ(c.Name == std::string("items") ? ThreeItemsAsRead() : std::vector<TDisplayItem>{},
              loaded);
  }
  // An empty card file, and what is not a regular file, are damaged too.
  std::vector<TStationCard> cards(1);
  std::string reason;
  ASSERT_TRUE(platform::SaveFileAtomic(folder.File("empty"), "", 0));
  EXPECT_FALSE(LoadCards(folder.File("empty"), cards, &reason));
  EXPECT_EQ("文件是空的", reason);
  EXPECT_TRUE(cards.empty());
  // A folder named like an xml file makes LoadItems return false with the not-a-regular-file
  // reason instead of an attempt to read it.
  fs::create_directory(folder.File("dir.xml"));
  std::vector<TDisplayItem> items;
  EXPECT_FALSE(LoadItems(folder.File("dir.xml"), items, &reason));
  EXPECT_EQ("不是普通文件", reason);
}

TEST(StationFiles, SetAsideNeverWritesOverAnything) {
  TempFolder folder;
  const std::string path = folder.File(ItemFileName);
  std::string error;
  // A file that is not there can't be set aside: the result is "", and the error is the text for
  // ENOENT.
  EXPECT_EQ("", SetAside(path, &error));
  EXPECT_EQ(std::strerror(ENOENT), error);
  // Each pass puts a new file at the path and expects the first free name. The names come in the
  // order .damaged, .damaged2, .damaged3; there is never a .damaged1. Each pass also checks that
  // the moved file keeps its bytes.
  for (const char* expected : {".damaged", ".damaged2", ".damaged3"}) {
    const std::string bytes = std::string("damaged ") + expected;
    ASSERT_TRUE(platform::SaveFileAtomic(path, bytes.data(), bytes.size()));
    EXPECT_EQ(path + expected, SetAside(path));
    EXPECT_FALSE(fs::exists(path));
    std::string kept;
    ASSERT_TRUE(platform::ReadWholeFile(path + expected, kept));
    EXPECT_EQ(bytes, kept);
  }
  // Every name taken: the file stays where it is.
  for (int n = 4; n <= 99; ++n) std::ofstream(path + ".damaged" + std::to_string(n)) << n;
  std::ofstream(path) << "last";
  EXPECT_EQ("", SetAside(path, &error));
  EXPECT_EQ("已有99个改名保存的损坏文件", error);
  EXPECT_TRUE(fs::exists(path));
  std::string kept;
  // The refused SetAside must not have replaced the first set-aside file either.
  ASSERT_TRUE(platform::ReadWholeFile(path + ".damaged", kept));
  EXPECT_EQ("damaged .damaged", kept);
}

TEST(StationFiles, FailedSaveKeepsTheOldFile) {
  TempFolder folder;
  const std::string itemFile = folder.File(ItemFileName);
  const std::string cardFile = folder.File(CardFileName);
  ASSERT_TRUE(SaveItems(itemFile, ThreeItems()));
  ASSERT_TRUE(SaveCards(cardFile, TwoCards()));
  const std::string items = Fixture("expected_items.xml");
  const std::string cards = Fixture("expected_cards.xml");

  std::vector<TDisplayItem> more = ThreeItems();
  more.insert(more.end(), more.begin(), more.end());
  std::vector<TStationCard> moreCards = TwoCards();
  moreCards.insert(moreCards.end(), moreCards.begin(), moreCards.end());
  std::string itemError, cardError;
  {
    // Writes larger than 64 bytes fail while limit is in scope. The doubled lists ensure both
    // saves go over it, and the block's end lifts the limit before the files are read back.
    test::TFileSizeLimit limit(64);
    EXPECT_FALSE(SaveItems(itemFile, more, &itemError));
    EXPECT_FALSE(SaveCards(cardFile, moreCards, &cardError));
  }
  // Each error message must name the file that failed to save.
  EXPECT_NE(std::string::npos, itemError.find(ItemFileName)) << itemError;
  EXPECT_NE(std::string::npos, cardError.find(CardFileName)) << cardError;
  std::string now;
  ASSERT_TRUE(platform::ReadWholeFile(itemFile, now));
  EXPECT_EQ(items, now);
  ASSERT_TRUE(platform::ReadWholeFile(cardFile, now));
  EXPECT_EQ(cards, now);
  // No temporary file is left beside them.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(2u, files);
}

// Leading whitespace and one sign are read, then digits up to the first non-digit. A space after
// the sign, as in "- 3", gives 0, "0x10" stops at the x, and values past the int32 range clamp to
// its bounds.
TEST(StationNumbers, ReadAsAtoiDoesAndSaturate) {
  struct TCase {
    const char* Text;
    int32_t Value;
  };
  const TCase cases[] = {
      {"0", 0},           {"42", 42},         {"  \t\r\n 17", 17}, {"+5", 5},
      {"-12x", -12},      {"abc", 0},         {"", 0},             {"- 3", 0},
      {"3 4", 3},         {"2147483647", 2147483647},              {"2147483648", 2147483647},
      {"99999999999", 2147483647},            {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999999", -2147483647 - 1},               {"0x10", 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Value, ReadNumber(c.Text)) << c.Text;
  // The 64-bit reader clamps in the same way. "-9223372036854775808" is exactly INT64_MIN, and one
  // less clamps to it as well.
  EXPECT_EQ(INT64_MAX, ReadNumber64("99999999999999999999999"));
  EXPECT_EQ(INT64_MIN, ReadNumber64("-9223372036854775808"));
  EXPECT_EQ(INT64_MIN, ReadNumber64("-9223372036854775809"));
}

}  // namespace
}  // namespace quayside

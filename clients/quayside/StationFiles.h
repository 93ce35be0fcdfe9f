#pragma once
// The station client's files, both written and read with XmlDocument:
//   "MulConf.xml"      ROOT > ITEM > Card0 .. Card9 > IP, Width, Height, Addr, Name, Type
//   "QuaynetData.xml"  ROOT > ITEM per item > DisplayText, DisplayMethod, DisplaySpeed,
//                      AutoSend, SendTime, FontName, FontSize, CardNo, XCOOR, YCOOR,
//                      DispalyTime
// Text is written exactly as appending builds it: no declaration, no indentation, CR LF after
// every element, "<name/>" for empty data. Strings stay the GBK bytes they are.
//
// A missing file is an empty list (a first start has neither). A file that is there but does
// not read whole is damaged: the list is empty and the caller is told why, so that it can keep
// the file aside before anything is saved in its place. Saves replace the file atomically: a
// failed save leaves the old one whole.
#include <string>
#include <string_view>
#include <vector>

#include "clients/quayside/StationData.h"

namespace quayside {

constexpr const char* CardFileName = "MulConf.xml";
constexpr const char* ItemFileName = "QuaynetData.xml";

// Cards: Card0 .. Card9 among the children of every "ITEM" of the first top-level element, each
// name looked for after the last one found; at most MaxCards in all. A card's fields are looked
// for in order, each after the last one found; a missing one stays 0 or empty.
std::vector<TStationCard> CardsFromXml(std::string_view text);
// At most the first MaxCards cards.
std::string CardsToXml(const std::vector<TStationCard>& cards);

// Items: every "ITEM" of the first top-level element, its fields looked for in order. A
// DispalyTime of 0 or less (or none) reads as 10.
std::vector<TDisplayItem> ItemsFromXml(std::string_view text);
// An empty list gives an empty text (no root element).
std::string ItemsToXml(const std::vector<TDisplayItem>& items);

// Why `text` is not a whole card (item) file, or empty when it is one: it must parse, and its
// document must be one "ROOT" element. An item file may also be empty (blanks at most): that is
// how it is written without items. A card file is never written empty.
std::string CardFileDamage(std::string_view text);
std::string ItemFileDamage(std::string_view text);

// Reads the file into the list. A missing file gives an empty list. False, with an empty list
// and the reason (UTF-8), when a file is there that cannot be read or does not read whole.
bool LoadCards(const std::string& path, std::vector<TStationCard>& cards,
               std::string* reason = nullptr);
bool LoadItems(const std::string& path, std::vector<TDisplayItem>& items,
               std::string* reason = nullptr);
// The list alone: empty for a missing or damaged file.
std::vector<TStationCard> LoadCards(const std::string& path);
std::vector<TDisplayItem> LoadItems(const std::string& path);

// Moves a damaged file out of the way, to "<path>.damaged" (or ".damaged2", ".damaged3", ...
// when that is taken) without writing over anything. The new path; empty, with the reason,
// when it could not be moved.
std::string SetAside(const std::string& path, std::string* error = nullptr);
// False and a reason when the file could not be replaced.
bool SaveCards(const std::string& path, const std::vector<TStationCard>& cards,
               std::string* error = nullptr);
bool SaveItems(const std::string& path, const std::vector<TDisplayItem>& items,
               std::string* error = nullptr);

}  // namespace quayside
